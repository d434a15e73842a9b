#pragma once
// The two bases of the menus. CanvasMenuBase is a window: its own canvas, scaler
// and raycaster, one window id, opened and closed only by the MenuManager, which
// runs its prepare, open and close routines. MenuBase is a content: a panel a
// window hosts, one instance per content id held by the MenuDirectory. Every
// overridable slot has its default here; the screens only override.
#include <cstdint>
#include <optional>
#include <string>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Vector2.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Layout/CanvasScaler.h"

namespace OrvanEngine
{
class Camera;
} // namespace OrvanEngine

namespace Game
{
// Runs a routine to its end from inside another one: each value it yields is
// handed on, and the caller goes on in the step at which it ends.
#define GAME_RUN_TO_END(routine)                                     \
    for (OrvanEngine::Enumerator game_inner_ = (routine); game_inner_ && game_inner_->MoveNext();) \
    co_yield game_inner_->get_Current()

// A routine that ends on its first advance.
OrvanEngine::Enumerator FinishedRoutine();

class MenuBase : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kDefaultTabLabel = "Tab";

    // The picture of a content's tab: a sprite of a sheet, sized (108 x 108 without a size).
    struct TabSpriteParameters
    {
        std::string SheetName;
        std::string SpriteName;
        std::optional<OrvanEngine::Vector2> SpriteSize;
    };

    OrvanEngine::Ref<OrvanEngine::Component> Opener;
    int32_t OpenCount = 0;

    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_RectTransform() const { return m_RectTransform; }
    void set_RectTransform(OrvanEngine::Ref<OrvanEngine::RectTransform> value) { m_RectTransform = std::move(value); }

    // Engine message: the rectangle cached, then OnAwake.
    void Awake();
    // Engine message: the opener let go. A window holds its content and the content its opener;
    // kept, the two would outlive the destroyed scene together.
    void OnDestroy() { Opener = nullptr; }
    // Counts the open, remembers the opener, OnOpened, then ContentShown with the
    // opener's object when there is an opener.
    void Open(const OrvanEngine::Ref<OrvanEngine::Component>& opener, const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters);
    OrvanEngine::Enumerator BeginOpen(const OrvanEngine::Ref<OrvanEngine::Component>& opener, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters);
    // The inner routine is asked for on the first advance, not here.
    OrvanEngine::Enumerator OpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters);
    OrvanEngine::Enumerator CloseRoutine();
    void Refresh() { OnRefresh(); }
    void Close();

    // The content id: the directory's key.
    virtual int32_t MenuId() const { return 0; }
    virtual bool UsesTabs() const { return false; }
    virtual TabSpriteParameters TabSprite() const { return {}; }
    virtual std::string TabLabel() const { return kDefaultTabLabel; }
    virtual bool ShowsTabBadge() const { return false; }
    virtual bool ShowsTabMarker() const { return false; }
    virtual bool QueryFlag7() const { return true; }
    virtual bool BlocksGameplayInput() const { return true; }
    virtual bool QueryFlag9() const { return false; }
    virtual std::string QueryText10() const { return kDefaultTabLabel; }
    virtual void OnTabSelected(int32_t) {}
    // The title of tab i of a content that uses tabs; empty: no such tab.
    virtual std::string TabTitle(int32_t) const { return {}; }
    // Asked before a tabbed window closes itself: true keeps it open.
    virtual bool KeepsWindowOpen() const { return false; }
    virtual int32_t QueryInt13() const { return 0; }
    virtual int32_t QueryInt14() const { return 0; }
    virtual void OnAwake() {}
    virtual OrvanEngine::Enumerator OnBeginOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>) { return FinishedRoutine(); }
    virtual void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&) {}
    virtual OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>) { return FinishedRoutine(); }
    virtual void OnRefresh() {}
    virtual OrvanEngine::Enumerator OnCloseRoutine() { return FinishedRoutine(); }
    virtual void OnClosed() {}
    // The back key and the window's close control reach the content first; true means handled.
    virtual bool OnBackPressed() { return false; }
    virtual bool OnClosePressed() { return false; }
    virtual bool OnClosePressedWithEvent() { return false; }
    // Show and hide of the content's own object.
    void Show() { get_gameObject()->SetActive(true); }
    void Hide() { get_gameObject()->SetActive(false); }

private:
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_RectTransform;
};

class CanvasMenuBase : public OrvanEngine::MonoBehaviour
{
public:
    // The two reference resolutions the canvas scaler moves between (portrait).
    static constexpr float kReferenceWidth = 1242.0f;
    static constexpr float kWideReferenceHeight = 2208.0f;
    static constexpr float kTallReferenceHeight = 2553.0f;

    const OrvanEngine::Ref<OrvanEngine::UI::GraphicRaycaster>& get_Raycaster() const { return m_Raycaster; }
    void set_Raycaster(OrvanEngine::Ref<OrvanEngine::UI::GraphicRaycaster> value) { m_Raycaster = std::move(value); }
    const OrvanEngine::Ref<OrvanEngine::Canvas>& get_Canvas() const { return m_Canvas; }
    void set_Canvas(OrvanEngine::Ref<OrvanEngine::Canvas> value) { m_Canvas = std::move(value); }
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_RectTransform() const { return m_RectTransform; }
    void set_RectTransform(OrvanEngine::Ref<OrvanEngine::RectTransform> value) { m_RectTransform = std::move(value); }
    bool get_IsPrepared() const { return m_IsPrepared; }
    void set_IsPrepared(bool value) { m_IsPrepared = value; }
    const OrvanEngine::Ref<OrvanEngine::UI::CanvasScaler>& get_CanvasScaler() const { return m_CanvasScaler; }
    void set_CanvasScaler(OrvanEngine::Ref<OrvanEngine::UI::CanvasScaler> value) { m_CanvasScaler = std::move(value); }

    // Engine messages. Awake: the rectangle, canvas and raycaster (a window without a
    // raycaster is the null-reference error), the raycaster off, the scaler, OnAwake.
    void Awake();
    // OnUpdate with the frame's time while the canvas is enabled.
    void Update();
    void SetCamera(const OrvanEngine::Ref<OrvanEngine::Camera>& camera);
    void Resume() { OnResumed(); }
    // The scaler's reference resolution from the menu camera's aspect.
    void UpdateReferenceResolution();
    // The reference height for a camera aspect (width over height).
    static float ReferenceHeightForAspect(float aspect);
    // The menu aspect factor: the aspect clamped to 1242/2553 .. 1242/2208, mapped to 0 .. 1.
    static float MenuAspectFactor(float aspect);

    virtual int32_t MenuId() const { return 0; }
    virtual bool StacksOnTop() const { return false; }
    virtual void OnSlot3() {}
    virtual void OnSlot4() {}
    virtual int32_t ShownContentId() const;
    virtual OrvanEngine::Ref<MenuBase> CurrentContent() const { return nullptr; }
    virtual void OnContentChanged(bool) {}
    virtual void Prepare(int32_t option, const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
    {
        m_IsPrepared = true;
        OnPrepare(option, parameters);
    }
    virtual OrvanEngine::Enumerator PrepareRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject>) { return FinishedRoutine(); }
    virtual OrvanEngine::Enumerator OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject>) { return FinishedRoutine(); }
    virtual OrvanEngine::Enumerator CloseRoutine(bool) { return FinishedRoutine(); }
    virtual void OnPrepare(int32_t, const OrvanEngine::Ref<OrvanEngine::ScriptObject>&) {}
    virtual void OnCameraAssigned() {}
    virtual void OnResumed() {}
    virtual void OnAwake() {}
    virtual void OnUpdate(float) {}
    // The header texts and the close control of a framed window.
    virtual void SetTitle(const std::string&, const std::string&, const std::string&) {}
    virtual void SetCloseButtonVisible(bool) {}
    virtual bool BlocksGameplayInput() const { return true; }

private:
    OrvanEngine::Ref<OrvanEngine::UI::GraphicRaycaster> m_Raycaster;
    OrvanEngine::Ref<OrvanEngine::Canvas> m_Canvas;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_RectTransform;
    bool m_IsPrepared = false;
    OrvanEngine::Ref<OrvanEngine::UI::CanvasScaler> m_CanvasScaler;
};
} // namespace Game
