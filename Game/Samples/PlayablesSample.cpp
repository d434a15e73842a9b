/*
 * Builds a small tree of mixer nodes in Start, puts it through connecting, weighting, replacing
 * inputs and destroying, and logs what the interface reports after each step. Calls expected to
 * raise go through a helper that logs the script error and carries on. The steps build on one
 * another, so their order fixes the logged counts and validity. Start leaves one handle in m_Leaf,
 * which Update checks again later, along with an animator in the scene.
 */
#include "Game/Samples/PlayablesSample.h"

#include <cstdio>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
namespace
{
using OrvanEngine::Experimental::Director::AnimationPlayable;
using OrvanEngine::Experimental::Director::GenericMixerPlayable;
using OrvanEngine::Experimental::Director::Playable;
using OrvanEngine::Experimental::Director::Playables;

void SampleLog(const std::string& text) { OrvanEngine::Debug::Log("PlayablesSample: " + text); }

// Joins the weights in port order with single spaces: 0.5 and 0.25 become "0.500 0.250". No inputs
// give an empty text.
std::string SampleWeights(const Playable& mixer)
{
    std::string text;
    for (int32_t port = 0; port < mixer.GetInputCount(); ++port)
    {
        char weight[32];
        std::snprintf(weight, sizeof(weight), "%s%.3f", port ? " " : "", static_cast<double>(mixer.GetInputWeight(port)));
        text += weight;
    }
    return text;
}

// Runs a call that must raise and logs what it raised.
template <class F>
void SampleExpectError(const char* what, F&& call)
{
    // Only script exceptions are caught; anything else leaves Start. A call that raises nothing is
    // logged as such, so the missing error shows in the output.
    try
    {
        call();
        SampleLog(what + std::string(" raised nothing"));
    }
    catch (const OrvanEngine::ScriptException& e)
    {
        SampleLog(what + std::string(": ") + e.Object()->GetMessage());
    }
}

const char* SampleBool(bool b) { return b ? "True" : "False"; }
} // namespace

void PlayablesSample::Start()
{
    // Tree built here: a, b and c feed mixer, and m_Leaf feeds c. The leaf is a member, not a
    // local, because Update needs its handle after Start has returned.
    const Playable mixer = GenericMixerPlayable::Create();
    const Playable a = GenericMixerPlayable::Create();
    const Playable b = GenericMixerPlayable::Create();
    const Playable c = GenericMixerPlayable::Create();
    m_Leaf = GenericMixerPlayable::Create();
    Playable::Connect(a, mixer);
    Playable::Connect(b, mixer);
    Playable::Connect(c, mixer);
    Playable::Connect(m_Leaf, c);
    SampleLog("mixer valid " + std::string(SampleBool(mixer.IsValid())) + ", inputs " + std::to_string(mixer.GetInputCount()) + ", outputs " +
              std::to_string(mixer.GetOutputCount()));

    mixer.SetInputWeight(0, 0.5f);
    mixer.SetInputWeight(1, -0.5f);   // negative weights are not taken
    SampleLog("weights " + SampleWeights(mixer));

    // A second destination for a's output is refused; the tree stays as it was.
    SampleLog("connect a to b " + std::string(SampleBool(Playable::Connect(a, b))) + ", b inputs " + std::to_string(b.GetInputCount()));

    // The same operations in their static forms, the handle first. A generic node keeps no time
    // of its own: setting it reaches only its inputs, so it still reads 0.
    Playables::SetPlayState(mixer, OrvanEngine::Experimental::Director::PlayState::Paused);
    Playables::SetTime(mixer, 0.25);
    Playables::SetDuration(mixer, 2.0);
    // Replaces whatever weight input 1 had after the negative attempt; the combined line below
    // reads it back.
    Playables::SetInputWeight(mixer, 1, 0.25f);
    char statics[240];
    // Equals takes an object, so the handle is boxed to be compared; the null case checks the
    // comparison with no object at all.
    std::snprintf(statics, sizeof(statics),
                  "static forms valid %s, inputs %d, outputs %d, play state %d, time %.3f, duration %.3f, input 1 weight %.3f, equal %s, to null %s, "
                  "port 2 in bounds %s",
                  SampleBool(Playables::IsValid(mixer)), static_cast<int>(Playables::GetInputCount(mixer)),
                  static_cast<int>(Playables::GetOutputCount(mixer)), static_cast<int>(Playables::GetPlayState(mixer)), Playables::GetTime(mixer),
                  Playables::GetDuration(mixer), static_cast<double>(Playables::GetInputWeight(mixer, 1)),
                  SampleBool(Playables::Equals(mixer, OrvanEngine::BoxValue(mixer).Get())), SampleBool(Playables::Equals(mixer, nullptr)),
                  SampleBool(Playables::CheckInputBounds(mixer, 2)));
    SampleLog(statics);
    // Port 5 lies beyond the three inputs connected above.
    SampleExpectError("static port past the inputs", [&] { Playables::SetInputWeight(mixer, 5, 1.0f); });

    // Passes c, already an input of mixer, as the complete new input list. The wrapper is built
    // from mixer's own handle, so the result is read back through mixer, and a's output shows
    // whether the old link was dropped.
    OrvanEngine::Ref<OrvanEngine::Array<Playable>> only = OrvanEngine::New<OrvanEngine::Array<Playable>>(1);
    (*only)[0] = c;
    AnimationPlayable{mixer}.SetInputs(only);
    SampleLog("after SetInputs inputs " + std::to_string(mixer.GetInputCount()) + ", weights " + SampleWeights(mixer) + ", a output valid " +
              SampleBool(a.GetOutput(0).IsValid()));

    // Logs both ends of the cut link, mixer's input and c's output, plus the input count, which
    // tells whether the port itself remains.
    Playable::Disconnect(mixer, 0);
    SampleLog("after Disconnect input 0 valid " + std::string(SampleBool(mixer.GetInput(0).IsValid())) + ", inputs " +
              std::to_string(mixer.GetInputCount()) + ", c output valid " + SampleBool(c.GetOutput(0).IsValid()));
    SampleLog("equal to itself " + std::string(SampleBool(mixer.Equals(OrvanEngine::BoxValue(mixer).Get()))) + ", to a " +
              SampleBool(mixer.Equals(OrvanEngine::BoxValue(a).Get())));

    // Destroying c takes its leaf with it at the next stage run.
    Playable::Connect(c, mixer, -1, 0);
    c.Destroy();
    // Read straight after Destroy, before a stage has run. Update logs the leaf again, so the two
    // lines show its state before and after the tree is freed.
    SampleLog("after Destroy c valid " + std::string(SampleBool(c.IsValid())) + ", leaf valid " + SampleBool(m_Leaf.IsValid()) +
              ", mixer input 0 valid " + SampleBool(mixer.GetInput(0).IsValid()));
    // From here c is used on purpose as a handle to a destroyed node, first as the target of a
    // call and then as an argument. The default and null handles are built inside their lambdas
    // and never referred to a node.
    SampleExpectError("kept handle", [&] { c.GetTime(); });
    SampleExpectError("default handle", [] { Playable{}.GetDuration(); });
    SampleExpectError("null handle", [] { Playable{0, 10}.GetInputCount(); });
    SampleExpectError("kept argument", [&] { Playable::Connect(c, mixer); });
    SampleExpectError("port past the inputs", [&] { mixer.SetInputWeight(3, 1.0f); });

    // c was destroyed above and is not repeated. m_Leaf is not destroyed by hand either, since its
    // end through c is what Update reports.
    a.Destroy();
    b.Destroy();
    mixer.Destroy();
    SampleLog("built and destroyed");
    // Hashes a name, an empty string and null in turn, so the log shows how each kind of input is
    // treated.
    SampleLog("StringToHash Speed " + std::to_string(OrvanEngine::Animator::StringToHash(OrvanEngine::String::New("Speed"))) + ", empty " +
              std::to_string(OrvanEngine::Animator::StringToHash(OrvanEngine::String::New(""))) + ", null " +
              std::to_string(OrvanEngine::Animator::StringToHash(nullptr)));
}

// Acts on the second update only: equality lets later ones pass by, and the counter keeps rising.
void PlayablesSample::Update()
{
    // The destroyed tree is freed at the first stage run after Start.
    if (++m_Updates == 2)
    {
        SampleLog("next frame leaf valid " + std::string(SampleBool(m_Leaf.IsValid())));
        // The fighter's animator, made from the scene with the fighter controller.
        OrvanEngine::Ref<OrvanEngine::GameObject> fighter = OrvanEngine::GameObject::Find("Fighter");
        OrvanEngine::Ref<OrvanEngine::Component> animator = fighter ? fighter->GetComponent("Animator") : nullptr;
        // The component is looked up by name and comes back as a plain Component, so a cast is
        // needed to read its enabled state. A missing fighter or animator gives a null pointer
        // here, and the log then says missing and False.
        const auto* behaviour = dynamic_cast<const OrvanEngine::Behaviour*>(animator.Get());
        SampleLog("fighter animator " + std::string(animator ? "found" : "missing") + ", enabled " +
                  SampleBool(behaviour && behaviour->get_isActiveAndEnabled()));
    }
}
} // namespace Game
