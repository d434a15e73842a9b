// The per-camera render-object callback of script components: which behaviours
// the camera manager calls after a camera's scene, in what order, and what a
// callback may change in the list while the pass runs.
#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Camera/CameraManager.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
// Shared call log: the script methods append to it, and the fixture clears it before each test and
// before each pass.
std::vector<std::string> g_RenderObjectCalls;

class Drawer : public MonoBehaviour
{
public:
    static inline std::string s_NextTag;
    // AddComponent passes no constructor arguments, so a new instance picks up its tag from the
    // static, which must be set beforehand.
    std::string tag = s_NextTag;
    std::function<void(Drawer&)> onRender;

    void Start() { g_RenderObjectCalls.push_back(tag + ".Start"); }
    void OnRenderObject()
    {
        // Logged before the hook runs, because the hook may destroy this component. For the same
        // reason nothing here touches the object after the hook.
        g_RenderObjectCalls.push_back(tag);
        if (onRender)
            onRender(*this);
    }
};

// No render-object method: never listed.
class RenderBystander : public MonoBehaviour
{
public:
    void Start() { g_RenderObjectCalls.push_back("bystander.Start"); }
};

void RegisterRenderObjectTestClasses()
{
    // SetUp runs for each test, but the image and its classes are registered once per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    ScriptImageBuilder img = RegisterScriptImage("RenderObjectTest.dll");
    // The callback is registered under its method name; the bystander below gets a Start and no
    // OnRenderObject.
    img.Class<Drawer>("Test", "Drawer").Base<MonoBehaviour>().Method("Start", &Drawer::Start).Method("OnRenderObject", &Drawer::OnRenderObject);
    img.Class<RenderBystander>("Test", "Bystander").Base<MonoBehaviour>().Method("Start", &RenderBystander::Start);
}

struct RenderObjectCallbacks : ScriptWorld
{
    bool madeManager = false;
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterRenderObjectTestClasses();
        // The fixture destroys the camera manager only if it created it, leaving an existing one
        // alone.
        madeManager = GetCameraManagerPtr() == nullptr;
        if (madeManager)
            CreateCameraManager();
        g_RenderObjectCalls.clear();
    }
    void TearDown() override
    {
        // The script world goes first, while the manager it may still use exists.
        ScriptWorld::TearDown();
        if (madeManager)
            DestroyCameraManager();
    }
    static Ref<Drawer> AddDrawer(const Ref<GameObject>& go, const char* tag)
    {
        Drawer::s_NextTag = tag;
        return go->AddComponent(TypeOf<Drawer>()).As<Drawer>();
    }
    static std::vector<std::string> Pass()
    {
        // Drops anything logged since the last pass, so the result holds just the calls made by
        // this one. The swap leaves the log empty again.
        g_RenderObjectCalls.clear();
        GetCameraManager().InvokeRenderObjectCallbacks();
        std::vector<std::string> r;
        r.swap(g_RenderObjectCalls);
        return r;
    }
};

using Lines = std::vector<std::string>;

TEST_F(RenderObjectCallbacks, ListedBehavioursAreCalledOnceEachInEnableOrderAfterTheirStart)
{
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<Drawer> a = AddDrawer(go, "a");
    go->AddComponent(TypeOf<RenderBystander>());
    Ref<Drawer> b = AddDrawer(go, "b");
    // Start has not run yet when the pass begins, so it comes directly before the first callback
    // of its own behaviour, not in a batch up front. The bystander is not in the list, and its
    // Start does not appear.
    EXPECT_EQ(Pass(), (Lines{"a.Start", "a", "b.Start", "b"}));
    EXPECT_EQ(Pass(), (Lines{"a", "b"}));

    a->set_enabled(false);
    EXPECT_EQ(Pass(), (Lines{"b"}));
    a->set_enabled(true);   // re-enabled: joins at the end
    EXPECT_EQ(Pass(), (Lines{"b", "a"}));

    go->SetActive(false);
    EXPECT_EQ(Pass(), Lines{});
    go->SetActive(true);
    // Only the number is checked here; the order after reactivating the object is left open.
    EXPECT_EQ(Pass().size(), 2u);
    Object::DestroyImmediate(go);
    EXPECT_EQ(Pass(), Lines{});
}

TEST_F(RenderObjectCallbacks, ACallbackThatAddsRemovesOrDestroysBehavioursLeavesTheRestOfThePassSound)
{
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<GameObject> other = New<GameObject>("Other");
    Ref<Drawer> a = AddDrawer(go, "a");
    Ref<Drawer> b = AddDrawer(other, "b");
    Ref<Drawer> c = AddDrawer(go, "c");
    // Uses up the Start calls, so that the later results show callbacks alone, except for the
    // newly added drawer.
    Pass();
    Ref<Drawer> added;
    a->onRender = [&](Drawer&) {
        if (!added)
            added = AddDrawer(go, "new");   // waits for the next camera
        Object::DestroyImmediate(other);   // b, still waiting in this pass, is not called
        c->set_enabled(false);
        a->onRender = nullptr;
    };
    // Three things happen inside the callback of a: "new" is added too late for this pass, b is
    // destroyed and c is disabled. That leaves a as the sole call.
    EXPECT_EQ(Pass(), (Lines{"a"}));
    c->set_enabled(true);
    // "new" joined during the previous pass and c was enabled again after it, so c comes last.
    EXPECT_EQ(Pass(), (Lines{"a", "new.Start", "new", "c"}));

    // A behaviour that destroys itself from its callback.
    c->onRender = [](Drawer& self) { Object::DestroyImmediate(self.get_gameObject()); };
    // All three sit on the same object, which c destroys when its turn comes. Being last, it is
    // still logged after the others, and the next pass finds the list empty.
    EXPECT_EQ(Pass(), (Lines{"a", "new", "c"}));
    EXPECT_EQ(Pass(), Lines{});
}
} // namespace
} // namespace OrvanEngine::scripttest
