/*
 * Picks the performance tier, by override first and by table second, and maps the engine's
 * platform number to a folder name, with a fallback for numbers not listed.
 */
#include "Game/Config/DeviceTier.h"

#include "Game/Config/AppSettings.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/iOSDevice.h"

namespace Game
{
namespace
{
const int32_t kTierByGeneration[23] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 3, 1, 2, 3, 1, 3, 3, 1};
}

int32_t DeviceTier::ForGeneration(int32_t generation)
{
    // The unsigned subtraction folds both range checks into one: generation 0 wraps to 4294967295
    // and gets tier 3, while generation 12 reads index 11 and gets tier 2.
    const uint32_t index = static_cast<uint32_t>(generation) - 1u;
    return index < 23u ? kTierByGeneration[index] : 3;
}

int32_t DeviceTier::Get()
{
    // 0 means no override; another value is returned as it is.
    if (AppSettings::TierOverride != 0)
        return AppSettings::TierOverride;
    return ForGeneration(OrvanEngine::iOS::Device::get_generation());
}

std::string DeviceTier::PlatformFolderFor(int32_t platform)
{
    if (platform == 0 || platform == 7)
        return "Desktop";
    if (platform == 8)
        return "Phone";
    if (platform == 11)
        return "Android";
    return "Other";
}

std::string DeviceTier::GetPlatformFolder() { return PlatformFolderFor(static_cast<int32_t>(OrvanEngine::Application::get_platform())); }

bool DeviceTier::IsPlatformEleven() { return static_cast<int32_t>(OrvanEngine::Application::get_platform()) == 11; }
} // namespace Game
