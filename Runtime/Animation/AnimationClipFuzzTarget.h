#pragma once
// One clip read from untrusted bytes and then used as playback would use it. The
// first byte picks the reader: 0 plain, 1 byte-swapped, 2 through a stored type
// tree (the clip's own layout with packed rotations). Lives in the library so the
// seed test runs it too.
#include <cstddef>
#include <cstdint>

void RunClipLoadFuzzInput(const uint8_t* data, size_t size);
