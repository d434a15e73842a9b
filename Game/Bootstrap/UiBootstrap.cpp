#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Rewards/HudBadge.h"
#include "Game/Heroes/AbilitySlotsMenu.h"
#include "Game/Heroes/ItemViews.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Rewards/RewardCellPool.h"
#include "Game/Bootstrap/MenuPoolFactories.h"
#include "Game/Hud/CharacterViews/ViewPresetController.h"
#include "Game/Tutorials/ScreenSupport.h"

#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/RatingPrompt.h"
#include "Game/Bootstrap/UiModePorts.h"
#include "Game/Config/AppSettings.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/Layers.h"
#include "Game/Presentation/Effects/MaterialSwapper.h"
#include "Game/Rewards/FloorRewards.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Screens/Widgets/MaterialFader.h"
#include "Game/Screens/Widgets/SkillPairCell.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/MenuSeams.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Hud/Hud/BuffIconCell.h"
#include "Game/Hud/MainScreen/MainScreenController.h"
#include "Game/Hud/MainScreen/ModeNotice.h"
#include "Game/Hud/MainScreen/SpawnSlotPanel.h"
#include "Game/Screens/Widgets/CharacterSlotCell.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Rewards/LevelMilestone.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Screens/Settings/QuitConfirmation.h"
#include "Game/Screens/Settings/SoundSetting.h"
#include "Game/Screens/SpriteCache.h"
#include "Game/Screens/Windows/WindowFrame.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "Game/Presentation/Effects/EffectsManager.h"
#include "Game/Presentation/Effects/RewardIndicator.h"
#include "Game/Presentation/SceneViews/EquipmentVisuals.h"
#include "ScriptApi/Screen.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Transform.h"

namespace Game::Ui
{
namespace
{
// A plain-object service of a later subsystem, until that subsystem builds it.
struct PlainStandIn
{
};

// The screen fader until it is built: never fading.
struct FaderStandIn final : IScreenFader
{
    bool get_IsFading() const override { return false; }
};

// The tutorial runner until it is built: it counts its starts.
struct TutorialStandIn final : ITutorialStarter
{
    int32_t starts = 0;
    void StartGameStart() override { ++starts; }
};

// The built runner as the registry's starter. Its object may be destroyed before the teardown
// clears the registry (a scene or world torn down first): it is held weakly and asked only while alive.
struct TutorialRunnerLink final : ITutorialStarter
{
    TutorialRunnerLink(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& object, ITutorialStarter* runner) : m_Object(object), m_Runner(runner) {}
    void StartGameStart() override
    {
        if (const OrvanEngine::Ref<OrvanEngine::ScriptObject> alive = m_Object.Lock(); alive)
            m_Runner->StartGameStart();
    }

private:
    OrvanEngine::WeakRef<OrvanEngine::ScriptObject> m_Object;
    ITutorialStarter* m_Runner;
};

// What generic code sees of the menu manager: its lookups, its state and its close.
class ManagerServices final : public IMenuManager, public IMenuNavigation
{
public:
    explicit ManagerServices(OrvanEngine::Ref<MenuManager> manager) : m_Manager(std::move(manager)) {}
    OrvanEngine::Ref<OrvanEngine::Component> GetMenu(int32_t id) override { return m_Manager ? m_Manager->GetMenu(id) : nullptr; }
    bool IsBusy() override { return m_Manager && m_Manager->get_IsBusy(); }
    int32_t GetTopMenuId() override { return m_Manager ? m_Manager->GetTopMenuId() : 0; }
    // The back key's close: a top window takes it as its own back request, so its content and its close control decide.
    void CloseMenu(bool) override
    {
        if (m_Manager)
            WindowFrame::RequestBackOfTop(*m_Manager);
    }
    bool InputEnabled() override
    {
        const InputController* input = ServiceRegistry::get_Input();
        return !input || input->get_InputEnabled();
    }
    void ShowQuitConfirmation() override { Game::QuitConfirmation::Shared().Ask(); }

private:
    OrvanEngine::Ref<MenuManager> m_Manager;
};

// A pool in the bootstrap's list of disposables: a restart empties it.
template <class TPool>
class TypedPoolRegistration final : public Core::IRegistration
{
public:
    explicit TypedPoolRegistration(std::shared_ptr<TPool> pool) : m_Pool(std::move(pool)) {}
    void Dispose() override { Deref(m_Pool.get()).Clear(); }

private:
    std::shared_ptr<TPool> m_Pool;
};
using PoolRegistration = TypedPoolRegistration<CellPool>;

// A pool whose items outlive a restart: nothing to let go of.
class KeptPoolRegistration final : public Core::IRegistration
{
public:
    void Dispose() override {}
};

// The reward cells' pool: every cell destroyed on a restart, the pool kept.
class RewardCellPoolRegistration final : public Core::IRegistration
{
public:
    explicit RewardCellPoolRegistration(std::shared_ptr<RewardCellPool> pool) : m_Pool(std::move(pool)) {}
    void Dispose() override { Deref(m_Pool.get()).Dispose(); }

private:
    std::shared_ptr<RewardCellPool> m_Pool;
};

struct Factories
{
    UiServiceFactories::ComponentFactory components[static_cast<size_t>(UiService::Count)];
    UiServiceFactories::SharedFactory shared[static_cast<size_t>(UiService::Count)];
    UiServiceFactories::PoolFactory pool;
    std::function<void(const std::string&)> rightToLeft;
};

Factories& Table()
{
    static auto* table = new Factories();
    return *table;
}

OrvanEngine::Ref<OrvanEngine::MonoBehaviour> DefaultComponent(UiService property, const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    OrvanEngine::Ref<StandInService> service = GameObjectUtil::CreatePersistentChild<StandInService>(parent);
    service->get_gameObject()->set_name(UiServiceName(property));
    return service;
}

// The HUD prefab through the asset loader; the stand-in made in code while the bundle has none.
OrvanEngine::Ref<OrvanEngine::MonoBehaviour> DefaultHud(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    Core::IAssetLoader* loader = Core::ServiceRegistry::get_AssetLoader();
    if (loader && ResourceUtil::Exists(UiBootstrap::kHudPath))
        go = loader->Instantiate(UiBootstrap::kHudPath);
    if (!go)
    {
        go = OrvanEngine::New<OrvanEngine::GameObject>("Hud");
        go->AddComponent<HudStandIn>();
    }
    go->get_transform()->SetParent(parent, false);
    return go->GetComponent<HudStandIn>();
}

OrvanEngine::Ref<OrvanEngine::MonoBehaviour> MakeComponent(UiService property, const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    const UiServiceFactories::ComponentFactory& f = Table().components[static_cast<size_t>(property)];
    if (f)
        return f(parent);
    if (property == UiService::SceneViews)
        return SceneViewManager::Create(parent);
    if (property == UiService::MainScreenView)
        return MainScreenController::Create(parent);
    if (property == UiService::Effects)
        return EffectsManager::Create(parent);
    if (property == UiService::CharacterVisuals)
        return CharacterVisuals::Create(parent);
    return property == UiService::Hud ? DefaultHud(parent) : DefaultComponent(property, parent);
}

std::shared_ptr<void> MakeShared(UiService property)
{
    const UiServiceFactories::SharedFactory& f = Table().shared[static_cast<size_t>(property)];
    if (f)
        return f();
    if (property == UiService::MaterialSwapper)
        return std::make_shared<MaterialSwapper>();
    return std::make_shared<PlainStandIn>();
}

void StoreComponent(UiService property, const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    ServiceRegistry::SetObject(property, MakeComponent(property, parent));
}

IHudView* Hud() { return dynamic_cast<IHudView*>(ServiceRegistry::GetObject(UiService::Hud).Get()); }
} // namespace

OrvanEngine::Vector2 IHudView::GetRewardTargetPoint(int32_t)
{
    return OrvanEngine::Vector2(OrvanEngine::Screen::get_width() * 0.5f, OrvanEngine::Screen::get_height() * 0.5f);
}

OrvanEngine::Ref<OrvanEngine::GameObject> CellPoolFactory::Create()
{
    if (!m_Prefab)
        m_Prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(m_Path);
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    if (m_Prefab)
        go = OrvanEngine::Object::Instantiate(m_Prefab).As<OrvanEngine::GameObject>();
    if (!go)
    {
        go = OrvanEngine::New<OrvanEngine::GameObject>("StubCell");
        go->AddComponent<StubCell>();
    }
    go->set_name(m_Path + "-" + std::to_string(++m_Made));
    if (m_Layer >= 0)
        go->set_layer(m_Layer);
    if (const OrvanEngine::Ref<OrvanEngine::Transform> root = Core::ServiceRegistry::get_PersistentRoot())
        go->get_transform()->SetParent(root, true);
    go->SetActive(false);
    return go;
}

void CellPoolFactory::Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& item)
{
    if (item)
        item->SetActive(false);
}

void CellPoolFactory::Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& item)
{
    if (item)
        OrvanEngine::Object::Destroy(item);
}

UiServiceFactories::ComponentFactory& UiServiceFactories::Component(UiService property) { return Table().components[static_cast<size_t>(property)]; }
UiServiceFactories::SharedFactory& UiServiceFactories::Shared(UiService property) { return Table().shared[static_cast<size_t>(property)]; }
UiServiceFactories::PoolFactory& UiServiceFactories::Pool() { return Table().pool; }
std::function<void(const std::string&)>& UiServiceFactories::RightToLeftFixer() { return Table().rightToLeft; }
void UiServiceFactories::Reset() { Table() = Factories(); }

// The screens' own cell prefabs; every other pool makes stub cells.
const char* UiPoolCellPath(UiService property)
{
    switch (property)
    {
    case UiService::ItemCellPool: return "Menus/Heroes/InventoryItemCell";
    case UiService::CharacterCellPool: return "Menus/Heroes/CharacterSelectCell";
    case UiService::UpgradeCellPool: return "Menus/Heroes/IconCell";
    case UiService::RunestoneCellPool: return "Menus/Heroes/RunestoneCell";
    case UiService::PerkRowPool: return "Menus/Heroes/PerkRow";
    case UiService::RankingRowPool: return "Menus/Social/RankingRow";
    case UiService::ContentCellPool: return "Menus/Social/AchievementRow";
    case UiService::RivalRowPool: return "Menus/Social/RivalRow";
    case UiService::FriendCellPool: return "Menus/Social/FriendCell";
    case UiService::RankMilestonePool: return "Menus/Social/RankMilestoneCell";
    case UiService::DebugOptionPool: return "Menus/Social/ItemCatalogRow";
    case UiService::OfferCellPool: return "Menus/Shop/ShopCell";
    case UiService::OfferSectionPool: return "Menus/Shop/EventRow";
    case UiService::FlyingIconPool: return "Ui/FlyingIcon";
    case UiService::HudItemButtonPool: return "Ui/ItemButton";
    case UiService::IndicatorPool: return RewardIndicator::kPrefabPath;
    default: return UiBootstrap::kCellPath;
    }
}

void UiBootstrap::MakePool(UiService property, int32_t size, bool prewarm)
{
    // Layers of the pools: 0 for the HUD's, 5 for indicators, 12 for the screens' cells.
    const int32_t layer = property == UiService::IndicatorPool ? Core::Layers::Layer05
                          : property == UiService::CharacterViewPool ? Core::Layers::Layer03
                          : static_cast<int32_t>(property) >= static_cast<int32_t>(UiService::SkillCellPool) && property != UiService::SoundPool
                              ? Core::Layers::Layer12
                              : Core::Layers::Layer00;
    // The particle effects shared by the whole run, keyed by effect kind and made ahead to the pool table's
    // sizes: the effects manager plays its shared kinds from here. A restart keeps them (the manager gives
    // back every instance as it goes).
    if (property == UiService::ParticlePool)
    {
        auto pool = EffectInstanceTracker::MakePool(std::make_shared<ParticleObjectFactory>(Core::ServiceRegistry::get_PersistentRoot()),
                                                    EffectsManager::SharedPoolSizes());
        ServiceRegistry::SetShared(property, pool);
        Registrations.push_back(std::make_shared<KeptPoolRegistration>());
        return;
    }
    // The skill-pair rows are cells of their own type.
    if (property == UiService::SkillCellPool)
    {
        auto pool = std::make_shared<SkillPairCellPool>(std::make_shared<SkillPairCellFactory>(SkillPairCell::kPrefabPath, layer), size, PoolGrowth::AddOne, prewarm);
        ServiceRegistry::SetShared(property, pool);
        Registrations.push_back(std::make_shared<TypedPoolRegistration<SkillPairCellPool>>(std::move(pool)));
        return;
    }
    // Window 1's toggle cells are reset (group, listeners, size) when they come back.
    // Window 1's slot cells stop listening and drop their callback.
    using Factory = IPoolFactory<OrvanEngine::Ref<OrvanEngine::GameObject>>;
    // The spawn slot cells come from their own prefab, each with its cell; the roster's cells each carry their slot cell.
    const std::shared_ptr<Factory> factory =
        property == UiService::AbilityCellPool       ? std::shared_ptr<Factory>(std::make_shared<AbilityToggleCellFactory>(AbilityToggleCell::kPrefabPath, layer))
        : property == UiService::AbilitySlotCellPool ? std::shared_ptr<Factory>(std::make_shared<AbilitySlotCellFactory>(AbilitySlotCell::kPrefabPath, layer))
        : property == UiService::SpawnCellPool       ? std::shared_ptr<Factory>(std::make_shared<SpawnSlotCellFactory>(layer))
        : property == UiService::CharacterCellPool   ? std::shared_ptr<Factory>(std::make_shared<CharacterSlotCellFactory>(UiPoolCellPath(property), layer))
                                                     : std::make_shared<CellPoolFactory>(UiPoolCellPath(property), layer);
    std::shared_ptr<CellPool> pool = Table().pool ? Table().pool(property, size, prewarm) : std::make_shared<CellPool>(factory, size, PoolGrowth::AddOne, prewarm);
    ServiceRegistry::SetShared(property, pool);
    Registrations.push_back(std::make_shared<PoolRegistration>(ServiceRegistry::Get<CellPool>(property)));
}

void UiBootstrap::PublishMenuServices()
{
    const OrvanEngine::Ref<MenuManager>& manager = ServiceRegistry::get_MenuManager();
    auto services = std::make_shared<ManagerServices>(manager);
    MenuServices::Manager() = services;
    MenuServices::Navigation() = services;
    MenuServices::Directory() = std::make_shared<MenuDirectoryService>(ServiceRegistry::get_MenuDirectory());
}

OrvanEngine::Enumerator UiBootstrap::SetupRoutine(bool firstStart)
{
    const OrvanEngine::Ref<OrvanEngine::Transform> root = get_CachedTransform() ? get_CachedTransform() : get_transform();
    // 0: the bootstrap, the hub (made once: it and its subscribers stay over a restart), the sprite cache.
    m_Step = 0;
    ServiceRegistry::set_Bootstrap(OrvanEngine::RefTo<OrvanEngine::MonoBehaviour>(this));
    // A restart's gameplay set-up has made a new game hub by now.
    if (get_isActiveAndEnabled())
        JoinGameHub();
    if (!ServiceRegistry::get_Events())
        ServiceRegistry::set_Events(std::make_shared<UiEventHub>());
    // The developer's keys exist only in a build with the developer switch on.
    if (AppSettings::DebugSwitch1)
        StoreComponent(UiService::DebugShortcuts, root);
    // Its sheets beyond the built-in ones are loaded at a screen's first look-up of one of their sprites.
    ServiceRegistry::set_SpriteCache(std::make_shared<SpriteCache>());
    // Goal reward icons and reward item views find their sprites through it.
    PresentationSeams::Sprites() = std::make_shared<RegistrySpriteLookup>();
    // Their amounts read as the reward ceremony labels them.
    PresentationSeams::AmountTexts() = std::make_shared<CeremonyAmountTexts>();
    // The screens need texts: a localiser that has loaded nothing yet loads the device's language.
    if (TextLocalizer* localizer = Core::ServiceRegistry::get_Localizer(); localizer && !localizer->get_IsLoaded())
        localizer->SetLanguage(OrvanEngine::SystemLanguage::Unknown);
    // The survival mode's screens, toasts and feature panel, before the mode is built on GameReady.
    ModeNoticeMenus::Publish(ModePorts::Current());
    UiModePorts::Publish(ModePorts::Current());
    co_yield nullptr;
    m_Step = 1;
    StoreComponent(UiService::SceneViews, root);
    co_yield nullptr;
    m_Step = 2;
    ServiceRegistry::set_Input(InputController::MakeMenuInput(root));
    co_yield nullptr;
    m_Step = 3;
    ServiceRegistry::SetShared(UiService::MaterialSwapper, MakeShared(UiService::MaterialSwapper));
    co_yield nullptr;
    m_Step = 4;
    if (firstStart)
    {
        MakePool(UiService::CharacterViewPool, 1, true);
        co_yield nullptr;
        struct PoolRow
        {
            int32_t step;
            UiService property;
            int32_t size;
            bool prewarm;
        };
        static constexpr PoolRow kPools[] = {
            {6, UiService::HudWorldIconPool, 1, false},
            {7, UiService::HudProgressPool, 12, true},       {8, UiService::HudItemButtonPool, 4, true},
            {8, UiService::ItemCellPool, 32, true},          {9, UiService::ParticlePool, 1, false},
            {10, UiService::FlyingIconPool, 48, true},       {11, UiService::IndicatorPool, 4, true},
            {12, UiService::SkillCellPool, 3, false},        {13, UiService::ContentCellPool, 1, false},
            {14, UiService::AbilityCellPool, 6, false},      {14, UiService::AbilitySlotCellPool, 3, false},
            {15, UiService::SoundPool, 1, false},
            {16, UiService::HudButtonPool, 8, false},        {16, UiService::RankingRowPool, 100, false},
            {17, UiService::CeremonyCellPool, 1, false},
            {17, UiService::UpgradeCellPool, 1, false},      {17, UiService::OfferCellPool, 1, false},
            {17, UiService::OfferSectionPool, 1, false},     {17, UiService::PriceTagPool, 1, false},
            {17, UiService::DebugOptionPool, 1, false},      {17, UiService::PendingRewardCellPool, 1, true},
            {17, UiService::CharacterCellPool, 1, false},    {17, UiService::SpareCellPool, 1, false},
            {17, UiService::SpawnCellPool, 1, false},        {17, UiService::FriendCellPool, 5, false},
            {17, UiService::RunestoneCellPool, 6, false},    {17, UiService::PerkRowPool, 4, false},
            {17, UiService::RivalRowPool, 10, false},        {17, UiService::RankMilestonePool, 3, false},
        };
        for (int32_t step = 5; step <= 17; ++step)
        {
            m_Step = step;
            // The markers put on characters, handed out as markers.
            if (step == 5)
            {
                auto markers = std::make_shared<MarkerPool>(std::make_shared<MarkerPoolFactory>(kMarkerPrefabPath, Core::Layers::Layer00), 1,
                                                            PoolGrowth::AddOne, false);
                ServiceRegistry::SetShared(UiService::HudMarkerPool, markers);
                Registrations.push_back(std::make_shared<TypedPoolRegistration<MarkerPool>>(std::move(markers)));
            }
            for (const PoolRow& row : kPools)
                if (row.step == step)
                    MakePool(row.property, row.size, row.prewarm);
            // The HUD's badges, one a style, on the HUD's layer: the board never waits for one to be made.
            // The reward cells, keyed by cell kind, on the screens' layer.
            if (step == 17)
            {
                std::shared_ptr<RewardCellPool> cells = RewardCells::MakePool(Core::Layers::Layer12);
                ServiceRegistry::SetShared(UiService::RewardCellPool, cells);
                Registrations.push_back(std::make_shared<RewardCellPoolRegistration>(std::move(cells)));
            }
            // The HUD's buff icons, on the HUD's layer.
            if (step == 17 && !Game::Hud::BuffIconPools::Current())
                Game::Hud::BuffIconPools::Current() = Game::Hud::BuffIconPools::Make(Core::Layers::Layer00);
            // The compact item rows and the item cards, on the screens' layer; their factories clear the buttons' listeners.
            if (step == 17)
            {
                ItemViewPools::Make(Core::Layers::Layer12);
                Registrations.push_back(std::make_shared<PoolRegistration>(ItemViewPools::Rows()));
                Registrations.push_back(std::make_shared<PoolRegistration>(ItemViewPools::Cards()));
            }
            if (step == 17 && !HudBadgePool::Current())
                HudBadgePool::Current() = std::make_shared<CellPool>(std::make_shared<CellPoolFactory>(HudBadgePool::kPrefabPath, Core::Layers::Layer00),
                                                                     HudBadgePool::kSize, PoolGrowth::AddOne, true);
            co_yield nullptr;
        }
        m_Step = 18;
    }
    // 18 (in step 4 on a restart): the directory.
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(kDirectoryName);
        go->get_transform()->SetParent(root, false);
        ServiceRegistry::set_MenuDirectory(go->AddComponent<MenuDirectory>());
    }
    co_yield nullptr;
    m_Step = 19;
    StoreComponent(UiService::CharacterVisuals, root);
    co_yield nullptr;
    m_Step = 20;
    StoreComponent(UiService::Audio, root);
    // The game's events become sounds through the audio service just made.
    ServiceRegistry::SetShared(UiService::SoundMapper, MakeShared(UiService::SoundMapper));
    co_yield nullptr;
    m_Step = 21;
    StoreComponent(UiService::Effects, root);
    co_yield nullptr;
    m_Step = 22;
    {
        OrvanEngine::Ref<MenuManager> manager = GameObjectUtil::CreatePersistentChild<MenuManager>(root);
        manager->get_transform()->set_localPosition(OrvanEngine::Vector3(0, 200, 0));
        ServiceRegistry::set_MenuManager(manager);
        PublishMenuServices();
        // Characters shown in menus are drawn with copies that take the manager's template.
        if (const std::shared_ptr<MaterialSwapper> swapper = ServiceRegistry::Get<MaterialSwapper>(UiService::MaterialSwapper))
            swapper->previewTemplate = manager->get_PreviewMaterial();
    }
    co_yield nullptr;
    m_Step = 23;
    {
        StoreComponent(UiService::Hud, root);
        const OrvanEngine::Ref<OrvanEngine::ScriptObject> hud = ServiceRegistry::GetObject(UiService::Hud);
        OrvanEngine::Ref<OrvanEngine::MonoBehaviour> hudComponent = hud.As<OrvanEngine::MonoBehaviour>();
        Deref(hudComponent).get_transform()->set_position(OrvanEngine::Vector3(0, 1000, 0));
        Deref(Hud()).Initialize(Deref(ServiceRegistry::get_MenuManager()).get_UiCamera());
        hudComponent->get_gameObject()->SetActive(true);
    }
    co_yield nullptr;
    m_Step = 24;
    // The curtain covers from here until the launch's completion reveals it.
    if (const OrvanEngine::Ref<MaterialFader> curtain = MaterialFader::MakeScreenFader(root))
        ServiceRegistry::set_ScreenFader(std::shared_ptr<IScreenFader>(std::shared_ptr<void>(), curtain.Get()));
    else
        ServiceRegistry::set_ScreenFader(std::make_shared<FaderStandIn>());
    co_yield nullptr;
    m_Step = 25;
    StoreComponent(UiService::StandbyOverlay, root);
    ServiceRegistry::GetObject(UiService::StandbyOverlay).As<OrvanEngine::MonoBehaviour>()->get_gameObject()->SetActive(false);
    co_yield nullptr;
    m_Step = 26;
    StoreComponent(UiService::TutorialPlayer, root);
    StoreComponent(UiService::TutorialAutoPlayer, root);
    co_yield nullptr;
    m_Step = 27;
    {
        // Made in code where the resources hold none: both are plain materials of the default UI shader.
        OrvanEngine::Ref<OrvanEngine::Material> disabled = OrvanEngine::Resources::Load<OrvanEngine::Material>(kDisabledMaterialPath);
        ServiceRegistry::set_DisabledMaterial(disabled);
        ServiceRegistry::SetObject(UiService::OverlayMaterial, OrvanEngine::Resources::Load<OrvanEngine::Material>(kOverlayMaterialPath));
        // The runner of step 26 when the factory made one (the registry does not own it), else the stand-in.
        const OrvanEngine::Ref<OrvanEngine::ScriptObject> player = ServiceRegistry::GetObject(UiService::TutorialPlayer);
        if (auto* runner = dynamic_cast<ITutorialStarter*>(player.Get()))
        {
            ServiceRegistry::set_Tutorial(std::make_shared<TutorialRunnerLink>(player, runner));
            // The menu manager started (step 22's next frame) before there was a runner to ask.
            runner->StartGameStart();
        }
        else
            ServiceRegistry::set_Tutorial(std::make_shared<TutorialStandIn>());
    }
    co_yield nullptr;
    m_Step = 28;
    StoreComponent(UiService::MainScreenView, root);
    co_yield nullptr;
    m_Step = 29;
    StoreComponent(UiService::UnlockHighlights, root);
    StoreComponent(UiService::SlidePanel, root);
    StoreComponent(UiService::SecondSlidePanel, root);
    ServiceRegistry::SetShared(UiService::PriceFormatter, MakeShared(UiService::PriceFormatter));
    StoreComponent(UiService::WorldLabelCanvas, root);
    StoreComponent(UiService::Pointer, root);
    ServiceRegistry::GetObject(UiService::Pointer).As<OrvanEngine::MonoBehaviour>()->get_transform()->set_position(OrvanEngine::Vector3(1000, 1000, 0));
    if (!ServiceRegistry::get_RatingPrompt())
    {
        auto prompt = std::make_shared<RatingPrompt>();
        prompt->Initialize();
        ServiceRegistry::set_RatingPrompt(std::move(prompt));
    }
    StoreComponent(UiService::HighlightOverlay, root);
    ServiceRegistry::GetObject(UiService::HighlightOverlay).As<OrvanEngine::MonoBehaviour>()->get_transform()->set_position(OrvanEngine::Vector3(1000, 1000, 0));
    ServiceRegistry::SetShared(UiService::HighlightConfigs, MakeShared(UiService::HighlightConfigs));
    ServiceRegistry::SetShared(UiService::ViewPresets, MakeShared(UiService::ViewPresets));
    // Each floor entered is shown in its own view preset.
    if (m_FloorView)
        m_FloorView->Dispose();
    m_FloorView.reset();
    if (auto presets = std::dynamic_pointer_cast<Game::Hud::ViewPresetController>(ModePorts::Current().viewPresets))
        m_FloorView = std::make_shared<FloorViewBinder>(std::move(presets));
    LevelMilestone::Install(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this));
    if (IGameModel* model = Game::ServiceRegistry::get_Game(); model && model->get_Player())
        LevelMilestone::Bind(model->get_Player());
    m_Step = -1;
}

void UiBootstrap::OnTeardown()
{
    ServiceRegistry::set_Bootstrap(nullptr);
    for (UiService s : {UiService::SoundMapper, UiService::DebugShortcuts, UiService::SceneViews, UiService::Audio, UiService::Effects, UiService::Hud, UiService::StandbyOverlay,
                        UiService::TutorialPlayer, UiService::TutorialAutoPlayer, UiService::MainScreenView, UiService::MaterialSwapper, UiService::CharacterVisuals,
                        UiService::UnlockHighlights, UiService::SlidePanel, UiService::SecondSlidePanel, UiService::PriceFormatter})
    {
        ServiceRegistry::SetObject(s, nullptr);
        ServiceRegistry::SetShared(s, nullptr);
    }
    ServiceRegistry::set_SpriteCache(nullptr);
    if (std::dynamic_pointer_cast<RegistrySpriteLookup>(PresentationSeams::Sprites()))
        PresentationSeams::Sprites() = nullptr;
    if (std::dynamic_pointer_cast<CeremonyAmountTexts>(PresentationSeams::AmountTexts()))
        PresentationSeams::AmountTexts() = nullptr;
    ServiceRegistry::set_MenuDirectory(nullptr);
    ServiceRegistry::set_Input(nullptr);
    ServiceRegistry::set_MenuManager(nullptr);
    ServiceRegistry::set_ScreenFader(nullptr);
    ServiceRegistry::set_DisabledMaterial(nullptr);
    ServiceRegistry::set_Tutorial(nullptr);
    MenuServices::Manager() = nullptr;
    MenuServices::Navigation() = nullptr;
    MenuServices::Directory() = nullptr;
    // A teardown of a set-up that never made the prompt skips its shutdown rather than stopping half-done.
    if (RatingPrompt* prompt = ServiceRegistry::get_RatingPrompt())
        prompt->Shutdown();
    ServiceRegistry::set_RatingPrompt(nullptr);
    ServiceRegistry::SetShared(UiService::ViewPresets, nullptr);
    if (m_FloorView)
        m_FloorView->Dispose();
    m_FloorView.reset();
    LevelMilestone::Clear();
}

void UiBootstrap::JoinGameHub()
{
    if (m_GameHub.Join())
    {
        const OrvanEngine::Ref<UiBootstrap> self = OrvanEngine::RefTo(this);
        IGameEvents* events = Game::ServiceRegistry::get_Events();
        events->add_GameReady(GameEvent000Handler::Bind<&UiBootstrap::OnGameReady>(self));
        events->add_FloorEntered(GameEvent001Handler::Bind<&UiBootstrap::OnFloorEntered>(self));
        events->add_FloorExited(GameEvent004Handler::Bind<&UiBootstrap::OnFloorExited>(self));
    }
    // The started game's player goes to the screen-side support; on a new hub the binder lets the
    // earlier game's player go.
    if (!m_PlayerStart)
        m_PlayerStart = std::make_shared<PlayerStartBinder>(get_gameObject());
    else
        m_PlayerStart->Rejoin();
}

void UiBootstrap::LeaveGameHub()
{
    if (m_GameHub.Leave())
    {
        const OrvanEngine::Ref<UiBootstrap> self = OrvanEngine::RefTo(this);
        IGameEvents* events = Game::ServiceRegistry::get_Events();
        events->remove_GameReady(GameEvent000Handler::Bind<&UiBootstrap::OnGameReady>(self));
        events->remove_FloorEntered(GameEvent001Handler::Bind<&UiBootstrap::OnFloorEntered>(self));
        events->remove_FloorExited(GameEvent004Handler::Bind<&UiBootstrap::OnFloorExited>(self));
    }
    if (m_PlayerStart)
        m_PlayerStart->Dispose();
    m_PlayerStart.reset();
}

void UiBootstrap::OnEnable()
{
    JoinGameHub();
    // A won floor's reward: granted, then shown in the ceremony window.
    FloorRewardFlow::Listen();
}

void UiBootstrap::OnDisable()
{
    LeaveGameHub();
    FloorRewardFlow::Stop();
}

void UiBootstrap::OnGameReady()
{
    // The loaded player: the milestone reads and writes its phase there.
    if (IGameModel* model = Game::ServiceRegistry::get_Game())
        LevelMilestone::Bind(model->get_Player());
    OrvanEngine::RenderSettings::set_fog(false);
    OrvanEngine::RenderSettings::set_ambientLight(OrvanEngine::Color(0.5f, 0.5f, 0.5f, 1.0f));
    OrvanEngine::RenderSettings::set_ambientIntensity(1.0f);
    // The loaded player's sound switch reaches the mix, and each later change of it.
    if (IUiEvents* ui = ServiceRegistry::get_Events())
        SoundSetting::Install(*ui);
    TextLocalizer* localizer = Core::ServiceRegistry::get_Localizer();
    if (!localizer)
        return;
    if (!localizer->get_IsLoaded())
        localizer->SetLanguage(OrvanEngine::SystemLanguage::Unknown);
    if (TextLocalizer::IsArabic(localizer->get_Language()))
        if (const auto& fixer = UiServiceFactories::RightToLeftFixer())
            fixer(kRightToLeftWatched);
}

void UiBootstrap::OnFloorEntered(FloorState* floor)
{
    if (const auto view = ServiceRegistry::GetObject(UiService::FloorMapView).As<OrvanEngine::MonoBehaviour>())
        view->get_gameObject()->SetActive(false);
    if (const auto hud = ServiceRegistry::GetObject(UiService::Hud).As<OrvanEngine::MonoBehaviour>())
        hud->get_gameObject()->SetActive(true);
    if (IHudView* hud = Hud())
        hud->OnFloorEntered(floor);
}

void UiBootstrap::OnFloorExited(FloorState*)
{
    if (const auto view = ServiceRegistry::GetObject(UiService::FloorMapView).As<OrvanEngine::MonoBehaviour>())
        view->get_gameObject()->SetActive(true);
    if (IHudView* hud = Hud())
        hud->RefreshProgress();
}

void RegisterUiBootstrapClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<UiBootstrap>("Ui", "UiBootstrap")
        .Base<Core::CoroutineHost>()
        .Method("OnEnable", &UiBootstrap::OnEnable)
        .Method("OnDisable", &UiBootstrap::OnDisable);
    img.Class<StandInService>("Ui", "StandInService").Base<MonoBehaviour>();
    img.Class<HudStandIn>("Ui", "HudStandIn").Base<MonoBehaviour>();
    img.Class<StubCell>("Ui", "StubCell").Base<MonoBehaviour>();
}
} // namespace Game::Ui
