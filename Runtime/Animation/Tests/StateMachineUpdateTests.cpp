/*
 * Checks blend tree weights, transition conditions and state machine updates against numbers
 * worked out by hand. The constants are built directly in an allocator. Blend tree tests change a
 * parameter value in place and evaluate again, while state machine tests step a small fixture by
 * fixed time deltas and read its memory and workspace after each step. Throughout, slot 1 holds
 * the current state and slot 0 the destination of a running transition. Parameters are named by
 * ids counted from 1, but their values and the consumed flags are indexed from 0 within their
 * type. The last test breaks a valid controller in one place at a time and expects validation to
 * refuse it.
 */
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/StateMachineUpdate.h"

namespace smtest
{
namespace ra = rozezaz::animation;
namespace sm = rozezaz::statemachine;
using rozezaz::OffsetPtr;

// Constants laid out by hand in one chained allocator, as the builder lays them out.
struct Blobs
{
    rozezaz::memory::ChainedAllocator alloc{1 << 16};
    template <class T>
    T* New()
    {
        return alloc.Construct<T>(16);
    }
    // Copies the items into the allocator and sets pointer and count together, so the two agree. A
    // second call on the same fields points them at a new array and leaves the old one behind in
    // the allocator; tests use this to replace lists.
    template <class T>
    T* Array(uint32_t& count, OffsetPtr<T>& ptr, std::initializer_list<T> items)
    {
        T* p = alloc.ConstructArray<T>(items.size(), 16);
        uint32_t i = 0;
        for (const T& item : items)
            p[i++] = item;
        ptr = p;
        count = static_cast<uint32_t>(items.size());
        return p;
    }
    // The same for arrays of pointers. Each element is assigned in its final place in the array,
    // and the items pointed to are not copied, so a test can still change them through its own raw
    // pointers afterwards.
    template <class T>
    OffsetPtr<T>* Pointers(uint32_t& count, OffsetPtr<OffsetPtr<T>>& ptr, std::initializer_list<T*> items)
    {
        auto* p = alloc.ConstructArray<OffsetPtr<T>>(items.size(), 16);
        uint32_t i = 0;
        for (T* item : items)
            p[i++] = item;
        ptr = p;
        count = static_cast<uint32_t>(items.size());
        return p;
    }
};

// Parameters: ids 1.. by position, each in the array of its type.
struct Parameters
{
    ra::ValueArrayConstant constant;
    ra::ValueArray values;
    Parameters(Blobs& b, std::initializer_list<uint32_t> types)
    {
        // Ids follow the position in the list, while the index counts separately per type. Types
        // {int, float, trigger} give ids 1, 2, 3, each with index 0; {trigger, trigger, bool} give
        // ids 1, 2, 3 with indices 0, 1, 2.
        auto* items = b.alloc.ConstructArray<ra::ValueConstant>(types.size(), 16);
        uint32_t i = 0, floats = 0, ints = 0, bools = 0;
        for (uint32_t type : types)
        {
            // A reference to the counter of the type, so the n++ below advances the right one.
            // Whatever is neither float nor int, triggers included, lands among the bools.
            uint32_t& n = type == ra::kFloatType ? floats : type == ra::kInt32Type ? ints : bools;
            items[i] = ra::ValueConstant{i + 1, 0, type, n++};
            ++i;
        }
        constant.m_ValueArray = items;
        constant.m_Count = i;
        // One element more than is counted, so a type with no parameters still gets an array of
        // one element instead of a request for none. The counts keep the true number.
        values.m_FloatValues = b.alloc.ConstructArray<float>(floats + 1, 16);
        values.m_FloatCount = floats;
        values.m_IntValues = b.alloc.ConstructArray<int32_t>(ints + 1, 16);
        values.m_IntCount = ints;
        values.m_BoolValues = b.alloc.ConstructArray<bool>(bools + 1, 16);
        values.m_BoolCount = bools;
    }
};

// A node without children that plays one clip. Its duration of 1 keeps the expected state
// durations easy to work out; tests needing another length change this field or the clip lengths
// given to the update.
ra::BlendTreeNodeConstant* Leaf(Blobs& b, uint32_t clip)
{
    auto* n = b.New<ra::BlendTreeNodeConstant>();
    n->m_ClipID = clip;
    n->m_Duration = 1.0f;
    return n;
}

// A root of the type over leaves of clips 0..n-1 (node i + 1 for child i).
ra::BlendTreeConstant* Tree(Blobs& b, uint32_t type, uint32_t n, uint32_t xID, uint32_t yID)
{
    auto* tree = b.New<ra::BlendTreeConstant>();
    auto* nodes = b.alloc.ConstructArray<OffsetPtr<ra::BlendTreeNodeConstant>>(n + 1, 16);
    tree->m_NodeArray = nodes;
    tree->m_NodeCount = n + 1;
    auto* root = b.New<ra::BlendTreeNodeConstant>();
    // As the tests below use the types: 0 blends over thresholds on one parameter, 1 is simple
    // directional, 2 freeform polar, 3 freeform cartesian, and 4 takes each child's weight from
    // its own parameter. The caller still has to attach the data block that fits the type to node
    // 0.
    root->m_BlendType = type;
    root->m_BlendEventID = xID;
    root->m_BlendEventYID = yID;
    auto* children = b.alloc.ConstructArray<uint32_t>(n, 16);
    for (uint32_t i = 0; i < n; ++i)
    {
        children[i] = i + 1;
        nodes[i + 1] = Leaf(b, i);
    }
    root->m_ChildIndices = children;
    root->m_ChildCount = n;
    nodes[0] = root;
    return tree;
}

// Builds the lookup tables for a 2D blend from the child positions. Every child is listed as a
// neighbour of every other, so no pair is left out of the evaluation. Polar selects what the pair
// entries hold, and has to match the type of the tree the data is attached to.
ra::Blend2dDataConstant* Positions(Blobs& b, std::initializer_list<rozezaz::math::float2> points, bool polar)
{
    auto* d = b.New<ra::Blend2dDataConstant>();
    // An initializer list cannot be indexed, and the pair loops below need p[i] and p[j].
    const std::vector<rozezaz::math::float2> p(points);
    const uint32_t n = static_cast<uint32_t>(p.size());
    auto* positions = b.alloc.ConstructArray<rozezaz::math::float2>(n, 16);
    auto* magnitudes = b.alloc.ConstructArray<float>(n, 16);
    auto* pairs = b.alloc.ConstructArray<rozezaz::math::float2>(n * n, 16);
    auto* inverse = b.alloc.ConstructArray<float>(n * n, 16);
    auto* lists = b.alloc.ConstructArray<ra::MotionNeighborList>(n, 16);
    for (uint32_t i = 0; i < n; ++i)
    {
        positions[i] = p[i];
        magnitudes[i] = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y);
        auto* list = b.alloc.ConstructArray<uint32_t>(n, 16);
        uint32_t k = 0;
        for (uint32_t j = 0; j < n; ++j)
            if (j != i)
                list[k++] = j;
        lists[i].m_NeighborArray = list;
        lists[i].m_NeighborCount = k;
    }
    // Entry j * n + i: child i seen from its neighbour j's side.
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < n; ++j)
        {
            rozezaz::math::float2 v{p[j].x - p[i].x, p[j].y - p[i].y};
            // One over the squared distance. For (1,0) to (0,1) the vector is (-1,1) and the
            // factor 1/2. A child paired with itself, or two children at one point, have distance
            // 0 and get 0 instead of a division by zero.
            float s = v.x * v.x + v.y * v.y > 0 ? 1.0f / (v.x * v.x + v.y * v.y) : 0.0f;
            if (polar)
            {
                // The signed turn from child i to child j and their magnitude difference.
                v = rozezaz::math::float2{std::atan2(p[i].x * p[j].y - p[i].y * p[j].x, p[i].x * p[j].x + p[i].y * p[j].y),
                                          magnitudes[j] - magnitudes[i]};
                s = 1.0f;
            }
            // In a set of three, the pair from child 1 to child 2 is stored at 2 * 3 + 1 = 7. In
            // polar form, (1,0) to (0,1) gives atan2(1, 0), a quarter turn, and a magnitude
            // difference of 0.
            pairs[j * n + i] = v;
            inverse[j * n + i] = s;
        }
    d->m_ChildPositionArray = positions;
    d->m_ChildPositionCount = n;
    d->m_ChildMagnitudeArray = magnitudes;
    d->m_ChildMagnitudeCount = n;
    d->m_ChildPairVectorArray = pairs;
    d->m_ChildPairVectorCount = n * n;
    d->m_ChildPairAvgMagInvArray = inverse;
    d->m_ChildPairAvgMagInvCount = n * n;
    d->m_ChildNeighborListArray = lists;
    d->m_ChildNeighborListCount = n;
    return d;
}

// Weight by clip id of an evaluated tree.
std::vector<float> Weights(const ra::BlendTreeConstant& tree, Parameters& parameters, uint32_t clips)
{
    // Output and workspace are sized here, before the call, by the node count. That is one more
    // than the leaves of a tree made by Tree, since the root counts too.
    ra::BlendTreeOutput output;
    output.leaves.resize(tree.m_NodeCount);
    ra::BlendTreeWorkspace workspace;
    workspace.nodeWeights.resize(tree.m_NodeCount);
    workspace.childWeights.resize(tree.m_NodeCount);
    workspace.scratch.resize(tree.m_NodeCount);
    // Stale child weights from an earlier node must not leak into the next evaluation.
    std::fill(workspace.childWeights.begin(), workspace.childWeights.end(), 0.75f);
    ra::EvaluateBlendTree(tree, &parameters.constant, &parameters.values, output, workspace, nullptr, 0);
    // A clip with no leaf in the output reads as 0, so a leaf left out and a leaf of weight 0 look
    // the same to the callers. Weights are assigned and not summed, which relies on each clip id
    // appearing in one leaf.
    std::vector<float> w(clips, 0.0f);
    for (uint32_t i = 0; i < output.count; ++i)
        w[output.leaves[i].clipID] = output.leaves[i].weight;
    return w;
}

void ExpectWeights(const std::vector<float>& got, std::initializer_list<float> want, const char* what)
{
    // An ASSERT returns from this helper only, not from the calling test. It is needed here
    // because the loop below indexes got by the length of want.
    ASSERT_EQ(got.size(), want.size()) << what;
    size_t i = 0;
    for (float w : want)
    {
        EXPECT_NEAR(got[i], w, 1e-5f) << what << ", child " << i;
        ++i;
    }
}

TEST(RozezazBlendTree, OneDimensionalAroundAndOnItsThresholds)
{
    Blobs b;
    Parameters parameters(b, {ra::kFloatType});
    ra::BlendTreeConstant* tree = Tree(b, 0, 3, 1, 0);
    auto* data = b.New<ra::Blend1dDataConstant>();
    // The thresholds are unevenly spaced on purpose for the check: x = 2 lies half way between 1
    // and 3 and must give (2 - 1) / (3 - 1) = 0.5 to each, which a blend by index or by plain
    // distance to x would not show. Outside 0 to 3 the nearest end child takes the whole weight.
    b.Array(data->m_ChildCount, data->m_ChildThresholdArray, {0.0f, 1.0f, 3.0f});
    tree->m_NodeArray[0]->m_Blend1dData = data;
    const struct
    {
        float x;
        std::initializer_list<float> weights;
    } cases[] = {{-1, {1, 0, 0}}, {0, {1, 0, 0}}, {0.5f, {0.5f, 0.5f, 0}}, {1, {0, 1, 0}}, {2, {0, 0.5f, 0.5f}}, {3, {0, 0, 1}}, {5, {0, 0, 1}}};
    for (const auto& c : cases)
    {
        // The tree reads its parameter again at each evaluation, so one tree serves all the cases.
        parameters.values.m_FloatValues[0] = c.x;
        ExpectWeights(Weights(*tree, parameters, 3), c.weights, ("x " + std::to_string(c.x)).c_str());
    }
}

TEST(RozezazBlendTree, TwoDimensionalAndDirectRules)
{
    Blobs b;
    Parameters parameters(b, {ra::kFloatType, ra::kFloatType});
    // These refer to the stored values themselves, so each assignment below changes what the next
    // evaluation reads.
    float& x = parameters.values.m_FloatValues[0];
    float& y = parameters.values.m_FloatValues[1];

    // Simple directional at the centre with no child there: 1/N each.
    ra::BlendTreeConstant* simple = Tree(b, 1, 4, 1, 2);
    simple->m_NodeArray[0]->m_Blend2dData = Positions(b, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, false);
    x = 0, y = 0;
    ExpectWeights(Weights(*simple, parameters, 4), {0.25f, 0.25f, 0.25f, 0.25f}, "simple at the centre");
    // The point lies on the diagonal, at equal angles from child 0 at (1,0) and child 1 at (0,1),
    // so they share the weight and the two opposite children get none.
    x = 0.5f, y = 0.5f;
    ExpectWeights(Weights(*simple, parameters, 4), {0.5f, 0.5f, 0, 0}, "simple between two");

    // Both freeform kinds give a child at its own position weight 1.
    ra::BlendTreeConstant* cartesian = Tree(b, 3, 3, 1, 2);
    cartesian->m_NodeArray[0]->m_Blend2dData = Positions(b, {{0, 0}, {1, 0}, {0, 1}}, false);
    ra::BlendTreeConstant* polar = Tree(b, 2, 3, 1, 2);
    // The three children all have magnitude 1, so only the angle tells them apart here.
    polar->m_NodeArray[0]->m_Blend2dData = Positions(b, {{1, 0}, {0, 1}, {-1, 0}}, true);
    x = 1, y = 0;
    ExpectWeights(Weights(*cartesian, parameters, 3), {0, 1, 0}, "cartesian on child 1");
    ExpectWeights(Weights(*polar, parameters, 3), {1, 0, 0}, "polar on child 0");
    x = 0, y = 1;
    ExpectWeights(Weights(*cartesian, parameters, 3), {0, 0, 1}, "cartesian on child 2");
    ExpectWeights(Weights(*polar, parameters, 3), {0, 1, 0}, "polar on child 1");

    // Direct: (0.6, 0.7) normalised to 0.6/1.3 and 0.7/1.3, as read without the flag.
    ra::BlendTreeConstant* direct = Tree(b, 4, 2, 0, 0);
    auto* d = b.New<ra::BlendDirectDataConstant>();
    b.Array(d->m_ChildBlendEventIDCount, d->m_ChildBlendEventIDArray, {1u, 2u});
    direct->m_NodeArray[0]->m_BlendDirectData = d;
    x = 0.6f, y = 0.7f;
    ExpectWeights(Weights(*direct, parameters, 2), {0.6f, 0.7f}, "direct as read");
    // The flag is read at evaluation, so the same tree and values give both results. The sum is
    // 1.3, hence about 0.4615 and 0.5385.
    d->m_NormalizedBlendValues = true;
    ExpectWeights(Weights(*direct, parameters, 2), {0.6f / 1.3f, 0.7f / 1.3f}, "direct normalised");
}

TEST(RozezazBlendTree, ANodeWhoseParameterIsMissingGivesItsChildrenNothing)
{
    Blobs b;
    Parameters parameters(b, {ra::kFloatType});
    // The only parameter has id 1, so id 99 is found nowhere. The value must not fall back to 0,
    // which would give child 0, whose threshold is 0, the full weight.
    ra::BlendTreeConstant* tree = Tree(b, 0, 2, 99, 0);
    auto* data = b.New<ra::Blend1dDataConstant>();
    b.Array(data->m_ChildCount, data->m_ChildThresholdArray, {0.0f, 1.0f});
    tree->m_NodeArray[0]->m_Blend1dData = data;
    ExpectWeights(Weights(*tree, parameters, 2), {0, 0}, "missing parameter");
}

TEST(RozezazTransitions, ExitTimesAndConditions)
{
    Blobs b;
    Parameters parameters(b, {ra::kInt32Type, ra::kFloatType, ra::kTriggerType});
    parameters.values.m_IntValues[0] = 3;
    parameters.values.m_FloatValues[0] = 3;
    // Each row holds the exit time, then the state's previous and current time in cycles. An exit
    // time below 1 comes round in every cycle: going from 1.7 to 2.1 passes 1.75 and leaves 0.35,
    // and 1.8 to 2.8 passes 2.75 and leaves 0.05. An exit time of 2 is met once, at 2.0 itself, so
    // 2.1 to 2.3 no longer passes it.
    const struct
    {
        float exit, p, t;
        bool passed;
        float remainder;
    } exits[] = {{0.75f, 0.7f, 0.8f, true, 0.05f}, {0.75f, 1.7f, 2.1f, true, 0.35f}, {0.75f, 1.8f, 2.8f, true, 0.05f},
                 {2.0f, 1.5f, 1.9f, false, 0}, {2.0f, 1.9f, 2.1f, true, 0.1f}, {2.0f, 2.1f, 2.3f, false, 0}};
    for (const auto& c : exits)
    {
        sm::TransitionConstant t;
        // With an exit time and no conditions, reaching the exit time alone decides.
        t.m_HasExitTime = true;
        t.m_ExitTime = c.exit;
        sm::TransitionResult r;
        sm::EvaluateTransition(t, &parameters.constant, parameters.values, c.p, c.t, r);
        EXPECT_EQ(r.passed, c.passed) << c.exit << " " << c.p << " " << c.t;
        EXPECT_NEAR(r.remainder, c.remainder, 1e-5f) << c.exit << " " << c.p << " " << c.t;
    }
    // Without exit time and conditions a transition never passes.
    sm::TransitionConstant none;
    sm::TransitionResult r;
    sm::EvaluateTransition(none, &parameters.constant, parameters.values, 0, 5, r);
    EXPECT_FALSE(r.passed);

    // Parameter 1 is the int 3, parameter 2 the float 3 and parameter 3 an unset trigger. Equality
    // holds for the int but not for the float of the same value, and If fails on a number even
    // when it is not zero. The exit time mode and an id that no parameter has (9) both count as
    // not met.
    const struct
    {
        uint32_t mode, parameter;
        float threshold;
        bool passes;
    } conditions[] = {{sm::kConditionGreater, 1, 2.5f, true}, {sm::kConditionEquals, 1, 3.0f, true}, {sm::kConditionNotEqual, 1, 3.0f, false},
                      {sm::kConditionIf, 1, 0, false},         {sm::kConditionEquals, 2, 3.0f, false}, {sm::kConditionLess, 2, 4.0f, true},
                      {sm::kConditionIfNot, 3, 0, true},       {sm::kConditionIf, 3, 0, false},        {sm::kConditionExitTime, 1, 0, false},
                      {sm::kConditionGreater, 9, 0, false}};
    for (const auto& c : conditions)
    {
        sm::ConditionConstant condition;
        condition.m_ConditionMode = c.mode;
        condition.m_EventID = c.parameter;
        condition.m_EventThreshold = c.threshold;
        EXPECT_EQ(sm::EvaluateCondition(condition, &parameters.constant, parameters.values), c.passes) << "mode " << c.mode << " parameter " << c.parameter;
    }
}

// States 0..n-1 playing clips 0..n-1 (each 1 s long) and the transitions added by the test.
struct Machine
{
    // Has to stay declared before parameters: members are initialised in the order of their
    // declaration, and parameters takes its arrays from this allocator.
    Blobs b;
    Parameters parameters;
    sm::StateMachineConstant* constant = nullptr;
    // Kept so that tests can change speeds, mirrors, motions and transitions after construction;
    // the state machine constant points at the same objects.
    std::vector<sm::StateConstant*> states;
    sm::StateMachineMemory memory;
    sm::StateMachineWorkspace workspace;
    sm::LayerGotoRequest request;
    // One flag for each bool or trigger, at the index of its value and not at its id: the trigger
    // with id 1 is consumed[0].
    std::vector<uint8_t> consumed;
    std::vector<float> lengths;
    // Per motion set; empty passes none.
    std::vector<float> timing;

    Machine(uint32_t n, std::initializer_list<uint32_t> types) : parameters(b, types)
    {
        constant = b.New<sm::StateMachineConstant>();
        auto* list = b.alloc.ConstructArray<OffsetPtr<sm::StateConstant>>(n, 16);
        for (uint32_t i = 0; i < n; ++i)
        {
            auto* s = b.New<sm::StateConstant>();
            ra::BlendTreeConstant* tree = b.New<ra::BlendTreeConstant>();
            b.Pointers(tree->m_NodeCount, tree->m_NodeArray, {Leaf(b, i)});
            b.Pointers(s->m_BlendTreeCount, s->m_BlendTreeConstantArray, {tree});
            // One entry per motion set, giving the tree of this state that the set plays. Here
            // there is one set and it plays tree 0.
            b.Array(s->m_BlendTreeConstantIndexCount, s->m_BlendTreeConstantIndexArray, {0});
            // Two separate id ranges, so a test can name a state by either: 201 is state 1 by its
            // full path, and 999 is no state at all.
            s->m_NameID = 100 + i;
            s->m_FullPathID = 200 + i;
            s->m_Loop = true;
            list[i] = s;
            states.push_back(s);
        }
        constant->m_StateConstantArray = list;
        constant->m_StateConstantCount = n;
        constant->m_MotionSetCount = 1;
        memory.m_CurrentStateIndex = 0;
        // -1 stands for no transition; the machine starts at rest in state 0.
        memory.m_TransitionIndex = memory.m_TransitionSourceStateIndex = -1;
        memory.m_TransitionType = 1;
        // Shared by every Machine with a single motion set, so its value says nothing about one of
        // them. Tests that check auto weights call AddMotionSet first, which switches to the
        // Machine's own array.
        static float autoWeight = 0;
        memory.m_MotionSetAutoWeightArray = &autoWeight;
        memory.m_MotionSetCount = 1;
        consumed.assign(parameters.values.m_BoolCount + 1, 0);
        lengths.assign(n, 1.0f);
    }

    // The destination is a state index. The duration counts as seconds once the caller sets
    // m_HasFixedDuration. An empty condition list leaves the count and pointer as constructed, and
    // such a transition then needs an exit time to be taken.
    sm::TransitionConstant* Transition(uint32_t destination, float duration, std::initializer_list<sm::ConditionConstant*> conditions)
    {
        auto* t = b.New<sm::TransitionConstant>();
        t->m_DestinationState = destination;
        t->m_TransitionDuration = duration;
        if (conditions.size())
            b.Pointers(t->m_ConditionConstantCount, t->m_ConditionConstantArray, conditions);
        return t;
    }
    // The parameter is an id, so If(1) reads the first value of the bool array when parameter 1 is
    // a bool or trigger.
    sm::ConditionConstant* If(uint32_t parameter)
    {
        auto* c = b.New<sm::ConditionConstant>();
        c->m_ConditionMode = sm::kConditionIf;
        c->m_EventID = parameter;
        return c;
    }
    // Replaces the state's whole list instead of adding to it, so all transitions out of a state
    // go into one call.
    void From(uint32_t state, std::initializer_list<sm::TransitionConstant*> transitions)
    {
        b.Pointers(states[state]->m_TransitionConstantCount, states[state]->m_TransitionConstantArray, transitions);
    }
    void FromAny(std::initializer_list<sm::TransitionConstant*> transitions)
    {
        b.Pointers(constant->m_AnyStateTransitionConstantCount, constant->m_AnyStateTransitionConstantArray, transitions);
    }
    void Update(float delta)
    {
        // The workspace is made from the constant at the first update and then kept, since slots
        // carry times from one update to the next. Whatever changes the constant's size, such as
        // AddMotionSet, therefore belongs before the first Update.
        if (workspace.slots[0].leaves.leaves.empty())
            sm::CreateStateMachineWorkspace(*constant, workspace);
        sm::StateMachineInput input;
        input.deltaTime = delta;
        input.valueConstant = &parameters.constant;
        input.values = &parameters.values;
        // Passed by pointer and written to by the update: a test below reads the time remainder
        // back from it.
        input.request = &request;
        input.clipLengths = lengths.data();
        input.clipCount = static_cast<uint32_t>(lengths.size());
        input.consumedTriggers = consumed.data();
        input.timingWeights = timing.empty() ? nullptr : timing.data();
        input.timingWeightCount = static_cast<uint32_t>(timing.size());
        sm::UpdateStateMachine(*constant, input, memory, workspace);
    }
    // A second motion set (a synchronised layer's): state i plays clip clips[i] there, none for -1.
    float syncedAutoWeights[2] = {0, 0};
    // Expects one entry per state, in state order; a longer list would index past states. Clip ids
    // may go beyond the number of states, but lengths then has to be given an entry for each of
    // them, because the constructor makes one per state.
    void AddMotionSet(std::initializer_list<int32_t> clips)
    {
        uint32_t i = 0;
        for (int32_t clip : clips)
        {
            sm::StateConstant& s = *states[i++];
            // Fetched before the lists are rewritten, because Pointers below replaces the array it
            // is read from. The first set keeps this tree as tree 0.
            ra::BlendTreeConstant* own = s.m_BlendTreeConstantArray[0].Get();
            if (clip >= 0)
            {
                ra::BlendTreeConstant* tree = b.New<ra::BlendTreeConstant>();
                b.Pointers(tree->m_NodeCount, tree->m_NodeArray, {Leaf(b, static_cast<uint32_t>(clip))});
                b.Pointers(s.m_BlendTreeCount, s.m_BlendTreeConstantArray, {own, tree});
                b.Array(s.m_BlendTreeConstantIndexCount, s.m_BlendTreeConstantIndexArray, {0, 1});
            }
            else
                b.Array(s.m_BlendTreeConstantIndexCount, s.m_BlendTreeConstantIndexArray, {0, -1});
        }
        // Constant and memory each carry the count, and the weight array needs one element per
        // set, so all three change together. The memory now points into this Machine, which
        // therefore must not be moved or copied while in use.
        constant->m_MotionSetCount = 2;
        memory.m_MotionSetCount = 2;
        memory.m_MotionSetAutoWeightArray = syncedAutoWeights;
    }
};

TEST(RozezazStateMachine, AFixedHalfSecondTransitionAtTenthSecondStepsEndsInTheFifthUpdate)
{
    Machine m(2, {});
    sm::TransitionConstant* t = m.Transition(1, 0.5f, {});
    t->m_HasExitTime = true;
    t->m_ExitTime = 0.5f;
    t->m_HasFixedDuration = true;
    m.From(0, {t});
    int taken = -1;
    // 0.125 and its sums are exact in binary, so time reaches 0.5 in exactly four updates, with no
    // overshoot. The limit of 20 ends the loop if the transition never comes; the checks after it
    // then fail, since those inside would not have run.
    for (int update = 1; update <= 20 && m.memory.m_CurrentStateIndex == 0; ++update)
    {
        m.Update(0.125f);
        if (taken < 0 && m.memory.m_InTransition)
        {
            taken = update;
            // The taking update adds only the overshoot (none here).
            EXPECT_EQ(m.memory.m_TransitionTime, 0.0f);
            EXPECT_EQ(m.workspace.enteredState, 1);
        }
        if (m.memory.m_CurrentStateIndex == 1)
        {
            // Each later update adds 0.125 / 0.5 = 0.25 to the transition time, so it is full
            // after four, the fifth update if the taking one is counted. The state entered is
            // reported when the transition is taken, the state left when it ends.
            EXPECT_EQ(update - taken, 4) << "0.5 s at 0.125 s steps";
            EXPECT_EQ(m.workspace.exitedState, 0);
        }
    }
    ASSERT_EQ(taken, 4);
    EXPECT_EQ(m.memory.m_CurrentStateIndex, 1u);

    Machine tenth(2, {});
    sm::TransitionConstant* t2 = tenth.Transition(1, 0.5f, {});
    t2->m_HasExitTime = true;
    t2->m_ExitTime = 0.5f;
    t2->m_HasFixedDuration = true;
    tenth.From(0, {t2});
    int tenthTaken = -1, finished = -1;
    // 0.1 has no exact binary form, so the update that takes the transition is not pinned down
    // here. What is checked is the distance to the end: 0.1 / 0.5 = 0.2 per update, hence five
    // updates after the taking one.
    for (int update = 1; update <= 20 && finished < 0; ++update)
    {
        tenth.Update(0.1f);
        if (tenthTaken < 0 && tenth.memory.m_InTransition)
            tenthTaken = update;
        if (tenth.memory.m_CurrentStateIndex == 1)
            finished = update;
    }
    ASSERT_GT(tenthTaken, 0);
    EXPECT_EQ(finished - tenthTaken, 5);
}

TEST(RozezazStateMachine, CrossFadeRequestsAdvanceInTheirOwnUpdate)
{
    Machine m(2, {});
    m.request.m_StateID = 201;   // state 1 by its full path
    m.request.m_TransitionDuration = 0.5f;
    m.request.m_FixedDuration = true;
    // The request itself lies in the request object; this flag in the memory is what marks it as
    // pending.
    m.memory.m_ActiveGotoState = true;
    m.Update(0.1f);
    EXPECT_TRUE(m.memory.m_InTransition);
    EXPECT_TRUE(m.memory.m_InDynamicTransition);
    // 0.1 / 0.5 = 0.2 already in the update that starts it, unlike a transition taken by its
    // conditions or exit time, which begins with just its overshoot.
    EXPECT_NEAR(m.memory.m_TransitionTime, 0.2f, 1e-6f);
    EXPECT_NEAR(m.workspace.destinationWeight, 0.2f, 1e-6f);

    // A request naming no state stays pending and starts nothing.
    Machine n(2, {});
    n.request.m_StateID = 999;
    n.memory.m_ActiveGotoState = true;
    n.Update(0.1f);
    EXPECT_FALSE(n.memory.m_InTransition);
    EXPECT_TRUE(n.memory.m_ActiveGotoState);
}

// A state's duration is its blend tree's at speed 1 (0 counting as 1) over |speed modifier ×
// |speed| × the controller's speed|, and its time moves by that signed speed × delta / duration;
// at speed 0 the duration is infinite and the time stands.
TEST(RozezazStateMachine, AStatesSpeedModifierAndControllerSpeedSetItsDurationAndAdvance)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        float speed;
        uint32_t speedParameter;   // 0 none, 1 the float, 9 an id no parameter has
        float modifier, controllerSpeed, treeDuration;
        float duration, advance;   // the duration field, the time moved by one update of 0.3 s
    };
    // The advance is 0.3 over the duration, negative where the modifier is. Speed 2 with modifier
    // 0.5 gives 3 / 1 = 3 s and 0.1; controller speed 2 gives 3 / 2 = 1.5 s and 0.2; a tree of
    // duration 0 at speed 2 gives 1 / 2 = 0.5 s and 0.6.
    const Case cases[] = {
        {"plain", 1.0f, 0, 0.0f, 1.0f, 3.0f, 3.0f, 0.1f},
        {"speed 2, modifier 0.5", 2.0f, 1, 0.5f, 1.0f, 3.0f, 3.0f, 0.1f},
        {"a negative state speed counts by its size", -2.0f, 1, 0.5f, 1.0f, 3.0f, 3.0f, 0.1f},
        {"a negative modifier plays backwards", 1.0f, 1, -1.0f, 1.0f, 3.0f, 3.0f, -0.1f},
        {"controller speed 2", 1.0f, 0, 0.0f, 2.0f, 3.0f, 1.5f, 0.2f},
        {"a modifier no parameter gives is 1", 2.0f, 9, 0.5f, 1.0f, 3.0f, 1.5f, 0.2f},
        {"a tree of no duration counts as 1 s", 2.0f, 0, 0.0f, 1.0f, 0.0f, 0.5f, 0.6f},
        {"speed 0", 0.0f, 0, 0.0f, 1.0f, 3.0f, inf, 0.0f},
        {"modifier 0", 1.0f, 1, 0.0f, 1.0f, 3.0f, inf, 0.0f},
    };
    for (const Case& c : cases)
    {
        Machine m(1, {ra::kFloatType});
        sm::StateConstant& state = *m.states[0];
        state.m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Duration = c.treeDuration;
        state.m_Speed = c.speed;
        state.m_SpeedParamID = c.speedParameter;
        m.parameters.values.m_FloatValues[0] = c.modifier;
        // Filled in by hand because Machine::Update does not set the controller's speed. The
        // workspace then has to be created here as well.
        sm::StateMachineInput input;
        input.deltaTime = 0.3f;
        input.speed = c.controllerSpeed;
        input.valueConstant = &m.parameters.constant;
        input.values = &m.parameters.values;
        input.request = &m.request;
        input.clipLengths = m.lengths.data();
        input.clipCount = static_cast<uint32_t>(m.lengths.size());
        input.consumedTriggers = m.consumed.data();
        sm::CreateStateMachineWorkspace(*m.constant, m.workspace);
        // Two updates show that time adds up and is not wrapped into 0 to 1, even though the state
        // loops: 0.6 becomes 1.2, and playing backwards goes from -0.1 to -0.2.
        for (int update = 1; update <= 2; ++update)
        {
            sm::UpdateStateMachine(*m.constant, input, m.memory, m.workspace);
            const sm::StateSlot& slot = m.workspace.slots[1];
            // EXPECT_NEAR cannot compare infinities, since their difference is not a number, so
            // the infinite case is checked on its own, sign included.
            if (std::isinf(c.duration))
                EXPECT_TRUE(std::isinf(slot.duration) && slot.duration > 0) << c.what;
            else
                EXPECT_NEAR(slot.duration, c.duration, 1e-6f) << c.what;
            EXPECT_EQ(m.memory.m_CurrentStateDuration, slot.duration) << c.what;
            EXPECT_NEAR(slot.time, c.advance * update, 1e-6f) << c.what << ", update " << update;
            EXPECT_NEAR(slot.time - slot.previousTime, c.advance, 1e-6f) << c.what << ", update " << update;
        }
    }

    // A transition taken from a state at speed 0 carries no remainder (not 0 × infinity) into its
    // destination, which starts at the transition's offset.
    Machine m(2, {ra::kTriggerType});
    m.states[0]->m_Speed = 0.0f;
    sm::TransitionConstant* t = m.Transition(1, 0.5f, {m.If(1)});
    t->m_HasFixedDuration = true;
    t->m_TransitionOffset = 0.25f;
    m.From(0, {t});
    m.Update(0.1f);
    EXPECT_FALSE(m.memory.m_InTransition);
    EXPECT_EQ(m.workspace.slots[1].time, 0.0f);
    // The first update took nothing because the trigger was unset. The standing source has no exit
    // time to overshoot, so the transition rests on the trigger alone.
    m.parameters.values.m_BoolValues[0] = true;
    m.Update(0.1f);
    ASSERT_TRUE(m.memory.m_InTransition);
    EXPECT_EQ(m.request.m_TimeRemainder, 0.0f);
    // The destination waits at its offset during the taking update and moves in the next one: 0.25
    // + 0.1 / 1 s = 0.35, while the transition itself reaches 0.1 / 0.5 = 0.2.
    EXPECT_EQ(m.workspace.slots[0].time, 0.25f);
    EXPECT_EQ(m.workspace.slots[1].time, 0.0f);
    m.Update(0.1f);
    EXPECT_NEAR(m.memory.m_TransitionTime, 0.2f, 1e-6f);
    EXPECT_NEAR(m.workspace.slots[0].time, 0.35f, 1e-6f);
}

// The state's mirror (its flag, or a bool parameter when set and found) flips each leaf's own
// mirror and adds half a cycle; its cycle offset (or a float parameter) is clamped to 0..1.
TEST(RozezazStateMachine, AStatesMirrorAndCycleOffsetReachItsLeaves)
{
    struct Case
    {
        bool stateMirror, leafMirror;
        uint32_t mirrorParameter;   // 0 none, 1 the bool, 9 an id no parameter has
        bool parameterValue;
        float cycleOffset;
        uint32_t cycleParameter;   // 0 none, 2 the float
        float parameterOffset;
        bool mirror;
        float offset;
    };
    // The leaf's own offset is 0.25 in each row. Mirroring the state adds 0.5 even where the
    // leaf's flag flips back to false (0.75). A parameter that is found replaces the state's flag
    // in both directions; id 9 leaves the flag in force. Offsets from a parameter are clamped
    // before they are added: 3 becomes 1 and gives 1.25, while -1 and a value that is not a number
    // become 0 and give 0.25.
    const Case cases[] = {
        {false, false, 0, false, 0.0f, 0, 0, false, 0.25f},
        {true, false, 0, false, 0.0f, 0, 0, true, 0.75f},
        {true, true, 0, false, 0.0f, 0, 0, false, 0.75f},
        {false, true, 1, true, 0.0f, 0, 0, false, 0.75f},
        {true, false, 1, false, 0.0f, 0, 0, false, 0.25f},
        {true, false, 9, false, 0.0f, 0, 0, true, 0.75f},
        {false, false, 0, false, 0.5f, 0, 0, false, 0.75f},
        {false, false, 0, false, 0.5f, 2, 3.0f, false, 1.25f},
        {false, false, 0, false, 0.5f, 2, -1.0f, false, 0.25f},
        {false, false, 0, false, 0.5f, 2, std::nanf(""), false, 0.25f},
    };
    for (const Case& c : cases)
    {
        Machine m(1, {ra::kBoolType, ra::kFloatType});
        sm::StateConstant& state = *m.states[0];
        ra::BlendTreeNodeConstant& leaf = *state.m_BlendTreeConstantArray[0]->m_NodeArray[0];
        leaf.m_Mirror = c.leafMirror;
        leaf.m_CycleOffset = 0.25f;
        state.m_Mirror = c.stateMirror;
        state.m_MirrorParamID = c.mirrorParameter;
        state.m_CycleOffset = c.cycleOffset;
        state.m_CycleOffsetParamID = c.cycleParameter;
        // Borrows the mirror column just to see both values. It is expected back as set on the
        // state, including in the rows where a parameter overrides the mirror.
        state.m_IKOnFeet = c.stateMirror;
        m.parameters.values.m_BoolValues[0] = c.parameterValue;
        m.parameters.values.m_FloatValues[0] = c.parameterOffset;
        m.Update(0.1f);
        const sm::StateSlot& slot = m.workspace.slots[1];
        ASSERT_EQ(slot.leaves.count, 1u);
        EXPECT_EQ(slot.leaves.leaves[0].mirror, c.mirror) << "state " << c.stateMirror << " leaf " << c.leafMirror << " parameter " << c.mirrorParameter;
        EXPECT_FLOAT_EQ(slot.leaves.leaves[0].cycleOffset, c.offset) << "offset " << c.cycleOffset << " parameter " << c.parameterOffset;
        EXPECT_EQ(slot.ikOnFeet, c.stateMirror);
        // Updated again, the offsets are not added twice.
        m.Update(0.1f);
        EXPECT_FLOAT_EQ(slot.leaves.leaves[0].cycleOffset, c.offset);
    }
}

// Each weighted leaf of a played state becomes a clip playable at the state's times; through a
// transition each state's playables keep their own times, the destination's move to the current
// slot when it ends, and a state whose motion is gone leaves no playable of its old clip.
TEST(RozezazStateMachine, EachStatesClipPlayablesCarryItsLeavesAndTimes)
{
    Machine m(2, {});
    sm::TransitionConstant* t = m.Transition(1, 0.2f, {});
    t->m_HasExitTime = true;
    t->m_ExitTime = 0.5f;
    t->m_HasFixedDuration = true;
    m.From(0, {t});
    // Makes the two states differ in looping, so a playable that took the flag from the wrong
    // state would show.
    m.states[1]->m_Loop = false;
    // Compares a slot's first playable with the slot it was made from. The ASSERT leaves the
    // lambda only; it keeps clips[0] from being read when the slot has no clip.
    const auto expectSlot = [&](int slot, uint32_t clip, bool loop, const char* when) {
        const sm::StateSlot& s = m.workspace.slots[slot];
        ASSERT_EQ(s.clipCount, 1u) << when;
        const sm::ClipPlayable& p = s.clips[0];
        EXPECT_EQ(p.clipID, clip) << when;
        EXPECT_EQ(p.weight, s.leaves.leaves[0].weight) << when;
        EXPECT_EQ(p.cycleOffset, s.leaves.leaves[0].cycleOffset) << when;
        EXPECT_EQ(p.mirror, s.leaves.leaves[0].mirror) << when;
        EXPECT_EQ(p.time, s.time) << when;
        EXPECT_EQ(p.previousTime, s.previousTime) << when;
        EXPECT_EQ(p.loop, loop) << when;
    };
    m.Update(0.3f);
    expectSlot(1, 0, true, "first update");
    EXPECT_EQ(m.workspace.slots[0].clipCount, 0u);
    EXPECT_NEAR(m.workspace.slots[1].clips[0].time, 0.3f, 1e-6f);
    // Time goes from 0.3 to 0.6 and passes the exit at 0.5. The overshoot of 0.1 s puts the 0.2 s
    // transition half way, so the next update of 0.1 s completes it.
    m.Update(0.3f);
    ASSERT_TRUE(m.memory.m_InTransition);
    expectSlot(1, 0, true, "source in the transition");
    EXPECT_NEAR(m.workspace.slots[1].clips[0].previousTime, 0.3f, 1e-6f);
    EXPECT_NEAR(m.workspace.slots[1].clips[0].time, 0.6f, 1e-6f);
    expectSlot(0, 1, false, "destination in the transition");
    m.Update(0.1f);
    ASSERT_FALSE(m.memory.m_InTransition);
    expectSlot(1, 1, false, "destination after the transition");
    EXPECT_EQ(m.workspace.slots[0].clipCount, 0u);

    // The played state loses its motion: its old clip no longer plays.
    m.states[1]->m_BlendTreeCount = 0;
    m.Update(0.1f);
    EXPECT_EQ(m.workspace.slots[1].clipCount, 0u);
}

// A synchronised layer's motion set plays each state with its own tree at the state's times; the
// state's duration takes each set's tree duration by its timing weight, a set higher up
// overriding the ones below by its own weight.
TEST(RozezazStateMachine, ASynchronisedMotionSetPlaysItsOwnClipsAndTimesTheStatesByItsWeight)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::vector<float> timing;
        bool syncedMotion;
        float duration;
    };
    // Starting from the owner's 2 s, the synced set overrides by its weight: 2 * (1 - 0.5) + 4 *
    // 0.5 = 3. With no motion in the synced set the owner's 2 s stands, whatever the weight.
    const Case cases[] = {
        {"weights 1 and 0.5 over 2 s and 4 s", {1.0f, 0.5f}, true, 3.0f},
        {"a synced layer that does not affect timing", {1.0f, 0.0f}, true, 2.0f},
        {"a synced layer of weight 1 times the state alone", {1.0f, 1.0f}, true, 4.0f},
        {"no motion in the synced set", {1.0f, 0.5f}, false, 2.0f},
        {"no timing weights: the owner's set alone", {}, true, 2.0f},
        {"a weight that is no number counts as 0", {1.0f, nan}, true, 2.0f},
    };
    for (const Case& c : cases)
    {
        Machine m(1, {});
        // The leaves keep a duration of 1, so the 2 s and 4 s come from these clip lengths. Clip 1
        // needs its own entry here although the machine has a single state.
        m.lengths = {2.0f, 4.0f};
        m.AddMotionSet({c.syncedMotion ? 1 : -1});
        m.timing = c.timing;
        m.Update(0.3f);
        // SlotOf takes the motion set first and then the slot: set 0 is the owner's, and slot 1
        // the current state.
        const sm::StateSlot& owner = m.workspace.SlotOf(0, 1);
        const sm::StateSlot& synced = m.workspace.SlotOf(1, 1);
        EXPECT_NEAR(owner.duration, c.duration, 1e-6f) << c.what;
        EXPECT_EQ(m.memory.m_CurrentStateDuration, owner.duration) << c.what;
        // After an update this holds the time just reached, in cycles of the blended duration: 0.3
        // / 3 = 0.1 in the first case.
        EXPECT_NEAR(m.memory.m_CurrentStatePreviousTime, 0.3f / c.duration, 1e-6f) << c.what;
        ASSERT_EQ(owner.clipCount, 1u) << c.what;
        EXPECT_EQ(owner.clips[0].clipID, 0u) << c.what;
        EXPECT_EQ(m.syncedAutoWeights[0], 1.0f) << c.what;
        if (!c.syncedMotion)
        {
            EXPECT_EQ(synced.clipCount, 0u) << c.what;
            EXPECT_EQ(m.syncedAutoWeights[1], 0.0f) << c.what << ": the synced layer has nothing to play";
            continue;
        }
        ASSERT_EQ(synced.clipCount, 1u) << c.what;
        EXPECT_EQ(synced.clips[0].clipID, 1u) << c.what << ": its own clip, not the owner's";
        EXPECT_EQ(synced.clips[0].weight, 1.0f) << c.what;
        EXPECT_EQ(synced.clips[0].time, owner.clips[0].time) << c.what;
        EXPECT_EQ(synced.clips[0].previousTime, owner.clips[0].previousTime) << c.what;
        EXPECT_EQ(m.syncedAutoWeights[1], 1.0f) << c.what;
    }

    // Through a transition to a state with no motion in the synced set, that set keeps its source
    // whole and fades by its auto weight; the owner's set cross-fades. The finished transition
    // leaves the destination's own clips current in each set.
    Machine m(3, {});
    // The owner plays clips 0, 1 and 2; the synced set plays 3 in state 0, nothing in state 1 and
    // 4 in state 2. That makes five clip lengths. The timing weight of 0 below keeps each state at
    // the owner's 1 s.
    m.AddMotionSet({3, -1, 4});
    m.lengths = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    m.timing = {1.0f, 0.0f};
    sm::TransitionConstant* toMute = m.Transition(1, 0.4f, {});
    toMute->m_HasExitTime = true;
    toMute->m_ExitTime = 0.25f;
    toMute->m_HasFixedDuration = true;
    sm::TransitionConstant* toLoud = m.Transition(2, 0.4f, {});
    toLoud->m_HasExitTime = true;
    toLoud->m_ExitTime = 0.5f;
    toLoud->m_HasFixedDuration = true;
    m.From(0, {toMute});
    m.From(1, {toLoud});
    // Lands exactly on the exit time, so the transition starts at 0 and the next 0.2 s take it to
    // 0.2 / 0.4 = 0.5.
    m.Update(0.25f);
    ASSERT_TRUE(m.memory.m_InTransition);
    m.Update(0.2f);
    EXPECT_NEAR(m.workspace.DestinationWeightOf(0), 0.5f, 1e-6f);
    // With nothing to fade to, the cross-fade weight inside this set stays 0 and clip 3 keeps its
    // full share. The fade shows in the auto weight instead: 1 - 0.5 = 0.5.
    EXPECT_EQ(m.workspace.DestinationWeightOf(1), 0.0f);
    EXPECT_NEAR(m.syncedAutoWeights[1], 0.5f, 1e-6f);
    EXPECT_EQ(m.syncedAutoWeights[0], 1.0f);
    EXPECT_EQ(m.workspace.SlotOf(1, 1).clips[0].clipID, 3u);
    EXPECT_EQ(m.workspace.SlotOf(1, 0).clipCount, 0u);
    m.Update(0.2f);
    ASSERT_FALSE(m.memory.m_InTransition);
    EXPECT_EQ(m.workspace.SlotOf(1, 1).clipCount, 0u) << "the destination has no motion there";
    EXPECT_EQ(m.syncedAutoWeights[1], 0.0f);
    // From the silent state (at 0.4) to one with synced motion, taken 0.15 s past its exit: that
    // set fades in while the owner cross-fades.
    m.Update(0.25f);
    ASSERT_TRUE(m.memory.m_InTransition);
    EXPECT_EQ(m.workspace.DestinationWeightOf(1), 1.0f);
    EXPECT_NEAR(m.syncedAutoWeights[1], 0.375f, 1e-5f);
    EXPECT_NEAR(m.workspace.DestinationWeightOf(0), 0.375f, 1e-5f);
    m.Update(0.3f);
    ASSERT_FALSE(m.memory.m_InTransition);
    ASSERT_EQ(m.workspace.SlotOf(1, 1).clipCount, 1u);
    EXPECT_EQ(m.workspace.SlotOf(1, 1).clips[0].clipID, 4u);
    EXPECT_EQ(m.workspace.SlotOf(0, 1).clips[0].clipID, 2u);
    EXPECT_EQ(m.workspace.SlotOf(1, 0).clipCount, 0u);
}

TEST(RozezazStateMachine, InterruptionSelfTransitionsAndTriggers)
{
    // Parameters: 1 go (trigger), 2 other (trigger), 3 any (bool).
    Machine m(3, {ra::kTriggerType, ra::kTriggerType, ra::kBoolType});
    // Points into the bool array, where id 1 is flags[0], id 2 flags[1] and id 3 flags[2].
    bool* flags = m.parameters.values.m_BoolValues.Get();
    // Ten seconds long, so that it is still running after all the updates of 0.1 s below.
    sm::TransitionConstant* toB = m.Transition(1, 10.0f, {m.If(1)});
    toB->m_HasFixedDuration = true;
    toB->m_InterruptionSource = 0;
    m.From(0, {toB});
    sm::TransitionConstant* anyToC = m.Transition(2, 0.1f, {m.If(3)});
    sm::TransitionConstant* anyToSelf = m.Transition(0, 0.1f, {m.If(2)});
    m.FromAny({anyToSelf, anyToC});

    // A transition to the running state without leave is skipped while idle; the trigger it read stays.
    flags[1] = true;
    m.Update(0.1f);
    EXPECT_FALSE(m.memory.m_InTransition);
    EXPECT_EQ(m.consumed[1], 0);

    // The trigger read by the taken transition is marked consumed, the unread one is not.
    flags[0] = true;
    m.Update(0.1f);
    ASSERT_TRUE(m.memory.m_InTransition);
    EXPECT_EQ(m.memory.m_NextStateIndex, 1u);
    EXPECT_EQ(m.consumed[0], 1);

    // Interruption source 0: not even an any-state transition interrupts it.
    flags[2] = true;
    for (int i = 0; i < 5; ++i)
        m.Update(0.1f);
    EXPECT_EQ(m.memory.m_NextStateIndex, 1u);
    EXPECT_FALSE(m.workspace.interrupted);

    // With interruption from the source allowed (and no order), the any-state list interrupts it.
    Machine n(3, {ra::kTriggerType, ra::kTriggerType, ra::kBoolType});
    bool* nflags = n.parameters.values.m_BoolValues.Get();
    sm::TransitionConstant* nToB = n.Transition(1, 10.0f, {n.If(1)});
    nToB->m_HasFixedDuration = true;
    nToB->m_InterruptionSource = 1;
    n.From(0, {nToB});
    n.FromAny({n.Transition(2, 0.5f, {n.If(3)})});
    // Only the trigger is set for the first update. With the bool set too, the any-state
    // transition could be taken from rest, and there would be no running transition to interrupt.
    nflags[0] = true;
    n.Update(0.1f);
    nflags[2] = true;
    n.Update(0.1f);
    EXPECT_TRUE(n.workspace.interrupted);
    EXPECT_TRUE(n.memory.m_InInterruptedTransition);
    EXPECT_EQ(n.memory.m_NextStateIndex, 2u);
}

TEST(RozezazStateMachine, AnInvalidIndexInTheControllerIsFoundBeforeAnyRead)
{
    Machine m(2, {ra::kTriggerType});
    Blobs& b = m.b;
    auto* layer = b.New<ra::LayerConstant>();
    layer->m_StateMachineIndex = 0;
    ra::ControllerConstant controller;
    b.Pointers(controller.m_LayerCount, controller.m_LayerArray, {layer});
    b.Pointers(controller.m_StateMachineCount, controller.m_StateMachineArray, {m.constant});
    controller.m_Values = &m.parameters.constant;
    const char* why = nullptr;
    // The starting point has to be accepted, or the refusals below would prove nothing. The 2 is
    // the number of clips, so clip ids 0 and 1 are valid.
    EXPECT_TRUE(sm::ValidateControllerConstant(controller, &m.parameters.values, 2, why));

    // Checks only that validation fails, not which rule failed. Each step therefore has to restore
    // what it broke before the next one, or an earlier fault would make the later checks pass.
    const auto refused = [&](const char* what) {
        EXPECT_FALSE(sm::ValidateControllerConstant(controller, &m.parameters.values, 2, why)) << what;
    };
    m.From(0, {m.Transition(7, 0, {})});
    refused("a destination past the states");
    // Gives state 0 a transition with a valid destination in place of the bad one; it stays there
    // for the rest of the test.
    m.From(0, {m.Transition(1, 0, {})});
    m.states[1]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID = 5;
    refused("a clip id past the clip list");
    m.states[1]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID = 1;
    m.states[0]->m_BlendTreeConstantIndexArray[0] = 3;
    refused("a blend tree index past the state's trees");
    m.states[0]->m_BlendTreeConstantIndexArray[0] = 0;
    // The machine has one trigger, so index 0 is the only valid one. The controller points at this
    // same parameter constant and sees the change.
    m.parameters.constant.m_ValueArray[0].m_Index = 4;
    refused("a parameter index past its values");
    m.parameters.constant.m_ValueArray[0].m_Index = 0;
    layer->m_StateMachineIndex = 2;
    refused("a layer's state machine past the list");
    layer->m_StateMachineIndex = 0;
    m.constant->m_DefaultState = 2;
    refused("a default state past the states");
    m.constant->m_DefaultState = 0;
    // More motion sets than layers to play them: refused, and no memory is made by the count.
    m.constant->m_MotionSetCount = 0x40000000u;
    refused("more motion sets than layers");
    // Asked directly as well, because the count can be tested by itself, before any memory is
    // sized by it.
    EXPECT_FALSE(sm::MotionSetCountsFit(controller));
    m.constant->m_MotionSetCount = 1;
    // Accepted again, which shows that every change above was undone and that each refusal came
    // from its own step.
    EXPECT_TRUE(sm::ValidateControllerConstant(controller, &m.parameters.values, 2, why));
}
} // namespace smtest
