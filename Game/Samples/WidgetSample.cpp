/*
 * Runs a fixed show of widgets by frame number. Start puts them in their first state and sets up
 * the step, the wait, the form and the painted quad; Update counts its own calls and makes one
 * change at each listed frame; LateUpdate logs the values after that. Scene references are tested
 * before use, so a partly filled scene plays the parts it has. Log lines carry the engine's frame
 * count, which need not equal the sample's own counter. The dasher at the end is a separate
 * component that ties an animator's state behaviours to itself and logs their effect on its model.
 */
#include "Game/Samples/WidgetSample.h"

#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/TypedLookups.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
namespace
{
void WidgetSampleLog(const std::string& text) { Log("Widget sample: " + text); }
std::string FrameText() { return std::to_string(OrvanEngine::Time::get_frameCount()); }

// A step that finishes on its given tick, logging its hooks.
class FrameCountStep final : public ISequenceStep, public IStepLifecycle
{
public:
    explicit FrameCountStep(int32_t ticks) : m_Ticks(ticks) {}
    bool IsReady() override { return true; }
    // Counts first and compares after: with 5 ticks the first four calls return false and the
    // fifth true. A length of 0 or less ends on the first call.
    bool Advance() override { return ++m_Done >= m_Ticks; }
    void Notify(int32_t) override {}
    void OnStart() override { WidgetSampleLog("the wrapped step starts at frame " + FrameText()); }
    void OnEnd() override { WidgetSampleLog("the wrapped step ends at frame " + FrameText()); }

private:
    int32_t m_Ticks;
    int32_t m_Done = 0;
};
} // namespace

void WidgetSample::Start()
{
    if (bar)
        bar->SetText("LEVEL 3");
    if (button)
        button->SetLabel("CLAIM");
    if (state)
    {
        state->SetText("WAIT");
        state->SetState(false);
    }
    if (badge)
        badge->SetState(true, true, 0);
    SetBar(0.25f);
    // Built here but advanced by Update, one tick per call.
    m_Step = std::make_unique<StepWrapper>(std::make_shared<FrameCountStep>(stepFrames));
    // Made ready before the first IncrementFirst in Update.
    m_Ticks.Init(nullptr);
    StartCoroutine(DelayRoutine());
    SetUpForm();
    // Its own copy: the shared quad's colours stay as they were loaded.
    if (tinted && tinted->get_sharedMesh())
    {
        const OrvanEngine::Ref<OrvanEngine::Mesh> copy = OrvanEngine::Object::Instantiate<OrvanEngine::Mesh>(tinted->get_sharedMesh());
        if (copy)
        {
            // The filter gets the copy before it is painted, so the mesh that is drawn and the
            // mesh that m_Tint changes are the same one.
            tinted->set_mesh(copy);
            // Must exist before Tint is called, which uses it without a check.
            m_Tint = std::make_unique<MeshTint>(copy);
            Tint(startTint);
        }
    }
}

// Needs m_Tint, which exists only if Start found a quad and could copy its mesh; Update tests for
// it before calling.
void WidgetSample::Tint(const OrvanEngine::Color& colour)
{
    m_Tint->SetColor(colour.r, colour.g, colour.b, colour.a);
    WidgetSampleLog("the quad's " + std::to_string(m_Tint->get_ColorCount()) + " vertices are painted " + ToText(colour.r) + " " + ToText(colour.g) + " " +
                    ToText(colour.b) + " " + ToText(colour.a) + " at frame " + FrameText());
}

void WidgetSample::OnDestroy()
{
    if (!m_Tint)
        return;
    // The sample made this copy, so it also destroys it. The mesh is fetched through m_Tint, which
    // is why the reset comes last.
    if (const OrvanEngine::Ref<OrvanEngine::Mesh> copy = m_Tint->get_Mesh())
        OrvanEngine::Object::Destroy(copy);
    m_Tint.reset();
}

void WidgetSample::SetUpForm()
{
    if (!form || !formFields)
        return;
    // Yields null both for a missing child and for a child without a Text component.
    const auto textOf = [&](const char* name) -> OrvanEngine::Ref<OrvanEngine::UI::Text> {
        const OrvanEngine::Ref<OrvanEngine::Transform> t = formFields->Find(name);
        return t ? t->GetComponent<OrvanEngine::UI::Text>() : nullptr;
    };
    // Cleared first so that the list holds exactly the two pairs below. A text that was not found
    // is still added as null, which keeps each field beside its own placeholder.
    form->Fields.clear();
    for (const auto& [field, hint] : {std::pair{"Name", "NameHint"}, std::pair{"Town", "TownHint"}})
        form->Fields.push_back({textOf(field), textOf(hint)});
    // The handler captures this reference by value and not the sample itself, so it does not reach
    // into the sample's members when it runs.
    const OrvanEngine::Ref<OrvanEngine::UI::Text> out = received;
    m_OnSubmitted = Delegate<void(const FormSubmitButton::Texts&)>::Lambda([out](const FormSubmitButton::Texts& texts) {
        std::string line;
        // A space goes in only once the line has text: "Ann" and "Rome" give "Ann Rome", while an
        // empty first text gives just "Rome".
        for (const std::string& t : texts)
            line += (line.empty() ? "" : " ") + t;
        if (out)
            out->set_text(OrvanEngine::String::New(line));
        WidgetSampleLog("the form hands on \"" + line + "\" at frame " + FrameText());
    });
    form->Subscribe(m_OnSubmitted);
}

OrvanEngine::Enumerator WidgetSample::DelayRoutine()
{
    WidgetSampleLog("a wait of " + ToText(delaySeconds) + " s starts at frame " + FrameText() + " time " + ToText(OrvanEngine::Time::get_time()));
    // The wait follows the scaled clock, so one still running at kPauseFrame stands still until
    // the time scale is restored at kStopFrame.
    co_yield UsageCounter::Delay(delaySeconds);
    WidgetSampleLog("the wait ends at frame " + FrameText() + " time " + ToText(OrvanEngine::Time::get_time()));
}

void WidgetSample::SetBar(float value)
{
    if (!bar || !bar->Bar)
        return;
    // Compared before SetValue, which may already change the value being read. The result affects
    // the log wording alone, and an equal value counts as "at once".
    const bool rises = value > bar->Bar->get_Value();
    bar->SetValue(value);
    WidgetSampleLog("the bar is set to " + ToText(value) + (rises ? " and rises" : " at once") + " at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}

void WidgetSample::Update()
{
    // Raised before the comparisons, so the first Update is frame 1 and kRiseFrame = 30 means the
    // thirtieth call.
    ++m_Frame;
    if (m_Step && !m_StepDone)
    {
        // Counted before the tick, so the tick that ends the step is included in the logged total.
        m_Ticks.IncrementFirst();
        m_StepDone = m_Step->Tick();
        if (m_StepDone)
        {
            // Ended: the hooks stay quiet until a reset, and a reset after the end runs none.
            m_Step->Tick();
            m_Step->Reset();
            WidgetSampleLog("the wrapped step took " + std::to_string(m_Ticks.get_First()) + " ticks");
        }
    }
    // Stands outside the chain below, so painting does not depend on which other change falls on
    // the frame.
    if (m_Frame == kTintFrame && m_Tint)
        Tint(endTint);
    // At most one branch runs per call. The frame constants are all different, so the order of the
    // tests does not matter; if two were made equal, the later branch would run only when the
    // earlier one's widget is missing.
    if (m_Frame == kRiseFrame)
        SetBar(0.75f);
    else if (m_Frame == kDropFrame)
        SetBar(0.5f);
    else if (m_Frame == kDisableFrame && button)
    {
        button->set_interactable(false);
        WidgetSampleLog("the button is made non-interactable at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    }
    else if (m_Frame == kToggleFrame && toggle)
    {
        toggle->set_isOn(true);
        WidgetSampleLog("the toggle is switched on at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    }
    else if (m_Frame == kStateFrame && state)
    {
        state->SetText("READY");
        state->SetState(true);
        // The badge unlocks only inside this branch, so without a label state it stays as Start
        // left it.
        if (badge)
            badge->SetState(false, true, 3);
        WidgetSampleLog("the label state turns on and the badge button unlocks with 3 at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    }
    else if (m_Frame == kPauseFrame && particles)
    {
        // This stops scaled time for the whole game, not just this sample. Updates still arrive,
        // and the frame counter runs on to kStopFrame, twenty calls later, where the scale goes
        // back to 1.
        OrvanEngine::Time::set_timeScale(0.0f);
        particles->Play();
        WidgetSampleLog("the game is paused and the particles play at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    }
    else if (m_Frame == kStopFrame && particles)
    {
        particles->Stop();
        OrvanEngine::Time::set_timeScale(1.0f);
        WidgetSampleLog("the particles stop and the game goes on at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    }
    else if (m_Frame == kFormFrame && form && form->Button)
    {
        WidgetSampleLog("the form's button is clicked at frame " + FrameText());
        // Invokes the button's own click event, so whatever listens to a real click runs here too,
        // without any pointer input.
        form->Button->get_onClick()->Invoke();
    }
    else if (m_Frame == kFollowFrame && list)
    {
        list->set_Target(listTarget);
        WidgetSampleLog("the list follows its target row at frame " + FrameText());
    }
    else if (m_Frame == kDashFrame && dasher)
    {
        dasher->SetTrigger(OrvanEngine::String::New("Dash"));
        WidgetSampleLog("the dasher dashes at frame " + FrameText());
    }
    else if (m_Frame == kMoveFrame && target)
    {
        // Sets all three local coordinates, so any y or z offset the target had is replaced by 0.
        target->set_localPosition(OrvanEngine::Vector3(targetX, 0.0f, 0.0f));
        WidgetSampleLog("the target moves to " + ToText(targetX) + " at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    }
}

void WidgetSample::LateUpdate()
{
    // Each section is added only if its widget is present, so read the line by its labels and not
    // by position.
    std::string line = "frame " + std::to_string(OrvanEngine::Time::get_frameCount()) + " time " + ToText(OrvanEngine::Time::get_time()) + " step " +
                       ToText(OrvanEngine::Time::get_deltaTime());
    if (bar && bar->Bar)
        line += " bar " + ToText(bar->Bar->get_Value());
    if (follower)
        line += " marker " + ToText(follower->get_transform()->get_localPosition().x);
    if (offering)
    {
        const OrvanEngine::Ref<OrvanEngine::Transform> t = offering->get_transform();
        line += " offering " + ToText(t->get_position().y) + " turned " + ToText(t->get_eulerAngles().y);
    }
    if (list)
    {
        const OrvanEngine::Ref<OrvanEngine::UI::ScrollRect> scroll = list->GetComponent<OrvanEngine::UI::ScrollRect>();
        if (scroll)
            line += " list " + ToText(scroll->get_verticalNormalizedPosition());
    }
    // Takes what the toggle last drew, not its logical value, so a switch that has not reached the
    // picture yet can be seen.
    if (toggle)
        line += std::string(" toggle ") + (toggle->get_LastOn() ? "drawn on" : "drawn off");
    // While the game is paused the scaled step at the start of the line is 0; the unscaled one
    // here is what the particles' time can be compared with.
    if (particles && particles->get_Particles())
        line += " particles at " + ToText(particles->get_Particles()->get_time()) + " real step " + ToText(OrvanEngine::Time::get_unscaledDeltaTime());
    WidgetSampleLog(line);
}

OrvanEngine::Ref<OrvanEngine::Component> WidgetSampleDasher::get_Body() { return get_transform(); }

// Looked up by name on each call, and null if there is no child called "Model"; LateUpdate checks
// for that.
OrvanEngine::Ref<OrvanEngine::Transform> WidgetSampleDasher::get_ModelRoot() { return get_transform()->Find("Model"); }

void WidgetSampleDasher::Start()
{
    const OrvanEngine::Ref<OrvanEngine::Animator> animator = GetComponent<OrvanEngine::Animator>();
    if (!animator)
        return;
    // One reference to this component is handed to all the behaviours below, which makes it the
    // common owner of every state on the animator. An animator without such behaviours leaves both
    // loops empty.
    const OrvanEngine::Ref<OrvanEngine::MonoBehaviour> self(this);
    for (const OrvanEngine::Ref<StateLayerSwap>& swap : animator->GetBehaviours<StateLayerSwap>())
        swap->Initialise(self, false);
    for (const OrvanEngine::Ref<StateMoveAlongCurve>& move : animator->GetBehaviours<StateMoveAlongCurve>())
        move->Initialise(self, false);
}

void WidgetSampleDasher::LateUpdate()
{
    const OrvanEngine::Ref<OrvanEngine::Animator> animator = GetComponent<OrvanEngine::Animator>();
    const OrvanEngine::Ref<OrvanEngine::Transform> model = get_ModelRoot();
    if (!animator || !model)
        return;
    const OrvanEngine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    // Any state on layer 0 other than these two is logged as "?", so the line keeps its shape
    // whatever is playing.
    const char* state = info.IsName(OrvanEngine::String::New("Dash")) ? "Dash" : info.IsName(OrvanEngine::String::New("Idle")) ? "Idle" : "?";
    WidgetSampleLog("dasher frame " + FrameText() + " state " + state + " t " + ToText(info.get_normalizedTime()) + " x " + ToText(model->get_position().x) +
                    " layer " + std::to_string(model->get_gameObject()->get_layer()));
}
} // namespace Game
