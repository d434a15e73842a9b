// The per-frame rebuild: phases in order, each element once per phase, late
// arrivals, refusals during the render phases, destroyed elements and errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/CanvasUpdateRegistry.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Tests/GraphicTestClasses.h"
#include "UILibrary/Graphics/Tests/GraphicsTestWorld.h"
#include "UILibrary/Layout/LayoutGroup.h"
#include "UILibrary/Layout/LayoutRebuilder.h"

namespace OrvanEngine::UI::test
{
namespace
{
// One log for the elements of a test, in call order; SetUp empties it.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// A plain element that logs "<name>.<phase>" and may act inside a phase.
class Element final : public ScriptObject, public ICanvasElement
{
public:
    std::string name;
    // Stays null except in the test that sorts plain elements by depth.
    Ref<Transform> at;
    bool destroyed = false;
    // Runs after the phase has been logged, so whatever it causes appears later in the log. Left
    // empty, it does nothing.
    std::function<void(CanvasUpdate)> during;

    void Rebuild(CanvasUpdate executing) override
    {
        // The phase is logged as its number: 0 to 2 are the layout phases, 3 and 4 the render
        // phases.
        Calls().push_back(name + "." + std::to_string(static_cast<int32_t>(executing)));
        if (during)
            during(executing);
    }
    Ref<Transform> get_transform() const override { return at; }
    void LayoutComplete() override { Calls().push_back(name + ".layoutDone"); }
    void GraphicUpdateComplete() override { Calls().push_back(name + ".graphicDone"); }
    // A plain flag, so a test can play a destroyed element while the object still exists to log
    // its completion.
    bool IsDestroyed() const override { return destroyed; }
    ScriptObject* ElementObject() override { return this; }
};

Ref<Element> Make(const char* name)
{
    Ref<Element> e = New<Element>();
    e->name = name;
    return e;
}

struct UICanvasUpdates : GraphicsWorld
{
    void SetUp() override
    {
        GraphicsWorld::SetUp();
        // Touches the registry so that it exists before the first forced update.
        CanvasUpdateRegistry::instance();
        // Whatever earlier tests queued is rebuilt before this one starts.
        Canvas::ForceUpdateCanvases();
        // Cleared last, because elements left over from an earlier test may log during the update
        // above.
        Calls().clear();
    }
};
} // namespace

TEST_F(UICanvasUpdates, AnElementQueuedTwiceIsRebuiltOncePerPhase)
{
    const Ref<Element> a = Make("a");
    // The two queues are separate: the first entry into each succeeds and the second is refused.
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(a.Get()));
    EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(a.Get()));
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(a.Get()));
    EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(a.Get()));
    Canvas::ForceUpdateCanvases();
    // Layout completion comes before the first render phase, and the refused entries add no second
    // call.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.0", "a.1", "a.2", "a.layoutDone", "a.3", "a.4", "a.graphicDone"}));
    EXPECT_EQ(CanvasUpdateRegistry::instance().LayoutQueueCount(), 0);
    EXPECT_EQ(CanvasUpdateRegistry::instance().GraphicQueueCount(), 0);
}

TEST_F(UICanvasUpdates, OneQueuedDuringLayoutGetsTheRestOfItAndPostLayout)
{
    const Ref<Element> a = Make("a");
    const Ref<Element> late = Make("late");
    a->during = [&](CanvasUpdate phase) {
        if (phase == CanvasUpdate::Layout)
            CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(late.Get());
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(a.Get());
    Canvas::ForceUpdateCanvases();
    // The late element joins while phase 1 is being walked. It has missed phase 0, but still gets
    // 1 and 2 and its completion call.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.0", "a.1", "late.1", "a.2", "late.2", "a.layoutDone", "late.layoutDone"}));
}

TEST_F(UICanvasUpdates, GraphicRegistrationDuringPreRenderIsRefusedWithAnError)
{
    const Ref<Element> a = Make("a");
    const Ref<Element> b = Make("b");
    bool refused = false;
    // The second branch acts first in time: during layout the element enters the graphic queue.
    // Without that it would have no PreRender phase in which to try registering the other.
    a->during = [&](CanvasUpdate phase) {
        if (phase == CanvasUpdate::PreRender)
            refused = !CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(b.Get());
        if (phase == CanvasUpdate::Layout)
            CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(a.Get());
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(a.Get());
    ScriptLogCapture log;
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(refused);
    // PreRender comes once for this element, so there is one refusal and one message.
    EXPECT_EQ(MessagesWith(log, "for graphic rebuild while we are already inside a graphic rebuild loop").size(), 1u);
    // Queued during layout, so rebuilt in the same frame's render phases; b never.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.0", "a.1", "a.2", "a.layoutDone", "a.3", "a.4", "a.graphicDone"}));
}

TEST_F(UICanvasUpdates, ADestroyedElementIsCompletedButNotRebuilt)
{
    const Ref<Element> gone = Make("gone");
    const Ref<Element> kept = Make("kept");
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(gone.Get());
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(kept.Get());
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(gone.Get());
    // Set after queueing, so the registry finds out during the update and not at registration.
    gone->destroyed = true;
    Canvas::ForceUpdateCanvases();
    // The destroyed element gets the completion call of both its queues before the other starts
    // phase 0. The other was queued for layout alone and so has no render phases.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"gone.layoutDone", "gone.graphicDone", "kept.0", "kept.1", "kept.2", "kept.layoutDone"}));
}

TEST_F(UICanvasUpdates, LayoutRunsRootFirstAndAnErrorStopsOnlyItsElement)
{
    // Depths 3, 1 and 2 in the hierarchy, queued in that order.
    const Ref<GameObject> top = Root("Top");
    const Ref<GameObject> d1 = Child("D1", top);
    const Ref<GameObject> d2 = Child("D2", d1);
    const Ref<GameObject> d3 = Child("D3", d2);
    const Ref<Element> three = Make("three"), one = Make("one"), two = Make("two");
    three->at = d3->get_transform();
    one->at = d1->get_transform();
    two->at = d2->get_transform();
    // The error is raised after the phase was logged, so "one.0" still appears below.
    one->during = [](CanvasUpdate phase) {
        if (phase == CanvasUpdate::Prelayout)
            RaiseInvalidOperationException("layout failed");
    };
    // Queued deepest first, so the expected order can come from sorting alone.
    for (const Ref<Element>& e : {three, one, two})
        CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(e.Get());
    ScriptLogCapture log;
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(MessagesWith(log, "layout failed").size(), 1u);
    // The first six entries cover phases 0 and 1 for three elements. The failing one is still
    // called in phase 1, so an error ends its current call and not its place in the queue.
    const std::vector<std::string> first(Calls().begin(), Calls().begin() + 6);
    EXPECT_EQ(first, (std::vector<std::string>{"one.0", "two.0", "three.0", "one.1", "two.1", "three.1"}));
}

TEST_F(UICanvasUpdates, UnregisteringDuringLayoutKeepsTheLayoutEntryButLeavesTheGraphicQueue)
{
    const Ref<Element> a = Make("a");
    const Ref<Element> b = Make("b");
    // This element is queued first, so its hook runs before the other's phase 0. That puts
    // "b.graphicDone" between "a.0" and "b.0".
    a->during = [&](CanvasUpdate phase) {
        if (phase == CanvasUpdate::Prelayout)
            CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(b.Get());
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(a.Get());
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(b.Get());
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(b.Get());
    ScriptLogCapture log;
    Canvas::ForceUpdateCanvases();
    // The one message is for the refused removal from the layout queue, which is being walked.
    EXPECT_EQ(MessagesWith(log, "from rebuild list while we are already inside a rebuild loop").size(), 1u);
    // b's graphic entry went with its completion call; its layout phases still ran.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.0", "b.graphicDone", "b.0", "a.1", "b.1", "a.2", "b.2", "a.layoutDone", "b.layoutDone"}));
}

// The same rules with the library's own elements: layout rebuilders of real groups
// and images.
TEST_F(UICanvasUpdates, RealLayoutRootsRebuildShallowestFirstAndADestroyedOneIsDropped)
{
    const Ref<Canvas> canvas = OverlayCanvas("Canvas");
    // Roots at depths 3, 1 and 2 below the canvas, each a row with a probe, no group above.
    const Ref<GameObject> a = Child("A", canvas->get_gameObject());
    const Ref<GameObject> b = Child("B", a);
    const Ref<GameObject> deep = Child("Deep", b);
    const Ref<GameObject> shallow = Child("Shallow", canvas->get_gameObject());
    const Ref<GameObject> middle = Child("Middle", a);
    const Ref<GameObject> gone = Child("Gone", canvas->get_gameObject());
    // The parents A and B get no group, so the four objects stay separate layout roots.
    for (const Ref<GameObject>& go : {deep, shallow, middle, gone})
    {
        ASSERT_TRUE(go->AddComponent<HorizontalLayoutGroup>());
        ASSERT_TRUE(go->AddComponent<LayoutProbe>());
    }
    // Adding the components may queue layouts of its own. They are run and their log dropped, so
    // that what follows comes from the marks alone.
    Canvas::ForceUpdateCanvases();
    FilterLog().clear();
    for (const Ref<GameObject>& go : {deep, shallow, middle, gone})
        LayoutRebuilder::MarkLayoutForRebuild(go->get_transform().As<RectTransform>());
    // Four roots give four entries; a shared root would have given fewer.
    EXPECT_EQ(CanvasUpdateRegistry::instance().LayoutQueueCount(), 4);
    // Destroyed after being queued: its rebuilder is completed, never rebuilt.
    Object::DestroyImmediate(gone);
    ScriptLogCapture log;
    Canvas::ForceUpdateCanvases();
    // The streamed message is evaluated on failure alone, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
    // Shallow lies one level below the canvas, Middle two and Deep three, though Deep was marked
    // first.
    EXPECT_EQ(FilterLog(), (std::vector<std::string>{"Shallow layout", "Middle layout", "Deep layout"}));
    EXPECT_EQ(CanvasUpdateRegistry::instance().LayoutQueueCount(), 0);
    // The rebuilders went back: the next marks rebuild again.
    FilterLog().clear();
    LayoutRebuilder::MarkLayoutForRebuild(shallow->get_transform().As<RectTransform>());
    Canvas::ForceUpdateCanvases();
    // One mark gives one layout, so nothing from the previous update is still queued.
    EXPECT_EQ(FilterLog(), (std::vector<std::string>{"Shallow layout"}));
}

TEST_F(UICanvasUpdates, AnImageDestroyedWhileQueuedLeavesTheOthersToRebuild)
{
    const Ref<Canvas> canvas = OverlayCanvas("Canvas");
    std::vector<Ref<Image>> images;
    for (const char* name : {"First", "Gone", "Last"})
    {
        const Ref<GameObject> go = Child(name, canvas->get_gameObject());
        Place(go, 0, 0, 10, 10);
        images.push_back(go->AddComponent<Image>());
        ASSERT_TRUE(images.back());
    }
    // Settles the work queued by creation, so the count below comes from the colour change.
    Canvas::ForceUpdateCanvases();
    // A setter that ignores equal values would queue nothing, so the colour has to differ from the
    // one held.
    for (const Ref<Image>& image : images)
        image->set_color(Color(1, 0, 0, 1));
    ASSERT_EQ(CanvasUpdateRegistry::instance().GraphicQueueCount(), 3);
    // The middle image goes, leaving one queued before it and one after it that must both still be
    // reached.
    Object::DestroyImmediate(images[1]->get_gameObject());
    ScriptLogCapture log;
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
    // Clean vertices show that the image was rebuilt.
    EXPECT_FALSE(images[0]->vertsDirty());
    EXPECT_FALSE(images[2]->vertsDirty());
    EXPECT_EQ(CanvasUpdateRegistry::instance().GraphicQueueCount(), 0);
}
} // namespace OrvanEngine::UI::test
