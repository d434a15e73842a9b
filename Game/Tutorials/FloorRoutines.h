#pragma once
// The runner's routines of a floor: the step chain of its start (camera settle,
// HUD), the defeat with its caption and countdown, the restart behind the black
// overlay, the cleared floor and the transition to the next one, the game start
// and the run completion. Each Run returns the routine's coroutine; the runner
// only ever sees that.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScriptApi/Coroutine.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Battlefield;
class Character;
class FloorState;
class Player;
class Reward;
struct FloorClearResult;

namespace TutorialRoutines
{
// How a routine waits a number of seconds (real time in the game; tests count frames).
using WaitFactory = std::function<OrvanEngine::Enumerator(float seconds)>;
WaitFactory& Wait();

// What the transition decides before it moves: the floor it enters and whether
// that floor lies in another area (only then the loading window opens).
struct TransitionTarget
{
    int32_t floorNumber = 1;
    bool areaChange = false;
    // The two floors' areas (block sets), for the area-load reports.
    std::string fromArea, toArea;
};
// From a standard floor the target is floor 1; otherwise the player's next one
// (within the table). The area is the floors' block set.
TransitionTarget ChooseTransitionTarget(const FloorState& current, int32_t nextFloorNumber);

// How a won floor goes on once its rewards are shown: a numbered floor won for the first time
// (its number above the player's floor index when it began) plays the completion sequence; a
// floor played again, the intro and the special and standard floors walk on through the transition.
enum class FloorEnd
{
    Transition,
    Completion,
};
FloorEnd ChooseFloorEnd(const FloorState& floor, int32_t floorIndexAtStart);

// The countdown's numbers, highest first (3, 2, 1).
inline constexpr int32_t kCountdownFrom = 3;
// A lost floor's close-up: the scene camera's field of view and the seconds it takes to reach it.
inline constexpr float kDefeatFov = 48.0f;
inline constexpr float kDefeatFovSeconds = 4.0f;
inline constexpr int32_t kCountdownSoundGroup = 80;
inline constexpr int32_t kFloorSoundExit = 177, kFloorSoundDarken = 178, kFloorSoundDarkenFast = 179;
inline constexpr int32_t kTutorialInputSlot = 6;
inline constexpr int32_t kCeremonyWindow = 26;
inline constexpr int32_t kLoadingWindow = 31;
// Frames in a row without a ceremony before a cleared floor moves on.
inline constexpr int32_t kQuietFrames = 3;
inline constexpr const char* kDefeatCaptionKey = "tutorial.defeat.caption";

struct FloorCameraStep
{
    static OrvanEngine::Enumerator Run();
};
struct FloorHudStep
{
    static OrvanEngine::Enumerator Run();
};
struct DefeatRoutine
{
    static OrvanEngine::Enumerator Run();
};
// The countdown of a defeat: each number shown with one tick of the sound group, a second apart.
struct DefeatCountdown
{
    static OrvanEngine::Enumerator Run(std::function<void(int32_t number)> tick);
};
// How a lost floor goes on: the hero's own revive bonus (once per floor state),
// the revive popup in a boss fight that offers it, or the caption and countdown.
enum class DefeatOutcome
{
    BonusRevive,
    RevivePopup,
    Countdown,
};
struct DefeatFacts
{
    bool bossFight = false;
    bool reviveUsed = false;
    int32_t reviveBonus = 0;
    bool modeRun = false;
    int32_t floorNumber = 0;
};
inline constexpr int32_t kReviveBonusKind = 85;
// The revive popup: window 10 showing content 20, offered on boss fights from this floor on.
inline constexpr int32_t kRevivePopupWindow = 10, kRevivePopupContent = 20, kReviveShortContent = 31;
inline constexpr int32_t kReviveOfferFloor = 1;
// Paid revives: gems, the base price and its step for each revive already used on the floor.
inline constexpr int32_t kReviveCurrency = 2, kRevivePriceBase = 10, kRevivePriceStep = 10;
// Revive tokens are the character's counter 0; the paid and the free revive both bring back half health.
inline constexpr int32_t kReviveTokenCounter = 0;
inline constexpr float kReviveStrength = 0.5f;
inline constexpr const char* kReviveSource = "revive";
inline constexpr const char* kReviveCaptionKey = "tutorial.revive.caption";
DefeatOutcome ChooseDefeatOutcome(const DefeatFacts& facts);
// The revives of one floor state: the hero's own bonus is spent once, and each paid revive makes
// the next dearer. A new floor state (a restart or the next floor) starts a new ledger.
struct ReviveLedger
{
    bool bossFight = false;
    bool bonusUsed = false;
    int32_t revivesUsed = 0;
    // The boss's banner was shown on this floor state; its defeat clears it.
    bool bossBanner = false;
};
ReviveLedger& ReviveLedgerFor(const std::shared_ptr<FloorState>& floor);
// The floor's boss (not its special character): its coming starts the boss fight.
bool IsFloorBoss(const Character& character);
int32_t RevivePrice(const ReviveLedger& ledger);
// The revive pushes the enemies within this radius of the hero away, on the ground plane.
inline constexpr float kReviveKnockRadius = 4.0f, kReviveKnockForce = 12.0f;
// The normalised ground-plane direction; zero for an enemy standing on the hero's spot.
OrvanEngine::Vector3 KnockBackDirection(OrvanEngine::Vector3 from, OrvanEngine::Vector3 to);
// What a paid revive took: a token when the character has one, else the floor's price in gems
// (charged even when the player holds less, with a warning; the currency stops at 0).
struct ReviveCharge
{
    bool token = false;
    int32_t price = 0;
    bool shortOfCurrency = false;
};
ReviveCharge ChargeRevive(Player& player, Character& hero, ReviveLedger& ledger);

struct ReviveRoutine
{
    // Mode 0 is the paid revive, 1 the free one; strength is the health fraction the fallen come back with.
    static OrvanEngine::Enumerator Run(int32_t mode, float strength);
};
struct FloorRestartRoutine
{
    static OrvanEngine::Enumerator Run();
};
// What a won floor shows of its rewards, in order: the currency icons, then each
// item's marker, then the extra entries (in mode 0 and not fast only when the
// challenge runs or the floor's reward was taken before). The clear's coins and
// experience fly as it pays them, and its dropped content and layout rewards show
// as they drop, so neither is in here twice.
struct RewardDisplayStep
{
    enum class Kind { Icon, Item, Extra };
    Kind kind = Kind::Icon;
    int32_t currency = 0;       // icons only
    std::shared_ptr<Reward> reward;
    float waitAfter = 0;        // seconds; 0 is none
};
struct RewardDisplayInput
{
    double currency1 = 0, currency4 = 0;
    std::vector<std::shared_ptr<Reward>> items;
    std::shared_ptr<Reward> singleItem;
    const std::vector<std::shared_ptr<Reward>>* extras = nullptr;   // null: none at all
    int32_t mode = 0;           // 0 the floor cleared routine, 1 the boss defeated one
    bool fast = false;
    bool challengeActive = false;
    bool floorRewardTaken = false;
};
class RewardDisplaySequence
{
public:
    RewardDisplaySequence(std::shared_ptr<const FloorClearResult> reward, int32_t floorNumber, int32_t mode, OrvanEngine::Vector3 origin);
    // The clear's record as the display reads it: the pending amount is the currency-1
    // icon, the extra reward the single item; contents and layout rewards dropped.
    static RewardDisplayInput FromClear(const FloorClearResult& reward, int32_t mode, bool fast);
    static std::vector<RewardDisplayStep> Plan(const RewardDisplayInput& input);
    OrvanEngine::Enumerator Run();
    const OrvanEngine::Vector3& get_Origin() const { return m_origin; }

private:
    std::shared_ptr<const FloorClearResult> m_reward;
    // Kept with the sequence as it was planned; no step reads it yet.
    [[maybe_unused]] int32_t m_floorNumber = 0;
    int32_t m_mode = 0;
    OrvanEngine::Vector3 m_origin;
};
// One currency icon at the sequence's origin; unless fast, a second's wait.
struct RewardIconStep
{
    static constexpr int32_t kCurrencyCoins = 1, kCurrencyGems = 4;
    static OrvanEngine::Enumerator Run(const RewardDisplaySequence& sequence, int32_t currency, const Reward& reward, bool fast);
};
struct FloorClearedRoutine
{
    static OrvanEngine::Enumerator Run();
};
struct FloorTransitionRoutine
{
    // Fast runs use t = 0.3 s and the fast darkening sound, normal ones 0.8 s.
    static float TimeUnit(bool fast) { return fast ? 0.3f : 0.8f; }
    static int32_t DarkenSound(bool fast) { return fast ? kFloorSoundDarkenFast : kFloorSoundDarken; }
    // The steps of an area's load, as gameplay event 124 reports them.
    static constexpr const char* kAreaLoadStart = "start";
    static constexpr const char* kAreaLoadEnd = "end";
    static OrvanEngine::Enumerator Run();
};
// How the game opens: start mode 0 plays the intro level until the intro is finished, then the
// player's floor; 1 always floor 1; any other mode leaves the floor to the main screen, except
// that a new player (no floor played) meets the intro level first unless console lines drive the run.
struct StartSettings
{
    static constexpr const char* kPath = "Config/StartSettings";
    // Set (not "0"), it turns skipIntro on whatever the file says.
    static constexpr const char* kSkipIntroVariable = "ORVAN_SKIP_INTRO";
    int32_t startMode = 2;
    std::string introLevel = "floor_intro";
    bool skipIntro = false;
    // Not stored: the program was started with console lines that choose the floors themselves.
    bool linesDriveTheRun = false;
    static StartSettings Read(const std::string& text);
    // Read once from the bundle; the defaults without the file.
    static StartSettings& Current();
};
struct StartChoice
{
    bool enters = false;
    bool intro = false;
    std::string level;
    int32_t floorNumber = 1;
};
// How long the game start waits for the game side to be ready, in frames.
inline constexpr int32_t kStartWaitFrames = 600;
StartChoice ChooseStart(const StartSettings& settings, bool introFinished, int32_t floorIndex);

// The floor the game opens on, worked out and asked for in the first step; every later step
// does nothing. In start mode 0 past the intro, the player's next floor moves on by the floors
// the away budget would pass; the level asked for is at least 1.
class FloorStartRoutine final : public OrvanEngine::ScriptObject, public OrvanEngine::IEnumerator
{
public:
    struct Request
    {
        // The intro level's key; empty for a numbered level.
        std::string introLevel;
        int32_t level = 0;
    };
    using Requester = std::function<void(const Request&)>;
    FloorStartRoutine(StartSettings settings, Player* player, Requester requester)
        : m_Settings(std::move(settings)), m_Player(player), m_Requester(std::move(requester))
    {
    }
    bool MoveNext() override;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> get_Current() override { return nullptr; }
    void Reset() override; // the not-supported error
    int32_t get_State() const { return m_State; }
    int32_t get_Floor() const { return m_Floor; }
    int32_t get_Level() const { return m_Level; }
    // The floors the away budget passed (0 when nothing was computed).
    int32_t get_FloorsPassed() const { return m_FloorsPassed; }

private:
    StartSettings m_Settings;
    Player* m_Player;
    Requester m_Requester;
    int32_t m_State = 0;
    int32_t m_Floor = 0;
    int32_t m_Level = 0;
    int32_t m_FloorsPassed = 0;
};

struct GameStartRoutine
{
    static OrvanEngine::Enumerator Run();
};
inline constexpr const char* kRunCompleteTitleKey = "tutorial.run.complete";
// A floor ending its mode run (outcome 3): once the run is finished and no result window is on
// top, phase 3 and then the floor completion sequence under the run-complete title.
struct RunCompletionRoutine
{
    // The run's result windows: the hand-over waits while one is on top.
    static constexpr int32_t kResultWindowA = 76;
    static constexpr int32_t kResultWindowB = 77;
    // Whether the routine waits another frame: the run not finished, the menus busy or a result window on top.
    static bool Holds(int32_t runState, bool menusBusy, int32_t topMenu);
    static OrvanEngine::Enumerator Run();
};
} // namespace TutorialRoutines
} // namespace Game
