/*
 * Keeps the menu side's services in static slots that are allocated at first use and never freed.
 * Services listed in the header's table live in two arrays indexed by the enum; the others have a
 * slot of their own, reached through a helper that returns a reference, so a getter and its setter
 * share the same storage. A service inside a slot is still released when a setter replaces it and
 * no other owner remains.
 */
#include "Game/Bootstrap/UiServiceRegistry.h"

#include "Game/Bootstrap/RatingPrompt.h"
#include "Game/Events/UiEvents.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Widgets/InputController.h"

namespace Game::Ui
{
namespace
{
std::shared_ptr<IUiEvents>& Hub()
{
    // Never destroyed: readers may run while the process exits.
    static auto* hub = new std::shared_ptr<IUiEvents>();
    return *hub;
}
std::shared_ptr<ISpriteCache>& Sprites()
{
    static auto* cache = new std::shared_ptr<ISpriteCache>();
    return *cache;
}
OrvanEngine::Ref<InputController>& Input()
{
    static auto* input = new OrvanEngine::Ref<InputController>();
    return *input;
}
std::shared_ptr<RatingPrompt>& Rating()
{
    static auto* prompt = new std::shared_ptr<RatingPrompt>();
    return *prompt;
}
// The type is the key: each T has one slot, so two services of the same type would overwrite each
// other. The disabled material already takes the slot for a material Ref, so a second material
// needs other storage, such as the enum's table.
template <class T>
T& Slot()
{
    static auto* slot = new T();
    return *slot;
}
} // namespace

namespace
{
struct ServiceSlots
{
    OrvanEngine::Ref<OrvanEngine::ScriptObject> objects[static_cast<size_t>(UiService::Count)];
    // The void pointer still destroys its object properly but forgets the type. Get casts without
    // a check, so it must name the very type that was stored.
    std::shared_ptr<void> shared[static_cast<size_t>(UiService::Count)];
};
ServiceSlots& Slots()
{
    static auto* slots = new ServiceSlots();
    return *slots;
}
// Keeps the array access in bounds: Count gives 0, the slot of DebugShortcuts, and so does a
// negative value, which turns into a huge size_t.
size_t Index(UiService service)
{
    const auto i = static_cast<size_t>(service);
    return i < static_cast<size_t>(UiService::Count) ? i : 0;
}
} // namespace

const char* UiServiceName(UiService service)
{
    // Built from the same table as the enum, so the order matches and X(Audio) yields "Audio" at
    // the index of UiService::Audio.
    static const char* const names[] = {
#define GAME_UI_SERVICE_NAME(Name) #Name,
        GAME_UI_SERVICES(GAME_UI_SERVICE_NAME)
#undef GAME_UI_SERVICE_NAME
    };
    return names[Index(service)];
}

OrvanEngine::Ref<OrvanEngine::ScriptObject> ServiceRegistry::GetObject(UiService service) { return Slots().objects[Index(service)]; }
// Leaves the shared form of the same service untouched, so IsSet turns false only once both forms
// are empty.
void ServiceRegistry::SetObject(UiService service, OrvanEngine::Ref<OrvanEngine::ScriptObject> value) { Slots().objects[Index(service)] = std::move(value); }
std::shared_ptr<void> ServiceRegistry::GetShared(UiService service) { return Slots().shared[Index(service)]; }
void ServiceRegistry::SetShared(UiService service, std::shared_ptr<void> value) { Slots().shared[Index(service)] = std::move(value); }

InputController* ServiceRegistry::get_Input() { return Input().Get(); }
void ServiceRegistry::set_Input(OrvanEngine::Ref<InputController> input) { Input() = std::move(input); }
RatingPrompt* ServiceRegistry::get_RatingPrompt() { return Rating().get(); }
void ServiceRegistry::set_RatingPrompt(std::shared_ptr<RatingPrompt> prompt) { Rating() = std::move(prompt); }

ISpriteCache* ServiceRegistry::get_SpriteCache() { return Sprites().get(); }
void ServiceRegistry::set_SpriteCache(std::shared_ptr<ISpriteCache> cache) { Sprites() = std::move(cache); }
IUiEvents* ServiceRegistry::get_Events() { return Hub().get(); }
// Returns the slot itself, not a copy: a reference kept by the caller shows whatever is stored
// later.
const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& ServiceRegistry::get_Bootstrap() { return Slot<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>>(); }
void ServiceRegistry::set_Bootstrap(OrvanEngine::Ref<OrvanEngine::MonoBehaviour> bootstrap) { Slot<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>>() = std::move(bootstrap); }
const OrvanEngine::Ref<MenuManager>& ServiceRegistry::get_MenuManager() { return Slot<OrvanEngine::Ref<MenuManager>>(); }
void ServiceRegistry::set_MenuManager(OrvanEngine::Ref<MenuManager> manager) { Slot<OrvanEngine::Ref<MenuManager>>() = std::move(manager); }
const OrvanEngine::Ref<MenuDirectory>& ServiceRegistry::get_MenuDirectory() { return Slot<OrvanEngine::Ref<MenuDirectory>>(); }
void ServiceRegistry::set_MenuDirectory(OrvanEngine::Ref<MenuDirectory> directory) { Slot<OrvanEngine::Ref<MenuDirectory>>() = std::move(directory); }
const OrvanEngine::Ref<OrvanEngine::Material>& ServiceRegistry::get_DisabledMaterial() { return Slot<OrvanEngine::Ref<OrvanEngine::Material>>(); }
void ServiceRegistry::set_DisabledMaterial(OrvanEngine::Ref<OrvanEngine::Material> material) { Slot<OrvanEngine::Ref<OrvanEngine::Material>>() = std::move(material); }
IScreenFader* ServiceRegistry::get_ScreenFader() { return Slot<std::shared_ptr<IScreenFader>>().get(); }
void ServiceRegistry::set_ScreenFader(std::shared_ptr<IScreenFader> fader) { Slot<std::shared_ptr<IScreenFader>>() = std::move(fader); }
ITutorialStarter* ServiceRegistry::get_Tutorial() { return Slot<std::shared_ptr<ITutorialStarter>>().get(); }
void ServiceRegistry::set_Tutorial(std::shared_ptr<ITutorialStarter> tutorial) { Slot<std::shared_ptr<ITutorialStarter>>() = std::move(tutorial); }
void ServiceRegistry::set_Events(std::shared_ptr<IUiEvents> hub) { Hub() = std::move(hub); }
} // namespace Game::Ui
