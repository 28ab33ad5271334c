#!/bin/sh
# Cadrelle's frame access beside the ffmpeg tools, in one run, as ratios.
#
#   bench/media/compare.sh BUILD_DIR [WORK_DIR]
#
# BUILD_DIR is an optimised build (cmake -DCMAKE_BUILD_TYPE=Release) with
# bin/cadrelle-split and bench/media/bench_media built. The movies are made
# once in WORK_DIR (default BUILD_DIR/bench-media) and kept.
#
# Each measure runs ours and theirs in turn, RUNS times each (default 7):
# ours, theirs, ours, theirs... The ratio is taken pair by pair and the
# median of those ratios is printed, so that a machine whose speed drifts
# (a shared one) moves both sides of a pair alike. Times are whole processes,
# wall clock; peak is the largest resident size, as medians too.
#
# CPUS (default "all 0,1") lists the passes: "all" runs both sides on every
# processor this shell may use, a list such as 0,1 runs both under
# taskset -c with it, as a machine of that many cores would.
set -eu
build=$(cd "$1" && pwd)
mkdir -p "${2:-$build/bench-media}"
work=$(cd "${2:-$build/bench-media}" && pwd)
runs=${RUNS:-7}
passes=${CPUS:-all 0,1}
split=$build/bin/cadrelle-split
bench=$build/bench/media/bench_media
cd "$work"

ff() { ffmpeg -nostdin -v error -y "$@"; }
gop="-c:v libx264 -preset veryfast -bf 3 -g 250 -keyint_min 250 -sc_threshold 0 -pix_fmt yuv420p"

# 1080p, B-frames, key frames at 0, 250 and 500: 24 s, 600 frames.
[ -f hd.mp4 ] || ff -f lavfi -i testsrc2=size=1920x1080:rate=25 -t 24 $gop hd.mp4
# The same pictures ten times over, with a sound track, as Matroska written
# to a pipe: no cues, so that counting must read every packet.
[ -f nocues.mkv ] || ff -stream_loop 9 -i hd.mp4 \
	-f lavfi -i sine=frequency=440:sample_rate=48000 -t 240 -map 0:v -map 1:a \
	-c:v copy -c:a aac -b:a 96k -f matroska - > nocues.mkv
# Ten HuffYUV pictures, very large and small: what opening costs against
# the size of the picture.
[ -f huge.avi ] || ff -f lavfi -i testsrc2=size=4096x4096:rate=25 -frames:v 10 \
	-c:v huffyuv -pix_fmt yuv422p huge.avi
[ -f small.avi ] || ff -f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 10 \
	-c:v huffyuv -pix_fmt yuv422p small.avi
# The same picture stream at 20 s and 200 s, for memory against length.
[ -f short.mp4 ] || ff -f lavfi -i testsrc2=size=640x360:rate=25 -t 20 $gop short.mp4
[ -f long.mp4 ] || ff -f lavfi -i testsrc2=size=640x360:rate=25 -t 200 $gop long.mp4

pin=
# once OUTPUT COMMAND...: one run with standard output to /dev/null; appends
# "wall_seconds peak_KiB" to OUTPUT.
once() {
	out=$1
	shift
	# shellcheck disable=SC2086
	/usr/bin/time -f "%e %M" -o time.txt $pin "$@" > /dev/null
	cat time.txt >> "$out"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

row() { printf '%-44s %8s %8s %7s %8s %8s %8s\n' "$@"; }

# pair LABEL TARGET OURS -- THEIRS: RUNS runs of each in turn, one row.
pair() {
	label=$1
	target=$2
	shift 2
	ours=
	while [ "$1" != "--" ]; do
		ours="$ours $1"
		shift
	done
	shift
	: > ours.txt
	: > theirs.txt
	i=0
	while [ $i -lt "$runs" ]; do
		# shellcheck disable=SC2086
		once ours.txt $ours
		once theirs.txt "$@"
		i=$((i + 1))
	done
	ratio=$(paste -d ' ' ours.txt theirs.txt | awk '{ printf "%.4f\n", ($3 > 0 ? $1 / $3 : 0) }' \
		| median)
	row "$label" "$(cut -d ' ' -f 1 ours.txt | median)" "$(cut -d ' ' -f 1 theirs.txt | median)" \
		"$(printf '%.2f' "$ratio")" \
		"$(cut -d ' ' -f 2 ours.txt | median | awk '{ printf "%.0f", $1 / 1024 }')" \
		"$(cut -d ' ' -f 2 theirs.txt | median | awk '{ printf "%.0f", $1 / 1024 }')" "$target"
}

count_packets="ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0"

echo "cores: $(nproc), load: $(cut -d ' ' -f 1-3 /proc/loadavg), runs: $runs a side"
for cpus in $passes; do
	if [ "$cpus" = all ]; then
		pin=
		echo
		echo "both sides on every processor ($(nproc))"
	else
		pin="taskset -c $cpus"
		echo
		echo "both sides under taskset -c $cpus"
	fi
	row "measure (s, MiB: medians)" "cadrelle" "ffmpeg" "ratio" "our MiB" "ff MiB" "ratio <="

	pair "every frame to BGRX, 1080p, 600 frames" 1.0 \
		"$split" hd.mp4 --raw --every 1 -- \
		ffmpeg -nostdin -v error -i hd.mp4 -f rawvideo -pix_fmt bgr0 -
	# Frame 375 is shown at 15 s, 125 frames after the key frame at 250.
	pair "frame 375, mid-GOP (ffmpeg -ss 15)" 1.0 \
		"$split" hd.mp4 --raw --frames 375 -- \
		ffmpeg -nostdin -v error -ss 15 -i hd.mp4 -frames:v 1 -f rawvideo -pix_fmt bgr0 -
	pair "every 250th frame" "" \
		"$split" hd.mp4 --raw --every 250 -- \
		ffmpeg -nostdin -v error -i hd.mp4 -vf "select=not(mod(n\,250))" \
		-fps_mode passthrough -f rawvideo -pix_fmt bgr0 -
	# shellcheck disable=SC2086
	pair "count 1080p Matroska, no cues (--info)" 1.0 \
		"$split" nocues.mkv --info -- $count_packets nocues.mkv
	# shellcheck disable=SC2086
	pair "--info, HuffYUV 4096x4096, 10 frames" "" \
		"$split" huge.avi --info -- $count_packets huge.avi
	# shellcheck disable=SC2086
	pair "--info, HuffYUV 320x240, 10 frames" "" \
		"$split" small.avi --info -- $count_packets small.avi
done

echo
# shellcheck disable=SC2086
row "frames counted, nocues.mkv" "$("$split" nocues.mkv --info | sed -n 's/^frames //p')" \
	"$($count_packets nocues.mkv)" "" "" "" ""
pin=
: > short.txt
: > long.txt
once short.txt "$split" short.mp4 --raw
once long.txt "$split" long.mp4 --raw
row "peak MiB, every frame, 360p 20 s / 200 s" \
	"$(awk '{ printf "%.0f", $2 / 1024 }' short.txt)" "$(awk '{ printf "%.0f", $2 / 1024 }' long.txt)" \
	"" "" "" ""

# In process, without start-up: GetBitmap of frame 375 again and again
# (each a seek back to the key frame at 250), beside a decode from that key
# frame with the libraries alone.
# The two alone: the CSV reporter stops at a later benchmark's own counters.
CADRELLE_BENCH_MOVIE=$work/hd.mp4 CADRELLE_BENCH_FRAME=375 "$bench" \
	--benchmark_filter='BM_GetBitmapMidGop|BM_DecodeFromKeyFrame' \
	--benchmark_format=csv 2> /dev/null > bench.csv
get=$(awk -F, '/BM_GetBitmapMidGop/ { printf "%.4f", $3 / 1000 }' bench.csv)
floor=$(awk -F, '/BM_DecodeFromKeyFrame/ { printf "%.4f", $3 / 1000 }' bench.csv)
row "frame 375: GetBitmap / decode from key (s)" "$get" "$floor" \
	"$(awk -v a="$get" -v b="$floor" 'BEGIN { printf "%.2f", a / b }')" "" "" "1.2"
