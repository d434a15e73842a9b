#pragma once
// The console word "fight": from then on the fight on the floor is logged, a
// line for each hit (event 16), defeat (13), currency change (37), finished
// floor (6), ability begun (27), multi-kill (57) and time-scale change (71 to
// 73), so a run of the program can be read back by its log. Lines that would
// come every attack (a swing, a blow, an attack state entered) are written only
// while it watches.
// "companion KEY" selects the companion card of that key (no key: none), which
// brings its companion beside the hero on a floor in play.
// "timescale pause|slow|halt on|off" and "timescale custom SCALE|off" set the
// time-scale controller's requests.
#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class WatchFightCommand final : public IGameOperation
{
public:
    static constexpr const char* kLogPrefix = "Fight: ";
    explicit WatchFightCommand(const std::vector<std::string>&) {}
    OrvanEngine::Enumerator Run() override;
    // Whether the fight of the present set-up is watched: the watch ends with the hub it listens to.
    static bool IsWatching();
    // A watch for as long as the mark is held (the watch's handlers hold one too): the fight's
    // per-blow lines are told while any mark lives.
    static std::shared_ptr<const bool> Hold();
};

class SelectCompanionCommand final : public IGameOperation
{
public:
    explicit SelectCompanionCommand(const std::vector<std::string>& words) : m_Key(words.empty() ? std::string() : words[0]) {}
    OrvanEngine::Enumerator Run() override;

private:
    std::string m_Key;
};

// Puts a carried item on the active hero, as the equipment screen's equip does.
class EquipItemCommand final : public IGameOperation
{
public:
    static constexpr const char* kUsage = "usage: equip ITEM, an item the active hero carries";
    explicit EquipItemCommand(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

private:
    std::string m_ItemId;
};

class TimeScaleCommand final : public IGameOperation
{
public:
    static constexpr const char* kUsage = "usage: timescale pause|halt|slow on|off, or timescale custom SCALE|off with a scale from 0 to 100";
    // A request the controller does not know, or a missing or bad value, is the argument error with the usage.
    explicit TimeScaleCommand(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

private:
    std::string m_Request;
    bool m_Off = false;
    float m_Scale = 1.0f;
};

struct FightCommands
{
    static void RegisterAll();
};
} // namespace Game
