// Skipping and jumping floors, going back to a floor, buying access to a
// dungeon level and ending the streak as an operation.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AreaLayouts.h"
#include "Game/Config/LevelTables.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorEntry.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Floors/KillRewards.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CollectionOps.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/PlayerStartupOps.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Operations/SettingsOps.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Services/GameplayServices.h"

namespace Game
{
namespace
{
constexpr int32_t kHubPhase = static_cast<int32_t>(FloorPhase::Fight);
// The layout sets a skipped floor's drops and a jumped floor's drops come from.
constexpr int32_t kSkipDropSet = 4;
constexpr int32_t kJumpDropSet = 2;

GameModel& JumpModel() { return Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game())); }

bool InHub(const GameModel& model)
{
    const FloorState* floor = model.currentFloor.get();
    return floor && model.player && floor->battlefield && floor->phase == kHubPhase;
}

// The dungeon level of a floor number (past the last level the list starts again).
const FloorDefinition& LevelOfFloor(int32_t floorNumber)
{
    return Deref(Deref(ServiceRegistry::get_DungeonLevels()).Get(LevelTables::GetLevelKey(floorNumber)).get());
}

// One enemy of the level as a kill pays it: coins by the floor number, and the
// experience of the floor in play raised by the hero's bonus against the enemy.
void PayForEnemy(Player& player, const FloorDefinition& level, int32_t floorNumber, const FloorState& floor, int32_t dropSet)
{
    const CharacterPrototypeRef prototype = Deref(ServiceRegistry::get_CharacterPrototypes()).Get(level.PickCharacterId());
    const auto category = static_cast<int32_t>(Deref(prototype.get()).Category);
    IKillRewardFacts& facts = Deref(IKillRewardFacts::Current().get());
    // The kill's coins as the active character gains them.
    const double coins = PlayerRules::GetAdjustedCharacterValue(player, category, 1, facts.GetKillCoins(player, category, floorNumber)).value;
    CurrencyOps::Add(&player, CurrencyKind::Coins, 0, std::string(), CurrencyContext{}, coins);
    const double base = facts.GetKillExperience(floor.floorNumber);
    Character* hero = player.get_ActiveCharacter();
    const double bonus = hero ? facts.GetFloorFactor(player, *hero, category) : 0.0;
    CurrencyOps::Add(&player, CurrencyOps::kExperience, 1, std::string(), CurrencyContext{}, base * (1.0 + bonus));
    // A layout set without a table drops nothing.
    if (Core::ServiceRegistry::get_AreaLayouts().GetIndexedTable(dropSet))
        FloorOps::SpawnStep(dropSet, &player, NullableText(), 0, OrvanEngine::Vector3::get_zero());
}

// Where the floors paid for start: after the player's floor index. A record that
// has finished no floor yet (index -1) starts at the first floor, not at the
// last level the level list wraps floor 0 to.
int32_t FirstIndex(const Player& player) { return std::max(player.GetFloorIndex(false), 0); }

// Queued rewards of these types stay queued on a jump: the pending chest.
bool StaysQueuedOnJump(const Reward& reward) { return reward.type == Reward::kPendingType; }
} // namespace

OrvanEngine::Enumerator SkipFloorOp::Run()
{
    return []() -> OrvanEngine::Enumerator {
        GameModel& model = JumpModel();
        if (!InHub(model))
            co_return;
        const std::shared_ptr<FloorState> floor = model.currentFloor;
        const std::shared_ptr<Player> player = model.player;
        if (floor->modeRun && !floor->battlefield->activeMark && !floor->furtherFlag)
        {
            // A mode run's floor goes on the way its floor flow says.
            const std::function<void()>& next = SkipFloorOp::ContinueRun();
            if (!next)
                ThrowNullReference("No floor flow goes on with the mode run's floor.");
            next();
            co_return;
        }
        co_yield Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Skip, 0.0f), 0.0f);
        // At most one pass over the level list: some level has entries, or none does.
        const auto levels = static_cast<int32_t>(Deref(ServiceRegistry::get_DungeonLevels()).get_Floors().size());
        int32_t i = FirstIndex(*player);
        for (int32_t pass = 0; pass <= levels; ++pass)
        {
            const int32_t next = i + 1;
            const FloorDefinition& level = LevelOfFloor(next);
            const int32_t kills = PlayerRules::GetAllowance(*player, level.get_FloorKind(), false, false);
            for (int32_t k = 0; k < kills; ++k)
                PayForEnemy(*player, level, next, *floor, kSkipDropSet);
            Log("Floor skip: floor " + std::to_string(next) + " paid for " + std::to_string(kills) + " enemies");
            if (level.HasEntries())
            {
                int32_t outcome = 1;
                if (!floor->get_HasName())
                {
                    FloorOps::BeginAdvance(floor.get(), player.get(), 1);
                    const OrvanEngine::Ref<StateService> state = ServiceRegistry::get_StateService();
                    outcome = state && state->IsBlocked() ? 2 : 0;
                }
                co_yield Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<FloorResultOp>(outcome), 0.0f);
                co_return;
            }
            player->SetFloorIndex(next, false);
            i = next;
        }
        LogError("Floor skip: no dungeon level has entries");
    }();
}

std::function<void()>& SkipFloorOp::ContinueRun()
{
    static auto* next = new std::function<void()>();
    return *next;
}

void FloorOps::JumpTo(int32_t target)
{
    GameModel& model = JumpModel();
    if (!InHub(model))
        return;
    const std::shared_ptr<FloorState> floor = model.currentFloor;
    const std::shared_ptr<Player> keep = model.player;
    Player& player = *keep;
    for (int32_t i = FirstIndex(player) + 1; i <= target - 1; ++i)
    {
        const FloorDefinition& level = LevelOfFloor(i);
        if (level.HasEntries())
            PayForEnemy(player, level, i, *floor, kJumpDropSet);
        // Copied, last first: a grant takes its reward off the list.
        const std::vector<RewardRef> queued = player.rewards;
        for (auto it = queued.rbegin(); it != queued.rend(); ++it)
            if (*it && !StaysQueuedOnJump(**it))
                RewardOps::Grant(&player, it->get(), true, std::string(), nullptr);
        player.SetFloorIndex(i, false);
    }
    // The grants pending now: a level-up on the way queues its own grant for later,
    // so the loop ends however cheap the levels are.
    for (int32_t n = player.pendingLevelGrants; n > 0 && player.pendingLevelGrants > 0; --n)
    {
        CurrencyOps::Add(&player, CurrencyKind::Gems, 1, std::string(), CurrencyContext{}, FloorOps::LevelGrantAmount());
        --player.pendingLevelGrants;
        LevelOps::LevelUpWhileAffordable(player);
    }
    for (size_t n = player.pendingUnlockIds.size(); n > 0 && !player.pendingUnlockIds.empty(); --n)
        AbilityOps::UnlockSlot(&player, player.pendingUnlockIds.front(), false);
    const std::vector<std::string> keys = player.pendingKeys;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        RunestoneOps::Add(&player, *it, 0);
    player.flags.clear();
    RefreshPlayerOperation::Refresh(player);
    const int32_t index = std::max(target - 1, 0);
    Deref(player.get_ActiveCharacter()).Int1 = index;
    player.SetFloorIndex(index, false);
    player.SetRunFlag(false, false);
    SaveOps::Save(&player);
    Log("Floor jump: the player is saved at floor index " + std::to_string(index) + "; the app reloads");
    const std::function<void()>& reload = SettingsOps::Reload();
    if (!reload)
        ThrowNullReference("Nothing reloads the app.");
    reload();
}

double& FloorOps::LevelGrantAmount()
{
    static double amount = 0;
    return amount;
}

float& ReturnToFloorOp::ReturnDelay()
{
    static float seconds = 0;
    return seconds;
}

OrvanEngine::Enumerator ReturnToFloorOp::Run()
{
    return [](std::string levelKey, int32_t floorNumber) -> OrvanEngine::Enumerator {
        GameModel& model = JumpModel();
        const std::shared_ptr<FloorState> floor = model.currentFloor;
        const std::shared_ptr<Player> player = model.player;
        ICoroutineService& coroutines = Deref(ServiceRegistry::get_Coroutines());
        co_yield coroutines.RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Return, 0.0f), 0.0f);
        OrvanEngine::Enumerator wait = WaitSeconds::Create(ReturnToFloorOp::ReturnDelay());
        while (wait->MoveNext())
            co_yield wait->get_Current();
        StreakOps::End(player.get());
        co_yield Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<ObjectKindArgs>(floor, 0), 0.0f);
        co_yield Deref(ServiceRegistry::get_Coroutines())
            .RunDelayed(std::make_shared<EnterFloorOperation>(levelKey, floorNumber, false, FloorLoadProgressHandler()), 0.0f);
    }(m_LevelKey, m_FloorNumber);
}

int32_t LevelAccessOps::GetPrice(const std::string& levelKey)
{
    return Deref(Deref(ServiceRegistry::get_DungeonLevels()).Get(levelKey).get()).ValueB;
}

void LevelAccessOps::Unlock(Character* character, const std::string& levelKey)
{
    Character& c = Deref(character);
    Player& player = Deref(c.Owner);
    player.settings.Set(levelKey, true);
    CurrencyOps::Add(&player, CurrencyKind::Coins, 0, std::string(), CurrencyContext{}, -static_cast<double>(GetPrice(levelKey)));
    Deref(ServiceRegistry::get_Events()).RaiseDungeonLevelUnlocked(c.Mover.Get(), levelKey);
}

void UnlockLevelNow(Character* character, std::string levelKey) { LevelAccessOps::Unlock(character, levelKey); }
void EndStreakNow(std::shared_ptr<Player> player) { StreakOps::End(player.get()); }
} // namespace Game
