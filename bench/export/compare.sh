#!/bin/sh
# cadrelle-split writing every frame of a 1080p movie as image files, beside
# the ffmpeg tool writing the same kind of file, in one run, as ratios; and
# how far each run is from what the machine allows.
#
#   bench/export/compare.sh BUILD_DIR [WORK_DIR]
#
# BUILD_DIR is an optimised build (cmake -DCMAKE_BUILD_TYPE=Release) with
# bin/cadrelle-split. The movie is made once in WORK_DIR (default
# BUILD_DIR/bench-export) and kept: 20 s of 1080p at 30 frames a second, a
# moving test pattern under noise, H.264 at crf 23 (600 frames).
#
# Each format is timed as PAIRS (default 3) alternating pairs of whole runs,
# ours then theirs, the folders emptied between runs outside the timing; the
# ratio printed is the median of the pairs' ratios, beside each side's median
# wall time, CPU time (user + system) and output size. The whole is done on
# every core, then again with both sides under taskset -c CORES (default
# 0-7). For TIFF the ffmpeg tool writes what we write, RGB with Deflate
# (-pix_fmt rgb24 -compression_algo deflate); for JPEG it is given -q:v 2,
# and both sides' PSNR against the decoded frames is printed. WebP, which
# the ffmpeg tool here cannot write, is timed against our own run with one
# encoding thread (--threads 1), on the first WEBP_FRAMES (default 150).
#
# The floor of a format is the largest of: our decode alone (--raw to
# /dev/null, wall time); our decode's CPU time plus the encoding's (our run's
# CPU less the decode's), over the cores; and the bytes written over the
# disk's write rate, measured by as many writers as cores (at most 8), each
# writing 256 MiB with dd and syncing it to the disk, as the export syncs its
# files from its threads.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
work=${2:-$build/bench-export}
pairs=${PAIRS:-3}
pinned=${CORES:-0-7}
webp_frames=${WEBP_FRAMES:-150}
split=$build/bin/cadrelle-split
mkdir -p "$work"
cd "$work"

ff() { ffmpeg -nostdin -v error -y "$@"; }

if [ ! -f movie.mp4 ]; then
	ff -f lavfi -i testsrc2=size=1920x1080:rate=30 -vf noise=alls=20:allf=t -t 20 \
		-c:v libx264 -threads 4 -crf 23 -pix_fmt yuv420p movie.mp4
fi
frames=$("$split" movie.mp4 --info | awk '/^frames/ { print $2 }')

# run NAME COMMAND...: one timed run into folder NAME, emptied first; leaves
# wall and CPU seconds in $wall and $cpu and the folder's bytes in $bytes.
run() {
	name=$1
	shift
	rm -rf "$name"
	mkdir -p "$name"
	sync
	/usr/bin/time -f "%e %U %S" -o time.txt "$@" > /dev/null
	read -r wall user system < time.txt
	cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
	bytes=$(du -sb "$name" | cut -f1)
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
div() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mb() { awk -v a="$1" 'BEGIN { printf "%.0f", a / 1000000 }'; }
row() { printf '%-8s %7s %7s %7s %7s %7s %7s %7s %7s %6s %6s\n' "$@"; }

# disk_rate: bytes a second that `writers` writers, each syncing, put on the disk.
disk_rate() {
	writers=$1
	rm -rf disk
	mkdir disk
	sync
	start=$(date +%s.%N)
	i=0
	while [ $i -lt "$writers" ]; do
		dd if=/dev/zero of=disk/$i bs=1M count=256 conv=fdatasync status=none &
		i=$((i + 1))
	done
	wait
	end=$(date +%s.%N)
	rm -rf disk
	awk -v n="$writers" -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", n * 256 * 1048576 / (b - a) }'
}

# pass PREFIX...: every format, each command run under PREFIX (empty: every core).
pass() {
	cores=$("$@" nproc)
	writers=$cores
	[ "$writers" -gt 8 ] && writers=8
	rate=$(disk_rate "$writers")
	run raw "$@" sh -c "\"$split\" movie.mp4 --raw > /dev/null"
	decode_wall=$wall
	decode_cpu=$cpu
	echo
	echo "$cores cores${1:+ ($*)}: $frames frames; decode alone ${decode_wall} s wall, ${decode_cpu} s CPU;" \
		"disk $(mb "$rate") MB/s with $writers writers"
	row format ours theirs ratio "ours MB" "thrs MB" "ours cpu" "thrs cpu" floor "/floor" target
	for spec in "png:png:" "jpeg:jpg:-q:v 2" "tiff:tif:-pix_fmt rgb24 -compression_algo deflate" \
		"bmp:bmp:" "tga:tga:" "ppm:ppm:" "qoi:qoi:"; do
		format=${spec%%:*}
		rest=${spec#*:}
		ext=${rest%%:*}
		extra=${rest#*:}
		: > ratios.txt
		: > ours.txt
		: > theirs.txt
		i=0
		while [ $i -lt "$pairs" ]; do
			run ours "$@" "$split" movie.mp4 --format "$format" --out ours -q
			echo "$wall $cpu $bytes" >> ours.txt
			ours_wall=$wall
			# shellcheck disable=SC2086 # the extra options are words
			run theirs "$@" ffmpeg -nostdin -v error -i movie.mp4 $extra -start_number 0 "theirs/%d.$ext"
			echo "$wall $cpu $bytes" >> theirs.txt
			echo "$(div "$ours_wall" "$wall")" >> ratios.txt
			i=$((i + 1))
		done
		ow=$(cut -d' ' -f1 ours.txt | median)
		oc=$(cut -d' ' -f2 ours.txt | median)
		ob=$(cut -d' ' -f3 ours.txt | median)
		tw=$(cut -d' ' -f1 theirs.txt | median)
		tc=$(cut -d' ' -f2 theirs.txt | median)
		tb=$(cut -d' ' -f3 theirs.txt | median)
		ratio=$(median < ratios.txt)
		floor=$(awk -v d="$decode_wall" -v c="$oc" -v n="$cores" -v b="$ob" -v r="$rate" \
			'BEGIN { f = d; if (c / n > f) f = c / n; if (b / r > f) f = b / r; printf "%.2f", f }')
		target="<= 0.9"
		case $format in png | tiff) target="<= 0.5" ;; esac
		row "$format" "$ow" "$tw" "$ratio" "$(mb "$ob")" "$(mb "$tb")" "$oc" "$tc" "$floor" \
			"$(div "$ow" "$floor")" "$target"
		case $format in
		png | tiff | bmp | tga | ppm | qoi)
			echo "         size ours / theirs $(div "$ob" "$tb") (target <= 1.05)" ;;
		jpeg)
			# Each side against the frames as its own program decodes them.
			size=$("$split" movie.mp4 --info | awk '/^width/ { w = $2 } /^height/ { h = $2 } END { print w "x" h }')
			psnr() { sed -n 's/.*PSNR.* average:\([0-9.inf]*\).*/\1/p' | tail -n 1; }
			ours_psnr=$("$split" movie.mp4 --raw | ffmpeg -nostdin -v info -f rawvideo -pix_fmt bgr0 \
				-s "$size" -framerate 30 -i - -framerate 30 -start_number 0 -i ours/%d.jpg \
				-lavfi "[0]format=rgb24[a];[1]format=rgb24[b];[a][b]psnr=shortest=1" -f null - 2>&1 | psnr)
			theirs_psnr=$(ffmpeg -nostdin -v info -i movie.mp4 -framerate 30 -start_number 0 \
				-i theirs/%d.jpg -lavfi "[0]format=rgb24,setpts=N/(30*TB)[a];[1]format=rgb24,setpts=N/(30*TB)[b];[a][b]psnr=shortest=1" \
				-f null - 2>&1 | psnr)
			echo "         PSNR ours $ours_psnr dB, theirs $theirs_psnr dB (target: ours >= theirs)" ;;
		esac
	done
	last=$((webp_frames - 1))
	: > ratios.txt
	i=0
	while [ $i -lt "$pairs" ]; do
		run ours "$@" "$split" movie.mp4 --frames "0-$last" --format webp --out ours -q
		many=$wall
		run one "$@" "$split" movie.mp4 --frames "0-$last" --format webp --out one -q --threads 1
		echo "$(div "$wall" "$many")" >> ratios.txt
		i=$((i + 1))
	done
	speedup=$(median < ratios.txt)
	echo "webp     $webp_frames frames: one thread / $cores threads $speedup" \
		"(target >= $(awk -v n="$cores" 'BEGIN { printf "%.1f", 0.7 * n }'))"
	rm -rf ours theirs one
}

pass
pass taskset -c "$pinned"
