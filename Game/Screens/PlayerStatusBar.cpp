/*
 * Shows the player's level and currencies by polling: Update calls Refresh, which reads the player
 * through the service registry and writes straight into the labels and the fill image. The button
 * listeners live from Awake to OnDestroy, while the menu-change subscription lives only from
 * OnEnable to OnDisable, so a disabled bar hears no menu changes. The button handlers all go
 * through OpenIfIdle, which asks the menu manager for the window. Pulse runs apart from this as a
 * coroutine, and its stored handle doubles as the flag that one is running.
 */
#include "Game/Screens/PlayerStatusBar.h"

#include <cmath>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Windows/ScrollListMenu.h"
#include "Game/Utilities/CoroutineHelper.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
std::string StatusBarWhole(double amount)
{
    // Infinity and NaN have no integer value, so the cast below would be undefined for them.
    if (!std::isfinite(amount))
        return "0";
    // Rounding is downward, so an amount is never shown higher than it is: 12.9 gives "12", and
    // -0.5 gives "-1" where the cast alone would give "0".
    return std::to_string(static_cast<int64_t>(std::floor(amount)));
}

void StatusBarWrite(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}
} // namespace

void PlayerStatusBar::Awake()
{
    // PulseRoutine scales the transform of whichever object carries the sequencer, so the pulse
    // target itself needs one.
    if (pulseTarget)
        GameObjectUtil::GetOrAddComponent<TweenSequencer>(pulseTarget->get_gameObject());
    m_IconTarget = get_gameObject()->AddComponent<FlyingIconTarget>();
    const OrvanEngine::Ref<PlayerStatusBar> self = OrvanEngine::RefTo(this);
    if (popupButton)
        popupButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &PlayerStatusBar::ShowPopupContent21));
    if (listOnButton)
        listOnButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &PlayerStatusBar::ShowListContent10On));
    if (listOffButton)
        listOffButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &PlayerStatusBar::ShowListContent10Off));
    if (secondListButton)
        secondListButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &PlayerStatusBar::ShowListContent11));
}

void PlayerStatusBar::OnDestroy()
{
    // The actions are built anew here, so removal relies on matching the same object and method.
    // Each button's pairing must stay identical to the one in Awake.
    const OrvanEngine::Ref<PlayerStatusBar> self = OrvanEngine::RefTo(this);
    if (popupButton)
        popupButton->get_onClick()->RemoveListener(OrvanEngine::ScriptAction<>(self, &PlayerStatusBar::ShowPopupContent21));
    if (listOnButton)
        listOnButton->get_onClick()->RemoveListener(OrvanEngine::ScriptAction<>(self, &PlayerStatusBar::ShowListContent10On));
    if (listOffButton)
        listOffButton->get_onClick()->RemoveListener(OrvanEngine::ScriptAction<>(self, &PlayerStatusBar::ShowListContent10Off));
    if (secondListButton)
        secondListButton->get_onClick()->RemoveListener(OrvanEngine::ScriptAction<>(self, &PlayerStatusBar::ShowListContent11));
}

void PlayerStatusBar::OnEnable()
{
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
        ui->add_MenuChanged(UiEventHandler::Bind<&PlayerStatusBar::OnTopMenuChanged>(OrvanEngine::RefTo(this)));
    // Shown at each enable, whatever menu is open; the state is corrected only when the next menu
    // change arrives.
    if (menuOpenObject)
        menuOpenObject->get_gameObject()->SetActive(true);
}

void PlayerStatusBar::OnDisable()
{
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
        ui->remove_MenuChanged(UiEventHandler::Bind<&PlayerStatusBar::OnTopMenuChanged>(OrvanEngine::RefTo(this)));
}

void PlayerStatusBar::Update()
{
    // The whole refresh is held back, level included, so the old amounts stay on screen until the
    // count of icons in flight is back to 0.
    if (m_IconTarget && m_IconTarget->get_HasIconsInFlight())
        return;
    Refresh();
}

// An amount of 1234.7 with a threshold of 2000 gives "1234 / 2000".
std::string PlayerStatusBar::CurrencyLine(double amount, int64_t threshold) { return StatusBarWhole(amount) + " / " + std::to_string(threshold); }

std::string PlayerStatusBar::HintLine(double amount, int64_t threshold)
{
    // An amount equal to the threshold already counts as reached.
    if (amount < static_cast<double>(threshold))
        return "Collect " + std::to_string(0) + " more, " + std::to_string(0) + " to go";
    return kHintReached;
}

void PlayerStatusBar::Refresh()
{
    // Looked up on every refresh rather than kept, so a player replaced in the game model is
    // picked up by the next one.
    IGameModel* game = ServiceRegistry::get_Game();
    Player* player = game ? game->get_Player() : nullptr;
    if (!player)
        return;
    StatusBarWrite(levelText, std::to_string(player->level));
    const double cost = Core::ServiceRegistry::get_Balance().GetExponentialValue(player->level);
    // The upper bound lies below the int64_t maximum of about 9.22e18, so the cast on the next
    // line cannot overflow.
    const bool priced = std::isfinite(cost) && cost > 0 && cost < 9.0e18;
    const int64_t threshold = priced ? static_cast<int64_t>(cost) : 0;
    // Without a level price (no configuration) the bar stays empty rather than not a number.
    if (levelFill)
        levelFill->set_fillAmount(priced ? PlayerRules::GetLevelProgress(*player) : 0.0f);
    // Kind 0 is read once and feeds both the currency line and the hint, so the two agree.
    const double first = player->GetCurrency(static_cast<CurrencyKind>(0));
    StatusBarWrite(currencyText, CurrencyLine(first, threshold));
    StatusBarWrite(hintText, HintLine(first, threshold));
    StatusBarWrite(secondCurrencyText, StatusBarWhole(player->GetCurrency(static_cast<CurrencyKind>(1))));
    StatusBarWrite(thirdCurrencyText, StatusBarWhole(player->GetCurrency(static_cast<CurrencyKind>(2))));
}

void PlayerStatusBar::SetCamera(const OrvanEngine::Ref<OrvanEngine::Camera>& camera)
{
    if (canvas)
        canvas->set_worldCamera(camera);
    // Awake creates the icon target, so a camera set before then reaches only the canvas unless a
    // target was assigned.
    if (m_IconTarget)
        m_IconTarget->TargetCamera = camera;
}

void PlayerStatusBar::OnTopMenuChanged(OrvanEngine::Ref<OrvanEngine::ScriptObject>, OrvanEngine::Ref<OrvanEngine::ScriptObject> next)
{
    if (menuOpenObject)
        menuOpenObject->get_gameObject()->SetActive(bool(next));
}

void PlayerStatusBar::Pulse(const OrvanEngine::Ref<TweenSequencer>& tweens)
{
    // The stored handle blocks overlapping pulses, which would fight over the same scale.
    if (m_PulseRoutine || !tweens)
        return;
    m_PulseRoutine = CoroutineHelper::Start(OrvanEngine::RefTo<OrvanEngine::MonoBehaviour>(this), PulseRoutine(tweens));
}

OrvanEngine::Enumerator PlayerStatusBar::PulseRoutine(OrvanEngine::Ref<TweenSequencer> tweens)
{
    // Earlier tweens may have stopped halfway, so the queue is emptied and the scale put back to 1
    // before the new pulse starts.
    tweens->StopAll();
    const OrvanEngine::Ref<OrvanEngine::Transform> target = tweens->get_transform();
    target->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    // Unscaled time keeps the pulse moving when game time is slowed or paused. The scale goes from
    // 1 to 1.5 and back to 1, at 0.1 seconds a step.
    auto up = std::make_shared<Tween>(target, static_cast<int32_t>(DeltaTimeKind::Unscaled), kPulseStepDuration, 0.0f);
    up->ScaleTo(true, 0, kPulseScale, kPulseScale, kPulseScale);
    auto down = std::make_shared<Tween>(target, static_cast<int32_t>(DeltaTimeKind::Unscaled), kPulseStepDuration, 0.0f);
    down->ScaleTo(true, 0, 1, 1, 1);
    tweens->Enqueue(up);
    tweens->Enqueue(down);
    // The sequencer is tested again after each yield because it can be destroyed during the wait;
    // the loop then ends and the handle is still cleared.
    while (tweens && tweens->get_IsPlaying())
        co_yield nullptr;
    // The handle is the only sign of a running pulse: the next request may start one.
    m_PulseRoutine = nullptr;
}

void PlayerStatusBar::OpenIfIdle(int32_t menu, int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    // A press while the manager is missing or busy is dropped, not queued for later.
    MenuManager* manager = Ui::ServiceRegistry::get_MenuManager().Get();
    if (!manager || manager->get_IsBusy())
        return;
    manager->OpenMenu(menu, option, std::move(parameters), false, true, 0.0f);
}

namespace
{
// Window 20 takes its own parameters; the integer goes to the content inside them.
OrvanEngine::Ref<OrvanEngine::ScriptObject> StatusBarListParameters(int32_t value)
{
    auto parameters = OrvanEngine::New<ScrollListMenu::InputParameters>();
    parameters->ContentParams = OrvanEngine::BoxValue<int32_t>(value);
    return parameters;
}
} // namespace

void PlayerStatusBar::ShowPopupContent21() { OpenIfIdle(10, 21, nullptr); }
// The on and off handlers open the same window with the same option, 20 and 10; only the boxed
// integer, 1 or 0, tells the content which was pressed.
void PlayerStatusBar::ShowListContent10On() { OpenIfIdle(20, 10, StatusBarListParameters(1)); }
void PlayerStatusBar::ShowListContent10Off() { OpenIfIdle(20, 10, StatusBarListParameters(0)); }
void PlayerStatusBar::ShowListContent11() { OpenIfIdle(20, 11, nullptr); }
} // namespace Game
