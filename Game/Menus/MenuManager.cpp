/*
 * Runs the menu windows: it loads them on first request, keeps the open ones as a stack whose last
 * element is in front, and moves between them with coroutines that may span many frames.
 * OpenRoutine and CloseRoutine hold m_IsBusy while they work, and the public requests for them are
 * refused meanwhile. A transition announces its change before touching the front window and
 * reports it when done. Guarded steps a routine and repairs the shared state if it throws, using
 * m_Handling, m_TransitionFrom and m_ChangePending. The preview methods separately keep one
 * character view per slot for display in menus.
 */
#include "Game/Menus/MenuManager.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Menus/CharacterPreviewCamera.h"
#include "Game/Menus/CharacterViewPool.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuIds.h"
#include "Game/Menus/PreviewSubject.h"
#include "Game/Presentation/Effects/MaterialSwapper.h"
#include "Game/Presentation/SceneViews/BlobShadow.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Menus/StubMenus.h"
#include "Game/Screens/Windows/WindowBuilder.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"

namespace Game
{
namespace
{
// A window without a raycaster is left alone. Raycaster and canvas are switched separately so that
// a closing window can stop taking input while it is still drawn.
void SetRaycaster(const OrvanEngine::Ref<CanvasMenuBase>& menu, bool on)
{
    if (const auto& raycaster = menu->get_Raycaster())
        raycaster->set_enabled(on);
}

void SetCanvas(const OrvanEngine::Ref<CanvasMenuBase>& menu, bool on) { Deref(menu->get_Canvas()).set_enabled(on); }
} // namespace

// Runs its body once; the flag is set before any work, so a call that comes back in here returns
// at once. The camera has to exist before the first window loads, because AddMenu hands it on.
void MenuManager::Initialize()
{
    if (m_Initialized)
        return;
    m_Initialized = true;
    // The menu camera renders every window canvas; it starts off and Start turns it on.
    OrvanEngine::Ref<OrvanEngine::GameObject> cameraObject = OrvanEngine::New<OrvanEngine::GameObject>(kCameraName);
    cameraObject->get_transform()->SetParent(get_transform(), false);
    m_UiCamera = cameraObject->AddComponent<OrvanEngine::Camera>();
    m_UiCamera->set_depth(kCameraDepth);
    // Over the scene's camera: it clears only depth and draws only the UI layer.
    m_UiCamera->set_clearFlags(OrvanEngine::CameraClearFlags::Depth);
    // The mask has one bit per layer, so the layer number must be shifted: a layer numbered 3
    // would give 8.
    m_UiCamera->set_cullingMask(1 << kUiLayer);
    m_UiCamera->set_enabled(false);
    // Names and slots are matched by position, so both arrays must keep the same order and the
    // loop bound must equal their length.
    const char* subjectNames[] = {"CharacterPreviewSubject", "PrototypePreviewSubject", "AvatarPreviewSubject"};
    OrvanEngine::Ref<PreviewSubject>* subjects[] = {&m_CharacterPreviewSubject, &m_PrototypePreviewSubject, &m_AvatarPreviewSubject};
    for (size_t i = 0; i < 3; ++i)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(subjectNames[i]);
        go->get_transform()->SetParent(get_transform(), false);
        *subjects[i] = go->AddComponent<PreviewSubject>();
    }
    // The camera that draws a subject into the texture a window shows; off until one does.
    m_CharacterPreview = CharacterPreviewCamera::Load(get_transform(), kUiLayer);
    Deref(m_CharacterPreview->get_Camera()).set_enabled(false);
    // The template material of characters shown in menus: two shares of white and a light direction.
    if (const OrvanEngine::Ref<OrvanEngine::Shader> shader = OrvanEngine::Shader::Find(kPreviewShader))
    {
        // When the shader is not found this material stays null and setup goes on with a warning.
        m_PreviewMaterial = OrvanEngine::New<OrvanEngine::Material>(shader);
        m_PreviewMaterial->SetColor(kPreviewShadowColour, OrvanEngine::Color(kPreviewShadowShare, kPreviewShadowShare, kPreviewShadowShare, kPreviewShadowShare));
        m_PreviewMaterial->SetColor(kPreviewLightColour, OrvanEngine::Color(kPreviewLightShare, kPreviewLightShare, kPreviewLightShare, kPreviewLightShare));
        m_PreviewMaterial->SetVector(kPreviewLightDirection, PreviewLightDirection());
    }
    else
        LogWarning(std::string("Menus: no shader ") + kPreviewShader + " for the preview material");
    // Made before the asset loader check below, so the preview methods have their pool even when
    // no windows are to be loaded.
    m_CharacterViewPool = std::make_shared<CharacterViewPool>(UiConstants::CharacterViewPoolCapacity, get_transform());
    // The windows any screen opens; without an asset loader (a bare test world) none.
    if (!Core::ServiceRegistry::get_AssetLoader())
        return;
    // Filled before the loop, since GetMenu loads nothing that is not on this list. With no asset
    // loader the list stays empty, and GetMenu finds just the windows given to AddMenu.
    m_Unloaded.assign(MenuIds::Windows().begin(), MenuIds::Windows().end());
    // Called for its side effect of loading; the returned window is not needed.
    for (int32_t id : LoadedAtStart())
        GetMenu(id);
}

std::span<const int32_t> MenuManager::LoadedAtStart()
{
    // The other windows' scripts act on their own children, or, subscribed while closed, only
    // while their window is in front: made at its first use, such a window starts as one made
    // here would. Kept here, with the reason:
    // - 14, the hero reveal: its rays turn on real time from the window's making on, and its
    //   first showing draws them where that turning has brought them.
    static constexpr int32_t kLoaded[] = {14};
    // The array is static, so the span is still valid after the return.
    return kLoaded;
}

// Picks the first source that applies: a prefab at the path, then a window made by WindowBuilder,
// then the stub. Returns null if the chosen source fails.
OrvanEngine::Ref<CanvasMenuBase> MenuManager::LoadWindow(const WindowInfo& window)
{
    // A window whose screen has no prefab yet is its stub frame, made here.
    const std::string path = kWindowPathPrefix + std::to_string(window.id);
    OrvanEngine::Ref<CanvasMenuBase> menu;
    // A prefab that exists but fails to load does not fall through to the builder or the stub,
    // because the other branches depend on Exists alone.
    if (ResourceUtil::Exists(path))
        menu = LoadMenu(path);
    else if (!(menu = WindowBuilder::Build(window.id)))
    {
        menu = StubWindow::Build(window.id, window.stacksOnTop, window.hostsContents);
        Log("Menus: window " + std::to_string(window.id) + " is a stub frame");
    }
    // Only a window that was made joins the list. GetMenu has already taken the id off the pending
    // list, so after a failed load later requests for it get null.
    if (menu)
        AddMenu(menu);
    return menu;
}

// Takes the front entry afresh each round instead of iterating, because GetMenu erases from this
// list, and a window being loaded may ask for others and so remove more entries.
void MenuManager::LoadAllMenus()
{
    while (!m_Unloaded.empty())
        GetMenu(m_Unloaded.front().id);
}

// True means no more than that the id is not pending. It is also true for an id that names no
// window and for a window whose loading failed.
bool MenuManager::IsMenuLoaded(int32_t menuId) const
{
    return std::none_of(m_Unloaded.begin(), m_Unloaded.end(), [menuId](const WindowInfo& w) { return w.id == menuId; });
}

// Turns the diagonal (1, 1, 1) by the given angles. Rotation keeps the length, so the result is
// about 1.73 long and not a unit vector. The w of 0 marks a direction, not a point.
OrvanEngine::Vector4 MenuManager::PreviewLightDirection()
{
    const OrvanEngine::Vector3 v = OrvanEngine::Quaternion::Euler(14.8f, 233.5f, 0.0f) * OrvanEngine::Vector3(1, 1, 1);
    return OrvanEngine::Vector4(v.x, v.y, v.z, 0.0f);
}

// Returns true when the slot is empty and the caller has to fill it, false when the present view
// can stay. A slot holding kind 7 is kept for a request of 7; for a request of 9 its view is
// destroyed, the slot is set to null and the result is true.
bool MenuManager::ReplacePreviewView(OrvanEngine::Ref<CharacterView>& view, int32_t kind)
{
    if (!view)
        return true;
    if (view->get_Kind() == kind)
        return false;
    CharacterViewPool& pool = Deref(m_CharacterViewPool.get());
    pool.Detach(view);
    pool.Destroy(view);
    pool.ReleasePrefabs();
    view = nullptr;
    return true;
}

// Common path of the three preview slots. It reuses the slot's view where kind and model fit, and
// otherwise builds a new one, parks it inactive and hands it to the subject. The character may be
// null, for a prototype or an avatar.
void MenuManager::ShowPreview(OrvanEngine::Ref<CharacterView>& slot, const OrvanEngine::Ref<PreviewSubject>& subject, int32_t kind, Character* character,
                              const char* name, const std::string& modelKey)
{
    // A character (or prototype) of the same number but another model needs a view of its own.
    const bool keyed = character != nullptr || !modelKey.empty();
    // A character's own key wins over the one passed in. With neither, the model is not compared
    // and a view of the right kind stays whatever its model.
    const std::string key = character ? SceneViewManager::ModelKey(*character) : modelKey;
    // Kind -1 makes ReplacePreviewView see a mismatch and drop the view. With kind 4 and model A
    // in the slot and kind 4 with model B asked for, the slot becomes -1, which differs from 4, so
    // a new view is built.
    if (keyed && slot && slot->get_Kind() == kind && slot->get_ModelKey() != key)
        slot->set_Kind(-1);
    if (!ReplacePreviewView(slot, kind))
    {
        // The same kind stays; a character's view follows the character asked for.
        if (character && slot->get_Character() != character)
            slot->Setup(character, true);
        // The subject was given this view when the view was made, so it is not set again.
        return;
    }
    // A character's own model: another prototype may share its number.
    const OrvanEngine::Ref<CharacterView> view = Deref(m_CharacterViewPool.get()).Get(kind, key);
    const OrvanEngine::Ref<OrvanEngine::Transform> t = view->get_transform();
    view->get_gameObject()->set_name(name);
    t->SetParent(get_transform(), true);
    // Scale and position are set after the parenting, so they replace whatever values the
    // parenting left.
    t->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    t->set_position(OrvanEngine::Vector3(kPreviewParkX, kPreviewParkY, 0));
    view->Setup(character, true);
    // Drawn with the menu copies of its materials (the template's properties, its own colour and texture).
    if (const std::shared_ptr<MaterialSwapper> swapper = Ui::ServiceRegistry::Get<MaterialSwapper>(Ui::UiService::MaterialSwapper))
        if (const int32_t swapped = swapper->UsePreviewVariants(view->get_gameObject(), view->get_gameObject()->GetComponentInChildren<BlobShadow>(true)); swapped > 0)
            Log(std::string("Menus: the ") + name + " draws " + std::to_string(swapped) + " menu material" + (swapped == 1 ? "" : "s"));
    // Switched off last, once setup and the material change are done. Nothing in this method
    // switches it on again.
    view->get_gameObject()->SetActive(false);
    slot = view;
    Deref(subject).set_CharacterView(view);
}

// The prototype index serves as the kind, and the character itself supplies the model key that
// tells apart prototypes sharing a number.
void MenuManager::ShowCharacterPreview(Character* character)
{
    Character& shown = Deref(character);
    ShowPreview(m_CharacterView, m_CharacterPreviewSubject, shown.get_PrototypeIndex(), &shown, kCharacterViewName);
}

// Passes no model key, so a view of this kind already in the slot is kept even if it was built for
// a particular model.
void MenuManager::ShowPrototypePreview(int32_t kind) { ShowPreview(m_PrototypeView, m_PrototypePreviewSubject, kind, nullptr, kPrototypeViewName); }

void MenuManager::ShowPrototypePreview(const CharacterPrototype& prototype)
{
    ShowPreview(m_PrototypeView, m_PrototypePreviewSubject, prototype.Index, nullptr, kPrototypeViewName, CharacterViewPool::ModelKeyOf(prototype));
}

void MenuManager::ShowAvatarPreview() { ShowPreview(m_AvatarView, m_AvatarPreviewSubject, kAvatarKind, nullptr, kAvatarViewName); }

// Expects an avatar to be shown, since the view is dereferenced before anything else.
void MenuManager::ClearAvatarPreview()
{
    // A second reference is needed because ReplacePreviewView sets m_AvatarView to null, while the
    // view is still needed for the destroy call and the comparison at the end.
    const OrvanEngine::Ref<CharacterView> avatar = m_AvatarView;
    Deref(avatar);
    // Released as a view of another kind would be (destroyed through the pool); one
    // of that very kind is kept there and destroyed here.
    if (!ReplacePreviewView(m_AvatarView, kAvatarReleaseKind))
        OrvanEngine::Object::Destroy(avatar->get_gameObject());
    m_AvatarView = nullptr;
    // The subject is cleared only if it still holds this avatar; a view it was given since then
    // stays.
    if (m_AvatarPreviewSubject && m_AvatarPreviewSubject->get_CharacterView() == avatar)
        m_AvatarPreviewSubject->set_CharacterView(nullptr);
}

// Makes the prefab's object under this manager and returns its window with the canvas off, so it
// is not drawn before it is opened. Both failures log a warning and return null.
OrvanEngine::Ref<CanvasMenuBase> MenuManager::LoadMenu(const std::string& path)
{
    Core::IAssetLoader& loader = Deref(Core::ServiceRegistry::get_AssetLoader());
    OrvanEngine::Ref<OrvanEngine::GameObject> go = loader.Instantiate(path);
    if (!go)
    {
        LogWarning("Menus: no window prefab " + path);
        return nullptr;
    }
    go->get_transform()->SetParent(get_transform(), false);
    OrvanEngine::Ref<CanvasMenuBase> menu = go->GetComponent<CanvasMenuBase>();
    if (!menu)
    {
        LogWarning("Menus: the prefab " + path + " holds no window");
        return nullptr;
    }
    SetCanvas(menu, false);
    return menu;
}

// Parent and canvas are set here as well as in LoadMenu, because built and stub windows do not
// pass through LoadMenu.
void MenuManager::AddMenu(const OrvanEngine::Ref<CanvasMenuBase>& menu)
{
    Deref(menu).get_transform()->SetParent(get_transform(), false);
    SetCanvas(menu, false);
    if (m_UiCamera)
        menu->SetCamera(m_UiCamera);
    // GetMenu stores positions in this list, so windows may be appended but not moved or removed.
    m_Menus.push_back(menu);
    // Before Start the fit is left to Start, which goes over the whole list; a window added later
    // has to be fitted here.
    if (m_Started)
        FitToCamera(menu);
}

// Does nothing for a window without a scaler, before the camera exists, or when this is not the
// manager in the service registry.
void MenuManager::FitToCamera(const OrvanEngine::Ref<CanvasMenuBase>& menu) const
{
    // Every window is laid out for the portrait screen: on one taller than 1242 x 2208 its scaler
    // takes the taller reference, else the wide fit would cut a 1242-unit layout to its middle.
    if (menu->get_CanvasScaler() && m_UiCamera && Ui::ServiceRegistry::get_MenuManager().Get() == this)
        menu->UpdateReferenceResolution();
}

void MenuManager::Start()
{
    Deref(m_UiCamera).set_enabled(true);
    // Set before the loop, so that a window added while the loop runs is fitted by AddMenu too.
    m_Started = true;
    // By index: a window told its camera may ask for another, which then joins the list.
    for (size_t i = 0; i < m_Menus.size(); ++i)
    {
        // Copied rather than referenced: if SetCamera leads to another window being loaded, the
        // list may reallocate and a reference into it would dangle.
        const OrvanEngine::Ref<CanvasMenuBase> menu = m_Menus[i];
        menu->SetCamera(m_UiCamera);
        SetCanvas(menu, false);
        FitToCamera(menu);
    }
    // Comes last, so the tutorial starts with the camera on and the listed windows already set up.
    if (Ui::ITutorialStarter* tutorial = Ui::ServiceRegistry::get_Tutorial())
        tutorial->StartGameStart();
}

// Every handler added here needs its counterpart in OnDisable, bound to the same method and
// object, or it would stay subscribed. A registry without an event service is skipped.
void MenuManager::OnEnable()
{
    const OrvanEngine::Ref<MenuManager> self = OrvanEngine::RefTo(this);
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->add_GameReady(GameEvent000Handler::Bind<&MenuManager::ReleaseInputLockIfNoMenu>(self));
        events->add_FloorEntered(GameEvent001Handler::Bind<&MenuManager::OnFloorEntered>(self));
    }
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
        ui->add_MenuChanging(MenuChangedHandler::Bind<&MenuManager::OnMenuTransition>(self));
}

void MenuManager::OnDisable()
{
    const OrvanEngine::Ref<MenuManager> self = OrvanEngine::RefTo(this);
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->remove_GameReady(GameEvent000Handler::Bind<&MenuManager::ReleaseInputLockIfNoMenu>(self));
        events->remove_FloorEntered(GameEvent001Handler::Bind<&MenuManager::OnFloorEntered>(self));
    }
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
        ui->remove_MenuChanging(MenuChangedHandler::Bind<&MenuManager::OnMenuTransition>(self));
}

// Frees the input when the game is ready, but leaves the lock alone if a menu is already open.
void MenuManager::ReleaseInputLockIfNoMenu()
{
    if (!m_OpenMenus.empty())
        return;
    if (const OrvanEngine::Ref<GameplayInput> input = ServiceRegistry::get_Input())
        input->SetMenuLock(0);
}

void MenuManager::OnMenuTransition(MenuId, MenuId to)
{
    const int32_t target = static_cast<int32_t>(to);
    const OrvanEngine::Ref<GameplayInput> input = ServiceRegistry::get_Input();
    if (!input)
        return;
    // Locks gameplay input for any target except 0, 33 and 34. This is not the same test as
    // MenuIds::IsBaseScreen, which also accepts 23: moving to 23 locks the input. It runs on the
    // announcement, so the lock changes before the new window opens.
    input->SetMenuLock(target == MenuIds::None || target == MenuIds::BaseScreen || target == MenuIds::AugmentTab ? 0 : 1);
}

// Looks in the index, then in the full list, then among the windows not yet loaded. Although
// const, it may load a window and fill the index.
OrvanEngine::Ref<CanvasMenuBase> MenuManager::GetMenu(int32_t menuId) const
{
    // Indexes just the windows added since the last call: with 3 indexed and 5 in the list it
    // visits positions 3 and 4. emplace keeps the first window of an id, which is the one the scan
    // below would find.
    for (; m_IndexedMenus < m_Menus.size(); ++m_IndexedMenus)
        if (const OrvanEngine::Ref<CanvasMenuBase>& menu = m_Menus[m_IndexedMenus])
            m_MenuIndex.emplace(menu->MenuId(), m_IndexedMenus);
    // The indexed window while it lives and still answers the id; else the scan, as before the index.
    if (const auto found = m_MenuIndex.find(menuId); found != m_MenuIndex.end())
        if (const OrvanEngine::Ref<CanvasMenuBase>& menu = m_Menus[found->second]; menu && menu->MenuId() == menuId)
            return menu;
    for (const OrvanEngine::Ref<CanvasMenuBase>& menu : m_Menus)
        if (menu && menu->MenuId() == menuId)
            return menu;
    // Not loaded yet: the first ask loads it, whatever asks (a lookup is how every screen reaches a window).
    const auto pending = std::find_if(m_Unloaded.begin(), m_Unloaded.end(), [menuId](const WindowInfo& w) { return w.id == menuId; });
    if (pending == m_Unloaded.end())
        return nullptr;
    // Copied before the erase, because pending points into the list and is invalid afterwards.
    const WindowInfo window = *pending;
    // Removed before loading, so a lookup of the same id made during the load does not start a
    // second one.
    m_Unloaded.erase(pending);
    const OrvanEngine::Ref<CanvasMenuBase> loaded = const_cast<MenuManager*>(this)->LoadWindow(window);
    // A window that answers to another id is not returned. Asking again cannot load it a second
    // time, as the entry has gone from the list.
    return loaded && loaded->MenuId() == menuId ? loaded : GetMenu(menuId);
}

OrvanEngine::Ref<CanvasMenuBase> MenuManager::GetTopMenu() const { return m_OpenMenus.empty() ? nullptr : m_OpenMenus.back(); }

int32_t MenuManager::GetTopMenuId() const { return m_OpenMenus.empty() ? 0 : m_OpenMenus.back()->MenuId(); }

// A window counts as open only after its OpenRoutine has ended, and no longer counts once its
// closing starts, so this is false during both animations.
bool MenuManager::IsMenuOpen(int32_t menuId) const
{
    return std::any_of(m_OpenMenus.begin(), m_OpenMenus.end(), [menuId](const OrvanEngine::Ref<CanvasMenuBase>& m) { return m->MenuId() == menuId; });
}

void MenuManager::RaiseChanging(int32_t from, int32_t to)
{
    // Set before the event, so if a handler throws, Guarded still knows that a change was
    // announced and has to be finished.
    m_ChangePending = true;
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
        ui->RaiseMenuChanging(MenuId(from), MenuId(to));
}

void MenuManager::RaiseChanged(const OrvanEngine::Ref<CanvasMenuBase>& before, const OrvanEngine::Ref<CanvasMenuBase>& after)
{
    // Cleared before the event, so an exception from a handler does not make Guarded report the
    // same change again.
    m_ChangePending = false;
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
        ui->RaiseMenuChanged(before.Get(), after.Get());
}

bool MenuManager::ScreenFaderIsFading()
{
    const Ui::IScreenFader* fader = Ui::ServiceRegistry::get_ScreenFader();
    return fader && fader->get_IsFading();
}

// A request made during a transition is dropped with a warning and not queued; null tells the
// caller. OpenMenuWhenFree waits instead.
MenuManager::Handle MenuManager::OpenMenu(int32_t menuId, int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters, bool closeCurrent,
                                          bool replaceOverlay, float delay)
{
    if (m_IsBusy)
    {
        LogWarning(kOpenBusyWarning);
        return nullptr;
    }
    return Run(OpenRoutine(menuId, option, std::move(parameters), closeCurrent, replaceOverlay, delay));
}

MenuManager::Handle MenuManager::CloseMenu(bool closeOverlayFirst)
{
    if (m_IsBusy)
    {
        LogWarning(kCloseBusyWarning);
        return nullptr;
    }
    return Run(CloseRoutine(closeOverlayFirst));
}

// Of the requests below, those passed to StartCoroutine directly only wait or go through OpenMenu
// and CloseMenu. Those that change the stack themselves go through Run.
MenuManager::Handle MenuManager::CloseAllMenus() { return StartCoroutine(CloseAllRoutine()); }
MenuManager::Handle MenuManager::CloseAllMenusAtOnce() { return Run(CloseAllAtOnceRoutine()); }
MenuManager::Handle MenuManager::CloseAllAndOpenMenu(int32_t menuId, int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    return StartCoroutine(CloseAllAndOpenRoutine(menuId, option, std::move(parameters)));
}
MenuManager::Handle MenuManager::OpenMenuWhenFree(int32_t menuId, int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    return StartCoroutine(OpenWhenFreeRoutine(menuId, option, std::move(parameters)));
}
MenuManager::Handle MenuManager::WaitWhileTopMenu(int32_t menuId) { return StartCoroutine(WaitWhileTopRoutine(menuId)); }
MenuManager::Handle MenuManager::WaitUntilMenuClosed(int32_t menuId) { return StartCoroutine(WaitUntilClosedRoutine(menuId)); }
// Has no busy check, so it can run in the middle of a transition. That is why its routine keeps
// its own record of the window it is closing.
MenuManager::Handle MenuManager::CloseMenusWithId(int32_t menuId, bool immediate) { return Run(CloseWithIdRoutine(menuId, immediate), false); }

// Silent while busy, unlike CloseMenu. With true, an overlay in front goes together with the
// window beneath it.
void MenuManager::CloseTopMenuIfIdle()
{
    if (!m_IsBusy)
        CloseMenu(true);
}

// Steps the routine by hand and passes on what it yields, so an exception ends the routine without
// leaving the manager locked. The failure is carried out of the handlers in a flag, and both kinds
// of exception share the clean-up below.
OrvanEngine::Enumerator MenuManager::Guarded(OrvanEngine::Enumerator transition, bool isTransition)
{
    for (;;)
    {
        bool more = false;
        bool failed = false;
        try
        {
            more = transition->MoveNext();
        }
        catch (const OrvanEngine::ScriptException& e)
        {
            OrvanEngine::Debug::LogException(e.Object(), OrvanEngine::RefTo<OrvanEngine::Object>(this));
            failed = true;
        }
        catch (const std::exception& e)
        {
            OrvanEngine::Debug::LogException(e, OrvanEngine::RefTo<OrvanEngine::Object>(this));
            failed = true;
        }
        if (failed && !isTransition)
        {
            // Closing by id may overlap a transition, so its failure hides just its own window and
            // leaves m_IsBusy and m_Handling to their owner.
            if (m_ClosingById)
            {
                SetRaycaster(m_ClosingById, false);
                SetCanvas(m_ClosingById, false);
            }
            m_ClosingById = nullptr;
            co_return;
        }
        if (failed)
        {
            // The window whose routine failed is shown only when it made it onto the stack.
            if (m_Handling && std::find(m_OpenMenus.begin(), m_OpenMenus.end(), m_Handling) == m_OpenMenus.end())
            {
                SetRaycaster(m_Handling, false);
                SetCanvas(m_Handling, false);
            }
            // A transition that announced a change, or held the manager busy, ends with
            // event 1 from the front window it began with to the one in front now.
            const bool finish = m_IsBusy || m_ChangePending;
            // Cleared before the event below, so a handler may request another menu straight away.
            m_IsBusy = false;
            m_Handling = nullptr;
            // If window 14 fails while opening over 33, then 14 is hidden, 33 is still on the
            // stack, and the event goes from 33 to 33. Listeners thus get an end for the change
            // they were told about.
            if (finish)
                RaiseChanged(m_TransitionFrom, GetTopMenu());
            co_return;
        }
        if (!more)
            co_return;
        co_yield transition->get_Current();
    }
}

// Closes the front window and does nothing on an empty stack. It raises no menu events; the
// callers do that.
OrvanEngine::Enumerator MenuManager::PopRoutine(bool immediate)
{
    if (m_OpenMenus.empty())
        co_return;
    OrvanEngine::Ref<CanvasMenuBase> window = m_OpenMenus.back();
    // Leaves the stack before its close routine runs, so GetTopMenu already gives the window
    // below, and a failure finds it off the stack and hides it.
    m_OpenMenus.pop_back();
    SetRaycaster(window, false);
    m_Handling = window;
    GAME_RUN_TO_END(window->CloseRoutine(immediate));
    m_Handling = nullptr;
    SetCanvas(window, false);
    // Done after the canvas is off, so the change of order is not seen.
    RestoreOrder(window);
}

// Makes sure a window is drawn above the one it opens over. With order 5 over 10 it is raised to
// 11, and with 10 over 10 also to 11, while 12 over 10 is left alone. Nothing happens if there is
// no window below or it is the same window.
void MenuManager::LiftOver(const OrvanEngine::Ref<CanvasMenuBase>& window, const OrvanEngine::Ref<CanvasMenuBase>& below)
{
    const OrvanEngine::Ref<OrvanEngine::Canvas> canvas = window ? window->get_Canvas() : nullptr;
    const OrvanEngine::Ref<OrvanEngine::Canvas> under = below && below != window ? below->get_Canvas() : nullptr;
    if (!canvas || !under || canvas->get_sortingOrder() > under->get_sortingOrder())
        return;
    // Undoes an earlier lift first, so the order recorded next is the window's own and the list
    // holds one entry per window.
    RestoreOrder(window);
    m_LiftedOrders.emplace_back(window, canvas->get_sortingOrder());
    canvas->set_sortingOrder(under->get_sortingOrder() + 1);
}

void MenuManager::RestoreOrder(const OrvanEngine::Ref<CanvasMenuBase>& window)
{
    for (auto it = m_LiftedOrders.begin(); it != m_LiftedOrders.end(); ++it)
        if (it->first == window)
        {
            if (const OrvanEngine::Ref<OrvanEngine::Canvas> canvas = window->get_Canvas())
                canvas->set_sortingOrder(it->second);
            // The erase invalidates the iterator, so the loop has to end here.
            m_LiftedOrders.erase(it);
            return;
        }
}

OrvanEngine::Enumerator MenuManager::PopAllRoutine()
{
    // The count is taken once because the stack shrinks in the loop. With 3 windows, testing
    // against the live size would stop after two pops and leave one open.
    const size_t n = m_OpenMenus.size();
    for (size_t i = 0; i < n; ++i)
        GAME_RUN_TO_END(PopRoutine(true));
}

// Clears the way on the stack, announces the change, removes the window being replaced, then
// prepares, shows and opens the new one. The parameters are taken by value because the coroutine
// outlives the call that made it.
OrvanEngine::Enumerator MenuManager::OpenRoutine(int32_t menuId, int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters, bool closeCurrent,
                                                 bool replaceOverlay, float delay)
{
    m_TransitionFrom = GetTopMenu();
    if (!m_OpenMenus.empty())
    {
        if (closeCurrent)
            GAME_RUN_TO_END(CloseRoutine(true));
        else if (menuId != MenuIds::Overlay)
        {
            // The overlay is closed first, so the test after it sees the window beneath. With 33,
            // 9, 20 open and 9 requested, 20 closes, then the old 9, and 9 opens anew over 33. A
            // request for the overlay itself skips this and is handled further down.
            if (replaceOverlay && GetTopMenuId() == MenuIds::Overlay)
                GAME_RUN_TO_END(CloseRoutine(false));
            if (!m_OpenMenus.empty() && GetTopMenuId() == menuId)
                GAME_RUN_TO_END(CloseRoutine(true));
        }
    }
    // Set after the closes above, because CloseRoutine clears it when it ends. It covers the delay
    // too, so other open and close requests are refused during the wait.
    m_IsBusy = true;
    m_OpeningMenuId = menuId;
    if (delay > 0.0f)
        GAME_RUN_TO_END(WaitSeconds::Create(delay));
    const OrvanEngine::Ref<CanvasMenuBase> window = GetMenu(menuId);
    const bool stacks = window && window->StacksOnTop();
    // Read again here, since the closes and the delay may have changed which window is in front.
    const OrvanEngine::Ref<CanvasMenuBase> previous = GetTopMenu();
    m_TransitionFrom = previous;
    const int32_t previousId = previous ? previous->MenuId() : 0;
    const bool overlayOverOverlay = previousId == MenuIds::Overlay && menuId == MenuIds::Overlay;
    RaiseChanging(previousId, menuId);
    if (replaceOverlay && !overlayOverOverlay && previousId == MenuIds::Overlay)
        GAME_RUN_TO_END(PopRoutine(false));
    // At most one window is popped by this choice. A window that does not stack takes the place of
    // the front one, and those further down stay on the stack.
    if (overlayOverOverlay)
        GAME_RUN_TO_END(PopRoutine(true));
    else if (previous && !stacks)
        GAME_RUN_TO_END(PopRoutine(false));
    if (window && !window->get_IsPrepared())
    {
        m_Handling = window;
        GAME_RUN_TO_END(window->PrepareRoutine(option, parameters));
    }
    // Waits out a running fade, so the window is not switched on during it.
    while (ScreenFaderIsFading())
        co_yield nullptr;
    if (window)
    {
        // Set again because the pops above clear it and an already prepared window skips the block
        // before.
        m_Handling = window;
        SetCanvas(window, true);
        // The new window is not on the stack yet, so the top is the one it has to cover.
        LiftOver(window, GetTopMenu());
        if (const auto& rect = window->get_RectTransform())
            rect->set_localScale(OrvanEngine::Vector3(1, 1, 1));
        SetRaycaster(window, true);
        if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
            ui->RaiseMenuActivated(MenuId(menuId));
        GAME_RUN_TO_END(window->OpenRoutine(option, parameters));
        // Added only after its opening has ended. Until then a failure finds it off the stack,
        // which is how Guarded knows to hide it.
        m_OpenMenus.push_back(window);
    }
    else
        GAME_RUN_TO_END(PopAllRoutine());
    m_Handling = nullptr;
    while (ScreenFaderIsFading())
        co_yield nullptr;
    // Cleared before the final event, so a handler may open the next menu.
    m_IsBusy = false;
    RaiseChanged(previous, window);
}

// Closes the front window and resumes the one below. With closeOverlayFirst, an overlay in front
// is popped first without an announcement of its own, and the window under it is then closed as
// well.
OrvanEngine::Enumerator MenuManager::CloseRoutine(bool closeOverlayFirst)
{
    m_IsBusy = true;
    m_TransitionFrom = GetTopMenu();
    if (closeOverlayFirst && !m_OpenMenus.empty() && GetTopMenuId() == MenuIds::Overlay)
        GAME_RUN_TO_END(PopRoutine(false));
    const OrvanEngine::Ref<CanvasMenuBase> closing = GetTopMenu();
    m_TransitionFrom = closing;
    const int32_t closingId = closing ? closing->MenuId() : 0;
    OrvanEngine::Ref<CanvasMenuBase> next;
    m_OpeningMenuId = 0;
    // Covers one open window and none. With none, the pop does nothing, but both events are still
    // raised, from 0 to 0.
    if (m_OpenMenus.size() < 2)
    {
        RaiseChanging(closingId, 0);
        GAME_RUN_TO_END(PopRoutine(false));
    }
    else
    {
        // The second from the top will be in front afterwards: with 3 open it is index 1. The
        // branch guarantees at least 2, so the unsigned subtraction cannot wrap.
        const int32_t nextId = m_OpenMenus[m_OpenMenus.size() - 2]->MenuId();
        m_OpeningMenuId = nextId;
        RaiseChanging(closingId, nextId);
        GAME_RUN_TO_END(PopRoutine(false));
        // Read after the pop rather than remembered, since the closing may take several frames and
        // the stack may change meanwhile.
        next = GetTopMenu();
        if (next)
            next->OnResumed();
    }
    m_IsBusy = false;
    RaiseChanged(closing, next);
}

OrvanEngine::Enumerator MenuManager::CloseAllRoutine()
{
    while (m_IsBusy)
        co_yield nullptr;
    while (GetTopMenuId() != 0)
    {
        const int32_t before = GetTopMenuId();
        // The depth is compared as well as the id, because two stacked windows may share an id and
        // the front would then look unchanged after a successful close.
        const size_t depth = m_OpenMenus.size();
        Handle h = CloseMenu(false);
        if (h)
            co_yield h;
        else if (GetTopMenuId() == before && m_OpenMenus.size() == depth)
            co_yield nullptr; // refused (or made no change): ask again next frame
    }
}

// Raises one pair of events for the whole stack, where CloseAllRoutine raises a pair for each
// close. The windows are closed with immediate set, and those uncovered on the way are not
// resumed.
OrvanEngine::Enumerator MenuManager::CloseAllAtOnceRoutine()
{
    while (m_IsBusy)
        co_yield nullptr;
    const OrvanEngine::Ref<CanvasMenuBase> front = GetTopMenu();
    m_TransitionFrom = front;
    RaiseChanging(front ? front->MenuId() : 0, 0);
    GAME_RUN_TO_END(PopAllRoutine());
    RaiseChanged(front, nullptr);
}

OrvanEngine::Enumerator MenuManager::CloseAllAndOpenRoutine(int32_t menuId, int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    if (Handle h = StartCoroutine(CloseAllRoutine()))
        co_yield h;
    Log(kCloseAllAndOpenLog + std::to_string(menuId));
    // A request another routine made busy in between is asked again.
    for (;;)
    {
        while (m_IsBusy)
            co_yield nullptr;
        if (Handle h = OpenMenu(menuId, option, parameters, false, true, 0.0f))
            co_yield h;
        break;
    }
}

OrvanEngine::Enumerator MenuManager::OpenWhenFreeRoutine(int32_t menuId, int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    // Waits until no transition runs and the front is 0, 23, 33 or 34. There is no yield between
    // this test and the request, so the request is not refused as busy.
    while (m_IsBusy || !MenuIds::IsBaseScreen(GetTopMenuId()))
        co_yield nullptr;
    if (Handle h = OpenMenu(menuId, option, parameters, false, true, 0.0f))
        co_yield h;
}

OrvanEngine::Enumerator MenuManager::WaitWhileTopRoutine(int32_t menuId)
{
    // The busy test covers the time before an opening window reaches the stack; without it a wait
    // begun then would end too early. The wait also ends when another window covers this one.
    while (m_IsBusy || GetTopMenuId() == menuId)
        co_yield nullptr;
}

OrvanEngine::Enumerator MenuManager::WaitUntilClosedRoutine(int32_t menuId)
{
    // Looks at the whole stack, so unlike WaitWhileTopRoutine it goes on while the window is
    // covered by another.
    while (m_IsBusy || IsMenuOpen(menuId))
        co_yield nullptr;
}

// Closes the windows with this id wherever they are in the stack, without raising menu events or
// touching m_IsBusy. With 33, 9, 10 open and id 9, the stack becomes 33, 10.
OrvanEngine::Enumerator MenuManager::CloseWithIdRoutine(int32_t menuId, bool immediate)
{
    Log(kCloseWithIdLog + std::to_string(menuId));
    std::vector<OrvanEngine::Ref<CanvasMenuBase>> closing;
    std::vector<OrvanEngine::Ref<CanvasMenuBase>> staying;
    for (const OrvanEngine::Ref<CanvasMenuBase>& menu : m_OpenMenus)
        (menu->MenuId() == menuId ? closing : staying).push_back(menu);
    // The stack holds only the staying windows, in their order, before any close routine runs.
    m_OpenMenus = staying;
    // Goes backwards, so the window nearest the front closes first.
    for (auto it = closing.rbegin(); it != closing.rend(); ++it)
    {
        const OrvanEngine::Ref<CanvasMenuBase> window = *it;
        SetRaycaster(window, false);
        // Kept apart from m_Handling, which may belong to a transition running at the same time.
        m_ClosingById = window;
        GAME_RUN_TO_END(window->CloseRoutine(immediate));
        m_ClosingById = nullptr;
        SetCanvas(window, false);
    }
}
} // namespace Game
