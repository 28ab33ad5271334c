#pragma once
// The fixed-width types and basic values every kit and the application use.

#include <cstddef>
#include <cstdint>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef int64 bigtime_t;   // microseconds
typedef uint32 type_code;

#include "Errors.h"

#ifndef B_INFINITE_TIMEOUT
#define B_INFINITE_TIMEOUT INT64_MAX
#endif

// Builds a four-character code, first character in the most significant byte.
constexpr uint32 four_char_code(const char (&s)[5])
{
	return (uint32(uint8(s[0])) << 24) | (uint32(uint8(s[1])) << 16)
		| (uint32(uint8(s[2])) << 8) | uint32(uint8(s[3]));
}
