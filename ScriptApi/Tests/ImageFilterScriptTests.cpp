// Script components' image methods as filters of the camera beside them: which
// behaviours are listed and where, what the chain hands each method, and what a
// method may destroy while the chain runs.
#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Texture.h"

namespace OrvanEngine::scripttest
{
namespace
{
// Runs OnRenderImage methods of script components through the native camera's filter chain and
// records each call as a line of text here, such as "a: first -> temp1". The fixture swaps the
// chain's temporary textures for named ones, so the lines show which texture went from one method
// to the next. Add creates a tagged component, Listed reads the camera's two filter lists, and
// RunChain prepares and runs the main list and returns the lines. The tag for the next component,
// the texture pool and the naming counter are globals too, set just before they are read.
std::vector<std::string> g_Calls;

std::string TextureName(const Ref<RenderTexture>& t)
{
    // Run is given a null destination and the last method in the chain receives it, so null is
    // written as "screen".
    return t ? Name(t) : std::string("screen");
}

class Effect : public MonoBehaviour
{
public:
    // Components are built inside AddComponent, where no tag can be passed. Add leaves it here
    // first and the member below picks it up during construction.
    static inline std::string s_NextTag;
    std::string tag = s_NextTag;
    std::function<void(Effect&)> onImage;

    void Start() { g_Calls.push_back(tag + ".Start"); }
    void OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
    {
        // Recorded before the hook runs, so the call shows up even when the hook raises or
        // destroys objects.
        g_Calls.push_back(tag + ": " + TextureName(source) + " -> " + TextureName(destination));
        if (onImage)
            onImage(*this);
    }
};
// Has its own OnRenderImage, which only forwards, so that the registration can put the attribute
// on this class's method and leave Effect's without it.
class OpaqueEffect : public Effect
{
public:
    void OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination) { Effect::OnRenderImage(source, destination); }
};
// Built like the class above, but its attribute sets the filter's transformsToLDR flag and leaves
// it in the main list.
class LowRangeEffect : public Effect
{
public:
    void OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination) { Effect::OnRenderImage(source, destination); }
};
// Switches itself off as it is enabled: never listed.
class ShyEffect : public Effect
{
public:
    void OnEnable() { set_enabled(false); }
};
// No image method.
class Bystander : public MonoBehaviour
{
public:
    void Start() {}
};

void RegisterImageFilterTestClasses()
{
    // The image and its classes are registered once per process, though each test's SetUp calls
    // this function.
    static bool done = false;
    if (done)
        return;
    done = true;
    ScriptImageBuilder img = RegisterScriptImage("ImageFilterTest.dll");
    img.Class<Effect>("Test", "Effect").Base<MonoBehaviour>().Method("Start", &Effect::Start).Method("OnRenderImage", &Effect::OnRenderImage);
    // The attribute belongs to the method, not the class, and moves the behaviour to the list that
    // GetFilters(true) returns.
    img.Class<OpaqueEffect>("Test", "OpaqueEffect").Base<Effect>().Method("OnRenderImage", &OpaqueEffect::OnRenderImage, {Attr<ImageEffectOpaque>()});
    img.Class<LowRangeEffect>("Test", "LowRangeEffect")
        .Base<Effect>()
        .Method("OnRenderImage", &LowRangeEffect::OnRenderImage, {Attr<ImageEffectTransformsToLDR>()});
    img.Class<ShyEffect>("Test", "ShyEffect").Base<Effect>().Method("OnEnable", &ShyEffect::OnEnable);
    img.Class<Bystander>("Test", "Bystander").Base<MonoBehaviour>().Method("Start", &Bystander::Start);
}

// The get hook below is a lambda without captures, so it reaches the running fixture's pool
// through this pointer. SetUp sets it and TearDown clears it.
std::vector<::RenderTexture*>* s_Pool = nullptr;
// Temporaries handed out in the current run, named in that order.
int s_Handed = 0;

struct ScriptImageFilters : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            InitializeCameraModuleClasses();
        }
        RegisterImageFilterTestClasses();
        InstallScriptImageFilters();
        g_Calls.clear();
        // The caps are global. The copy is put back in TearDown, so the changes below end with the
        // test.
        savedCaps = GetGfxDeviceCaps();
        GetGfxDeviceCaps().hasRenderToTexture = true;
        GetGfxDeviceCaps().npotRenderSupport = 2;
        s_Pool = &pool;
        ImageFilterTemporaries t;
        // The arguments are ignored and a new texture is made on each request, so no two
        // temporaries of a run share a name.
        t.get = [](bool, bool, int) {
            ::RenderTexture* texture = CreateObjectFromCode<::RenderTexture>();
            const int n = s_Handed++;
            // Requests 0, 1, 2 and 3 give "first", "second", "temp1" and "temp2". The temporary
            // string behind c_str lives until the end of this statement, long enough for the call.
            texture->SetName(n == 0 ? "first" : n == 1 ? "second" : ("temp" + std::to_string(n - 1)).c_str());
            s_Pool->push_back(texture);
            return texture;
        };
        // Does nothing, because the pool holds every texture handed out and TearDown destroys each
        // of them once.
        t.release = [](::RenderTexture*) {};
        SetImageFilterTemporaries(t);
    }
    void TearDown() override
    {
        ScriptWorld::TearDown();
        // The default hooks return before the pool is destroyed, so the chain no longer asks this
        // fixture for textures.
        SetImageFilterTemporaries(GetDefaultImageFilterTemporaries());
        for (::RenderTexture* t : pool)
            ::DestroyObject(t);
        s_Pool = nullptr;
        GetGfxDeviceCaps() = savedCaps;
    }
    template <class T>
    static Ref<T> Add(const Ref<GameObject>& go, const char* tag)
    {
        // Has to come before AddComponent, whose new component copies the tag as it is
        // constructed.
        Effect::s_NextTag = tag;
        return go->AddComponent(TypeOf<T>()).template As<T>();
    }
    static ::Camera& NativeCamera(const Ref<OrvanEngine::Camera>& camera) { return *static_cast<::Camera*>(camera->GetCachedNative()); }
    // The tags of the listed behaviours, in chain order.
    static std::vector<std::string> Listed(const Ref<OrvanEngine::Camera>& camera, bool afterOpaque)
    {
        std::vector<std::string> tags;
        for (const ImageFilter& f : NativeCamera(camera).GetImageFilters().GetFilters(afterOpaque))
        {
            Ref<ScriptObject> o = GetScriptingObjectFor(f.behaviour);
            Effect* e = dynamic_cast<Effect*>(o.Get());
            // A listed behaviour that is no Effect shows up as "?" instead of dropping out of the
            // comparison.
            tags.push_back(e ? e->tag : "?");
        }
        return tags;
    }
    // The camera's main chain into the screen, as its render runs it.
    std::vector<std::string> RunChain(const Ref<OrvanEngine::Camera>& camera)
    {
        g_Calls.clear();
        // Restarted so that each run names its textures alike. The textures of earlier runs stay
        // in the pool until TearDown.
        s_Handed = 0;
        ImageFilters& filters = NativeCamera(camera).GetImageFilters();
        // Prepare comes before Run, and the null first argument of Run stands for the screen as
        // the final target.
        filters.Prepare(false, false, 1);
        filters.Run(nullptr, false, false, true, false);
        std::vector<std::string> r;
        // Moves the lines out without copying them and leaves the shared list empty.
        r.swap(g_Calls);
        return r;
    }

    GfxDeviceCaps savedCaps;
    std::vector<::RenderTexture*> pool;
};

using Lines = std::vector<std::string>;
} // namespace

TEST_F(ScriptImageFilters, EnabledImageMethodsFilterTheCameraBesideThemInComponentOrder)
{
    Ref<GameObject> go = New<GameObject>("Eye");
    Ref<OrvanEngine::Camera> camera = go->AddComponent<OrvanEngine::Camera>();
    ASSERT_TRUE(camera);
    Ref<Effect> a = Add<Effect>(go, "a");
    Add<Bystander>(go, "-");
    Ref<OpaqueEffect> o = Add<OpaqueEffect>(go, "o");
    Add<ShyEffect>(go, "shy");
    Ref<LowRangeEffect> l = Add<LowRangeEffect>(go, "l");
    Ref<Effect> b = Add<Effect>(go, "b");
    // The bystander has no image method, shy disabled itself in OnEnable and o belongs to the
    // opaque list, which leaves three in the order they were added.
    EXPECT_EQ(Listed(camera, false), (Lines{"a", "l", "b"}));
    EXPECT_EQ(Listed(camera, true), (Lines{"o"}));
    const std::vector<ImageFilter>& main = NativeCamera(camera).GetImageFilters().GetFilters(false);
    // Asserted, since the next lines index into the list. Entry 0 is a and entry 1 is l, the one
    // with the attribute.
    ASSERT_EQ(main.size(), 3u);
    EXPECT_FALSE(main[0].transformsToLDR);
    EXPECT_TRUE(main[1].transformsToLDR);

    // Re-enabled, a behaviour takes its component's place again.
    a->set_enabled(false);
    EXPECT_EQ(Listed(camera, false), (Lines{"l", "b"}));
    a->set_enabled(true);
    // Back in front of l, not appended after b.
    EXPECT_EQ(Listed(camera, false), (Lines{"a", "l", "b"}));
    go->SetActive(false);
    // Deactivating the game object empties both lists though no component was disabled itself;
    // activating it again restores the same order.
    EXPECT_EQ(Listed(camera, false), Lines{});
    EXPECT_EQ(Listed(camera, true), Lines{});
    go->SetActive(true);
    EXPECT_EQ(Listed(camera, false), (Lines{"a", "l", "b"}));
    Object::DestroyImmediate(b);
    EXPECT_EQ(Listed(camera, false), (Lines{"a", "l"}));

    // A camera made after its effects picks up the enabled ones; a game object without one lists nothing.
    Ref<GameObject> later = New<GameObject>("Later");
    Add<Effect>(later, "x");
    Ref<Effect> off = Add<Effect>(later, "off");
    // Switched off before the camera exists, so the new camera has to pass over it between x and
    // y.
    off->set_enabled(false);
    Add<Effect>(later, "y");
    Ref<OrvanEngine::Camera> made = later->AddComponent<OrvanEngine::Camera>();
    ASSERT_TRUE(made);
    EXPECT_EQ(Listed(made, false), (Lines{"x", "y"}));
    // Start is run by the chain, just before the behaviour's first image method, rather than for
    // all of them up front.
    EXPECT_EQ(RunChain(made), (Lines{"x.Start", "x: first -> temp1", "y.Start", "y: temp1 -> screen"}));
}

TEST_F(ScriptImageFilters, TheChainHandsEachMethodItsTexturesAfterItsStartAndGoesOnPastAnException)
{
    Ref<GameObject> go = New<GameObject>("Eye");
    Ref<OrvanEngine::Camera> camera = go->AddComponent<OrvanEngine::Camera>();
    ASSERT_TRUE(camera);
    Ref<Effect> a = Add<Effect>(go, "a");
    Ref<Effect> b = Add<Effect>(go, "b");
    Ref<Effect> c = Add<Effect>(go, "c");
    // Two textures take turns: a writes temp1, b reads it and writes back into first, and c reads
    // first and writes to the screen.
    EXPECT_EQ(RunChain(camera), (Lines{"a.Start", "a: first -> temp1", "b.Start", "b: temp1 -> first", "c.Start", "c: first -> screen"}));

    b->onImage = [](Effect&) { RaiseNullException("boom"); };
    LogCapture log;
    // The Start lines are gone because each behaviour starts once. c still receives the texture b
    // was to fill, although b raised.
    EXPECT_EQ(RunChain(camera), (Lines{"a: first -> temp1", "b: temp1 -> first", "c: first -> screen"}));
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(ScriptImageFilters, AMethodThatDestroysLaterEffectsOrItsCameraLeavesTheChainSound)
{
    Ref<GameObject> go = New<GameObject>("Eye");
    Ref<OrvanEngine::Camera> camera = go->AddComponent<OrvanEngine::Camera>();
    ASSERT_TRUE(camera);
    Ref<Effect> a = Add<Effect>(go, "a");
    Ref<Effect> b = Add<Effect>(go, "b");
    Ref<Effect> c = Add<Effect>(go, "c");
    // Uses up the Start calls, so the lists expected below hold image methods only.
    RunChain(camera);

    // b goes and c is disabled in a's method: neither runs, and a's result still has
    // to reach the screen (through the copy, which finds no device here).
    a->onImage = [&](Effect&) {
        Object::DestroyImmediate(b);
        c->set_enabled(false);
    };
    LogCapture log;
    // a was given temp1 rather than the screen because b and c were still to follow when its turn
    // came.
    EXPECT_EQ(RunChain(camera), (Lines{"a: first -> temp1"}));
    a->onImage = nullptr;
    c->set_enabled(true);
    // With b destroyed and c enabled again, c is last and takes the screen in place of the copy.
    EXPECT_EQ(RunChain(camera), (Lines{"a: first -> temp1", "c: temp1 -> screen"}));

    // An effect that destroys its camera's game object ends the chain there.
    a->onImage = [&](Effect&) { Object::DestroyImmediate(go); };
    // The destruction happens inside the chain of the very camera that is destroyed. c is enabled
    // again by now but must not run.
    EXPECT_EQ(RunChain(camera), (Lines{"a: first -> temp1"}));
    EXPECT_FALSE(camera);
    // Ending early must still clear the mark that a filter is running, or later code would believe
    // it was inside one.
    EXPECT_FALSE(IsInsideImageFilter());
}
} // namespace OrvanEngine::scripttest
