#pragma once
// The device's performance tier, 1 (weakest) to 3, from the generation the
// engine reports unless the settings force one; and the asset-bundle folder of
// the running platform.
#include <cstdint>
#include <string>

namespace Game
{
struct DeviceTier
{
    static int32_t Get();
    // The tier of a generation number (1 to 23 from the table, any other 3).
    static int32_t ForGeneration(int32_t generation);
    static std::string GetPlatformFolder();
    static std::string PlatformFolderFor(int32_t platform);
    static bool IsPlatformEleven();
};
} // namespace Game
