/*
 * Maps the bundle offer structs to their JSON field names and builds the one built-in offer, whose
 * on/off switch is a single flag for the whole process.
 */
#include "Game/Config/BundleOfferConfig.h"

namespace Game
{
void BundleOfferItem::Describe(JsonFields<BundleOfferItem>& f)
{
    f("Name", &BundleOfferItem::Name)("Key", &BundleOfferItem::Key)("Value", &BundleOfferItem::Value);
}

void BundleOfferConfig::Describe(JsonFields<BundleOfferConfig>& f)
{
    f("Id", &BundleOfferConfig::Id)("Title", &BundleOfferConfig::Title)("Subtitle", &BundleOfferConfig::Subtitle)("Footer", &BundleOfferConfig::Footer)(
        "Note", &BundleOfferConfig::Note)("ModeName", &BundleOfferConfig::ModeName)("GoalName", &BundleOfferConfig::GoalName)(
        "Items", &BundleOfferConfig::Items)("Pairs", &BundleOfferConfig::Pairs)("Start", &BundleOfferConfig::Start)("End", &BundleOfferConfig::End)(
        "NoCountdown", &BundleOfferConfig::NoCountdown)("DurationSeconds", &BundleOfferConfig::DurationSeconds)("CreatedAt", &BundleOfferConfig::CreatedAt);
}

BundleOfferConfig BundleOfferConfig::BuiltIn(int64_t createdAt)
{
    BundleOfferConfig offer;
    offer.Id = kBuiltInKey;
    offer.CreatedAt = createdAt;
    offer.Start = createdAt;
    // Compares before adding, since signed overflow is undefined: a creation time of 1000 ends at
    // 1210600, one within 1209600 of INT64_MAX ends at INT64_MAX.
    offer.End = createdAt > INT64_MAX - kBuiltInSeconds ? INT64_MAX : createdAt + kBuiltInSeconds;
    return offer;
}

bool& BundleOfferConfig::BuiltInEnabled()
{
    // Handed out by reference, so callers read and set this same flag.
    static bool enabled = false;
    return enabled;
}
} // namespace Game
