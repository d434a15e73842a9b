/*
 * Keeps the table of levels and names and grants runestones by it. LoadText fills one process-wide
 * list of rows, which ListNewForLevel and GrantReached walk, so before a load both do nothing.
 * ListNewForLevel only queues names in the player's pending keys; GrantReached goes through Grant,
 * which makes a new runestone or hands an owned one to AddCount. The level of a runestone serves
 * as its count throughout.
 */
#include "Game/Gameplay/Operations/UnlockableOps.h"

#include <algorithm>
#include <set>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/TextTable.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Generic/TableCells.h"
#include "Game/Generic/TextValueParser.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
std::vector<UnlockableDefinition>& UnlockableRows()
{
    // Allocated once and never freed, so the list outlives the destruction of statics at exit. A
    // reference from All() stays valid over a reload, but references to single rows do not.
    static auto* rows = new std::vector<UnlockableDefinition>();
    return *rows;
}

// Owned, waiting in the pending keys, or offered by a queued reward.
bool UnlockableHeld(const Player& player, const std::string& name)
{
    if (player.runestones.FindOwned(name))
        return true;
    if (std::find(player.pendingKeys.begin(), player.pendingKeys.end(), name) != player.pendingKeys.end())
        return true;
    // Null entries in the reward queue are passed over.
    for (const RewardRef& reward : player.rewards)
        if (reward && std::find(reward->runestoneIds.begin(), reward->runestoneIds.end(), name) != reward->runestoneIds.end())
            return true;
    return false;
}
} // namespace

const std::vector<UnlockableDefinition>& UnlockableDefinitions::All() { return UnlockableRows(); }
void UnlockableDefinitions::Clear() { UnlockableRows().clear(); }

void UnlockableDefinitions::LoadText(std::string_view text, const std::string& source)
{
    const TextTable::Grid grid = TextTable::Parse(text);
    const TableCells cells(grid, source);
    std::vector<UnlockableDefinition> read;
    for (int32_t line = 0; line < cells.Lines(); ++line)
    {
        // A line whose first cell tests false is skipped before any parsing, so it leaves no row
        // and raises no error.
        if (!cells.At(0, line))
            continue;
        UnlockableDefinition d;
        d.Level = cells.Read(0, line, [](NullableTextView c) { return TextValueParser::ParseInt(c); });
        d.Name = cells.Text(1, line);
        read.push_back(std::move(d));
    }
    UnlockableRows() = std::move(read);
}

void UnlockableDefinitions::Initialize()
{
    OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(kTablePath);
    if (!asset)
    {
        LogError(std::string("The unlockable table is missing: ") + kTablePath);
        // Rows of an earlier load go too, unlike after a bad cell, where LoadText throws before it
        // replaces them.
        Clear();
        return;
    }
    LoadText(ToUTF8(asset->get_text()), kTablePath);
}

std::vector<std::string> UnlockableDefinitions::Check(const RunestoneTable& runestones)
{
    std::vector<std::string> problems;
    std::set<std::string> seen;
    for (const UnlockableDefinition& d : All())
    {
        if (!runestones.ContainsKey(d.Name))
            problems.push_back("Unlockables: " + d.Name + " is no runestone of the table");
        // insert reports false for a name already seen, so a name listed three times gives two
        // messages. A name can also be reported both as unknown and as a repeat.
        if (!seen.insert(d.Name).second)
            problems.push_back("Unlockables: " + d.Name + " is listed twice");
    }
    return problems;
}

void UnlockableOps::Grant(Player* player, const std::string& name, int32_t count)
{
    (void)count;   // a grant always counts one
    Player& p = Deref(player);
    if (Runestone* owned = p.runestones.FindOwned(name))
        AddCount(player, owned);
    else
    {
        auto made = std::make_shared<Runestone>();
        made->id = name;
        made->level = 1;
        made->enabled = true;
        // Owned before the event is raised, so a handler that looks the name up finds it.
        p.runestones.owned.push_back(made);
        Deref(ServiceRegistry::get_Events()).RaiseRunestoneAcquired(player, made.get(), false);
    }
    // Runs for new and owned names alike, even when AddCount refused at the highest level, and
    // drops every copy of the name. The name must not refer to an element of pendingKeys itself,
    // as remove moves the strings while it still compares against it.
    p.pendingKeys.erase(std::remove(p.pendingKeys.begin(), p.pendingKeys.end(), name), p.pendingKeys.end());
}

void UnlockableOps::AddCount(Player* player, Runestone* entry)
{
    Runestone& r = Deref(entry);
    // With a highest level of 5, a runestone at 4 goes to 5 and raises the event; the next call
    // only warns.
    if (r.level >= RunestoneRules::MaxLevel())
    {
        LogWarning("The unlockable is at its highest count: " + (r.id ? *r.id : std::string()));
        return;
    }
    ++r.level;
    Deref(ServiceRegistry::get_Events()).RaiseRunestonePieceAdded(player, entry);
}

// Matches the level exactly, so a player going from 3 to 5 needs a call for 4 and one for 5. Names
// pushed here count as held at once, so a name listed twice for a level is queued once.
void UnlockableOps::ListNewForLevel(Player& player, int32_t level)
{
    for (const UnlockableDefinition& d : UnlockableDefinitions::All())
        if (d.Level == level && !UnlockableHeld(player, d.Name))
            player.pendingKeys.push_back(d.Name);
}

// Takes every row up to the player's level and looks at ownership alone: a name that is pending or
// offered by a queued reward is granted too. Owned names are skipped, so a repeated call raises no
// counts. The 0 passed on has no effect.
void UnlockableOps::GrantReached(Player& player)
{
    for (const UnlockableDefinition& d : UnlockableDefinitions::All())
        if (player.level >= d.Level && !player.runestones.FindOwned(d.Name))
            Grant(&player, d.Name, 0);
}

void GrantUnlockableNow(std::shared_ptr<Player> player, std::string name, int32_t count) { UnlockableOps::Grant(player.get(), name, count); }
void AddUnlockableCountNow(std::shared_ptr<Player> player, std::shared_ptr<Runestone> entry) { UnlockableOps::AddCount(player.get(), entry.get()); }

GrantUnlockableOperation::GrantUnlockableOperation(const std::vector<std::string>& words)
    : ImmediateOperation(OperationModelPlayer(), ConsoleWords::Capitalised(words, 0), 1)
{
}
} // namespace Game
