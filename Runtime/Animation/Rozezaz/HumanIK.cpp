/*
 * Turns a pose's look-at and limb goals into joint rotations on an already retargeted skeleton.
 * The local pose carries the result; the global pose is a cache in which a single step often
 * updates one node only, so chains are recomputed between steps. The gaze is solved first because
 * it turns the spine and chest that carry the arms. Limbs are then placed, and end rotations
 * follow in a separate pass once the limbs have settled. The work pose is scratch space for moving
 * twist from an end bone to the bone above it.
 */
#include "Runtime/Animation/Rozezaz/HumanIK.h"

#include <cmath>
#include <cstring>

#include "Runtime/Animation/Rozezaz/MuscleSpace.h"

namespace rozezaz
{
namespace human
{
using math::float3;
using math::float4;
using math::xform;
using skeleton::Skeleton;
using skeleton::SkeletonPose;

namespace
{
// NaN fails the first test and becomes 0, so a NaN look-at weight switches its stage off.
inline float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }
inline float QuatDot4(const float4& a, const float4& b) { return math::quatDot(a, b); }
inline float4 Negated4(const float4& a) { return float4(-a.x, -a.y, -a.z, -a.w); }
inline float4 Blend4(const float4& a, const float4& b, float w)
{
    return float4(a.x + w * (b.x - a.x), a.y + w * (b.y - a.y), a.z + w * (b.z - a.z), a.w + w * (b.w - a.w));
}
// A square root made from the reciprocal one; the test keeps 0 away from it, where 0 times
// infinity would give NaN.
inline float Root(float v) { return v > 0.0f ? v * math::rsqrtRefined(v) : 0.0f; }

// The shortest rotation from a to b, scaled by k in its axis part.
float4 Shortest(const float3& a, const float3& b, float k = 1.0f)
{
    // Adding |a||b| to the dot product gives the half-angle quaternion without trigonometry, and
    // the inputs need not be unit length. For a = (1,0,0) and b = (0,1,0) it is (0,0,1,1), which
    // normalises to 90 degrees about z. With k = 0 the axis part vanishes and nothing turns.
    const float3 c = math::cross(a, b) * k;
    return math::normalizeRefined(float4(c.x, c.y, c.z, math::dot(a, b) + Root(math::dot(a, a) * math::dot(b, b))));
}

// Null for a node with no axes or an id outside the array; the pre and post helpers then fall back
// to identity.
const skeleton::Axes* NodeAxes(const Skeleton& s, int32_t node)
{
    const int32_t id = s.m_Node[node].m_AxesId;
    return id >= 0 && static_cast<uint32_t>(id) < s.m_AxesCount ? &s.m_AxesArray[id] : nullptr;
}
float4 NodePostQ(const Skeleton& s, int32_t node)
{
    const skeleton::Axes* a = NodeAxes(s, node);
    return a ? a->m_PostQ : math::quatIdentity();
}
float4 NodePreQ(const Skeleton& s, int32_t node)
{
    const skeleton::Axes* a = NodeAxes(s, node);
    return a ? a->m_PreQ : math::quatIdentity();
}

inline int32_t BoneNode(const Human& h, int32_t bone) { return h.m_HumanBoneIndex[bone]; }

// Global rotation taken into the node's axes frame by its post rotation. Going back to a bone
// rotation needs the conjugate of that post rotation on the right.
float4 Frame(const Skeleton& s, const SkeletonPose& g, int32_t node) { return math::normalizeRefined(math::quatMul(g.m_X[node].q, NodePostQ(s, node))); }

float3 LookOrigin(const Human& h, const SkeletonPose& g, bool eyes)
{
    const int32_t head = BoneNode(h, kHead);
    float3 o = g.m_X[head].t;
    const int32_t l = BoneNode(h, kLeftEye), r = BoneNode(h, kRightEye);
    if (eyes && l >= 0 && r >= 0)
    {
        // The eye offsets come from the human's own stored pose and are treated as lying in head
        // space, so the midpoint follows the head but not the current eye rotation.
        const float3 e = (h.m_SkeletonPose->m_X[l].t + h.m_SkeletonPose->m_X[r].t) * 0.5f;
        o = o + math::quatMulVec(g.m_X[head].q, g.m_X[head].s * e);
    }
    return o;
}

// `r` is a global-space rotation, hence applied on the left. Only this node is updated: the
// globals of its descendants are stale until Globals runs.
void Turn(const Skeleton& s, SkeletonPose& local, SkeletonPose& global, int32_t node, const float4& r)
{
    global.m_X[node].q = math::normalizeRefined(math::quatMul(r, global.m_X[node].q));
    skeleton::SkeletonPoseComputeLocalQ(s, global, local, node, node);
}

void Globals(const Skeleton& s, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stop)
{
    skeleton::SkeletonPoseComputeGlobal(s, local, global, node, stop);
}

float Acos(float x) { return 1.5707964f - math::asinPoly(x); }

// Splits the float into its exponent and a mantissa in [1, 2) and fits the mantissa's logarithm
// with a cubic that is 0 at 1 and about 1 at 2, so the pieces join. 0.5 gives e = -1, a = 0 and so
// -1. Zero gives -127 rather than minus infinity, and the sign bit is ignored.
float Log2Poly(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    const int32_t e = static_cast<int32_t>((bits >> 23) & 0xFF) - 127;
    const uint32_t mantissaBits = (bits & 0x7FFFFFu) | 0x3F800000u;
    float m;
    std::memcpy(&m, &mantissaBits, 4);
    const float a = m - 1.0f;
    return static_cast<float>(e) + a * 1.4379071f + a * a * (a * 0.19438113f - 0.6322882f);
}

float Exp2Poly(float y)
{
    const float i = std::floor(y);
    const float f = y - i;
    const int32_t exponent = static_cast<int32_t>(i) + 127;
    // The whole part of y becomes the exponent bits, while the polynomial covers the fraction from
    // 1 to about 2. An exponent at or below 0 is flushed to zero, and one of 255 or more becomes
    // infinity.
    const uint32_t bits = exponent <= 0 ? 0u : exponent >= 255 ? 0x7F800000u : static_cast<uint32_t>(exponent) << 23;
    float p;
    std::memcpy(&p, &bits, 4);
    return (1.0f + f * 0.6822701f + f * f * 0.31772992f) * p;
}
} // namespace

float HumanIKBlendPower(float w)
{
    // At w = 0.5 the logarithm is -1, y is -4 and the result 0.0625. At w = 1 it is -127, y = -508
    // is raised to -127, and Exp2Poly turns that into 0. The negated comparison also catches NaN.
    float y = 4.0f * Log2Poly(1.0f - w);
    if (!(y >= -127.0f))
        y = -127.0f;
    return Exp2Poly(y);
}

float4 HumanLookAtRotation(const xform& pivot, const float3& origin, const float4& frame, const float3& axis, const float3& target, float weight)
{
    // The gaze runs along minus `axis` in `frame`. The point it reaches at the target's distance
    // is compared with the target as seen from the pivot, so an eye that sits away from the
    // turning joint is accounted for. When origin and pivot coincide this is plain direction
    // alignment.
    const float len = math::length(target - origin);
    const float3 e = target - pivot.t;
    const float3 f = origin - math::quatMulVec(frame, axis * len) - pivot.t;
    const float4 q = Shortest(f, e);
    // Scaling only the axis part shortens the turn; weight 0 leaves no turn.
    return math::normalizeRefined(float4(weight * q.x, weight * q.y, weight * q.z, q.w));
}

void HumanLimbStretch(const Skeleton& s, int32_t top, int32_t middle, int32_t end, const float3& target, float stretch, SkeletonPose& local,
                      const SkeletonPose& global)
{
    const float3 tp = global.m_X[top].t, mp = global.m_X[middle].t, ep = global.m_X[end].t;
    const float reach = math::length(mp - tp) + math::length(ep - mp);
    if (!(reach > 0.0f) || !(stretch > 0.0f))
        return;
    (void)s;
    const float t = math::length(target - tp) / reach;
    if (!(t > 1.0f - stretch))
        return;
    // The stretch eases in before the limb is fully extended. With stretch 0.05 it starts at t =
    // 0.95; at t = 1, f is 0.5 and k is 1.0125; from t = 1.05 on, k stays at 1.05. Only local
    // translations change, so the caller must refresh the globals.
    const float f = Clamp01((t - (1.0f - stretch)) / (2.0f * stretch));
    const float k = 1.0f + stretch * f * f;
    local.m_X[middle].t = local.m_X[middle].t * k;
    local.m_X[end].t = local.m_X[end].t * k;
}

void HumanTwoBoneIK(const Skeleton& s, int32_t top, int32_t middle, int32_t end, const float3& target, float weight, SkeletonPose& local,
                    SkeletonPose& global)
{
    // Kept so that the weight blends from the incoming rotations, not from the adjusted bend set
    // next.
    const float4 oTop = local.m_X[top].q, oMid = local.m_X[middle].q;
    const float4 mm = skeleton::SkeletonGetDoF(s, local, middle);
    // Dropping the y part and reducing z by a tenth gives the pose from which the bend plane and
    // the lengths below are measured.
    skeleton::SkeletonSetDoF(s, local, float4(mm.x, 0.0f, mm.z * 0.9f, 0.0f), middle);
    Globals(s, local, global, end, middle);
    const float3 tp = global.m_X[top].t;
    const float3 A = global.m_X[middle].t - tp, B = global.m_X[end].t - global.m_X[middle].t, C = global.m_X[end].t - tp, T = target - tp;
    const float a = math::length(A), b = math::length(B);
    const float3 bendAxis = math::cross(A, B);
    // A zero-length segment or a straight limb has no bend plane: left as it was.
    if (!(a > 0.0f) || !(b > 0.0f) || !(math::dot(bendAxis, bendAxis) > 0.0f) || !std::isfinite(math::dot(T, T)))
    {
        // The adjusted bend must be undone here, or an unsolved limb would still change shape.
        local.m_X[middle].q = oMid;
        Globals(s, local, global, end, middle);
        return;
    }
    // Law of cosines for the angle at the middle joint. With a = b = 1, c2 = 2 gives 0, a right
    // angle. A target out of reach, such as c2 = 9, gives -3.5, which is clamped to -1: a straight
    // limb.
    auto ratio = [a, b](float c2) {
        const float r = (a * a + b * b - c2) / (a * b) / 2.0f;
        return r < -1.0f ? -1.0f : r > 1.0f ? 1.0f : r;
    };
    // Current inner angle minus wanted one. A positive turn about A x B folds the limb: going from
    // 90 to 60 degrees takes +30.
    const float delta = Acos(ratio(math::dot(C, C))) - Acos(ratio(math::dot(T, T)));
    const float3 n = math::normalizeSafe(bendAxis);
    const float sh = math::sinPoly(delta * 0.5f);
    const float4 m(n.x * sh, n.y * sh, n.z * sh, math::cosPoly(delta * 0.5f));
    global.m_X[middle].q = math::normalizeRefined(math::quatMul(m, global.m_X[middle].q));
    skeleton::SkeletonPoseComputeLocalQ(s, global, local, middle, middle);
    float4 solved = local.m_X[middle].q;
    // q and -q are the same rotation, but a componentwise blend between opposite signs would take
    // the long way round.
    if (std::signbit(QuatDot4(solved, oMid)))
        solved = Negated4(solved);
    local.m_X[middle].q = math::normalizeRefined(Blend4(oMid, solved, weight));
    Globals(s, local, global, end, middle);

    // The bend has only set the distance from top to end. Now the top joint swings the whole limb
    // so that the end lies in the target's direction, measured after the weighted bend.
    const float3 E = global.m_X[end].t - tp;
    const float4 F = Shortest(E, T);
    global.m_X[top].q = math::normalizeRefined(math::quatMul(F, global.m_X[top].q));
    skeleton::SkeletonPoseComputeLocalQ(s, global, local, top, top);
    const float4 fresh = local.m_X[top].q;
    const float4 old = std::signbit(QuatDot4(oTop, fresh)) ? Negated4(oTop) : oTop;
    // The old rotation's share falls off as a fourth power: at weight 0.5 the top joint keeps only
    // about 6% of it, while the middle joint is blended half and half.
    local.m_X[top].q = math::normalizeRefined(Blend4(fresh, old, HumanIKBlendPower(weight)));
    Globals(s, local, global, end, top);
}

void HumanLimbHint(const Skeleton& s, int32_t top, int32_t middle, int32_t end, const float3& hint, float weight, SkeletonPose& local, SkeletonPose& global,
                   float threshold)
{
    const float3 tp = global.m_X[top].t, mp = global.m_X[middle].t, ep = global.m_X[end].t;
    const float3 u = ep - tp;
    const float len = math::length(u);
    if (!(len > 0.0f))
        return;
    const float3 w = u * (1.0f / len);
    const float3 dm = mp - tp, dh = hint - tp;
    // Both offsets lose their part along the top-to-end line. The rotation between them is
    // therefore about that line, which swings the middle joint toward the hint without moving the
    // end.
    const float3 D = dm - w * math::dot(dm, w), V = dh - w * math::dot(dh, w);
    const float dl = math::length(D), vl = math::length(V);
    if (!(dl > 0.0f) || !(vl > 0.0f))
        return;
    const float e = (math::length(mp - tp) + math::length(ep - mp)) * threshold;
    if (!(dl > e))
        return;
    // An almost straight limb has no reliable side, so the hint fades in. For a limb of length 1
    // and threshold 0.05, e is 0.05: an offset of 0.075 gives half strength, and 0.1 or more gives
    // full strength.
    const float k = (dl > 2.0f * e ? 1.0f : 1.0f - (2.0f * e - dl) / (2.0f * e - e)) * weight;
    global.m_X[top].q = math::normalizeRefined(math::quatMul(Shortest(D, V, k), global.m_X[top].q));
    skeleton::SkeletonPoseComputeLocalQ(s, global, local, top, top);
}

void HumanTransferEndTwist(const Human& h, SkeletonPose& local, SkeletonPose& work, int32_t middleBone, int32_t endBone, int32_t iterations,
                           float thresholdDegrees)
{
    const Skeleton& s = *h.m_Skeleton;
    const int32_t m = BoneNode(h, middleBone), e = BoneNode(h, endBone);
    if (m < 0 || e < 0)
        return;
    // An identity parent makes the work rotations relative to the middle bone's parent, so the
    // real ancestors are not needed. `work` loses its former content for these nodes.
    const int32_t parent = s.m_Node[m].m_ParentId;
    if (parent >= 0)
        work.m_X[parent].q = math::quatIdentity();
    skeleton::SkeletonPoseComputeGlobalQ(s, local, work, e, m);
    const float4 o = local.m_X[m].q, g = work.m_X[e].q;
    // The local rotations of both bones with all their muscles at zero.
    const float4 zm = math::normalizeRefined(math::quatMul(NodePreQ(s, m), math::quatConj(NodePostQ(s, m))));
    const float4 ze = math::normalizeRefined(math::quatMul(NodePreQ(s, e), math::quatConj(NodePostQ(s, e))));
    float previous = 360.0f;
    for (int32_t k = 0; k < iterations; ++k)
    {
        const float4 r = math::normalizeRefined(math::quatMul(math::quatMul(math::quatConj(NodePreQ(s, e)), local.m_X[e].q), NodePostQ(s, e)));
        // Avoids dividing by zero at a half turn. The twist is read as twice the arctangent of x
        // over w: x = 0.5 and w = 0.866 give 60 degrees.
        const float d = std::fabs(r.w) < 0.000001f ? 0.000001f : r.w;
        const float angle = std::fabs(2.0f * std::atan(r.x / d) * 57.29578f);
        // Stops once the twist is small enough or, from the third pass on, when the last pass made
        // it larger.
        if (angle < thresholdDegrees || (k >= 2 && angle > previous))
            break;
        previous = angle;
        if (k == 0)
        {
            local.m_X[m].q = zm;
            local.m_X[e].q = ze;
            skeleton::SkeletonPoseComputeGlobalQ(s, local, work, e, m);
        }
        else
        {
            const float tx = r.x / d, ty = r.y / d, tz = r.z / d;
            const float kk = 1.0f + tx * tx;
            // This is r times the inverse of its x twist, written in half-angle tangents: the
            // swing remains and x becomes 0.
            const float4 untwisted = math::normalizeRefined(float4(0, (ty - tx * tz) / kk, (tz + tx * ty) / kk, 1));
            local.m_X[e].q = math::normalizeRefined(math::quatMul(math::quatMul(NodePreQ(s, e), untwisted), math::quatConj(NodePostQ(s, e))));
            skeleton::SkeletonPoseComputeGlobalQ(s, local, work, e, e);
        }
        // The turn that brings the end bone back to its original rotation g is given to the middle
        // bone, which thereby takes over the twist.
        const float4 x = math::quatMul(g, math::quatConj(work.m_X[e].q));
        local.m_X[m].q = math::normalizeRefined(math::quatMul(x, local.m_X[m].q));
        skeleton::SkeletonAlignBoneAxis(s, o, local.m_X[m].q, m);
        skeleton::SkeletonPoseComputeGlobalQ(s, local, work, e, m);
        // Whatever the middle bone has become, the end's local rotation is rebuilt from g, so its
        // overall rotation is preserved.
        work.m_X[e].q = g;
        skeleton::SkeletonPoseComputeLocalQ(s, work, local, e, e);
    }
}

void HumanSetEndRotation(const Human& h, const float4& rotation, int32_t goal, SkeletonPose& local, SkeletonPose& global, SkeletonPose& work)
{
    const Skeleton& s = *h.m_Skeleton;
    const int32_t* chain = HumanGoalChain(goal);
    const int32_t end = BoneNode(h, chain[3]);
    if (end < 0)
        return;
    const int32_t parent = s.m_Node[end].m_ParentId;
    // `rotation` is global, so the parent's entry in `global` must be current. Afterwards the
    // globals of the middle and end bones are stale.
    const float4 pq = parent >= 0 ? global.m_X[parent].q : math::quatIdentity();
    local.m_X[end].q = math::normalizeRefined(math::quatMul(math::quatConj(pq), rotation));
    HumanTransferEndTwist(h, local, work, chain[2], chain[3], 1, 0.05f);
}

// On entry `global` must already match `local`, as the look-at reads the head before any refresh.
// On return `local` is the result, and `global` may lag behind it.
void HumanSolveIK(const Human& h, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global, SkeletonPose& work)
{
    const Skeleton& s = *h.m_Skeleton;
    const float4 W(Clamp01(pose.m_LookAtWeight.x), Clamp01(pose.m_LookAtWeight.y), Clamp01(pose.m_LookAtWeight.z), Clamp01(pose.m_LookAtWeight.w));
    const int32_t hips = BoneNode(h, kHips), spine = BoneNode(h, kSpine), chest = BoneNode(h, kChest), neck = BoneNode(h, kNeck), head = BoneNode(h, kHead);
    float3 target = pose.m_LookAtPosition;
    if (head >= 0 && spine >= 0)
    {
        if (W.x > 0.0f)
        {
            const float3 origin = LookOrigin(h, global, true);
            const float3 d = pose.m_LookAtPosition - origin;
            const float3 forward = math::quatMulVec(Frame(s, global, head), float3(0, -math::length(d), 0));
            float4 q = Shortest(forward, d);
            if (q.w < 0.0f)
                q = Negated4(q);
            // W.x narrows the allowed gaze cone: 0.5 allows 90 degrees, so c is the cosine of 45.
            // Beyond that the target is pulled back toward the head's forward direction, and as
            // q.w falls to 0, f reaches 1 and the target ends up straight ahead.
            const float c = math::cosPoly((1.0f - W.x) * 180.0f * 0.017453292f * 0.5f);
            if (c > q.w)
            {
                const float f = (c - q.w) / c;
                q = float4((1 - f) * q.x, (1 - f) * q.y, (1 - f) * q.z, c + (1 - c) * f);
            }
            target = origin + math::quatMulVec(q, forward);
        }
        if (W.y > 0.0f)
        {
            // Spine and chest share the turn equally; without a chest the spine takes it all.
            const float wy = chest >= 0 ? W.y * 0.5f : W.y;
            Turn(s, local, global, spine,
                 HumanLookAtRotation(global.m_X[spine], LookOrigin(h, global, false), Frame(s, global, head), float3(0, 1, 0), target, wy));
            if (chest >= 0)
            {
                Globals(s, local, global, head, spine);
                Turn(s, local, global, chest,
                     HumanLookAtRotation(global.m_X[chest], LookOrigin(h, global, false), Frame(s, global, head), float3(0, 1, 0), target, wy));
            }
        }
        if (W.z > 0.0f)
        {
            Globals(s, local, global, head, spine);
            if (neck >= 0)
            {
                Turn(s, local, global, neck,
                     HumanLookAtRotation(global.m_X[neck], LookOrigin(h, global, true), Frame(s, global, head), float3(0, 1, 0), target, W.z * 0.5f));
                Globals(s, local, global, head, spine);
            }
            // Each turn moves the eye origin, so the aim is measured again on each pass. The
            // squared weight is applied per pass: W.z = 0.5 turns the head by about a quarter of a
            // small remaining angle each time.
            for (int i = 0; i < 3; ++i)
            {
                Turn(s, local, global, head,
                     HumanLookAtRotation(global.m_X[head], LookOrigin(h, global, true), Frame(s, global, head), float3(0, 1, 0), target, W.z * W.z));
                Globals(s, local, global, head, head);
            }
        }
        if (W.w > 0.0f)
            for (int32_t eyeBone : {kLeftEye, kRightEye})
            {
                const int32_t eye = BoneNode(h, eyeBone);
                if (eye < 0)
                    continue;
                Globals(s, local, global, eye, spine);
                // An eye is its own origin, and its gaze axis differs from the head's: +x of its
                // frame instead of -y.
                Turn(s, local, global, eye, HumanLookAtRotation(global.m_X[eye], global.m_X[eye].t, Frame(s, global, eye), float3(-1, 0, 0), target, W.w));
            }
    }
    for (int32_t g = 0; g < kLastGoal; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        const int32_t* chain = HumanGoalChain(g);
        const int32_t top = BoneNode(h, chain[1]), middle = BoneNode(h, chain[2]), end = BoneNode(h, chain[3]);
        if (top < 0 || middle < 0 || end < 0 || hips < 0)
            continue;
        if (goal.m_WeightT > 0.0f)
        {
            const float w = goal.m_WeightT < 1.0f ? goal.m_WeightT : 1.0f;
            Globals(s, local, global, end, hips);
            const float3 endPos = global.m_X[end].t;
            // The stretch sees a target already moved by the weight, whereas the two-bone solver
            // gets the full goal and applies the weight itself.
            const float3 aim = endPos + (goal.m_X.t - endPos) * w;
            HumanLimbStretch(s, top, middle, end, aim, (g < 2 ? h.m_LegStretch : h.m_ArmStretch) * w, local, global);
            Globals(s, local, global, end, top);
            HumanTwoBoneIK(s, top, middle, end, goal.m_X.t, w, local, global);
        }
        if (goal.m_HintWeightT > 0.0f)
        {
            Globals(s, local, global, end, top);
            HumanLimbHint(s, top, middle, end, goal.m_HintT, goal.m_HintWeightT < 1.0f ? goal.m_HintWeightT : 1.0f, local, global, 0.05f);
        }
    }
    for (int32_t g = 0; g < kLastGoal; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        const int32_t end = BoneNode(h, HumanGoalChain(g)[3]);
        if (!(goal.m_WeightR > 0.0f) || end < 0 || hips < 0)
            continue;
        const float r = goal.m_WeightR < 1.0f ? goal.m_WeightR : 1.0f;
        Globals(s, local, global, end, hips);
        const float4 c = Frame(s, global, end);
        // Goal rotations are compared in the axes frame, so the post rotation is taken off again
        // after the blend.
        const float4 gq = std::signbit(QuatDot4(goal.m_X.q, c)) ? Negated4(goal.m_X.q) : goal.m_X.q;
        const float4 b = math::normalizeRefined(Blend4(c, gq, r));
        HumanSetEndRotation(h, math::normalizeRefined(math::quatMul(b, math::quatConj(NodePostQ(s, end)))), g, local, global, work);
    }
}
} // namespace human
} // namespace rozezaz
