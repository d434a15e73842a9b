/*
 * Provides the shared ranking source and social connection behind the two Current() calls, and
 * builds the ranking of the built-in rivals and the local player. Current() returns a reference to
 * its static pointer, so assigning to it swaps the implementation, and a null pointer is replaced
 * by the default on the next call. The ranking is built on first use and kept until Reload.
 */
#include "Game/Screens/Social/SocialPorts.h"

#include <algorithm>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/Social/SocialManager.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Screens/Social/RankingList.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/MarketingKits.h"

namespace Game
{
std::shared_ptr<IRankingSource>& IRankingSource::Current()
{
    static std::shared_ptr<IRankingSource> s_Source;
    if (!s_Source)
        s_Source = std::make_shared<BuiltInRankingSource>();
    return s_Source;
}

std::shared_ptr<ISocialConnection>& ISocialConnection::Current()
{
    static std::shared_ptr<ISocialConnection> s_Connection;
    if (!s_Connection)
        s_Connection = std::make_shared<SocialManager>();
    return s_Connection;
}

// Makes new rows on each call; a null player gives the rivals alone.
std::vector<RankedEntryRef> BuiltInRankingSource::Build(const Player* player)
{
    std::vector<RankedEntryRef> rows;
    rows.reserve(RankingDefaults::RivalEntries().size() + 1);
    for (const RankingEntry& rival : RankingDefaults::RivalEntries())
    {
        auto row = std::make_shared<RankedEntry>();
        row->Entry = rival;
        row->Score = rival.Level;
        rows.push_back(std::move(row));
    }
    if (player)
    {
        auto own = std::make_shared<RankedEntry>();
        own->Entry.Id = "player";
        own->Entry.Level = player->level;
        // Without a display text the name holds a localization key instead, and NameIsKey tells
        // the two apart.
        own->Entry.NameIsKey = player->profile.displayText.empty();
        own->Entry.Name = own->Entry.NameIsKey ? std::string(Player::kDefaultNameKey) : player->profile.displayText;
        own->Entry.SetDefaultAvatar();
        own->Score = player->level;
        own->Highlighted = true;
        rows.push_back(std::move(own));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const RankedEntryRef& a, const RankedEntryRef& b) {
        if (a->Score != b->Score)
            return a->Score > b->Score;
        // On a tie the player goes below the rival: a player at 10 against rivals at 10 and 8 is
        // ranked second. Rivals with equal scores keep their table order, thanks to the stable
        // sort.
        return !a->Highlighted && b->Highlighted;
    });
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->Entry.Rank = static_cast<int32_t>(i) + 1;
    return rows;
}

// The tab is ignored, and the returned reference is to the list that Reload replaces.
const std::vector<RankedEntryRef>& BuiltInRankingSource::GetEntries(int32_t)
{
    if (!m_Built)
        Reload();
    return m_Entries;
}

// The index is zero-based, one less than the row's Rank; -1 means the list was built without a
// player.
int32_t BuiltInRankingSource::GetPlayerIndex(int32_t tab, Player*)
{
    const std::vector<RankedEntryRef>& rows = GetEntries(tab);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->Highlighted)
            return static_cast<int32_t>(i);
    return -1;
}

void BuiltInRankingSource::Reload()
{
    IGameModel* game = ServiceRegistry::get_Game();
    // The rows are a snapshot: a level gained later, or a player who was absent at this point,
    // appears only after another Reload.
    m_Entries = Build(game ? game->get_Player() : nullptr);
    m_Built = true;
    Log("Rankings: the built-in ranking holds " + std::to_string(m_Entries.size()) + " rows");
}

} // namespace Game
