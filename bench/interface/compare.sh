#!/bin/sh
# The preview's scaling beside the ffmpeg tool's, in one run, as a ratio:
# milliseconds per 1920x1080 frame brought to 194x194 by area averaging.
#
#   bench/interface/compare.sh BUILD_DIR
#
# BUILD_DIR is an optimised build with bench/interface/bench_interface. Ours
# includes copying the frame into the view and presenting the window; the
# tool's includes reading the raw frames; both on one thread.
set -eu
build=$(cd "$1" && pwd)
bench=$build/bench/interface/bench_interface
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frames=50

ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v $frames \
       -pix_fmt bgra -f rawvideo "$work/frames.raw"
start=$(date +%s.%N)
ffmpeg -nostdin -v error -threads 1 -f rawvideo -pix_fmt bgra -s 1920x1080 \
       -i "$work/frames.raw" -vf scale=194:194:flags=area -threads 1 -f null -
end=$(date +%s.%N)
tool=$(awk "BEGIN { print ($end - $start) * 1000 / $frames }")

ours=$("$bench" --benchmark_filter=BM_PreviewOfA1080pFrame --benchmark_format=csv \
       --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null \
       | grep '_median' | cut -d, -f3)
awk -v ours="$ours" -v tool="$tool" 'BEGIN {
	printf "preview of a 1080p frame: cadrelle %.2f ms, ffmpeg %.2f ms, ratio %.2f\n",
	       ours, tool, ours / tool }'
