#pragma once
// How an output image file is named: the prefix, the frame's number, the
// suffix, with nothing between them. The number is the initial number plus
// the frame's index (from 0), in decimal with no leading zeros, no fill and
// a leading "-" when negative. The window's list of names and cadrelle-split
// both name their files through here, so the two agree.

#include <String.h>
#include <SupportDefs.h>

class OutputName {
public:
	// The sum is taken in 64 bits: an initial number near the largest
	// int32 gives names that go on counting past it (2147483647,
	// 2147483648, ...) instead of wrapping to negative numbers, so the
	// names of one movie stay distinct.
	static int64 Number(int32 initialNumber, int64 index) { return int64(initialNumber) + index; }

	// Appends the name to *name, which is usually empty.
	static void Append(BString* name, const char* prefix, int32 initialNumber, int64 index,
		const char* suffix);
	static BString Make(const char* prefix, int32 initialNumber, int64 index, const char* suffix);

	OutputName() = delete;
};
