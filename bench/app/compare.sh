#!/bin/sh
# The main window's work beside the ffmpeg tools and cadrelle-split, in one
# run, as ratios.
#
#   bench/app/compare.sh BUILD_DIR [WORK_DIR]
#
# BUILD_DIR is an optimised build (cmake -DCMAKE_BUILD_TYPE=Release) with
# bin/cadrelle-split and bench/app/bench_app built. The movies are made once
# in WORK_DIR (default BUILD_DIR/bench-app) and kept. Each whole-process
# timing is the best of RUNS runs (default 3).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
work=${2:-$build/bench-app}
runs=${RUNS:-3}
split=$build/bin/cadrelle-split
bench=$build/bench/app/bench_app
mkdir -p "$work"
cd "$work"

ff() { ffmpeg -nostdin -v error -y "$@"; }
# 216,000 small frames: an hour at 60 frames a second, made in a minute.
[ -f long.mp4 ] || ff -f lavfi -i testsrc2=size=64x36:rate=1000 -frames:v 216000 \
	-c:v libx264 -preset ultrafast -g 250 -pix_fmt yuv420p long.mp4
# Two minutes of 1080p with B-frames (3000 frames).
[ -f hd3000.mp4 ] || ff -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 3000 \
	-c:v libx264 -preset veryfast -bf 3 -g 250 -pix_fmt yuv420p hd3000.mp4

. "$here/../timing.sh"

row "measure" "cadrelle" "other" "ratio" "target"

best ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
	-of csv=p=0 long.mp4
probe=$best
# The whole program, started, the movie dropped, the list filled, beside
# the whole ffprobe: the program's own start counts against it.
best "$bench" --load "$work/long.mp4"
load=$best
row "load 216,000 frames / ffprobe -count_packets (s)" "$load" "$probe" "$(ratio "$load" "$probe")" \
	"<= 1.5"
CADRELLE_BENCH_MOVIE=$work/long.mp4 "$bench" --benchmark_format=csv 2> /dev/null > bench.csv
inside=$(awk -F, '/BM_LoadMovie/ { printf "%.3f", $3 / 1000 }' bench.csv)
every=$(awk -F, '/BM_EveryFrame/ { printf "%.3f", $3 / 1000 }' bench.csv)
row "  the load alone, inside the program (s)" "$inside" "$probe" "$(ratio "$inside" "$probe")" ""
row "every x frame 1 on them, until idle (s)" "$every" "" "" "< 2"

rm -rf window split
mkdir -p window split
best "$bench" --export "$work/hd3000.mp4" "$work/window" 300
ours=$best
ours_peak=$peak
best "$split" hd3000.mp4 --frames 0-299 --format png --out split
theirs=$best
row "export 300 frames of 1080p to PNG / split (s)" "$ours" "$theirs" "$(ratio "$ours" "$theirs")" \
	"<= 1.1"
# The pictures in flight are bounded: ten times the frames, the same memory.
runs=1 best "$bench" --export "$work/hd3000.mp4" "$work/window" 3000
row "peak memory, export 3000 / 300 frames (KiB)" "$peak" "$ours_peak" \
	"$(ratio "$peak" "$ours_peak")" "<= 1.2"
