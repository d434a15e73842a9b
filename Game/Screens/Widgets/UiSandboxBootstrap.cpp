/*
 * Builds a small set of services in Awake, then opens one menu and logs its progress. Awake fills
 * the registries in order, since the last step, attaching the UI root, needs both the asset loader
 * and the menu manager. Start launches a coroutine that opens the menu a frame later, and
 * LateUpdate watches the manager, writing a line when its state changes and while a window is in
 * transition. The two static layout helpers stand apart and use none of this state.
 */
#include "Game/Screens/Widgets/UiSandboxBootstrap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/SpriteCache.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Screens/Widgets/PanelTweens.h"
#include "Game/Screens/Windows/ContentWindows.h"
#include "Game/Screens/Windows/WindowFrame.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game
{
void UiSandboxBootstrap::Awake()
{
    const OrvanEngine::Ref<OrvanEngine::Transform> own = get_transform();
    // Core: the hub, the texts in English, the persistent root, the asset loader.
    if (!Core::ServiceRegistry::get_Events())
        Core::ServiceRegistry::set_Events(std::make_shared<CoreEventHub>());
    if (!Core::ServiceRegistry::get_Localizer())
        Core::ServiceRegistry::set_Localizer(std::make_shared<TextLocalizer>());
    // Applies to a localizer that was already registered too, so that one also switches to
    // English.
    Core::ServiceRegistry::get_Localizer()->SetLanguage(OrvanEngine::SystemLanguage::English);
    if (!Core::ServiceRegistry::get_PersistentRoot())
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> persistent = OrvanEngine::New<OrvanEngine::GameObject>(kPersistentRootName);
        Core::ServiceRegistry::set_PersistentRoot(persistent->get_transform());
    }
    if (!Core::ServiceRegistry::get_AssetLoader())
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> loader = OrvanEngine::New<OrvanEngine::GameObject>(kLoaderName);
        loader->get_transform()->SetParent(own, false);
        Core::ServiceRegistry::set_AssetLoader(loader->AddComponent<Core::AssetLoader>());
    }
    // The configuration the level costs come from: the built-in copy when none is current.
    if (!ConfigProvider::Current().get_Config())
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>(GameConfig::Load()));
    // Gameplay: a game model with a player of one character, at the configured level and amounts.
    if (!ServiceRegistry::get_Game())
    {
        auto model = std::make_shared<GameModel>();
        model->player = std::make_shared<Player>();
        Player& player = *model->player;
        player.characters.push_back(std::make_shared<Character>());
        player.level = std::max(1, PlayerLevel);
        const float amounts[] = {Currency0, Currency1, Currency2, Currency3};
        // Amounts that are zero, negative or not finite are skipped, which leaves that currency as
        // the new player has it. The index doubles as the currency kind, 0 to 3.
        for (int32_t i = 0; i < 4; ++i)
            if (std::isfinite(amounts[i]) && amounts[i] > 0)
                player.SetCurrency(static_cast<CurrencyKind>(i), amounts[i]);
        // Registered once the player is filled in. When a model was there before, this block is
        // skipped and the level and currency fields have no effect.
        ServiceRegistry::set_Game(std::shared_ptr<IGameModel>(std::move(model)));
    }
    // Menu side: the hub, the sprite cache, the directory, the manager with its camera, the input.
    if (!Ui::ServiceRegistry::get_Events())
        Ui::ServiceRegistry::set_Events(std::make_shared<UiEventHub>());
    // The cache, directory, manager and input are set without a check, so each run of this method
    // replaces those registered before, unlike the guarded services.
    Ui::ServiceRegistry::set_SpriteCache(std::make_shared<SpriteCache>());
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("MenuDirectory");
        go->get_transform()->SetParent(own, false);
        Ui::ServiceRegistry::set_MenuDirectory(go->AddComponent<MenuDirectory>());
    }
    OrvanEngine::Ref<MenuManager> manager = GameObjectUtil::CreatePersistentChild<MenuManager>(own);
    Ui::ServiceRegistry::set_MenuManager(manager);
    if (const OrvanEngine::Ref<OrvanEngine::Camera>& camera = manager->get_UiCamera())
    {
        camera->set_orthographicSize(kUiCameraSize);
        camera->set_enabled(true);
    }
    Ui::ServiceRegistry::set_Input(Ui::InputController::MakeMenuInput(own));
    AttachUiRoot();
}

void UiSandboxBootstrap::AttachUiRoot()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    const std::string path = UiRootPrefab.IsNullReference() ? std::string() : UiRootPrefab->ToUTF8();
    // An existing root is not made twice: a second call goes straight to the parenting. Without a
    // loader nothing is made and nothing is logged.
    if (!m_UiRoot && !path.empty())
        if (Core::IAssetLoader* loader = Core::ServiceRegistry::get_AssetLoader())
        {
            m_UiRoot = loader->Instantiate(path);
            if (!m_UiRoot)
                LogWarning("UiSandbox: no UI root prefab " + path);
        }
    if (!m_UiRoot || !manager)
        return;
    m_UiRoot->get_transform()->SetParent(manager->get_transform(), false);
}

void UiSandboxBootstrap::Start()
{
    // Written for menu 0 too, which then opens nothing. Menu 12 with option 3 ends the line in "12
    // 3".
    Log(std::string(kReadyLog) + std::to_string(MenuId) + " " + std::to_string(Option));
    if (MenuId != 0)
        StartCoroutine(OpenRoutine());
}

OrvanEngine::Enumerator UiSandboxBootstrap::OpenRoutine()
{
    // A frame later: the directory and the manager made at awake have started by then.
    co_yield nullptr;
    Deref(Ui::ServiceRegistry::get_MenuManager().Get()).OpenMenu(MenuId, Option, nullptr, false, true, 0.0f);
}

void UiSandboxBootstrap::LateUpdate()
{
    MenuManager* manager = Ui::ServiceRegistry::get_MenuManager().Get();
    if (!manager)
        return;
    const OrvanEngine::Ref<CanvasMenuBase> top = manager->GetTopMenu();
    // This string is both the log text and the key for spotting a change. Having no top menu gives
    // content 0.
    const std::string state = "top " + std::to_string(manager->GetTopMenuId()) + " content " + std::to_string(top ? top->ShownContentId() : 0) + " busy " +
                              (manager->get_IsBusy() ? "true" : "false");
    // The frame number stays out of the compared string; with it every frame would count as a
    // change.
    const std::string frame = "UiSandbox: frame " + std::to_string(OrvanEngine::Time::get_frameCount()) + " ";
    if (state != m_LastState)
    {
        m_LastState = state;
        Log(frame + state);
    }
    // The window being opened is not the front one until its transition ends.
    auto* window = dynamic_cast<WindowFrame*>(manager->GetMenu(MenuId).Get());
    // The progress line below is written on every busy frame, but only when the configured menu is
    // a window frame.
    if (!manager->get_IsBusy() || !window)
        return;
    char line[128];
    const float tween = window->get_Tweens() ? window->get_Tweens()->get_AppliedTime() : 0.0f;
    const float dim = window->Dim ? window->Dim->get_AppliedProgress() : 0.0f;
    auto* fading = dynamic_cast<FadingContentWindow*>(window);
    // A window with no panel fader counts as fully faded in, 1, whereas a missing tween or dim
    // reads 0.
    const float panel = fading && fading->PanelFader ? fading->PanelFader->get_AppliedProgress() : 1.0f;
    std::snprintf(line, sizeof line, "panel tween %.5f s dim %.5f panel fade %.5f", tween, dim, panel);
    Log(frame + line);
}

void UiSandboxBootstrap::ClampInsideParent(const OrvanEngine::Ref<OrvanEngine::RectTransform>& rect, const OrvanEngine::Ref<OrvanEngine::RectTransform>& parent,
                                           float marginX, float marginY)
{
    OrvanEngine::RectTransform& r = Deref(rect);
    const OrvanEngine::Rect area = Deref(parent).get_rect();
    // Half the size is kept free on both sides because the bounds below are distances from the
    // parent's centre to the rect's own. They therefore fit a rect anchored and pivoted at the
    // middle.
    const OrvanEngine::Vector2 half = r.get_sizeDelta() * 0.5f;
    const float w = area.get_width();
    const float h = area.get_height();
    const OrvanEngine::Vector2 p = r.get_anchoredPosition();
    // A rect too large for the margins gets the lower bound.
    auto clamp = [](float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); };
    // With a parent 1000 wide, a rect 200 wide and a margin of 10, x may run from -390 to 390, so
    // 450 becomes 390. A rect 1200 wide gives a lower bound of 110 and an upper one of -110, and
    // lands on 110.
    r.set_anchoredPosition(OrvanEngine::Vector2(clamp(p.x, half.x + marginX - w / 2, w / 2 - marginX - half.x),
                                                clamp(p.y, half.y + marginY - h / 2, h / 2 - marginY - half.y)));
}

std::pair<float, float> UiSandboxBootstrap::CenteredScrollPosition(float itemOffset, float contentHeight, float viewportHeight)
{
    const float range = contentHeight - viewportHeight;
    // Not taller than the viewport (or a number that is none): nothing to scroll, the top.
    if (!(range > 0.0f) || !std::isfinite(itemOffset))
        return {1.0f, 1.0f};
    // Content of 1000 in a viewport of 400 leaves a range of 600. An offset of 500 gives (500 -
    // 200) / 600 = 0.5; one of 100 gives 0, the top; one of 900 gives more than 1 and is clamped
    // to the bottom.
    const float t = std::max(itemOffset - viewportHeight / 2.0f, 0.0f) / range;
    // Flipped because the offset grows away from the top, while the normalised position is 1
    // there.
    return {1.0f - std::clamp(t, 0.0f, 1.0f), 1.0f};
}
} // namespace Game
