// Layout: the priority rules of the size resolution, rows and columns with padding,
// spacing, alignment and flexible space, the grid, the fitters and the canvas scaler.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/CanvasUpdateRegistry.h"
#include "UILibrary/Graphics/Tests/GraphicTestClasses.h"
#include "UILibrary/Graphics/Tests/GraphicsTestWorld.h"
#include "UILibrary/Layout/CanvasScaler.h"
#include "UILibrary/Layout/Fitters.h"
#include "UILibrary/Layout/LayoutGroup.h"
#include "UILibrary/Layout/LayoutRebuilder.h"
#include "UILibrary/Layout/LayoutUtility.h"

namespace OrvanEngine::UI::test
{
namespace
{
// Fixture shared by the layout tests: each test gets a fresh overlay canvas and hangs its objects
// under it. The helpers build children whose widths are known, so that the expected positions can
// be worked out by hand.
struct UILayout : GraphicsWorld
{
    void SetUp() override
    {
        // The base fixture is set up before the canvas is made, and the forced update comes last,
        // so a test starts after one finished canvas pass.
        GraphicsWorld::SetUp();
        canvas = OverlayCanvas("Canvas");
        Canvas::ForceUpdateCanvases();
    }
    // The cast yields null for an object that has a plain Transform, so this is meant for objects
    // with a RectTransform.
    Ref<RectTransform> RectOf(const Ref<GameObject>& go) { return go->get_transform().As<RectTransform>(); }
    // A child with a layout element of the given sizes (negative: not reported).
    Ref<LayoutElement> Sized(const char* name, const Ref<GameObject>& parent, float minW, float prefW, float flexW)
    {
        // Only the three widths are stated. The heights keep their default of -1, which means no
        // answer, so tests built on this helper check the horizontal axis.
        const Ref<GameObject> go = Child(name, parent);
        const Ref<LayoutElement> e = go->AddComponent<LayoutElement>();
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and
        // this one returns the element.
        EXPECT_TRUE(e);
        e->set_minWidth(minW);
        e->set_preferredWidth(prefW);
        e->set_flexibleWidth(flexW);
        return e;
    }
    // Root of the objects under test, made anew in SetUp. The scaler tests also read their results
    // from it.
    Ref<Canvas> canvas;
};

// Takes any component, so it can be asked of a layout element or of a bare transform once the
// element is gone.
float X(const Ref<Component>& c)
{
    // Left edge in the parent's rectangle, measured from the parent's left.
    const Ref<RectTransform> rt = c->get_transform().As<RectTransform>();
    const Ref<RectTransform> parent = rt->get_parent().As<RectTransform>();
    // The anchored position locates the pivot relative to the anchor. Taking off the part of the
    // width left of the pivot gives the left edge, and adding the anchor's share of the parent's
    // width moves the origin to the parent's left. With the pivot at 0.5, the anchor at 0, a width
    // of 100 and a position of 97.5 the result is 47.5. It holds where both anchors share the same
    // x.
    return rt->get_anchoredPosition().x - rt->get_pivot().x * rt->get_rect().width + rt->get_anchorMin().x * parent->get_rect().width;
}
// The width comes from the resolved rectangle, not from what an element asks for, so it shows what
// the layout actually wrote.
float W(const Ref<Component>& c) { return c->get_transform().As<RectTransform>()->get_rect().width; }

// Upper-left corner of a grid cell, from the group's upper-left corner.
Vector2 CellCorner(const Ref<GameObject>& child)
{
    const Ref<RectTransform> rt = child->get_transform().As<RectTransform>();
    const Vector2 p = rt->get_anchoredPosition();
    const Rect r = rt->get_rect();
    // There is no anchor term here, so the result is right only for a child anchored to the
    // upper-left corner. The y axis points up: the top edge lies at p.y plus the part of the
    // height above the pivot, and the sign is turned to count downwards. A 100 x 100 cell with a
    // centred pivot at (270, -270) gives (220, 220).
    return Vector2(p.x - rt->get_pivot().x * r.width, -(p.y + (1.0f - rt->get_pivot().y) * r.height));
}
} // namespace

// Walks one object through successive states, so the order matters: each expectation depends on
// the components and values left by the steps before it.
TEST_F(UILayout, SizesResolveByPriorityThenByTheLargerValue)
{
    const Ref<GameObject> go = Child("Item", canvas->get_gameObject());
    const Ref<RectTransform> rt = RectOf(go);
    // Nothing reports: everything 0.
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(rt), 0.0f);
    // With no rectangle the answer is 0. The default of 7 is not used for that case.
    EXPECT_EQ(LayoutUtility::GetLayoutProperty(nullptr, &ILayoutElement::get_minWidth, 7.0f), 0.0f);
    const Ref<LayoutElement> low = go->AddComponent<LayoutElement>();
    ASSERT_TRUE(low);
    // Minimum above preferred: the preferred size reads the minimum.
    low->set_minWidth(100);
    low->set_preferredWidth(40);
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(rt), 100.0f);
    // A negative value withdraws the minimum. Otherwise its 100 would go on hiding the preferred
    // 40 in the checks below.
    low->set_minWidth(-1);
    // A group on the same object reports preferred 0 at priority 0: the element's 40 wins.
    const Ref<HorizontalLayoutGroup> group = go->AddComponent<HorizontalLayoutGroup>();
    ASSERT_TRUE(group);
    // No rebuild runs in this test, so the group's calculation is called by hand before its sizes
    // are read.
    group->CalculateLayoutInputHorizontal();
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(rt), 40.0f);
    // A disabled element no longer counts: the group's padding-only size does.
    low->set_enabled(false);
    // The group has neither children nor padding, so its size is 0. The 40 is still stored in the
    // disabled element but is not asked for.
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(rt), 0.0f);
    // Flexible: the group reports 0 (no children), the element nothing.
    EXPECT_EQ(LayoutUtility::GetFlexibleWidth(rt), 0.0f);
}

// One object carries a row at priority 0 and two elements at priority 1. The row's 200 is larger
// than every value the elements state, so it can show up only when both elements give no answer.
TEST_F(UILayout, PriorityComesBeforeValueAndEqualPrioritiesTakeTheLarger)
{
    // A row with padding 120 + 80 reports minimum and preferred width 200 at priority 0.
    const Ref<GameObject> go = Child("Item", canvas->get_gameObject());
    const Ref<RectTransform> rt = RectOf(go);
    const Ref<HorizontalLayoutGroup> group = go->AddComponent<HorizontalLayoutGroup>();
    ASSERT_TRUE(group);
    // The first two offsets are left and right, so the width is 120 + 80 = 200 with no children.
    group->set_padding(New<RectOffset>(120, 80, 0, 0));
    group->CalculateLayoutInputHorizontal();
    // The table below relies on the row reporting exactly 200, so the test stops here if it does
    // not.
    ASSERT_EQ(group->get_preferredWidth(), 200.0f);
    const Ref<LayoutElement> first = go->AddComponent<LayoutElement>();
    const Ref<LayoutElement> second = go->AddComponent<LayoutElement>();
    ASSERT_TRUE(first && second);
    // Two elements' inputs followed by the resolved answers. A value of -1 means that the element
    // does not report that size.
    struct Case
    {
        float firstMin, firstPreferred, secondMin, secondPreferred;
        float min, preferred;
    };
    const Case cases[] = {
        // Priority 1 over 0, though smaller than the row's 200.
        {50, 50, -1, -1, 50, 50},
        // Equal priorities: the larger value, in either order (the minimums 0 and 5
        // stand over the row's 200 by priority too).
        {0, 30, 5, 80, 5, 80},
        {5, 80, 0, 30, 5, 80},
        // Elements reporting nothing (all -1) fall through to the row.
        {-1, -1, -1, -1, 200, 200},
        // A minimum above the preferred width lifts the preferred width.
        {10, 5, -1, -1, 10, 10},
    };
    for (const Case& c : cases)
    {
        // The same two elements serve all the cases, so all four values are written each time and
        // nothing carries over from the previous case.
        first->set_minWidth(c.firstMin);
        first->set_preferredWidth(c.firstPreferred);
        second->set_minWidth(c.secondMin);
        second->set_preferredWidth(c.secondPreferred);
        EXPECT_EQ(LayoutUtility::GetMinWidth(rt), c.min) << c.firstMin << " " << c.firstPreferred << " " << c.secondMin << " " << c.secondPreferred;
        // The preferred width already includes the minimum: in the last case the elements prefer 5
        // but the minimum is 10, so 10 is returned.
        EXPECT_EQ(LayoutUtility::GetPreferredWidth(rt), c.preferred) << c.firstPreferred << " " << c.secondPreferred;
    }
    // Flexible sizes are resolved on their own: the row's 0 while both elements report -1.
    first->set_flexibleWidth(-1);
    second->set_flexibleWidth(-1);
    EXPECT_EQ(LayoutUtility::GetFlexibleWidth(rt), 0.0f);
    // One element reporting is enough: its 0.5 at priority 1 is taken over the row's 0, while the
    // other element at -1 is passed over.
    second->set_flexibleWidth(0.5f);
    EXPECT_EQ(LayoutUtility::GetFlexibleWidth(rt), 0.5f);
    // Disabled elements no longer count.
    first->set_enabled(false);
    second->set_enabled(false);
    // The elements still hold the last case's 10 and 5, so 200 shows that they are skipped
    // altogether and the row answers again.
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(rt), 200.0f);
}

// Children may vanish while a rebuild is walking them. The walk has to notice this and must not
// touch a destroyed child or log an error about it.
TEST_F(UILayout, ARebuildWhoseElementDestroysItsSiblingsWalksOnlyTheChildrenLeft)
{
    const Ref<GameObject> row = Child("Row", canvas->get_gameObject());
    GraphicsWorld::Place(row, 0, 0, 300, 50);
    const Ref<HorizontalLayoutGroup> group = row->AddComponent<HorizontalLayoutGroup>();
    ASSERT_TRUE(group);
    // Without this the one remaining child would be stretched across the row's 300, and its own
    // width of 10 could not be seen.
    group->set_childForceExpandWidth(false);
    // Created before the others, so it is the first child and its calculation comes before theirs.
    const Ref<SiblingBreaker> breaker = Child("Breaker", row)->AddComponent<SiblingBreaker>();
    ASSERT_TRUE(breaker);
    for (const char* name : {"Second", "Third", "Fourth"})
        Sized(name, row, 10, 20, -1);
    // Collects what is logged from here on, so an error raised inside the rebuild fails the test
    // even if the layout comes out right.
    ScriptLogCapture log;
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(row));
    // The first message is read only when the expectation fails, and then the list is not empty.
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
    // Losing the siblings in the middle of the walk must not make the rebuild ask the breaker a
    // second time.
    EXPECT_EQ(breaker->calculations, 1);
    EXPECT_EQ(row->get_transform()->get_childCount(), 1);
    // The row laid out what was left: the breaker's 10 wide cell at the left.
    EXPECT_EQ(W(breaker), 10.0f);
    EXPECT_EQ(X(breaker), 0.0f);
}

// Compares the bulk read of a row's children with asking each child separately. The four children
// differ on purpose: one has a child of its own, one has a disabled and an enabled element, one is
// inactive and one has no RectTransform.
TEST_F(UILayout, ChildrenReadInOneCallAnswerAsEachChildDoesAlone)
{
    const Ref<GameObject> row = Child("Row", canvas->get_gameObject());
    const Ref<LayoutElement> a = Sized("A", row, 0, 10, 0);
    Child("Grandchild", a->get_gameObject());
    const Ref<LayoutElement> b = Sized("B", row, 0, 20, 0);
    // A second element on B, left enabled, so that B's enabled bits are neither all set nor all
    // clear.
    ASSERT_TRUE(b->get_gameObject()->AddComponent<LayoutElement>());
    b->set_enabled(false);
    Sized("C", row, 0, 30, 0)->get_gameObject()->SetActive(false);
    // Made directly rather than through Child, so that it has a plain Transform. The read must
    // still give it an entry, with a null rect.
    const Ref<GameObject> plain = New<GameObject>("Plain");
    plain->get_transform()->SetParent(row->get_transform(), false);
    const Ref<RectTransform> rowRect = RectOf(row);
    std::vector<LayoutChildFacts> facts;
    rowRect->GetLayoutChildren(facts);
    // One entry for each child, the inactive one and the one without a rectangle included. The
    // loop below relies on entry i belonging to child i.
    ASSERT_EQ(facts.size(), 4u);
    for (int32_t i = 0; i < 4; ++i)
    {
        const Ref<Transform> child = rowRect->GetChild(i);
        const LayoutChildFacts& f = facts[static_cast<size_t>(i)];
        EXPECT_TRUE(f.rect.Get() == child.As<RectTransform>().Get()) << i;
        // For a child without a RectTransform only the null rect is checked; its other fields are
        // not compared.
        if (!f.rect)
            continue;
        EXPECT_EQ(f.activeInHierarchy, child->get_gameObject()->get_activeInHierarchy()) << i;
        EXPECT_EQ(f.componentListSignature, child->GetComponentListSignature()) << i;
        EXPECT_EQ(f.childCount, child->get_childCount()) << i;
        const ObjectArray<MonoBehaviour> scripts = child->GetComponents<MonoBehaviour>();
        ASSERT_EQ(f.scriptComponents, scripts.Length()) << i;
        // Bit k of enabledScripts stands for the k-th MonoBehaviour in the order GetComponents
        // returns them, and is set when that script is active and enabled.
        for (int32_t k = 0; k < scripts.Length(); ++k)
            EXPECT_EQ(((f.enabledScripts >> k) & 1u) != 0, scripts[k]->get_isActiveAndEnabled()) << i << " " << k;
    }
    // Spot checks with fixed values, so that the loop cannot pass merely because both sides are
    // wrong in the same way.
    EXPECT_FALSE(facts[3].rect);
    EXPECT_EQ(facts[0].childCount, 1);
    EXPECT_FALSE(facts[2].activeInHierarchy);
    // B's first element is disabled and its second enabled: bit 0 is clear and bit 1 is set, which
    // makes 2.
    EXPECT_EQ(facts[1].enabledScripts, 2u);
    // Read again into the same entries: the wrappers are kept.
    const ScriptObject* const first = facts[0].rect.Get();
    rowRect->GetLayoutChildren(facts);
    EXPECT_EQ(facts[0].rect.Get(), first);
}

// A kept read of the children can be trusted only while the hierarchy serial stands still, so
// every change that would make it stale has to move the serial. Changes that do not affect what is
// kept, such as a resize, should leave it alone.
TEST_F(UILayout, TheHierarchySerialMovesWithWhatAReadOfTheChildrenKeeps)
{
    const Ref<GameObject> row = Child("Row", canvas->get_gameObject());
    const Ref<GameObject> other = Child("Other", canvas->get_gameObject());
    const Ref<LayoutElement> a = Sized("A", row, 0, 10, 0);
    const Ref<GameObject> go = a->get_gameObject();
    // A sibling for A, so that moving A to the front is a real change of order. The last step
    // destroys it.
    const Ref<GameObject> b = Child("B", row);
    // Declared outside the table because one step adds the component and the next destroys it.
    Ref<CanvasRenderer> renderer;
    // The steps run in order on the same objects, each from the state the one before left.
    // Disabling again, for example, is a change without effect only because the element was
    // disabled just before.
    const struct
    {
        const char* what;
        std::function<void()> act;
        bool moves;
    } steps[] = {
        {"disabling an element", [&] { a->set_enabled(false); }, true},
        {"disabling it again", [&] { a->set_enabled(false); }, false},
        {"enabling it", [&] { a->set_enabled(true); }, true},
        {"deactivating its object", [&] { go->SetActive(false); }, true},
        {"activating it", [&] { go->SetActive(true); }, true},
        {"moving it to another parent", [&] { go->get_transform()->SetParent(other->get_transform(), false); }, true},
        {"moving it back", [&] { go->get_transform()->SetParent(row->get_transform(), false); }, true},
        {"moving it first among its siblings", [&] { go->get_transform()->SetAsFirstSibling(); }, true},
        {"resizing it", [&] { RectOf(go)->set_sizeDelta(Vector2(33, 44)); }, false},
        {"adding a component that is no behaviour", [&] { renderer = go->AddComponent<CanvasRenderer>(); }, true},
        {"destroying that component", [&] { Object::DestroyImmediate(renderer); }, true},
        {"destroying a sibling", [&] { Object::DestroyImmediate(b); }, true},
    };
    for (const auto& step : steps)
    {
        // Read right before the step, so only that step can account for a difference. The test
        // asks whether the serial moved, not by how much.
        const uint64_t before = RectTransform::GetHierarchyStateSerial();
        step.act();
        EXPECT_EQ(RectTransform::GetHierarchyStateSerial() != before, step.moves) << step.what;
    }
}

// What a child does in its own calculation can change its later siblings. The row must go by their
// state at the time it is sized, not by what was read when the rebuild began.
TEST_F(UILayout, AnElementOrObjectSwitchedOffByAnEarlierChildsWorkIsLeftOutOfTheSameRebuild)
{
    const Ref<GameObject> row = Child("Row", canvas->get_gameObject());
    Place(row, 0, 0, 300, 50);
    const Ref<HorizontalLayoutGroup> group = row->AddComponent<HorizontalLayoutGroup>();
    group->set_childForceExpandWidth(false);
    // First child of the row, so its work is done before B and C are reached.
    const Ref<SiblingSwitch> sw = Child("Switch", row)->AddComponent<SiblingSwitch>();
    ASSERT_TRUE(sw);
    const Ref<LayoutElement> b = Sized("B", row, 0, 100, 0);
    const Ref<LayoutElement> c = Sized("C", row, 0, 50, 0);
    // The switch has no targets yet. This rebuild gives the starting point of three children with
    // B at 100, so the second one also has to drop what was kept from the first.
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(row));
    ASSERT_EQ(group->get_rectChildren().size(), 3u);
    ASSERT_FLOAT_EQ(W(b), 100.0f);
    // In the next rebuild the switch turns B's element off and C's object off before the row is sized.
    sw->disable = b;
    sw->deactivate = c->get_gameObject();
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(row));
    // B stays in the row because only its element is off; its object is still active. C is left
    // out because its object is inactive.
    EXPECT_EQ(group->get_rectChildren().size(), 2u);
    EXPECT_FLOAT_EQ(W(sw), 10.0f);
    EXPECT_FLOAT_EQ(X(b), 10.0f);
    // With no element answering, B's sizes are 0. It still has a place, right after the switch's
    // 10.
    EXPECT_FLOAT_EQ(W(b), 0.0f);
    // 10 from the switch and 0 from B. Neither B's 100 nor C's 50 may still be counted.
    EXPECT_FLOAT_EQ(group->get_preferredWidth(), 10.0f);
}

// Sizing and placement are separate steps of a rebuild, and the children can change between them.
// Sizes kept from the first step must be checked again in the second.
TEST_F(UILayout, APlacementSeesWhatChangedInTheChildrenSinceTheirSizesWereTaken)
{
    // A row of A, B, C (preferred widths 20 each, 300 wide, nothing flexible): each is placed at
    // its preferred width at the time of the placement, whatever it was when the row was sized.
    const struct
    {
        const char* what;
        std::function<void(const Ref<LayoutElement>& b)> change;
        // Negative when B's object is destroyed, since there is then no rectangle left to measure.
        float widthOfB;
        float leftOfC;
    } cases[] = {
        {"nothing", [](const Ref<LayoutElement>&) {}, 20, 40},
        {"B's field written directly", [](const Ref<LayoutElement>& b) { b->m_PreferredWidth = 70; }, 70, 90},
        {"B's element disabled", [](const Ref<LayoutElement>& b) { b->set_enabled(false); }, 0, 20},
        {"B's element destroyed", [](const Ref<LayoutElement>& b) { Object::DestroyImmediate(b); }, 0, 20},
        {"B's object destroyed", [](const Ref<LayoutElement>& b) { Object::DestroyImmediate(b->get_gameObject()); }, -1, 20},
        {"B's object deactivated", [](const Ref<LayoutElement>& b) { b->get_gameObject()->SetActive(false); }, 0, 20},
        {"a wider element added to B", [](const Ref<LayoutElement>& b) { b->get_gameObject()->AddComponent<LayoutElement>()->set_preferredWidth(90); }, 90, 110},
        {"an element answering for itself added to B", [](const Ref<LayoutElement>& b) { b->get_gameObject()->AddComponent<WideLayoutElement>(); }, 77, 97},
    };
    for (const auto& c : cases)
    {
        const Ref<GameObject> outer = Child("Outer", canvas->get_gameObject());
        Place(outer, 0, 0, 300, 50);
        // Sits on the row's parent, from where it acts during the rebuild between the row's sizing
        // and its placement. The rebuilds below therefore start at the outer object, not at the
        // row.
        const Ref<LayoutMeddler> meddler = outer->AddComponent<LayoutMeddler>();
        ASSERT_TRUE(meddler);
        const Ref<GameObject> row = Child("Row", outer);
        Place(row, 0, 0, 300, 50);
        row->AddComponent<HorizontalLayoutGroup>()->set_childForceExpandWidth(false);
        Sized("A", row, 0, 20, -1);
        const Ref<LayoutElement> b = Sized("B", row, 0, 20, -1);
        const Ref<LayoutElement> cc = Sized("C", row, 0, 20, -1);
        // Taken now because some changes destroy B's element, and its object can then no longer be
        // reached through b.
        const Ref<RectTransform> bRect = RectOf(b->get_gameObject());
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(outer));
        // The meddler is still idle, so all three are 20 wide and C begins at 20 + 20.
        ASSERT_FLOAT_EQ(X(cc), 40.0f) << c.what;
        // Taken again in the next rebuild, then changed after the row's sizes were taken.
        meddler->meddle = [&] { c.change(b); };
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(outer));
        meddler->meddle = nullptr;
        if (c.widthOfB >= 0)
        {
            EXPECT_FLOAT_EQ(bRect->get_rect().width, c.widthOfB) << c.what;
        }
        // C shows where the row believes B ends, so this is checked in every case, even when B
        // itself is gone.
        EXPECT_FLOAT_EQ(X(cc), c.leftOfC) << c.what;
        // Removes the whole tree, so that the next case starts with a new row and nothing kept
        // from this one.
        Object::DestroyImmediate(outer);
    }
}

// Here the change comes between two rebuilds. Which children take part, and in what order, must be
// worked out again even when a field was written directly and no setter could announce it.
TEST_F(UILayout, ARebuildTakesTheRowsChildrenAgainAfterAnyChangeThatLeavesOneOutOrInIt)
{
    // A row of A, B, C (20 wide each) laid out once, changed, laid out again.
    const struct
    {
        const char* what;
        // Receives the row as well as B, because the case that reorders the children reaches C
        // through the row's transform.
        std::function<void(const Ref<GameObject>& row, const Ref<LayoutElement>& b)> change;
        // Number of children the row should hold after the change. Leaving B out gives 2 and moves
        // C from 40 to 20; the reordering keeps 3 and also puts C at 20.
        size_t children;
        float leftOfC;
    } cases[] = {
        {"nothing", [](const Ref<GameObject>&, const Ref<LayoutElement>&) {}, 3, 40},
        {"B's ignore flag written directly", [](const Ref<GameObject>&, const Ref<LayoutElement>& b) { b->m_IgnoreLayout = true; }, 2, 20},
        {"B's ignore flag set", [](const Ref<GameObject>&, const Ref<LayoutElement>& b) { b->set_ignoreLayout(true); }, 2, 20},
        {"B's disabled element told to ignore",
         [](const Ref<GameObject>&, const Ref<LayoutElement>& b) {
             // The ignore flag counts even on a disabled element, unlike its sizes, which are then
             // not asked for.
             b->set_enabled(false);
             b->m_IgnoreLayout = true;
         },
         2, 20},
        {"an element not ignoring added beside B's ignoring one",
         [](const Ref<GameObject>&, const Ref<LayoutElement>& b) {
             // One element that does not ignore is enough to keep the child. The added one has the
             // default flag of false and reports no sizes, so B keeps its 20 and C stays at 40.
             b->m_IgnoreLayout = true;
             b->get_gameObject()->AddComponent<LayoutElement>();
         },
         3, 40},
        {"B's object deactivated", [](const Ref<GameObject>&, const Ref<LayoutElement>& b) { b->get_gameObject()->SetActive(false); }, 2, 20},
        {"C moved before B", [](const Ref<GameObject>& row, const Ref<LayoutElement>&) { row->get_transform()->GetChild(2)->SetSiblingIndex(1); }, 3, 20},
    };
    for (const auto& c : cases)
    {
        const Ref<GameObject> row = Child("Row", canvas->get_gameObject());
        Place(row, 0, 0, 300, 50);
        const Ref<HorizontalLayoutGroup> group = row->AddComponent<HorizontalLayoutGroup>();
        group->set_childForceExpandWidth(false);
        Sized("A", row, 0, 20, -1);
        const Ref<LayoutElement> b = Sized("B", row, 0, 20, -1);
        const Ref<LayoutElement> cc = Sized("C", row, 0, 20, -1);
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(row));
        // Makes sure that a first layout with all three children has been done, so that there is
        // an earlier result which the change has to replace.
        ASSERT_FLOAT_EQ(X(cc), 40.0f) << c.what;
        c.change(row, b);
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(row));
        EXPECT_EQ(group->get_rectChildren().size(), c.children) << c.what;
        EXPECT_FLOAT_EQ(X(cc), c.leftOfC) << c.what;
        Object::DestroyImmediate(row);
    }
}

// The fields may be read directly only for a plain LayoutElement. A derived class can override the
// getters, so its fields need not be what it reports.
TEST_F(UILayout, AnElementDerivedFromTheLayoutElementIsAskedThroughItsGetters)
{
    const Ref<GameObject> row = Child("Row", canvas->get_gameObject());
    Place(row, 0, 0, 300, 50);
    row->AddComponent<HorizontalLayoutGroup>()->set_childForceExpandWidth(false);
    const Ref<WideLayoutElement> wide = Child("Wide", row)->AddComponent<WideLayoutElement>();
    ASSERT_TRUE(wide);
    // A value the getter does not return. A direct read of the field would make the child 10 wide
    // instead of 77.
    wide->set_preferredWidth(10);
    const Ref<LayoutElement> plain = Sized("Plain", row, 0, 10, 0);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(row));
    EXPECT_FLOAT_EQ(W(wide), 77.0f);
    // The plain element starts where the wide one ends, so the row used the 77 for the position as
    // well as for the width.
    EXPECT_FLOAT_EQ(X(plain), 77.0f);
    EXPECT_FLOAT_EQ(W(plain), 10.0f);
    // A field written directly is what the plain element reports.
    plain->m_PreferredWidth = 30;
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(row));
    EXPECT_FLOAT_EQ(W(plain), 30.0f);
}

// GetSizes resolves three values in one pass over the components and must agree with the three
// separate getters on both axes, here with two components of different priority on one object.
TEST_F(UILayout, TheSizesOfOneLookAreThoseOfTheThreeGetters)
{
    const Ref<GameObject> go = Child("Item", canvas->get_gameObject());
    const Ref<LayoutElement> element = go->AddComponent<LayoutElement>();
    element->set_minWidth(100);
    element->set_preferredWidth(40);
    element->set_flexibleHeight(3);
    const Ref<HorizontalLayoutGroup> group = go->AddComponent<HorizontalLayoutGroup>();
    // Left 5, right 7, top 11 and bottom 13: the group reports 12 across and 24 down.
    group->set_padding(New<RectOffset>(5, 7, 11, 13));
    group->CalculateLayoutInputHorizontal();
    group->CalculateLayoutInputVertical();
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        // Left unset on purpose of the call: GetSizes writes all three outputs.
        float min, preferred, flexible;
        LayoutUtility::GetSizes(RectOf(go), axis, min, preferred, flexible);
        EXPECT_EQ(min, LayoutUtility::GetMinSize(RectOf(go), axis)) << axis;
        EXPECT_EQ(preferred, LayoutUtility::GetPreferredSize(RectOf(go), axis)) << axis;
        EXPECT_EQ(flexible, LayoutUtility::GetFlexibleSize(RectOf(go), axis)) << axis;
    }
    float min, preferred, flexible;
    LayoutUtility::GetSizes(RectOf(go), 0, min, preferred, flexible);
    // The element's minimum of 100 lifts its preferred 40. The group's 12 has the lower priority
    // and is not considered.
    EXPECT_EQ(preferred, 100.0f);
    LayoutUtility::GetSizes(RectOf(go), 1, min, preferred, flexible);
    EXPECT_EQ(flexible, 3.0f);
    // The element states no height, so the preferred height is the group's 11 + 13, while the
    // flexible 3 comes from the element. Each size picks its source separately.
    EXPECT_EQ(preferred, 24.0f);
}

// Marking climbs from the given rectangle to the highest layout group above it and queues a
// rebuild there, so many marks within one tree cost a single rebuild.
TEST_F(UILayout, MarkingQueuesOneRebuilderForTheTopmostGroup)
{
    const Ref<GameObject> outer = Child("Outer", canvas->get_gameObject());
    outer->AddComponent<VerticalLayoutGroup>();
    const Ref<GameObject> inner = Child("Inner", outer);
    inner->AddComponent<VerticalLayoutGroup>();
    const Ref<GameObject> leaf = Child("Leaf", inner);
    const Ref<GameObject> loose = Child("Loose", canvas->get_gameObject());
    // Building the tree can queue rebuilds of its own. Running them now keeps them out of the
    // counts below.
    Canvas::ForceUpdateCanvases();
    CanvasUpdateRegistry& registry = CanvasUpdateRegistry::instance();
    const int32_t before = registry.LayoutQueueCount();
    // The leaf has no group itself. The mark passes through the inner group and ends at the outer
    // one.
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(leaf));
    EXPECT_EQ(registry.LayoutQueueCount(), before + 1);
    // These three marks lead to the same outer group, which is queued already, so the count must
    // not grow.
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(inner));
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(outer));
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(leaf));
    EXPECT_EQ(registry.LayoutQueueCount(), before + 1);
    // Nobody lays out a rectangle without a controller and without a group above.
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(loose));
    EXPECT_EQ(registry.LayoutQueueCount(), before + 1);
    Canvas::ForceUpdateCanvases();
    // The update works through the queue and leaves it empty.
    EXPECT_EQ(registry.LayoutQueueCount(), 0);
}

// Two children of preferred width 100 in a row of 300, once kept at their size and moved as a
// block, once stretched to fill the row.
TEST_F(UILayout, ARowPlacesChildrenByPaddingSpacingAndAlignment)
{
    struct Case
    {
        const char* why;
        bool forceExpand;
        float x0, w0, x1, w1;
    };
    // The row needs 10 + 100 + 5 + 100 + 10 = 225, which leaves 75. Aligned as a block, B starts
    // at 47.5 + 100 + 5 = 152.5. Stretched, each child gets 37.5 more and B starts at 10 + 137.5 +
    // 5, which is again 152.5.
    const Case cases[] = {
        // 225 preferred in 300: upper centre starts at 10 + 75 * 0.5.
        {"aligned as a block", false, 47.5f, 100, 152.5f, 100},
        // Flexible 1 each: the 75 left over is split.
        {"force expand", true, 10, 137.5f, 152.5f, 137.5f},
    };
    for (const Case& c : cases)
    {
        const Ref<GameObject> row = Child("Row", canvas->get_gameObject());
        Place(row, 0, 0, 300, 50);
        const Ref<HorizontalLayoutGroup> group = row->AddComponent<HorizontalLayoutGroup>();
        ASSERT_TRUE(group);
        group->set_padding(New<RectOffset>(10, 10, 0, 0));
        group->set_spacing(5);
        group->set_childAlignment(TextAnchor::UpperCenter);
        // The elements state a flexible width of 0, so it is this flag alone that decides whether
        // the spare 75 goes to the children or to the alignment.
        group->set_childForceExpandWidth(c.forceExpand);
        const Ref<LayoutElement> a = Sized("A", row, 0, 100, 0);
        const Ref<LayoutElement> b = Sized("B", row, 0, 100, 0);
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(row));
        EXPECT_FLOAT_EQ(X(a), c.x0) << c.why;
        EXPECT_FLOAT_EQ(W(a), c.w0) << c.why;
        EXPECT_FLOAT_EQ(X(b), c.x1) << c.why;
        EXPECT_FLOAT_EQ(W(b), c.w1) << c.why;
        Object::DestroyImmediate(row);
    }
}

// When the row is narrower than its preferred width, each child gets the same fraction of the
// distance between its minimum and its preferred width.
TEST_F(UILayout, SpaceBetweenMinimumAndPreferredIsSharedInProportion)
{
    const Ref<GameObject> row = Child("Row", canvas->get_gameObject());
    // The minimums add up to 50 and the preferred widths to 200, so 125 lies at (125 - 50) / (200
    // - 50) = 0.5. A gets 50 + 0.5 * 50 = 75 and B gets 0.5 * 100 = 50, which together fill the
    // row.
    Place(row, 0, 0, 125, 50);
    const Ref<HorizontalLayoutGroup> group = row->AddComponent<HorizontalLayoutGroup>();
    group->set_childForceExpandWidth(false);
    const Ref<LayoutElement> a = Sized("A", row, 50, 100, 0);
    const Ref<LayoutElement> b = Sized("B", row, 0, 100, 0);
    // An ignored child and an inactive one take no part.
    Sized("Ignored", row, 0, 500, 0)->set_ignoreLayout(true);
    Sized("Inactive", row, 0, 500, 0)->get_gameObject()->SetActive(false);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(row));
    EXPECT_FLOAT_EQ(W(a), 75.0f);
    EXPECT_FLOAT_EQ(W(b), 50.0f);
    EXPECT_FLOAT_EQ(X(b), 75.0f);
    // Checked besides the widths: the two children of 500 must be missing from the list itself.
    EXPECT_EQ(group->get_rectChildren().size(), 2u);
}

// The set of components on a child may change between two rebuilds, so what was found in the first
// must not be used in the second once components have come or gone.
TEST_F(UILayout, ARebuildSeesTheComponentsAddedAndDestroyedSinceTheLastOne)
{
    const Ref<GameObject> row = Child("Row", canvas->get_gameObject());
    Place(row, 0, 0, 300, 50);
    row->AddComponent<HorizontalLayoutGroup>()->set_childForceExpandWidth(false);
    const Ref<LayoutElement> a = Sized("A", row, 0, 100, 0);
    const Ref<LayoutElement> b = Sized("B", row, 0, 100, 0);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(row));
    ASSERT_FLOAT_EQ(W(a), 100.0f);
    ASSERT_FLOAT_EQ(X(b), 100.0f);
    // A wider element on A (same priority: the larger counts), and B's only one gone.
    const Ref<LayoutElement> wider = a->get_gameObject()->AddComponent<LayoutElement>();
    wider->set_preferredWidth(140);
    // Fetched before the element is destroyed, because afterwards b can no longer lead to its
    // object.
    const Ref<GameObject> bObject = b->get_gameObject();
    Object::DestroyImmediate(b);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(row));
    EXPECT_FLOAT_EQ(W(a), 140.0f);
    EXPECT_FLOAT_EQ(X(bObject->get_transform()), 140.0f);
    // B's object is still active and stays in the row, but nothing on it reports a size, so its
    // width is 0.
    EXPECT_FLOAT_EQ(W(bObject->get_transform()), 0.0f);
    // Outside a rebuild the utility looks afresh as well.
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(RectOf(a->get_gameObject())), 140.0f);
    // With the wider element gone, A's first element answers again with its 100.
    Object::DestroyImmediate(wider);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(RectOf(a->get_gameObject())), 100.0f);
}

// Seven cells of 100 x 100 with gaps of 10 in a 330 x 330 grid: three fit across, as 3 * 100 + 2 *
// 10 = 320, which makes rows of three, three and one.
TEST_F(UILayout, AGridOfSevenFillsRowsFromItsStartCorner)
{
    struct Case
    {
        GridLayoutGroup::Corner corner;
        int child;
        // Expected upper-left corner of that child, counted right and down as CellCorner does.
        // Columns and rows start at 0, 110 and 220; child 6 is the first cell of the third row.
        Vector2 corner0;
    };
    const Case cases[] = {
        {GridLayoutGroup::Corner::UpperLeft, 6, Vector2(0, 220)},
        {GridLayoutGroup::Corner::LowerRight, 0, Vector2(220, 220)},
        // The partial last row fills from the right, at the top.
        {GridLayoutGroup::Corner::LowerRight, 6, Vector2(220, 0)},
    };
    for (const Case& c : cases)
    {
        const Ref<GameObject> gridObject = Child("Grid", canvas->get_gameObject());
        Place(gridObject, 0, 0, 330, 330);
        const Ref<GridLayoutGroup> grid = gridObject->AddComponent<GridLayoutGroup>();
        ASSERT_TRUE(grid);
        grid->set_spacing(Vector2(10, 10));
        grid->set_startCorner(c.corner);
        std::vector<Ref<GameObject>> children;
        for (int i = 0; i < 7; ++i)
            children.push_back(Child("Cell", gridObject));
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(gridObject));
        // The minimum width is that of a single column, while the preferred size is three columns
        // by three rows, 320 each way.
        EXPECT_EQ(grid->get_minWidth(), 100.0f);
        EXPECT_EQ(grid->get_preferredWidth(), 320.0f);
        EXPECT_EQ(grid->get_preferredHeight(), 320.0f);
        const Vector2 at = CellCorner(children[static_cast<size_t>(c.child)]);
        EXPECT_NEAR(at.x, c.corner0.x, 1e-3f) << static_cast<int>(c.corner) << " child " << c.child;
        EXPECT_NEAR(at.y, c.corner0.y, 1e-3f) << static_cast<int>(c.corner) << " child " << c.child;
        Object::DestroyImmediate(gridObject);
    }
    const Ref<GameObject> g = Child("Grid", canvas->get_gameObject());
    const Ref<GridLayoutGroup> grid = g->AddComponent<GridLayoutGroup>();
    // The constraint count is a number of rows or columns, so zero and negative values are raised
    // to 1.
    grid->set_constraintCount(0);
    EXPECT_EQ(grid->get_constraintCount(), 1);
    grid->set_constraintCount(-4);
    EXPECT_EQ(grid->get_constraintCount(), 1);
}

// The parent is 400 x 200 and the first two fitters keep their default ratio of 1. The largest
// square inside it has sides of 200, the smallest one covering it has sides of 400.
TEST_F(UILayout, AspectFittersFitInsideOrCoverTheParent)
{
    const Ref<GameObject> parent = Child("Parent", canvas->get_gameObject());
    Place(parent, 0, 0, 400, 200);
    struct Case
    {
        AspectRatioFitter::AspectMode mode;
        float w, h;
    };
    for (const Case c : {Case{AspectRatioFitter::AspectMode::FitInParent, 200, 200}, Case{AspectRatioFitter::AspectMode::EnvelopeParent, 400, 400}})
    {
        const Ref<GameObject> go = Child("Fitted", parent);
        const Ref<AspectRatioFitter> fitter = go->AddComponent<AspectRatioFitter>();
        ASSERT_TRUE(fitter);
        // Setting the mode resizes the object at once; the rectangle is read below without a
        // rebuild in between.
        fitter->set_aspectMode(c.mode);
        const Rect r = RectOf(go)->get_rect();
        EXPECT_FLOAT_EQ(r.width, c.w) << static_cast<int>(c.mode);
        EXPECT_FLOAT_EQ(r.height, c.h) << static_cast<int>(c.mode);
        Object::DestroyImmediate(go);
    }
    const Ref<GameObject> go = Child("Follower", parent);
    Place(go, 0, 0, 300, 10);
    const Ref<AspectRatioFitter> fitter = go->AddComponent<AspectRatioFitter>();
    // The ratio is width over height, so the width of 300 gives a height of 300 / 2 = 150 in place
    // of the 10 it was placed with.
    fitter->set_aspectRatio(2);
    fitter->set_aspectMode(AspectRatioFitter::AspectMode::WidthControlsHeight);
    EXPECT_FLOAT_EQ(RectOf(go)->get_rect().height, 150.0f);
}

// A scaler matched to the height, as the HUD's: the canvas is 2208 units high on any screen, and as wide
// as the screen's shape makes it.
TEST_F(UILayout, AHeightMatchedScalerMakesTheCanvasItsReferenceHeight)
{
    const Ref<CanvasScaler> scaler = canvas->get_gameObject()->AddComponent<CanvasScaler>();
    ASSERT_TRUE(scaler);
    scaler->m_UiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->set_referenceResolution(Vector2(1242, 2208));
    // At 1 only the height ratio counts: the factor is 640 / 2208, about 0.29, and the reference
    // width of 1242 plays no part.
    scaler->m_MatchWidthOrHeight = 1.0f;
    // The fields above are written directly, so the scaler is run by hand to bring them to the
    // canvas.
    scaler->Handle();
    // The 1136 x 640 screen: 2208 / 640 * 1136 across.
    const float factor = canvas->get_scaleFactor();
    // The factor is a divisor in the next two checks.
    ASSERT_GT(factor, 0.0f);
    EXPECT_NEAR(1136.0f / factor, 3919.2f, 0.05f);
    EXPECT_NEAR(640.0f / factor, 2208.0f, 0.05f);
}

// Runs one scaler through its modes, checking the factor that reaches the canvas, and then the
// limits its setters apply.
TEST_F(UILayout, TheScalerMatchesTheReferenceResolution)
{
    struct Case
    {
        CanvasScaler::ScreenMatchMode mode;
        float match;
        float factor;
    };
    // 1136 x 640 against 800 x 600: width ratio 1.42, height ratio 1.0667.
    const Case cases[] = {
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1.42f},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f, 1.0666667f},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(1.42f * 1.0666667f)},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 3.0f, 1.0666667f},
        {CanvasScaler::ScreenMatchMode::Expand, 0.0f, 1.0666667f},
        {CanvasScaler::ScreenMatchMode::Shrink, 0.0f, 1.42f},
    };
    // The reference resolution is not set here, so the cases rest on the scaler's default of 800 x
    // 600.
    const Ref<CanvasScaler> scaler = canvas->get_gameObject()->AddComponent<CanvasScaler>();
    ASSERT_TRUE(scaler);
    scaler->m_UiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    for (const Case& c : cases)
    {
        scaler->m_ScreenMatchMode = c.mode;
        scaler->m_MatchWidthOrHeight = c.match;
        // The mode and the match are plain fields, so each case takes effect only through this
        // call.
        scaler->Handle();
        EXPECT_NEAR(canvas->get_scaleFactor(), c.factor, 1e-4f) << static_cast<int>(c.mode) << " " << c.match;
    }
    // A physical size on a screen that reports no dpi takes the fallback 96.
    scaler->m_UiScaleMode = CanvasScaler::ScaleMode::ConstantPhysicalSize;
    scaler->Handle();
    // The factor is the screen's 96 dots per inch over the 72 units that make up an inch, about
    // 1.333.
    EXPECT_NEAR(canvas->get_scaleFactor(), 96.0f / 72.0f, 1e-4f);
    // The reference pixels per unit are scaled as well: 100 * 72 / 96 = 75.
    EXPECT_NEAR(canvas->get_referencePixelsPerUnit(), 75.0f, 1e-4f);
    // A factor of zero would shrink the canvas to nothing, so the setter keeps at least 0.01.
    scaler->set_scaleFactor(0);
    EXPECT_EQ(scaler->get_scaleFactor(), 0.01f);
    // The screen size is divided by the reference, so a zero component is replaced by a tiny
    // value, while the other one stays at 600.
    scaler->set_referenceResolution(Vector2(0, 600));
    EXPECT_EQ(scaler->get_referenceResolution(), Vector2(0.00001f, 600));
    // Switched off, the canvas returns to factor 1.
    scaler->set_enabled(false);
    EXPECT_EQ(canvas->get_scaleFactor(), 1.0f);
}
} // namespace OrvanEngine::UI::test
