/*
 * Wraps the overridable slots of contents and windows in the bookkeeping they share: Awake caches
 * components before the slot runs, and opening and closing a content keep its count. The content's
 * open and close routines pass on what the slot's routine yields, step by step. For windows it
 * also turns the menu camera's aspect into the canvas scaler's reference height, by way of a
 * factor from 0 to 1.
 */
#include "Game/Menus/MenuBase.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Menus/MenuManager.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Layout/CanvasScaler.h"

namespace Game
{
OrvanEngine::Enumerator FinishedRoutine() { co_return; }

void MenuBase::Awake()
{
    m_RectTransform = get_gameObject()->GetComponent<OrvanEngine::RectTransform>();
    OnAwake();
}

void MenuBase::Open(const OrvanEngine::Ref<OrvanEngine::Component>& opener, const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    ++OpenCount;
    Opener = opener;
    OnOpened(parameters);
    // Raised after OnOpened, so listeners find the content already set up; without an opener no
    // event is raised.
    if (opener)
        if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
            events->RaiseMenuShown(opener->get_gameObject().Get());
}

OrvanEngine::Enumerator MenuBase::BeginOpen(const OrvanEngine::Ref<OrvanEngine::Component>& opener, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    // This is no coroutine itself, so the opener is set at the call, before the returned routine
    // is first advanced. OpenCount is left alone here.
    Opener = opener;
    return OnBeginOpenRoutine(std::move(parameters));
}

OrvanEngine::Enumerator MenuBase::OpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    // The routine takes its parameters by value, since a reference could dangle between steps. A
    // slot that returns no routine counts as finished.
    OrvanEngine::Enumerator inner = OnOpenRoutine(std::move(parameters));
    while (inner && inner->MoveNext())
        co_yield inner->get_Current();
}

OrvanEngine::Enumerator MenuBase::CloseRoutine()
{
    OrvanEngine::Enumerator inner = OnCloseRoutine();
    while (inner && inner->MoveNext())
        co_yield inner->get_Current();
}

void MenuBase::Close()
{
    --OpenCount;
    OnClosed();
}

void CanvasMenuBase::Awake()
{
    m_RectTransform = get_gameObject()->GetComponent<OrvanEngine::RectTransform>();
    m_Canvas = get_gameObject()->GetComponent<OrvanEngine::Canvas>();
    m_Raycaster = get_gameObject()->GetComponent<OrvanEngine::UI::GraphicRaycaster>();
    Deref(m_Raycaster).set_enabled(false);
    m_CanvasScaler = get_gameObject()->GetComponent<OrvanEngine::UI::CanvasScaler>();
    OnAwake();
}

void CanvasMenuBase::Update()
{
    if (Deref(m_Canvas).get_enabled())
        OnUpdate(OrvanEngine::Time::get_deltaTime());
}

void CanvasMenuBase::SetCamera(const OrvanEngine::Ref<OrvanEngine::Camera>& camera)
{
    Deref(m_Canvas).set_worldCamera(camera);
    OnCameraAssigned();
}

int32_t CanvasMenuBase::ShownContentId() const
{
    const OrvanEngine::Ref<MenuBase> content = CurrentContent();
    return content ? content->MenuId() : 0;
}

float CanvasMenuBase::MenuAspectFactor(float aspect)
{
    constexpr float tall = kReferenceWidth / kTallReferenceHeight;
    constexpr float wide = kReferenceWidth / kWideReferenceHeight;
    // A non-number aspect (a camera without a rectangle) counts as the tall screen.
    if (!(aspect >= tall))
        return 0.0f;
    if (aspect >= wide)
        return 1.0f;
    // Linear between the limits, about 0.4865 and 0.5625: an aspect of 0.5 gives 0.0135 / 0.0760,
    // about 0.18.
    return (aspect - tall) / (wide - tall);
}

float CanvasMenuBase::ReferenceHeightForAspect(float aspect)
{
    const float t = MenuAspectFactor(aspect);
    // The difference is negative, so a wider screen gets a smaller height: a factor of 0.18 gives
    // 2553 - 0.18 * 345, about 2491.
    return kTallReferenceHeight + t * (kWideReferenceHeight - kTallReferenceHeight);
}

void CanvasMenuBase::UpdateReferenceResolution()
{
    MenuManager& manager = Deref(Ui::ServiceRegistry::get_MenuManager().Get());
    const float aspect = Deref(manager.get_UiCamera()).get_aspect();
    Deref(m_CanvasScaler).set_referenceResolution(OrvanEngine::Vector2(kReferenceWidth, ReferenceHeightForAspect(aspect)));
}
} // namespace Game
