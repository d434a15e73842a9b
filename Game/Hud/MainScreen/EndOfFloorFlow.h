#pragma once
// How a won floor goes on to the next one as the player sees it: the floor's
// outro, the menus closed, the loading window opened with the flow's message
// and a tip, the floor left, the player saved, the next floor loaded behind
// the window with its bar following the load, the menus closed again and the
// hero's cue (15) and the sequence's end (132) raised. An error on the way is
// logged and the flow still loads the next floor, closes the window and raises
// both events, so the screen is never left covered.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ScriptApi/Coroutine.h"

namespace Game
{
class Character;
class FloorState;
class Player;

class IEndOfFloorFlow
{
public:
    virtual ~IEndOfFloorFlow() = default;
    virtual OrvanEngine::Enumerator Run() = 0;
};

// Steps a part of a flow to its end, handing on what it yields; an error is
// logged under the prefix, marks the flow failed and ends the part, and the
// flow goes on.
OrvanEngine::Enumerator RunEndOfFloorPart(std::function<OrvanEngine::Enumerator()> make, std::string name, std::shared_ptr<bool> failed, std::string prefix);

class EndOfFloorFlow final : public IEndOfFloorFlow, public std::enable_shared_from_this<EndOfFloorFlow>
{
public:
    static constexpr const char* kLogPrefix = "End of floor: ";
    static constexpr int32_t kLoadingWindow = 31;
    static constexpr float kSettleSeconds = 0.4f;
    static constexpr float kWalkOffSeconds = 0.3f;
    static constexpr float kEffectSeconds = 0.1f;
    // The effect the hero walks off in (the effect table's id), where it stands.
    static constexpr int32_t kWalkOffEffect = 76;
    static constexpr float kHideSeconds = 0.5f;

    // The walk-off of the main floors: the floor is left and the floor after the player's last one entered.
    static std::shared_ptr<EndOfFloorFlow> CreateForMainFloor(std::shared_ptr<FloorState> floor, std::string message);
    // The walk-off that switches the game mode on (or off) before the next floor loads;
    // with the mode on and its introduction not seen, the introduction (content 80) follows once.
    static std::shared_ptr<EndOfFloorFlow> CreateForMode(bool mode, std::string message);
    static constexpr int32_t kIntroWindow = 27;
    static constexpr int32_t kIntroContent = 80;
    // The player is there, has not seen the introduction, and the mode is on.
    static bool ShouldShowModeIntro(const Player* player);
    // Content 80 in window 27 when due; the flag is set once it is closed.
    static OrvanEngine::Enumerator ModeIntroRoutine(Player* player);
    OrvanEngine::Enumerator Run() override;
    // The active hero, none for a player without one (the record's lookup throws there).
    static Character* ActiveHero(const Player* player);
    struct NextFloor
    {
        int32_t number = 1;
        std::string key;
        bool mode = false;
    };
    // Where a flow goes on: with the mode on, the mode's own floor at the run's next
    // number (1 before a run); otherwise, or when the dungeon has no floor of the
    // mode, the main floor after the player's last.
    static NextFloor ChooseNextFloor(const Player* player);
    // Whether a part of the last run failed (it was logged).
    bool get_Failed() const { return *m_Failed; }
    const std::string& get_Message() const { return m_Message; }

private:
    EndOfFloorFlow(std::shared_ptr<FloorState> floor, std::string message) : m_Floor(std::move(floor)), m_Message(std::move(message)) {}
    // The routine keeps the flow alive while it runs.
    static OrvanEngine::Enumerator RunRoutine(std::shared_ptr<EndOfFloorFlow> self);
    OrvanEngine::Enumerator WalkOffRoutine();
    OrvanEngine::Enumerator LoadRoutine();
    OrvanEngine::Enumerator FinishRoutine();

    std::shared_ptr<FloorState> m_Floor;
    std::string m_Message;
    // A mode flow's switch: 1 on, 0 off; -1 for the main floors' walk-off.
    int32_t m_ModeSwitch = -1;
    std::shared_ptr<bool> m_Failed = std::make_shared<bool>(false);
    int32_t m_NextFloor = 0;
};
} // namespace Game
