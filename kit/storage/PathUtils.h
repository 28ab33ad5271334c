#pragma once
// Path arithmetic shared by the storage kit's classes. Not part of the kit's
// interface.

#include <string>

#include <SupportDefs.h>

namespace storage_internal {

// The C library's errno as a status_t; B_ERROR when errno holds nothing.
status_t errno_status();

// dir and leaf joined by exactly one "/".
std::string join_path(const std::string& dir, const std::string& leaf);

// The text after the last "/" that is not trailing; "" for the root.
std::string leaf_of(const std::string& path);

// Absolute and canonical: ".", ".." and links resolved in every component
// but the last, which need not exist; the folder holding it must. Trailing
// slashes are dropped. A last component of "." or ".." is resolved as well.
status_t normalize_path(const char* path, std::string* result);

// Splits a normalised path into the folder that holds its last component
// and that component; the root splits into "/" and ".".
void split_normalized(const std::string& path, std::string* dir, std::string* leaf);

} // namespace storage_internal
