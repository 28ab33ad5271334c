#!/bin/sh
# What tone-mapping costs: cadrelle-split writing every frame of a 1080p PQ
# movie's rows to /dev/null (--raw: decoding and conversion, no encoding),
# beside the same run over the same pictures tagged as BT.709 (the matrix
# alone, as before tone-mapping), and beside the ffmpeg tool's
# zscale,tonemap,zscale chain with the same curve and peak writing the same
# B, G, R, X rows. Each comparison is timed by farm-bench in alternating
# pairs (RUNS, default 5); the median ratios are the figures.
#
#   bench/hdr/compare.sh BUILD_DIR [WORK_DIR] [PIN]
#
# BUILD_DIR is an optimised build with bin/cadrelle-split. The movies are
# made once in WORK_DIR (default BUILD_DIR/bench-hdr) and kept: 12 s of
# 1080p at 25 frames a second, a moving test pattern under noise, turned
# into PQ with BT.2020 primaries and encoded as 10-bit HEVC (300 frames);
# the second is the same bitstream with its colour tags rewritten. PIN
# (processor numbers, say 0,1 or 0,1,2,3,4,5,6,7) runs every command on
# those processors only.
set -eu
build=$(cd "$1" && pwd)
work=${2:-$build/bench-hdr}
pin=${3:+--pin $3}
runs=${RUNS:-5}
split=$build/bin/cadrelle-split
mkdir -p "$work"
cd "$work"

if [ ! -s pq.mp4 ]; then
	ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=25,noise=alls=8:allf=t" \
		-frames:v 300 \
		-vf "zscale=tin=709:min=709:pin=709:rin=tv:t=smpte2084:m=2020_ncl:p=2020:npl=100,format=yuv420p10le" \
		-c:v libx265 -preset fast -crf 22 \
		-x265-params "colorprim=bt2020:transfer=smpte2084:colormatrix=bt2020nc:log-level=error" pq.mp4
	ffmpeg -nostdin -v error -y -i pq.mp4 -c copy \
		-bsf:v hevc_metadata=transfer_characteristics=1:colour_primaries=1 as_bt709.mp4
fi

# The kit's peak for a PQ movie without light levels: 1000 nits.
chain="zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=709,tonemap=tonemap=mobius:desat=0:peak=10,zscale=t=709:m=gbr:r=full,format=gbrp"
echo "== tone-mapped / matrix alone (cadrelle-split --raw)"
# shellcheck disable=SC2086
farm-bench -n "$runs" $pin --timeout 600 \
	--vs "sh -c 'exec $split as_bt709.mp4 --raw >/dev/null'" \
	-- sh -c "exec $split pq.mp4 --raw >/dev/null" | grep -E "c/|wall"
echo "== cadrelle-split --raw / ffmpeg $chain"
# shellcheck disable=SC2086
farm-bench -n "$runs" $pin --timeout 600 \
	--vs "ffmpeg -nostdin -v error -i pq.mp4 -vf $chain -pix_fmt bgra -f rawvideo -y /dev/null" \
	-- sh -c "exec $split pq.mp4 --raw >/dev/null" | grep -E "c/|wall"
