#pragma once
// A timed bundle-offer event as the offers screens and the player's offer map
// know it, built from a running event promotion (its texts, its item list
// matched to its pairs, its window and duration) and kept in a local file so
// that it survives without the network. One built-in offer, off unless its
// switch is set, runs 14 days from its creation.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"

namespace Game
{
struct BundleOfferItem
{
    std::string Name;
    std::string Key;
    std::string Value;
    static void Describe(JsonFields<BundleOfferItem>& f);
};

struct BundleOfferConfig
{
    static constexpr const char* kBuiltInKey = "builtin.bundle";
    static constexpr int64_t kBuiltInSeconds = 1209600;
    // What a stored file may hold: more entries, or an id longer than this, is refused where it is read.
    static constexpr size_t kMaxOffers = 100, kMaxIdLength = 64;

    std::string Id;
    std::string Title;
    std::string Subtitle;
    std::string Footer;
    std::string Note;
    std::string ModeName;
    std::string GoalName;
    std::vector<BundleOfferItem> Items;
    OrderedDict<std::string, std::string> Pairs;
    int64_t Start = 0;
    int64_t End = 0;
    bool NoCountdown = false;
    int64_t DurationSeconds = 0;
    int64_t CreatedAt = 0;

    static void Describe(JsonFields<BundleOfferConfig>& f);
    // The built-in offer: ends kBuiltInSeconds after its creation.
    static BundleOfferConfig BuiltIn(int64_t createdAt);
    // Whether the built-in offer is kept among the offers (off by default).
    static bool& BuiltInEnabled();
    // Hours to seconds; 0 for 0 or fewer hours.
    static int64_t DurationOf(int32_t hours) { return hours > 0 ? int64_t{hours} * 3600 : 0; }
};
} // namespace Game
