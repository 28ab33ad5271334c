#pragma once
// A movie's first stream for the tests of the track's parts: its reader,
// packet index, seek policy, pump and key-frame reader, the index built from
// every packet as read (which is the whole of it for movies that start with
// a key frame and whose last packet holds a picture).

#include <string>
#include <vector>

#include "DecoderPump.h"
#include "KeyFrameReader.h"
#include "Libav.h"
#include "MediaFixtures.h"
#include "PacketIndex.h"
#include "PacketReader.h"
#include "SeekPolicy.h"

namespace media_fixtures {

// Opened and indexed, its decoder on threads.
struct IndexedTrack {
	IndexedTrack(const std::string& fixture, const DecoderThreads& threads)
		: reader(media_fixtures::Path(fixture).c_str(), 0)
	{
		status = reader.Init();
		if (status == B_OK)
			status = pump.Init();
		if (status == B_OK)
			status = reader.Open();
		if (status == B_OK)
			status = pump.Open(reader.Stream(), threads);
		for (; status == B_OK && reader.Next() == B_OK; reader.Drop()) {
			const AVPacket* p = reader.Packet();
			status = index.Add({p->pts, p->dts, p->pos, (p->flags & AV_PKT_FLAG_KEY) != 0,
				(p->flags & AV_PKT_FLAG_DISCARD) != 0});
		}
		if (status == B_OK)
			status = index.Finish(reader.Stream()->codecpar->video_delay > 0);
	}

	std::vector<int64> KeyFrames() const
	{
		std::vector<int64> frames;
		for (int64 frame = 0; frame < index.CountFrames(); frame++) {
			if (keys.IsKeyFrame(frame))
				frames.push_back(frame);
		}
		return frames;
	}

	status_t status = B_NO_INIT;
	PacketReader reader;
	PacketIndex index;
	SeekPolicy seeker{index, reader};
	DecoderPump pump;
	KeyFrameReader keys{index, reader, seeker, pump};
};

} // namespace media_fixtures
