#pragma once
// The data cipher's key and initialisation vector: settings of the build,
// compiled from the file the build settings name (cmake: ORVAN_DATA_CIPHER_KEY_FILE),
// never from the sources. Never log them or write them anywhere.
#include <array>
#include <cstdint>

namespace Game
{
struct DataCipherSettings
{
    static const std::array<uint8_t, 16>& Key();
    static const std::array<uint8_t, 16>& InitVector();
};
} // namespace Game
