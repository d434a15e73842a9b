#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/Transform/TransformTree.h"

namespace
{
// A transform without a game object: records the change bits it receives.
struct Node : TransformNode
{
    std::string name;
    bool interested = false;
    bool layoutOnly = false;
    bool marks = false;
    std::vector<std::pair<std::string, uint32_t>>* log = nullptr;
    std::function<void()> onChanged;   // run once, on the next delivery

    explicit Node(std::string n, bool wants = false) : name(std::move(n)), interested(wants) {}
    bool NodeWantsTransformChanged() const override { return interested; }
    bool NodeHearsOnlyItsLayout() const override { return layoutOnly; }
    bool NodeTakesMovesAsMarks() const override { return marks; }
    void NodeTransformChanged(uint32_t bits) override
    {
        if (log)
            log->push_back({name, bits});
        if (onChanged)
            std::exchange(onChanged, nullptr)();
    }
};

void Attach(Node& child, Node& father)
{
    child.m_Father = &father;
    father.m_Children.push_back(&child);
}

// The used chain from slot 0; a chain that leaves the tree or runs longer than
// its capacity ends with "!".
std::vector<std::string> ChainNames(const TransformTree& tree)
{
    std::vector<std::string> names;
    for (int32_t s = 0; s != -1; s = tree.next[s])
    {
        if (s < 0 || uint32_t(s) >= tree.capacity || names.size() == tree.capacity)
        {
            names.push_back("!");
            break;
        }
        names.push_back(static_cast<Node*>(tree.transform[s])->name);
    }
    return names;
}
}

TEST(TransformTree, SingleRootGetsTreeOfCapacityOne)
{
    Node a("A");
    BuildTree(a);
    ASSERT_NE(a.GetTree(), nullptr);
    const TransformTree& t = *a.GetTree();
    EXPECT_EQ(t.capacity, 1u);
    EXPECT_EQ(a.GetSlot(), 0u);
    EXPECT_EQ(t.parent[0], -1);
    EXPECT_EQ(t.subtreeSize[0], 1u);
    EXPECT_EQ(t.firstFree, -1);
    EXPECT_STREQ(CheckTransformTreeInvariants(t), "");
}

TEST(TransformTree, BuildsDepthFirstChainWithSizesAndParents)
{
    Node a("A"), b("B"), c("C"), d("D");
    Attach(b, a);
    Attach(c, a);
    Attach(d, b);
    BuildTree(c);   // any transform of the hierarchy builds the whole tree
    const TransformTree& t = *a.GetTree();
    EXPECT_EQ(ChainNames(t), (std::vector<std::string>{"A", "B", "D", "C"}));
    std::vector<uint32_t> sizes;
    std::vector<int32_t> parents;
    for (int32_t s = 0; s != -1; s = t.next[s])
    {
        sizes.push_back(t.subtreeSize[s]);
        parents.push_back(t.parent[s]);
    }
    EXPECT_EQ(sizes, (std::vector<uint32_t>{4, 2, 1, 1}));
    EXPECT_EQ(parents, (std::vector<int32_t>{-1, 0, 1, 0}));
    EXPECT_STREQ(CheckTransformTreeInvariants(t), "");
}

TEST(TransformTree, ScaleClasses)
{
    struct Case { Vector3f scale; int32_t expected; };
    const Case cases[] = {
        {{1, 1, 1.00005f}, 0}, {{2, 2, 2}, 1}, {{1, 2, 1}, 2}, {{-1, 1, 1}, 6}, {{-1, -1, -1}, 6}, {{-1, -1, 1}, 2},
        {{-0.0f, 1, 1}, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeScaleClass(c.scale), c.expected) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
}

TEST(TransformTree, MirroredChildUnderMirroredParentIsNonUniformInWorld)
{
    Node a("A"), b("B");
    Attach(b, a);
    a.m_LocalScale = Vector3f(-1, 1, 1);
    b.m_LocalScale = Vector3f(-2, -2, -2);
    BuildTree(a);
    EXPECT_EQ(b.GetWorldScaleClass(), 2);
    EXPECT_EQ(a.GetWorldScaleClass(), 6);
}

TEST(TransformTree, DetachToRootGivesNewTreeAndFreesTheRun)
{
    Node root("R"), a("A"), b("B"), c("C"), other("O");
    Attach(other, root);
    Attach(a, root);
    Attach(b, a);
    Attach(c, a);
    BuildTree(root);
    TransformTree* oldTree = root.GetTree();
    int32_t runStart = int32_t(a.GetSlot());
    a.MoveToFather(nullptr);
    ASSERT_NE(a.GetTree(), oldTree);
    EXPECT_EQ(a.GetTree()->capacity, 3u);
    EXPECT_EQ(a.GetSlot(), 0u);
    EXPECT_EQ(oldTree->firstFree, runStart);
    EXPECT_EQ(oldTree->subtreeSize[0], 2u);
    EXPECT_STREQ(CheckTransformTreeInvariants(*oldTree), "");
    EXPECT_STREQ(CheckTransformTreeInvariants(*a.GetTree()), "");
}

// A slot whose only receiver is its rect transform's layout hears what that layout acts on (a new
// father, its own position moved from outside) and nothing else; every other receiver hears all.
// The mark goes with the slot when its subtree moves to another tree.
TEST(TransformTree, ALayoutOnlyReceiverIsPassedOverForChangesItsLayoutIgnores)
{
    Node root("R"), layout("L", true), full("F", true), below("B", true);
    layout.layoutOnly = true;
    Attach(layout, root);
    Attach(full, root);
    Attach(below, layout);
    BuildTree(root);
    std::vector<std::pair<std::string, uint32_t>> log;
    layout.log = full.log = below.log = &log;
    struct Case
    {
        uint32_t bits;
        std::vector<std::pair<std::string, uint32_t>> heard;
    };
    const Case cases[] = {
        // The map scrolled by its rectangle: only the others hear it.
        {kTransformChangedRectUpdate, {{"B", 0x91}, {"F", 0x91}}},
        {kTransformChangedPosition, {{"L", 0x11}, {"B", 0x11}, {"F", 0x11}}},
        {kTransformChangedReparent, {{"L", 0x5B}, {"B", 0x5B}, {"F", 0x5B}}},
        {kTransformChangedSiblingOrder, {{"B", 0x111}, {"F", 0x111}}},
    };
    for (const Case& c : cases)
    {
        log.clear();
        DispatchTransformChange(*root.GetTree(), root.GetSlot(), c.bits);
        EXPECT_EQ(log, c.heard) << std::hex << c.bits;
    }
    layout.MoveToFather(nullptr);
    ASSERT_NE(layout.GetTree(), root.GetTree());
    EXPECT_TRUE(layout.GetTree()->GetLayoutOnly(layout.GetSlot()));
    EXPECT_FALSE(below.GetTree()->GetLayoutOnly(below.GetSlot()));
    log.clear();
    DispatchTransformChange(*layout.GetTree(), layout.GetSlot(), kTransformChangedRectUpdate);
    EXPECT_EQ(log, (std::vector<std::pair<std::string, uint32_t>>{{"B", 0x91}}));
}

// A slot whose receivers take moves as marks is marked, not told, of a change that gives it neither a
// new father nor a new sibling order and that its layout ignores; the mark tells its own move from
// one carried along and stays until taken. While marks are off every change is a message.
// R over a layout-only map M over a picture P that reads its moves as marks; marks on meanwhile.
struct MarkedMap
{
    const bool wasOn = GetMoveMarksOn();
    Node root{"R"}, map{"M", true}, picture{"P", true};
    MarkedMap()
    {
        SetMoveMarksOn(true);
        map.layoutOnly = true;
        picture.marks = true;
        Attach(map, root);
        Attach(picture, map);
    }
    ~MarkedMap() { SetMoveMarksOn(wasOn); }
};

TEST(TransformTree, AMarkReaderIsMarkedForTheMovesItReadsLaterAndToldTheRest)
{
    MarkedMap m;
    Node &root = m.root, &map = m.map, &picture = m.picture, full("F", true);
    Attach(full, map);
    BuildTree(root);
    std::vector<std::pair<std::string, uint32_t>> log;
    map.log = picture.log = full.log = &log;
    ASSERT_TRUE(picture.GetTree()->GetMarkOnly(picture.GetSlot()));
    ASSERT_FALSE(full.GetTree()->GetMarkOnly(full.GetSlot()));
    struct Case
    {
        Node* moved;
        uint32_t bits;
        std::vector<std::pair<std::string, uint32_t>> heard;
        uint8_t mark;
    };
    const Case cases[] = {
        // The map scrolled by its rectangle: its picture is marked as carried along.
        {&map, kTransformChangedRectUpdate, {{"F", 0x91}}, kUnreadMoveByAncestor},
        {&picture, kTransformChangedRectUpdate, {}, kUnreadMoveOwn},
        {&picture, kTransformChangedRotation, {}, kUnreadMoveOwn},
        // A plain move of the map reaches the picture's layout: a message.
        {&map, kTransformChangedPosition, {{"M", 0x01}, {"P", 0x11}, {"F", 0x11}}, 0},
        {&map, kTransformChangedReparent, {{"M", 0x4B}, {"P", 0x5B}, {"F", 0x5B}}, 0},
        {&map, kTransformChangedSiblingOrder, {{"P", 0x111}, {"F", 0x111}}, 0},
    };
    for (const Case& c : cases)
    {
        log.clear();
        TransformTree& tree = *root.GetTree();
        const uint64_t stamp = tree.markStamp;
        DispatchTransformChange(tree, c.moved->GetSlot(), c.bits);
        EXPECT_EQ(log, c.heard) << c.moved->name << std::hex << " " << c.bits;
        EXPECT_EQ(tree.markStamp != stamp, c.mark != 0) << c.moved->name << std::hex << " " << c.bits;
        EXPECT_EQ(TakeUnreadMove(tree, picture.GetSlot()), c.mark) << c.moved->name << std::hex << " " << c.bits;
    }
    // Marks add up until taken.
    DispatchTransformChange(*root.GetTree(), map.GetSlot(), kTransformChangedRectUpdate);
    DispatchTransformChange(*root.GetTree(), picture.GetSlot(), kTransformChangedRectUpdate);
    EXPECT_EQ(TakeUnreadMove(*root.GetTree(), picture.GetSlot()), kUnreadMoveByAncestor | kUnreadMoveOwn);
    EXPECT_EQ(TakeUnreadMove(*root.GetTree(), picture.GetSlot()), 0);

    SetMoveMarksOn(false);
    log.clear();
    DispatchTransformChange(*root.GetTree(), map.GetSlot(), kTransformChangedRectUpdate);
    EXPECT_EQ(log, (std::vector<std::pair<std::string, uint32_t>>{{"P", 0x91}, {"F", 0x91}}));
    EXPECT_EQ(TakeUnreadMove(*root.GetTree(), picture.GetSlot()), 0);
}

// An unread mark is no pose: it goes with its slot to another tree and to a grown one, and the tree
// it lands in shows a stamp its readers have not seen.
TEST(TransformTree, AnUnreadMarkGoesWithItsSlotToAnotherTree)
{
    MarkedMap m;
    Node &root = m.root, &map = m.map, &picture = m.picture, other("O");
    BuildTree(root);
    BuildTree(other);
    DispatchTransformChange(*root.GetTree(), map.GetSlot(), kTransformChangedRectUpdate);
    const uint64_t seen = root.GetTree()->markStamp;

    map.MoveToFather(nullptr);
    ASSERT_NE(map.GetTree(), root.GetTree());
    EXPECT_NE(map.GetTree()->markStamp, seen);
    EXPECT_TRUE(map.GetTree()->GetMarkOnly(picture.GetSlot()));
    EXPECT_EQ(map.GetTree()->unreadMove[picture.GetSlot()], kUnreadMoveByAncestor);

    // Into a tree of one slot, which grows.
    map.MoveToFather(&other);
    ASSERT_EQ(picture.GetTree(), other.GetTree());
    EXPECT_EQ(TakeUnreadMove(*other.GetTree(), picture.GetSlot()), kUnreadMoveByAncestor);
    EXPECT_STREQ(CheckTransformTreeInvariants(*other.GetTree()), "");
}

TEST(TransformTree, AttachingARootToAFullTreeDoublesTheNeededCapacity)
{
    std::vector<std::unique_ptr<Node>> target, moved;
    for (int i = 0; i < 8; ++i)
    {
        target.push_back(std::make_unique<Node>("T" + std::to_string(i)));
        if (i)
            Attach(*target[i], *target[0]);
    }
    for (int i = 0; i < 5; ++i)
    {
        moved.push_back(std::make_unique<Node>("M" + std::to_string(i)));
        if (i)
            Attach(*moved[i], *moved[i - 1]);
    }
    BuildTree(*target[0]);
    BuildTree(*moved[0]);
    ASSERT_EQ(target[0]->GetTree()->capacity, 8u);
    std::vector<std::string> before = ChainNames(*target[0]->GetTree());
    moved[0]->MoveToFather(target[3].get());
    const TransformTree& t = *target[0]->GetTree();
    EXPECT_EQ(t.capacity, 26u);
    EXPECT_EQ(moved[4]->GetTree(), &t);
    std::vector<std::string> after = ChainNames(t);
    std::vector<std::string> expected = {"T0", "T1", "T2", "T3", "M0", "M1", "M2", "M3", "M4", "T4", "T5", "T6", "T7"};
    EXPECT_EQ(after, expected);
    EXPECT_STREQ(CheckTransformTreeInvariants(t), "");
}

TEST(TransformTree, SiblingIndexMovesTheRunInsideTheFather)
{
    Node f("F"), a("A"), a1("A1"), b("B"), c("C");
    Attach(a, f);
    Attach(a1, a);
    Attach(b, f);
    Attach(c, f);
    BuildTree(f);
    EXPECT_TRUE(a.MoveToSiblingIndex(-1));
    EXPECT_EQ(ChainNames(*f.GetTree()), (std::vector<std::string>{"F", "B", "C", "A", "A1"}));
    EXPECT_FALSE(a.MoveToSiblingIndex(2));   // already there
    EXPECT_TRUE(c.MoveToSiblingIndex(0));
    EXPECT_EQ(ChainNames(*f.GetTree()), (std::vector<std::string>{"F", "C", "B", "A", "A1"}));
    EXPECT_EQ(a.GetSiblingIndex(), 2);
    EXPECT_STREQ(CheckTransformTreeInvariants(*f.GetTree()), "");
}

TEST(TransformTree, ChildrenOfAFatherWithoutATreeKeepTheirOwnTrees)
{
    // F is not awoken (no tree); X and T were, and keep their trees under it.
    Node f("F"), x("X"), t("T"), t1("T1"), g("G");
    Attach(t1, t);
    BuildTree(x);
    BuildTree(t);
    x.MoveToFather(&f);
    t.MoveToFather(&f);
    ASSERT_EQ(f.GetTree(), nullptr);
    ASSERT_EQ(t.GetSlot(), 0u);
    for (int32_t index : {0, 1, -1})
    {
        t.MoveToSiblingIndex(index);
        EXPECT_EQ(ChainNames(*x.GetTree()), (std::vector<std::string>{"X"})) << index;
        EXPECT_EQ(ChainNames(*t.GetTree()), (std::vector<std::string>{"T", "T1"})) << index;
        EXPECT_EQ(t.GetTree()->firstFree, -1) << index;
    }
    EXPECT_EQ(t.GetSiblingIndex(), 1);

    // A father with a tree takes in a transform that has none: it joins that tree,
    // so later moves find a slot on every child.
    BuildTree(g);
    f.MoveToFather(&g);
    ASSERT_NE(g.GetTree(), nullptr);
    EXPECT_EQ(f.GetTree(), g.GetTree());
    EXPECT_EQ(t1.GetTree(), g.GetTree());
    EXPECT_EQ(ChainNames(*g.GetTree()), (std::vector<std::string>{"G", "F", "X", "T", "T1"}));
    EXPECT_STREQ(CheckTransformTreeInvariants(*g.GetTree()), "");
    Node late("L");
    BuildTree(late);
    late.MoveToFather(&g);
    EXPECT_STREQ(CheckTransformTreeInvariants(*g.GetTree()), "");
}

TEST(TransformTree, FlushSurvivesAReceiverThatReplacesTheTree)
{
    // R's tree is exactly full; the first receiver attaches a new transform, which
    // grows the tree and frees the one the flush started on.
    Node r("R"), a("A", true), b("B", true), added("N");
    Attach(a, r);
    Attach(b, r);
    BuildTree(r);
    BuildTree(added);
    std::vector<std::pair<std::string, uint32_t>> log;
    a.log = b.log = &log;
    TransformTree* first = r.GetTree();
    ASSERT_EQ(first->capacity, 3u);
    a.onChanged = [&] { added.MoveToFather(&a); };
    a.SetLocalPositionDeferred(Vector3f(1, 0, 0));
    b.SetLocalPositionDeferred(Vector3f(2, 0, 0));
    FlushPendingTransformChanges(r);
    ASSERT_NE(r.GetTree(), first);
    // Growth keeps B's pending change for the rest of the flush.
    EXPECT_EQ(log, (std::vector<std::pair<std::string, uint32_t>>{{"A", 1}, {"B", 1}}));
    EXPECT_STREQ(CheckTransformTreeInvariants(*r.GetTree()), "");
}

TEST(TransformTree, DeepStoredChainsBuildWithoutRecursion)
{
    // Loaded data decides the depth: 100,000 transforms, each the only child of the one before.
    constexpr int kDepth = 100000;
    std::vector<std::unique_ptr<Node>> chain;
    chain.reserve(kDepth);
    for (int i = 0; i < kDepth; ++i)
    {
        chain.push_back(std::make_unique<Node>("N"));
        if (i)
            Attach(*chain[i], *chain[i - 1]);
    }
    // A duplicated child entry near the bottom is dropped on the way.
    chain[kDepth - 2]->m_Children.push_back(chain[kDepth - 1].get());
    BuildTree(*chain[kDepth / 2]);
    const TransformTree& t = *chain[0]->GetTree();
    EXPECT_EQ(t.capacity, uint32_t(kDepth));
    EXPECT_EQ(chain[kDepth - 1]->GetSlot(), uint32_t(kDepth - 1));
    EXPECT_EQ(t.subtreeSize[0], uint32_t(kDepth));
    EXPECT_EQ(chain[kDepth - 2]->GetChildCount(), 1u);
    EXPECT_STREQ(CheckTransformTreeInvariants(t), "");
    chain[kDepth / 2]->MoveToFather(nullptr);
    EXPECT_STREQ(CheckTransformTreeInvariants(*chain[kDepth / 2]->GetTree()), "");
}

TEST(TransformTree, DestroyingANonRootTransformKeepsTheTree)
{
    auto root = std::make_unique<Node>("R");
    auto child = std::make_unique<Node>("C");
    Attach(*child, *root);
    BuildTree(*root);
    TransformTree* tree = root->GetTree();
    child->DetachFromFatherForDestroy();
    child.reset();
    EXPECT_EQ(root->GetTree(), tree);
    EXPECT_EQ(tree->subtreeSize[0], 1u);
    EXPECT_STREQ(CheckTransformTreeInvariants(*tree), "");
}

// Random attach, detach, re-parent, reorder and destroy steps; every tree keeps
// its invariants after every step.
TEST(TransformTree, RandomisedEditsKeepEveryInvariant)
{
    std::mt19937 rng(20261215);
    std::vector<std::unique_ptr<Node>> nodes;
    int counter = 0;
    auto create = [&] {
        auto n = std::make_unique<Node>("N" + std::to_string(counter++));
        n->m_LocalScale = Vector3f(float(rng() % 3) - 1.0f, 1.0f, 1.0f);
        if (n->m_LocalScale.x == 0.0f)
            n->m_LocalScale.x = 2.0f;
        BuildTree(*n);
        nodes.push_back(std::move(n));
    };
    for (int i = 0; i < 24; ++i)
        create();

    auto checkAll = [&](int step) {
        for (auto& n : nodes)
        {
            ASSERT_NE(n->GetTree(), nullptr);
            if (!n->GetFatherNode())
            {
                ASSERT_STREQ(CheckTransformTreeInvariants(*n->GetTree()), "") << "step " << step;
            }
        }
    };

    for (int step = 0; step < 3000; ++step)
    {
        int op = int(rng() % 10);
        Node* t = nodes[rng() % nodes.size()].get();
        if (op < 5)
        {
            Node* p = (rng() % 6 == 0) ? nullptr : nodes[rng() % nodes.size()].get();
            if (p && p->IsChildOfNode(t))
                continue;
            if (p == t->GetFatherNode())
                continue;
            t->MoveToFather(p);
        }
        else if (op < 7)
        {
            t->MoveToSiblingIndex(int32_t(rng() % 5) - 1);
        }
        else if (op < 8 && nodes.size() > 8)
        {
            // Destroy t with its subtree: detach, then delete children before fathers.
            std::vector<Node*> doomed;
            std::vector<Node*> stack{t};
            while (!stack.empty())
            {
                Node* n = stack.back();
                stack.pop_back();
                doomed.push_back(n);
                for (TransformNode* c : n->GetChildNodes())
                    stack.push_back(static_cast<Node*>(c));
            }
            t->DetachFromFatherForDestroy();
            for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
            {
                for (size_t i = 0; i < nodes.size(); ++i)
                {
                    if (nodes[i].get() == *it)
                    {
                        nodes.erase(nodes.begin() + i);
                        break;
                    }
                }
            }
        }
        else
        {
            create();
        }
        checkAll(step);
        if (HasFatalFailure())
            return;
    }
}
