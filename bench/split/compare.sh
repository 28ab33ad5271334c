#!/bin/sh
# cadrelle-split picking frames by kind and by scene beside the ffmpeg tool
# doing the same, in one run, as ratios.
#
#   bench/split/compare.sh BUILD_DIR [WORK_DIR]
#
# BUILD_DIR is an optimised build (cmake -DCMAKE_BUILD_TYPE=Release) with
# bin/cadrelle-split and bench/media/bench_media built. The movie is made
# once in WORK_DIR (default BUILD_DIR/bench-split) and kept: two hours of
# 1080p at one frame a second, a key frame every 10 s, B-frames, shots of a
# minute each (7200 frames, 720 key frames, 119 cuts, about 380 MB).
# Each timing is the best of RUNS runs (default 3).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
work=${2:-$build/bench-split}
runs=${RUNS:-3}
split=$build/bin/cadrelle-split
bench=$build/bench/media/bench_media
mkdir -p "$work"
cd "$work"

ff() { ffmpeg -nostdin -v error -y "$@"; }

if [ ! -f movie2h.mp4 ]; then
	# Three shots of a minute: moving test pattern, a zoom into a fractal,
	# still colour bars; sampled once a second from 25 pictures a second.
	ff -f lavfi -i testsrc2=size=1920x1080:rate=25:d=2.4 \
		-f lavfi -i mandelbrot=size=1920x1080:rate=25 \
		-f lavfi -i smptehdbars=size=1920x1080:rate=25:d=2.4 \
		-filter_complex "[1]trim=duration=2.4[m];[0]format=yuv420p[t];[m]format=yuv420p[mm];[2]format=yuv420p[s];[t][mm][s]concat=n=3:v=1,setpts=N/TB[v]" \
		-map "[v]" -r 1 -c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p shots.mp4
	# Twelve minutes, then ten of them end to end.
	ff -stream_loop 3 -i shots.mp4 -vf setpts=N/TB -r 1 -c:v libx264 -preset veryfast -crf 23 \
		-bf 3 -g 10 -keyint_min 10 -sc_threshold 0 -pix_fmt yuv420p part.mp4
	for i in 1 2 3 4 5 6 7 8 9 10; do echo "file 'part.mp4'"; done > parts.txt
	ff -f concat -safe 0 -i parts.txt -c copy movie2h.mp4
	rm -f shots.mp4 part.mp4 parts.txt
fi

. "$here/../timing.sh"

row "measure" "cadrelle" "ffmpeg" "ratio" "target"

best "$split" movie2h.mp4 --keyframes --raw
ours=$best
best ffmpeg -nostdin -v error -skip_frame nokey -i movie2h.mp4 -vsync 0 -pix_fmt bgr0 -f rawvideo -
theirs=$best
row "key frames to BGRX, 1080p, 2 h (s)" "$ours" "$theirs" "$(ratio "$ours" "$theirs")" "<= 1.0"
"$split" movie2h.mp4 --keyframes --raw --manifest keys.csv > /dev/null
ours_keys=$(($(wc -l < keys.csv) - 1))
theirs_keys=$(ffprobe -v error -skip_frame nokey -select_streams v:0 -count_frames \
	-show_entries stream=nb_read_frames -of csv=p=0 movie2h.mp4)
row "  key frames written / decoded by ffprobe" "$ours_keys" "$theirs_keys" "" ""
CADRELLE_BENCH_MOVIE=$work/movie2h.mp4 "$bench" --benchmark_filter=BM_KeyFramesAlone \
	--benchmark_format=csv 2> /dev/null > keys-bench.csv
pictures=$(awk -F, '/BM_KeyFramesAlone/ { print $(NF) }' keys-bench.csv | tr -d '"')
row "  pictures decoded per key frame" "$pictures" "" "" "1"

best "$split" movie2h.mp4 --scenes --raw
ours=$best
best ffmpeg -nostdin -v error -i movie2h.mp4 -vf "select='gt(scene,0.3)'" -vsync 0 \
	-pix_fmt bgr0 -f rawvideo -
theirs=$best
row "scene starts to BGRX, 1080p, 2 h (s)" "$ours" "$theirs" "$(ratio "$ours" "$theirs")" "<= 1.0"
"$split" movie2h.mp4 --scenes --raw --manifest scenes.csv > /dev/null
ours_scenes=$(($(wc -l < scenes.csv) - 1))
theirs_scenes=$(ffprobe -v error -f lavfi -i "movie=movie2h.mp4,select='gt(scene,0.3)'" \
	-count_frames -show_entries stream=nb_read_frames -of csv=p=0)
row "  scene starts (ours with frame 0)" "$ours_scenes" "$theirs_scenes" "" ""
