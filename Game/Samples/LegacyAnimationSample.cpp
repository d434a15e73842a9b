/*
 * Logs what legacy animation does to the objects it plays on. Several components have handlers
 * with the same names but different parameters, so the log tells which of them were reached and
 * with what. The cutter makes and plays a part of a clip at start, and the swapper watches its
 * renderer's material. Each reads its own game object, except that OnBeat also looks up the culled
 * copy by name.
 */
#include "Game/Samples/LegacyAnimationSample.h"

#include <cstdio>

#include "ScriptApi/Animation.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game
{
// The count rises before the transform is checked, so a beat without a transform is counted but
// not logged. Position, swing field, state and culled copy are read in one call and so describe
// the same moment.
void LegacyAnimationSample::OnBeat()
{
    ++beats;
    OrvanEngine::Ref<OrvanEngine::Transform> transform = get_transform();
    if (!transform)
        return;
    const OrvanEngine::Vector3 p = transform->get_position();
    OrvanEngine::Debug::Log(BeatText(beats, OrvanEngine::Time::get_time(), p.x, p.y));
    char field[80];
    std::snprintf(field, sizeof(field), "LegacyAnimationSample: the swing field reads %.3f", static_cast<double>(swing));
    OrvanEngine::Debug::Log(field);
    // The playing state as the script API sees it.
    OrvanEngine::Ref<OrvanEngine::Animation> animation = OrvanEngine::detail::WrapperAs<OrvanEngine::Animation>(GetComponent("Animation"));
    // Without the component, or without a state named Bob, this line is left out and the culled
    // copy below is still reported.
    if (animation)
    {
        const OrvanEngine::Ref<OrvanEngine::AnimationState> state = animation->get_Item(OrvanEngine::MakeString("Bob"));
        if (state != nullptr)
        {
            char text[160];
            std::snprintf(text, sizeof(text), "LegacyAnimationSample: state %s of %d, time %.3f of %.3f, weight %.3f, %s",
                          OrvanEngine::ToUTF8(state->get_name()).c_str(), static_cast<int>(animation->GetStateCount()), static_cast<double>(state->get_time()),
                          static_cast<double>(state->get_length()), static_cast<double>(state->get_weight()), state->get_enabled() ? "playing" : "stopped");
            OrvanEngine::Debug::Log(text);
        }
    }
    // The copy outside the view is culled by its renderer: its clip never moves it.
    if (OrvanEngine::Ref<OrvanEngine::GameObject> culled = OrvanEngine::GameObject::Find("CulledBob"))
        if (OrvanEngine::Ref<OrvanEngine::Transform> t = culled->get_transform())
        {
            const OrvanEngine::Vector3 q = t->get_position();
            char text[120];
            std::snprintf(text, sizeof(text), "LegacyAnimationSample: the culled copy is at (%.3f, %.3f)", static_cast<double>(q.x), static_cast<double>(q.y));
            OrvanEngine::Debug::Log(text);
        }
}

// Takes the whole event, so it can log the event's own time, all its parameters and the state
// behind it. A null state is logged as "none".
void LegacyAnimationSample::OnSwing(OrvanEngine::Ref<OrvanEngine::AnimationEvent> event)
{
    if (!event)
        return;
    const OrvanEngine::Ref<OrvanEngine::AnimationState> state = event->get_animationState();
    char text[200];
    // The strings from ToUTF8 last until the end of this statement, so their c_str pointers stay
    // valid while snprintf reads them. Text too long for the buffer is cut.
    std::snprintf(text, sizeof(text), "LegacyAnimationSample: %s at %.3f (float %.3f, int %d, text %s, %s, state %s)",
                  OrvanEngine::ToUTF8(event->m_FunctionName).c_str(), static_cast<double>(event->m_Time), static_cast<double>(event->m_FloatParameter),
                  static_cast<int>(event->m_IntParameter), OrvanEngine::ToUTF8(event->m_StringParameter).c_str(),
                  event->get_isFiredByLegacy() ? "fired by the legacy component" : "not fired by the legacy component",
                  state != nullptr ? OrvanEngine::ToUTF8(state->get_name()).c_str() : "none");
    OrvanEngine::Debug::Log(text);
}

void LegacyAnimationSample::OnMark(OrvanEngine::Ref<OrvanEngine::Texture2D> texture)
{
    OrvanEngine::Debug::Log("LegacyAnimationSample: mark with the texture " + (texture ? OrvanEngine::ToUTF8(texture->get_name()) : std::string("none")));
}

// A coroutine: the yield splits the two log lines, so the second carries the time at which the
// engine resumed it. The buffer lives in the coroutine's frame and can be reused after the yield.
OrvanEngine::Enumerator LegacyAnimationSample::OnRest()
{
    char text[80];
    std::snprintf(text, sizeof(text), "LegacyAnimationSample: rest begins at %.3f", static_cast<double>(OrvanEngine::Time::get_time()));
    OrvanEngine::Debug::Log(text);
    co_yield nullptr;
    std::snprintf(text, sizeof(text), "LegacyAnimationSample: rest ends at %.3f", static_cast<double>(OrvanEngine::Time::get_time()));
    OrvanEngine::Debug::Log(text);
}

// Declares a component as its parameter where LegacyAnimationSample::OnMark declares a texture, so
// this line in the log shows that the call was made despite the different type.
void LegacyAnimationSampleEcho::OnMark(OrvanEngine::Ref<LegacyAnimationSample>)
{
    OrvanEngine::Debug::Log("LegacyAnimationSample: a texture reached a handler of a script component");
}

void LegacyAnimationSampleCutter::Start()
{
    OrvanEngine::Ref<OrvanEngine::Animation> animation = OrvanEngine::detail::WrapperAs<OrvanEngine::Animation>(GetComponent("Animation"));
    if (!animation)
        return;
    const OrvanEngine::Ref<OrvanEngine::AnimationClip> step = animation->GetClip(OrvanEngine::MakeString("Step"));
    if (!step)
        return;
    // Adds frames 30 to 90 of Step under a name of their own. This must come before Play and
    // get_Item, which look the clip up by that name. In a clip of 60 frames a second the part
    // would last (90 - 30) / 60 = 1 s.
    animation->AddClip(step, OrvanEngine::MakeString("StepMiddle"), 30, 90);
    animation->Play(OrvanEngine::MakeString("StepMiddle"));
    const OrvanEngine::Ref<OrvanEngine::AnimationState> state = animation->get_Item(OrvanEngine::MakeString("StepMiddle"));
    char text[160];
    // A length of -1 means that no state of that name was found, which a real length cannot be
    // mistaken for.
    std::snprintf(text, sizeof(text), "LegacyAnimationSample: StepMiddle cut from Step (%.3f s) lasts %.3f s, %d states", static_cast<double>(step->get_length()),
                  state != nullptr ? static_cast<double>(state->get_length()) : -1.0, static_cast<int>(animation->GetStateCount()));
    OrvanEngine::Debug::Log(text);
}

// Runs after the updates and the animation of the frame, so it sees the material the clip has set
// in that same frame. It reads the shared material, as asking for the renderer's own would create
// a copy.
void LegacyAnimationSampleSwap::LateUpdate()
{
    const OrvanEngine::Ref<OrvanEngine::Renderer> renderer = OrvanEngine::detail::WrapperAs<OrvanEngine::Renderer>(GetComponent("Renderer"));
    const OrvanEngine::Ref<OrvanEngine::Material> material = renderer ? renderer->get_sharedMaterial() : nullptr;
    const std::string name = material ? OrvanEngine::ToUTF8(material->get_name()) : std::string("nothing");
    // Materials are told apart by name, so a swap between two of the same name goes unlogged. A
    // missing renderer and a missing material both count as "nothing".
    if (name == m_Last)
        return;
    m_Last = name;
    char text[160];
    std::snprintf(text, sizeof(text), "LegacyAnimationSample: the swapper wears %s at time %.3f", name.c_str(), static_cast<double>(OrvanEngine::Time::get_time()));
    OrvanEngine::Debug::Log(text);
}

// Needs two numbers where the other OnSwing handlers take a single argument, so its line appears
// only when a caller supplies both.
void LegacyAnimationSampleTwoNumbers::OnSwing(int32_t a, int32_t b)
{
    OrvanEngine::Debug::Log("LegacyAnimationSample: two numbers " + std::to_string(a) + " " + std::to_string(b));
}

// Takes a bare float, so unlike the handler that gets the whole event it can report neither the
// event's time nor its state.
void LegacyAnimationSampleEcho::OnSwing(float value)
{
    char text[80];
    std::snprintf(text, sizeof(text), "LegacyAnimationSample: echo of the swing, float %.3f", static_cast<double>(value));
    OrvanEngine::Debug::Log(text);
}

// Depends on its arguments alone, so the expected line can be built without a scene. Beat 2, time
// 1.5, x 0.25 and y -1 give "LegacyAnimationSample: beat 2 at time 1.500, at (0.250, -1.000)".
std::string LegacyAnimationSample::BeatText(int32_t beat, float time, float x, float y)
{
    char text[160];
    std::snprintf(text, sizeof(text), "LegacyAnimationSample: beat %d at time %.3f, at (%.3f, %.3f)", static_cast<int>(beat),
                  static_cast<double>(time), static_cast<double>(x), static_cast<double>(y));
    return text;
}
} // namespace Game
