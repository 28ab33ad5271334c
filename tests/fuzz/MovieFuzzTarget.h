#pragma once
// The fuzzing target, shared by the libFuzzer entry point and the replay
// driver.

#include <cstddef>
#include <cstdint>

// Opens and reads the movie folder/name through every entry point.
void read_movie(const char* folder, const char* name);

// The same for bytes in memory.
void read_movie_bytes(const uint8_t* data, size_t size);
