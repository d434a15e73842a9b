/*
 * Answers the start-up's requests from the registry's game model, events and coroutine service,
 * through one shared operations object that can be replaced. Loading gives a record, preparation
 * refreshes it and installation puts it in the model; the last two hand an operation to the
 * coroutine service and yield what it returns. The floor and flag queries look the model up on
 * each call, so they follow the installed player, not the loaded record.
 */
#include "Game/CoreServices/StartupSeams.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/PlayerStartupOps.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game::Core
{
namespace
{
class PlaceholderOperations final : public IStartupOperations
{
public:
    std::shared_ptr<IStartupPlayer> LoadOrCreatePlayer() override { return Player::LoadOrCreate(); }
    OrvanEngine::Enumerator RunPreparation(const std::shared_ptr<IStartupPlayer>& player) override
    {
        std::shared_ptr<Player> record = std::dynamic_pointer_cast<Player>(player);
        // A record of another type casts to null; then, as without a coroutine service, the
        // routine ends without yielding.
        if (ICoroutineService* coroutines = Game::ServiceRegistry::get_Coroutines(); record && coroutines)
            co_yield coroutines->RunDelayed(std::make_shared<RefreshPlayerOperation>(record), 0.0f);
    }
    OrvanEngine::Enumerator RunInstallation(const std::shared_ptr<IStartupPlayer>& player) override
    {
        // A loaded record becomes the model's player with its hero in the party; the operation raises GameReady.
        IGameModel* model = Game::ServiceRegistry::get_Game();
        if (auto* game = dynamic_cast<GameModel*>(model); game && !game->player)
            if (std::shared_ptr<Player> record = std::dynamic_pointer_cast<Player>(player))
            {
                co_yield Deref(Game::ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<SetPlayerOperation>(record), 0.0f);
                // The operation raises GameReady itself, so going on to the raise below would
                // announce it twice.
                co_return;
            }
        // Ready only with a player to be ready with: the listeners of GameReady read it.
        if (IGameEvents* events = Game::ServiceRegistry::get_Events(); events && model && model->get_Player())
            events->RaiseGameReady();
        co_return;
    }
    void InstallStatScaling(const std::shared_ptr<IStartupPlayer>&) override {}
    // The current floor's phase: 1 once a floor is in play.
    std::optional<int32_t> CurrentFloorState() override
    {
        IGameModel* model = Game::ServiceRegistry::get_Game();
        // The floor is asked for only once the model has a player; a phase of 0 is still a value,
        // distinct from none.
        FloorState* floor = model && model->get_Player() ? model->get_CurrentFloor() : nullptr;
        return floor ? std::optional<int32_t>(floor->phase) : std::nullopt;
    }
    std::vector<ChoiceEntry> ChoiceEntries() override { return {}; }
    bool PlayerHasFlag(const std::string& name) override
    {
        IGameModel* model = Game::ServiceRegistry::get_Game();
        const Player* player = model ? model->get_Player() : nullptr;
        return player && player->HasFlag(name);
    }
};
} // namespace

// Returns the slot itself, so assigning to the result replaces the operations for later callers; a
// slot set to null gets a new placeholder at the next call.
std::shared_ptr<IStartupOperations>& StartupSeams::Operations()
{
    static std::shared_ptr<IStartupOperations> s_Operations = MakePlaceholder();
    if (!s_Operations)
        s_Operations = MakePlaceholder();
    return s_Operations;
}

std::shared_ptr<IStartupOperations> StartupSeams::MakePlaceholder() { return std::make_shared<PlaceholderOperations>(); }
} // namespace Game::Core
