#include "TimeSelection.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "ListItems.h"

namespace {

constexpr int64 kNanoseconds = 1000000000;
// Longer than any movie, short enough that nanoseconds times a time base's
// terms stay far inside 128 bits.
constexpr int64 kLongest = int64(100000) * 3600 * kNanoseconds;

bool parse_digits(const std::string& text, int64* value)
{
	if (text.empty() || text.size() > 12)
		return false;
	int64 result = 0;
	for (char c : text) {
		if (!isdigit(static_cast<unsigned char>(c)))
			return false;
		result = result * 10 + (c - '0');
	}
	*value = result;
	return true;
}

// "S[.FFF]", "M:SS[.FFF]" or "H:MM:SS[.FFF]", to nanoseconds.
bool parse_time(const std::string& text, int64* nanoseconds)
{
	std::string whole = text;
	int64 fraction = 0;
	size_t dot = text.find('.');
	if (dot != std::string::npos) {
		std::string digits = text.substr(dot + 1);
		if (digits.empty() || digits.size() > 9)
			return false;
		int64 value = 0;
		if (!parse_digits(digits, &value))
			return false;
		for (size_t i = digits.size(); i < 9; i++)
			value *= 10;
		fraction = value;
		whole = text.substr(0, dot);
	}
	int64 seconds = 0;
	size_t start = 0;
	int fields = 0;
	for (;;) {
		size_t colon = whole.find(':', start);
		std::string field = whole.substr(start, colon == std::string::npos ? std::string::npos
			: colon - start);
		int64 value = 0;
		if (!parse_digits(field, &value))
			return false;
		// Minutes and seconds after a colon have two digits and stay below 60.
		if (fields > 0 && (field.size() != 2 || value >= 60))
			return false;
		seconds = seconds * 60 + value;
		fields++;
		if (colon == std::string::npos)
			break;
		if (fields == 3)
			return false;
		start = colon + 1;
	}
	if (seconds > kLongest / kNanoseconds)
		return false;
	*nanoseconds = seconds * kNanoseconds + fraction;
	return true;
}

// Whether a timestamp is at or before the moment, counted from origin.
bool starts_by(int64 timestamp, int64 origin, int64 nanoseconds, const track_timing& timing)
{
	// (timestamp - origin) * num / den <= ns / 1e9, in integers wide enough
	// for timestamps anywhere in 64 bits.
	return (__int128(timestamp) - origin) * timing.time_base_num * kNanoseconds
		<= __int128(nanoseconds) * timing.time_base_den;
}

} // namespace

bool TimeSelection::Parse(const char* list, std::string* error)
{
	fItems.clear();
	for (const std::string& item : list_items(list)) {
		Item parsed = {0, 0, 0, item};
		bool ok;
		if (!item.empty() && item[0] == '-') {
			*error = "bad time \"" + item + "\" (times count from 0)";
			return false;
		}
		size_t slash = item.find('/');
		std::string span = item.substr(0, slash);
		size_t dash = span.find('-');
		if (dash == std::string::npos) {
			ok = slash == std::string::npos && parse_time(span, &parsed.first);
			parsed.last = parsed.first;
		} else {
			ok = parse_time(span.substr(0, dash), &parsed.first)
				&& parse_time(span.substr(dash + 1), &parsed.last)
				&& parsed.first <= parsed.last;
			if (ok && slash != std::string::npos)
				ok = parse_time(item.substr(slash + 1), &parsed.step) && parsed.step > 0;
		}
		if (!ok) {
			*error = "bad time \"" + item
				+ "\" (want SECONDS, M:SS or H:MM:SS, FROM-TO, or FROM-TO/STEP)";
			return false;
		}
		fItems.push_back(parsed);
	}
	return true;
}

bool TimeSelection::Resolve(const track_timing& timing, std::vector<int64>* frames,
	std::string* error) const
{
	frames->clear();
	if (timing.starts.empty() || timing.time_base_num <= 0 || timing.time_base_den <= 0) {
		*error = "the movie's timestamps do not give its frames' times";
		return false;
	}
	int64 origin = timing.starts.front();
	// The frame shown at the moment: the last whose start is at or before it.
	auto shown_at = [&](int64 moment) {
		auto after = std::partition_point(timing.starts.begin(), timing.starts.end(),
			[&](int64 start) { return starts_by(start, origin, moment, timing); });
		return int64(after - timing.starts.begin()) - 1;
	};
	// A moment in the movie comes before the end of its last frame.
	auto inside = [&](int64 moment) { return !starts_by(timing.end, origin, moment, timing); };
	auto beyond = [&](const Item& item) {
		char seconds[64];
		snprintf(seconds, sizeof seconds, "%.3f",
			double(__int128(timing.end) - origin) * timing.time_base_num / timing.time_base_den);
		*error = "time " + item.text + " is beyond the movie (it lasts " + seconds + " s)";
		return false;
	};
	for (const Item& item : fItems) {
		if (!inside(item.first) || (item.last != item.first && !inside(item.last - 1)))
			return beyond(item);
		if (item.last == item.first) {
			frames->push_back(shown_at(item.first));
			continue;
		}
		if (item.step == 0) {
			// Every frame shown at some moment from the first up to the second.
			int64 first = shown_at(item.first);
			int64 last = shown_at(item.last - 1);
			for (int64 frame = first; frame <= last; frame++)
				frames->push_back(frame);
			continue;
		}
		int64 previous = -1;
		for (int64 moment = item.first; moment <= item.last && inside(moment);
				moment += item.step) {
			int64 frame = shown_at(moment);
			if (frame != previous)
				frames->push_back(frame);
			previous = frame;
		}
	}
	return true;
}
