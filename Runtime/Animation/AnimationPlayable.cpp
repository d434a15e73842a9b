/*
 * Evaluates a graph of playables into one pose of values, floats, objects and a human pose.
 * EvaluateAnimationGraph sets the order: prepare with the last result, bind buffers to the
 * constant's counts, clear the output, evaluate from the root, fill what stayed unwritten. Nodes
 * pull from their inputs recursively and report what they wrote through masks; a value whose mask
 * bit is clear is stale and must not be read. The mixers evaluate inputs into a scratch output of
 * their own and blend from there. A depth limit ends graphs that loop.
 */
#include "Runtime/Animation/AnimationPlayable.h"

#include <algorithm>
#include <cmath>

// Elements that survive the resize keep their old contents, so with unchanged counts the last
// result stays in place until it is overwritten.
void AnimationNodeOutput::Resize(size_t count, size_t floatCount, size_t objectCount)
{
    values.resize(count);
    mask.resize(count);
    floats.resize(floatCount);
    floatMask.resize(floatCount);
    objects.resize(objectCount);
    objectWeights.resize(objectCount);
}

namespace
{
// Only the marks are reset, not the values. The nodes here call this before any check, so one that
// returns early reads to its parent as having written nothing.
void ClearMasks(AnimationNodeOutput& out)
{
    std::fill(out.mask.begin(), out.mask.end(), uint8_t(0));
    std::fill(out.floatMask.begin(), out.floatMask.end(), uint8_t(0));
    std::fill(out.objectWeights.begin(), out.objectWeights.end(), 0.0f);
    out.humanPosed = false;
}

// The identity rotation, which stands for "no change" in additive layers and takes the place of
// the rig's default there.
const Quaternionf kNoTurn(0, 0, 0, 1);

// A port counts with a weight above 0; an infinite one (a script may set any) counts as none.
bool Weighted(float w) { return w > 0.0f && std::isfinite(w); }
} // namespace

AnimationPlayable::AnimationPlayable() : Playable(kPlayableKindAnimation) {}

bool AnimationPlayable::ConnectInput(Playable* source, int32_t index)
{
    const bool connected = Playable::ConnectInput(source, index);
    // Set whether or not the base class made the connection.
    m_TopologyChanged = true;
    return connected;
}

void AnimationPlayable::ReleaseScriptObject()
{
    ReleaseAnimation();
    Playable::ReleaseScriptObject();
}

// Preparing clears the flag, so HasAnimationTopologyChanged has to be asked before
// PrepareAnimationGraph runs.
void AnimationPlayable::PrepareAnimation(const AnimationNodeOutput*) { ClearTopologyChanged(); }

void AnimationPlayable::BindAnimation(const AnimationEvaluationConstant& constant) { MarkBound(constant); }

void AnimationPlayable::EvaluateAnimation(const AnimationEvaluationConstant&, const AnimationEvaluationInput&, AnimationEvaluationOutput& output)
{
    ClearMasks(*output.output);
}

// With the mark gone, the next BindAnimation does its full work again instead of returning early.
void AnimationPlayable::ReleaseAnimation() { m_Bound = false; }

// Finds the animation node behind a port. Playables of other kinds are passed through by way of
// their input 0, so a port leading to a plain playable and then to a mixer yields the mixer. Null
// for a bad port, an empty one, or a chain that ends or runs too long without an animation node.
AnimationPlayable* FindAnimationInput(const Playable* playable, int32_t port)
{
    if (!playable || port < 0 || port >= playable->GetInputCount())
        return nullptr;
    Playable* p = playable->GetInput(port);
    for (uint32_t depth = 0; p && depth < kAnimationGraphMaxDepth; ++depth)
    {
        if (auto* node = dynamic_cast<AnimationPlayable*>(p))
            return node;
        if (p->GetInputCount() == 0)
            return nullptr;
        p = p->GetInput(0);
    }
    return nullptr;
}

namespace
{
// Visits a node before its inputs, whatever their weights, so an input at weight 0 is prepared and
// bound as well. A node reached by two routes is visited twice, and visitors must bear that.
template <class Visit>
void WalkAnimationGraph(const AnimationPlayable& node, uint32_t depth, const Visit& visit)
{
    if (depth >= kAnimationGraphMaxDepth)
        return;
    // The cast lets read-only walks from a const root and walks that change nodes share this
    // function.
    visit(const_cast<AnimationPlayable&>(node));
    for (int32_t k = 0; k < node.GetInputCount(); ++k)
        if (const AnimationPlayable* input = FindAnimationInput(&node, k))
            WalkAnimationGraph(*input, depth + 1, visit);
}
} // namespace

void PrepareAnimationGraph(AnimationPlayable& root, const AnimationNodeOutput* previous)
{
    WalkAnimationGraph(root, 0, [&](AnimationPlayable& node) { node.PrepareAnimation(previous); });
}

bool HasAnimationTopologyChanged(const AnimationPlayable& root)
{
    bool changed = false;
    WalkAnimationGraph(root, 0, [&](AnimationPlayable& node) { changed = changed || node.GetTopologyChanged(); });
    return changed;
}

void BindAnimationGraph(AnimationPlayable& root, const AnimationEvaluationConstant& constant)
{
    WalkAnimationGraph(root, 0, [&](AnimationPlayable& node) { node.BindAnimation(constant); });
}

void ReleaseAnimationGraph(AnimationPlayable& root)
{
    WalkAnimationGraph(root, 0, [](AnimationPlayable& node) { node.ReleaseAnimation(); });
}

void CollectAnimationGraphClips(const AnimationPlayable& root, std::vector<InstanceID>& out)
{
    WalkAnimationGraph(root, 0, [&](AnimationPlayable& node) {
        // The list is not cleared, so clips the caller already had in it count as met. Ids of 0
        // are dropped.
        const size_t before = out.size();
        node.CollectAnimationClips(out);
        // Each clip once, in the order first met.
        for (size_t k = before; k < out.size();)
            if (std::find(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(before), out[k]) != out.begin() + static_cast<std::ptrdiff_t>(before) ||
                out[k] == 0)
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(k));
            else
                ++k;
    });
}

// Lists the playing ranges with the weight each has in the final result. Weights multiply along a
// route: a clip at 0.5 in a mixer that is itself at 0.4 gets 0.2.
void CollectAnimationGraphRanges(AnimationPlayable& root, std::vector<AnimationClipRange>& out)
{
    out.clear();
    // Depth first with the weights multiplied down; the ports' nodes through pass-through ones.
    struct Walk
    {
        std::vector<AnimationClipRange>& out;
        void Visit(AnimationPlayable& node, float weight, bool motion, uint32_t depth) const
        {
            if (depth >= kAnimationGraphMaxDepth)
                return;
            AnimationClipRange r;
            if (node.GetAnimationRange(r))
            {
                r.node = &node;
                r.weight = weight;
                r.motion = motion;
                // A node reached by several routes gets one entry with the weights added: 0.3 by
                // one and 0.2 by another give 0.5. It carries motion if at least one route does.
                auto same = std::find_if(out.begin(), out.end(), [&](const AnimationClipRange& o) { return o.node == &node; });
                if (same == out.end())
                    out.push_back(r);
                else
                    same->weight += weight, same->motion = same->motion || motion;
            }
            for (int32_t k = 0; k < node.GetInputCount(); ++k)
                if (AnimationPlayable* input = FindAnimationInput(&node, k))
                {
                    // The node's own view of the port's weight is used, since a layer mixer counts
                    // some ports differently. A weight that is negative, infinite or NaN becomes
                    // 0, yet the input is still visited and so still listed.
                    const float w = node.GetAnimationInputWeight(k);
                    Visit(*input, std::isfinite(w) && w > 0.0f ? weight * w : 0.0f, motion && node.AnimationInputCarriesMotion(k), depth + 1);
                }
        }
    };
    Walk{out}.Visit(root, 1.0f, true, 0);
    // Ended only after the whole walk, because a node on two routes is asked for its range twice.
    // The list holds each node once, so each is ended once.
    for (const AnimationClipRange& r : out)
        r.node->EndAnimationRange();
}

void ClearAnimationOutput(const AnimationEvaluationConstant& constant, AnimationEvaluationOutput& output)
{
    // The sizes are set here, before the root runs: nodes compare their buffers with the output
    // and write nothing when the counts differ.
    output.output->Resize(constant.valueCount, constant.floatCount, constant.objectCount);
    ClearMasks(*output.output);
}

// Fills the gaps channel by channel: a value with only its rotation written keeps that rotation
// and takes position and scale from the defaults. The masks stay as they were, so they still tell
// what was animated. Objects get no default.
void FinishAnimationOutput(const AnimationEvaluationConstant& constant, AnimationEvaluationOutput& output)
{
    AnimationNodeOutput& out = *output.output;
    for (uint32_t k = 0; k < constant.valueCount && k < out.values.size(); ++k)
    {
        const uint8_t written = out.mask[k];
        const AnimationValue& d = constant.defaults[k];
        AnimationValue& v = out.values[k];
        if (!(written & kAnimationValuePosition))
            v.p = d.p;
        if (!(written & kAnimationValueRotation))
            v.q = d.q;
        if (!(written & kAnimationValueScale))
            v.s = d.s;
    }
    for (uint32_t k = 0; k < constant.floatCount && k < out.floats.size(); ++k)
        if (!out.floatMask[k])
            out.floats[k] = constant.floatDefaults[k];
}

void EvaluateAnimationGraph(AnimationPlayable& root, const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                            AnimationEvaluationOutput& output)
{
    // The output still holds the last evaluation's result, which a pose node may keep.
    const AnimationNodeOutput& last = *output.output;
    // Differing counts mean the result belongs to another binding, so its indices would not match;
    // the nodes are then given null.
    const bool lastFits = last.values.size() == constant.valueCount && last.floats.size() == constant.floatCount &&
                          last.objects.size() == constant.objectCount;
    // Has to come before ClearAnimationOutput: `last` is the output itself, and a pose node must
    // copy it while it is intact.
    PrepareAnimationGraph(root, lastFits ? &last : nullptr);
    BindAnimationGraph(root, constant);
    ClearAnimationOutput(constant, output);
    root.EvaluateAnimation(constant, input, output);
    FinishAnimationOutput(constant, output);
}

AnimationMixerPlayable::AnimationMixerPlayable(int32_t inputCount)
{
    for (int32_t k = 0; k < inputCount; ++k)
        ConnectPlayables(nullptr, this, 0, -1);
    // Ports made during construction do not count as a change of topology.
    ClearTopologyChanged();
}

void AnimationMixerPlayable::BindAnimation(const AnimationEvaluationConstant& constant)
{
    // Binding is asked for on each evaluation, so this return keeps the buffers from being set up
    // again while the constant is the same.
    if (BoundTo(constant))
        return;
    const size_t n = constant.valueCount;
    m_Scratch.Resize(n, constant.floatCount, constant.objectCount);
    m_AccF.assign(constant.floatCount, 0.0f);
    m_WF.assign(constant.floatCount, 0.0f);
    m_AccP.assign(n, Vector3f::zero);
    m_AccS.assign(n, Vector3f::zero);
    // A sum starts from all zeros; starting from the identity would add a turn towards it.
    m_AccQ.assign(n, Quaternionf(0, 0, 0, 0));
    m_WP.assign(n, 0.0f);
    m_WQ.assign(n, 0.0f);
    m_WS.assign(n, 0.0f);
    MarkBound(constant);
}

void AnimationMixerPlayable::ReleaseAnimation()
{
    m_Scratch = AnimationNodeOutput();
    m_AccP.clear();
    m_AccS.clear();
    m_AccQ.clear();
    m_WP.clear();
    m_WQ.clear();
    m_WS.clear();
    m_AccF.clear();
    m_WF.clear();
    AnimationPlayable::ReleaseAnimation();
}

// A weighted average in which each channel has its own sum and weight total, so an input that
// leaves a channel unwritten does not drag it towards zero. Two inputs at 0.5 that write 2 and 4
// give 3; if only the first writes, the result is 1 plus half the default.
void AnimationMixerPlayable::EvaluateAnimation(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                               AnimationEvaluationOutput& output)
{
    AnimationNodeOutput& out = *output.output;
    ClearMasks(out);
    const size_t n = std::min<size_t>(constant.valueCount, out.values.size());
    const size_t floats = m_Scratch.floats.size(), objects = m_Scratch.objects.size();
    // The inputs run one level deeper, hence depth + 1. The size tests keep the loops below within
    // their buffers when the node was not bound for this output; the masks are already clear, so
    // the parent sees nothing written.
    if (input.depth + 1 >= kAnimationGraphMaxDepth || m_Scratch.values.size() != n || out.floats.size() != floats || floats > constant.floatCount ||
        out.objects.size() != objects)
        return;
    AnimationEvaluationInput inner = input;
    ++inner.depth;
    int32_t weighted = 0, only = -1;
    // Counts connected ports, not animation nodes. A port whose chain holds no animation node
    // still counts, and then the lookup below may find none and leave the output unwritten.
    for (int32_t k = 0; k < GetInputCount(); ++k)
        if (GetInput(k) && Weighted(GetInputPort(k).weight))
            ++weighted, only = k;
    if (weighted == 0)
        return;
    // One input at weight exactly 1 is that input: no blending, no defaults.
    if (weighted == 1 && GetInputPort(only).weight == 1.0f)
    {
        if (AnimationPlayable* node = FindAnimationInput(this, only))
            node->EvaluateAnimation(constant, inner, output);
        return;
    }
    // These buffers live on between evaluations, so the last sums have to go first.
    std::fill(m_AccP.begin(), m_AccP.end(), Vector3f::zero);
    std::fill(m_AccS.begin(), m_AccS.end(), Vector3f::zero);
    std::fill(m_AccQ.begin(), m_AccQ.end(), Quaternionf(0, 0, 0, 0));
    std::fill(m_WP.begin(), m_WP.end(), 0.0f);
    std::fill(m_WQ.begin(), m_WQ.end(), 0.0f);
    std::fill(m_WS.begin(), m_WS.end(), 0.0f);
    std::fill(m_AccF.begin(), m_AccF.end(), 0.0f);
    std::fill(m_WF.begin(), m_WF.end(), 0.0f);
    float humanWeight = 0;
    AnimationEvaluationOutput scratch{&m_Scratch};
    for (int32_t port = 0; port < GetInputCount(); ++port)
    {
        const float w = GetInputPort(port).weight;
        AnimationPlayable* node = Weighted(w) ? FindAnimationInput(this, port) : nullptr;
        if (!node)
            continue;
        // One scratch serves all ports in turn, so each input must be blended before the next is
        // evaluated.
        ClearMasks(m_Scratch);
        node->EvaluateAnimation(constant, inner, scratch);
        // Human poses sum by weight: muscles as they come (a sum below 1 leans towards the rest
        // pose), rotations normalised at the end.
        if (m_Scratch.humanPosed)
        {
            // Reset at the first human pose met, so a graph without any does not touch m_Human.
            // Weights added here are above 0, so the comparison holds just once.
            if (humanWeight == 0.0f)
                rozezaz::human::HumanPoseZero(m_Human);
            rozezaz::human::HumanPoseAccumulate(m_Human, m_Scratch.human, w);
            humanWeight += w;
        }
        for (size_t k = 0; k < floats; ++k)
            if (m_Scratch.floatMask[k])
                m_AccF[k] += m_Scratch.floats[k] * w, m_WF[k] += w;
        // An object key goes by the weight it carries here; on a tie the first input's.
        for (size_t k = 0; k < objects; ++k)
            if (const float carried = m_Scratch.objectWeights[k] * w; carried > 0.0f && carried > out.objectWeights[k])
                out.objects[k] = m_Scratch.objects[k], out.objectWeights[k] = carried;
        for (size_t k = 0; k < n; ++k)
        {
            const uint8_t m = m_Scratch.mask[k];
            if (!m)
                continue;
            const AnimationValue& v = m_Scratch.values[k];
            if (m & kAnimationValuePosition)
                m_AccP[k] = m_AccP[k] + v.p * w, m_WP[k] += w;
            if (m & kAnimationValueScale)
                m_AccS[k] = m_AccS[k] + v.s * w, m_WS[k] += w;
            if (m & kAnimationValueRotation)
            {
                // Each rotation on the default's side (a change: on no turn's side), so that
                // opposite signs do not cancel.
                const Quaternionf& d = input.additive ? kNoTurn : constant.defaults[k].q;
                // q and -q are the same rotation. With the default (0, 0, 0, 1), an input (0, 0,
                // 0, -1) has a dot product of -1, so it is added with -w and counts as (0, 0, 0,
                // w).
                const float sign = v.q.x * d.x + v.q.y * d.y + v.q.z * d.z + v.q.w * d.w < 0.0f ? -w : w;
                Quaternionf& acc = m_AccQ[k];
                acc = Quaternionf(acc.x + sign * v.q.x, acc.y + sign * v.q.y, acc.z + sign * v.q.z, acc.w + sign * v.q.w);
                m_WQ[k] += w;
            }
        }
    }
    // What the inputs wrote, with the defaults for a weight sum below 1 (below an additive layer
    // none: the sum leans towards no change); sums above 1 stay.
    const bool fill = !input.additive;
    for (size_t k = 0; k < n; ++k)
    {
        const AnimationValue& d = constant.defaults[k];
        AnimationValue& v = out.values[k];
        uint8_t m = 0;
        // Sums of huge weights that left the floats leave the channel to the defaults.
        const auto finite = [](const Vector3f& x) { return std::isfinite(x.x) && std::isfinite(x.y) && std::isfinite(x.z); };
        // With a weight sum of 0.25, an input of 8 and a default of 4, the sum 2 gets 4 * 0.75
        // added and gives 5. Below an additive layer it stays 2, a quarter of the change.
        if (m_WP[k] > 0.0f)
        {
            v.p = fill && m_WP[k] < 1.0f ? m_AccP[k] + d.p * (1.0f - m_WP[k]) : m_AccP[k];
            // The mask bit stays clear when the result is not finite, so the value just stored is
            // ignored and the default replaces it later.
            m |= finite(v.p) ? kAnimationValuePosition : 0;
        }
        if (m_WS[k] > 0.0f)
        {
            v.s = fill && m_WS[k] < 1.0f ? m_AccS[k] + d.s * (1.0f - m_WS[k]) : m_AccS[k];
            m |= finite(v.s) ? kAnimationValueScale : 0;
        }
        if (m_WQ[k] > 0.0f)
        {
            Quaternionf q = m_AccQ[k];
            if (fill && m_WQ[k] < 1.0f)
            {
                const float r = 1.0f - m_WQ[k];
                q = Quaternionf(q.x + d.q.x * r, q.y + d.q.y * r, q.z + d.q.z * r, q.w + d.q.w * r);
            }
            // Dividing by the length undoes both the weight total and the shortening that comes
            // from adding unlike rotations. Rotations that cancel leave a length near 0 and no
            // direction to keep, so the fallback is used.
            const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            v.q = len > 1e-6f && std::isfinite(len) ? Quaternionf(q.x / len, q.y / len, q.z / len, q.w / len) : fill ? d.q : kNoTurn;
            m |= kAnimationValueRotation;
        }
        out.mask[k] = m;
    }
    for (size_t k = 0; k < floats; ++k)
        if (m_WF[k] > 0.0f)
        {
            // Same rule as for positions: a float with weight 0.25 takes three quarters of its
            // default, unless the result is a change.
            out.floats[k] = fill && m_WF[k] < 1.0f ? m_AccF[k] + constant.floatDefaults[k] * (1.0f - m_WF[k]) : m_AccF[k];
            out.floatMask[k] = std::isfinite(out.floats[k]) ? 1 : 0;
        }
    if (humanWeight > 0.0f)
    {
        // The weight total is needed here because the rotations were summed unnormalised.
        rozezaz::human::HumanPoseNormalizeRotations(m_Human, humanWeight);
        out.human = m_Human;
        out.humanPosed = true;
    }
}

AnimationLayerMixerPlayable::AnimationLayerMixerPlayable(int32_t inputCount)
{
    for (int32_t k = 0; k < inputCount; ++k)
        ConnectPlayables(nullptr, this, 0, -1);
    ClearTopologyChanged();
}

void AnimationLayerMixerPlayable::SetLayerAdditive(uint32_t layer, bool additive)
{
    // The list grows as far as the highest layer set; layers skipped on the way start as not
    // additive.
    if (layer >= m_Additive.size())
        m_Additive.resize(layer + 1, 0);
    m_Additive[layer] = additive ? 1 : 0;
}

float AnimationLayerMixerPlayable::GetAnimationInputWeight(int32_t port) const
{
    // One layer counts whole; the first of several counts whole where it is weighted at all.
    const float w = GetInputPort(port).weight;
    // Agrees with EvaluateAnimation, which runs a single layer at full strength even when its port
    // has weight 0. CollectAnimationGraphRanges would otherwise report it as silent.
    if (GetInputCount() == 1)
        return 1.0f;
    if (port == 0)
        return Weighted(w) ? 1.0f : 0.0f;
    return w;
}

void AnimationLayerMixerPlayable::BindAnimation(const AnimationEvaluationConstant& constant)
{
    if (BoundTo(constant))
        return;
    m_Scratch.Resize(constant.valueCount, constant.floatCount, constant.objectCount);
    // Marks, per value, the channels no layer has written yet in the current evaluation. Their
    // base is the default, because the output still holds old data there.
    m_Pending.assign(constant.valueCount, 0);
    m_FloatPending.assign(constant.floatCount, 0);
    MarkBound(constant);
}

void AnimationLayerMixerPlayable::ReleaseAnimation()
{
    m_Scratch = AnimationNodeOutput();
    m_Pending.clear();
    m_FloatPending.clear();
    AnimationPlayable::ReleaseAnimation();
}

namespace
{
// Returns `otherwise` when the length is too near 0 or not finite, so no caller divides by zero or
// passes on a NaN.
Quaternionf Normalised(const Quaternionf& q, const Quaternionf& otherwise)
{
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return len > 1e-6f && std::isfinite(len) ? Quaternionf(q.x / len, q.y / len, q.z / len, q.w / len) : otherwise;
}

// The Hamilton product a * b, which turns by b first and then by a. The order matters: swapping
// the arguments would apply a layer's turn in the wrong frame.
Quaternionf Product(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                       a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// From base 10 and layer 4 at w = 0.25, overriding gives 8.5 and adding gives 11. At 1 or more an
// overriding layer is returned as it is, so it neither rounds nor overshoots, while an additive
// one keeps growing.
Vector3f Toward(const Vector3f& base, const Vector3f& layer, float w, bool additive)
{
    if (additive)
        return base + layer * w;
    return w < 1.0f ? base + (layer - base) * w : layer;
}
} // namespace

// Stacks the layers in port order, each applied to the result of those before it, so unlike in the
// mixer the order of the ports matters. With a default of 0, a full layer writing 10 and then one
// writing 4 at 0.5 give 7.
void AnimationLayerMixerPlayable::EvaluateAnimation(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                                    AnimationEvaluationOutput& output)
{
    AnimationNodeOutput& out = *output.output;
    ClearMasks(out);
    const size_t n = std::min<size_t>(constant.valueCount, out.values.size());
    const size_t floats = m_Scratch.floats.size(), objects = m_Scratch.objects.size();
    if (input.depth + 1 >= kAnimationGraphMaxDepth || m_Scratch.values.size() != n || m_Pending.size() != n || out.floats.size() != floats ||
        floats > constant.floatCount || m_FloatPending.size() != floats || out.objects.size() != objects)
        return;
    AnimationEvaluationInput inner = input;
    ++inner.depth;
    // One layer alone is that layer, whatever its port's weight; alone and additive (and not itself
    // below an additive layer) it adds its change to the rig's pose, as the first of several does.
    const bool alone = GetInputCount() == 1;
    // A plain layer passes straight through. So does an additive one below another additive layer,
    // since the parent wants the bare change. An additive layer at the top falls through to the
    // loop, where it is added to the defaults at weight 1.
    if (alone && (!IsLayerAdditive(0) || input.additive))
    {
        inner.additive = IsLayerAdditive(0);
        if (AnimationPlayable* node = FindAnimationInput(this, 0))
            node->EvaluateAnimation(constant, inner, output);
        return;
    }
    // Nothing is written yet, so the first layer to touch a channel starts from its default.
    std::fill(m_Pending.begin(), m_Pending.end(), uint8_t(kAnimationValueAll));
    std::fill(m_FloatPending.begin(), m_FloatPending.end(), uint8_t(1));
    AnimationEvaluationOutput scratch{&m_Scratch};
    for (int32_t port = 0; port < GetInputCount(); ++port)
    {
        const float w = alone ? 1.0f : GetInputPort(port).weight;
        AnimationPlayable* node = Weighted(w) ? FindAnimationInput(this, port) : nullptr;
        if (!node)
            continue;
        const bool additive = IsLayerAdditive(static_cast<uint32_t>(port));
        // Set afresh per layer: it tells a mixer below whether to top up low weights with
        // defaults, which would spoil a change.
        inner.additive = additive;
        ClearMasks(m_Scratch);
        node->EvaluateAnimation(constant, inner, scratch);
        for (size_t k = 0; k < n; ++k)
        {
            const uint8_t m = m_Scratch.mask[k];
            if (!m)
                continue;
            const AnimationValue& d = constant.defaults[k];
            const AnimationValue& l = m_Scratch.values[k];
            AnimationValue& v = out.values[k];
            const uint8_t pending = m_Pending[k];
            if (m & kAnimationValuePosition)
                v.p = Toward(pending & kAnimationValuePosition ? d.p : v.p, l.p, w, additive);
            if (m & kAnimationValueScale)
                v.s = Toward(pending & kAnimationValueScale ? d.s : v.s, l.s, w, additive);
            if (m & kAnimationValueRotation)
            {
                const Quaternionf base = pending & kAnimationValueRotation ? d.q : v.q;
                // Scaling x, y and z but not w and then normalising shortens the turn. (0, 0, 0.6,
                // 0.8) at 0.5 becomes (0, 0, 0.3, 0.8), normalised about (0, 0, 0.35, 0.94): a
                // turn of 74 degrees shrinks to 41.
                if (additive)
                {
                    // The layer's turn, scaled towards none by w; the product is not normalised again.
                    v.q = Product(base, Normalised(Quaternionf(l.q.x * w, l.q.y * w, l.q.z * w, l.q.w), kNoTurn));
                }
                else if (w < 1.0f)
                {
                    // Flips the layer's rotation when it lies on the far side from the base, so
                    // that the blend goes the shorter way round.
                    const float sign = l.q.x * base.x + l.q.y * base.y + l.q.z * base.z + l.q.w * base.w < 0.0f ? -1.0f : 1.0f;
                    const Quaternionf q(base.x + (sign * l.q.x - base.x) * w, base.y + (sign * l.q.y - base.y) * w, base.z + (sign * l.q.z - base.z) * w,
                                        base.w + (sign * l.q.w - base.w) * w);
                    v.q = Normalised(q, base);
                }
                else
                    v.q = l.q;
            }
            // Cleared only after the three channels have read their bits. A layer that wrote just
            // the rotation leaves position and scale pending for the next one.
            m_Pending[k] = static_cast<uint8_t>(pending & ~m);
            out.mask[k] = static_cast<uint8_t>(out.mask[k] | m);
        }
        for (size_t k = 0; k < floats; ++k)
        {
            if (!m_Scratch.floatMask[k])
                continue;
            const float d = constant.floatDefaults[k];
            // Starts from the default until a layer has written this float, then from the result
            // so far.
            const float base = m_FloatPending[k] ? d : out.floats[k];
            const float l = m_Scratch.floats[k];
            out.floats[k] = additive ? base + l * w : w < 1.0f ? base + (l - base) * w : l;
            m_FloatPending[k] = 0;
            out.floatMask[k] = 1;
        }
        // Objects cannot be blended, so a layer takes over above half weight and the last such
        // layer wins. At exactly 0.5 the one below stays.
        for (size_t k = 0; k < objects; ++k)
            if (m_Scratch.objectWeights[k] > 0.0f && w > 0.5f)
                out.objects[k] = m_Scratch.objects[k], out.objectWeights[k] = 1.0f;
        // The human pose over the layers below (from the rest pose), the whole body.
        if (m_Scratch.humanPosed)
        {
            // Clearing the masks lowers only the flag, so the pose itself may still be that of an
            // earlier evaluation.
            if (!out.humanPosed)
                rozezaz::human::HumanPoseClear(out.human);
            out.humanPosed = true;
            if (additive)
                rozezaz::human::HumanPoseAddMasked(out.human, m_Scratch.human, rozezaz::human::HumanPoseMaskFull(), w);
            else
                rozezaz::human::HumanPoseBlendMasked(out.human, m_Scratch.human, rozezaz::human::HumanPoseMaskFull(), w);
        }
    }
}

AnimationPosePlayable::AnimationPosePlayable() = default;

void AnimationPosePlayable::PrepareAnimation(const AnimationNodeOutput* previous)
{
    AnimationPlayable::PrepareAnimation(previous);
    // A request waits until there is a result to copy: null comes when the counts changed, and the
    // flag then stays set for a later evaluation.
    if (!m_CaptureRequested || !previous)
        return;
    m_CaptureRequested = false;
    // The graph's result is whole: every value holds, written or the rig's pose.
    m_Pose = *previous;
    // The copied masks show only what was animated, but FinishAnimationOutput has filled in the
    // rest, so all of it may be marked as written. Unmarked channels would fall back to the
    // defaults when the pose is played.
    std::fill(m_Pose.mask.begin(), m_Pose.mask.end(), uint8_t(kAnimationValueAll));
    std::fill(m_Pose.floatMask.begin(), m_Pose.floatMask.end(), uint8_t(1));
    // Any object that had some weight is kept whole, so replaying the pose does not weaken it
    // again.
    for (float& w : m_Pose.objectWeights)
        w = w > 0.0f ? 1.0f : 0.0f;
    m_Stored = true;
}

void AnimationPosePlayable::BindAnimation(const AnimationEvaluationConstant& constant)
{
    // The same binding keeps the stored pose, so it survives from one evaluation to the next.
    if (BoundTo(constant))
        return;
    // A pose of another binding means nothing to this one.
    m_Pose = AnimationNodeOutput();
    m_Stored = false;
    MarkBound(constant);
}

void AnimationPosePlayable::ReleaseAnimation()
{
    m_Pose = AnimationNodeOutput();
    m_Stored = false;
    AnimationPlayable::ReleaseAnimation();
}

void AnimationPosePlayable::EvaluateAnimation(const AnimationEvaluationConstant&, const AnimationEvaluationInput&, AnimationEvaluationOutput& output)
{
    AnimationNodeOutput& out = *output.output;
    ClearMasks(out);
    // Without a stored pose, or with one of other sizes, the masks stay clear and the parent
    // carries on as if this input were not there.
    if (!m_Stored || m_Pose.values.size() != out.values.size() || m_Pose.floats.size() != out.floats.size() || m_Pose.objects.size() != out.objects.size())
        return;
    // The copy replaces masks and human pose along with the values; equal sizes keep the output's
    // counts as the caller set them.
    out = m_Pose;
}
