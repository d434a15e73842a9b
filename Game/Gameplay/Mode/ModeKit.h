#pragma once
// The kit a survival run hands out: at a cycle's start the player's loadout is
// put aside, the mode's starting abilities are given and every runestone is
// made available at level 1; at each chapter's start its three goal items
// (an ability with its runestone) are equipped. A completed cycle or a failed
// run brings the player's own loadout back.
#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Base/Text.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Player/Runestones.h"

namespace Game
{
class Player;

// A goal item: a runestone of the runestone table (its group is the ability),
// or an ability group by name without a runestone.
struct ModeGoalItem
{
    int32_t id = 0;
    NullableText key;
    // A name that is neither is the argument error.
    static ModeGoalItem FromKey(const std::string& key);
};

struct ModeChapterGoals
{
    std::array<ModeGoalItem, 3> items;
};

class ModeChapterGoalList
{
public:
    // From its own stage table (the mode's resource).
    ModeChapterGoalList();
    // The first entry of each chapter's first section gives the chapter's goals
    // (a chapter without one: the index error).
    explicit ModeChapterGoalList(const ModeStageTable& table);
    // The index error outside the chapters.
    const ModeChapterGoals& GetChapterGoals(int32_t chapter) const;
    int32_t Count() const { return static_cast<int32_t>(m_Goals.size()); }

private:
    std::vector<ModeChapterGoals> m_Goals;
};

class ModeKit
{
public:
    static const std::vector<int32_t>& StartingAbilityIds();

    // The game model's player and a goal list of the mode's own table.
    static std::shared_ptr<ModeKit> Create();
    ModeKit(Player* player, std::shared_ptr<ModeChapterGoalList> goals);

    void GrantChapterGoals(int32_t chapter);
    void GrantGoalItem(const ModeGoalItem& item);
    Player& get_Player() const;

    static void ResetInventory(Player& player);
    static void RefillSlots(Player& player);
    static RunestoneRef NewSlot(const NullableText& id);

private:
    Player* m_Player;
    std::shared_ptr<ModeChapterGoalList> m_Goals;
};

class ModeKitTracker
{
public:
    // The kit the tracker makes at a cycle's start (tests give their own).
    using KitFactory = std::function<std::shared_ptr<ModeKit>()>;
    explicit ModeKitTracker(std::shared_ptr<ModeRun> run, KitFactory factory = &ModeKit::Create);
    ~ModeKitTracker();
    void Dispose();
    void OnStarted();
    void OnEntryCompleted(ModeRunProgress progress);
    void FinishRun();
    const std::shared_ptr<ModeKit>& get_Kit() const { return m_Kit; }

private:
    std::shared_ptr<ModeRun> m_Run;
    KitFactory m_Factory;
    std::shared_ptr<ModeKit> m_Kit;
    bool m_Subscribed = false;
};
} // namespace Game
