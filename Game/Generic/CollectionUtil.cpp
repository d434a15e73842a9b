#include "Game/Generic/CollectionUtil.h"

#include <cfenv>
#include <cmath>

namespace Game::collection_detail
{
float RoundPercent(float total)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<float>(std::nearbyint(static_cast<double>(total * 100.0f))) / 100.0f;
}
std::string EntryText(const std::string& key, const std::string& value) { return "[" + key + ": " + value + "]"; }
} // namespace Game::collection_detail
