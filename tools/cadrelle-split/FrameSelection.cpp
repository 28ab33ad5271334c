/*
 * Parses a list into inclusive ranges, then expands them into frame numbers once the movie's count
 * is known. ParseList checks only form and direction, and Resolve checks bounds. Once ParseList
 * has been called, the step is ignored.
 */
#include "FrameSelection.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "ListItems.h"

namespace {

bool parse_index(const std::string& text, int64* value)
{
	// Eighteen digits always fit an int64, so strtoll cannot overflow.
	if (text.empty() || text.size() > 18)
		return false;
	for (char c : text) {
		if (!isdigit(static_cast<unsigned char>(c)))
			return false;
	}
	*value = std::strtoll(text.c_str(), nullptr, 10);
	return true;
}

} // namespace

bool FrameSelection::ParseList(const char* list, std::string* error)
{
	fRanges.clear();
	fHasList = true;
	for (const std::string& item : list_items(list)) {
		Range range;
		// Splits at the first dash: "-5" leaves an empty first part and "1-2-3" leaves "2-3", both
		// refused by parse_index.
		size_t dash = item.find('-');
		bool ok;
		if (dash == std::string::npos) {
			ok = parse_index(item, &range.first);
			range.last = range.first;
		} else {
			ok = parse_index(item.substr(0, dash), &range.first)
				&& parse_index(item.substr(dash + 1), &range.last);
			if (ok && range.first > range.last) {
				*error = "frame range \"" + item + "\" is backwards (write it "
					+ std::to_string(range.last) + "-" + std::to_string(range.first) + ")";
				return false;
			}
		}
		if (!ok) {
			*error = "bad frame list item \"" + item + "\" (want N or FIRST-LAST)";
			return false;
		}
		fRanges.push_back(range);
	}
	return true;
}

bool FrameSelection::Resolve(int64 count, std::vector<int64>* frames, int64* outside) const
{
	frames->clear();
	if (!fHasList) {
		int64 step = fEvery > 0 ? fEvery : 1;
		for (int64 frame = 0; frame < count; frame += step)
			frames->push_back(frame);
		return true;
	}
	for (const Range& range : fRanges) {
		// With 10 frames, 12-15 reports 12 and 8-12 reports 10. Frames of earlier ranges stay in
		// the vector on failure.
		if (range.first >= count || range.last >= count) {
			*outside = range.first >= count ? range.first : count;
			return false;
		}
		for (int64 frame = range.first; frame <= range.last; frame++)
			frames->push_back(frame);
	}
	return true;
}
