/*
 * Wraps a std::string as a value type with signed 32-bit offsets and C string arguments. The +=
 * operators and the text forms of << forward to Append, while the numeric forms format their value
 * first. Editing methods return the object so that calls chain, and searches return a byte offset
 * or B_ERROR. Copying, moving and destruction are left to the string member.
 */
#pragma once
// A growable UTF-8 text. Lengths count bytes.

#include <string>

#include "SupportDefs.h"

class BString {
public:
	BString();
	// Not explicit, so a C string converts wherever a BString is expected; null gives an empty
	// text.
	BString(const char* text);
	// The limit is in bytes, so a cut can fall inside a multi-byte character.
	BString(const char* text, int32 maxLength);
	BString(const BString& other) = default;
	BString(BString&& other) noexcept = default;
	~BString() = default;

	BString& operator=(const BString& other) = default;
	BString& operator=(BString&& other) noexcept = default;
	BString& operator=(const char* text);

	BString& SetTo(const char* text);
	BString& SetTo(const char* text, int32 maxLength);

	// Never null: an empty string gives "".
	const char* String() const { return fText.c_str(); }
	int32 Length() const { return int32(fText.size()); }
	char ByteAt(int32 index) const;

	BString& Append(const char* text);
	BString& Append(const char* text, int32 length);
	BString& Append(const BString& text);
	// A zero or negative count adds nothing.
	BString& Append(char c, int32 count);
	BString& Prepend(const char* text);
	BString& Truncate(int32 newLength);
	BString& Remove(int32 from, int32 length);
	BString& Insert(const char* text, int32 position);

	BString& operator+=(const char* text) { return Append(text); }
	BString& operator+=(const BString& text) { return Append(text); }
	BString& operator+=(char c) { return Append(c, 1); }

	BString& operator<<(const char* text) { return Append(text); }
	BString& operator<<(const BString& text) { return Append(text); }
	// A char is added as a character, an int32 as digits: 'a' appends "a", but 97 appends "97".
	BString& operator<<(char c) { return Append(c, 1); }
	BString& operator<<(int32 value);
	BString& operator<<(uint32 value);
	BString& operator<<(int64 value);
	BString& operator<<(uint64 value);
	BString& operator<<(float value);

	// Byte-wise comparison; negative, 0 or positive like strcmp.
	int Compare(const BString& other) const;
	int Compare(const char* other) const;
	// As Compare, but ASCII letters compare without regard to case.
	int ICompare(const BString& other) const;
	int ICompare(const char* other) const;

	int32 FindFirst(const char* text, int32 fromOffset = 0) const;
	int32 FindLast(const char* text) const;
	int32 FindFirst(char c) const;
	int32 FindLast(char c) const;

	bool operator==(const BString& other) const { return fText == other.fText; }
	bool operator!=(const BString& other) const { return fText != other.fText; }
	// Orders by byte value, so "Z" comes before "a".
	bool operator<(const BString& other) const { return fText < other.fText; }
	// Goes through strcmp, so null equals an empty text and comparison ends at the first zero
	// byte; the BString overload compares the full length.
	bool operator==(const char* other) const { return Compare(other) == 0; }
	bool operator!=(const char* other) const { return Compare(other) != 0; }

	bool IsEmpty() const { return fText.empty(); }
	// The reference follows later edits and is valid only while this object lives.
	const std::string& StdString() const { return fText; }

private:
	std::string fText;
};
