#pragma once
// The player ranked among other players by level: LevelRanking over the
// friends the app services provide, OnlineRanking over the online social
// service's entries, which also keeps the players at or above the player's
// level to notice passes and climbs. Both sort with RankingSorter.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/OrderedDict.h"

namespace Game
{
class LevelRankingEntry
{
public:
    static constexpr const char* kDefaultPicture = "avatar_default";
    static constexpr size_t kShownLength = 32;

    bool IsOwn = false;
    int32_t Rank = -1;
    std::string Id;
    bool IsLocalizedName = false;
    std::string ShownName;
    int32_t Level = 1;
    std::string Picture;

    bool get_IsLocalizedName() const { return IsLocalizedName; }
    void SetDefaultPicture() { Picture = kDefaultPicture; }
    // The localised text of the key, else the first 32 characters of the name.
    std::string GetShownName() const;
};
using LevelRankingEntryRef = std::shared_ptr<LevelRankingEntry>;

class RankingSorter
{
public:
    static RankingSorter& get_Instance();
    // Higher level first; at one level the player after the others, plain names
    // before localised ones, then by id.
    int32_t Compare(const LevelRankingEntry& x, const LevelRankingEntry& y) const;
    void SortAndRank(std::vector<LevelRankingEntryRef>& list) const;
};

// What the rankings read of the player and the app services.
class IRankingSources
{
public:
    virtual ~IRankingSources() = default;
    virtual std::string PlayerName() = 0;
    virtual int32_t PlayerLevel() = 0;
    // The player's profile name; empty when it has none.
    virtual std::string ProfileName() = 0;
    virtual std::vector<LevelRankingEntryRef> Friends() = 0;
    // The online social service.
    virtual bool OnlineAvailable() = 0;
    virtual bool OnlineConnected() = 0;
    virtual std::vector<LevelRankingEntryRef> OnlineEntries() = 0;
    virtual std::string OnlineOwnId() = 0;
    virtual std::string OnlineProfileName() = 0;
    // The player's table of known friend levels (id -> level).
    virtual OrderedDict<std::string, int32_t>& KnownLevels() = 0;
    // A friend that climbed (event 103).
    virtual void RaiseClimbed() = 0;
    static std::shared_ptr<IRankingSources>& Current();
};

class LevelRanking
{
public:
    static constexpr const char* kDefaultNameKey = "ranking.you";

    LevelRankingEntryRef OwnEntry;
    std::vector<LevelRankingEntryRef> Entries;
    bool IsLoaded = false;

    LevelRanking() { Refresh(); }
    void Refresh();
    void Sort() { RankingSorter::get_Instance().SortAndRank(Entries); }
    void SetOwnLevel(int32_t level);
    int32_t IndexOf(const std::string& playerName) const;
    int32_t GetRank(const std::string& playerName) const;
    LevelRankingEntryRef GetEntryAbove(const std::string& playerName) const;
};

class OnlineRanking
{
public:
    bool IsLoaded = false;
    std::string OwnId;
    LevelRankingEntryRef OwnEntry;
    std::vector<LevelRankingEntryRef> PlayersAhead;
    std::vector<LevelRankingEntryRef> Entries;

    void Start();
    void Load();
    void Rebuild();
    void CollectPlayersAhead();
    void SetOwnLevel(int32_t level);
    int32_t IndexOfOwn() const;
    int32_t GetRank() const;
    LevelRankingEntryRef GetEntryAbove() const;
};
} // namespace Game
