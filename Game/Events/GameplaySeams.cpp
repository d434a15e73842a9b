/*
 * Keeps one process-wide set of shared pointers through which subsystems publish their interfaces.
 * Each accessor returns a reference to its slot in the single Seams object, so publishing is an
 * assignment through the accessor and reading uses that same slot, which is null until something
 * is published.
 */
#include "Game/Events/GameplaySeams.h"

namespace Game
{
namespace
{
struct Seams
{
    std::shared_ptr<ICharacterFacts> characters;
    std::shared_ptr<IPlayerGoals> players;
    std::shared_ptr<IBalanceConfig> balance;
    std::shared_ptr<IStatDescriptors> descriptors;
    std::shared_ptr<IGoalOps> goalOps;
    std::shared_ptr<IRewardParts> rewards;
    std::shared_ptr<IPerkCatalog> perks;
    std::shared_ptr<IAppServices> app;
    std::shared_ptr<IBalanceFacts> balanceFacts;
    std::shared_ptr<IFloorLevels> floorLevels;
    std::shared_ptr<IInventoryTables> inventory;
    std::shared_ptr<IStatFacts> statFacts;
};
// The first call creates the set, and C++ runs that initialisation once even when threads arrive
// together. It does not synchronise later use of the slots.
Seams& All()
{
    // Never destroyed: readers may run while the process exits.
    static Seams* seams = new Seams();
    return *seams;
}
} // namespace

std::shared_ptr<ICharacterFacts>& GameplaySeams::Characters() { return All().characters; }
std::shared_ptr<IPlayerGoals>& GameplaySeams::Players() { return All().players; }
std::shared_ptr<IBalanceConfig>& GameplaySeams::Balance() { return All().balance; }
std::shared_ptr<IStatDescriptors>& GameplaySeams::StatDescriptors() { return All().descriptors; }
std::shared_ptr<IGoalOps>& GameplaySeams::GoalOps() { return All().goalOps; }
std::shared_ptr<IBalanceFacts>& GameplaySeams::BalanceFacts() { return All().balanceFacts; }
std::shared_ptr<IFloorLevels>& GameplaySeams::FloorLevels() { return All().floorLevels; }
std::shared_ptr<IInventoryTables>& GameplaySeams::Inventory() { return All().inventory; }
std::shared_ptr<IRewardParts>& GameplaySeams::Rewards() { return All().rewards; }
std::shared_ptr<IPerkCatalog>& GameplaySeams::Perks() { return All().perks; }
std::shared_ptr<IAppServices>& GameplaySeams::AppServices() { return All().app; }
std::shared_ptr<IStatFacts>& GameplaySeams::StatFacts() { return All().statFacts; }
// Overwrites the slots in place, so references obtained earlier stay valid and now read null. An
// implementation survives only while another shared_ptr still holds it.
void GameplaySeams::Clear() { All() = Seams(); }
} // namespace Game
