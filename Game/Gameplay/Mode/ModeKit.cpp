/*
 * Lends the player a fixed loadout for a survival cycle and takes it back at the end. The stage
 * table is boiled down to three goal items per chapter, the kit applies them to the player, and
 * the tracker decides when, by listening to the run. Making a kit already changes the player,
 * because its constructor saves the loadout and then alters the live one. Each kit should
 * therefore be ended through the tracker's finishing step, which restores what was saved.
 */
#include "Game/Gameplay/Mode/ModeKit.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/PlayerRecordOps.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
ModeGoalItem ModeGoalItem::FromKey(const std::string& key)
{
    ModeGoalItem item;
    // Runestones are tried first, so a name known to both tables counts as a runestone. For a
    // plain ability the key stays null, which later tells the grant that there is no stone to
    // socket.
    if (const RunestoneDefinition* stone = RunestoneCatalog::FindEntry(key))
    {
        item.id = static_cast<int32_t>(stone->Unlock);
        item.key = key;
        return item;
    }
    UnlockId group{};
    if (!TryParseEnumName(key, group))
        ThrowArgument("'" + key + "' is neither a runestone nor a member of " + EnumTypeName<UnlockId>());
    item.id = static_cast<int32_t>(group);
    return item;
}

// The temporary table lives until the delegated constructor returns; that is enough, since the
// goals are stored as values.
ModeChapterGoalList::ModeChapterGoalList() : ModeChapterGoalList(ModeStageTable()) {}

ModeChapterGoalList::ModeChapterGoalList(const ModeStageTable& table)
{
    for (const ModeChapterRef& chapter : table.get_Chapters())
    {
        const ModeSection& first = *At(chapter->sections, 0);
        const ModeStageEntry& entry = *At(first.entries, 0);
        ModeChapterGoals goals;
        for (size_t i = 0; i < goals.items.size(); ++i)
            goals.items[i] = ModeGoalItem::FromKey(entry.goalItems[i]);
        // One element per chapter, in table order, so the position in the list is the chapter
        // index.
        m_Goals.push_back(goals);
    }
}

const ModeChapterGoals& ModeChapterGoalList::GetChapterGoals(int32_t chapter) const { return At(m_Goals, chapter); }

const std::vector<int32_t>& ModeKit::StartingAbilityIds()
{
    static const std::vector<int32_t> ids = {static_cast<int32_t>(UnlockId::Blade), static_cast<int32_t>(UnlockId::Bow)};
    return ids;
}

std::shared_ptr<ModeKit> ModeKit::Create()
{
    Player* player = Deref(ServiceRegistry::get_Game()).get_Player();
    return std::make_shared<ModeKit>(player, std::make_shared<ModeChapterGoalList>());
}

ModeKit::ModeKit(Player* player, std::shared_ptr<ModeChapterGoalList> goals) : m_Player(player), m_Goals(std::move(goals))
{
    Player& p = Deref(m_Player);
    // The snapshot has to come first: the two calls after it edit the live player, and a later
    // snapshot would save the mode's loadout as the player's own.
    p.SnapshotLoadout();
    ResetInventory(p);
    RefillSlots(p);
}

Player& ModeKit::get_Player() const { return Deref(m_Player); }

void ModeKit::ResetInventory(Player& player)
{
    Character& active = Deref(player.get_ActiveCharacter());
    for (const int32_t id : StartingAbilityIds())
    {
        // An id is added to the unlocks just when it is absent, so repeating the reset makes no
        // duplicates.
        if (std::find(player.unlockIds.begin(), player.unlockIds.end(), id) == player.unlockIds.end())
            player.unlockIds.push_back(id);
        // Null entries are skipped. An ability already there drops to level 1 and a missing one is
        // added at level 1: Blade at level 5 and no Bow becomes both at 1. Other abilities are not
        // touched.
        auto it = std::find_if(active.Abilities.begin(), active.Abilities.end(), [id](const AbilityEntryRef& e) { return e && e->Slot == id; });
        if (it != active.Abilities.end())
            (*it)->Level = 1;
        else
            active.Abilities.push_back(std::make_shared<AbilityEntry>(AbilityEntry{id, 1, false}));
    }
}

void ModeKit::RefillSlots(Player& player)
{
    for (const auto& [name, definition] : RunestoneCatalog::Definitions())
        player.runestones.owned.push_back(NewSlot(name));
}

RunestoneRef ModeKit::NewSlot(const NullableText& id)
{
    // No id means an empty slot, given back as a null reference.
    if (!id)
        return nullptr;
    auto stone = std::make_shared<Runestone>();
    stone->id = id;
    stone->level = 1;
    stone->experience = 0;
    stone->enabled = true;
    stone->seen = true;
    return stone;
}

void ModeKit::GrantChapterGoals(int32_t chapter)
{
    for (const ModeGoalItem& item : Deref(m_Goals.get()).GetChapterGoals(chapter).items)
        GrantGoalItem(item);
}

void ModeKit::GrantGoalItem(const ModeGoalItem& item)
{
    Player& player = Deref(m_Player);
    AbilityOps::Equip(&Deref(player.get_ActiveCharacter()), item.id);
    // The same id names the equipped ability and the loadout entry. An item without a key passes a
    // null runestone.
    LoadoutOps::SetEntry(&player, item.id, SocketEntry::kOwn, item.key ? RunestoneCatalog::FindEntry(*item.key) : nullptr);
}

ModeKitTracker::ModeKitTracker(std::shared_ptr<ModeRun> run, KitFactory factory) : m_Run(std::move(run)), m_Factory(std::move(factory))
{
    // The run keeps raw pointers to this tracker until Dispose removes them; holding the run by
    // shared pointer keeps it alive for that.
    ModeRun& r = Deref(m_Run.get());
    r.Started += Delegate<void()>::BindRaw<&ModeKitTracker::OnStarted>(this);
    r.EntryCompleted += Delegate<void(ModeRunProgress)>::BindRaw<&ModeKitTracker::OnEntryCompleted>(this);
    r.Failed += Delegate<void()>::BindRaw<&ModeKitTracker::FinishRun>(this);
    m_Subscribed = true;
}

ModeKitTracker::~ModeKitTracker() { Dispose(); }

void ModeKitTracker::Dispose()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    m_Run->Started -= Delegate<void()>::BindRaw<&ModeKitTracker::OnStarted>(this);
    m_Run->EntryCompleted -= Delegate<void(ModeRunProgress)>::BindRaw<&ModeKitTracker::OnEntryCompleted>(this);
    m_Run->Failed -= Delegate<void()>::BindRaw<&ModeKitTracker::FinishRun>(this);
}

void ModeKitTracker::OnStarted()
{
    ModeRun& run = *m_Run;
    // Later entries of a chapter change nothing, so goals are granted once per chapter start.
    if (!run.IsFirstEntry())
        return;
    // Chapter 0 opens a cycle and makes a new kit, with a new snapshot. Chapter 2, say, reuses the
    // kit made at chapter 0 and adds its own goals, so that kit must still be held.
    if (run.get_ChapterIndex() == 0)
        m_Kit = m_Factory();
    Deref(m_Kit.get()).GrantChapterGoals(run.get_ChapterIndex());
}

void ModeKitTracker::OnEntryCompleted(ModeRunProgress progress)
{
    // A finished section or chapter keeps the kit; the end of the cycle gives it up.
    if (progress.cycleCompleted)
        FinishRun();
}

void ModeKitTracker::FinishRun()
{
    // A fall before any run started has no kit; a kit restores its loadout once.
    if (!m_Kit)
        return;
    // Moving the kit out empties the member before the restore, so a second call returns early.
    // The local pointer keeps the kit alive until the end of this method.
    const std::shared_ptr<ModeKit> kit = std::move(m_Kit);
    Player& player = Deref(kit.get()).get_Player();
    player.RestoreLoadout();
    // Raised after the restore, so listeners that read the character see the player's own loadout
    // again.
    Deref(ServiceRegistry::get_Events()).RaiseCharacterAbilitiesChanged(player.get_ActiveCharacter());
}
} // namespace Game
