#pragma once
// One terrain data asset from untrusted bytes ('R' and a raw record, or a recipe that is
// written and damaged), read plain and byte-swapped and then used. Every input must end cleanly.
#include <cstddef>
#include <cstdint>

void RunTerrainDataFuzzInput(const uint8_t* data, size_t size);
