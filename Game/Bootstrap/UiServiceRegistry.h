#pragma once
// The menu-side services' registry: the menu-side event hub, created by the
// menu-side bootstrap's set-up and kept for the rest of the run.
#include <cstdint>
#include <memory>
#include <string>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/Shader.h"

namespace Game
{
class IUiEvents;
class MenuManager;
class MenuDirectory;
}

namespace Game::Ui
{
class RatingPrompt;

// The sprite sheets loaded for the screens, by sheet name.
class ISpriteCache
{
public:
    virtual ~ISpriteCache() = default;
    virtual bool IsSheetLoaded(const std::string& name) = 0;
    virtual void LoadSheet(const std::string& name) = 0;
    virtual void UnloadSheet(const std::string& name, bool flag) = 0;
    // None for an empty name, a sheet not loaded or a sprite the sheet lacks.
    virtual OrvanEngine::Ref<OrvanEngine::Sprite> GetLoadedSprite(const std::string&, const std::string&) { return nullptr; }
};

// The screen fader as the menu manager sees it: a transition waits while it fades.
class IScreenFader
{
public:
    virtual ~IScreenFader() = default;
    virtual bool get_IsFading() const = 0;
};

// The tutorial runner as the menu manager's start-up sees it.
class ITutorialStarter
{
public:
    virtual ~ITutorialStarter() = default;
    virtual void StartGameStart() = 0;
};

// The menu side's input controller (Game/Screens/Widgets/InputController.h).
class InputController;

// The registry's properties that the set-up fills with services later screens
// build (stand-ins until then), and the pools. Their readers take them by property.
#define GAME_UI_SERVICES(X)                                                                                                  \
    X(DebugShortcuts) X(SceneViews) X(MaterialSwapper) X(CharacterViewPool) X(HudMarkerPool) X(HudWorldIconPool)               \
    X(HudProgressPool) X(HudItemButtonPool) X(ItemCellPool) X(ParticlePool) X(FlyingIconPool) X(IndicatorPool) X(SkillCellPool) \
    X(ContentCellPool) X(AbilityCellPool) X(SoundPool) X(HudButtonPool) X(RankingRowPool) X(RewardCellPool) X(CeremonyCellPool) \
    X(UpgradeCellPool) X(OfferCellPool) X(OfferSectionPool) X(PriceTagPool) X(DebugOptionPool) X(PendingRewardCellPool)         \
    X(CharacterCellPool) X(SpareCellPool) X(SpawnCellPool) X(FriendCellPool) X(RunestoneCellPool) X(PerkRowPool) X(AbilitySlotCellPool) X(RivalRowPool) X(RankMilestonePool) X(CharacterVisuals) X(Audio) X(Effects) X(Hud)     \
    X(StandbyOverlay) X(TutorialPlayer) X(OverlayMaterial) X(MainScreenView) X(UnlockHighlights) X(SlidePanel)                \
    X(SecondSlidePanel) X(PriceFormatter) X(WorldLabelCanvas) X(Pointer) X(HighlightOverlay) X(HighlightConfigs) X(ViewPresets) \
    X(FloorMapView) X(SoundMapper) X(TutorialAutoPlayer) X(SpeechBubbles) X(MaterialCopies) X(PlayerStart)

enum class UiService : int32_t
{
#define GAME_UI_SERVICE_MEMBER(Name) Name,
    GAME_UI_SERVICES(GAME_UI_SERVICE_MEMBER)
#undef GAME_UI_SERVICE_MEMBER
    Count
};

// The registry's name of a property.
const char* UiServiceName(UiService service);

struct ServiceRegistry
{
    // A property of the table above: an engine object (a component, a material) or a
    // plain object (a pool, a stand-in service); none before the set-up stored it.
    static OrvanEngine::Ref<OrvanEngine::ScriptObject> GetObject(UiService service);
    static void SetObject(UiService service, OrvanEngine::Ref<OrvanEngine::ScriptObject> value);
    static std::shared_ptr<void> GetShared(UiService service);
    static void SetShared(UiService service, std::shared_ptr<void> value);
    template <class T>
    static std::shared_ptr<T> Get(UiService service)
    {
        return std::static_pointer_cast<T>(GetShared(service));
    }
    // True when either form of the property holds something.
    static bool IsSet(UiService service) { return bool(GetObject(service)) || bool(GetShared(service)); }

    // Null before the menu-side bootstrap stored it.
    static IUiEvents* get_Events();
    static void set_Events(std::shared_ptr<IUiEvents> hub);
    // None until the menu side has one.
    static ISpriteCache* get_SpriteCache();
    static void set_SpriteCache(std::shared_ptr<ISpriteCache> cache);
    // Made by the menu-side bootstrap's set-up; null before.
    static InputController* get_Input();
    static void set_Input(OrvanEngine::Ref<InputController> input);
    // Made and initialised by the menu-side bootstrap's first set-up; null before.
    static RatingPrompt* get_RatingPrompt();
    static void set_RatingPrompt(std::shared_ptr<RatingPrompt> prompt);
    // The menu-side bootstrap component.
    static const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& get_Bootstrap();
    static void set_Bootstrap(OrvanEngine::Ref<OrvanEngine::MonoBehaviour> bootstrap);
    // Set-up step 22; none before and after the teardown.
    static const OrvanEngine::Ref<MenuManager>& get_MenuManager();
    static void set_MenuManager(OrvanEngine::Ref<MenuManager> manager);
    // Set-up step 18.
    static const OrvanEngine::Ref<MenuDirectory>& get_MenuDirectory();
    static void set_MenuDirectory(OrvanEngine::Ref<MenuDirectory> directory);
    // Set-up step 27: put on the graphics of locked or disabled buttons.
    static const OrvanEngine::Ref<OrvanEngine::Material>& get_DisabledMaterial();
    static void set_DisabledMaterial(OrvanEngine::Ref<OrvanEngine::Material> material);
    static IScreenFader* get_ScreenFader();
    static void set_ScreenFader(std::shared_ptr<IScreenFader> fader);
    static ITutorialStarter* get_Tutorial();
    static void set_Tutorial(std::shared_ptr<ITutorialStarter> tutorial);
};
} // namespace Game::Ui
