#pragma once
// The one component through which the game opens and closes its windows. It keeps
// every window it loaded, the open ones on a stack (the top is in front), and runs
// every transition as a coroutine on itself: while one runs the manager is busy and
// refuses further open and close requests with a warning. Transitions are
// announced on the menu-side hub (events 0, 1 and 3; contents raise 2).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Game/Generic/MenuSeams.h"
#include "Game/Menus/CharacterPreviewCamera.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuIds.h"
#include "Game/Menus/PreviewSubject.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Vector4.h"

namespace Game
{
class PreviewSubject;
class FloorState;
class Character;
class CharacterView;
class CharacterViewPool;
class CharacterPreviewCamera;
class CharacterPrototype;

class MenuManager : public OrvanEngine::MonoBehaviour
{
public:
    using Handle = OrvanEngine::Ref<OrvanEngine::Coroutine>;

    static constexpr const char* kOpenBusyWarning = "Menus: an open request while a transition runs was dropped";
    static constexpr const char* kCloseBusyWarning = "Menus: a close request while a transition runs was dropped";
    static constexpr const char* kCloseAllAndOpenLog = "Menus: all closed, opening ";
    static constexpr const char* kCloseWithIdLog = "Menus: closing every window with id ";
    static constexpr const char* kWindowPathPrefix = "Menus/Window";
    static constexpr const char* kCameraName = "MenuCamera";
    static constexpr float kCameraDepth = 5.0f;
    // The engine's built-in UI layer.
    static constexpr int32_t kUiLayer = 5;
    // The previews: where a new view waits (out of every other camera's sight), the
    // avatar's view kind and the kind the avatar's view is released as.
    static constexpr float kPreviewParkX = 999.0f, kPreviewParkY = 999.0f;
    static constexpr int32_t kAvatarKind = 65;
    static constexpr int32_t kAvatarReleaseKind = 46;
    static constexpr const char* kCharacterViewName = "CharacterPreviewView";
    static constexpr const char* kPrototypeViewName = "PrototypePreviewView";
    static constexpr const char* kAvatarViewName = "AvatarPreviewView";
    // The template material of characters shown in menus.
    static constexpr const char* kPreviewShader = "Game/Preview Default";
    static constexpr const char* kPreviewShadowColour = "_PreviewShadow";
    static constexpr const char* kPreviewLightColour = "_PreviewLight";
    static constexpr const char* kPreviewLightDirection = "_PreviewLightDirection";
    static constexpr float kPreviewShadowShare = 0.4f, kPreviewLightShare = 0.6f;

    // Requests: a coroutine handle, or none when refused (or when the transition
    // ended within the request's own step).
    Handle OpenMenu(int32_t menuId, int32_t option = 0, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters = nullptr, bool closeCurrent = false,
                    bool replaceOverlay = true, float delay = 0.0f);
    Handle CloseMenu(bool closeOverlayFirst);
    Handle CloseAllMenus();
    Handle CloseAllMenusAtOnce();
    Handle CloseAllAndOpenMenu(int32_t menuId, int32_t option = 0, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters = nullptr);
    Handle OpenMenuWhenFree(int32_t menuId, int32_t option = 0, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters = nullptr);
    Handle WaitWhileTopMenu(int32_t menuId);
    Handle WaitUntilMenuClosed(int32_t menuId);
    Handle CloseMenusWithId(int32_t menuId, bool immediate);
    void CloseTopMenuIfIdle();

    OrvanEngine::Ref<CanvasMenuBase> GetMenu(int32_t menuId) const;
    OrvanEngine::Ref<CanvasMenuBase> GetTopMenu() const;
    int32_t GetTopMenuId() const;
    bool IsMenuOpen(int32_t menuId) const;
    // Bottom first.
    const std::vector<OrvanEngine::Ref<CanvasMenuBase>>& get_OpenMenus() const { return m_OpenMenus; }
    const std::vector<OrvanEngine::Ref<CanvasMenuBase>>& get_Menus() const { return m_Menus; }

    bool get_IsBusy() const { return m_IsBusy; }
    void set_IsBusy(bool value) { m_IsBusy = value; }
    int32_t get_OpeningMenuId() const { return m_OpeningMenuId; }
    void set_OpeningMenuId(int32_t value) { m_OpeningMenuId = value; }
    const OrvanEngine::Ref<OrvanEngine::Camera>& get_UiCamera() const { return m_UiCamera; }
    void set_UiCamera(OrvanEngine::Ref<OrvanEngine::Camera> camera) { m_UiCamera = std::move(camera); }
    const OrvanEngine::Ref<PreviewSubject>& get_CharacterPreviewSubject() const { return m_CharacterPreviewSubject; }
    const OrvanEngine::Ref<PreviewSubject>& get_PrototypePreviewSubject() const { return m_PrototypePreviewSubject; }
    const OrvanEngine::Ref<PreviewSubject>& get_AvatarPreviewSubject() const { return m_AvatarPreviewSubject; }
    void set_CharacterPreviewSubject(OrvanEngine::Ref<PreviewSubject> subject) { m_CharacterPreviewSubject = std::move(subject); }
    void set_PrototypePreviewSubject(OrvanEngine::Ref<PreviewSubject> subject) { m_PrototypePreviewSubject = std::move(subject); }
    void set_AvatarPreviewSubject(OrvanEngine::Ref<PreviewSubject> subject) { m_AvatarPreviewSubject = std::move(subject); }
    const OrvanEngine::Ref<OrvanEngine::Material>& get_PreviewMaterial() const { return m_PreviewMaterial; }
    const OrvanEngine::Ref<CharacterPreviewCamera>& get_CharacterPreview() const { return m_CharacterPreview; }
    void set_CharacterPreview(OrvanEngine::Ref<CharacterPreviewCamera> camera) { m_CharacterPreview = std::move(camera); }
    CharacterViewPool* get_CharacterViewPool() const { return m_CharacterViewPool.get(); }

    // Character previews: a view of the kind in the slot's subject, kept when the slot
    // already shows that kind. The character's view is bound to it (a character is
    // required); the others are unbound.
    void ShowCharacterPreview(Character* character);
    void ShowPrototypePreview(int32_t kind);
    // A prototype's own model: a companion shares its number with a hero, so a slot showing
    // another model of the same number gets a new view.
    void ShowPrototypePreview(const CharacterPrototype& prototype);
    void ShowAvatarPreview();
    // Releases the avatar's view and destroys it (an avatar view is required).
    void ClearAvatarPreview();
    // True when the slot needs a new view: none, or one of another kind, which is then
    // detached and destroyed and the pool's models dropped first.
    bool ReplacePreviewView(OrvanEngine::Ref<CharacterView>& view, int32_t kind);
    const OrvanEngine::Ref<CharacterView>& get_CharacterView() const { return m_CharacterView; }
    const OrvanEngine::Ref<CharacterView>& get_PrototypeView() const { return m_PrototypeView; }
    const OrvanEngine::Ref<CharacterView>& get_AvatarView() const { return m_AvatarView; }
    // The white shares and the light direction the preview material carries.
    static OrvanEngine::Vector4 PreviewLightDirection();

    // Engine messages. Awake makes the camera and the preview subjects; a window of the id
    // table is loaded when it is first asked for (GetMenu, an open), those of
    // LoadedAtStart at once.
    void Awake() { Initialize(); }
    void Initialize();
    void Start();
    void OnEnable();
    void OnDisable();

    // A window made elsewhere (a window prefab loaded by the set-up, a test's):
    // parented under the manager, its canvas off, appended to the list.
    void AddMenu(const OrvanEngine::Ref<CanvasMenuBase>& menu);
    // Loads one window prefab through the core asset loader; none (with a warning)
    // when there is no such prefab or it holds no window.
    OrvanEngine::Ref<CanvasMenuBase> LoadMenu(const std::string& path);

    // The windows loaded with the manager rather than at their first use.
    static std::span<const int32_t> LoadedAtStart();
    // Every window of the id table not loaded yet, loaded now (the menu check, tests).
    void LoadAllMenus();
    bool IsMenuLoaded(int32_t menuId) const;

    void ReleaseInputLockIfNoMenu();
    void OnFloorEntered(FloorState*) { CloseTopMenuIfIdle(); }
    void OnMenuTransition(MenuId from, MenuId to);

private:
    OrvanEngine::Enumerator OpenRoutine(int32_t menuId, int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters, bool closeCurrent,
                                        bool replaceOverlay, float delay);
    OrvanEngine::Enumerator CloseRoutine(bool closeOverlayFirst);
    OrvanEngine::Enumerator CloseAllRoutine();
    OrvanEngine::Enumerator CloseAllAtOnceRoutine();
    OrvanEngine::Enumerator CloseAllAndOpenRoutine(int32_t menuId, int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters);
    OrvanEngine::Enumerator OpenWhenFreeRoutine(int32_t menuId, int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters);
    OrvanEngine::Enumerator WaitWhileTopRoutine(int32_t menuId);
    OrvanEngine::Enumerator WaitUntilClosedRoutine(int32_t menuId);
    OrvanEngine::Enumerator CloseWithIdRoutine(int32_t menuId, bool immediate);
    OrvanEngine::Enumerator PopRoutine(bool immediate);
    OrvanEngine::Enumerator PopAllRoutine();
    // Steps a transition: an error inside it (a window's routine included) is logged,
    // the manager made idle again and the transition finished with its event 1,
    // so one faulty window cannot leave every later request refused.
    // A routine that is no transition (closing every window with an id) may run while
    // one is: its error is logged and its window put out of sight, and the running
    // transition's state is left alone.
    OrvanEngine::Enumerator Guarded(OrvanEngine::Enumerator transition, bool isTransition = true);
    Handle Run(OrvanEngine::Enumerator transition, bool isTransition = true) { return StartCoroutine(Guarded(std::move(transition), isTransition)); }
    void RaiseChanging(int32_t from, int32_t to);
    void RaiseChanged(const OrvanEngine::Ref<CanvasMenuBase>& before, const OrvanEngine::Ref<CanvasMenuBase>& after);
    static bool ScreenFaderIsFading();
    // A window opened over another is drawn and touched over it, whatever order its
    // prefab gives its canvas; the order it had comes back when it closes.
    // The model by its key when given (a character's own, or a prototype's), else by the kind.
    void ShowPreview(OrvanEngine::Ref<CharacterView>& slot, const OrvanEngine::Ref<PreviewSubject>& subject, int32_t kind, Character* character,
                     const char* name, const std::string& modelKey = std::string());
    void LiftOver(const OrvanEngine::Ref<CanvasMenuBase>& window, const OrvanEngine::Ref<CanvasMenuBase>& below);
    // The window of an id table entry: its prefab, else the builder's, else a stub frame.
    OrvanEngine::Ref<CanvasMenuBase> LoadWindow(const WindowInfo& window);
    void RestoreOrder(const OrvanEngine::Ref<CanvasMenuBase>& window);

    // Mutable: a lookup loads the window it is the first to ask for.
    mutable std::vector<OrvanEngine::Ref<CanvasMenuBase>> m_Menus;
    // The id table's windows not loaded yet, in table order.
    mutable std::vector<WindowInfo> m_Unloaded;
    // Where each id's first window sits in m_Menus, for the windows indexed so far: GetMenu is asked
    // many times a frame (the tutorial's finder, the HUD), and a scan asks every window its id.
    // The game's window ids are fixed once added; an earlier window that took an id a later indexed
    // one still answers would not be found first.
    mutable std::unordered_map<int32_t, size_t> m_MenuIndex;
    mutable size_t m_IndexedMenus = 0;
    std::vector<std::pair<OrvanEngine::Ref<CanvasMenuBase>, int32_t>> m_LiftedOrders;
    std::vector<OrvanEngine::Ref<CanvasMenuBase>> m_OpenMenus;
    // The window's scaler reference from the menu camera's aspect, once the manager is the registry's.
    void FitToCamera(const OrvanEngine::Ref<CanvasMenuBase>& menu) const;
    OrvanEngine::Ref<OrvanEngine::Camera> m_UiCamera;
    // Start ran: windows added later are fitted to the camera as they come.
    bool m_Started = false;
    OrvanEngine::Ref<PreviewSubject> m_CharacterPreviewSubject;
    OrvanEngine::Ref<PreviewSubject> m_PrototypePreviewSubject;
    OrvanEngine::Ref<PreviewSubject> m_AvatarPreviewSubject;
    OrvanEngine::Ref<CharacterView> m_CharacterView;
    OrvanEngine::Ref<CharacterView> m_PrototypeView;
    OrvanEngine::Ref<CharacterView> m_AvatarView;
    std::shared_ptr<CharacterViewPool> m_CharacterViewPool;
    OrvanEngine::Ref<OrvanEngine::Material> m_PreviewMaterial;
    OrvanEngine::Ref<CharacterPreviewCamera> m_CharacterPreview;
    bool m_IsBusy = false;
    int32_t m_OpeningMenuId = 0;
    // The front window when the running transition began, and the window it handles.
    OrvanEngine::Ref<CanvasMenuBase> m_TransitionFrom;
    OrvanEngine::Ref<CanvasMenuBase> m_Handling;
    // The window the close-with-id routine is closing.
    OrvanEngine::Ref<CanvasMenuBase> m_ClosingById;
    // Event 0 raised and its event 1 not yet.
    bool m_ChangePending = false;
    bool m_Initialized = false;
};
} // namespace Game
