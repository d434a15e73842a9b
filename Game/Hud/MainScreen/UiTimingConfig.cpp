/*
 * Keeps one shared timing asset and hands out durations that have passed a range check. Load fills
 * the holder once and does nothing while a copy is held; CelebrationDuration also works before
 * Load, with the built-in value.
 */
#include "Game/Hud/MainScreen/UiTimingConfig.h"

#include <cmath>

#include "Game/Base/GameLog.h"
#include "Game/Generic/ResourceUtil.h"

namespace Game
{
namespace
{
OrvanEngine::Ref<UiTimingConfig>& UiTimingInstance()
{
    // Created on first use and never deleted, so the reference stays valid while other statics are
    // destroyed at exit.
    static auto* instance = new OrvanEngine::Ref<UiTimingConfig>();
    return *instance;
}
} // namespace

OrvanEngine::Ref<UiTimingConfig> UiTimingConfig::get_Instance() { return UiTimingInstance(); }

void UiTimingConfig::set_Instance(const OrvanEngine::Ref<UiTimingConfig>& config) { UiTimingInstance() = config; }

void UiTimingConfig::Load()
{
    if (get_Instance() || !ResourceUtil::Exists(kResourcePath))
        return;
    set_Instance(ResourceUtil::LoadCopy<UiTimingConfig>(kResourcePath));
}

float UiTimingConfig::Duration(float stored, float fallback)
{
    // Both ends count as valid: 0 and 60 pass, while 60.5, -1 or NaN give the fallback and a
    // warning.
    if (std::isfinite(stored) && stored >= 0.0f && stored <= kMaxSeconds)
        return stored;
    LogWarning("UI timings: a duration of " + std::to_string(stored) + " s is outside 0.." + std::to_string(static_cast<int32_t>(kMaxSeconds)) +
               " s; " + std::to_string(fallback) + " s is used");
    return fallback;
}

float UiTimingConfig::CelebrationDuration()
{
    const OrvanEngine::Ref<UiTimingConfig> config = get_Instance();
    return config ? Duration(config->CelebrationSeconds, kDefaultCelebrationSeconds) : kDefaultCelebrationSeconds;
}
} // namespace Game
