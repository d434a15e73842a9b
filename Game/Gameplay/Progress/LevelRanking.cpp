/*
 * Ranks the player by level among friends and among the online service's entries. Both rankings
 * read through the one installed source object and order their lists with the shared sorter, so
 * rank is always list position plus one after a sort. The friend ranking works on copies and edits
 * its own entry there, while the online one writes names and ranks into the entries the source
 * returned. Online, Load must have set OwnEntry before Rebuild or SetOwnLevel runs, and every
 * level change goes through Rebuild, which updates passes before it sorts.
 */
#include "Game/Gameplay/Progress/LevelRanking.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
std::string LevelRankingEntry::GetShownName() const
{
    if (IsLocalizedName)
        return LocalizedText::Get(ShownName);
    // Only plain names are cut; a localised entry keeps a text key in ShownName, and cutting that
    // would break the lookup.
    return ShownName.substr(0, std::min(ShownName.size(), kShownLength));
}

RankingSorter& RankingSorter::get_Instance()
{
    // Allocated once and never deleted, so the reference stays valid even while other statics are
    // being destroyed.
    static auto* sorter = new RankingSorter();
    return *sorter;
}

int32_t RankingSorter::Compare(const LevelRankingEntry& x, const LevelRankingEntry& y) const
{
    if (x.Level != y.Level)
        return x.Level > y.Level ? -1 : 1;
    // The player loses ties: with the player and a friend at 7 and another friend at 5, the ranks
    // are friend 1, player 2, other friend 3.
    if (x.IsOwn != y.IsOwn)
        return x.IsOwn ? 1 : -1;
    if (x.IsLocalizedName != y.IsLocalizedName)
        return x.IsLocalizedName ? 1 : -1;
    const int c = x.Id.compare(y.Id);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void RankingSorter::SortAndRank(std::vector<LevelRankingEntryRef>& list) const
{
    // Stable, so entries that compare equal, such as duplicates of one id, keep their earlier
    // order.
    std::stable_sort(list.begin(), list.end(), [this](const LevelRankingEntryRef& a, const LevelRankingEntryRef& b) { return Compare(Deref(a.get()), Deref(b.get())) < 0; });
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->Rank = static_cast<int32_t>(i) + 1;
}

std::shared_ptr<IRankingSources>& IRankingSources::Current()
{
    // Holds a null pointer until a source is assigned through the returned reference.
    static auto* sources = new std::shared_ptr<IRankingSources>();
    return *sources;
}

namespace
{
IRankingSources& Sources() { return Deref(IRankingSources::Current().get()); }

int32_t IndexOfId(const std::vector<LevelRankingEntryRef>& entries, const std::string& id)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->Id == id)
            return static_cast<int32_t>(i);
    return -1;
}
} // namespace

void LevelRanking::Refresh()
{
    IRankingSources& sources = Sources();
    const std::string name = sources.PlayerName();
    Entries.clear();
    OwnEntry.reset();
    for (const LevelRankingEntryRef& e : sources.Friends())
    {
        // A copy, so that the own-entry edits below and the ranks do not reach the source's friend
        // objects.
        auto copy = std::make_shared<LevelRankingEntry>(Deref(e.get()));
        Entries.push_back(copy);
        if (copy->Id == name)
            OwnEntry = copy;
    }
    if (!OwnEntry)
    {
        // The friends did not include the player, so an entry is added; the lines below fill it
        // the same way as a found one.
        OwnEntry = std::make_shared<LevelRankingEntry>();
        Entries.push_back(OwnEntry);
    }
    OwnEntry->Level = sources.PlayerLevel();
    const std::string profile = sources.ProfileName();
    OwnEntry->ShownName = profile.empty() ? LocalizedText::Get(kDefaultNameKey) : profile;
    // ShownName already holds final text here; left true, the flag would make GetShownName look
    // that text up as a key.
    OwnEntry->IsLocalizedName = false;
    OwnEntry->IsOwn = true;
    OwnEntry->SetDefaultPicture();
    OwnEntry->Id = name;
    Log("Level ranking: " + std::to_string(Entries.size()) + " entries");
    IsLoaded = true;
    Sort();
}

void LevelRanking::SetOwnLevel(int32_t level)
{
    if (!OwnEntry)
        return;
    OwnEntry->Level = level;
    Sort();
}

int32_t LevelRanking::IndexOf(const std::string& playerName) const { return IndexOfId(Entries, playerName); }
int32_t LevelRanking::GetRank(const std::string& playerName) const
{
    const int32_t i = IndexOf(playerName);
    return i < 0 ? -1 : i + 1;
}
LevelRankingEntryRef LevelRanking::GetEntryAbove(const std::string& playerName) const
{
    const int32_t i = IndexOf(playerName);
    // The leader (0) and an unknown name (-1) both have nobody above and give null.
    return i > 0 ? Entries[static_cast<size_t>(i) - 1] : nullptr;
}

void OnlineRanking::Start()
{
    IsLoaded = false;
    if (Sources().OnlineAvailable())
        Load();
}

void OnlineRanking::Load()
{
    IRankingSources& sources = Sources();
    if (!sources.OnlineAvailable() || !sources.OnlineConnected())
        return;
    Entries = sources.OnlineEntries();
    OwnId = sources.OnlineOwnId();
    OwnEntry = At(Entries, IndexOfOwn());
    const std::string own = sources.ProfileName();
    // A profile name equal to the localised default means the player chose none, so the online
    // name is shown instead.
    OwnEntry->ShownName = own == LocalizedText::Get(LevelRanking::kDefaultNameKey) ? sources.OnlineProfileName() : own;
    Rebuild();
    IsLoaded = true;
}

// Passed players are recorded before the collection, which clears PlayersAhead and consults the
// known levels. If the player goes from 10 to 12, someone ahead at 11 is stored as known at 11;
// should that id later appear at 13, it counts as a climb.
void OnlineRanking::Rebuild()
{
    const int32_t own = Deref(OwnEntry.get()).Level;
    OrderedDict<std::string, int32_t>& known = Sources().KnownLevels();
    // Runs backwards so that erasing an element does not shift those still to be visited.
    for (size_t i = PlayersAhead.size(); i-- > 0;)
        if (PlayersAhead[i]->Level < own)
        {
            // Passed: remembered at the level it had.
            known.Set(PlayersAhead[i]->Id, PlayersAhead[i]->Level);
            PlayersAhead.erase(PlayersAhead.begin() + static_cast<std::ptrdiff_t>(i));
        }
    CollectPlayersAhead();
    RankingSorter::get_Instance().SortAndRank(Entries);
}

void OnlineRanking::CollectPlayersAhead()
{
    PlayersAhead.clear();
    bool climbed = false;
    const int32_t own = Deref(OwnEntry.get()).Level;
    const OrderedDict<std::string, int32_t>& known = Sources().KnownLevels();
    for (const LevelRankingEntryRef& e : Entries)
    {
        // An equal level counts as ahead, matching the sorter, which puts the player last among
        // equals.
        if (e->Id == OwnId || e->Level < own)
            continue;
        if (const int32_t* level = known.TryGet(e->Id))
        {
            if (e->IsLocalizedName)
                continue;
            // Still at or below the remembered level, so nothing has changed since the player
            // passed them.
            if (*level >= e->Level)
                continue;
            climbed = true;
        }
        PlayersAhead.push_back(e);
    }
    // Raised at most once per call, however many players climbed, and only after the list is
    // complete.
    if (climbed)
        Sources().RaiseClimbed();
}

void OnlineRanking::SetOwnLevel(int32_t level)
{
    Deref(OwnEntry.get()).Level = level;
    Rebuild();
}

int32_t OnlineRanking::IndexOfOwn() const { return IndexOfId(Entries, OwnId); }
int32_t OnlineRanking::GetRank() const
{
    const int32_t i = IndexOfOwn();
    return i < 0 ? -1 : i + 1;
}
LevelRankingEntryRef OnlineRanking::GetEntryAbove() const
{
    const int32_t i = IndexOfOwn();
    return i > 0 ? Entries[static_cast<size_t>(i) - 1] : nullptr;
}
} // namespace Game
