#pragma once
// A MIME type string: a supertype ("video") or a full type ("video/mp4").
// Letter case is kept as given; comparisons ignore it.

#include <string>

#include <StorageDefs.h>

class BMimeType {
public:
	BMimeType();
	explicit BMimeType(const char* type);
	BMimeType(const BMimeType& other) = default;
	BMimeType& operator=(const BMimeType& other) = default;
	~BMimeType();

	// B_BAD_VALUE for a string that is not a valid type.
	status_t SetTo(const char* type);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	// Null while the object holds no valid type.
	const char* Type() const;
	bool IsValid() const { return fStatus == B_OK; }
	bool IsSupertypeOnly() const;
	// B_BAD_VALUE for a type without "/", B_NO_INIT while invalid.
	status_t GetSupertype(BMimeType* supertype) const;
	// True for the same type, and for a supertype and any type below it.
	bool Contains(const BMimeType* type) const;

	bool operator==(const BMimeType& other) const;
	bool operator==(const char* type) const;

	// A token of printable ASCII without spaces or MIME's special characters,
	// optionally followed by "/" and another such token, shorter than
	// B_MIME_TYPE_LENGTH.
	static bool IsValid(const char* type);

private:
	std::string fType;
	status_t fStatus;
};
