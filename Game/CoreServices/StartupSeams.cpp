#include "Game/CoreServices/StartupSeams.h"

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"

namespace Game::Core
{
namespace
{
// A player with nothing pending, no stored language, and a choice already made
// (there is no server session to offer entries yet).
class PlaceholderPlayer final : public IStartupPlayer
{
public:
    void ApplyPendingState() override {}
    NullableText GetStoredLanguage() const override { return std::nullopt; }
    NullableText GetChosenIdentifier() const override { return m_Chosen; }
    void SetChosenIdentifier(const std::string& identifier) override { m_Chosen = identifier; }

private:
    NullableText m_Chosen = std::string("local");
};

class PlaceholderOperations final : public IStartupOperations
{
public:
    std::shared_ptr<IStartupPlayer> LoadOrCreatePlayer() override { return std::make_shared<PlaceholderPlayer>(); }
    OrvanEngine::Enumerator RunPreparation(const std::shared_ptr<IStartupPlayer>&) override { co_return; }
    OrvanEngine::Enumerator RunInstallation(const std::shared_ptr<IStartupPlayer>&) override
    {
        // Ready only with a player to be ready with: the listeners of GameReady read it.
        IGameModel* model = Game::ServiceRegistry::get_Game();
        if (IGameEvents* events = Game::ServiceRegistry::get_Events(); events && model && model->get_Player())
            events->RaiseGameReady();
        co_return;
    }
    void InstallStatScaling(const std::shared_ptr<IStartupPlayer>&) override {}
    std::optional<int32_t> CurrentFloorState() override { return std::nullopt; }
    std::vector<ChoiceEntry> ChoiceEntries() override { return {}; }
    bool PlayerHasFlag(const std::string&) override { return false; }
};
} // namespace

std::shared_ptr<IStartupOperations>& StartupSeams::Operations()
{
    static std::shared_ptr<IStartupOperations> s_Operations = MakePlaceholder();
    if (!s_Operations)
        s_Operations = MakePlaceholder();
    return s_Operations;
}

std::shared_ptr<IStartupOperations> StartupSeams::MakePlaceholder() { return std::make_shared<PlaceholderOperations>(); }
} // namespace Game::Core
