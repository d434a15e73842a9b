/*
 * Builds, grows, copies and takes apart the slot storage of a transform hierarchy, and tells
 * interested transforms about changes. Building repairs the stored links, counts the transforms
 * and hands out slots in depth-first order. After that, a subtree walk relies on the next links
 * and subtreeSize together, so code that moves a run of slots has to keep both in step, and the
 * parent slots too. A change is handled in two phases: receivers are first collected from the
 * tree, then called from a separate list, because a receiver may move transforms or replace the
 * tree.
 */
#include "Runtime/Objects/Transform/TransformTree.h"

#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "Runtime/Core/Containers/InlineArray.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Objects/BaseObject.h"

namespace
{
// The alignment must be a power of two for the mask to work: AlignUp(13, 4) is (13 + 3) & ~3 = 16,
// and 16 stays 16.
size_t AlignUp(size_t v, size_t a) { return (v + a - 1) & ~(a - 1); }

struct TreeLayout
{
    size_t poses, parent, subtreeSize, interest, layoutOnly, markOnly, transform, pending, unreadMove, scaleClass, next, previous, total;
};

// Create carves its block by these offsets, so a new per-slot array needs a step here and a
// pointer there.
TreeLayout ComputeLayout(uint32_t capacity)
{
    TreeLayout l;
    // The struct itself lies at the start of the block. Poses need 16-byte alignment, which this
    // offset gives because the block is allocated with the same alignment.
    size_t at = AlignUp(sizeof(TransformTree), 16);
    l.poses = at; at += sizeof(TransformPose) * capacity;
    at = AlignUp(at, 4); l.parent = at; at += sizeof(int32_t) * capacity;
    l.subtreeSize = at; at += sizeof(uint32_t) * capacity;
    // One bit per slot in whole 32-bit words: capacity 33 takes (33 + 31) / 32 = 2 words.
    l.interest = at; at += sizeof(uint32_t) * ((capacity + 31) / 32);
    l.layoutOnly = at; at += sizeof(uint32_t) * ((capacity + 31) / 32);
    l.markOnly = at; at += sizeof(uint32_t) * ((capacity + 31) / 32);
    at = AlignUp(at, alignof(TransformNode*)); l.transform = at; at += sizeof(TransformNode*) * capacity;
    l.pending = at; at += capacity;
    l.unreadMove = at; at += capacity;
    // The two byte arrays before this one may end at an odd offset: at capacity 5 they add 10
    // bytes, so the int32_t arrays need rounding up again.
    at = AlignUp(at, 4); l.scaleClass = at; at += sizeof(int32_t) * capacity;
    l.next = at; at += sizeof(int32_t) * capacity;
    l.previous = at; at += sizeof(int32_t) * capacity;
    l.total = at;
    return l;
}

// Slots of a subtree in chain order, starting at the given slot.
template <class F>
void ForEachSubtreeSlot(const TransformTree& tree, int32_t slot, F&& f)
{
    // The count ends the walk, not a -1 link, since the chain runs on into whatever follows the
    // subtree. The next link is read after f has run, so f must not relink its slot.
    uint32_t n = tree.subtreeSize[slot];
    int32_t s = slot;
    for (uint32_t i = 0; i < n; ++i)
    {
        f(s);
        s = tree.next[s];
    }
}
}

// A plain counter without locking. The first stamp given out is 1.
uint64_t TransformTree::NextTransformMarkStamp()
{
    // Trees live on the main thread.
    static uint64_t s_Stamp = 0;
    return ++s_Stamp;
}

// Puts all slots on the free chain. Poses, parents, sizes, receiver bits and pending bits are not
// set here; whoever takes a slot has to fill them in.
TransformTree* TransformTree::Create(uint32_t capacity)
{
    TreeLayout l = ComputeLayout(capacity);
    char* block = static_cast<char*>(AllocateMemory(l.total, 16, kMemDefault, 0, "", __LINE__));
    TransformTree* t = reinterpret_cast<TransformTree*>(block);
    t->capacity = capacity;
    t->poses = reinterpret_cast<TransformPose*>(block + l.poses);
    t->parent = reinterpret_cast<int32_t*>(block + l.parent);
    t->subtreeSize = reinterpret_cast<uint32_t*>(block + l.subtreeSize);
    t->interest = reinterpret_cast<uint32_t*>(block + l.interest);
    t->layoutOnly = reinterpret_cast<uint32_t*>(block + l.layoutOnly);
    t->markOnly = reinterpret_cast<uint32_t*>(block + l.markOnly);
    t->transform = reinterpret_cast<TransformNode**>(block + l.transform);
    t->pending = reinterpret_cast<uint8_t*>(block + l.pending);
    t->unreadMove = reinterpret_cast<uint8_t*>(block + l.unreadMove);
    std::memset(t->unreadMove, 0, capacity);
    t->markStamp = NextTransformMarkStamp();
    t->deferred = false;
    t->scaleClass = reinterpret_cast<int32_t*>(block + l.scaleClass);
    t->next = reinterpret_cast<int32_t*>(block + l.next);
    t->previous = reinterpret_cast<int32_t*>(block + l.previous);
    // Slots are chained in index order: capacity 3 gives next 1, 2, -1 and previous -1, 0, 1. Code
    // that fills a fresh tree counts on this and uses the position in the chain as the slot
    // number.
    for (uint32_t i = 0; i < capacity; ++i)
    {
        t->next[i] = (i + 1 < capacity) ? int32_t(i + 1) : -1;
        t->previous[i] = int32_t(i) - 1;
    }
    t->firstFree = capacity > 0 ? 0 : -1;
    return t;
}

// The arrays share the struct's block, so one free releases them too. Transforms that still point
// at the tree are not updated. Null is accepted.
void TransformTree::Destroy(TransformTree* tree)
{
    if (tree)
        FreeMemory(tree, kMemDefault);
}

// Joins the neighbours of the run and leaves its inner links alone. Parents and subtree sizes stay
// as they were, so the caller has to adjust those and then relink or free the run.
void UnlinkChain(TransformTree& tree, int32_t first, int32_t last)
{
    int32_t before = tree.previous[first];
    int32_t after = tree.next[last];
    if (before != -1)
        tree.next[before] = after;
    if (after != -1)
        tree.previous[after] = before;
    tree.previous[first] = -1;
    tree.next[last] = -1;
}

// The slot to link after must be a real one, not -1, and the run must already be out of its former
// chain, whose neighbours are not updated here.
void LinkChainAfter(TransformTree& tree, int32_t after, int32_t first, int32_t last)
{
    // Read before the link is overwritten, or the part of the chain behind the run would be lost.
    int32_t old = tree.next[after];
    tree.next[after] = first;
    tree.previous[first] = after;
    tree.next[last] = old;
    if (old != -1)
        tree.previous[old] = last;
}

// The run goes to the head of the free chain, so its slots are the next to be taken. It has to be
// unlinked first, or its former neighbours would still lead into it.
void FreeChain(TransformTree& tree, int32_t first, int32_t last)
{
    tree.next[last] = tree.firstFree;
    if (tree.firstFree != -1)
        tree.previous[tree.firstFree] = last;
    tree.previous[first] = -1;
    tree.firstFree = first;
}

// Takes the run from firstFree up to last. The caller has to note firstFree beforehand, since it
// moves on here; the inner links of the run stay and serve as a piece of used chain.
void TakeFreeSlots(TransformTree& tree, int32_t last)
{
    tree.firstFree = tree.next[last];
    if (tree.firstFree != -1)
        tree.previous[tree.firstFree] = -1;
    tree.next[last] = -1;
}

// Changes the slot itself and each ancestor up to the root. When a subtree moves, its size has to
// come off the old father's line and go onto the new one's, so each call needs the parent links of
// that line intact.
void AddToSubtreeSizes(TransformTree& tree, int32_t slot, int32_t delta)
{
    while (slot != -1)
    {
        tree.subtreeSize[slot] = uint32_t(int32_t(tree.subtreeSize[slot]) + delta);
        slot = tree.parent[slot];
    }
}

// Follows the last child down, which ends at the last slot of the node's run in depth-first order.
// A node without children answers its own slot.
int32_t GetLastDescendantSlot(const TransformNode& node)
{
    const TransformNode* n = &node;
    while (!n->m_Children.empty())
        n = n->m_Children.back();
    return int32_t(n->m_Slot);
}

// The target needs at least as many free slots as the subtree has. Parent slots are not copied,
// because slot numbers differ in the target, and the returned run (first, last) is not yet linked
// into a used chain.
std::pair<int32_t, int32_t> CopySubtreeToFreeSlots(const TransformTree& source, int32_t sourceSlot, TransformTree& target)
{
    int32_t first = target.firstFree;
    int32_t last = -1;
    int32_t dst = first;
    ForEachSubtreeSlot(source, sourceSlot, [&](int32_t s) {
        target.poses[dst] = source.poses[s];
        target.subtreeSize[dst] = source.subtreeSize[s];
        target.scaleClass[dst] = source.scaleClass[s];
        // The pointer still names the source transform, whose own tree and slot are unchanged
        // until RebindSubtree runs or a clone takes its place here.
        target.transform[dst] = source.transform[s];
        target.CopyInterest(uint32_t(dst), source, uint32_t(s));
        target.pending[dst] = 0;
        last = dst;
        dst = target.next[dst];
    });
    // Done after the loop, which steps along the free links to find its slots and only then knows
    // the last one.
    TakeFreeSlots(target, last);
    return {first, last};
}

// The top of the subtree lands in slot 0 when newTree is fresh from Create.
void CopySubtreeToNewTree(const TransformTree& source, int32_t sourceSlot, TransformTree& newTree)
{
    CopySubtreeToFreeSlots(source, sourceSlot, newTree);
}

void RebindSubtree(TransformTree& tree, int32_t firstSlot)
{
    ForEachSubtreeSlot(tree, firstSlot, [&](int32_t s) {
        TransformNode* t = tree.transform[s];
        t->m_Tree = &tree;
        t->m_Slot = uint32_t(s);
    });
    // Parents after every slot is known: a father comes before its children in the chain.
    ForEachSubtreeSlot(tree, firstSlot, [&](int32_t s) {
        TransformNode* t = tree.transform[s];
        // Slot 0 gets no parent even if its transform still has a father link, so a subtree copied
        // out into a tree of its own ends at its top.
        if (s == 0)
            tree.parent[s] = -1;
        else
            tree.parent[s] = t->m_Father ? int32_t(t->m_Father->m_Slot) : -1;
    });
}

// With 5 slots used and 3 extra, a capacity of 8 is enough, while a capacity of 6 is replaced by a
// tree of 16. Growth destroys the old tree and renumbers slots, so tree pointers and slots read
// before the call have to be read again.
void EnsureCapacity(TransformNode& node, uint32_t extra)
{
    TransformTree* old = node.m_Tree;
    uint32_t needed = old->subtreeSize[0] + extra;
    if (old->capacity >= needed)
        return;
    TransformTree* grown = TransformTree::Create(2 * needed);
    CopySubtreeToNewTree(*old, 0, *grown);
    // Growth is no move: changes that deferred writers left stay pending.
    int32_t from = 0;
    // The copy cleared the pending bits. Slots of the fresh tree run 0, 1, 2 along the chain, so
    // the i-th slot of the old chain is slot i of the new one.
    for (uint32_t i = 0, n = old->subtreeSize[0]; i < n; ++i, from = old->next[from])
        grown->pending[i] = old->pending[from];
    grown->deferred = old->deferred;
    RebindSubtree(*grown, 0);
    TransformTree::Destroy(old);
}

// Expects the clones and their parent slots to be in the tree already. Children are listed in the
// source's order, which keeps them in agreement with the chain.
void LinkClonedSlots(TransformTree& tree, TransformNode* const* sourceOfSlot, const int32_t* cloneSlotOfSource, int32_t firstSlot)
{
    ForEachSubtreeSlot(tree, firstSlot, [&](int32_t s) {
        TransformNode* clone = tree.transform[s];
        clone->m_Tree = &tree;
        clone->m_Slot = uint32_t(s);
    });
    ForEachSubtreeSlot(tree, firstSlot, [&](int32_t s) {
        TransformNode* clone = tree.transform[s];
        const TransformNode* source = sourceOfSlot[s];
        int32_t p = tree.parent[s];
        // The top clone's father may lie outside the cloned run; that father's children list is
        // not extended here.
        clone->m_Father = p == -1 ? nullptr : tree.transform[p];
        clone->m_Children.resize(source->m_Children.size());
        for (size_t i = 0; i < source->m_Children.size(); ++i)
            clone->m_Children[i] = tree.transform[cloneSlotOfSource[source->m_Children[i]->m_Slot]];
    });
}

namespace
{
// Hierarchies come from stored data and can be as deep as they are long: every
// walk over the children links keeps its own stack.
uint32_t CountSubtree(const TransformNode& root)
{
    // This walk follows links without checking them, so DropBadChildLinks has to run first: a null
    // would be dereferenced and a loop would not end.
    uint32_t count = 0;
    std::vector<const TransformNode*> pending{&root};
    while (!pending.empty())
    {
        const TransformNode* n = pending.back();
        pending.pop_back();
        ++count;
        for (const TransformNode* child : n->m_Children)
            pending.push_back(child);
    }
    return count;
}

// Pose, scale class and receiver bits come from the transform's former tree when it has one, else
// from its staging fields and virtuals.
void AssignSlot(TransformTree& tree, TransformNode& t, uint32_t s, int32_t parentSlot, std::vector<TransformTree*>& oldTrees)
{
    TransformTree* old = t.m_Tree;
    uint32_t oldSlot = t.m_Slot;
    // An old tree is listed by the transform in its slot 0, so it appears once. The caller frees
    // it after all slots are assigned, because its other transforms still read their data from it.
    if (old && oldSlot == 0 && old != &tree)
        oldTrees.push_back(old);
    t.m_Tree = &tree;
    t.m_Slot = s;
    tree.parent[s] = parentSlot;
    tree.transform[s] = &t;
    if (old)
    {
        tree.poses[s] = old->poses[oldSlot];
        tree.scaleClass[s] = old->scaleClass[oldSlot];
        tree.CopyInterest(s, *old, oldSlot);
    }
    else
    {
        tree.SetLocalPositionRaw(s, t.m_LocalPosition);
        tree.SetLocalRotationRaw(s, t.m_LocalRotation);
        tree.SetLocalScaleRaw(s, t.m_LocalScale);
        // Works from the stored pose, so it has to follow the raw setters.
        StoreScaleClass(tree, s);
        tree.SetInterest(s, t.NodeWantsTransformChanged(), t.NodeHearsOnlyItsLayout(), t.NodeTakesMovesAsMarks());
        tree.unreadMove[s] = 0;
    }
    tree.pending[s] = 0;
}

// Slots in depth-first pre-order; a slot's subtree size is known once its last
// child is done.
void AssignSlots(TransformTree& tree, TransformNode& root, std::vector<TransformTree*>& oldTrees)
{
    struct Frame
    {
        TransformNode* node;
        size_t nextChild;
        uint32_t slot;
    };
    std::vector<Frame> stack;
    uint32_t counter = 0;
    AssignSlot(tree, root, counter, -1, oldTrees);
    stack.push_back(Frame{&root, 0, counter++});
    while (!stack.empty())
    {
        Frame& f = stack.back();
        if (f.nextChild < f.node->m_Children.size())
        {
            TransformNode* child = f.node->m_Children[f.nextChild++];
            // The frame reference goes stale once the stack grows, so the slot is read and
            // nextChild advanced before the push.
            const int32_t parentSlot = int32_t(f.slot);
            AssignSlot(tree, *child, counter, parentSlot, oldTrees);
            stack.push_back(Frame{child, 0, counter++});
        }
        else
        {
            // The counter is one past the last slot given out below this node. For a root with
            // children A and B, where A has one child, A at slot 1 finishes at counter 3 with size
            // 2, and the root gets 4 - 0 = 4.
            tree.subtreeSize[f.slot] = counter - f.slot;
            stack.pop_back();
        }
    }
}
}

// Climbs from the node and remembers each transform passed; a father met before closes the loop.
// With A under B, B under C and C under A, a start at A cuts C away from A, and C becomes the
// root. A transform that is its own father is cut at the first step.
bool CutFatherLoop(TransformNode& node)
{
    std::unordered_set<TransformNode*> seen;
    for (TransformNode* t = &node; t->m_Father; t = t->m_Father)
    {
        seen.insert(t);
        TransformNode* f = t->m_Father;
        if (seen.count(f))
        {
            // Removes each matching entry, since a stored array may repeat it. The index stays
            // after an erase because the next entry has moved into that place.
            for (size_t i = 0; i < f->m_Children.size();)
                if (f->m_Children[i] == t)
                    f->m_Children.erase(f->m_Children.begin() + i);
                else
                    ++i;
            t->m_Father = nullptr;
            return true;
        }
    }
    return false;
}

namespace
{
// Drops child entries that are null, name another father or were met before, in
// one pass over each children array (stored data may repeat an entry many times).
void DropBadChildLinks(TransformNode& top)
{
    struct Frame
    {
        TransformNode* node;
        size_t read;
        size_t write;
    };
    std::unordered_set<TransformNode*> seen{&top};
    std::vector<Frame> stack{Frame{&top, 0, 0}};
    while (!stack.empty())
    {
        Frame& f = stack.back();
        dynamic_array<TransformNode*>& children = f.node->m_Children;
        if (f.read < children.size())
        {
            TransformNode* c = children[f.read++];
            if (!c || c->m_Father != f.node || seen.count(c))
                continue;
            // The write position never passes the read position, so kept entries move down in
            // place and in order: A, null, A, B becomes A, B when both name this father.
            children[f.write++] = c;
            seen.insert(c);
            stack.push_back(Frame{c, 0, 0});
        }
        else
        {
            children.resize_uninitialized(f.write);
            stack.pop_back();
        }
    }
}
}

void BuildTree(TransformNode& node)
{
    // A transform on its own (every object made from code starts so): nothing to
    // check or walk, a tree of one slot.
    if (!node.m_Father && node.m_Children.empty())
    {
        TransformTree* tree = TransformTree::Create(1);
        TakeFreeSlots(*tree, 0);
        std::vector<TransformTree*> oldTrees;
        AssignSlot(*tree, node, 0, -1, oldTrees);
        tree->subtreeSize[0] = 1;
        for (TransformTree* old : oldTrees)
            TransformTree::Destroy(old);
        return;
    }
    // The loop has to go first, or the climb to the top below would not end. Child links are
    // repaired before counting, because the count sets the capacity.
    CutFatherLoop(node);
    {
        TransformNode* top = &node;
        while (top->m_Father)
            top = top->m_Father;
        DropBadChildLinks(*top);
    }
    TransformNode* root = &node;
    while (root->m_Father)
        root = root->m_Father;
    uint32_t n = CountSubtree(*root);
    TransformTree* tree = TransformTree::Create(n);
    // Takes all n slots at once: the fresh free chain from 0 to n - 1 becomes the used chain, in
    // the very order in which AssignSlots numbers.
    TakeFreeSlots(*tree, int32_t(n) - 1);
    // Older trees owned (at slot 0) by transforms of this hierarchy are replaced.
    std::vector<TransformTree*> oldTrees;
    AssignSlots(*tree, *root, oldTrees);
    for (TransformTree* old : oldTrees)
        TransformTree::Destroy(old);
}

// Takes the whole hierarchy apart, not just the part below the node. Poses go back to the staging
// fields, from which a later BuildTree starts; pending bits and unread moves go with the tree.
void DissolveTree(TransformNode& node)
{
    TransformTree* tree = node.m_Tree;
    if (!tree)
        return;
    ForEachSubtreeSlot(*tree, 0, [&](int32_t s) {
        TransformNode* t = tree->transform[s];
        t->m_LocalPosition = tree->GetLocalPosition(uint32_t(s));
        t->m_LocalRotation = tree->GetLocalRotation(uint32_t(s));
        t->m_LocalScale = tree->GetLocalScale(uint32_t(s));
        t->m_Tree = nullptr;
        t->m_Slot = 0xFFFFFFFFu;
    });
    TransformTree::Destroy(tree);
}

// Examples: (1, 1, 1) gives none, (2, 2, 2) uniform, (-1, 1, 1) mirrored. (-1, -1, 1) has an even
// count of negatives and gives non-uniform, as its axes differ by 2.
int32_t ComputeScaleClass(const Vector3f& s)
{
    // True for one or three negative axes; signbit takes -0.0 as negative as well.
    bool oddNegative = (std::signbit(s.x) != std::signbit(s.y)) != std::signbit(s.z);
    if (oddNegative)
        return kScaleClassMirrored;
    const float eps = 0.0001f;
    bool uniform = std::fabs(s.x - s.y) <= eps && std::fabs(s.y - s.z) <= eps && std::fabs(s.z - s.x) <= eps;
    if (!uniform)
        return kScaleClassNonUniform;
    bool nearOne = std::fabs(s.x - 1.0f) <= eps || std::fabs(s.y - 1.0f) <= eps || std::fabs(s.z - 1.0f) <= eps;
    return nearOne ? kScaleClassNone : kScaleClassUniform;
}

int32_t ComputeScaleClass(const TransformTree& tree, uint32_t slot)
{
    return ComputeScaleClass(tree.GetLocalScale(slot));
}

// Has to follow a change of the slot's scale: CombineWorldScaleClass reads the stored class, not
// the scale.
void StoreScaleClass(TransformTree& tree, uint32_t slot)
{
    tree.scaleClass[slot] = ComputeScaleClass(tree, slot);
}

int32_t CombineWorldScaleClass(const TransformTree& tree, uint32_t slot)
{
    int32_t c = tree.scaleClass[slot];
    for (int32_t a = tree.parent[slot]; a != -1; a = tree.parent[a])
    {
        int32_t ac = tree.scaleClass[a];
        // The low bits gather over the ancestors, while the odd-negative bit flips, since two
        // mirrorings cancel: mirrored under mirrored is (6 | 2) ^ 4 = 2, non-uniform.
        c = (c | (ac & 3)) ^ (ac & 4);
    }
    // Non-uniform outweighs uniform. A uniform scale under a mirrored one gives (1 | 2) ^ 4 = 7,
    // which becomes 6, the mirrored class.
    if (c & 2)
        c &= ~1;
    return c;
}

namespace
{
// DispatchTransformChange reserves 16 bytes an entry, so a larger struct would overrun its buffer.
struct alignas(16) ChangeEntry
{
    TransformNode* node;
    int32_t instanceID;
    uint32_t bits;
};
static_assert(sizeof(ChangeEntry) == 16, "one change entry is 16 bytes");

// The delivery of a collected entry to a node that may have been destroyed by an
// earlier receiver is checked through the object table; plain nodes (ID 0) are
// delivered directly.
bool (*gTransformNodeAlive)(TransformNode* node, int32_t instanceID) = nullptr;

// The heap pointer stays null while the entries lie in the stack array, which must not be freed.
struct ChangeBuffer
{
    ChangeEntry* entries;
    void* heap = nullptr;
    ~ChangeBuffer()
    {
        if (heap)
            FreeMemory(heap, kMemTempAlloc);
    }
};
}

// Null removes the check, and collected nodes are then called without one.
void SetTransformNodeAliveCheck(bool (*check)(TransformNode*, int32_t))
{
    gTransformNodeAlive = check;
}

namespace
{
bool gMoveMarksOn = false;
}

void SetMoveMarksOn(bool on) { gMoveMarksOn = on; }

bool GetMoveMarksOn() { return gMoveMarksOn; }

void DispatchTransformChange(TransformTree& tree, uint32_t slot, uint32_t bits)
{
    uint32_t n = tree.subtreeSize[slot];
    tree.pending[slot] |= uint8_t(bits & kTransformPendingMask);
    // With nothing left pending by a deferred writer, every slot below carries the same bits (the
    // root's and the ancestor's mark), and no pass is needed to spread them.
    const bool spread = tree.deferred;
    const uint8_t below = uint8_t(tree.pending[slot] | 0x11);
    int32_t d = tree.next[slot];
    for (uint32_t i = 1; spread && i < n; ++i)
    {
        uint8_t old = tree.pending[d];
        // The chain puts a parent before its children, so its bits are final here. The 0x11 adds
        // position and by-ancestor, as a turned or scaled father moves what is below it. Under a
        // parent with 0x02, a slot with nothing pending gets 0x13, while one with its own 0x01
        // gets 0x03, without the ancestor bit.
        tree.pending[d] = uint8_t((old | tree.pending[tree.parent[d]] | 0x11) & (old != 0 ? 0xEF : 0xFF));
        d = tree.next[d];
    }
    // A dispatch from the root clears the pending bits of all used slots below; from a lower slot,
    // others may still hold some.
    if (slot == 0)
        tree.deferred = false;

    alignas(16) char stackBuffer[1999];
    ChangeBuffer buffer;
    // Up to 124 slots fit on the stack, as 124 * 16 + 15 = 1999; 125 go to the heap.
    size_t bytes = size_t(n) * 16 + 15;
    if (bytes <= sizeof(stackBuffer))
        buffer.entries = reinterpret_cast<ChangeEntry*>(stackBuffer);
    else
    {
        buffer.heap = AllocateMemory(bytes, 16, kMemTempAlloc, 0, "", __LINE__);
        buffer.entries = static_cast<ChangeEntry*>(buffer.heap);
    }
    uint32_t count = 0;
    bool marked = false;
    const bool marks = gMoveMarksOn;
    d = int32_t(slot);
    for (uint32_t i = 0; i < n; ++i)
    {
        // Bits outside the pending mask come in again from the argument. A reparent (0x4B) with
        // nothing pending stores 0x0B at the top, and a slot below carries 0x4B | 0x1B = 0x5B.
        const uint32_t b = bits | (spread || i == 0 ? tree.pending[d] : below);
        const uint32_t s = uint32_t(d);
        if (tree.GetInterest(s))
        {
            // A rectangle moved along with its father keeps its layout: a rect transform that only its
            // layout listens on hears nothing of it (the map's sections when the map scrolls), and one
            // whose renderer reads the move later is only marked (the map's pictures).
            if (tree.GetLayoutOnly(s) && !RectLayoutHearsChange(b))
                ;
            else if (marks && tree.GetMarkOnly(s) && ChangeIsMarkedOnly(b))
            {
                tree.unreadMove[s] |= (b & kTransformChangedByAncestor) ? kUnreadMoveByAncestor : kUnreadMoveOwn;
                marked = true;
            }
            else
            {
                TransformNode* t = tree.transform[d];
                buffer.entries[count++] = ChangeEntry{t, t->NodeInstanceID(), b};
            }
        }
        // Cleared before a receiver runs, so bits that a receiver leaves pending are not wiped by
        // this pass.
        tree.pending[d] = 0;
        d = tree.next[d];
    }
    if (marked)
        tree.markStamp = TransformTree::NextTransformMarkStamp();
    // Every collected node was alive when it was collected: while no object has been destroyed since,
    // none needs looking up again (a lookup a node cost a frame's map scroll a third of its time).
    const uint64_t destructions = GetObjectDestructionCount();
    // The tree is not touched from here on, since a receiver may have replaced or destroyed it.
    for (uint32_t i = 0; i < count; ++i)
    {
        const ChangeEntry& e = buffer.entries[i];
        if (e.instanceID != 0 && gTransformNodeAlive && GetObjectDestructionCount() != destructions && !gTransformNodeAlive(e.node, e.instanceID))
            continue;
        e.node->NodeTransformChanged(e.bits);
    }
}

// Delivers what deferred writers left pending in the node's subtree, with one dispatch for each
// topmost pending slot. Pending bits above the node are not looked at.
void FlushPendingTransformChanges(TransformNode& node)
{
    TransformTree* tree = node.m_Tree;
    if (!tree)
        return;
    // The roots of the pending runs are collected first: a receiver may move or
    // destroy transforms and replace the tree while they are delivered.
    struct PendingRoot
    {
        TransformNode* node;
        int32_t instanceID;
    };
    // A rig written in one go is usually one run: the list stays off the heap.
    InlineArray<PendingRoot, 16> roots;
    int32_t s = int32_t(node.m_Slot);
    uint32_t m = tree->subtreeSize[s];
    uint32_t accounted = 0;
    while (accounted < m && s != -1)
    {
        if (tree->pending[s] != 0)
        {
            TransformNode* t = tree->transform[s];
            roots.push_back(PendingRoot{t, t->NodeInstanceID()});
            // A dispatch from this slot covers its whole subtree, so the walk jumps over it: a
            // pending slot of size 4 advances the count by 4, and pending slots inside it are not
            // listed.
            uint32_t k = tree->subtreeSize[s];
            for (uint32_t i = 0; i < k && s != -1; ++i)
                s = tree->next[s];
            accounted += k;
        }
        else
        {
            ++accounted;
            s = tree->next[s];
        }
    }
    for (const PendingRoot& r : roots)
    {
        if (r.instanceID != 0 && gTransformNodeAlive && !gTransformNodeAlive(r.node, r.instanceID))
            continue;
        // Tree and slot are read again through the node, because an earlier receiver may have
        // moved it to another place or left it without a tree.
        TransformTree* current = r.node->m_Tree;
        if (!current)
            continue;
        // An earlier delivery may have flushed it already.
        if (uint8_t bits = current->pending[r.node->m_Slot])
            DispatchTransformChange(*current, r.node->m_Slot, bits);
    }
}

namespace
{
// The depth-first order of the children links with each transform's subtree size;
// false when there are more than limit transforms (or the links loop).
bool ExpectedOrder(const TransformNode& root, size_t limit, std::vector<const TransformNode*>& order, std::vector<uint32_t>& sizes)
{
    struct Frame
    {
        const TransformNode* node;
        size_t nextChild;
        size_t index;
    };
    std::vector<Frame> stack{Frame{&root, 0, 0}};
    order.push_back(&root);
    sizes.push_back(0);
    while (!stack.empty())
    {
        Frame& f = stack.back();
        if (f.nextChild < f.node->m_Children.size())
        {
            const TransformNode* child = f.node->m_Children[f.nextChild++];
            if (!child || order.size() >= limit)
                return false;
            // The child's index is the size of the order before it is appended, so this push has
            // to come before the next line.
            stack.push_back(Frame{child, 0, order.size()});
            order.push_back(child);
            sizes.push_back(0);
        }
        else
        {
            sizes[f.index] = uint32_t(order.size() - f.index);
            stack.pop_back();
        }
    }
    return true;
}
}

// Takes the children links as the truth and compares the stored chain, parents, sizes and scale
// classes with them, then walks the free chain. It changes nothing and stops at the first
// mismatch.
const char* CheckTransformTreeInvariants(const TransformTree& tree)
{
    if (tree.capacity == 0)
        return "tree without slots";
    const TransformNode* root = tree.transform[0];
    if (!root || root->m_Father)
        return "slot 0 is not owned by a root";
    std::vector<const TransformNode*> order;
    std::vector<uint32_t> sizes;
    if (!ExpectedOrder(*root, tree.capacity, order, sizes))
        return "more transforms than slots";
    if (tree.subtreeSize[0] != order.size())
        return "subtree size of slot 0 is not the used count";
    std::vector<char> used(tree.capacity, 0);
    int32_t s = 0;
    int32_t prev = -1;
    for (size_t i = 0; i < order.size(); ++i)
    {
        // Tested before the slot is used as an index, so a broken link is reported, not followed.
        if (s < 0 || uint32_t(s) >= tree.capacity)
            return "used chain ends early";
        if (used[s])
            return "used chain visits a slot twice";
        used[s] = 1;
        if (tree.previous[s] != prev)
            return "previous link of the used chain is wrong";
        const TransformNode* t = order[i];
        if (tree.transform[s] != t)
            return "used chain is not the depth-first order of the children";
        if (t->m_Tree != &tree || t->m_Slot != uint32_t(s))
            return "transform does not point back at its slot";
        int32_t expectedParent = t->m_Father ? int32_t(t->m_Father->m_Slot) : -1;
        if (tree.parent[s] != expectedParent)
            return "parent slot disagrees with the father";
        if (tree.subtreeSize[s] != sizes[i])
            return "subtree size is wrong";
        if (tree.scaleClass[s] != ComputeScaleClass(tree, uint32_t(s)))
            return "scale class is stale";
        prev = s;
        s = tree.next[s];
    }
    if (s != -1)
        return "used chain does not end after the last transform";
    size_t freeCount = 0;
    prev = -1;
    for (int32_t f = tree.firstFree; f != -1; f = tree.next[f])
    {
        if (f < 0 || uint32_t(f) >= tree.capacity)
            return "free chain leaves the tree";
        if (used[f])
            return "a slot is both used and free";
        if (tree.previous[f] != prev)
            return "previous link of the free chain is wrong";
        used[f] = 2;
        prev = f;
        if (++freeCount > tree.capacity)
            return "free chain loops";
    }
    // Catches slots that are in neither chain: with capacity 8 and 5 transforms, exactly 3 have to
    // be free.
    if (freeCount + order.size() != tree.capacity)
        return "used and free slots do not add up to the capacity";
    return "";
}
