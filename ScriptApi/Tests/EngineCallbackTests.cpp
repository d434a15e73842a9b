// The script methods the engine calls back by name: each is found through the
// core class table, as the engine finds it, and runs the callbacks script code
// subscribed, in subscription order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "Runtime/Scripting/Bindings/LODGroupBindings.h"
#include "ScriptApi/AudioSettings.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/CullingGroup.h"
#include "ScriptApi/DirectorPlayables.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/GameCenterPlatform.h"
#include "ScriptApi/Network.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/SendMouseEvents.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine
{
namespace
{
using namespace scripttest;
// Fixture for tests that call script methods the way the engine does. Most subscriber lists used
// below are static and outlive a test, and the handlers capture the test's locals by reference. A
// test that subscribes must therefore unsubscribe before it returns, or a later call would run a
// handler whose captures are gone.
struct EngineCallbacks : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterDebugBindings();
    }
};

// Calls a static method as the engine does; the exception it raised, if any.
Ref<ExceptionObject> CallByEngine(const ScriptMethod* method, std::initializer_list<void*> arguments)
{
    EXPECT_NE(method, nullptr);
    // The elements of an initializer list are const, so they are copied to get the writable
    // pointer array the invocation takes. Callers pass a script object as its own pointer and a
    // plain value (bool, int32_t, intptr_t) as the address of a variable holding it.
    std::vector<void*> args(arguments);
    Ref<ExceptionObject> exception;
    // The null instance goes with a static method, and an empty argument list becomes a null
    // array. An error comes back through the last parameter instead of being thrown, so the
    // returned reference stays null when the method ended normally.
    InvokeScriptMethod(method, nullptr, args.empty() ? nullptr : args.data(), &exception);
    return exception;
}

TEST_F(EngineCallbacks, CameraEventsRunTheirListsInOrderAndAnErrorEndsTheList)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    std::vector<std::string> calls;
    Ref<Camera> camera = New<Camera>();
    // The handler checks which camera it receives, so a wrong argument shows up as a different
    // string in the final comparison.
    const Camera::CameraCallback first([&](Ref<Camera> c) { calls.push_back(c.Get() == camera.Get() ? "first" : "first: another camera"); });
    const Camera::CameraCallback second([&](Ref<Camera>) { calls.push_back("second"); });
    const Camera::CameraCallback failing([&](Ref<Camera>) { calls.push_back("failing"); RaiseArgumentException("%s", "no"); });

    // Nothing subscribed: nothing runs, nothing raises.
    EXPECT_TRUE(CallByEngine(core.cameraFireOnPreCull, {camera.Get()}).IsNullReference());

    Camera::preCullCallbacks() += first;
    Camera::preCullCallbacks() += second;
    Camera::preRenderCallbacks() += second;
    // The failing handler is subscribed ahead of a working one, so the list can show whether
    // anything runs after an error.
    Camera::postRenderCallbacks() += failing;
    Camera::postRenderCallbacks() += first;
    EXPECT_TRUE(CallByEngine(core.cameraFireOnPreCull, {camera.Get()}).IsNullReference());
    EXPECT_TRUE(CallByEngine(core.cameraFireOnPreRender, {camera.Get()}).IsNullReference());
    EXPECT_FALSE(CallByEngine(core.cameraFireOnPostRender, {camera.Get()}).IsNullReference());
    // The pre-cull list gives first and second, the pre-render list gives second, and the
    // post-render list stops at failing. The "first" queued behind it never runs, which leaves
    // four entries, not five.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "second", "failing"}));

    calls.clear();
    Camera::preCullCallbacks() -= first;
    Camera::preRenderCallbacks() -= second;
    // With the failing handler gone, the one behind it is reached at last. Pre-cull now yields
    // second, pre-render is empty and post-render yields first.
    Camera::postRenderCallbacks() -= failing;
    CallByEngine(core.cameraFireOnPreCull, {camera.Get()});
    CallByEngine(core.cameraFireOnPreRender, {camera.Get()});
    CallByEngine(core.cameraFireOnPostRender, {camera.Get()});
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "first"}));
    EXPECT_FALSE(Camera::preRenderCallbacks());
    // These two removals empty the static lists before calls and camera, which the handlers refer
    // to, go out of scope.
    Camera::preCullCallbacks() -= second;
    Camera::postRenderCallbacks() -= first;
}

TEST_F(EngineCallbacks, RectTransformsAndAudioChangesReachTheirSubscribers)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    std::vector<std::string> calls;
    Ref<RectTransform> driven = New<RectTransform>();
    const RectTransform::ReapplyDrivenProperties layout([&](Ref<RectTransform> rt) { calls.push_back(rt.Get() == driven.Get() ? "layout" : "layout: another"); });
    const RectTransform::ReapplyDrivenProperties fitter([&](Ref<RectTransform>) { calls.push_back("fitter"); });
    CallByEngine(core.rectTransformSendReapplyDrivenProperties, {driven.Get()});
    RectTransform::add_reapplyDrivenProperties(layout);
    RectTransform::add_reapplyDrivenProperties(fitter);
    // The same handler is added a second time on purpose: the list keeps duplicates and runs the
    // handler once for each addition.
    RectTransform::add_reapplyDrivenProperties(layout);
    CallByEngine(core.rectTransformSendReapplyDrivenProperties, {driven.Get()});
    // Removing takes out the last addition only.
    RectTransform::remove_reapplyDrivenProperties(layout);
    CallByEngine(core.rectTransformSendReapplyDrivenProperties, {driven.Get()});
    RectTransform::remove_reapplyDrivenProperties(layout);
    RectTransform::remove_reapplyDrivenProperties(fitter);
    CallByEngine(core.rectTransformSendReapplyDrivenProperties, {driven.Get()});
    // The four calls add nothing, then layout, fitter, layout, then layout, fitter, then nothing.
    // Had the removal taken the first addition instead, the third call would have given fitter,
    // layout.
    EXPECT_EQ(calls, (std::vector<std::string>{"layout", "fitter", "layout", "layout", "fitter"}));

    calls.clear();
    bool changed = true;
    // No handler is subscribed yet, so this call must leave no entry; the comparison at the end
    // would show one.
    CallByEngine(core.invokeOnAudioConfigurationChanged, {&changed});
    AudioSettings::OnAudioConfigurationChanged() += AudioSettings::AudioConfigurationChangeHandler([&](bool device) { calls.push_back(device ? "device changed" : "same device"); });
    CallByEngine(core.invokeOnAudioConfigurationChanged, {&changed});
    changed = false;
    CallByEngine(core.invokeOnAudioConfigurationChanged, {&changed});
    // The handler was added as a temporary and there is no named value to subtract, so the whole
    // list is replaced by an empty one.
    AudioSettings::OnAudioConfigurationChanged() = {};
    EXPECT_EQ(calls, (std::vector<std::string>{"device changed", "same device"}));
}

TEST_F(EngineCallbacks, CullingGroupEventsArriveOnePerCallInOrder)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    // A script-made group owns a native one.
    RegisterCullingGroupBindings();
    Ref<CullingGroup> group = New<CullingGroup>();
    // Each entry is index, previous state, new state: {4, 0, 1} is reported below as "4:0>1".
    const CullingGroupEvent events[3] = {{4, 0, 1}, {9, 1, 0}, {2, 0, 3}};
    // The events travel as a raw address with a separate count, so the array has to stay alive
    // through each call that uses it.
    intptr_t at = reinterpret_cast<intptr_t>(events);
    int32_t count = 3;
    // No callback: nothing to do.
    EXPECT_TRUE(CallByEngine(core.cullingGroupSendEvents, {group.Get(), &at, &count}).IsNullReference());

    std::vector<std::string> seen;
    group->onStateChanged = CullingGroup::StateChanged([&](CullingGroupEvent e) {
        seen.push_back(std::to_string(e.get_index()) + ":" + std::to_string(e.m_PrevState) + ">" + std::to_string(e.m_ThisState));
    });
    // A valid address with a count of zero must not reach the callback: the count alone decides
    // how many events are read.
    int32_t none = 0;
    CallByEngine(core.cullingGroupSendEvents, {group.Get(), &at, &none});
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(CallByEngine(core.cullingGroupSendEvents, {group.Get(), &at, &count}).IsNullReference());
    EXPECT_EQ(seen, (std::vector<std::string>{"4:0>1", "9:1>0", "2:0>3"}));

    // A callback that clears the field: the next event meets no callback and raises.
    seen.clear();
    // The callback uses a plain pointer because a Ref captured by value would make the group hold
    // itself through its own field.
    CullingGroup* raw = group.Get();
    group->onStateChanged = CullingGroup::StateChanged([&seen, raw](CullingGroupEvent e) {
        seen.push_back(std::to_string(e.get_index()));
        raw->onStateChanged = {};
    });
    // Three events are sent, but only index 4 is seen. A missing callback is harmless only when it
    // is missing at the start of the call; once delivery has begun, the second event raises and
    // the third is never delivered.
    Ref<ExceptionObject> raised = CallByEngine(core.cullingGroupSendEvents, {group.Get(), &at, &count});
    ASSERT_FALSE(raised.IsNullReference());
    EXPECT_EQ(raised->GetScriptClass()->name, "NullReferenceException");
    EXPECT_EQ(seen, (std::vector<std::string>{"4"}));
    group->Dispose();
}

TEST_F(EngineCallbacks, InvokeMemberCallsTheMethodByNameWithTheRuntimesChecks)
{
    Ref<GameObject> go = New<GameObject>("Target");
    Ref<Component> receiver = go->AddComponent(TypeOf<Receiver>());
    // The log is shared by all receivers, so it is emptied before the exact comparison below.
    Receiver::Log().clear();
    SetupCoroutine::InvokeMember(receiver, String::New("OnPing"), nullptr);
    SetupCoroutine::InvokeMember(receiver, String::New("OnText"), String::New("hello"));
    SetupCoroutine::InvokeMember(receiver, String::New("OnNumber"), BoxValue(2.5f));
    EXPECT_EQ(Receiver::Log(), (std::vector<std::string>{"Target.OnPing", "Target.OnText hello", "Target.OnNumber 2.500000"}));

    // Errors of the look-up and of the arguments are the runtime's; the method's own pass through.
    EXPECT_EQ(RaisedMessage<MissingMethodException>([&] { SetupCoroutine::InvokeMember(receiver, String::New("OnAbsent"), nullptr); }),
              "Test.Receiver.OnAbsent");
    // OnPing exists but takes no argument. A wrong number of arguments counts as a failed look-up
    // and names the method, whereas a wrong type, as in the next check, is an argument error.
    EXPECT_EQ(RaisedMessage<MissingMethodException>([&] { SetupCoroutine::InvokeMember(receiver, String::New("OnPing"), BoxValue<int32_t>(1)); }),
              "Test.Receiver.OnPing");
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { SetupCoroutine::InvokeMember(receiver, String::New("OnText"), BoxValue<int32_t>(1)); }),
              "Object of type 'System.Int32' cannot be converted to type 'System.String'.");
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { SetupCoroutine::InvokeMember(receiver, String::New("OnNumber"), BoxValue(true)); }),
              "Object of type 'System.Boolean' cannot be converted to type 'System.Single'.");
    // The exception raised inside the method arrives with its own type and message, not wrapped in
    // another one.
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { SetupCoroutine::InvokeMember(receiver, String::New("OnExplode"), nullptr); }), "boom in Target");
    RaisedMessage<NullReferenceException>([&] { SetupCoroutine::InvokeMember(nullptr, String::New("OnPing"), nullptr); });
    // Still the three lines of the successful calls: none of the failing calls added one.
    EXPECT_EQ(Receiver::Log().size(), 3u);
}

TEST_F(EngineCallbacks, NetworkValuesCompareAndHashOnTheScriptSide)
{
    const NetworkPlayer a = NetworkPlayer::FromIndex(3), b = NetworkPlayer::FromIndex(3);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_TRUE(a.Equals(BoxValue(b).Get()));
    // The boxed number matches the player's index, but its type differs, so it must compare
    // unequal.
    EXPECT_FALSE(a.Equals(BoxValue<int32_t>(3).Get()));
    EXPECT_FALSE(a.Equals(nullptr));
    EXPECT_EQ(NetworkPlayer::get_unassigned().ToString(), "-1");

    NetworkViewID id;
    id.a = 6;
    id.b = 5;
    id.c = 1;
    // The hash is the exclusive or of the three fields: 6 ^ 5 is 3, and 3 ^ 1 is 2.
    EXPECT_EQ(id.GetHashCode(), 6 ^ 5 ^ 1);
    // Anything but a view identifier is unequal before the engine is asked.
    EXPECT_FALSE(id.Equals(BoxValue(a).Get()));
    EXPECT_FALSE(id.Equals(nullptr));

    ScriptLogCapture log;
    // This constructor does not raise. It logs one line and leaves the index at 0, so the log
    // capture has to be in place before it runs.
    const NetworkPlayer unsupported(String::New("10.0.0.1"), 25000);
    EXPECT_EQ(unsupported.index, 0);
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(EngineCallbacks, PlayablePortChecksAndIdentity)
{
    using namespace Experimental::Director;
    Playable p;
    // The pointer has bits set above the low 32, which the hash drops: only 0xff takes part, and
    // 0xff ^ 7 is 248. The second playable below has just 0xff as its pointer, so the two collide
    // in hash while their nodes differ.
    p.m_Ptr = static_cast<intptr_t>(0x1234'0000'00ffLL);
    p.m_Version = 7;
    // -1 is the next free port only where appending is allowed; other negatives never pass.
    EXPECT_NO_THROW(p.CheckInputBounds(-1, true));
    EXPECT_THROW(p.CheckInputBounds(-1), IndexOutOfRangeException);
    EXPECT_THROW(p.CheckInputBounds(-2, true), IndexOutOfRangeException);
    EXPECT_EQ(p.GetHashCode(), 0xff ^ 7);
    // The same hash from another node is another playable: equality is node and version.
    Playable same;
    same.m_Ptr = 0xff;
    same.m_Version = 7;
    EXPECT_FALSE(p.Equals(BoxValue(same).Get()));
    EXPECT_TRUE(p.Equals(BoxValue(p).Get()));
    EXPECT_FALSE(p.Equals(nullptr));
    // A boxed integer equal to the hash, 248, is still not a playable.
    EXPECT_FALSE(p.Equals(BoxValue<int32_t>(0xff ^ 7).Get()));
}

TEST_F(EngineCallbacks, UserImagesOutsideTheReceivedListAreLoggedAndChangeNothing)
{
    using namespace SocialPlatforms::GameCenter;
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    // Two slots make 0 and 1 the valid indices. Slot 0 stays null and only slot 1 gets a profile.
    UserProfiles friends = New<Array<Ref<SocialPlatforms::UserProfile>>>(2);
    (*friends)[1] = New<GcUserProfileData>()->ToUserProfile();
    Ref<ScriptObject> picture = New<GcUserProfileData>();   // any object stands for the texture
    ScriptLogCapture log;
    // The values just outside either end of the list. Each is refused without an exception and
    // with two log lines, counted afresh for each index.
    for (int32_t index : {-1, 2})
    {
        log.Clear();
        EXPECT_TRUE(CallByEngine(core.gcSafeSetUserImage, {friends.Get(), picture.Get(), &index}).IsNullReference());
        EXPECT_EQ(log.Count(), 2u) << index;
    }
    EXPECT_TRUE((*friends)[1]->get_image().IsNullReference());
    int32_t index = 1;
    CallByEngine(core.gcSafeSetUserImage, {friends.Get(), picture.Get(), &index});
    EXPECT_EQ((*friends)[1]->get_image().Get(), picture.Get());
}
TEST_F(EngineCallbacks, PointerMessagesFollowPressDragReleaseAndHover)
{
    TestPointer::Install();
    // No native cameras here: a camera wrapper stands on the view's game object for the test.
    Ref<GameObject> view = New<GameObject>("View");
    Ref<Camera> camera = New<Camera>();
    camera->SetCachedNativeInternal(view.Get()->GetCachedNative());
    ASSERT_TRUE(camera);
    Ref<GameObject> a = New<GameObject>("A");
    Ref<GameObject> b = New<GameObject>("B");
    a->AddComponent(TypeOf<Receiver>());
    b->AddComponent(TypeOf<Receiver>());
    const SendMouseEvents::HitInfo none{}, onA{a, camera}, onB{b, camera};
    struct Frame
    {
        // down marks the frame in which the press begins and held says the button is still
        // pressed. A release has no flag of its own: it is a frame with neither set that follows a
        // press.
        const SendMouseEvents::HitInfo* hit;
        bool down, held;
        std::vector<std::string> expected;
    };
    using V = std::vector<std::string>;
    // The order of the frames matters, because the sender remembers the pressed and the hovered
    // object from one call to the next. Releasing over A, where the press began, gives
    // OnMouseUpAsButton before OnMouseUp; releasing over B gives A only OnMouseUp.
    const Frame frames[] = {
        {&onA, false, false, V{"A.OnMouseEnter", "A.OnMouseOver"}},
        {&onA, true, true, V{"A.OnMouseDown", "A.OnMouseOver"}},
        {&onA, false, false, V{"A.OnMouseUpAsButton", "A.OnMouseUp", "A.OnMouseOver"}},
        // Pressed on A, dragged off onto B, released there: A hears the drag and the release only.
        {&onA, true, true, V{"A.OnMouseDown", "A.OnMouseOver"}},
        {&onB, false, true, V{"A.OnMouseDrag", "A.OnMouseExit", "B.OnMouseEnter", "B.OnMouseOver"}},
        {&onB, false, false, V{"A.OnMouseUp", "B.OnMouseOver"}},
        {&none, false, false, V{"B.OnMouseExit"}},
        {&none, false, false, V{}},
    };
    const int32_t kind = 1;
    for (const Frame& f : frames)
    {
        Receiver::Log().clear();
        TestPointer::down = f.down;
        TestPointer::held = f.held;
        SendMouseEvents::SendEvents(kind, *f.hit);
        // f is a reference into the array, so the subtraction gives the frame's position, printed
        // on failure.
        EXPECT_EQ(Receiver::Log(), f.expected) << &f - frames;
    }

    // A hovered object destroyed meanwhile hears no exit; its hit now equals an empty one.
    SendMouseEvents::SendEvents(kind, onB);
    Object::DestroyImmediate(b);
    Receiver::Log().clear();
    SendMouseEvents::SendEvents(kind, none);
    EXPECT_TRUE(Receiver::Log().empty());
    // The kind is used as an index, and 3 lies past its range.
    EXPECT_THROW(SendMouseEvents::SendEvents(3, none), IndexOutOfRangeException);
    TestPointer::down = TestPointer::held = false;
    // The native object belongs to the view's game object, so the borrowed pointer is taken back
    // before the wrappers go away.
    camera->SetCachedNativeInternal(nullptr);
}

// The engine finds the font's rebuild notification by name and calls it with the font.
TEST_F(EngineCallbacks, FontTextureRebuildsRunTheClassChainThenTheFontsOwnCallback)
{
    const ScriptMethod* invoke = FindScriptMethod(ScriptClassOf<Font>(), "InvokeTextureRebuilt_Internal", 1, 0).method;
    ASSERT_NE(invoke, nullptr);
    Ref<Font> font = New<Font>();
    std::vector<std::string> calls;
    // Nothing subscribed: nothing runs.
    EXPECT_TRUE(CallByEngine(invoke, {font.Get()}).IsNullReference());

    const Font::TextureRebuilt tracker([&](Ref<Font> f) { calls.push_back(f.Get() == font.Get() ? "tracker" : "tracker: another font"); });
    const Font::TextureRebuilt layout([&](Ref<Font>) { calls.push_back("layout"); });
    Font::add_textureRebuilt(tracker);
    Font::add_textureRebuilt(layout);
    Font::add_textureRebuilt(tracker);
    // This callback belongs to the one font and takes no argument, unlike the class-wide chain,
    // which receives the font. It runs last although it could have been set at any time.
    font->set_textureRebuildCallback(Font::FontTextureRebuildCallback([&] { calls.push_back("own"); }));
    EXPECT_TRUE(CallByEngine(invoke, {font.Get()}).IsNullReference());
    EXPECT_EQ(calls, (std::vector<std::string>{"tracker", "layout", "tracker", "own"}));

    // Removal takes the last equal member; a null font raises after the chain ran.
    calls.clear();
    Font::remove_textureRebuilt(tracker);
    // With a null font the chain still runs, and tracker sees something other than its font. The
    // error comes when the font's own callback is due, so "own" is absent.
    Ref<ExceptionObject> raised = CallByEngine(invoke, {nullptr});
    ASSERT_FALSE(raised.IsNullReference());
    EXPECT_EQ(raised->GetScriptClass()->name, "NullReferenceException");
    EXPECT_EQ(calls, (std::vector<std::string>{"tracker: another font", "layout"}));
    // Emptying the chain leaves the font's own callback in place, so the last call yields just
    // "own".
    Font::remove_textureRebuilt(tracker);
    Font::remove_textureRebuilt(layout);
    calls.clear();
    CallByEngine(invoke, {font.Get()});
    EXPECT_EQ(calls, (std::vector<std::string>{"own"}));
}
} // namespace
} // namespace OrvanEngine
