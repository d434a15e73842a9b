/*
 * Lets event code run against small records in place of real characters and players. A test
 * installs one FakeGameplay, which is published behind the seams and as game model and effect
 * service, and wraps its records with AsCharacter and AsPlayer. The seam methods turn those
 * pointers back into records, answer from public fields the test can change, and append several of
 * the operations to a shared list of strings. Uninstall has to follow, because the seams and the
 * registry are shared by the whole process.
 */
#pragma once
// Stand-ins for the later subsystems behind the event-side seams: characters
// and players are small test records handed out as the opaque model pointers,
// and one recorder answers every seam and notes the operations called on it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/Goals.h"

namespace Game::test
{
struct FakeCharacter
{
    bool enemy = false;
    bool boss = false;
    int32_t moveSteps = -1;   // steps of the mover's routine; -1: no mover
};
// The result is a disguised address, not a real Character. It may be passed around and handed back
// to FromCharacter, but reading a member through it would read the wrong memory.
inline Character* AsCharacter(FakeCharacter& c) { return reinterpret_cast<Character*>(&c); }
// Valid just for references that began in AsCharacter. The const is cast away so that one helper
// serves both const and non-const callers.
inline FakeCharacter& FromCharacter(const Character& c) { return *reinterpret_cast<FakeCharacter*>(const_cast<Character*>(&c)); }

struct FakePlayer
{
    GoalList goals{1};
    // Held by pointer so that the lists keep their addresses when the vector grows, since raw
    // pointers to them are handed out.
    std::vector<std::unique_ptr<GoalList>> promotions;
    bool goalFlag = false;
    bool reassign = false;
    bool pastStart = false;
};
inline Player* AsPlayer(FakePlayer& p) { return reinterpret_cast<Player*>(&p); }
inline FakePlayer& FromPlayer(const Player& p) { return *reinterpret_cast<FakePlayer*>(const_cast<Player*>(&p)); }

// One object implements all the seams, so calls made through different interfaces end up in one
// list in the order they happened.
class FakeGameplay final : public ICharacterFacts,
                           public IPlayerGoals,
                           public IBalanceConfig,
                           public IStatDescriptors,
                           public IGoalOps,
                           public IRewardParts,
                           public IPerkCatalog,
                           public IAppServices,
                           public IGameModel,
                           public IEffectService
{
public:
    // Publishes itself behind every seam, and the game model and effect service.
    static std::shared_ptr<FakeGameplay> Install()
    {
        // The seams and the registry share ownership, so the fake stays alive after the test drops
        // its own pointer, until they are cleared.
        auto f = std::make_shared<FakeGameplay>();
        GameplaySeams::Characters() = f;
        GameplaySeams::Players() = f;
        GameplaySeams::Balance() = f;
        GameplaySeams::StatDescriptors() = f;
        GameplaySeams::GoalOps() = f;
        GameplaySeams::Rewards() = f;
        GameplaySeams::Perks() = f;
        GameplaySeams::AppServices() = f;
        ServiceRegistry::set_Game(f);
        ServiceRegistry::set_EffectService(f);
        return f;
    }
    static void Uninstall()
    {
        GameplaySeams::Clear();
        ServiceRegistry::ClearServices();
    }

    // Characters.
    bool IsEnemy(const Character& c) override { return FromCharacter(c).enemy; }
    bool IsBoss(const Character& c) override { return FromCharacter(c).boss; }
    // The call is noted even when there is no mover. A moveSteps of -1 gives an empty enumerator,
    // while 0 gives a real routine that ends without yielding.
    OrvanEngine::Enumerator CreateMoveRoutine(Character& c, int32_t parameter) override
    {
        calls.push_back("move " + std::to_string(parameter));
        const int32_t steps = FromCharacter(c).moveSteps;
        return steps < 0 ? OrvanEngine::Enumerator() : Steps(steps);
    }
    // A coroutine that takes its count by value and uses no member, so a running routine does not
    // depend on the fake or on the character record.
    static OrvanEngine::Enumerator Steps(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            co_yield nullptr;
    }

    // Players.
    GoalList& GetGoals(Player& p) override { return FromPlayer(p).goals; }
    bool HasGoalFlag(const Player& p) override { return FromPlayer(p).goalFlag; }
    void SetGoalFlag(Player& p) override { FromPlayer(p).goalFlag = true; }
    bool NeedsGoalReassignment(const Player& p) override { return FromPlayer(p).reassign; }
    bool IsPastStart(const Player& p) override { return FromPlayer(p).pastStart; }
    std::vector<GoalList*> GetPromotionGoalLists(Player& p) override
    {
        // The pointers are borrowed from the player's record and stay good as long as it keeps
        // those lists.
        std::vector<GoalList*> out;
        for (auto& l : FromPlayer(p).promotions)
            out.push_back(l.get());
        return out;
    }

    // Balance.
    double heroHealth = 1.5, heroAttack = 1.25, enemyHealth = 2, enemyAttack = 3, bossHealth = 4, bossAttack = 5;
    int64_t waitCap = 600;
    bool capOff = false;
    bool seenFirst = false;
    int32_t countForPlayer = 5;
    std::vector<std::string> flaggedNames;
    // The six factors have six different defaults, so code that reads the wrong one gets a visibly
    // different number.
    double get_HeroHealthFactor() const override { return heroHealth; }
    double get_HeroAttackFactor() const override { return heroAttack; }
    double get_EnemyHealthFactor() const override { return enemyHealth; }
    double get_EnemyAttackFactor() const override { return enemyAttack; }
    double get_BossHealthFactor() const override { return bossHealth; }
    double get_BossAttackFactor() const override { return bossAttack; }
    int64_t get_Setting185() const override { return waitCap; }
    bool get_Setting191() const override { return capOff; }
    bool get_SpawnSlotsSeenFirst() const override { return seenFirst; }
    int32_t GetCountForPlayer(Player*) override { return countForPlayer; }
    bool IsNameFlagged(const std::string& name) override
    {
        // Names must match exactly, including case; an empty list flags nothing.
        for (const std::string& n : flaggedNames)
            if (n == name)
                return true;
        return false;
    }

    // Stat descriptors: "kills" and "floors" are known; progress is (value - start) / target.
    double statValue = 0;
    bool TryGetProgress(const std::string& key, Player*, double& current, double start, double target, float& progress) override
    {
        // For an unknown key both outputs are left as the caller had them.
        if (key != "kills" && key != "floors")
            return false;
        current = statValue;
        // With statValue 30, start 10 and target 40 this gives 20 / 40 = 0.5. The result is not
        // clamped, so it can pass 1 or fall below 0.
        progress = static_cast<float>((statValue - start) / target);
        return true;
    }

    // Goal operations: an assignment gives the next objective, a completion starts the wait.
    void Assign(Player*, Goal* goal) override
    {
        calls.push_back("assign " + std::to_string(IndexOf(goal)));
        // "kills" is one of the two keys TryGetProgress knows, so a newly assigned goal can be
        // measured at once.
        goal->ObjectiveKey = "kills";
        goal->Claimable = false;
        goal->State = 0;
    }
    void Complete(Player*, Goal* goal, bool flag) override
    {
        // Writes down the goal's state at the moment of the call and changes nothing in it, for
        // example "complete 2 flagged wait 600 claimable".
        calls.push_back("complete " + std::to_string(IndexOf(goal)) + (flag ? " flagged" : "") + " wait " + std::to_string(goal->ClaimWait) +
                        (goal->Claimable ? " claimable" : ""));
    }
    // The goal's place in its owner's list, -1 when it has none.
    static int32_t IndexOf(const Goal* goal)
    {
        // A goal without an owner is noted as -1 instead of following a null pointer.
        if (!goal->get_Owner())
            return -1;
        const auto& goals = goal->get_Owner()->Goals;
        for (size_t i = 0; i < goals.size(); ++i)
            if (goals[i].get() == goal)
                return static_cast<int32_t>(i);
        return -1;
    }

    // Rewards.
    void AddItem(Reward&, Player*, const std::string& key) override { calls.push_back("item " + key); }
    void AddAmount(Reward&, CurrencyKind kind, double amount) override
    {
        // std::to_string prints a double with six decimals, so an amount of 2.5 appears as
        // "2.500000" in the note.
        calls.push_back("amount " + std::to_string(static_cast<int32_t>(kind)) + " " + std::to_string(amount));
    }

    // Perks: the prototype "knight" is entitled to perk 7.
    int32_t PickCharacterPerk(Player*, const std::string& key) override { return key == "knight" ? 7 : 0; }
    // The value depends on the id, 1.5 for id 3, so a test can tell which setting was read.
    float GetFloatSetting(int32_t id) override { return static_cast<float>(id) * 0.5f; }

    // App services.
    int64_t now = 1'000'000;
    bool hasConfig = true;
    // Time stands still until the test changes `now`.
    int64_t GetUnixTime() override { return now; }
    bool HasConfig() override { return hasConfig; }

    // Game model.
    FakePlayer* player = nullptr;
    bool standardFloor = false;
    bool hasFloor = true;
    Player* get_Player() override { return player ? AsPlayer(*player) : nullptr; }
    bool IsStandardFloor() override
    {
        // Having no floor is an error here, not a false answer, so callers can be tested against
        // the throw.
        if (!hasFloor)
            ThrowNullReference();
        return standardFloor;
    }

    // Effects.
    void PlayEffect(Character*, AnyObject, bool first, bool second, int32_t id) override
    {
        // The flags are written as two digits, so first without second and id 5 gives "effect 10
        // 5". The character and the object are not noted.
        calls.push_back(std::string("effect ") + (first ? "1" : "0") + (second ? "1" : "0") + " " + std::to_string(id));
    }

    // Tests compare these strings, so the wording and spacing of the notes above are part of what
    // they rely on.
    std::vector<std::string> calls;
};
} // namespace Game::test
