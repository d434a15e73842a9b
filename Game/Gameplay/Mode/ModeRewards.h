#pragma once
// What a survival run pays: a reward drawn for each enemy the player's side
// defeats and for each completed entry that names one. Rewards are queued with
// the mode's origin, not granted; the pending-rewards list shows the queued
// ones merged by what they pay.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Delegate.h"
#include "Game/Config/AreaLayouts.h"
#include "Game/Events/GameEventList.h"
#include "Game/Gameplay/Mode/ModeTransition.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Character;
class IGameEvents;
class ModeRun;
class ModeStageTable;
class Player;
struct ModeRunProgress;

// The reward definitions of the layout section: the two kill rewards and the
// rewards an entry may name. Any may be none.
class IModeRewardDefinitions
{
public:
    virtual ~IModeRewardDefinitions() = default;
    virtual TableRef KillReward() = 0;
    virtual TableRef BossKillReward() = 0;
    virtual TableRef FindNamed(const std::string& id) = 0;
    // Whether the definition is one of the above (by identity).
    virtual bool Holds(const WeightedTable* definition) = 0;
};

// Over the configuration's layouts: kill, boss kill and the named tables.
class LayoutModeRewardDefinitions final : public IModeRewardDefinitions
{
public:
    TableRef KillReward() override;
    TableRef BossKillReward() override;
    TableRef FindNamed(const std::string& id) override;
    bool Holds(const WeightedTable* definition) override;
};

// What a drawn kind name adds to a reward; published by the goal subsystem.
class IModeKindRewardRule
{
public:
    virtual ~IModeKindRewardRule() = default;
    virtual bool Test(const std::string& id) = 0;
    virtual void Add(Reward& reward, const std::string& id, Player& player, const WeightedTable& definition) = 0;
};

class ModeRewardBuilder
{
public:
    static constexpr const char* kUnknownIdLog = "Mode rewards: nothing is known by the drawn id ";
    explicit ModeRewardBuilder(Player* player) : m_Player(player) {}
    // A reward of the mode's origin from one draw; none when the draw gives no line.
    RewardRef Build(WeightedTable* definition);
    // The drawn line's id, empty when none is drawn; no definition: the null-reference error.
    static std::string DrawRewardId(WeightedTable* definition);
    static std::shared_ptr<IModeKindRewardRule>& KindRule();

private:
    Player* m_Player;
};

// Where queued rewards fly from (the scene views' indicators).
class IModeRewardIndicators
{
public:
    virtual ~IModeRewardIndicators() = default;
    virtual void Spawn(const Reward& reward, const Reward& part, const OrvanEngine::Vector3& from) = 0;
};

class ModeRewardGranter
{
public:
    ModeRewardGranter(Player* player, IModeRewardIndicators* indicators) : m_Player(player), m_Indicators(indicators) {}
    Event<> RewardQueued;
    // Queues the reward (none: nothing), shows each of its parts flying from the place and saves.
    void Grant(RewardRef reward, const OrvanEngine::Vector3& from);
    // The save (the save operation unless a test sets another).
    std::function<void(Player&)> save;

private:
    Player* m_Player;
    IModeRewardIndicators* m_Indicators;
};

class ModeRewardRules final : public IModeRewardRules
{
public:
    static constexpr const char* kMissingLog = "Mode rewards: no reward definition named ";
    ModeRewardRules(IGameEvents* events, std::shared_ptr<ModeRun> run, std::shared_ptr<ModeStageTable> table, ModeRewardBuilder* builder,
                    ModeRewardGranter* granter, Player* player, std::shared_ptr<IModeRewardDefinitions> definitions);
    ~ModeRewardRules() override;
    void Subscribe() override;
    void Unsubscribe() override;
    void OnCharacterDefeated(Character* defeated, Character* defeater, bool, SkillKind);
    void OnEntryCompleted(ModeRunProgress progress);
    // None for an entry without a reward key (or a key nothing is defined by).
    TableRef GetEntryReward(int32_t cycle, int32_t chapter, int32_t section, int32_t index);
    // The reward of the last row naming one; none when no row does.
    TableRef GetFinalReward();
    const TableRef& get_FinalReward() const { return m_FinalReward; }

private:
    TableRef FindNamed(const std::string& id);
    IGameEvents* m_Events;
    std::shared_ptr<ModeRun> m_Run;
    std::shared_ptr<ModeStageTable> m_Table;
    ModeRewardBuilder* m_Builder;
    ModeRewardGranter* m_Granter;
    Player* m_Player;
    std::shared_ptr<IModeRewardDefinitions> m_Definitions;
    TableRef m_FinalReward;
    bool m_Subscribed = false;
};

// The end-of-run grant of one queued mode reward: one with several item stacks
// goes back into the queue as one reward per stack instead. What goes to a
// character goes to the target (none: the active character).
class ModeRewardGrantClosure
{
public:
    ModeRewardGrantClosure(Player* player, bool dequeueFirst, std::string text, Character* target = nullptr)
        : m_Player(player), m_DequeueFirst(dequeueFirst), m_Text(std::move(text)), m_Target(target)
    {
    }
    void Grant(const RewardRef& reward);

private:
    Player* m_Player;
    bool m_DequeueFirst;
    std::string m_Text;
    Character* m_Target;
};

struct ModeRewardRow
{
    std::string label;
    std::string icon;
    double amount = 0;
    bool operator==(const ModeRewardRow&) const = default;
};

// A row of the pending-rewards panel on screen: the icon from the reward
// sheet (none while the sheet is not loaded), the label localised and the
// amount in the menus' number format.
class ModeRewardRowView
{
public:
    static constexpr const char* kSpriteSheet = "RewardIcons";
    static constexpr const char* kAmountFormat = "x{0}";
    // The row's image (a sprite as "sheet/name", empty: none) and its two texts.
    std::function<void(const std::string&)> image, labelText, amountText;

    void SetIcon(const std::string& icon);
    void SetLabel(const std::string& label);
    void SetAmount(double amount);
    void Show(const ModeRewardRow& row);
};

struct ModeRewardRowFactory
{
    // The first of the reward's contents the list shows; nothing it shows: the not-supported error.
    static ModeRewardRow Create(const Reward& reward);
};

class ModePendingRewardsList
{
public:
    explicit ModePendingRewardsList(Player* player) : m_Player(player) {}
    // The queued rewards of the mode's origin, in queue order, same lines merged.
    void Rebuild();
    void AddMerged(const Reward& reward);
    int32_t Count() const { return static_cast<int32_t>(m_Rows.size()); }
    const ModeRewardRow& Get(int32_t index) const;
    void Add(ModeRewardRow row) { m_Rows.push_back(std::move(row)); }
    void Clear() { m_Rows.clear(); }

private:
    Player* m_Player;
    std::vector<ModeRewardRow> m_Rows;
};

// The list view of the base screen's pending-rewards panel.
class IModeRewardListView
{
public:
    virtual ~IModeRewardListView() = default;
    virtual Event<>& RefreshRequested() = 0;
    virtual void SetRowCount(int32_t count) = 0;
    virtual void SetRow(int32_t index, const ModeRewardRow& row) = 0;
};

class ModePendingRewardsView
{
public:
    ModePendingRewardsView(Player* player, ModeRewardGranter* granter, IModeRewardListView* listView);
    ~ModePendingRewardsView();
    void Dispose();
    void Refresh();

private:
    ModePendingRewardsList m_List;
    ModeRewardGranter* m_Granter;
    IModeRewardListView* m_ListView;
    bool m_Subscribed = false;
};
} // namespace Game
