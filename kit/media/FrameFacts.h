#pragma once
// What a video track can tell of its frames besides their pixels: when each
// one starts in the stream's own clock, what the decoder said of the last
// picture it delivered, and how pictures are turned into pixels. A command
// line tool that records what it wrote asks for these; the window does not.

#include <vector>

#include <SupportDefs.h>

// The stream's timestamps of its frames, in presentation order.
struct track_timing {
	// Seconds per tick: num / den.
	int32 time_base_num = 0;
	int32 time_base_den = 1;
	// Frame n starts at starts[n] ticks; empty when the stream's timestamps
	// do not give its frames' times (then frames are only counted).
	std::vector<int64> starts;
	// Where the last frame ends, in ticks; its duration is end minus its start.
	int64 end = 0;
	// The frames whose packets the container marks as key, ascending; with
	// starts only.
	std::vector<int64> keyFrames;
};

// The last picture a track delivered, as the decoder flagged it.
struct frame_facts {
	int64 frame = -1;           // its number from 0; -1 before the first read
	bool hasTimestamp = false;  // false: the picture carried no timestamp
	int64 timestamp = 0;        // its presentation timestamp, in the stream's ticks
	char pictureType = '?';     // 'I', 'P', 'B', or the decoder's other letters
	bool key = false;           // the decoder marked the picture a key frame
	bool interlaced = false;    // the decoder marked it interlaced
	bool deinterlaced = false;  // and it was deinterlaced, as asked
};

// How the track's pictures become B, G, R pixels, as the last conversion did.
struct conversion_facts {
	bool known = false;         // false until a picture was converted
	int32 rotation = 0;         // degrees clockwise that stored pictures are turned
	bool mirrored = false;      // and then mirrored left to right
	const char* matrix = "";    // "bt601", "bt709", ... ; "rgb" for RGB pictures
	bool fullRange = false;     // full (0-255) or limited (16-235) luma range
	// The transfer and primaries the picture said, as FFmpeg names them
	// ("bt709", "smpte2084", "arib-std-b67", "bt2020", "unknown", ...), and
	// what was done for a BT.709 screen besides the matrix: "none", "bt709
	// primaries", or "tone-mapped" (with the curve, the highlights' peak in
	// nits and where that peak was read: "content light level", "mastering
	// display" or "default").
	const char* transfer = "";
	const char* primaries = "";
	const char* colours = "";
	const char* curve = "";
	double peak = 0;
	const char* peakFrom = "";
};

// A frame looked at rather than shown: the mean brightness (luma, as
// stored, in 8 bits) of each block of block × block samples, row by row, in
// the picture as stored (not turned). For comparing frames with each other.
struct frame_look {
	uint32 block = 8;           // asked for: a block's side in samples
	uint32 width = 0;           // blocks across
	uint32 height = 0;          // blocks down
	std::vector<uint8> luma;    // width × height means
};
