#!/bin/sh
# Makes the fuzzing seeds in the folder given: tiny movies (a few 64x48
# frames) of every container family and every codec the media fixtures use,
# so that mutations start from files each demuxer and decoder accepts. Run
# again, it keeps what is there unless this script has changed.
set -eu
out=$1
stamp=$(cksum < "$0")
mkdir -p "$out"
cd "$out"
[ "$(cat .complete 2>/dev/null)" = "$stamp" ] && exit 0
rm -f ./*

# The encoders run on one thread and the muxers leave out dates and random
# identifiers, so that the seeds are the same bytes on every machine and run.
ff() {
	ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=64x48:rate=25" -t 0.28 \
		-threads 1 -fflags +bitexact "$@"
}
x264="-c:v libx264 -preset veryfast -bf 2 -g 3 -pix_fmt yuv420p"

# MP4 and MOV.
ff $x264 -movflags +faststart h264.mp4
ff $x264 moov_end.mp4
ff $x264 -movflags frag_keyframe+empty_moov fragmented.mp4
ff -c:v libx265 -x265-params log-level=error:pools=none:frame-threads=1:bframes=2:keyint=3 -pix_fmt yuv420p hevc.mp4
ff -c:v prores_ks -profile:v 0 prores.mov
ff -c:v mjpeg -q:v 8 mjpeg.mov
# Matroska and WebM.
ff $x264 h264.mkv
ff -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 3 vp9.webm
ff -c:v libvpx -deadline realtime -cpu-used 8 -g 3 vp8.webm
ff -c:v ffv1 -pix_fmt yuv422p ffv1.mkv
ff -c:v libaom-av1 -cpu-used 8 -row-mt 0 -g 3 -b:v 100k av1.webm
# AVI.
ff -c:v mpeg4 -bf 2 -g 3 -q:v 8 mpeg4.avi
ff -c:v mjpeg -q:v 8 -pix_fmt yuvj422p mjpeg.avi
ff -c:v rawvideo -pix_fmt bgr24 -frames:v 2 rawvideo.avi
# Ogg.
ff -c:v libtheora -q:v 4 -g 3 theora.ogv
# MPEG transport and program streams.
ff -c:v mpeg2video -bf 2 -g 3 -q:v 8 mpeg2.ts
ff $x264 h264.ts
ff -c:v mpeg1video -bf 2 -g 3 -q:v 8 -f vob mpeg1.mpg
# FLV.
ff -c:v flv1 -q:v 8 -g 3 sorenson.flv
ff $x264 h264.flv
# NUT.
ff -c:v mpeg4 -bf 2 -g 3 -q:v 8 mpeg4.nut
# Raw streams.
ff $x264 -f h264 annexb.h264
ff -c:v libx265 -x265-params log-level=error:pools=none:frame-threads=1:keyint=3 -pix_fmt yuv420p -f hevc annexb.hevc
ff -c:v mpeg2video -bf 2 -g 3 -q:v 8 -f mpeg2video elementary.m2v
ff -c:v mjpeg -q:v 8 -f mjpeg stream.mjpeg
echo "$stamp" > .complete
