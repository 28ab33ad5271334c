#!/bin/sh
# Cadrelle's frame access beside the ffmpeg tool, in one run, as ratios.
#
#   bench/media/compare.sh BUILD_DIR [WORK_DIR]
#
# BUILD_DIR is an optimised build (cmake -DCMAKE_BUILD_TYPE=Release) with
# bin/cadrelle-split and bench/media/bench_media built. The movies are made
# once in WORK_DIR (default BUILD_DIR/bench-media) and kept.
# Each timing is the best of RUNS runs (default 3): on a shared machine the
# best run is the one least disturbed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
work=${2:-$build/bench-media}
runs=${RUNS:-3}
split=$build/bin/cadrelle-split
bench=$build/bench/media/bench_media
mkdir -p "$work"
cd "$work"

ff() { ffmpeg -nostdin -v error -y "$@"; }
gop="-c:v libx264 -preset veryfast -bf 3 -g 250 -keyint_min 250 -sc_threshold 0 -pix_fmt yuv420p"

# 1080p, B-frames, key frames 250 apart: 20 s, 500 frames.
[ -f hd.mp4 ] || ff -f lavfi -i testsrc2=size=1920x1080:rate=25 -t 20 $gop hd.mp4
# The same picture stream at 20 s and 200 s, for memory against length.
[ -f short.mp4 ] || ff -f lavfi -i testsrc2=size=640x360:rate=25 -t 20 $gop short.mp4
[ -f long.mp4 ] || ff -f lavfi -i testsrc2=size=640x360:rate=25 -t 200 $gop long.mp4
# Twenty minutes of Matroska written to a pipe: no cues, no duration. With a
# sound track, as movies have; the picture is small to keep making it cheap.
[ -f nocues.mkv ] || ff -f lavfi -i testsrc2=size=320x180:rate=25 \
	-f lavfi -i sine=frequency=440:sample_rate=48000 -t 1200 -map 0:v -map 1:a $gop \
	-c:a aac -b:a 96k -f matroska - > nocues.mkv

. "$here/../timing.sh"

row "measure" "cadrelle" "ffmpeg" "ratio" "target"

best "$split" hd.mp4 --raw
ours=$best
best ffmpeg -nostdin -v error -i hd.mp4 -map 0:v:0 -fps_mode passthrough -pix_fmt bgr0 -f rawvideo -
theirs=$best
row "every frame to BGRX, 1080p, 500 frames (s)" "$ours" "$theirs" "$(ratio "$ours" "$theirs")" "<= 1.1"

best "$split" hd.mp4 --raw --every 250
ours=$best
best ffmpeg -nostdin -v error -i hd.mp4 -map 0:v:0 -vf "select=not(mod(n\,250))" \
	-fps_mode passthrough -pix_fmt bgr0 -f rawvideo -
theirs=$best
row "every 250th frame (s)" "$ours" "$theirs" "$(ratio "$ours" "$theirs")" "<= 0.5"

best "$split" nocues.mkv --info
ours=$best
best ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
	-of csv=p=0 nocues.mkv
theirs=$best
row "open 20 min Matroska, no cues, count (s)" "$ours" "$theirs" "$(ratio "$ours" "$theirs")" "<= 1.0"
ours_count=$("$split" nocues.mkv --info | sed -n 's/^frames //p')
theirs_count=$(ffprobe -v error -select_streams v:0 -count_packets \
	-show_entries stream=nb_read_packets -of csv=p=0 nocues.mkv)
row "  frames counted" "$ours_count" "$theirs_count" "" ""

best "$split" short.mp4 --raw
short_peak=$peak
best "$split" long.mp4 --raw
long_peak=$peak
row "peak memory, every frame, 360p 20 s / 200 s (KiB)" "$short_peak" "$long_peak" \
	"$(ratio "$long_peak" "$short_peak")" "~ 1.0"

# Frame 374 lies 124 frames after the key frame at 250.
best ffmpeg -nostdin -v error -ss 14.96 -i hd.mp4 -map 0:v:0 -frames:v 1 -pix_fmt bgr0 -f rawvideo -
ss=$best
CADRELLE_BENCH_MOVIE=$work/hd.mp4 CADRELLE_BENCH_FRAME=374 "$bench" \
	--benchmark_format=csv 2> /dev/null > bench.csv
get=$(awk -F, '/BM_GetBitmapMidGop/ { printf "%.4f", $3 / 1000 }' bench.csv)
floor=$(awk -F, '/BM_DecodeFromKeyFrame/ { printf "%.4f", $3 / 1000 }' bench.csv)
row "frame 374: GetBitmap / decode from key (s)" "$get" "$floor" "$(ratio "$get" "$floor")" "<= 1.2"
row "  ffmpeg -ss 14.96, whole process (s)" "" "$ss" "" ""
