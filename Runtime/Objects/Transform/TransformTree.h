#pragma once
// Shared storage of one hierarchy of transforms: the local poses and the shape of
// the whole tree in parallel arrays indexed by slot, in one labelled allocation.
// The used slots form a depth-first chain from slot 0, so a subtree is one run of
// the chain; the free slots form a second chain through the same links.
//
// TransformNode is the hierarchy part of a transform (father, children, tree and
// slot, the staging pose and the pose operations). The Transform component
// derives from it; the few game-object side effects go through its virtuals.
#include <cmath>
#include <cstdint>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class TransformNode;

struct alignas(16) TransformVec4
{
    float x, y, z, w;
};

struct TransformPose
{
    TransformVec4 position;   // w = 0
    TransformVec4 rotation;   // quaternion x, y, z, w
    TransformVec4 scale;      // w = 0
};

// Change bits carried by "OnTransformChanged".
enum TransformChangeBits : uint32_t
{
    kTransformChangedPosition = 0x01,
    kTransformChangedRotation = 0x02,
    kTransformChangedScale = 0x08,
    kTransformChangedByAncestor = 0x10,
    kTransformChangedParent = 0x40,
    kTransformChangedRectOrAwake = 0x80,
    kTransformChangedSiblingOrder = 0x100,

    kTransformChangedPositionRotationScale = 0x0B,   // scale writers: 8 | 2 | 1
    kTransformChangedReparent = 0x4B,
    kTransformChangedRectUpdate = 0x81,
    kTransformChangedAwake = 0x8B,
    kTransformPendingMask = 0x1F,
};

// Whether a rect transform's own "OnTransformChanged" acts on these bits: on a new father, or on
// its position alone moved from outside its layout. Any other change leaves its layout as it is,
// so a slot whose only receiver is that handler is passed over for it.
inline bool RectLayoutHearsChange(uint32_t bits)
{
    return (bits & kTransformChangedParent) != 0 ||
           (bits & (kTransformChangedPosition | kTransformChangedRectOrAwake | kTransformChangedSiblingOrder)) == kTransformChangedPosition;
}

// Unread moves of a slot whose receivers take moves as a mark (see SetMoveMarksOn): moved
// itself, moved along with an ancestor.
enum TransformUnreadMove : uint8_t
{
    kUnreadMoveOwn = 0x01,
    kUnreadMoveByAncestor = 0x10,
};

// Whether a change reaches such a slot as a mark, not a message: neither a new father nor a new
// sibling order (those are delivered), and nothing the slot's own layout acts on.
inline bool ChangeIsMarkedOnly(uint32_t bits)
{
    return (bits & (kTransformChangedParent | kTransformChangedSiblingOrder)) == 0 && !RectLayoutHearsChange(bits);
}

// Scale classes of a local scale.
enum TransformScaleClass : int32_t
{
    kScaleClassNone = 0,
    kScaleClassUniform = 1,
    kScaleClassNonUniform = 2,
    kScaleClassOddNegative = 4,
    kScaleClassMirrored = 6,   // odd negative, always with the non-uniform bit
};

struct TransformTree
{
    uint32_t capacity;
    int32_t firstFree;
    TransformPose* poses;
    int32_t* parent;
    uint32_t* subtreeSize;
    uint32_t* interest;
    // Of the interested slots, those whose only receiver is their own rect transform's layout.
    uint32_t* layoutOnly;
    // Of the interested slots, those whose receivers beside that layout all take moves as a mark.
    uint32_t* markOnly;
    // Per slot, the kUnreadMove bits its mark readers have not taken yet.
    uint8_t* unreadMove;
    // Changes with the last mark set in this tree, from a count shared by all trees (a new tree
    // takes a fresh value), so a reader that saw this value has seen every mark.
    uint64_t markStamp;
    // Set by the deferred writers: some slot may hold pending bits. Clear, no slot does.
    bool deferred;
    TransformNode** transform;
    uint8_t* pending;
    int32_t* scaleClass;
    int32_t* next;
    int32_t* previous;

    static TransformTree* Create(uint32_t capacity);
    static void Destroy(TransformTree* tree);

    bool GetInterest(uint32_t slot) const { return (interest[slot >> 5] >> (slot & 31)) & 1u; }
    bool GetLayoutOnly(uint32_t slot) const { return (layoutOnly[slot >> 5] >> (slot & 31)) & 1u; }
    bool GetMarkOnly(uint32_t slot) const { return (markOnly[slot >> 5] >> (slot & 31)) & 1u; }
    void SetInterest(uint32_t slot, bool on, bool onlyLayout = false, bool onlyMarks = false)
    {
        const uint32_t bit = 1u << (slot & 31);
        const auto put = [&](uint32_t* bits, bool value) {
            if (value)
                bits[slot >> 5] |= bit;
            else
                bits[slot >> 5] &= ~bit;
        };
        put(interest, on);
        put(layoutOnly, on && onlyLayout);
        put(markOnly, on && !onlyLayout && onlyMarks);
    }
    // The receiver bits and the unread moves go with a slot to its new place.
    void CopyInterest(uint32_t slot, const TransformTree& from, uint32_t fromSlot)
    {
        SetInterest(slot, from.GetInterest(fromSlot), from.GetLayoutOnly(fromSlot), from.GetMarkOnly(fromSlot));
        unreadMove[slot] = from.unreadMove[fromSlot];
        if (unreadMove[slot])
            markStamp = NextTransformMarkStamp();
    }
    static uint64_t NextTransformMarkStamp();

    Vector3f GetLocalPosition(uint32_t s) const { return Vector3f(poses[s].position.x, poses[s].position.y, poses[s].position.z); }
    Quaternionf GetLocalRotation(uint32_t s) const { const TransformVec4& r = poses[s].rotation; return Quaternionf(r.x, r.y, r.z, r.w); }
    Vector3f GetLocalScale(uint32_t s) const { return Vector3f(poses[s].scale.x, poses[s].scale.y, poses[s].scale.z); }
    void SetLocalPositionRaw(uint32_t s, const Vector3f& p) { poses[s].position = {p.x, p.y, p.z, 0.0f}; }
    void SetLocalRotationRaw(uint32_t s, const Quaternionf& q) { poses[s].rotation = {q.x, q.y, q.z, q.w}; }
    void SetLocalScaleRaw(uint32_t s, const Vector3f& v) { poses[s].scale = {v.x, v.y, v.z, 0.0f}; }
};

// Chain primitives.
void UnlinkChain(TransformTree& tree, int32_t first, int32_t last);
void LinkChainAfter(TransformTree& tree, int32_t after, int32_t first, int32_t last);
void FreeChain(TransformTree& tree, int32_t first, int32_t last);
void TakeFreeSlots(TransformTree& tree, int32_t last);
void AddToSubtreeSizes(TransformTree& tree, int32_t slot, int32_t delta);
int32_t GetLastDescendantSlot(const TransformNode& node);

// Copies between trees.
std::pair<int32_t, int32_t> CopySubtreeToFreeSlots(const TransformTree& source, int32_t sourceSlot, TransformTree& target);
void CopySubtreeToNewTree(const TransformTree& source, int32_t sourceSlot, TransformTree& newTree);
void RebindSubtree(TransformTree& tree, int32_t firstSlot);
// Grows the node's tree to twice what it needs when extra more slots do not fit.
void EnsureCapacity(TransformNode& node, uint32_t extra);
// After a subtree was copied for cloning: sourceOfSlot[s] is the source node of
// clone slot s; cloneSlotOfSource maps a source slot to its clone slot.
void LinkClonedSlots(TransformTree& tree, TransformNode* const* sourceOfSlot, const int32_t* cloneSlotOfSource, int32_t firstSlot);

// Building and dissolving. Building first cuts what stored data can get wrong: a father
// chain that loops, and child entries that are null, listed twice or name another father.
void BuildTree(TransformNode& node);
// Cuts the father link that closes a loop above the node; true when there was one.
bool CutFatherLoop(TransformNode& node);
void DissolveTree(TransformNode& node);

// Scale classes.
int32_t ComputeScaleClass(const Vector3f& scale);
int32_t ComputeScaleClass(const TransformTree& tree, uint32_t slot);
void StoreScaleClass(TransformTree& tree, uint32_t slot);
int32_t CombineWorldScaleClass(const TransformTree& tree, uint32_t slot);

// Change notification.
void DispatchTransformChange(TransformTree& tree, uint32_t slot, uint32_t bits);
// While off (the start), every receiver is sent its changes as messages; the canvas turns marks on
// while no canvas needs a renderer's move at once (pixel snapping).
void SetMoveMarksOn(bool on);
bool GetMoveMarksOn();
// The unread moves of a slot, cleared.
inline uint8_t TakeUnreadMove(TransformTree& tree, uint32_t slot) { return std::exchange(tree.unreadMove[slot], uint8_t(0)); }
void FlushPendingTransformChanges(TransformNode& node);
// Installed by the transform component: answers whether a collected receiver is
// still alive before its "OnTransformChanged" is delivered.
void SetTransformNodeAliveCheck(bool (*check)(TransformNode* node, int32_t instanceID));

// Checks every storage invariant of a tree; answers an empty text when they hold,
// else the first broken one. Used by tests and debug checks.
const char* CheckTransformTreeInvariants(const TransformTree& tree);

class TransformNode
{
public:
    TransformNode();
    virtual ~TransformNode();
    TransformNode(const TransformNode&) = delete;
    TransformNode& operator=(const TransformNode&) = delete;

    // Game-object side: a receiver of "OnTransformChanged", and its delivery.
    virtual bool NodeWantsTransformChanged() const { return false; }
    // True when its only receiver is its own rect transform's layout (see RectLayoutHearsChange).
    virtual bool NodeHearsOnlyItsLayout() const { return false; }
    // True when its receivers beside that layout all take moves as a mark (see ChangeIsMarkedOnly).
    virtual bool NodeTakesMovesAsMarks() const { return false; }
    virtual void NodeTransformChanged(uint32_t bits) { (void)bits; }
    // Instance identifier used to check the node is still alive before a delayed
    // delivery; 0 for nodes that are not engine objects.
    virtual int32_t NodeInstanceID() const { return 0; }

    TransformTree* GetTree() const { return m_Tree; }
    uint32_t GetSlot() const { return m_Slot; }
    std::pair<TransformTree*, uint32_t> GetTreeAndSlot() const { return {m_Tree, m_Slot}; }
    TransformNode* GetFatherNode() const { return m_Father; }
    const dynamic_array<TransformNode*>& GetChildNodes() const { return m_Children; }
    size_t GetChildCount() const { return m_Children.size(); }

    void CopyPoseToStaging();
    void SetStagingPose(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);

    // Reading.
    Vector3f GetLocalPosition() const;
    Quaternionf GetLocalRotation() const;
    Vector3f GetLocalScale() const;
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Vector3f GetLossyScale() const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScaleMatrix() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    void GetLocalToWorldMatrix(Matrix4x4f& out) const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    Vector3f TransformPoint(const Vector3f& p) const;
    Vector3f TransformVector(const Vector3f& v) const;
    Vector3f TransformDirection(const Vector3f& d) const;
    Vector3f InverseTransformPoint(const Vector3f& p) const;
    Vector3f InverseTransformDirection(const Vector3f& d) const;
    int32_t GetWorldScaleClass() const;

    // Writing.
    void SetLocalPosition(const Vector3f& p);
    void SetLocalRotation(const Quaternionf& q);
    void SetLocalScale(const Vector3f& v);
    void SetPosition(const Vector3f& p);
    void SetRotation(const Quaternionf& q);
    void SetPositionAndRotation(const Vector3f& p, const Quaternionf& q);
    void SetLocalPositionRotationScale(const Vector3f& p, const Quaternionf& q, const Vector3f& v);
    void SetLocalEulerAngles(const Vector3f& degrees, int order);
    void RotateAround(const Vector3f& axis, float radians);
    void SetPositionSilently(const Vector3f& p);
    void SetRotationSilently(const Quaternionf& q);
    void SetPositionAndRotationSilently(const Vector3f& p, const Quaternionf& q);
    void SetLocalPositionDeferred(const Vector3f& p);
    void SetLocalRotationDeferred(const Quaternionf& q);
    // For a writer whose rotation is unit already (an animator's blended pose): stored as given.
    void SetLocalRotationDeferredUnit(const Quaternionf& q);
    void SetLocalScaleDeferred(const Vector3f& v);
    // After a move: a local pose giving the captured world pose; true when it changed.
    bool SetWorldPoseAfterMove(const Vector3f& position, const Quaternionf& rotation, const Matrix3x3f& worldScale);

    // Hierarchy storage (no messages, no checks: the Transform component adds those).
    // Moves the node under a new father (null: to the root), carrying its subtree.
    void MoveToFather(TransformNode* newFather);
    // Moves the node among its father's children; true when the order changed.
    bool MoveToSiblingIndex(int32_t index);
    int32_t GetSiblingIndex() const;
    // Leaves the father before destruction; the node keeps its stale tree and slot.
    void DetachFromFatherForDestroy();
    bool IsChildOfNode(const TransformNode* other) const;
    TransformNode* GetRootNode();
    int32_t GetDepth() const;

public:
    TransformTree* m_Tree;
    uint32_t m_Slot;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    dynamic_array<TransformNode*> m_Children;
    TransformNode* m_Father;
};

// Numeric helpers shared with the rect transforms and cloning.
namespace transformmath
{
Quaternionf NormalizeQuaternion(const Quaternionf& q);
Vector3f Rotate(const Quaternionf& q, const Vector3f& v);
// Inline: the animator's per-bone turns call it in their inner loop.
inline Quaternionf Multiply(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                       a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                       a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                       a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
Quaternionf Mirror(const Quaternionf& q, const Vector3f& scale);
Matrix3x3f RotationMatrix(const Quaternionf& q);
// Inverse by cofactors; the identity when |determinant| < 1e-30.
Matrix3x3f InverseOrIdentity(const Matrix3x3f& m);
// floor(x + 0.5), as std::floor gives it, without the library call (every float of magnitude
// 2^23 or more, and NaN, is its own floor).
inline float NearestWhole(float x)
{
    const float y = x + 0.5f;
    if (!(std::fabs(y) < 8388608.0f))
        return std::floor(y);
    const float t = static_cast<float>(static_cast<int32_t>(y));
    return t > y ? t - 1.0f : t;
}
// Sine and cosine of an angle given in cycles, by the engine polynomial. Inline: the pose
// passes call it three times a bone.
inline void SinCosCycles(float c, float& sine, float& cosine)
{
    const auto P = [](float l) {
        const float l2 = l * l;
        return l * (6.2831855f + l2 * (-41.283184f + l2 * 76.03546f));
    };
    cosine = P(0.25f - std::fabs(c - NearestWhole(c)));
    const float c1 = c - 0.25f;
    sine = P(0.25f - std::fabs(c1 - NearestWhole(c1)));
}
// Four sines or cosines at once (each lane as SinCosCycles computes it, bit for bit): the
// polynomial of 0.25 - |c - NearestWhole(c)|.
#if defined(__SSE2__)
[[gnu::always_inline]] inline __m128 CyclesPolynomial4(__m128 c)
{
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 y = _mm_add_ps(c, _mm_set1_ps(0.5f));
    // NearestWhole: below 2^23 the truncation, one less where it rounded up; above, y itself.
    const __m128 small = _mm_cmplt_ps(_mm_and_ps(y, absMask), _mm_set1_ps(8388608.0f));
    const __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(y));
    const __m128 down = _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, y), _mm_set1_ps(1.0f)));
    const __m128 whole = _mm_or_ps(_mm_and_ps(small, down), _mm_andnot_ps(small, y));
    const __m128 l = _mm_sub_ps(_mm_set1_ps(0.25f), _mm_and_ps(_mm_sub_ps(c, whole), absMask));
    const __m128 l2 = _mm_mul_ps(l, l);
    return _mm_mul_ps(l, _mm_add_ps(_mm_set1_ps(6.2831855f), _mm_mul_ps(l2, _mm_add_ps(_mm_set1_ps(-41.283184f), _mm_mul_ps(l2, _mm_set1_ps(76.03546f))))));
}
#endif
// Inlined at every call: the animator samples it once a bone a pass.
[[gnu::always_inline]] inline Quaternionf EulerToQuaternionPolynomial(const Vector3f& degrees, int order)
{
    static constexpr float kT0[6][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, -1, 1, 1}, {1, 1, 1, 1}, {1, -1, 1, 1}, {1, -1, 1, 1}};
    static constexpr float kT1[6][4] = {{-1, 1, -1, 1}, {1, 1, -1, -1}, {-1, 1, 1, 1}, {-1, 1, 1, -1}, {1, 1, -1, 1}, {1, 1, 1, -1}};
    if (order < 0 || order > 5)
        order = kOrderDefault;
    float sx, cx, sy, cy, sz, cz;
    const float ax = degrees.x * 0.017453292f * 0.5f * 0.15915494f;
    const float ay = degrees.y * 0.017453292f * 0.5f * 0.15915494f;
    const float az = degrees.z * 0.017453292f * 0.5f * 0.15915494f;
#if defined(__SSE2__)
    // The three cosines and three sines in two four-lane passes in place of six branchy ones.
    alignas(16) float r[8];
    _mm_store_ps(r, CyclesPolynomial4(_mm_setr_ps(ax, ay, az, ax - 0.25f)));
    _mm_store_ps(r + 4, CyclesPolynomial4(_mm_setr_ps(ay - 0.25f, az - 0.25f, 0.0f, 0.0f)));
    cx = r[0], cy = r[1], cz = r[2], sx = r[3], sy = r[4], sz = r[5];
#else
    SinCosCycles(ax, sx, cx);
    SinCosCycles(ay, sy, cy);
    SinCosCycles(az, sz, cz);
#endif
    const float A[4] = {sx * cz, sx * sz, cx * sz, cx * cz};
    const float B[4] = {cx * sz, cx * cz, sx * cz, sx * sz};
    float q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = kT0[order][i] * A[i] * cy + kT1[order][i] * B[i] * sy;
    return Quaternionf(q[0], q[1], q[2], q[3]);
}
}
