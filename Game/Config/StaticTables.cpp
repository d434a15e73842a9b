/*
 * Builds fixed lookup tables on first request and hands out const references to them. The pool
 * tables are written as runs of neighbouring kinds, which PoolTableOf expands to one map entry per
 * kind for CountOf to look up. Each table is a function-local static, so it is built once, on the
 * first call, and the reference stays valid until static destruction. The notification templates
 * sit in a vector instead, and Get turns a number counted from 1 into an index.
 */
#include "Game/Config/StaticTables.h"

#include <initializer_list>
#include <utility>

#include "Game/Base/Errors.h"

namespace Game
{
namespace
{
// Inclusive key ranges, each with its count.
struct PoolRun
{
    int32_t first, last, count;
};
// {42, 44, 2} becomes the three entries 42, 43 and 44, each with count 2. Where runs overlap, the
// later one wins, and a run whose first is above its last adds nothing.
PoolSizes::Counts PoolTableOf(std::initializer_list<PoolRun> runs)
{
    PoolSizes::Counts t;
    for (const PoolRun& r : runs)
        for (int32_t k = r.first; k <= r.last; ++k)
            t[k] = r.count;
    return t;
}
} // namespace

const PoolSizes::Counts& PoolSizes::EffectPoolCounts()
{
    static const Counts s_Table = PoolTableOf({{1, 2, 2}, {42, 44, 2}});
    return s_Table;
}

const PoolSizes::Counts& PoolSizes::ParticlePoolCounts()
{
    // The runs are grouped by count, not by kind. Their order has no effect while no two of them
    // overlap, because the map sorts its keys.
    static const Counts s_Table = PoolTableOf({
        {13, 15, 1},   {23, 24, 1},   {26, 26, 1},   {28, 28, 1},   {30, 31, 1},   {70, 71, 1},   {81, 83, 1},   {96, 96, 1},
        {103, 103, 1}, {106, 106, 1}, {109, 111, 1}, {123, 123, 1}, {16, 18, 2},   {27, 27, 2},   {29, 29, 2},   {32, 32, 2},
        {42, 53, 2},   {76, 76, 2},   {97, 99, 2},   {115, 116, 2}, {7, 7, 3},     {72, 73, 3},   {77, 77, 3},   {87, 87, 3},
        {34, 35, 4},   {8, 8, 6},     {69, 69, 6},   {100, 102, 6}, {112, 112, 6}, {39, 39, 8},   {62, 62, 8},   {74, 74, 8},
        {80, 80, 8},   {84, 86, 8},   {105, 105, 8}, {2, 2, 12},    {22, 22, 12},  {36, 37, 12},  {94, 95, 12},  {59, 59, 16},
        {61, 61, 24},  {38, 38, 32},
    });
    return s_Table;
}

const PoolSizes::Counts& PoolSizes::SoundPoolCounts()
{
    static const Counts s_Table = PoolTableOf({
        {10, 11, 1},   {40, 44, 1},   {118, 124, 1}, {136, 138, 1}, {155, 162, 1}, {174, 174, 1}, {176, 176, 1}, {184, 210, 1},
        {215, 243, 1}, {12, 16, 2},   {18, 18, 2},   {20, 33, 2},   {36, 37, 2},   {45, 47, 2},   {59, 80, 2},   {93, 116, 2},
        {125, 135, 2}, {144, 154, 2}, {211, 214, 2}, {454, 455, 2}, {483, 484, 2}, {35, 35, 3},   {38, 39, 3},   {48, 58, 3},
        {117, 117, 3}, {139, 142, 3}, {163, 173, 3}, {19, 19, 4},   {175, 175, 5},
    });
    return s_Table;
}

const PoolSizes::Counts& PoolSizes::HudPoolCounts()
{
    static const Counts s_Table = PoolTableOf({{1, 3, 1}});
    return s_Table;
}

const std::map<int32_t, PoolSizes::Counts>& PoolSizes::SceneSoundPoolCounts()
{
    // Scenes 0 and 3 hold equal tables. None of the sound kinds listed here appears in
    // SoundPoolCounts, so a lookup there gives 0 for them.
    static const std::map<int32_t, Counts> s_Table{{0, PoolTableOf({{7, 7, 1}, {81, 92, 1}})},
                                                   {1, PoolTableOf({{8, 8, 1}})},
                                                   {2, PoolTableOf({{9, 9, 1}})},
                                                   {3, PoolTableOf({{7, 7, 1}, {81, 92, 1}})}};
    return s_Table;
}

int32_t PoolSizes::CountOf(const Counts& table, int32_t kind)
{
    // A lookup with find leaves the table as it is; operator[] would insert the missing kind and
    // does not compile on a const map.
    const auto it = table.find(kind);
    return it == table.end() ? 0 : it->second;
}

const std::vector<NotificationTemplate>& NotificationTemplates::All()
{
    using std::chrono::hours;
    using std::chrono::seconds;
    // The position is the template's number, so inserting or reordering rows renumbers what Get
    // returns. The weekly delay is 24 * 7 = 168 hours, or 604800 seconds.
    static const std::vector<NotificationTemplate> s_Templates{
        {"notify.energy", 0, "notify.title", "notify.energy.body", seconds(0), 1},
        {"notify.chest", 0, "notify.title", "notify.chest.body", seconds(0), 1},
        {"notify.day", 0, "notify.title", "notify.day.body", std::chrono::duration_cast<seconds>(hours(24)), 2},
        {"notify.week", 0, "notify.title", "notify.week.body", std::chrono::duration_cast<seconds>(hours(24 * 7)), 3},
        {"notify.offer", 0, "notify.title", "notify.offer.body", seconds(0), 1},
        {"notify.event", 0, "notify.event.title", "notify.event.body", seconds(0), 1},
    };
    return s_Templates;
}

const NotificationTemplate& NotificationTemplates::Get(int32_t number)
{
    // The check comes before the cast to size_t, where 0 - 1 would turn into a huge index. Number
    // 6 reads index 5 and 7 raises. The bound follows the vector's size, but the 6 in the message
    // is plain text.
    if (number < 1 || number > static_cast<int32_t>(All().size()))
        ThrowArgumentOutOfRange("A notification template is numbered 1 to 6.");
    return All()[static_cast<size_t>(number - 1)];
}
} // namespace Game
