#pragma once
// A character shown in a window is a view off screen held by one of the menu
// manager's three subjects: the subject follows the view's model, turns it with a
// decaying spin from the last drag, and puts it back when a floor is entered or left.
// The drag forwarder sits on the window's picture and hands its drags on.
#include "Game/Base/Delegate.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/EventSystem/EventData.h"
#include "UILibrary/EventSystem/EventInterfaces.h"

namespace Game
{
class FloorState;

class PreviewSubject : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kTurnPerUnit = -0.35f;
    static constexpr float kMaxTurn = 35.0f;
    static constexpr float kDecay = 0.94f;
    static constexpr float kMinSpin = 0.1f;

    const OrvanEngine::Ref<OrvanEngine::Transform>& get_Transform() const { return m_Transform; }
    static constexpr const char* kLogPrefix = "Preview: ";

    // The character view shown (none: no view); the menu manager sets it.
    const OrvanEngine::Ref<CharacterView>& get_CharacterView() const { return m_CharacterView; }
    void set_CharacterView(OrvanEngine::Ref<CharacterView> view)
    {
        m_CharacterView = std::move(view);
        m_Turned = false;
    }
    void SetCharacterView(OrvanEngine::Ref<CharacterView> view) { set_CharacterView(std::move(view)); }
    // The shown view's model root; none without a view.
    OrvanEngine::Ref<OrvanEngine::Transform> get_ModelRoot() const;
    float get_Spin() const { return m_Spin; }

    void Awake() { m_Transform = get_transform(); }
    void OnEnable();
    void OnDisable();
    void LateUpdate();
    void OnDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData);
    void ResetSpin();
    void OnFloorEvent(FloorState*) { ResetSpin(); }
    // One frame of the spin: the turn applied to the model (0 when none). A spin that
    // comes to rest logs the model's heading.
    float StepSpin();

private:
    OrvanEngine::Enumerator SpinRoutine();
    float m_Spin = 0.0f;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_SpinRoutine;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Transform;
    OrvanEngine::Ref<CharacterView> m_CharacterView;
    bool m_Spinning = false;
    // The model's heading the spin left it at (kept over its animator's pose).
    OrvanEngine::Quaternion m_Turn = OrvanEngine::Quaternion::get_identity();
    bool m_Turned = false;
};

// A tap that was no drag is handed on as a click.
class PreviewDragForwarder : public OrvanEngine::MonoBehaviour, public OrvanEngine::UI::IDragHandler, public OrvanEngine::UI::IPointerClickHandler
{
public:
    using DragHandler = Delegate<void(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&)>;
    using ClickHandler = Delegate<void()>;
    void add_Dragged(const DragHandler& h) { m_Dragged += h; }
    void remove_Dragged(const DragHandler& h) { m_Dragged -= h; }
    void add_Clicked(const ClickHandler& h) { m_Clicked += h; }
    void remove_Clicked(const ClickHandler& h) { m_Clicked -= h; }
    void OnDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;
    void OnPointerClick(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;

private:
    MulticastDelegate<void(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&)> m_Dragged;
    MulticastDelegate<void()> m_Clicked;
};
} // namespace Game
