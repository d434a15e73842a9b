#pragma once
// How rewards look when a ceremony opens them (Config/RewardLooks.json): each reward type's
// category, and per display type the chest's pictures, its overlays and its size. A chest whose
// look has a first overlay opens animated (its open picture, the overlay growing in over it) and
// bursts with effect 63; a reward of a category-2 type bursts with 62; every other with 61. The
// rules a row must meet (RewardLookRules) are shared with the data builder, which refuses the file, while the game
// leaves a refused row out (logged), so a broken look never reaches the screen.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Json.h"

namespace Game
{
class Reward;

struct RewardTypeCategory
{
    int32_t type = 0;
    int32_t category = 0;
    static void Describe(JsonFields<RewardTypeCategory>& f) { f("type", &RewardTypeCategory::type)("category", &RewardTypeCategory::category); }
};

struct RewardLook
{
    int32_t displayType = 0;
    // Sprites of the rewards' sheet by name; empty for none (the chest's is the prefab's then).
    std::string chest;
    std::string openChest;
    std::string overlay;
    std::string secondOverlay;
    double sizeFactor = 1;
    static void Describe(JsonFields<RewardLook>& f)
    {
        f("displayType", &RewardLook::displayType)("chest", &RewardLook::chest)("openChest", &RewardLook::openChest)("overlay", &RewardLook::overlay)(
            "secondOverlay", &RewardLook::secondOverlay)("sizeFactor", &RewardLook::sizeFactor);
    }
};

struct RewardLooks
{
    static constexpr int32_t kPlainBurst = 61;
    static constexpr int32_t kCategoryTwoBurst = 62;
    static constexpr int32_t kOverlayBurst = 63;

    std::vector<RewardTypeCategory> categories;
    std::vector<RewardLook> looks;
    static void Describe(JsonFields<RewardLooks>& f) { f("categories", &RewardLooks::categories)("looks", &RewardLooks::looks); }

    // Read from the text: a refused or repeated row is logged and left out; a text that is no
    // table leaves none (logged).
    static RewardLooks FromText(const std::string& text);
    // The build's table, read once; empty when the build has none: every chest as its prefab shows it.
    static const RewardLooks& Current();
    static void SetCurrent(std::shared_ptr<RewardLooks> table);

    bool IsCategoryTwoType(int32_t type) const;
    const RewardLook* Find(int32_t displayType) const;
    // The burst of an opened reward: 61 for type 0; 62 for a category-2 type other than 2; 63
    // when its display type's look has a first overlay; else 61.
    int32_t OpeningBurst(const Reward& reward) const;
};
} // namespace Game
