#pragma once
// The nodes of an animation graph and the walks an animator evaluates one with. After the
// director's prepare pass has moved the free clips' times on, the animator walks its graph
// in a fixed order: prepare (topology flags), bind (each node's records, once a binding),
// clear, evaluate (the root into one output), finish (the defaults where no node wrote).
// A result is one local pose per bound transform with a mask of the channels some node
// wrote. Clips are sampled by the evaluation that owns the binding, through the
// constant's sampler, so the nodes know nothing of curves or transforms.
//
// A node whose kind is not animation (a generic mixer a script put between two) passes its
// first input through: its own weights are ignored, the port it hangs from counts.
#include <cstdint>
#include <vector>

#include "Runtime/Animation/Rozezaz/HumanPose.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Objects/BaseObject.h"

class AnimationClip;
class AnimatorControllerPlayable;

struct AnimationValue
{
    Vector3f p;
    Quaternionf q;
    Vector3f s;
};
enum AnimationValueChannel : uint8_t
{
    kAnimationValuePosition = 1,
    kAnimationValueRotation = 2,
    kAnimationValueScale = 4,
    kAnimationValueAll = 7,
};

struct AnimationNodeOutput
{
    std::vector<AnimationValue> values;
    // Per value, the channels written.
    std::vector<uint8_t> mask;
    // The bound float properties (material values, script fields, active flags), 1 where written.
    std::vector<float> floats;
    std::vector<uint8_t> floatMask;
    // The bound object-reference properties: the key chosen and its weight in this output
    // (0: none chosen; the heaviest input's key wins a blend).
    std::vector<InstanceID> objects;
    std::vector<float> objectWeights;
    // On a humanoid avatar: the human pose some node wrote.
    rozezaz::human::HumanPose human;
    bool humanPosed = false;
    void Resize(size_t count, size_t floatCount = 0, size_t objectCount = 0);
};

// What a graph binds and samples with, made by the animator's evaluation for its binding.
struct AnimationEvaluationConstant
{
    // Another binding, another serial: nodes bound to an older one bind again.
    uint64_t serial = 0;
    const AnimationValue* defaults = nullptr;
    uint32_t valueCount = 0;
    // The clips the binding holds, by instance id; a clip playable keeps its clip's place.
    const InstanceID* clipIDs = nullptr;
    uint32_t clipCount = 0;
    // The float properties' values at binding, for what no node writes; the object properties'
    // count (one no node writes keeps its value).
    const float* floatDefaults = nullptr;
    uint32_t floatCount = 0;
    uint32_t objectCount = 0;
    // Clip `clip` sampled at `seconds` (its own time, before looping) into the output: the
    // channels, floats and object keys it animates written and masked, the others left unmasked.
    // Additive: each value less the clip's reference (its start values), the human pose likewise.
    void (*sampleClip)(void* context, uint32_t clip, double seconds, bool additive, AnimationNodeOutput& out) = nullptr;
    void* context = nullptr;
};

// What one clip of a graph played since the last collection: its clip's place in the binding,
// the time range it moved over (seconds, as its own time runs, unwrapped) and its weight in the
// whole graph (the product of the port weights down to it; a clip reached twice adds both).
struct AnimationClipRange
{
    class AnimationPlayable* node = nullptr;
    uint32_t clip = 0;
    double from = 0, to = 0;
    float weight = 0;
    // The first range the clip ever moved: an event at its start is due.
    bool entering = false;
    // Its root motion moves the animator (not on a layer above the first).
    bool motion = true;
};

struct AnimationEvaluationInput
{
    float deltaTime = 0;
    // Depth below the root: a graph deeper than kAnimationGraphMaxDepth (a cycle a script
    // connected) is cut there.
    uint32_t depth = 0;
    // Below an additive layer: clips give their change from their reference pose, and mixers
    // fill no defaults (a weight sum below 1 leans towards no change).
    bool additive = false;
};
constexpr uint32_t kAnimationGraphMaxDepth = 64;

struct AnimationEvaluationOutput
{
    AnimationNodeOutput* output = nullptr;
};

class AnimationPlayable : public Playable
{
public:
    AnimationPlayable();

    // Native nodes run no script code.
    bool CanRunOnWorkerThread() const override { return true; }
    // A script's connection changes the topology; the node releases its records with its script object.
    bool ConnectInput(Playable* source, int32_t index) override;
    void ReleaseScriptObject() override;

    // The evaluation's first walk: the topology flag cleared; `previous` is the graph's last result
    // (null before the first).
    virtual void PrepareAnimation(const AnimationNodeOutput* previous);
    // The node's own records for the constant (its inputs are the walk's); idempotent per binding.
    virtual void BindAnimation(const AnimationEvaluationConstant& constant);
    // The node's result into the output; the base writes nothing.
    virtual void EvaluateAnimation(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input, AnimationEvaluationOutput& output);
    virtual const char* GetTypeName() const { return "AnimationPlayable"; }
    // The node's own clips (the walk adds its inputs').
    virtual void CollectAnimationClips(std::vector<InstanceID>&) const {}
    virtual void CollectControllerPlayables(std::vector<AnimatorControllerPlayable*>&) {}
    // The node's own range since the last collection, if it moved (the walk adds its inputs').
    virtual bool GetAnimationRange(AnimationClipRange&) const { return false; }
    // The collection took the range: the next one starts here.
    virtual void EndAnimationRange() {}
    // The weight of input port k in what this node gives (the walk's product down the graph).
    virtual float GetAnimationInputWeight(int32_t port) const { return GetInputPort(port).weight; }
    // Whether the root motion of input port k's clips moves the animator.
    virtual bool AnimationInputCarriesMotion(int32_t) const { return true; }
    // Drops what binding made; the next bind makes it again.
    virtual void ReleaseAnimation();
    virtual Object* GetAnimationAsset() const { return nullptr; }

    bool IsBound() const { return m_Bound; }
    bool GetTopologyChanged() const { return m_TopologyChanged; }
    void ClearTopologyChanged() { m_TopologyChanged = false; }

protected:
    bool BoundTo(const AnimationEvaluationConstant& constant) const { return m_Bound && m_BoundSerial == constant.serial; }
    void MarkBound(const AnimationEvaluationConstant& constant)
    {
        m_Bound = true;
        m_BoundSerial = constant.serial;
    }

private:
    bool m_TopologyChanged = false;
    bool m_Bound = false;
    uint64_t m_BoundSerial = 0;
};

// Blends its inputs by their port weights: one input at weight exactly 1 is that input; any
// other set is summed, a weight sum below 1 leaning towards the defaults.
class AnimationMixerPlayable final : public AnimationPlayable
{
public:
    explicit AnimationMixerPlayable(int32_t inputCount = 0);
    void BindAnimation(const AnimationEvaluationConstant& constant) override;
    void EvaluateAnimation(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input, AnimationEvaluationOutput& output) override;
    void ReleaseAnimation() override;

private:
    AnimationNodeOutput m_Scratch;
    std::vector<Vector3f> m_AccP, m_AccS;
    std::vector<Quaternionf> m_AccQ;
    std::vector<float> m_WP, m_WQ, m_WS;
    std::vector<float> m_AccF, m_WF;
    rozezaz::human::HumanPose m_Human;
};

// Stacks its inputs as layers, the first lowest. Each layer at its port weight A lays what it
// writes over the layers below (the rig's pose where none wrote): overriding, a value goes A of
// the way to the layer's; additive, the layer's clips give their change from their own reference
// pose and it adds A times that (a rotation: its axis part scaled towards none by A). An object key is
// the layer's above A = 0.5. One input alone is that input, whatever its weight (additive: its
// whole change over the rig's pose). Only the first layer's clips move the animator by their root motion.
class AnimationLayerMixerPlayable final : public AnimationPlayable
{
public:
    explicit AnimationLayerMixerPlayable(int32_t inputCount = 0);
    void BindAnimation(const AnimationEvaluationConstant& constant) override;
    void EvaluateAnimation(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input, AnimationEvaluationOutput& output) override;
    void ReleaseAnimation() override;
    float GetAnimationInputWeight(int32_t port) const override;
    bool AnimationInputCarriesMotion(int32_t port) const override { return port == 0; }
    void SetLayerAdditive(uint32_t layer, bool additive);
    bool IsLayerAdditive(uint32_t layer) const { return layer < m_Additive.size() && m_Additive[layer]; }

private:
    std::vector<uint8_t> m_Additive;
    AnimationNodeOutput m_Scratch;
    // Per value, the channels no layer wrote yet; per float the same.
    std::vector<uint8_t> m_Pending, m_FloatPending;
};

// Plays back a pose it stored: a capture asked for takes the graph's last result (every value,
// float and chosen object key of it) at the next evaluation's start. Before any capture, or once
// the binding changed, it writes nothing. It gives no root motion.
class AnimationPosePlayable final : public AnimationPlayable
{
public:
    AnimationPosePlayable();
    void RequestCapture() { m_CaptureRequested = true; }
    bool HasPose() const { return m_Stored; }
    void PrepareAnimation(const AnimationNodeOutput* previous) override;
    void BindAnimation(const AnimationEvaluationConstant& constant) override;
    void EvaluateAnimation(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input, AnimationEvaluationOutput& output) override;
    void ReleaseAnimation() override;

private:
    AnimationNodeOutput m_Pose;
    bool m_Stored = false;
    bool m_CaptureRequested = false;
};

// The animation node at a port: through pass-through nodes to the first animation node, or null.
AnimationPlayable* FindAnimationInput(const Playable* playable, int32_t port);

// The walks, each from the root down its animation inputs.
void PrepareAnimationGraph(AnimationPlayable& root, const AnimationNodeOutput* previous = nullptr);
bool HasAnimationTopologyChanged(const AnimationPlayable& root);
void BindAnimationGraph(AnimationPlayable& root, const AnimationEvaluationConstant& constant);
void ReleaseAnimationGraph(AnimationPlayable& root);
// Appends each clip once.
void CollectAnimationGraphClips(const AnimationPlayable& root, std::vector<InstanceID>& out);
// The ranges the graph's clips moved over since the last collection, each clip once, in the order
// first met; inputs of weight 0 are walked too (their ranges are taken, at weight 0).
void CollectAnimationGraphRanges(AnimationPlayable& root, std::vector<AnimationClipRange>& out);
// The output's values sized for the constant and nothing masked.
void ClearAnimationOutput(const AnimationEvaluationConstant& constant, AnimationEvaluationOutput& output);
// Every channel no node wrote takes its default.
void FinishAnimationOutput(const AnimationEvaluationConstant& constant, AnimationEvaluationOutput& output);
// The whole evaluation, in its order.
void EvaluateAnimationGraph(AnimationPlayable& root, const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                            AnimationEvaluationOutput& output);
