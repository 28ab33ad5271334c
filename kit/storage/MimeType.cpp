/*
 * Checks a MIME type string when it is set, so that later queries can rely on the result. SetTo
 * stores the text only after the static IsValid accepts it, and the queries look at fStatus before
 * they use fType. GetSupertype passes the part it cuts off through SetTo again, and Contains
 * compares with that.
 */
#include "MimeType.h"

#include <strings.h>

#include <cstring>

namespace {

bool is_token_char(char c)
{
	// A byte above 0x7e fails here whether char is signed or not. The null, which strchr would
	// find, is already refused by the first test.
	return c > ' ' && c < 0x7f && !strchr("()<>@,;:\\\"/[]?=", c);
}

} // namespace

BMimeType::BMimeType()
	: fStatus(B_NO_INIT)
{
}

BMimeType::BMimeType(const char* type)
	: fStatus(B_NO_INIT)
{
	SetTo(type);
}

BMimeType::~BMimeType() = default;

status_t BMimeType::SetTo(const char* type)
{
	Unset();
	if (!IsValid(type))
		return fStatus = B_BAD_VALUE;
	fType = type;
	return fStatus = B_OK;
}

void BMimeType::Unset()
{
	fType.clear();
	fStatus = B_NO_INIT;
}

const char* BMimeType::Type() const
{
	return fStatus == B_OK ? fType.c_str() : nullptr;
}

bool BMimeType::IsSupertypeOnly() const
{
	return fStatus == B_OK && fType.find('/') == std::string::npos;
}

status_t BMimeType::GetSupertype(BMimeType* supertype) const
{
	if (!supertype)
		return B_BAD_VALUE;
	supertype->Unset();
	if (fStatus != B_OK)
		return B_NO_INIT;
	size_t slash = fType.find('/');
	if (slash == std::string::npos)
		return B_BAD_VALUE;
	return supertype->SetTo(fType.substr(0, slash).c_str());
}

bool BMimeType::Contains(const BMimeType* type) const
{
	if (!type || fStatus != B_OK || type->fStatus != B_OK)
		return false;
	if (*this == *type)
		return true;
	BMimeType super;
	// "video" contains "video/mp4", whose supertype equals it; "video/mp4" contains nothing but
	// itself.
	return IsSupertypeOnly() && type->GetSupertype(&super) == B_OK && *this == super;
}

bool BMimeType::operator==(const BMimeType& other) const
{
	// Two invalid objects are equal even if their status codes differ.
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	return strcasecmp(fType.c_str(), other.fType.c_str()) == 0;
}

bool BMimeType::operator==(const char* type) const
{
	return fStatus == B_OK && type && strcasecmp(fType.c_str(), type) == 0;
}

bool BMimeType::IsValid(const char* type)
{
	if (!type)
		return false;
	size_t length = strnlen(type, B_MIME_TYPE_LENGTH);
	if (length == 0 || length >= B_MIME_TYPE_LENGTH)
		return false;
	const char* slash = nullptr;
	for (const char* c = type; *c; c++) {
		if (*c == '/') {
			// Refuses "/mp4", "video/" and a second slash as in "a/b/c".
			if (slash || c == type || !c[1])
				return false;
			slash = c;
		} else if (!is_token_char(*c)) {
			return false;
		}
	}
	return true;
}
