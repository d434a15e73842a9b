#pragma once
// What a competition's feed item says and shows, by its type: the text, the
// author's label, a detail line, the author's medal icon and the item's icon
// (sprites of the social sheet). Author labels come from the server: callers
// show them as typed.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/AppServices/Content/Competitions.h"

namespace Game::App
{
struct CompetitionFeedLine
{
    std::string Text;
    std::string Subject;
    std::string Detail;
    std::string MedalIcon;
    std::string IconName;
};

struct CompetitionFeedText
{
    static constexpr const char* kSheet = "SocialSheet";
    // The feed's texts, by the place each has in the type table below.
    static constexpr const char* kKeys[14] = {
        "feed.waiting",  "feed.waiting.detail", "feed.defeated", "feed.started", "feed.started.detail", "feed.joined.server", "feed.joined.server.detail",
        "feed.floors",   "feed.floors.detail",  "feed.item",     "feed.rare",    "feed.joined",         "feed.joined.detail",        "feed.level"};
    static constexpr const char* kFallbackKey = "feed.someone";
    static constexpr const char* kMedalIcons[3] = {"medal.gold", "medal.silver", "medal.bronze"};
    // P waiting, Q joined or floors, R defeated, S item, T upgraded item, U own join, V1-V3 by rarity, the level.
    static constexpr const char* kIcons[10] = {"feed.wait", "feed.flag", "feed.skull", "feed.chest", "feed.anvil", "feed.join", "feed.gem1", "feed.gem2", "feed.gem3", "feed.level"};
    static constexpr const char* kUnknownTypeError = "Competition feed: no text for a feed item of type ";

    // The item's line in its competition; a type beyond 10 logs an error and gives an empty line.
    static CompetitionFeedLine Format(const ContentFeedItem& item, ModeContentEntry& entry);
    // A floor count from the item's parameter: 1 when it is no whole number or below 1.
    static int32_t CountOf(const std::string& parameter);
};
} // namespace Game::App
