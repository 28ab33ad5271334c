/*
 * Carries out the text operations on a single std::string, adding null and range handling around
 * it. Null text counts as empty when setting or comparing, is ignored by the editing methods and
 * makes a search fail. Offsets and lengths arrive signed and are checked before the cast to
 * size_t, where a negative number would become a huge one.
 */
#include "String.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

BString::BString() = default;

BString::BString(const char* text)
	: fText(text ? text : "")
{
}

BString::BString(const char* text, int32 maxLength)
{
	SetTo(text, maxLength);
}

BString& BString::operator=(const char* text)
{
	return SetTo(text);
}

BString& BString::SetTo(const char* text)
{
	fText = text ? text : "";
	return *this;
}

BString& BString::SetTo(const char* text, int32 maxLength)
{
	if (!text || maxLength <= 0) {
		fText.clear();
		return *this;
	}
	// strnlen stops at the terminator or at maxLength, so text needs no terminator within that
	// length. With "abc", a limit of 2 gives "ab" and a limit of 10 gives "abc".
	fText.assign(text, strnlen(text, size_t(maxLength)));
	return *this;
}

char BString::ByteAt(int32 index) const
{
	// Out of range yields 0 rather than an error, so a caller may look one byte past the end.
	if (index < 0 || index >= Length())
		return 0;
	return fText[size_t(index)];
}

BString& BString::Append(const char* text)
{
	if (text)
		fText.append(text);
	return *this;
}

BString& BString::Append(const char* text, int32 length)
{
	if (text && length > 0)
		fText.append(text, strnlen(text, size_t(length)));
	return *this;
}

BString& BString::Append(const BString& text)
{
	fText.append(text.fText);
	return *this;
}

BString& BString::Append(char c, int32 count)
{
	if (count > 0)
		fText.append(size_t(count), c);
	return *this;
}

BString& BString::Prepend(const char* text)
{
	if (text)
		fText.insert(0, text);
	return *this;
}

BString& BString::Truncate(int32 newLength)
{
	if (newLength < 0)
		newLength = 0;
	// Only shortens; resize with a larger length would pad the text with zero bytes.
	if (newLength < Length())
		fText.resize(size_t(newLength));
	return *this;
}

BString& BString::Remove(int32 from, int32 length)
{
	// erase clips the length at the end, so removing 10 bytes from offset 3 of "hello" leaves
	// "hel". The range test matters because erase throws for an offset past the end.
	if (from >= 0 && from < Length() && length > 0)
		fText.erase(size_t(from), size_t(length));
	return *this;
}

BString& BString::Insert(const char* text, int32 position)
{
	// A position equal to the length is allowed and appends; anything beyond would make insert
	// throw.
	if (text && position >= 0 && position <= Length())
		fText.insert(size_t(position), text);
	return *this;
}

BString& BString::operator<<(int32 value)
{
	fText += std::to_string(value);
	return *this;
}

BString& BString::operator<<(uint32 value)
{
	fText += std::to_string(value);
	return *this;
}

BString& BString::operator<<(int64 value)
{
	fText += std::to_string(value);
	return *this;
}

BString& BString::operator<<(uint64 value)
{
	fText += std::to_string(value);
	return *this;
}

BString& BString::operator<<(float value)
{
	char buffer[64];
	// Two decimals are always written, so 1.5 becomes "1.50". The largest float needs 39 digits
	// before the point, which fits the buffer.
	snprintf(buffer, sizeof(buffer), "%.2f", double(value));
	fText += buffer;
	return *this;
}

int BString::Compare(const BString& other) const
{
	return strcmp(String(), other.String());
}

int BString::Compare(const char* other) const
{
	return strcmp(String(), other ? other : "");
}

int BString::ICompare(const BString& other) const
{
	return strcasecmp(String(), other.String());
}

int BString::ICompare(const char* other) const
{
	return strcasecmp(String(), other ? other : "");
}

int32 BString::FindFirst(const char* text, int32 fromOffset) const
{
	if (!text || fromOffset < 0)
		return B_ERROR;
	size_t at = fText.find(text, size_t(fromOffset));
	// npos is tested before the cast, since it does not fit an int32.
	return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::FindLast(const char* text) const
{
	if (!text)
		return B_ERROR;
	// Gives the start of the last match: "ab" in "abab" is found at 2.
	size_t at = fText.rfind(text);
	return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::FindFirst(char c) const
{
	size_t at = fText.find(c);
	return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::FindLast(char c) const
{
	size_t at = fText.rfind(c);
	return at == std::string::npos ? B_ERROR : int32(at);
}
