#pragma once
// The player's status bar: level with its progress bar, three currency amounts
// and a hint line, refreshed every frame unless icons fly to it; a part of it
// shows only while a window is in front; four buttons open windows; a pulse of
// a target by a scale tween on request.
#include <cstdint>

#include "Game/Presentation/Tweens/TimeUtils.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Player;

// Where flying reward icons land: the camera they are flown through and how many are on the way.
class FlyingIconTarget : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Camera> TargetCamera;
    int32_t IconsInFlight = 0;
    bool get_HasIconsInFlight() const { return IconsInFlight > 0; }
};

class PlayerStatusBar : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kPulseScale = 1.5f;
    static constexpr float kPulseStepDuration = 0.1f;
    static constexpr const char* kHintReached = "Level reward ready";

    OrvanEngine::Ref<OrvanEngine::Canvas> canvas;
    OrvanEngine::Ref<OrvanEngine::Component> menuOpenObject;
    OrvanEngine::Ref<OrvanEngine::UI::Text> currencyText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> hintText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> secondCurrencyText;
    OrvanEngine::Ref<OrvanEngine::Component> pulseTarget;
    OrvanEngine::Ref<OrvanEngine::UI::Text> thirdCurrencyText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> levelText;
    OrvanEngine::Ref<OrvanEngine::UI::Image> levelFill;
    // The four buttons, joined to their operations at awake.
    OrvanEngine::Ref<OrvanEngine::UI::Button> popupButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> listOnButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> listOffButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> secondListButton;

    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();
    void Refresh();
    void SetCamera(const OrvanEngine::Ref<OrvanEngine::Camera>& camera);
    void OnTopMenuChanged(OrvanEngine::Ref<OrvanEngine::ScriptObject> previous, OrvanEngine::Ref<OrvanEngine::ScriptObject> next);
    // Ignored while a pulse runs.
    void Pulse(const OrvanEngine::Ref<TweenSequencer>& tweens);
    // The buttons' operations; nothing while the menu manager is busy.
    void ShowPopupContent21();
    void ShowListContent10On();
    void ShowListContent10Off();
    void ShowListContent11();

    const OrvanEngine::Ref<FlyingIconTarget>& get_IconTarget() const { return m_IconTarget; }
    void set_IconTarget(const OrvanEngine::Ref<FlyingIconTarget>& target) { m_IconTarget = target; }
    bool get_IsPulsing() const { return bool(m_PulseRoutine); }

    // The texts of the refresh, from the player's amounts.
    static std::string CurrencyLine(double amount, int64_t threshold);
    static std::string HintLine(double amount, int64_t threshold);

private:
    OrvanEngine::Enumerator PulseRoutine(OrvanEngine::Ref<TweenSequencer> tweens);
    void OpenIfIdle(int32_t menu, int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters);

    OrvanEngine::Ref<OrvanEngine::Coroutine> m_PulseRoutine;
    OrvanEngine::Ref<FlyingIconTarget> m_IconTarget;
};
} // namespace Game
