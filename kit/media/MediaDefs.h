#pragma once
// The records that describe media data: the kind of a track, the shape of
// raw and encoded audio and video, and the header that comes with a decoded
// buffer. They are plain data, cleared with value-initialisation
// (media_format f = {};) and copied freely.

#include <cstddef>

#include <GraphicsDefs.h>
#include <SupportDefs.h>

enum media_type : int32 {
	B_MEDIA_NO_TYPE = -1,
	B_MEDIA_UNKNOWN_TYPE = 0,
	B_MEDIA_RAW_AUDIO = 1,
	B_MEDIA_RAW_VIDEO = 2,
	B_MEDIA_VBL = 3,
	B_MEDIA_TIMECODE = 4,
	B_MEDIA_MIDI = 5,
	B_MEDIA_TEXT = 6,
	B_MEDIA_HTML = 7,
	B_MEDIA_MULTISTREAM = 8,
	B_MEDIA_PARAMETERS = 9,
	B_MEDIA_ENCODED_AUDIO = 10,
	B_MEDIA_ENCODED_VIDEO = 11,
};

// Which corner the first pixel of a buffer shows.
enum video_orientation : uint32 {
	B_VIDEO_TOP_LEFT_RIGHT = 1,
	B_VIDEO_BOTTOM_LEFT_RIGHT = 2,
};

// Seek flags of BMediaTrack::SeekToFrame. 0 asks for the exact frame.
enum media_seek_type : int32 {
	B_MEDIA_SEEK_CLOSEST_FORWARD = 1,
	B_MEDIA_SEEK_CLOSEST_BACKWARD = 2,
	B_MEDIA_SEEK_DIRECTION_MASK = 3,
};

struct media_video_display_info {
	color_space format;
	uint32 line_width;     // pixels
	uint32 line_count;     // lines
	uint32 bytes_per_row;
	uint32 pixel_offset;
	uint32 line_offset;
	uint32 flags;
};

struct media_raw_video_format {
	float field_rate;      // fields (or frames, when not interlaced) a second
	uint32 interlace;      // 1 progressive, 2 two interlaced fields; asked
	                       // for as 1, interlaced pictures are deinterlaced
	uint32 first_active;
	uint32 last_active;
	uint32 orientation;    // a video_orientation
	uint16 pixel_width_aspect;
	uint16 pixel_height_aspect;
	media_video_display_info display;
};

struct media_encoded_video_format {
	enum video_encoding : uint32 {
		B_ANY = 0,
	};

	// First, so that output.display lies where raw_video.display lies.
	media_raw_video_format output;
	float avg_bit_rate;
	float max_bit_rate;
	video_encoding encoding;
	size_t frame_size;
	int16 forward_history;
	int16 backward_history;
};

struct media_raw_audio_format {
	enum {
		B_AUDIO_FLOAT = 0x24,
		B_AUDIO_INT = 0x4,
		B_AUDIO_SHORT = 0x2,
		B_AUDIO_CHAR = 0x11,
		B_AUDIO_UCHAR = 0x1,
	};

	float frame_rate;
	uint32 channel_count;
	uint32 format;
	uint32 byte_order;     // 1 big-endian, 2 little-endian
	size_t buffer_size;
};

struct media_encoded_audio_format {
	enum audio_encoding : uint32 {
		B_ANY = 0,
	};

	media_raw_audio_format output;
	audio_encoding encoding;
	float bit_rate;
	size_t frame_size;
};

struct media_format {
	media_type type;
	type_code user_data_type;
	uint8 user_data[48];
	uint32 require_flags;
	uint32 deny_flags;
	union {
		media_raw_audio_format raw_audio;
		media_raw_video_format raw_video;
		media_encoded_audio_format encoded_audio;
		media_encoded_video_format encoded_video;
		char _reserved_[96];
	} u;

	bool IsVideo() const
	{
		return type == B_MEDIA_RAW_VIDEO || type == B_MEDIA_ENCODED_VIDEO;
	}
	bool IsAudio() const
	{
		return type == B_MEDIA_RAW_AUDIO || type == B_MEDIA_ENCODED_AUDIO;
	}
};

static_assert(offsetof(media_format, u.raw_video.display)
		== offsetof(media_format, u.encoded_video.output.display),
	"a decoded picture's size is read where the encoded format announced it");

struct media_header {
	media_type type;
	int32 buffer;
	int32 destination;
	int32 time_source;
	uint32 size_used;
	bigtime_t start_time;   // presentation time, microseconds from the start
	int32 orig_size;
	uint32 file_pos;
	uint32 order;
	uint32 flags;
	union {
		struct {
			float field_gamma;
			uint32 field_sequence;   // the frame's number, counted from 0
			uint16 field_number;
			uint16 pulldown_number;
			uint16 first_active_line;
			uint16 line_count;
		} raw_video;
		char _reserved_[64];
	} u;
};
