#include "Runtime/Animation/Rozezaz/StateMachineUpdate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace rozezaz
{
namespace animation
{
namespace smdetail
{
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr float kInvPi = 0.31830987f;
} // namespace smdetail

int32_t FindValueIndexByID(const ValueArrayConstant* constant, uint32_t id)
{
    if (!constant || !constant->m_Count || constant->m_ValueArray.IsNull())
        return -1;
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (constant->m_ValueArray[i].m_ID == id)
            return static_cast<int32_t>(i);
    return -1;
}

bool ReadFloatParameter(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, float& out)
{
    const int32_t k = FindValueIndexByID(constant, id);
    if (k < 0 || !values)
        return false;
    const ValueConstant& v = constant->m_ValueArray[static_cast<uint32_t>(k)];
    if (v.m_Type != kFloatType || v.m_Index >= values->m_FloatCount)
        return false;
    out = values->m_FloatValues[v.m_Index];
    return true;
}

bool ReadBoolParameter(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, bool& out)
{
    const int32_t k = FindValueIndexByID(constant, id);
    if (k < 0 || !values)
        return false;
    const ValueConstant& v = constant->m_ValueArray[static_cast<uint32_t>(k)];
    if (v.m_Type != kBoolType || v.m_Index >= values->m_BoolCount)
        return false;
    out = values->m_BoolValues[v.m_Index];
    return true;
}

void ComputeWeights1D(const Blend1dDataConstant& data, float* weights, float x)
{
    const uint32_t n = data.m_ChildCount;
    if (!n || !weights || data.m_ChildThresholdArray.IsNull())
        return;
    const float* t = data.m_ChildThresholdArray.Get();
    x = std::clamp(x, t[0], t[n - 1]);
    for (uint32_t i = 0; i < n; ++i)
    {
        float b;
        if (x >= t[i])
        {
            if (i + 1 == n)
            {
                weights[i] = 1.0f;
                continue;
            }
            b = t[i + 1];
            if (x > b)
            {
                weights[i] = 0.0f;
                continue;
            }
        }
        else
        {
            if (i == 0)
            {
                weights[i] = 1.0f;
                continue;
            }
            b = t[i - 1];
            if (x < b)
            {
                weights[i] = 0.0f;
                continue;
            }
        }
        weights[i] = t[i] == b ? 1.0f : (x - b) / (t[i] - b);
    }
}

void ComputeWeightsSimpleDirectional2D(const Blend2dDataConstant& data, float* weights, float x, float y)
{
    const uint32_t n = data.m_ChildPositionCount;
    if (!weights || data.m_ChildPositionArray.IsNull() || !n)
        return;
    const math::float2* p = data.m_ChildPositionArray.Get();
    std::fill(weights, weights + n, 0.0f);
    if (n == 1)
    {
        weights[0] = 1.0f;
        return;
    }
    if (x == 0.0f && y == 0.0f)
    {
        for (uint32_t i = 0; i < n; ++i)
            if (p[i].x == 0.0f && p[i].y == 0.0f)
            {
                weights[i] = 1.0f;
                return;
            }
        for (uint32_t i = 0; i < n; ++i)
            weights[i] = 1.0f / static_cast<float>(n);
        return;
    }
    int32_t centre = -1, slotA = -1, slotB = -1;
    float bestA = -100000.0f, bestB = -100000.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (p[i].x == 0.0f && p[i].y == 0.0f)
        {
            if (centre >= 0)
            {
                std::fill(weights, weights + n, 0.0f);
                return;
            }
            centre = static_cast<int32_t>(i);
            continue;
        }
        const float len = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y);
        const float ux = p[i].x / len, uy = p[i].y / len;
        const float d = ux * x + uy * y;
        const float c = ux * y - uy * x;
        if (c > 0.0f)
        {
            if (d > bestA)
                bestA = d, slotA = static_cast<int32_t>(i);
        }
        else if (d > bestB)
            bestB = d, slotB = static_cast<int32_t>(i);
    }
    float wc = 1.0f;
    if (slotA >= 0 && slotB >= 0)
    {
        const math::float2 a = p[slotA], b = p[slotB];
        const float det = a.x * b.y - a.y * b.x;
        float wa = (b.y * x - b.x * y) / det;
        float wb = (a.x * y - a.y * x) / det;
        wc = 1.0f - wa - wb;
        if (wc < 0.0f)
        {
            const float s = wa + wb;
            wa /= s, wb /= s, wc = 0.0f;
        }
        else if (wc > 1.0f)
            wa = wb = 0.0f, wc = 1.0f;
        weights[slotA] = wa;
        weights[slotB] = wb;
    }
    if (centre >= 0)
        weights[centre] = wc;
    else
        for (uint32_t i = 0; i < n; ++i)
            weights[i] += wc / static_cast<float>(n);
}

namespace smdetail
{
float PolarPairInfluence(const Blend2dDataConstant& data, const math::float2* scratch, uint32_t i, uint32_t j, float x, float y)
{
    const uint32_t n = data.m_ChildPositionCount;
    const uint32_t k = j * n + i;
    const math::float2 pv = data.m_ChildPairVectorArray[k];
    float a = pv.x;
    const float vy = pv.y;
    const float s = data.m_ChildPairAvgMagInvArray[k];
    float g = scratch[i].x;
    const math::float2* p = data.m_ChildPositionArray.Get();
    if (p[i].x == 0.0f && p[i].y == 0.0f)
        a = scratch[j].x;
    else if (p[j].x == 0.0f && p[j].y == 0.0f)
        a = scratch[i].x;
    else if (a == 0.0f || (x == 0.0f && y == 0.0f))
        g = a;
    const float denominator = a * a + vy * vy;
    if (denominator == 0.0f)
        return 1.0f;
    return 1.0f - (a * g + vy * scratch[i].y * s) / denominator;
}

bool PairTablesFit(const Blend2dDataConstant& data)
{
    const uint64_t n = data.m_ChildPositionCount;
    return n && !data.m_ChildPositionArray.IsNull() && data.m_ChildPairVectorCount >= n * n && data.m_ChildPairAvgMagInvCount >= n * n &&
           data.m_ChildNeighborListCount >= n && !data.m_ChildPairVectorArray.IsNull() && !data.m_ChildPairAvgMagInvArray.IsNull() &&
           !data.m_ChildNeighborListArray.IsNull();
}
} // namespace smdetail

void ComputeWeightsFreeformPolar2D(const Blend2dDataConstant& data, float* weights, math::float2* scratch, float x, float y)
{
    const uint32_t n = data.m_ChildPositionCount;
    if (!weights || !scratch || !smdetail::PairTablesFit(data) || data.m_ChildMagnitudeCount < n)
        return;
    const math::float2* p = data.m_ChildPositionArray.Get();
    const float r = std::sqrt(x * x + y * y);
    for (uint32_t i = 0; i < n; ++i)
    {
        const float pl = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y);
        float theta = 0.0f;
        if (r > 0.0f && pl > 0.0f)
        {
            theta = std::acos(std::clamp((p[i].x * x + p[i].y * y) / (r * pl), -1.0f, 1.0f));
            if (p[i].x * y - p[i].y * x < 0.0f)
                theta = -theta;
        }
        scratch[i] = math::float2{theta, r - data.m_ChildMagnitudeArray[i]};
    }
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        float h = 1.0f - std::fabs(scratch[i].x) * smdetail::kInvPi;
        const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
        for (uint32_t q = 0; q < list.m_NeighborCount; ++q)
        {
            const uint32_t j = list.m_NeighborArray[q];
            if (j >= n)
                continue;
            const float v = smdetail::PolarPairInfluence(data, scratch, i, j, x, y);
            if (v <= 0.0f)
            {
                h = 0.0f;
                break;
            }
            h = std::min(h, v);
        }
        weights[i] = h;
        sum += h;
    }
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = sum > 0.0f ? weights[i] / sum : 1.0f / static_cast<float>(n);
}

void ComputeWeightsFreeformCartesian2D(const Blend2dDataConstant& data, float* weights, math::float2* scratch, float x, float y)
{
    const uint32_t n = data.m_ChildPositionCount;
    if (!weights || !scratch || !smdetail::PairTablesFit(data))
        return;
    const math::float2* p = data.m_ChildPositionArray.Get();
    for (uint32_t i = 0; i < n; ++i)
        scratch[i] = math::float2{x - p[i].x, y - p[i].y};
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        float h = 1.0f;
        const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
        for (uint32_t q = 0; q < list.m_NeighborCount; ++q)
        {
            const uint32_t j = list.m_NeighborArray[q];
            if (j == i || j >= n)
                continue;
            const uint32_t k = j * n + i;
            const math::float2 v = data.m_ChildPairVectorArray[k];
            const float value = 1.0f - (scratch[i].x * v.x + scratch[i].y * v.y) * data.m_ChildPairAvgMagInvArray[k];
            if (value < 0.0f)
            {
                h = 0.0f;
                break;
            }
            h = std::min(h, value);
        }
        weights[i] = h;
        sum += h;
    }
    // The child nearest the input keeps a weight above 0; a zero sum only comes from damaged tables.
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = sum > 0.0f ? weights[i] / sum : 0.0f;
}

uint32_t BlendTreeNodeCount(const BlendTreeConstant* tree) { return tree ? tree->m_NodeCount : 0; }

void EvaluateBlendTree(const BlendTreeConstant& tree, const ValueArrayConstant* constant, const ValueArray* values, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const float* clipLengths, uint32_t clipCount)
{
    for (BlendTreeLeaf& leaf : output.leaves)
        leaf.clipID = smdetail::kNone;
    output.count = 0;
    output.duration = 0.0f;
    const uint32_t nodes = tree.m_NodeCount;
    if (!nodes || workspace.nodeWeights.size() < nodes || output.leaves.size() < nodes)
    {
        output.duration = 1.0f;
        return;
    }
    float* nodeWeight = workspace.nodeWeights.data();
    float* childWeight = workspace.childWeights.data();
    std::fill(nodeWeight, nodeWeight + nodes, 0.0f);
    nodeWeight[0] = 1.0f;
    float sum = 0.0f;
    uint32_t ordinal = 0;
    for (uint32_t i = 0; i < nodes; ++i)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[i];
        if (node.m_ClipID != smdetail::kNone)
        {
            const float w = nodeWeight[i];
            if (w > 0.0f)
            {
                BlendTreeLeaf& leaf = output.leaves[output.count++];
                leaf.weight = w;
                leaf.clipID = node.m_ClipID;
                leaf.timeScale = node.m_Duration != 0.0f ? 1.0f / node.m_Duration : 1.0f;
                leaf.cycleOffset = node.m_CycleOffset;
                leaf.mirror = node.m_Mirror;
                leaf.ordinal = ordinal;
                const float length = clipLengths && node.m_ClipID < clipCount ? clipLengths[node.m_ClipID] : 0.0f;
                output.duration += std::fabs(length * node.m_Duration) * w;
                sum += w;
            }
            ++ordinal;
            continue;
        }
        const uint32_t n = node.m_ChildCount;
        if (!n)
            continue;
        // A node that cannot compute its weights gives its children nothing, not the last node's weights.
        std::fill(childWeight, childWeight + n, 0.0f);
        float x = 0, y = 0;
        switch (node.m_BlendType)
        {
        case 0:
            if (ReadFloatParameter(constant, values, node.m_BlendEventID, x) && node.m_Blend1dData)
                ComputeWeights1D(*node.m_Blend1dData, childWeight, x);
            break;
        case 1:
        case 2:
        case 3:
            if (ReadFloatParameter(constant, values, node.m_BlendEventID, x) && ReadFloatParameter(constant, values, node.m_BlendEventYID, y) &&
                node.m_Blend2dData)
            {
                const Blend2dDataConstant& d = *node.m_Blend2dData;
                if (node.m_BlendType == 1)
                    ComputeWeightsSimpleDirectional2D(d, childWeight, x, y);
                else if (node.m_BlendType == 2)
                    ComputeWeightsFreeformPolar2D(d, childWeight, workspace.scratch.data(), x, y);
                else
                    ComputeWeightsFreeformCartesian2D(d, childWeight, workspace.scratch.data(), x, y);
            }
            break;
        case 4:
            if (const BlendDirectDataConstant* d = node.m_BlendDirectData.Get())
            {
                float total = 0.0f;
                for (uint32_t j = 0; j < n && j < d->m_ChildBlendEventIDCount; ++j)
                {
                    float v = 0.0f;
                    const uint32_t id = d->m_ChildBlendEventIDArray[j];
                    if (id == smdetail::kNone || !ReadFloatParameter(constant, values, id, v))
                        v = 0.0f;
                    childWeight[j] = std::max(v, 0.0f);
                    total += v;
                }
                if (total > 1.0f && d->m_NormalizedBlendValues)
                    for (uint32_t j = 0; j < n; ++j)
                        childWeight[j] /= total;
            }
            break;
        default:
            break;
        }
        for (uint32_t j = 0; j < n; ++j)
            nodeWeight[node.m_ChildIndices[j]] = childWeight[j] * nodeWeight[i];
    }
    if (sum == 0.0f)
        output.duration = 1.0f;
    else if (sum < 1.0f)
        output.duration /= sum;
}
} // namespace animation

namespace statemachine
{
using animation::ValueArray;
using animation::ValueArrayConstant;
using animation::ValueConstant;

namespace smdetail
{
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kSelectorBase = 30000;

const StateConstant* StateAt(const StateMachineConstant& c, uint32_t i)
{
    return i < c.m_StateConstantCount ? c.m_StateConstantArray[i].Get() : nullptr;
}

// The state's tree in a motion set; none when it has no motion there.
const animation::BlendTreeConstant* StateTree(const StateConstant& s, uint32_t set = 0)
{
    if (set >= s.m_BlendTreeConstantIndexCount)
        return nullptr;
    const int32_t k = s.m_BlendTreeConstantIndexArray[set];
    if (k < 0 || static_cast<uint32_t>(k) >= s.m_BlendTreeCount)
        return nullptr;
    return s.m_BlendTreeConstantArray[static_cast<uint32_t>(k)].Get();
}

void ConsumeTriggers(const OffsetPtr<ConditionConstant>* conditions, uint32_t count, const ValueArrayConstant* constant, uint8_t* consumed)
{
    if (!consumed)
        return;
    for (uint32_t c = 0; c < count; ++c)
    {
        const ConditionConstant& condition = *conditions[c];
        if (condition.m_ConditionMode != kConditionIf)
            continue;
        const int32_t k = animation::FindValueIndexByID(constant, condition.m_EventID);
        if (k >= 0 && constant->m_ValueArray[static_cast<uint32_t>(k)].m_Type == animation::kTriggerType)
            consumed[constant->m_ValueArray[static_cast<uint32_t>(k)].m_Index] = 1;
    }
}

bool AllConditionsPass(const SelectorTransitionConstant& t, const ValueArrayConstant* constant, const ValueArray& values)
{
    for (uint32_t c = 0; c < t.m_ConditionConstantCount; ++c)
        if (!EvaluateCondition(*t.m_ConditionConstantArray[c], constant, values))
            return false;
    return true;
}

uint32_t ResolveDestination(const StateMachineConstant& c, const StateMachineInput& input, uint32_t d, StateMachineMemory& memory,
                            StateMachineWorkspace& workspace)
{
    // Selector chains are bounded by the selector count: a loop among them ends at state 0.
    for (uint32_t step = 0; step <= c.m_SelectorStateConstantCount; ++step)
    {
        if (d == kNone)
            return 0;
        if (d < kSelectorBase)
            return d;
        const uint32_t k = d - kSelectorBase;
        if (k >= c.m_SelectorStateConstantCount)
            return 0;
        const SelectorStateConstant& s = *c.m_SelectorStateConstantArray[k];
        memory.m_TransitionType |= s.m_IsEntry ? 2 : 4;
        if (workspace.machineMessageCount < StateMachineWorkspace::kMachineMessageCapacity)
            workspace.machineMessages[workspace.machineMessageCount++] = {s.m_FullPathID, s.m_IsEntry ? kStateMachineEnter : kStateMachineExit};
        const SelectorTransitionConstant* taken = nullptr;
        for (uint32_t t = 0; t < s.m_TransitionConstantCount && !taken; ++t)
            if (AllConditionsPass(*s.m_TransitionConstantArray[t], input.valueConstant, *input.values))
                taken = s.m_TransitionConstantArray[t].Get();
        if (!taken)
            return 0;
        ConsumeTriggers(taken->m_ConditionConstantArray.Get(), taken->m_ConditionConstantCount, input.valueConstant, input.consumedTriggers);
        d = taken->m_Destination;
    }
    return 0;
}

bool SearchTransitions(const OffsetPtr<TransitionConstant>* list, uint32_t count, float p, float t, TransitionResult& result,
                       const StateMachineConstant& c, const StateMachineInput& input, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                       int32_t sourceIndex)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant& tr = *list[i];
        EvaluateTransition(tr, input.valueConstant, *input.values, p, t, result);
        if (!result.passed)
            continue;
        if (!tr.m_CanTransitionToSelf && !memory.m_InTransition && tr.m_DestinationState == memory.m_CurrentStateIndex)
        {
            result.passed = false;
            continue;
        }
        ConsumeTriggers(tr.m_ConditionConstantArray.Get(), tr.m_ConditionConstantCount, input.valueConstant, input.consumedTriggers);
        memory.m_InTransition = true;
        memory.m_TransitionType = 1;
        memory.m_NextStateIndex = ResolveDestination(c, input, tr.m_DestinationState, memory, workspace);
        memory.m_TransitionIndex = static_cast<int32_t>(i);
        memory.m_TransitionSourceStateIndex = sourceIndex;
        memory.m_TransitionDuration = tr.m_TransitionDuration;
        memory.m_TransitionOffset = tr.m_TransitionOffset;
        memory.m_TransitionTime = 0;
        memory.m_TransitionStartTime = tr.m_HasExitTime ? tr.m_ExitTime : t;
        memory.m_ActiveGotoState = true;
        memory.m_FixedTransition = tr.m_HasFixedDuration;
        if (input.request)
        {
            LayerGotoRequest& r = *input.request;
            r.m_StateID = 0;
            r.m_NormalizedTime = tr.m_TransitionOffset;
            r.m_TimeRemainder = std::isinf(memory.m_CurrentStateDuration) ? 0.0f : result.remainder * memory.m_CurrentStateDuration;
        }
        workspace.slots[0].messageMask = kStateEnter | kStateMove | kStateIK;
        return true;
    }
    return false;
}

// How much motion set `set` times the states (the owner's set 0 alone when none are given).
float TimingWeight(const StateMachineInput& input, uint32_t set)
{
    if (!input.timingWeights)
        return set == 0 ? 1.0f : 0.0f;
    const float w = set < input.timingWeightCount ? input.timingWeights[set] : 0.0f;
    return std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0.0f;
}

// Evaluates the slot's state into its leaves in every motion set; the blended duration at speed
// 1: each set's tree duration by its timing weight, a set higher up overriding the ones below by
// its own.
float EvaluateStateMotion(const StateConstant& state, int slotIndex, StateMachineWorkspace& workspace, const StateMachineInput& input, bool& anyMotion)
{
    bool mirror = state.m_Mirror;
    if (state.m_MirrorParamID)
        animation::ReadBoolParameter(input.valueConstant, input.values, state.m_MirrorParamID, mirror);
    float cycleOffset = state.m_CycleOffset;
    if (state.m_CycleOffsetParamID)
        animation::ReadFloatParameter(input.valueConstant, input.values, state.m_CycleOffsetParamID, cycleOffset);
    cycleOffset = std::isfinite(cycleOffset) ? std::clamp(cycleOffset, 0.0f, 1.0f) : 0.0f;
    // A mirrored state plays its clips half a cycle on, so mirrored steps meet the other foot.
    const float offset = (mirror ? 0.5f : 0.0f) + cycleOffset;
    const uint32_t sets = workspace.MotionSetCount();
    anyMotion = false;
    for (uint32_t set = 0; set < sets; ++set)
    {
        StateSlot& slot = workspace.SlotOf(set, slotIndex);
        slot.leaves.count = 0;
        slot.leaves.duration = -1.0f;
        slot.ikOnFeet = state.m_IKOnFeet;
        const animation::BlendTreeConstant* tree = StateTree(state, set);
        if (!tree)
            continue;
        anyMotion = true;
        animation::EvaluateBlendTree(*tree, input.valueConstant, input.values, slot.leaves, workspace.blend, input.clipLengths, input.clipCount);
        for (uint32_t i = 0; i < slot.leaves.count; ++i)
        {
            animation::BlendTreeLeaf& leaf = slot.leaves.leaves[i];
            leaf.mirror = leaf.mirror != mirror;
            leaf.cycleOffset += offset;
        }
    }
    // A set without motion (its duration marked below 0) times nothing.
    float D = 0.0f, above = 1.0f;
    for (uint32_t set = sets; set-- > 0;)
    {
        const float duration = workspace.SlotOf(set, slotIndex).leaves.duration;
        if (duration < 0.0f)
            continue;
        const float timing = TimingWeight(input, set);
        D += above * duration * timing;
        above = above - above * timing;
    }
    return D;
}

// The slot's clip playables: one a weighted leaf, at the state's new times.
void SetClipPlayables(StateSlot& s, const StateConstant& state, float previous, float now)
{
    s.clipCount = 0;
    for (uint32_t i = 0; i < s.leaves.count && i < s.clips.size(); ++i)
    {
        const animation::BlendTreeLeaf& leaf = s.leaves.leaves[i];
        ClipPlayable& clip = s.clips[s.clipCount++];
        clip.clipID = leaf.clipID;
        clip.weight = leaf.weight;
        clip.previousTime = previous;
        clip.time = now;
        clip.cycleOffset = leaf.cycleOffset;
        clip.mirror = leaf.mirror;
        clip.loop = state.m_Loop;
    }
}

// Slot 1 the current state, slot 0 the destination.
void UpdateStateTime(const StateConstant& state, const StateMachineInput& input, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                     int slot, bool fromRequest)
{
    StateSlot& s = workspace.slots[slot];
    bool anyMotion = false;
    float D = EvaluateStateMotion(state, slot, workspace, input, anyMotion);
    if (D == 0.0f)
        D = 1.0f;
    float modifier = 1.0f;
    if (state.m_SpeedParamID)
        animation::ReadFloatParameter(input.valueConstant, input.values, state.m_SpeedParamID, modifier);
    const float speed = modifier * std::fabs(state.m_Speed) * input.speed;
    const float duration = speed == 0.0f ? std::numeric_limits<float>::infinity() : D / std::fabs(speed);
    const float dn = speed * input.deltaTime / D;
    float& previousField = slot == 1 ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
    float previous = previousField;
    float now;
    LayerGotoRequest* r = input.request;
    if (memory.m_ActiveGotoState && r && r->m_StateID == 0)
    {
        now = r->m_NormalizedTime + r->m_TimeRemainder / duration;
        previous = now - dn;
        memory.m_ActiveGotoState = false;
        r->m_TimeRemainder = 0;
    }
    else if (fromRequest && r)
    {
        now = memory.m_NextStatePreviousTime + r->m_TimeRemainder / duration;
        previous = now - dn;
        r->m_TimeRemainder = 0;
    }
    else
        now = previous + dn;
    if (slot == 1)
        memory.m_CurrentStateSpeedModifier = modifier, memory.m_CurrentStateDuration = duration;
    else
        memory.m_NextStateSpeedModifier = modifier, memory.m_NextStateDuration = duration;
    if (s.messageMask == kStateMessageUnset && anyMotion)
        s.messageMask = input.firstEval == 1 ? (kStateEnter | kStateMove | kStateIK) : (kStateUpdate | kStateMove | kStateIK);
    previousField = now;
    // Every motion set plays the state at the same times.
    for (uint32_t set = 0; set < workspace.MotionSetCount(); ++set)
    {
        StateSlot& own = workspace.SlotOf(set, slot);
        own.duration = duration;
        own.speedModifier = modifier;
        own.previousTime = previous;
        own.time = now;
        own.loop = state.m_Loop;
        own.played = true;
        SetClipPlayables(own, state, previous, now);
    }
}

void ClearSlots(StateMachineWorkspace& W, int slot)
{
    for (uint32_t i = 0; i < W.MotionSetCount(); ++i)
        W.SlotOf(i, slot).Clear();
}

uint32_t TransitionCountOfList(int32_t kind, const StateMachineConstant& c, const StateMachineMemory& m, const OffsetPtr<TransitionConstant>*& list)
{
    const StateConstant* s = kind == 1 ? StateAt(c, m.m_CurrentStateIndex) : kind == 2 ? StateAt(c, m.m_NextStateIndex) : nullptr;
    if (kind == 1 || kind == 2)
    {
        list = s ? s->m_TransitionConstantArray.Get() : nullptr;
        return s ? s->m_TransitionConstantCount : 0;
    }
    list = c.m_AnyStateTransitionConstantArray.Get();
    return c.m_AnyStateTransitionConstantCount;
}
} // namespace smdetail

void StateSlot::Clear()
{
    leaves.count = 0;
    clipCount = 0;
    played = false;
}

bool StateSlot::HasWeight() const
{
    for (uint32_t i = 0; i < leaves.count; ++i)
        if (leaves.leaves[i].weight != 0.0f)
            return true;
    return false;
}

bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* constant, const ValueArray& values)
{
    const uint32_t mode = condition.m_ConditionMode;
    if (mode == 0 || mode == kConditionExitTime || mode > kConditionNotEqual)
        return false;
    const int32_t k = animation::FindValueIndexByID(constant, condition.m_EventID);
    if (k < 0)
        return false;
    const ValueConstant& v = constant->m_ValueArray[static_cast<uint32_t>(k)];
    switch (v.m_Type)
    {
    case animation::kBoolType:
    case animation::kTriggerType: {
        if (v.m_Index >= values.m_BoolCount)
            return false;
        const bool b = values.m_BoolValues[v.m_Index];
        return mode == kConditionIf ? b : mode == kConditionIfNot ? !b : false;
    }
    case animation::kInt32Type: {
        if (v.m_Index >= values.m_IntCount)
            return false;
        const float i = static_cast<float>(values.m_IntValues[v.m_Index]);
        switch (mode)
        {
        case kConditionEquals: return i == condition.m_EventThreshold;
        case kConditionNotEqual: return i != condition.m_EventThreshold;
        case kConditionGreater: return i > condition.m_EventThreshold;
        case kConditionLess: return i < condition.m_EventThreshold;
        default: return false;
        }
    }
    case animation::kFloatType: {
        if (v.m_Index >= values.m_FloatCount)
            return false;
        const float f = values.m_FloatValues[v.m_Index];
        return mode == kConditionGreater ? f > condition.m_EventThreshold : mode == kConditionLess ? f < condition.m_EventThreshold : false;
    }
    default: return false;
    }
}

void EvaluateTransition(const TransitionConstant& transition, const ValueArrayConstant* constant, const ValueArray& values, float p, float t,
                        TransitionResult& result)
{
    result.passed = transition.m_ConditionConstantCount > 0;
    result.remainder = 0.0f;
    if (transition.m_HasExitTime)
    {
        result.passed = false;
        const float e = transition.m_ExitTime;
        const float ip = std::trunc(p), it = std::trunc(t);
        if (e <= 1.0f)
        {
            if (p - ip < e && e <= t - ip)
                result.passed = true, result.remainder = (t - ip) - e;
            else if (ip != it && p - it < e && e <= t - it)
                result.passed = true, result.remainder = (t - it) - e;
        }
        else if (p < e && e <= t)
            result.passed = true, result.remainder = t - e;
    }
    if (!result.passed)
        return;
    for (uint32_t c = 0; c < transition.m_ConditionConstantCount; ++c)
    {
        result.passed = EvaluateCondition(*transition.m_ConditionConstantArray[c], constant, values);
        if (!result.passed)
            return;
    }
}

void CreateStateMachineWorkspace(const StateMachineConstant& constant, StateMachineWorkspace& workspace)
{
    uint32_t largest = 1;
    for (uint32_t s = 0; s < constant.m_StateConstantCount; ++s)
        if (const StateConstant* state = constant.m_StateConstantArray[s].Get())
            for (uint32_t b = 0; b < state->m_BlendTreeCount; ++b)
                largest = std::max(largest, animation::BlendTreeNodeCount(state->m_BlendTreeConstantArray[b].Get()));
    workspace.blend.nodeWeights.assign(largest, 0.0f);
    workspace.blend.childWeights.assign(largest, 0.0f);
    workspace.blend.scratch.assign(largest, math::float2{});
    workspace.syncedSets.assign(constant.m_MotionSetCount > 1 ? constant.m_MotionSetCount - 1 : 0, StateMachineWorkspace::MotionSet{});
    for (uint32_t set = 0; set < workspace.MotionSetCount(); ++set)
        for (int i = 0; i < 2; ++i)
        {
            StateSlot& slot = workspace.SlotOf(set, i);
            slot.leaves.leaves.assign(largest, animation::BlendTreeLeaf{});
            slot.clips.assign(largest, ClipPlayable{});
            slot.Clear();
        }
}

int32_t FindStateIndex(const StateMachineConstant& constant, uint32_t id)
{
    for (uint32_t i = 0; i < constant.m_StateConstantCount; ++i)
        if (const StateConstant* s = constant.m_StateConstantArray[i].Get())
            if (s->m_FullPathID == id || s->m_PathID == id || s->m_NameID == id)
                return static_cast<int32_t>(i);
    return -1;
}

const TransitionConstant* GetCurrentTransition(const StateMachineConstant& constant, const StateMachineMemory& memory)
{
    if (memory.m_TransitionIndex < 0)
        return nullptr;
    const uint32_t i = static_cast<uint32_t>(memory.m_TransitionIndex);
    if (memory.m_TransitionSourceStateIndex < 0)
        return i < constant.m_AnyStateTransitionConstantCount ? constant.m_AnyStateTransitionConstantArray[i].Get() : nullptr;
    const StateConstant* s = smdetail::StateAt(constant, static_cast<uint32_t>(memory.m_TransitionSourceStateIndex));
    return s && i < s->m_TransitionConstantCount ? s->m_TransitionConstantArray[i].Get() : nullptr;
}

int32_t InterruptionPassOfSource(int32_t source, int32_t sourceKind)
{
    if (sourceKind == 0)
        return 0;
    switch (source)
    {
    case 1: return sourceKind == 1 ? 1 : -1;
    case 2: return sourceKind == 2 ? 1 : -1;
    case 3: return sourceKind == 1 ? 1 : sourceKind == 2 ? 2 : -1;
    case 4: return sourceKind == 2 ? 1 : sourceKind == 1 ? 2 : -1;
    default: return -1;
    }
}

void UpdateStateMachine(const StateMachineConstant& C, const StateMachineInput& I, StateMachineMemory& M, StateMachineWorkspace& W)
{
    W.interrupted = false;
    W.captureInterruption = false;
    W.exitedState = -1;
    W.enteredState = -1;
    W.machineMessageCount = 0;
    if (!C.m_StateConstantCount || !I.values)
    {
        for (uint32_t i = 0; i < M.m_MotionSetCount; ++i)
            M.m_MotionSetAutoWeightArray[i] = 0.0f;
        smdetail::ClearSlots(W, 0);
        smdetail::ClearSlots(W, 1);
        return;
    }
    W.slots[0].messageMask = W.slots[1].messageMask = kStateMessageUnset;
    for (uint32_t i = 0; i < W.MotionSetCount(); ++i)
        W.SlotOf(i, 0).played = W.SlotOf(i, 1).played = false;
    if (M.m_CleanAfterTransition)
    {
        M.m_CleanAfterTransition = false;
        M.m_InInterruptedTransition = false;
    }
    if (I.firstEval == 1)
        W.enteredState = static_cast<int32_t>(M.m_CurrentStateIndex);
    const float p = M.m_CurrentStatePreviousTime;
    W.slots[1].stateIndex = M.m_CurrentStateIndex;
    if (!M.m_InInterruptedTransition)
        if (const StateConstant* current = smdetail::StateAt(C, M.m_CurrentStateIndex))
            smdetail::UpdateStateTime(*current, I, M, W, 1, false);
    TransitionResult result;
    const bool wasInTransition = M.m_InTransition;
    const uint32_t sets = std::min(M.m_MotionSetCount, W.MotionSetCount());
    for (uint32_t i = 0; i < sets; ++i)
        M.m_MotionSetAutoWeightArray[i] = M.m_InInterruptedTransition || W.SlotOf(i, 1).HasWeight() ? 1.0f : 0.0f;
    for (uint32_t i = sets; i < M.m_MotionSetCount; ++i)
        M.m_MotionSetAutoWeightArray[i] = 0.0f;

    bool started = false;
    if (M.m_ActiveGotoState && I.request && I.request->m_StateID != 0)
    {
        const int32_t index = FindStateIndex(C, I.request->m_StateID);
        if (index >= 0)
        {
            const LayerGotoRequest& r = *I.request;
            M.m_ActiveGotoState = false;
            M.m_TransitionSourceStateIndex = -1;
            M.m_TransitionIndex = -1;
            M.m_NextStateIndex = static_cast<uint32_t>(index);
            M.m_InTransition = M.m_InDynamicTransition = true;
            M.m_TransitionDuration = r.m_TransitionDuration;
            M.m_TransitionOffset = r.m_NormalizedTime;
            M.m_TransitionStartTime = M.m_CurrentStatePreviousTime;
            M.m_TransitionTime = r.m_TransitionTime;
            M.m_FixedTransition = r.m_FixedDuration;
            M.m_NextStatePreviousTime = r.m_NormalizedTime + r.m_TransitionTime;
            W.interrupted = wasInTransition;
            W.slots[0].messageMask = kStateEnter | kStateMove | kStateIK;
            started = true;
            I.request->m_StateID = 0;
        }
    }

    const TransitionConstant* T = GetCurrentTransition(C, M);
    static constexpr uint32_t kPassesOfSource[5] = {0, 2, 2, 3, 3};
    const uint32_t passes = !T ? 2 : (T->m_InterruptionSource >= 0 && T->m_InterruptionSource <= 4 ? kPassesOfSource[T->m_InterruptionSource] : 0);
    const int32_t sourceKind = M.m_TransitionSourceStateIndex == -1 ? 0 : static_cast<uint32_t>(M.m_TransitionSourceStateIndex) == M.m_CurrentStateIndex ? 1 : 2;
    const int32_t orderedPass = T ? InterruptionPassOfSource(T->m_InterruptionSource, sourceKind) : 0;
    const float d = I.deltaTime * I.speed;
    bool taken = false;
    if (passes && !M.m_InDynamicTransition && !started)
        for (uint32_t k = 0; k < passes && !M.m_InDynamicTransition && !taken; ++k)
        {
            int32_t kind = 0;
            if (k > 0)
            {
                const int32_t source = T ? T->m_InterruptionSource : 1;
                kind = source == 2 || (source == 4 && k == 1) || (source == 3 && k == 2) ? 2 : 1;
            }
            const OffsetPtr<TransitionConstant>* list = nullptr;
            uint32_t n = smdetail::TransitionCountOfList(kind, C, M, list);
            if (wasInTransition && T && T->m_OrderedInterruption)
            {
                if (static_cast<uint32_t>(orderedPass) < k)
                    n = 0;
                else if (orderedPass == static_cast<int32_t>(k) && sourceKind != 2)
                    n = std::min(n, static_cast<uint32_t>(std::max(M.m_TransitionIndex, 0)));
            }
            float t = M.m_CurrentStatePreviousTime, previous = p;
            int32_t sourceIndex = kind == 1 ? static_cast<int32_t>(M.m_CurrentStateIndex) : -1;
            if (kind == 2)
            {
                t = M.m_NextStatePreviousTime;
                previous = t - d / M.m_NextStateDuration;
                sourceIndex = static_cast<int32_t>(M.m_NextStateIndex);
            }
            if (list && n)
                taken = smdetail::SearchTransitions(list, n, previous, t, result, C, I, M, W, sourceIndex);
            W.interrupted = wasInTransition && taken;
        }
    if (W.interrupted && !M.m_InInterruptedTransition)
    {
        M.m_InInterruptedTransition = true;
        W.captureInterruption = true;
    }
    if (!M.m_InTransition)
    {
        for (uint32_t i = 0; i < W.MotionSetCount(); ++i)
            W.DestinationWeightOf(i) = 0.0f;
        smdetail::ClearSlots(W, 0);
        return;
    }
    if (started || taken)
        W.enteredState = static_cast<int32_t>(M.m_NextStateIndex);
    const bool fixed = M.m_FixedTransition || (!M.m_FixedTransition && T && T->m_HasFixedDuration);
    float unit = fixed ? 1.0f : M.m_CurrentStateDuration;
    if (unit == 0.0f)
        unit = 1.0f;
    const float dn = taken ? 0.0f : d / unit;
    const float scale = fixed ? (std::isinf(M.m_CurrentStateDuration) ? 1.0f : M.m_CurrentStateDuration) : 1.0f;
    const float step = M.m_TransitionDuration == 0.0f ? 1.0f : (dn + result.remainder * scale) / M.m_TransitionDuration;
    M.m_TransitionTime += std::isfinite(step) ? step : 1.0f;
    const float w = std::clamp(M.m_TransitionTime, 0.0f, 1.0f);
    W.slots[0].stateIndex = M.m_NextStateIndex;
    if (const StateConstant* next = smdetail::StateAt(C, M.m_NextStateIndex))
        smdetail::UpdateStateTime(*next, I, M, W, 0, started && M.m_InDynamicTransition);
    // Per motion set: a side without motion there leaves the other whole, and the set's layer
    // fades in or out with the transition instead.
    for (uint32_t i = 0; i < sets; ++i)
    {
        const bool cur = M.m_InInterruptedTransition || W.SlotOf(i, 1).HasWeight();
        const bool nxt = W.SlotOf(i, 0).HasWeight();
        float destination = w;
        if (!cur && nxt)
        {
            M.m_MotionSetAutoWeightArray[i] = w;
            destination = 1.0f;
        }
        else if (cur && !nxt)
        {
            M.m_MotionSetAutoWeightArray[i] = 1.0f - w;
            destination = 0.0f;
        }
        W.DestinationWeightOf(i) = destination;
    }
    if (M.m_TransitionTime >= 1.0f)
    {
        M.m_ExitStateIndex = M.m_CurrentStateIndex;
        M.m_ExitStateDuration = M.m_CurrentStateDuration;
        W.exitedState = static_cast<int32_t>(M.m_CurrentStateIndex);
        W.slots[1].messageMask = kStateExit | kStateMove | kStateIK;
        M.m_InTransition = false;
        M.m_TransitionTime = 0;
        M.m_TransitionOffset = 0;
        M.m_InDynamicTransition = false;
        M.m_TransitionIndex = M.m_TransitionSourceStateIndex = -1;
        M.m_CurrentStateIndex = M.m_NextStateIndex;
        M.m_CurrentStatePreviousTime = M.m_NextStatePreviousTime;
        M.m_CurrentStateDuration = M.m_NextStateDuration;
        M.m_CurrentStateSpeedModifier = M.m_NextStateSpeedModifier;
        M.m_CleanAfterTransition = true;
        // The destination now plays alone as the current state.
        for (uint32_t i = 0; i < W.MotionSetCount(); ++i)
        {
            std::swap(W.SlotOf(i, 0), W.SlotOf(i, 1));
            W.DestinationWeightOf(i) = 0.0f;
        }
        smdetail::ClearSlots(W, 0);
        M.m_InInterruptedTransition = false;
    }
}

namespace smdetail
{
bool TransitionsValid(const OffsetPtr<TransitionConstant>* list, uint32_t count, const StateMachineConstant& m)
{
    for (uint32_t t = 0; t < count; ++t)
    {
        const TransitionConstant* tr = list ? list[t].Get() : nullptr;
        if (!tr)
            return false;
        const uint32_t d = tr->m_DestinationState;
        if (d != kNone && !(d < m.m_StateConstantCount || (d >= kSelectorBase && d - kSelectorBase < m.m_SelectorStateConstantCount)))
            return false;
        for (uint32_t c = 0; c < tr->m_ConditionConstantCount; ++c)
            if (tr->m_ConditionConstantArray.IsNull() || !tr->m_ConditionConstantArray[c].Get())
                return false;
    }
    return true;
}

bool TreeValid(const animation::BlendTreeConstant& tree, uint32_t clipCount)
{
    if (tree.m_NodeCount && tree.m_NodeArray.IsNull())
        return false;
    for (uint32_t i = 0; i < tree.m_NodeCount; ++i)
    {
        const animation::BlendTreeNodeConstant* node = tree.m_NodeArray[i].Get();
        if (!node)
            return false;
        if (node->m_ClipID != kNone)
        {
            if (node->m_ClipID >= clipCount)
                return false;
            continue;
        }
        const uint32_t n = node->m_ChildCount;
        if (n && node->m_ChildIndices.IsNull())
            return false;
        // Children after their parent: one walk front to back gives every node its final weight.
        for (uint32_t j = 0; j < n; ++j)
            if (node->m_ChildIndices[j] <= i || node->m_ChildIndices[j] >= tree.m_NodeCount)
                return false;
        if (!n)
            continue;
        if (node->m_BlendType > 4)
            return false;
        if (node->m_BlendType == 0 && (!node->m_Blend1dData || node->m_Blend1dData->m_ChildCount < n || node->m_Blend1dData->m_ChildThresholdArray.IsNull()))
            return false;
        if (node->m_BlendType >= 1 && node->m_BlendType <= 3)
        {
            const animation::Blend2dDataConstant* d = node->m_Blend2dData.Get();
            if (!d || d->m_ChildPositionCount != n || d->m_ChildPositionArray.IsNull())
                return false;
            if (node->m_BlendType >= 2)
            {
                if (!animation::smdetail::PairTablesFit(*d) || (node->m_BlendType == 2 && d->m_ChildMagnitudeCount < n))
                    return false;
                for (uint32_t j = 0; j < n; ++j)
                    if (d->m_ChildNeighborListArray[j].m_NeighborCount && d->m_ChildNeighborListArray[j].m_NeighborArray.IsNull())
                        return false;
            }
        }
        if (node->m_BlendType == 4 &&
            (!node->m_BlendDirectData || node->m_BlendDirectData->m_ChildBlendEventIDCount < n || node->m_BlendDirectData->m_ChildBlendEventIDArray.IsNull()))
            return false;
    }
    return true;
}
} // namespace smdetail

bool MotionSetCountsFit(const animation::ControllerConstant& constant)
{
    if (constant.m_StateMachineCount && constant.m_StateMachineArray.IsNull())
        return false;
    for (uint32_t k = 0; k < constant.m_StateMachineCount; ++k)
        if (const StateMachineConstant* m = constant.m_StateMachineArray[k].Get())
            if (m->m_MotionSetCount > std::max(constant.m_LayerCount, 1u))
                return false;
    return true;
}

bool ValidateControllerConstant(const animation::ControllerConstant& constant, const ValueArray* values, uint32_t clipCount, const char*& why)
{
    why = nullptr;
    const auto fail = [&](const char* what) {
        why = what;
        return false;
    };
    if (!MotionSetCountsFit(constant))
        return fail("motion set count");
    if ((constant.m_LayerCount && constant.m_LayerArray.IsNull()) || (constant.m_StateMachineCount && constant.m_StateMachineArray.IsNull()))
        return fail("layer or state machine array");
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const animation::LayerConstant* layer = constant.m_LayerArray[l].Get();
        if (!layer || layer->m_StateMachineIndex >= constant.m_StateMachineCount)
            return fail("layer state machine index");
        const StateMachineConstant* m = constant.m_StateMachineArray[layer->m_StateMachineIndex].Get();
        if (!m || layer->m_StateMachineMotionSetIndex >= std::max(m->m_MotionSetCount, 1u))
            return fail("layer motion set index");
    }
    for (uint32_t k = 0; k < constant.m_StateMachineCount; ++k)
    {
        const StateMachineConstant* m = constant.m_StateMachineArray[k].Get();
        if (!m)
            return fail("state machine");

        if ((m->m_StateConstantCount && m->m_StateConstantArray.IsNull()) || (m->m_StateConstantCount && m->m_DefaultState >= m->m_StateConstantCount))
            return fail("default state");
        if (!smdetail::TransitionsValid(m->m_AnyStateTransitionConstantArray.Get(), m->m_AnyStateTransitionConstantCount, *m))
            return fail("any-state transition destination");
        for (uint32_t s = 0; s < m->m_SelectorStateConstantCount; ++s)
        {
            const SelectorStateConstant* sel = m->m_SelectorStateConstantArray.IsNull() ? nullptr : m->m_SelectorStateConstantArray[s].Get();
            if (!sel)
                return fail("selector state");
            for (uint32_t t = 0; t < sel->m_TransitionConstantCount; ++t)
            {
                const SelectorTransitionConstant* st = sel->m_TransitionConstantArray[t].Get();
                if (!st)
                    return fail("selector transition");
                const uint32_t d = st->m_Destination;
                if (d != smdetail::kNone &&
                    !(d < m->m_StateConstantCount || (d >= smdetail::kSelectorBase && d - smdetail::kSelectorBase < m->m_SelectorStateConstantCount)))
                    return fail("selector destination");
                for (uint32_t c = 0; c < st->m_ConditionConstantCount; ++c)
                    if (!st->m_ConditionConstantArray[c].Get())
                        return fail("selector condition");
            }
        }
        for (uint32_t s = 0; s < m->m_StateConstantCount; ++s)
        {
            const StateConstant* state = m->m_StateConstantArray[s].Get();
            if (!state)
                return fail("state");
            if (!smdetail::TransitionsValid(state->m_TransitionConstantArray.Get(), state->m_TransitionConstantCount, *m))
                return fail("transition destination");
            if (state->m_BlendTreeConstantIndexCount && state->m_BlendTreeConstantIndexArray.IsNull())
                return fail("blend tree index");
            for (uint32_t b = 0; b < state->m_BlendTreeConstantIndexCount; ++b)
            {
                const int32_t index = state->m_BlendTreeConstantIndexArray[b];
                if (index >= 0 && static_cast<uint32_t>(index) >= state->m_BlendTreeCount)
                    return fail("blend tree index");
            }
            for (uint32_t b = 0; b < state->m_BlendTreeCount; ++b)
            {
                const animation::BlendTreeConstant* tree = state->m_BlendTreeConstantArray[b].Get();
                if (!tree || !smdetail::TreeValid(*tree, clipCount))
                    return fail("blend tree");
            }
        }
    }
    if (const ValueArrayConstant* v = constant.m_Values.Get())
    {
        if (v->m_Count && v->m_ValueArray.IsNull())
            return fail("parameter");
        for (uint32_t i = 0; i < v->m_Count; ++i)
        {
            const ValueConstant& c = v->m_ValueArray[i];
            const uint32_t count = !values ? 0
                                   : c.m_Type == animation::kFloatType                                              ? values->m_FloatCount
                                   : c.m_Type == animation::kInt32Type                                              ? values->m_IntCount
                                   : c.m_Type == animation::kBoolType || c.m_Type == animation::kTriggerType        ? values->m_BoolCount
                                                                                                                    : ~0u;
            if (c.m_Index >= count)
                return fail("parameter index");
        }
    }
    return true;
}
} // namespace statemachine
} // namespace rozezaz
