/*
 * Builds the texts for three pool failures, each naming the pool: no factory, a factory that made
 * nothing, and a missing released item.
 */
#include "Game/Generic/PoolSupport.h"

namespace Game::pool_detail
{
std::string MissingFactoryText(const std::string& pool) { return "the factory of " + pool; }
std::string FactoryMadeNothingText(const std::string& factory, const std::string& pool)
{
    return "The factory " + factory + " made no item for " + pool + ".";
}
std::string MissingItemText(const std::string& pool) { return "the item released to " + pool; }
} // namespace Game::pool_detail
