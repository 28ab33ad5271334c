#pragma once
// What a track tells of its frames besides their pixels, each from the part
// that knows it: the stream's timestamps from the packet index, the
// decoder's flags from the picture it delivered, and the turn and colours
// from the converter that made the pixels.

#include <SupportDefs.h>

extern "C" {
#include <libavutil/rational.h>
}

#include "FrameFacts.h"

struct AVFrame;
class FrameConverter;
class PacketIndex;

namespace track_facts {

// The frames' starts and key frames as index holds them, in ticks of
// timeBase; starts and key frames left empty where frames are only counted
// or a frame has no timestamp.
void Timing(const PacketIndex& index, AVRational timeBase, track_timing* timing);

// What the decoder said of picture, delivered as frame.
frame_facts OfPicture(const AVFrame& picture, int64 frame);

// How converter turned the last picture into pixels.
conversion_facts OfConversion(const FrameConverter& converter);

} // namespace track_facts
