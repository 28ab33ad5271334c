#include "Manifest.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <strings.h>
#include <unistd.h>

#include "JsonText.h"
#include "MovieFacts.h"
#include <StagedFile.h>

namespace {

// A CSV field, quoted when it holds what would end or split it.
std::string csv_field(const std::string& text)
{
	if (text.find_first_of(",\"\r\n") == std::string::npos)
		return text;
	std::string quoted = "\"";
	for (char c : text)
		quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
	return quoted + "\"";
}

// The file path names is the one open as fd.
bool names_open_file(const std::string& path, int fd)
{
	struct stat named;
	struct stat open;
	return fd >= 0 && stat(path.c_str(), &named) == 0 && fstat(fd, &open) == 0
		&& named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Writes text to file.
status_t write_text(FILE* file, const std::string& text)
{
	// errno is the only word of why a stream call failed, and it keeps
	// whatever an earlier call left there: cleared before each, and an I/O
	// error when the call did not set it.
	auto failure = [] { return errno ? -errno : B_IO_ERROR; };
	status_t status = B_OK;
	errno = 0;
	if (fwrite(text.data(), 1, text.size(), file) != text.size() || fflush(file) != 0)
		status = failure();
	return status;
}

// Writes text to a file opened at path, and closes it.
status_t write_file(const char* path, const std::string& text)
{
	FILE* file = fopen(path, "wb");
	if (!file)
		return -errno;
	status_t status = write_text(file, text);
	errno = 0;
	if (fclose(file) != 0 && status == B_OK)
		status = errno ? -errno : B_IO_ERROR;
	return status;
}

} // namespace

Manifest::Manifest(const std::string& path, bool raw, bool deinterlace, FILE* output)
	: fPath(path), fRaw(raw), fDeinterlace(deinterlace), fOutput(output)
{
}

Manifest::Target Manifest::Where() const
{
	// /dev/stdout, or any other name of the run's standard output.
	if (names_open_file(fPath, fOutput ? fileno(fOutput) : STDOUT_FILENO))
		return Target::StandardOutput;
	struct stat entry;
	if (lstat(fPath.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode) && !S_ISDIR(entry.st_mode))
		return Target::InPlace;
	return Target::Staged;
}

bool Manifest::IsJsonName(const std::string& path)
{
	return path.size() >= 5 && strcasecmp(path.c_str() + path.size() - 5, ".json") == 0;
}

status_t Manifest::CheckWritable() const
{
	switch (Where()) {
		case Target::StandardOutput:
			return B_OK;
		case Target::InPlace:
			return access(fPath.c_str(), W_OK) == 0 ? B_OK : -errno;
		case Target::Staged:
			break;
	}
	StagedFile probe(fPath);
	return probe.InitCheck();
}

std::string Manifest::Json(const MovieFacts& movie) const
{
	std::string text = "{\n" + movie.JsonFields("  ") + ",\n  \"written\": [";
	const char* separator = "\n";
	for (const ManifestRecord& record : fRecords) {
		const frame_facts& facts = record.facts;
		text += separator;
		separator = ",\n";
		text += "    {\"frame\": " + std::to_string(facts.frame);
		if (movie.HasTimes() && facts.hasTimestamp) {
			text += ", \"time\": " + json_text::Seconds(movie.SecondsFromStart(facts.timestamp));
			text += ", \"pts\": " + std::to_string(facts.timestamp);
		} else {
			text += ", \"time\": null, \"pts\": "
				+ (facts.hasTimestamp ? std::to_string(facts.timestamp) : std::string("null"));
		}
		text += ", \"time_base\": " + json_text::Quote(movie.TimeBase());
		text += ", \"duration\": " + (movie.HasTimes()
			? json_text::Seconds(movie.DurationOf(facts.frame))
			: std::string("null"));
		text += ", \"picture_type\": " + json_text::Quote(std::string(1, facts.pictureType));
		text += std::string(", \"key\": ") + (facts.key ? "true" : "false");
		if (fDeinterlace)
			text += std::string(", \"deinterlaced\": ") + (facts.deinterlaced ? "true" : "false");
		if (fRaw)
			text += ", \"offset\": " + std::to_string(record.offset);
		else
			text += ", \"file\": " + json_text::Quote(record.file);
		text += ", \"bytes\": " + std::to_string(record.bytes);
		text += ", \"sha256\": " + json_text::Quote(record.sha256) + "}";
	}
	text += fRecords.empty() ? "]\n}\n" : "\n  ]\n}\n";
	return text;
}

std::string Manifest::Csv(const MovieFacts& movie) const
{
	std::string text = std::string("frame,time,pts,time_base,duration,picture_type,key,")
		+ (fRaw ? "offset" : "file") + ",bytes,sha256" + (fDeinterlace ? ",deinterlaced" : "")
		+ "\n";
	for (const ManifestRecord& record : fRecords) {
		const frame_facts& facts = record.facts;
		bool timed = movie.HasTimes() && facts.hasTimestamp;
		text += std::to_string(facts.frame) + ",";
		text += (timed ? json_text::Seconds(movie.SecondsFromStart(facts.timestamp)) : "") + ",";
		text += (facts.hasTimestamp ? std::to_string(facts.timestamp) : "") + ",";
		text += movie.TimeBase() + ",";
		text += (movie.HasTimes()
			? json_text::Seconds(movie.DurationOf(facts.frame)) : "") + ",";
		text += std::string(1, facts.pictureType) + ",";
		text += std::string(facts.key ? "1" : "0") + ",";
		text += (fRaw ? std::to_string(record.offset) : csv_field(record.file)) + ",";
		text += std::to_string(record.bytes) + "," + record.sha256;
		if (fDeinterlace)
			text += facts.deinterlaced ? ",1" : ",0";
		text += "\n";
	}
	return text;
}

status_t Manifest::Write(const MovieFacts& movie) const
{
	std::string text = IsJsonName(fPath) ? Json(movie) : Csv(movie);
	switch (Where()) {
		case Target::StandardOutput:
			return write_text(fOutput, text);
		case Target::InPlace:
			return write_file(fPath.c_str(), text);
		case Target::Staged:
			break;
	}
	StagedFile staged(fPath);
	status_t status = staged.InitCheck();
	if (status != B_OK)
		return status;
	// On the disk before it gets its name: after a power cut the name holds
	// the whole manifest, or what it held before, never an empty or cut file.
	status = staged.Write(text.data(), text.size());
	if (status == B_OK)
		status = staged.Commit();
	return status == B_OK ? StagedFile::SyncFolder(StagedFile::FolderOf(fPath)) : status;
}
