#pragma once
// Content 13 in window 27: the player ends the run and starts again, keeping what
// the run earned. The free row starts again from floor 1 and opens at the restart
// unlock floor; the paid row, once the player has restarted before and reached
// the paid minimum, costs gems and starts at a later floor. Short of gems the
// top-up opens with what is missing and nothing is paid.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"
#include "UILibrary/Controls/Button.h"

namespace Game
{
class FloorState;
class Player;
struct RestartBalance;

class RestartRowView : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::GameObject> Root;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TargetText;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    OrvanEngine::Ref<OrvanEngine::UI::Image> ButtonImage;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<OrvanEngine::GameObject> LockMarker;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LockText;
};

// What a row shows, worked out from the player and the balance.
struct RestartRowLook
{
    bool Shown = false;
    bool Locked = false;       // below the floor it needs: the lock text instead of the label
    bool Interactable = false;
};

class RestartRunMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 13;
    static constexpr int32_t kWindow = 27;
    static constexpr int32_t kTopUpWindow = 10, kTopUpContent = 31;
    static constexpr const char* kTitleKey = "shop.restart.title";
    static constexpr const char* kDescriptionKey = "shop.restart.description";
    static constexpr const char* kPaidDescriptionKey = "shop.restart.description.paid";
    static constexpr const char* kFreeLabelKey = "shop.header.restart";
    static constexpr const char* kFreeAgainLabelKey = "shop.restart.free";
    static constexpr const char* kTargetKey = "shop.restart.target";
    static constexpr const char* kLockKey = "shop.header.locked";
    static constexpr const char* kPayoutKey = "shop.restart.payout";
    static constexpr const char* kMultiplierKey = "shop.restart.multiplier";
    static constexpr const char* kInfoKey = "shop.restart.info";
    static constexpr const char* kStatKeys[3] = {"shop.restart.stat.defeats", "shop.restart.stat.coins", "shop.restart.stat.floor"};
    static constexpr const char* kCounterKeys[3] = {"shop.restart.count.waiting", "shop.restart.count.gems", "shop.restart.count.bonus"};
    static constexpr const char* kCountPrefix = "x";
    static constexpr const char* kNoCount = "-";

    OrvanEngine::Ref<OrvanEngine::UI::Text> Description;
    OrvanEngine::Ref<OrvanEngine::UI::Text> MultiplierText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PayoutText;
    OrvanEngine::Ref<RestartRowView> FreeRow;
    OrvanEngine::Ref<RestartRowView> PaidRow;
    // How often milestones come, in the info popup (window 20, content 35) beside this button.
    OrvanEngine::Ref<OrvanEngine::UI::Button> InfoButton;
    // The active hero's defeats, coins gained and best floor.
    OrvanEngine::Ref<OrvanEngine::UI::Text> Stat0, Stat1, Stat2;
    // The rewards of type 3 waiting, and the pending reward's gem and bonus milestones.
    OrvanEngine::Ref<OrvanEngine::UI::Text> Counter0, Counter1, Counter2;

    struct Counters
    {
        int32_t Waiting = 0;
        bool HasPending = false;
        int32_t GemMilestones = 0, BonusMilestones = 0;
    };
    // The pending reward is the newest of type 2.
    static Counters CountersOf(const Player& player);

    struct InfoNumbers
    {
        int32_t TableGap = 0;       // a third of the floors between the table's first two milestones
        int32_t RepeatGap = 0;      // a third of the floors between milestones of kinds 1 and 2 together
    };
    // In single precision, rounded halves to even; a table of fewer than two rows gives 0,
    // an interval of 0 (the kind removed) adds no milestones.
    static InfoNumbers InfoNumbersOf(const std::vector<int32_t>& tableFloors, int32_t interval1, int32_t interval2);

    // The paid restart's target floor: the step's multiple at or below the floor
    // number times the factor, in single precision; never below floor 1.
    static int32_t PaidTargetFloor(int32_t floorNumber, float factor, int32_t step);
    // The floor number the paid row needs: the balance's minimum, or the floor a
    // paid restart last started from when that is higher.
    static int32_t PaidMinFloor(const Player& player, const RestartBalance& balance);
    static int32_t PaidTargetFloor(const Player& player, const RestartBalance& balance);
    // Whether the player has restarted before (an ascension is on the record).
    static bool HasRestartedBefore(const Player& player);
    // A row's look: shown (a paid row below its floor is hidden, a free one locked),
    // and interactable once the restart is introduced and the floor is fought
    // (floor phase 4; during a tutorial, phases 1 and 2).
    static RestartRowLook DecideRow(bool available, bool paid, int32_t floorNumber, int32_t requiredFloor, bool introduced, bool tutorialRunning,
                                    int32_t floorPhase);

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;
    void OnDestroy();
    void RefreshRows();
    void RestartFree();
    void RestartPaid();
    void ShowInfo();

private:
    bool SetupRow(const RestartRowView* row, bool available, int32_t requiredFloor, int32_t targetFloor, const std::string& label, bool paid);
    void Subscribe(bool on);
    void OnFloorEntered(FloorState*);
    bool m_Subscribed = false;
    bool m_Wired = false;
};
} // namespace Game
