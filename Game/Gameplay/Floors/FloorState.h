#pragma once
// The floor being played: which floor definition it runs, its display name,
// the battlefield, an optional mode run, its phase and one flag per floor flag.
// The floor entry makes or reuses it and keeps it as the game model's current
// floor; the rest of the game reads it there.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Gameplay/Floors/Battlefield.h"

namespace Game
{
class Character;
class Player;
class FloorState;
struct EnvironmentSettings;
struct FloorClearResult;
struct FloorContentReference;

#define GAME_FLOOR_FLAG(X) X(BossSpawned, 0) X(BossDefeated, 1) X(SpecialSpawned, 2) X(CompanionPlaced, 3) X(RewardsGranted, 4) X(ResultShown, 5)
GAME_ENUM(FloorFlag, "Game.FloorFlag", false, GAME_FLOOR_FLAG)

// What a floor runs (the dungeon levels' definitions): its kind (0 is the
// standard floor), its entries, its scenes and its environment.
class IFloorDefinition
{
public:
    virtual ~IFloorDefinition() = default;
    virtual int32_t get_FloorKind() const = 0;
    // The entry dictionary exists and is not empty.
    virtual bool HasEntries() const = 0;
    virtual bool get_HasContent() const = 0;
    virtual const std::vector<std::string>& get_SceneNames() const = 0;
    virtual int32_t get_EnvironmentKind() const = 0;
};

// A run of a special mode the floor is played inside.
class IFloorModeRun
{
public:
    virtual ~IFloorModeRun() = default;
    // 1 unless the run's modifier is above 0.
    virtual double GetRewardFactor() const = 0;
    // One enemy more defeated on the run's floor (a special one also counts in
    // the run's two special tallies); a run that keeps no tallies ignores it.
    virtual void CountDefeat(bool special) { (void)special; }
    // A won floor starts the run's floor counter again; a run that keeps none ignores it.
    virtual void ResetFloorCounter() {}

    // The run's state as its floors see it: finished once a floor of it ended the run (outcome 3).
    static constexpr int32_t kFinishedState = 6;
    int32_t GetState() const { return m_State; }
    void Finish() { m_State = kFinishedState; }

private:
    int32_t m_State = 0;
};

// What the floor state reads of the player record and the balance section.
class IFloorStateFacts
{
public:
    virtual ~IFloorStateFacts() = default;
    virtual Character* GetActiveCharacter(Player& player) = 0;
    // The character's own ready mark: it may advance whatever the floor says.
    virtual bool IsReady(const Character& character) = 0;
    // The player's own check for an unnamed floor.
    virtual bool CanAdvance(Player& player, const FloorState& floor) = 0;
    virtual double get_DefaultRewardFactor() = 0;
    virtual bool get_ContentSwitch() = 0;

    // Published by the player record; none: the null-reference error where it is read.
    static std::shared_ptr<IFloorStateFacts>& Current();
};

// A mode's configuration entry as a floor of its run uses it: its name and the
// floor switches it turns on.
struct FloorModeConfig
{
    std::string name;
    std::vector<int32_t> switches;
};

// The floor's pity roll for its special character: the chance grows with
// every failed roll and goes back to the reset value on a success.
struct FloorPityRecord
{
    float chance = 0;
    int32_t granted = 0;
    int32_t remaining = 0;
    int32_t flags = 0;
};

class FloorState
{
public:
    static constexpr int32_t kSwitchCount = 8;

    FloorState();
    // A battlefield outliving its floor (a routine still holds it) no longer points back at it.
    ~FloorState();
    FloorState(const FloorState&) = default;
    FloorState& operator=(const FloorState&) = default;

    std::shared_ptr<IFloorDefinition> definition;
    std::shared_ptr<Battlefield> battlefield;
    int32_t phase = 0;
    int32_t previousPhase = 0;
    // The floor's number as the player sees it (its index + 1).
    int32_t floorNumber = 0;
    // Entered again on the scene already loaded: its camera and intro were done by the first entry.
    bool reentered = false;
    // The key of the floor's own view preset (its definition's); empty: none.
    std::string viewPreset;
    std::shared_ptr<FloorModeConfig> modeConfig;
    // The floor's look: the definition's own record, or a run's copy of it.
    std::shared_ptr<EnvironmentSettings> environment;
    std::string bossKey;
    // The per-floor counters the entry resets.
    int32_t counter = 0;
    int64_t counterValue = 0;
    bool counterFlagA = false, counterFlagB = false;
    std::vector<int32_t> switches = std::vector<int32_t>(kSwitchCount, 0);
    double startValue = 0;
    // Whether the characters stay when the floor is left.
    uint8_t keep = 0;
    std::string name;
    int32_t remaining = 0;
    // Ordinary enemies defeated on this floor.
    int32_t defeatCount = 0;
    bool closed = false;
    std::shared_ptr<IFloorModeRun> modeRun;
    OrderedDict<FloorFlag, bool> flags;
    // The area effects active on the floor, in activation order.
    std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>> areaEffects;
    // The floor's modifiers by kind (from its definition) and its pity record for
    // the special character (none: the floor never grants one).
    OrderedDict<int32_t, float> modifiers;
    std::shared_ptr<FloorPityRecord> pity;
    // What the last clear of the floor paid.
    std::shared_ptr<FloorClearResult> clearResult;
    // The content the floor is played for; none: its clears pay no mode points.
    std::shared_ptr<FloorContentReference> contentReference;
    // Groups spawn in pairs while the state service blocks input; the further
    // flag holds the floor's end back.
    bool groupFlag = false;
    bool furtherFlag = false;
    // The floor grants the allies' help once when the hero is low, and whether it has.
    bool allyHelp = false, allyHelpUsed = false;

    void SetFlag(FloorFlag flag) { flags.Set(flag, true); }
    void SetFlags(const std::vector<FloorFlag>& list);
    // A value the dictionary lacks is the missing-key error.
    bool HasFlag(FloorFlag flag) const { return flags.Get(flag); }
    void ClearFlags();

    bool get_HasName() const { return !name.empty(); }
    bool get_SkipIntro() const { return reentered; }
    static bool HasModifier(const FloorState& floor, int32_t kind) { return floor.modifiers.ContainsKey(kind); }
    bool get_HasContent() const;
    static bool IsStandardFloor(const FloorState& floor);
    // The game model's player's active character; none without one.
    static Character* GetActiveCharacter();
    double GetRewardFactor() const;
    bool CanAdvance() const;
};
} // namespace Game
