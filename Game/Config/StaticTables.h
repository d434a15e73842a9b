#pragma once
// Fixed tables other parts read: how many instances the object pools make in
// advance per kind (kinds not listed are not pooled), and the six local
// notifications scheduled when the game goes to the background.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Game
{
struct PoolSizes
{
    using Counts = std::map<int32_t, int32_t>;
    static const Counts& EffectPoolCounts();
    static const Counts& ParticlePoolCounts();
    static const Counts& SoundPoolCounts();
    static const Counts& HudPoolCounts();
    // By scene kind, a sound-kind table like SoundPoolCounts.
    static const std::map<int32_t, Counts>& SceneSoundPoolCounts();
    // 0 for a kind a table does not list.
    static int32_t CountOf(const Counts& table, int32_t kind);
};

struct NotificationTemplate
{
    std::string Id;
    int32_t Unused = 0;
    std::string TitleKey;
    std::string BodyKey;
    std::chrono::seconds Delay{0};
    int32_t NotifyValue = 0;
};

struct NotificationTemplates
{
    // Templates 1 to 6 in order.
    static const std::vector<NotificationTemplate>& All();
    static const NotificationTemplate& Get(int32_t number);
};
} // namespace Game
