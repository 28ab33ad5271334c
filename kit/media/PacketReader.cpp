/*
 * Reads packets into one reused buffer, fPacket, so each Next invalidates the packet before it.
 * Init must succeed before Open, and Open before any seek or read. Numbering starts at 0 in Open
 * and is lost in SeekTo until NumberFrom restores it.
 */
#include "PacketReader.h"

#include "Libav.h"
#include "LibraryCalls.h"

PacketReader::PacketReader(const char* path, int32 stream)
	: fPath(path), fStream(stream)
{
}

PacketReader::~PacketReader()
{
	av_packet_free(&fPacket);
}

status_t PacketReader::Init()
{
	fPacket = av_packet_alloc();
	return fPacket ? B_OK : B_NO_MEMORY;
}

status_t PacketReader::Open()
{
	fSource.reset();
	status_t status = MovieSource::Open(fPath.String(), &fSource);
	if (status != B_OK)
		return status;
	AVFormatContext* context = fSource->Context();
	if (fStream < 0 || fStream >= int32(context->nb_streams))
		return B_BAD_INDEX;
	for (unsigned i = 0; i < context->nb_streams; i++) {
		if (int32(i) != fStream)
			context->streams[i]->discard = AVDISCARD_ALL;
	}
	Reset();
	fNextOrdinal = 0;
	fOrdinal = -1;
	return B_OK;
}

status_t PacketReader::Rewind()
{
	fSeeks++;
	return Open();
}

status_t PacketReader::SeekTo(int64 timestamp)
{
	Reset();
	fSeeks++;
	fNextOrdinal = -1;
	if (timed_library_call([&] {
			return av_seek_frame(fSource->Context(), fStream, timestamp, AVSEEK_FLAG_BACKWARD);
		}) < 0)
		return B_MEDIA_CANNOT_SEEK;
	// Set only now because Reset clears it; Next then skips packets until a key packet, since the
	// demuxer may land on another kind.
	fAwaitKey = true;
	return Next();
}

const AVStream* PacketReader::Stream() const
{
	return fSource->Context()->streams[fStream];
}

status_t PacketReader::Next()
{
	AVFormatContext* context = fSource->Context();
	for (;;) {
		Drop();
		if (timed_library_call([&] { return av_read_frame(context, fPacket); }) < 0) {
			// The end, or a file cut short: either way nothing follows.
			av_packet_unref(fPacket);
			fEnded = true;
			return B_LAST_BUFFER_ERROR;
		}
		if (fPacket->stream_index != fStream)
			continue;
		// Packets skipped while waiting for a key packet are still counted; an unknown number
		// stays -1.
		fOrdinal = fNextOrdinal;
		if (fNextOrdinal >= 0)
			fNextOrdinal++;
		if (fAwaitKey && !(fPacket->flags & AV_PKT_FLAG_KEY))
			continue;
		fAwaitKey = false;
		fPending = true;
		return B_OK;
	}
}

void PacketReader::Drop()
{
	av_packet_unref(fPacket);
	fPending = false;
}

void PacketReader::Reset()
{
	Drop();
	fEnded = false;
	fAwaitKey = false;
}

void PacketReader::NumberFrom(int32 ordinal)
{
	// With ordinal 120 the packet at hand is 120 and the next one read is 121.
	fOrdinal = ordinal;
	fNextOrdinal = ordinal + 1;
}
