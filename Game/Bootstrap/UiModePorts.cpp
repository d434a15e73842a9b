/*
 * Fills the slots of a ModePorts that are still empty, for the most part with views that turn each
 * call into a line of the game log, so that a mode can run without built screens. Publish is the
 * entry and makes the objects that the other code here defines. The menus object drives the
 * results view and the stage banner, and the intro views share one HUD object with the HUD slot
 * where they can. Two paths also act on the scene: the camera's field of view is animated, and a
 * collected reward flies to the HUD as an indicator.
 */
#include "Game/Bootstrap/UiModePorts.h"

#include <cstdio>
#include <utility>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Mode/ModeStageTable.h"
#include "Game/Hud/CharacterViews/ViewPresetController.h"
#include "Game/Hud/MainScreen/ModeFeaturePanel.h"
#include "Game/Presentation/Effects/TargetPosition.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Screens/Widgets/CameraFovAnimator.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"

namespace Game::Ui
{
namespace
{
// The comma goes only before a part that follows another, so "reached 5" and then "best 9" give
// "reached 5, best 9".
void Append(std::string& line, const std::string& part) { line += (line.empty() ? "" : ", ") + part; }

// Rounds as printf does: 59.6 with 0 digits gives "60", and 0.5 with 2 digits gives "0.50".
std::string FixedDigits(float value, int digits)
{
    // snprintf stops at 31 characters and the terminator, so a huge value loses its last digits
    // instead of running past the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, static_cast<double>(value));
    return text;
}

// The main camera's field of view eased linearly to the target; the camera is
// looked up each frame, so one that goes meanwhile ends the tween.
class CameraFovTween final : public IGameOperation
{
public:
    CameraFovTween(float from, float to, float seconds) : m_From(from), m_To(to), m_Seconds(seconds) {}
    OrvanEngine::Enumerator Run() override
    {
        // The lambda captures nothing and takes the values as parameters, which are copied into
        // the coroutine's frame. Captures would live in the lambda object, which is gone by the
        // time the coroutine resumes.
        return [](float from, float to, float seconds) -> OrvanEngine::Enumerator {
            // The wait comes before the first change, so nothing moves in the frame the tween
            // starts. From 60 to 40 over 1 s with frames of 0.25 s the camera gets 55, 50, 45 and
            // 40. A duration of zero or less skips the loop and goes straight to the target below.
            for (float elapsed = 0; elapsed < seconds;)
            {
                co_yield nullptr;
                // Unscaled time keeps the tween at its speed when the game's time scale is changed
                // or zero.
                elapsed += OrvanEngine::Time::get_unscaledDeltaTime();
                const OrvanEngine::Ref<OrvanEngine::Camera> camera = OrvanEngine::Camera::get_main();
                if (!camera)
                    co_return;
                camera->set_fieldOfView(OrvanEngine::Mathf::Lerp(from, to, seconds > 0 ? elapsed / seconds : 1.0f));
            }
            // Sets the exact target, since the last frame seldom ends right on the duration.
            if (const OrvanEngine::Ref<OrvanEngine::Camera> camera = OrvanEngine::Camera::get_main())
            {
                camera->set_fieldOfView(to);
                Log(std::string(LoggedIntroViews::kLogPrefix) + "the camera's field of view is " + FixedDigits(to, 0));
            }
        }(m_From, m_To, m_Seconds);
    }

private:
    float m_From, m_To, m_Seconds;
};
} // namespace

LoggedModeHudWidget::Item& LoggedModeHudWidget::ItemAt(int32_t index) { return m_Items[static_cast<size_t>(index)]; }

IModeHudItemView& LoggedModeHudWidget::GetItem(int32_t index)
{
    // ItemAt indexes without a check, and a negative index cast to size_t would become a huge one,
    // so both ends are refused here.
    if (index < 0 || index >= kItemSlots)
        ThrowArgumentOutOfRange("Index was out of range. Must be non-negative and less than the size of the collection.");
    return ItemAt(index);
}

void LoggedModeHudWidget::SetShown(bool shown)
{
    // Forgetting the last told line makes Tell write again on every showing, even if the content
    // is the same as before. On hiding, Tell returns at once and writes nothing.
    m_Shown = shown;
    m_Told.clear();
    Tell();
}

// Builds the widget's whole state as one line from its visible items. With the title Run, a marked
// item "1", a plain item "2" and a bar of counter "3/6" at half, it reads: "Run", sections 1| 2,
// "3/6" at 0.50.
std::string LoggedModeHudWidget::Line() const
{
    std::string sections;
    for (const Item& item : m_Items)
        if (item.visible_)
            sections += (sections.empty() ? "" : " ") + item.text_ + (item.marker_ ? "|" : "");
    std::string line = "\"" + m_Title + "\", sections " + (sections.empty() ? "none" : sections);
    line += m_Bar.visible_ ? ", \"" + m_Bar.counter_ + "\" at " + FixedDigits(m_Bar.progress_, 2) : ", no counter";
    return line;
}

// Writes the line only while the widget is shown and only if it differs from the last one written,
// so it can be called after any change without flooding the log.
void LoggedModeHudWidget::Tell()
{
    if (!m_Shown)
        return;
    std::string line = Line();
    if (line == m_Told)
        return;
    Log(kLogPrefix + line);
    m_Told = std::move(line);
}

void LoggedModeHudWidget::Bar::SetProgress(float progress)
{
    // The line holds two digits of the progress, so a step from 0.501 to 0.502 gives the same text
    // and is not logged.
    progress_ = progress;
    widget_.Tell();
}

void LoggedModeHudWidget::Bar::PlayComplete()
{
    // Bypasses Tell and its comparison, so each completion is logged while the widget is shown,
    // even several in a row.
    if (widget_.m_Shown)
        Log(std::string(kLogPrefix) + "the section's bar plays its completion");
}

void LoggedModeHud::SetButtonFlag(int32_t button, bool on)
{
    m_Buttons[button] = on;
    Log(std::string(kLogPrefix) + "button " + std::to_string(button) + (on ? " on" : " off"));
}

bool LoggedModeHud::ButtonFlag(int32_t button) const
{
    const auto it = m_Buttons.find(button);
    // A button that was never set counts as on. Using find leaves the map without an entry for a
    // button that was merely asked about.
    return it == m_Buttons.end() || it->second;
}

void LoggedModeHud::ApplyButtonSet(bool modeSet)
{
    m_ModeButtons = modeSet;
    Log(std::string(kLogPrefix) + (modeSet ? "the mode's button set" : "the standard button set"));
}

void LoggedModeHud::ShowModeWidgets(bool on)
{
    m_ModeWidgets = on;
    Log(std::string(kLogPrefix) + (on ? "mode widgets shown, standard widgets hidden" : "standard widgets shown, mode widgets hidden"));
    // Comes after the log line above, so the widget's own line follows the announcement of the
    // switch.
    m_Widget.SetShown(on);
}

void LoggedModeHud::AnimateSideButtons(bool shown)
{
    m_SideButtons = shown;
    Log(std::string(kLogPrefix) + (shown ? "side buttons in" : "side buttons out"));
}

void LoggedModeHud::ShowWorldLabel(const std::string& text, float x, float y, float z)
{
    m_Label = text;
    Log(std::string(kLogPrefix) + "label \"" + text + "\" at (" + FixedDigits(x, 1) + ", " + FixedDigits(y, 1) + ", " + FixedDigits(z, 1) + ")");
}

void LoggedIntroViews::AnimateCameraFov(float degrees, float seconds, float delay)
{
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = OrvanEngine::Camera::get_main();
    if (!camera)
    {
        Log(std::string(kLogPrefix) + "no scene camera to turn to " + FixedDigits(degrees, 0) + " degrees");
        return;
    }
    // Read before the delay runs: the linear tween starts from this value even if the field of
    // view changes while it waits.
    const float from = camera->get_fieldOfView();
    Log(std::string(kLogPrefix) + "the camera's field of view from " + FixedDigits(from, 0) + " to " + FixedDigits(degrees, 0) + " over " + ToText(seconds) + " s");
    // The scene camera zooms by its own animator; another main camera by a linear tween.
    if (SceneViewManager* views = SceneViewManager::Current())
        if (const OrvanEngine::Ref<SceneCamera> scene = views->get_SceneCamera(); scene && scene->get_Camera() == camera)
            if (const OrvanEngine::Ref<CameraFovAnimator> zoom = scene->get_FovAnimator())
            {
                // Returning after this keeps the linear tween from writing to the same camera at
                // the same time.
                zoom->AnimateTo(degrees, seconds, delay);
                return;
            }
    Deref(::Game::ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<CameraFovTween>(from, degrees, seconds), delay);
}

OrvanEngine::Enumerator LoggedIntroViews::ScriptedStep(int32_t kind, float duration)
{
    // Steps the wait by hand and passes on what it yields, so "done" is logged only once the wait
    // has run out; a routine dropped earlier never logs it. The kind affects nothing but the text.
    return [](int32_t kind, float duration) -> OrvanEngine::Enumerator {
        Log(std::string(kLogPrefix) + "scripted step " + std::to_string(kind) + " for " + ToText(duration) + " s");
        OrvanEngine::Enumerator wait = WaitSeconds::Create(duration);
        while (wait->MoveNext())
            co_yield wait->get_Current();
        Log(std::string(kLogPrefix) + "scripted step " + std::to_string(kind) + " done");
    }(kind, duration);
}

// This and the setters below only add to the line, in the order they are called; Show writes it.
void LoggedResultsView::SetReached(int32_t reached) { Append(m_Line, "reached " + std::to_string(reached)); }
void LoggedResultsView::SetNewBest(bool newBest) { Append(m_Line, newBest ? "a new best" : "not a new best"); }
void LoggedResultsView::SetBestVisible(bool visible)
{
    // A visible best adds nothing here, as its number comes through SetBest.
    if (!visible)
        Append(m_Line, "no best before");
}
void LoggedResultsView::SetBest(int32_t best) { Append(m_Line, "best " + std::to_string(best)); }
void LoggedResultsView::SetHasUnclaimed(bool unclaimed) { Append(m_Line, unclaimed ? "rewards unclaimed" : "nothing unclaimed"); }

void LoggedResultsView::Show()
{
    // The line is emptied first, then the event lets its handlers call the setters, and the result
    // is logged. The setters must therefore run inside the event: parts added before it are lost,
    // and parts added after it are not logged.
    m_Line.clear();
    m_Shown.Raise();
    Log(std::string(kLogPrefix) + (m_Line.empty() ? "nothing shown" : m_Line));
}

void LoggedStageBannerView::SetTitle(const std::string& title) { Log(std::string(kLogPrefix) + title); }

void LoggedModeMenus::OpenMenu(int32_t menuId, int32_t option, std::any parameters, bool, bool, float)
{
    // Recorded before the content is shown, so a handler that closes the menu during Show finds it
    // open. Opening over another menu replaces it without a "closed" line.
    m_Open = menuId;
    m_Content = option;
    Log(std::string(kLogPrefix) + "menu " + std::to_string(menuId) + " opened with content " + std::to_string(option));
    if (menuId != ModeMenuIds::kContentWindow)
        return;
    if (option == ModeMenuIds::kResults && m_Results)
        m_Results->Show();
    else if (option == ModeMenuIds::kStageBanner && m_Banner)
    {
        // The banner's menu closes again within this same call, while the results stay open until
        // CloseMenu is called.
        m_Banner->Show(std::move(parameters));
        CloseMenu(true);
    }
}

void LoggedModeMenus::CloseMenu(bool)
{
    // Zero stands for no open menu, so a second close does nothing.
    if (m_Open == 0)
        return;
    Log(std::string(kLogPrefix) + "menu " + std::to_string(m_Open) + " closed (content " + std::to_string(m_Content) + ")");
    m_Open = 0;
    m_Content = 0;
}

void LoggedModeMessages::QueueToast(const ModeToast& toast) { Log(std::string(kLogPrefix) + "toast \"" + toast.title + "\": " + toast.text); }
void LoggedModeMessages::QueueCycleMessage(int32_t cycle) { Log(std::string(kLogPrefix) + "cycle " + std::to_string(cycle) + " completed"); }
void LoggedModeMessages::QueueSavedMessage(float value) { Log(std::string(kLogPrefix) + "the hero was saved (" + ToText(value) + ")"); }
void LoggedModeMessages::ShowText(int32_t slot, const std::string& text) { Log(std::string(kLogPrefix) + "text " + std::to_string(slot) + ": " + text); }

void LoggedPendingRewards::SetRowCount(int32_t count)
{
    // Must be set before the rows, because SetRow uses it to recognise the last one.
    m_Count = count;
    m_Line.clear();
    if (count <= 0)
        Log(std::string(kLogPrefix) + "nothing pending");
}

void LoggedPendingRewards::SetRow(int32_t index, const ModeRewardRow& row)
{
    // The row's view fills what the row shows; the panel tells it in one line.
    std::string icon, label, amount;
    ModeRewardRowView view;
    // The callbacks write into locals of this call, so the view must not outlive it.
    view.image = [&icon](const std::string& sprite) { icon = sprite; };
    view.labelText = [&label](const std::string& text) { label = text; };
    view.amountText = [&amount](const std::string& text) { amount = text; };
    view.Show(row);
    Append(m_Line, label + " " + amount + (icon.empty() ? std::string() : " [" + icon + "]"));
    // The collected line is written when the last index arrives: with 3 rows, at index 2. Rows
    // must come in ascending order, or those after it are missing from the log.
    if (index == m_Count - 1)
        Log(std::string(kLogPrefix) + std::to_string(m_Count) + (m_Count == 1 ? " row: " : " rows: ") + m_Line);
}

// The part is what flies and what the text describes; the whole reward only decides whether the
// part's first item id is named as well.
void SceneRewardIndicators::Spawn(const Reward& reward, const Reward& part, const OrvanEngine::Vector3& from)
{
    std::string what;
    try
    {
        const ModeRewardRow row = ModeRewardRowFactory::Create(part);
        what = row.label + " " + ToText(row.amount);
    }
    catch (const OrvanEngine::ScriptException&)
    {
        // The flight shows whatever the part is; only the panel's list refuses what it cannot show.
        what = "a reward of type " + std::to_string(part.type);
    }
    std::string item;
    if (reward.type == 0 && !part.itemIds.empty())
        item = " with " + part.itemIds.front();
    const std::string line = std::string(kLogPrefix) + what + item + " flies from (" + FixedDigits(from.x, 1) + ", " + FixedDigits(from.y, 1) + ", " +
                             FixedDigits(from.z, 1) + ") to ";
    SceneViewManager* views = SceneViewManager::Current();
    // Checked before the target is worked out, since the flight needs both a scene to spawn in and
    // a HUD to land on.
    if (!views || !Ui::ServiceRegistry::IsSet(Ui::UiService::Hud))
    {
        Log(line + "no HUD in a scene");
        return;
    }
    // Taken now: the flight lands where the HUD's place was at collection, wherever it is later.
    auto point = std::make_shared<FixedTargetPosition>(TargetPositionLanding::GetHudTargetPoint(kTargetIds[0]));
    auto landing = std::make_shared<TargetPositionLanding>(point, part.type, 0);
    const std::string to = landing->Describe();
    // Told once it is in the air: a refused spawn (its own error names why) flies nothing.
    if (views->SpawnIndicator(std::make_shared<Reward>(part), 1, landing, false, nullptr, from.x, from.y, from.z))
        Log(line + to);
    else
        LogWarning(std::string(kLogPrefix) + what + item + " shows no indicator");
}

LoggedMenu80Presenter::LoggedMenu80Presenter() { Log(std::string(kLogPrefix) + "made"); }

void LoggedMenu80Presenter::Dispose()
{
    // Repeated calls are harmless and log only once.
    if (m_Disposed)
        return;
    m_Disposed = true;
    Log(std::string(kLogPrefix) + "disposed");
}

void UiModePorts::Publish(ModePorts& ports)
{
    // The window and its two contents go together: a window of another
    // subsystem keeps its own views.
    if (!ports.menus && !ports.resultsView && !ports.bannerView)
    {
        // The same two objects go into the ports and into the menus, so handlers attached through
        // the ports' results view are the ones that run when the menus show it.
        auto results = std::make_shared<LoggedResultsView>();
        auto banner = std::make_shared<LoggedStageBannerView>();
        ports.resultsView = results;
        ports.bannerView = banner;
        ports.menus = std::make_shared<LoggedModeMenus>(results, banner);
    }
    // Each of these slots is filled only when empty, so a port set earlier stays, and a second
    // call replaces nothing.
    if (!ports.messages)
        ports.messages = std::make_shared<LoggedModeMessages>();
    if (!ports.pendingRewards)
        ports.pendingRewards = std::make_shared<LoggedPendingRewards>();
    if (!ports.featurePanels)
        ports.featurePanels = std::make_shared<ModeFeaturePanels>();
    // The slot holds a factory, so each call makes a new presenter, and none exists until it is
    // asked for.
    if (!ports.menu80Presenter)
        ports.menu80Presenter = [] { return std::make_shared<LoggedMenu80Presenter>(); };
    if (!ports.rewardIndicators)
        ports.rewardIndicators = std::make_shared<SceneRewardIndicators>();
    // The intro plays on the HUD's side buttons and label: on this HUD when it is
    // this one's, else on a HUD of its own that only tells them.
    std::shared_ptr<LoggedModeHud> hud = std::dynamic_pointer_cast<LoggedModeHud>(ports.hud);
    // Sets the local pointer too, so the intro views below get the HUD just made.
    if (!ports.hud)
        ports.hud = hud = std::make_shared<LoggedModeHud>();
    if (!ports.introViews)
        ports.introViews = std::make_shared<LoggedIntroViews>(hud ? hud : std::make_shared<LoggedModeHud>());
    if (!ports.viewPresets)
        ports.viewPresets = std::make_shared<Hud::ViewPresetController>();
}
} // namespace Game::Ui
