#include "Game/CoreServices/CoreServiceRegistry.h"

#include "Game/Base/Errors.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreEvents.h"
#include "ScriptApi/Application.h"
#include "Game/Utilities/Localization/TextLocalizer.h"

namespace Game::Core
{
namespace
{
struct CoreEntries
{
    std::shared_ptr<ICoreEvents> events;
    std::shared_ptr<TextLocalizer> localizer;
    OrvanEngine::WeakRef<OrvanEngine::MonoBehaviour> bootstrapObject;
    IAppBootstrap* bootstrap = nullptr;
};
CoreEntries& Entries()
{
    // Never destroyed: readers may run while the process exits.
    static CoreEntries* entries = new CoreEntries();
    return *entries;
}
} // namespace

namespace
{
GameConfig& CurrentGameConfig()
{
    if (OrvanEngine::Application::get_isPlaying())
        return Deref(ConfigProvider::Current().get_Config().get());
    // Outside play mode: the built-in copy, loaded once.
    static std::shared_ptr<GameConfig> s_OutsidePlay;
    if (!s_OutsidePlay)
        s_OutsidePlay = std::make_shared<GameConfig>(GameConfig::Load());
    return *s_OutsidePlay;
}
} // namespace

BalanceConfig& ServiceRegistry::get_Balance() { return CurrentGameConfig().Balance; }
AreaLayouts& ServiceRegistry::get_AreaLayouts() { return CurrentGameConfig().Layouts; }

ICoreEvents* ServiceRegistry::get_Events() { return Entries().events.get(); }
void ServiceRegistry::set_Events(std::shared_ptr<ICoreEvents> hub) { Entries().events = std::move(hub); }
TextLocalizer* ServiceRegistry::get_Localizer() { return Entries().localizer.get(); }
void ServiceRegistry::set_Localizer(std::shared_ptr<TextLocalizer> localizer) { Entries().localizer = std::move(localizer); }

IAppBootstrap* ServiceRegistry::get_AppBootstrap()
{
    CoreEntries& e = Entries();
    return e.bootstrapObject.Lock() ? e.bootstrap : nullptr;
}

void ServiceRegistry::SetAppBootstrap(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& object, IAppBootstrap* bootstrap)
{
    CoreEntries& e = Entries();
    e.bootstrapObject = OrvanEngine::WeakRef<OrvanEngine::MonoBehaviour>(object.Get());
    e.bootstrap = object ? bootstrap : nullptr;
}
} // namespace Game::Core
