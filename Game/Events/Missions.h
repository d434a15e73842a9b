#pragma once
// The player's started missions, by key: the promotion events the player takes
// part in. A mission's goals are a goal list of their own (never the player's
// daily list, so a refresh leaves their objectives alone); the record keeps the
// start and end and the number its event gave it, a counter the mission screens
// move, and whether the event is no longer delivered and whether it was shown.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Base/OrderedDict.h"
#include "Game/Events/Goals.h"

namespace Game
{
class MissionTable;
class Player;

class MissionRecord
{
public:
    std::string Key;
    GoalList Goals{2};
    int64_t Start = 0;      // Unix seconds: the event's start and end as the mission started
    int64_t End = 0;
    int32_t Counter = 0;
    int32_t Number = 0;
    // Set once each: the services stopped delivering the event; its screen showed it.
    bool Expired = false;
    bool Viewed = false;

    MissionTable* get_Owner() const { return m_Owner; }
    void set_Owner(MissionTable* owner) { m_Owner = owner; }

private:
    MissionTable* m_Owner = nullptr;
};
using MissionRecordRef = std::shared_ptr<MissionRecord>;

class MissionTable
{
public:
    OrderedDict<std::string, MissionRecordRef> ByKey;

    MissionTable() = default;
    MissionTable(const MissionTable&) = delete;
    MissionTable& operator=(const MissionTable&) = delete;

    Player* get_Holder() const { return m_Holder; }
    // Every record's owner, its goal list's holder and its goals' owner (after a load).
    void Link(Player* holder);

private:
    Player* m_Holder = nullptr;
};
} // namespace Game
