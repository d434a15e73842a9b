// Animator controllers described in the assets: the compiled constant (ids as CRC-32
// of the names, the string table, clips, values, states and transitions, blend
// trees, behaviour ranges, its size), and the refusals naming the file and field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>
#include <sys/stat.h>

#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestFolders.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Animation/Rozezaz/ControllerMemory.h"
#include "Runtime/Animation/Rozezaz/HumanTables.h"
#include "Runtime/Animation/Rozezaz/StateMachineUpdate.h"
#include "Tools/orvan-databuild/ControllerAssets.h"
#include "Tools/orvan-databuild/DataBuilder.h"

namespace
{
using namespace rozezaz::animation;
using namespace rozezaz::statemachine;

// Prepares the process for building controllers. Tests may share one process, so the persistent
// manager is created only when none exists yet. The tests that build a controller directly call
// this first.
void ControllerAssetClasses()
{
    InitializeDataBuildClasses();
    InitializeAnimationModuleClasses();
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
}

// Clips are "Assets/Resources/Animations/<letter>.anim.json", id 100 + letter.
const ControllerClipLookup kControllerTestClips = [](const std::string& path, InstanceID& id) {
    const std::string prefix = "Assets/Resources/Animations/";
    // 11 is one letter plus the ten characters of ".anim.json". Only the prefix and the length are
    // compared, so "Z.anim" is unknown because it is five characters too short, and
    // "None.anim.json" because it is three too long.
    if (path.size() != prefix.size() + 11 || path.compare(0, prefix.size(), prefix) != 0)
        return false;
    // 'A' gives 100, 'B' 101 and 'C' 102, the ids the tests expect back from the compiled clip
    // list.
    id = 100 + (path[prefix.size()] - 'A');
    return true;
};
// Game.Log takes one field, "delay", a number; the fields each made behaviour was given are kept.
std::vector<std::string> g_ControllerTestFields;
// Stands in for the real class lookup. The shape of the reason matters: one that starts with
// "field " is joined to the behaviour's own path, so "field dlay: no such field" comes out as
// "...behaviours[0].fields.dlay: no such field", while other reasons follow the path of the
// behaviour itself.
const ControllerBehaviourMaker kControllerTestBehaviours = [](const std::string& name, const std::string& fields, InstanceID& id, std::string& reason) {
    if (name != "Game.Log")
    {
        reason = "'" + name + "' is not a StateMachineBehaviour class of this build";
        return false;
    }
    // The fields arrive as compact JSON with no space after the colon, so a plain text search is
    // enough. "{}" is what a behaviour without fields passes.
    if (fields != "{}" && fields.find("\"delay\":") == std::string::npos)
    {
        // Cuts out the first key. For {"dlay":1} the name starts at index 2 and the next quote is
        // at 6, so four characters, dlay, are taken.
        reason = "field " + fields.substr(2, fields.find('"', 2) - 2) + ": no such field";
        return false;
    }
    // A quote right after the colon means the value is a string, as in "delay":"soon".
    if (fields.find("\"delay\":\"") != std::string::npos)
    {
        reason = "field delay: expected a number";
        return false;
    }
    // Reached only by accepted behaviours, so the list holds their fields in the order they were
    // made.
    g_ControllerTestFields.push_back(fields);
    // The same id for each behaviour. Tests tell behaviours apart by their position in the
    // controller's list, not by id.
    id = 900;
    return true;
};

// The quotes are part of the result, so it can be pasted into a description as a complete JSON
// string.
std::string Clip(char letter) { return std::string("\"Assets/Resources/Animations/") + letter + ".anim.json\""; }

// The declaration order here fixes the indices tested below. States flatten to Idle 0, Move 1, Aim
// 2 and the nested Deep 3. Clips are listed at first use: A in Idle, B in Move, C in Aim. The
// trigger Go and the bool Dead share one array, as entries 0 and 1. Moving an entry shifts these
// numbers.
const std::string kControllerGood = R"({
  "parameters": [{"name": "Speed", "type": "Float", "default": 0.5}, {"name": "Go", "type": "Trigger"},
                 {"name": "Dead", "type": "Bool", "default": true}, {"name": "Count", "type": "Int", "default": 3},
                 {"name": "X", "type": "Float"}, {"name": "Y", "type": "Float"}],
  "layers": [{"name": "Base", "stateMachine": {
    "defaultState": "Move",
    "states": [{"name": "Idle", "motion": )" + Clip('A') + R"(, "tag": "Calm", "behaviours": ["Game.Log"],
                "transitions": [{"to": "Move", "duration": 0.25, "conditions": [{"mode": "Greater", "parameter": "Speed", "threshold": 0.1},
                                                                               {"mode": "NotEqual", "parameter": "Count", "threshold": 2}]}]},
               {"name": "Move", "speedParameter": "Speed",
                "motion": {"blendTree": "1D", "parameter": "Speed", "children": [{"motion": )" + Clip('B') + R"(, "threshold": 0},
                                                                                  {"motion": )" + Clip('A') + R"(, "threshold": 1}]}},
               {"name": "Aim", "motion": {"blendTree": "FreeformCartesian2D", "parameter": "X", "parameterY": "Y",
                                          "children": [{"motion": )" + Clip('A') + R"(, "position": [0, 0]},
                                                       {"motion": )" + Clip('B') + R"(, "position": [1, 0]},
                                                       {"motion": )" + Clip('C') + R"(, "position": [0, 1]}]}}],
    "anyStateTransitions": [{"to": "Idle", "canTransitionToSelf": false, "conditions": [{"mode": "If", "parameter": "Go"}]}],
    "stateMachines": [{"name": "Sub", "states": [{"name": "Deep", "behaviours": [{"class": "Game.Log", "fields": {"delay": 0.25}}]}]}]}}]
})";
} // namespace

// Compiles the full description above and reads the result field by field, from parameters through
// states, clips and blend trees to behaviours.
TEST(ControllerAssets, ADescriptionCompilesIntoTheConstantItNames)
{
    ControllerAssetClasses();
    SerializedFileBuilder file("controllers.assets");
    std::string error;
    // The list is a global that other tests also fill, and the whole of it is compared at the end
    // of this test.
    g_ControllerTestFields.clear();
    AnimatorController* c = BuildAnimatorControllerFromDescription(file, 1, "Fighter", kControllerGood, kControllerTestClips, kControllerTestBehaviours, error);
    ASSERT_NE(c, nullptr) << error;
    EXPECT_STREQ(c->GetName(), "Fighter");
    // A reference into the constant the controller holds, as are those taken from it below, so the
    // objects are destroyed only after the last check.
    const ControllerConstant& k = *c->GetControllerConstant();
    // One block of the stored size holds the whole constant.
    EXPECT_EQ(c->GetAllocator().GetBlockCount(), 1u);
    EXPECT_GT(c->GetControllerSize(), 0u);

    // Parameters: ids are the names' CRC-32; each kind indexes its own array.
    ASSERT_EQ(k.m_Values->m_Count, 6u);
    EXPECT_EQ(k.m_Values->m_ValueArray[0].m_ID, 0xcee7d1f2u);
    EXPECT_EQ(c->GetStringFromHash(0xcee7d1f2u), "Speed");
    EXPECT_EQ(k.m_Values->m_ValueArray[1].m_Type, uint32_t(kTriggerType));
    EXPECT_EQ(k.m_Values->m_ValueArray[2].m_Index, 1u);   // the second bool-kind value
    // Each default is found at the parameter's index within its own kind: Speed is float 0, Dead
    // is bool 1 behind Go, and Count is int 0.
    EXPECT_EQ(k.m_DefaultValues->m_FloatValues[0], 0.5f);
    EXPECT_TRUE(k.m_DefaultValues->m_BoolValues[1]);
    EXPECT_EQ(k.m_DefaultValues->m_IntValues[0], 3);

    // States, flattened with their paths; the nested one is Base.Sub.Deep.
    ASSERT_EQ(k.m_LayerCount, 1u);
    const StateMachineConstant& sm = *k.m_StateMachineArray[k.m_LayerArray[0]->m_StateMachineIndex];
    // Three states of the layer's machine plus Deep from the nested one. The default is stored as
    // an index, so "Move" becomes 1.
    ASSERT_EQ(sm.m_StateConstantCount, 4u);
    EXPECT_EQ(sm.m_DefaultState, 1u);
    const StateConstant& idle = *sm.m_StateConstantArray[0];
    // Two separate hashes: the name id covers the state's bare name, the path id the dotted path
    // that starts with the layer's name.
    EXPECT_EQ(idle.m_NameID, 0x7c161a2bu);
    EXPECT_EQ(idle.m_PathID, 0xac369f07u);
    EXPECT_EQ(sm.m_StateConstantArray[3]->m_PathID, 0x37befc10u);
    EXPECT_EQ(c->GetStringFromHash(idle.m_TagID), "Calm");
    ASSERT_EQ(idle.m_TransitionConstantCount, 1u);
    const TransitionConstant& toMove = *idle.m_TransitionConstantArray[0];
    // The destination named "Move" has become its state index.
    EXPECT_EQ(toMove.m_DestinationState, 1u);
    EXPECT_EQ(toMove.m_TransitionDuration, 0.25f);
    ASSERT_EQ(toMove.m_ConditionConstantCount, 2u);
    EXPECT_EQ(toMove.m_ConditionConstantArray[0]->m_ConditionMode, uint32_t(kConditionGreater));
    EXPECT_EQ(toMove.m_ConditionConstantArray[1]->m_ConditionMode, uint32_t(kConditionNotEqual));
    // Thresholds are stored as floats even for an int parameter such as Count.
    EXPECT_EQ(toMove.m_ConditionConstantArray[1]->m_EventThreshold, 2.0f);
    ASSERT_EQ(sm.m_AnyStateTransitionConstantCount, 1u);
    EXPECT_FALSE(sm.m_AnyStateTransitionConstantArray[0]->m_CanTransitionToSelf);
    EXPECT_EQ(sm.m_AnyStateTransitionConstantArray[0]->m_ConditionConstantArray[0]->m_ConditionMode, uint32_t(kConditionIf));

    // Clips in order of first use; a 1D tree's leaves point into that list.
    ASSERT_EQ(c->GetAnimationClips().size(), 3u);
    EXPECT_EQ(c->GetAnimationClips()[0].GetInstanceID(), 100);
    EXPECT_EQ(c->GetAnimationClips()[1].GetInstanceID(), 101);
    // Node 0 is the tree's root and carries the parameter; its children follow in the order
    // written. The first child plays B, index 1 in the clip list, and the second plays A, index 0.
    const BlendTreeConstant& move = *sm.m_StateConstantArray[1]->m_BlendTreeConstantArray[0];
    ASSERT_EQ(move.m_NodeCount, 3u);
    EXPECT_EQ(move.m_NodeArray[0]->m_BlendEventID, 0xcee7d1f2u);
    EXPECT_EQ(move.m_NodeArray[0]->m_Blend1dData->m_ChildThresholdArray[1], 1.0f);
    EXPECT_EQ(move.m_NodeArray[1]->m_ClipID, 1u);
    EXPECT_EQ(move.m_NodeArray[2]->m_ClipID, 0u);

    // Freeform pair tables: a child at its own position weighs 1, at another child's 0.
    const Blend2dDataConstant& aim = *sm.m_StateConstantArray[2]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Blend2dData;
    // Tries all nine pairs of child and position. A wrong pair table would show as a child keeping
    // weight at another child's position, or losing it at its own.
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t j = 0; j < 3; ++j)
            EXPECT_FLOAT_EQ(FreeformCartesianChildWeight(aim, i, aim.m_ChildPositionArray[j].x, aim.m_ChildPositionArray[j].y), i == j ? 1.0f : 0.0f)
                << i << " at " << j;

    // Behaviour ranges sorted by state id, each a run of the behaviour list.
    const StateMachineBehaviourVectorDescription& d = c->GetStateMachineBehaviourVectorDescription();
    // Idle and Deep are the two states with behaviours. With one behaviour apiece, the second
    // range begins at 1.
    ASSERT_EQ(d.m_StateMachineBehaviourRanges.pairs.size(), 2u);
    // Which state comes first depends on the hashes, so only the order is checked and not which
    // state it is.
    EXPECT_LT(d.m_StateMachineBehaviourRanges.pairs[0].first.m_StateID, d.m_StateMachineBehaviourRanges.pairs[1].first.m_StateID);
    EXPECT_EQ(d.m_StateMachineBehaviourRanges.pairs[1].second.m_StartIndex, 1u);
    EXPECT_EQ(c->GetStateMachineBehaviours().size(), 2u);
    EXPECT_EQ(c->GetStateMachineBehaviours()[0].GetInstanceID(), 900);
    EXPECT_EQ(g_ControllerTestFields, (std::vector<std::string>{"{}", "{\"delay\":0.25}"})) << "a named class has no fields, a described one its own";
    file.DestroyObjects();
}

// Covers how a transition to a machine's name is resolved, and which behaviours a state hears when
// it lies inside nested machines.
TEST(ControllerAssets, ANestedMachineIsEnteredThroughItsEntryAndItsBehavioursAreKeyedByItsPath)
{
    ControllerAssetClasses();
    // Sub names C, its second state, as the default, so a compiler that simply took the first
    // state would be caught.
    const std::string text = R"({"layers": [{"name": "Base", "stateMachine": {"defaultState": "A", "behaviours": ["Game.Log"],
        "states": [{"name": "A", "transitions": [{"to": "Sub"}]}],
        "stateMachines": [{"name": "Sub", "defaultState": "C", "behaviours": ["Game.Log"],
                           "states": [{"name": "B"}, {"name": "C", "behaviours": ["Game.Log"]}]}]}}]})";
    SerializedFileBuilder file("controllernested.assets");
    std::string error;
    AnimatorController* c = BuildAnimatorControllerFromDescription(file, 1, "Nested", text, kControllerTestClips, kControllerTestBehaviours, error);
    ASSERT_NE(c, nullptr) << error;
    const StateMachineConstant& sm = *c->GetControllerConstant()->m_StateMachineArray[0];
    // Flattened order is A 0, B 1, C 2, with the nested machine's states after the outer one's.
    ASSERT_EQ(sm.m_StateConstantCount, 3u);
    // Two machines with an entry and an exit apiece. The entries take selectors 0 and 1, the exits
    // 2 and 3.
    ASSERT_EQ(sm.m_SelectorStateConstantCount, 4u);
    // Selector k is destination 30000 + k: the layer's machine, then "Sub", whose entry leads to C;
    // their exits follow.
    EXPECT_EQ(sm.m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState, 30001u);
    const SelectorStateConstant& sub = *sm.m_SelectorStateConstantArray[1];
    EXPECT_TRUE(sub.m_IsEntry);
    // 8 is the length of "Base.Sub"; the hash function takes the length separately, so text and
    // number must change together.
    EXPECT_EQ(sub.m_FullPathID, ComputeCRC32("Base.Sub", 8));
    ASSERT_EQ(sub.m_TransitionConstantCount, 1u);
    // State index 2 is C, the default that Sub's entry leads to.
    EXPECT_EQ(sub.m_TransitionConstantArray[0]->m_Destination, 2u);
    EXPECT_EQ(sm.m_SelectorStateConstantArray[0]->m_FullPathID, ComputeCRC32("Base", 4));
    // Ranges sorted by id: each machine's own, and every state's, which lists the
    // behaviours of the machines it lies in (the outermost first) before its own.
    // Read order: C's behaviour (0), then the machines' entries, Base (1), Sub (2).
    const StateMachineBehaviourVectorDescription& d = c->GetStateMachineBehaviourVectorDescription();
    const auto& ranges = d.m_StateMachineBehaviourRanges.pairs;
    std::vector<uint32_t> ids;
    // Gathers the behaviour indices of each id, so that the whole result can be compared in one
    // step whatever order the hashes sort into.
    std::map<uint32_t, std::vector<uint32_t>> heard;
    for (const auto& r : ranges)
    {
        EXPECT_EQ(r.first.m_LayerIndex, 0);
        ids.push_back(r.first.m_StateID);
        // Checked before the iterators below are formed, since a range reaching past the index
        // list would be read out of bounds.
        ASSERT_LE(r.second.m_StartIndex + r.second.m_Count, d.m_StateMachineBehaviourIndices.size());
        heard[r.first.m_StateID].assign(d.m_StateMachineBehaviourIndices.begin() + r.second.m_StartIndex,
                                        d.m_StateMachineBehaviourIndices.begin() + r.second.m_StartIndex + r.second.m_Count);
    }
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // Take C, which lies in Base and Sub: it lists Base's behaviour 1, Sub's 2 and last its own 0,
    // although its own was read first. B has none of its own and still lists 1 and 2. The numbers
    // are places in the behaviour list.
    const std::map<uint32_t, std::vector<uint32_t>> want = {{ComputeCRC32("Base", 4), {1}},
                                                            {ComputeCRC32("Base.Sub", 8), {2}},
                                                            {ComputeCRC32("Base.A", 6), {1}},
                                                            {ComputeCRC32("Base.Sub.B", 10), {1, 2}},
                                                            {ComputeCRC32("Base.Sub.C", 10), {1, 2, 0}}};
    EXPECT_EQ(heard, want);
    file.DestroyObjects();

    // A nested machine may go without a default state, as Sub does in the good description, as
    // long as no transition enters it. The first case here adds such a transition, and the refusal
    // names the transition and not the machine.
    const std::pair<std::string, const char*> bad[] = {
        {R"({"layers": [{"name": "Base", "stateMachine": {"defaultState": "A", "states": [{"name": "A", "transitions": [{"to": "Sub"}]}],
             "stateMachines": [{"name": "Sub", "states": [{"name": "B"}]}]}}]})",
         "field layers[0].stateMachine.states[0].transitions[0].to: the state machine 'Sub' has no default state"},
        {R"({"layers": [{"name": "Base", "stateMachine": {"defaultState": "A", "states": [{"name": "A"}],
             "stateMachines": [{"name": "Sub", "defaultState": "Q", "states": [{"name": "B"}]}]}}]})",
         "field layers[0].stateMachine.stateMachines[0].defaultState: unknown state 'Q'"},
        {R"({"layers": [{"name": "Base", "stateMachine": {"defaultState": "A", "states": [{"name": "A"}],
             "stateMachines": [{"name": "Sub", "states": [{"name": "B"}]}, {"name": "Sub", "states": [{"name": "C"}]}]}}]})",
         "field layers[0].stateMachine.stateMachines[1].name: the state machine 'Sub' is declared twice"},
    };
    for (const auto& [broken, problem] : bad)
    {
        // A builder per case, so nothing a refused build left behind reaches the next one.
        SerializedFileBuilder again("controllernestedbad.assets");
        LogCapture quiet;
        EXPECT_EQ(BuildAnimatorControllerFromDescription(again, 1, "Case", broken, kControllerTestClips, kControllerTestBehaviours, error), nullptr);
        EXPECT_EQ(error, problem);
        again.DestroyObjects();
    }
}

// A layer drives the whole human unless it lists its parts (muscles by name, hands, goals, the
// root) and every transform unless it lists their paths; a state's mirror and cycle offset are
// its own or its parameters'.
TEST(ControllerAssets, LayerMasksAndAStatesMirrorAndCycleOffsetAreCompiled)
{
    namespace rh = rozezaz::human;
    ControllerAssetClasses();
    // Takes the length from the string, so the expected hashes cannot drift from their texts.
    const auto Crc = [](const std::string& t) { return ComputeCRC32(t.data(), t.size()); };
    // The first layer lists no masks and the second lists both kinds. "Root" appears twice on
    // purpose, since a repeated part is accepted, and "Pelvis/Spine" stands before its parent to
    // show that the order written does not matter.
    const std::string text = R"({"parameters": [{"name": "Flip", "type": "Bool"}, {"name": "Phase", "type": "Float"}],
      "layers": [{"name": "Base", "stateMachine": {"defaultState": "A", "states": [{"name": "A", "motion": )" + Clip('A') + R"(}]}},
                 {"name": "Arms", "weight": 0.5, "humanMask": ["Right Arm Down-Up", "Root", "Left Foot Goal", "Left Hand", "Root"],
                  "mask": ["Pelvis/Spine", "Pelvis"],
                  "stateMachine": {"defaultState": "M", "states": [{"name": "M", "motion": )" + Clip('A') + R"(, "mirror": true, "cycleOffset": 0.5,
                                                                    "mirrorParameter": "Flip", "cycleOffsetParameter": "Phase"}]}}]})";
    SerializedFileBuilder file("controllermasks.assets");
    std::string error;
    AnimatorController* c = BuildAnimatorControllerFromDescription(file, 1, "Masks", text, kControllerTestClips, kControllerTestBehaviours, error);
    ASSERT_NE(c, nullptr) << error;
    const ControllerConstant& k = *c->GetControllerConstant();
    ASSERT_EQ(k.m_LayerCount, 2u);
    // Absent masks are stored in two different ways: the body mask has all its parts set, while
    // the transform mask is empty, and empty means no restriction.
    EXPECT_TRUE(k.m_LayerArray[0]->m_BodyMask == rh::HumanPoseMaskFull());
    EXPECT_EQ(k.m_LayerArray[0]->m_SkeletonMask->m_Count, 0u);
    const rh::HumanPoseMask& body = k.m_LayerArray[1]->m_BodyMask;
    // The muscle's number is looked up by name and then pinned to 45. If the name were not found,
    // -1 would stop the test here instead of pointing at a wrong bit below.
    int32_t rightArm = -1;
    for (int32_t i = 0; i < rh::kLastDoF; ++i)
        if (std::string(rh::HumanMuscleName(i)) == "Right Arm Down-Up")
            rightArm = i;
    ASSERT_EQ(rightArm, 45);
    // Goes over all 66 bits, so that a part set by mistake fails as surely as one left out. The
    // arm's bit is the start of the muscle bits plus 45, and the left foot is the first of the
    // goals.
    for (int32_t bit = 0; bit < 66; ++bit)
        EXPECT_EQ(body.Test(bit), bit == rh::kMaskRootIndex || bit == rh::kMaskDoFStartIndex + rightArm || bit == rh::kMaskGoalStartIndex ||
                                      bit == rh::kMaskLeftHand)
            << "bit " << bit;
    const SkeletonMask& paths = *k.m_LayerArray[1]->m_SkeletonMask;
    ASSERT_EQ(paths.m_Count, 2u);
    // The stored paths are compared with a sorted list, because the mask keeps its entries in
    // order of hash and not as written.
    std::vector<uint32_t> hashes{paths.m_Data[0].m_PathHash, paths.m_Data[1].m_PathHash};
    std::vector<uint32_t> expected{Crc("Pelvis"), Crc("Pelvis/Spine")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hashes, expected);
    EXPECT_EQ(paths.m_Data[0].m_Weight, 1.0f);
    // The machine is reached through the layer's index and not assumed to sit at the layer's own
    // position.
    const StateConstant& m = *k.m_StateMachineArray[k.m_LayerArray[1]->m_StateMachineIndex]->m_StateConstantArray[0];
    EXPECT_TRUE(m.m_Mirror);
    EXPECT_FALSE(m.m_IKOnFeet) << "foot IK only where a state asks for it";
    // The fixed value and the parameter's id are both kept; naming a parameter does not drop the
    // value written beside it. The same holds for mirror.
    EXPECT_EQ(m.m_CycleOffset, 0.5f);
    EXPECT_EQ(m.m_MirrorParamID, Crc("Flip"));
    EXPECT_EQ(m.m_CycleOffsetParamID, Crc("Phase"));
    file.DestroyObjects();
}

// A synced layer adds a motion set to the machine it syncs with: each state's own motion there,
// none for a state it does not name, and its timing flag.
TEST(ControllerAssets, ASynchronisedLayerAddsAMotionSetOfItsOwnMotions)
{
    ControllerAssetClasses();
    // Echo gives a motion for A and says nothing of B, so one description covers both the replaced
    // and the missing motion.
    const std::string text = R"({"layers": [
      {"name": "Base", "stateMachine": {"defaultState": "A", "states": [{"name": "A", "motion": )" + Clip('A') + R"(}, {"name": "B", "motion": )" + Clip('B') + R"(}]}},
      {"name": "Echo", "sync": "Base", "weight": 0.5, "syncedTiming": true, "motions": {"A": )" + Clip('C') + R"(}}]})";
    SerializedFileBuilder file("controllersync.assets");
    std::string error;
    AnimatorController* c = BuildAnimatorControllerFromDescription(file, 1, "Sync", text, kControllerTestClips, kControllerTestBehaviours, error);
    ASSERT_NE(c, nullptr) << error;
    const ControllerConstant& k = *c->GetControllerConstant();
    ASSERT_EQ(k.m_LayerCount, 2u);
    // Two layers share one machine: the synced layer adds no states of its own.
    ASSERT_EQ(k.m_StateMachineCount, 1u);
    const LayerConstant& echo = *k.m_LayerArray[1];
    EXPECT_EQ(echo.m_StateMachineIndex, 0u);
    // Set 0 holds the motions of the layer that owns the machine, set 1 those of Echo.
    EXPECT_EQ(echo.m_StateMachineMotionSetIndex, 1u);
    EXPECT_TRUE(echo.m_SyncedLayerAffectsTiming);
    EXPECT_FALSE(k.m_LayerArray[0]->m_SyncedLayerAffectsTiming);
    EXPECT_EQ(echo.m_DefaultWeight, 0.5f);
    const StateMachineConstant& machine = *k.m_StateMachineArray[0];
    EXPECT_EQ(machine.m_MotionSetCount, 2u);
    const std::vector<PPtr<AnimationClip>>& clips = c->GetAnimationClips();
    // Finds the clip a state plays in a motion set: the set gives a tree index, the tree's first
    // node a place in the clip list. It answers 0 when there is no tree and -1 when the place is
    // outside the list, neither of which is a clip id used here.
    const auto clipOf = [&](const StateConstant& state, uint32_t set) -> InstanceID {
        const int32_t tree = state.m_BlendTreeConstantIndexArray[set];
        // Tested before the cast below, which would turn -1 into a huge index.
        if (tree < 0)
            return 0;
        const uint32_t id = state.m_BlendTreeConstantArray[static_cast<uint32_t>(tree)]->m_NodeArray[0]->m_ClipID;
        return id < clips.size() ? clips[id].GetInstanceID() : -1;
    };
    const StateConstant& a = *machine.m_StateConstantArray[0];
    const StateConstant& b = *machine.m_StateConstantArray[1];
    // Both states carry an index for each set, even where one has no motion, so a set number can
    // be used without checking the state first.
    ASSERT_EQ(a.m_BlendTreeConstantIndexCount, 2u);
    ASSERT_EQ(b.m_BlendTreeConstantIndexCount, 2u);
    EXPECT_EQ(clipOf(a, 0), 100);
    EXPECT_EQ(clipOf(a, 1), 102) << "the synced layer's own motion";
    EXPECT_EQ(clipOf(b, 0), 101);
    EXPECT_EQ(b.m_BlendTreeConstantIndexArray[1], -1) << "a state the synced layer does not name has no motion there";
    const char* why = nullptr;
    // Runs the general check over the whole constant as well, with the true number of clips, so
    // that leaf indices outside the list are refused.
    EXPECT_TRUE(ValidateControllerConstant(k, nullptr, static_cast<uint32_t>(clips.size()), why)) << why;
    file.DestroyObjects();
}

// A transition to "Exit" leaves its machine through the machine's exit: its exit transitions in
// order, else back through the entry of the machine around it. Played by the state machine update.
TEST(ControllerAssets, ANestedMachineIsLeftThroughItsExit)
{
    ControllerAssetClasses();
    // Parameter order matters to the updates below, which set them by index: Go 0, Leave 1, Far 2.
    // Triggers and bools share one array.
    const std::string text = R"({"parameters": [{"name": "Go", "type": "Trigger"}, {"name": "Leave", "type": "Trigger"}, {"name": "Far", "type": "Bool"}],
      "layers": [{"name": "Base", "stateMachine": {"defaultState": "A",
        "states": [{"name": "A", "transitions": [{"to": "Sub", "conditions": [{"mode": "If", "parameter": "Go"}]}]}, {"name": "D"}],
        "stateMachines": [{"name": "Sub", "defaultState": "B",
                           "states": [{"name": "B", "transitions": [{"to": "Exit", "conditions": [{"mode": "If", "parameter": "Leave"}]}]}],
                           "exitTransitions": [{"to": "D", "conditions": [{"mode": "If", "parameter": "Far"}]}]}]}}]})";
    SerializedFileBuilder file("controllerexit.assets");
    std::string error;
    AnimatorController* c = BuildAnimatorControllerFromDescription(file, 1, "Exit", text, kControllerTestClips, kControllerTestBehaviours, error);
    ASSERT_NE(c, nullptr) << error;
    const ControllerConstant& k = *c->GetControllerConstant();
    const StateMachineConstant& sm = *k.m_StateMachineArray[0];
    // The entries of Base and Sub are selectors 0 and 1, their exits 2 and 3.
    ASSERT_EQ(sm.m_SelectorStateConstantCount, 4u);
    // States A, D, B; B leaves through selector 3, the exit of "Sub".
    EXPECT_EQ(sm.m_StateConstantArray[2]->m_TransitionConstantArray[0]->m_DestinationState, 30003u);
    const SelectorStateConstant& exit = *sm.m_SelectorStateConstantArray[3];
    EXPECT_FALSE(exit.m_IsEntry);
    EXPECT_EQ(exit.m_FullPathID, ComputeCRC32("Base.Sub", 8));
    // Sub declares one exit transition and its exit holds two. The first leads to D, state 1,
    // under its condition; the added second leads to 30000, the entry of the machine around it,
    // and is what is left when Far is false.
    ASSERT_EQ(exit.m_TransitionConstantCount, 2u);
    EXPECT_EQ(exit.m_TransitionConstantArray[0]->m_Destination, 1u);
    EXPECT_EQ(exit.m_TransitionConstantArray[1]->m_Destination, 30000u);

    // Holds both the controller's memory and the workspace, so it is declared ahead of them and
    // outlives them.
    rozezaz::memory::ChainedAllocator alloc(1 << 14);
    ControllerMemory* memory = CreateControllerMemory(k, alloc);
    ASSERT_NE(memory, nullptr);
    const char* why = nullptr;
    // The clip count is 0 because no state here has a motion.
    ASSERT_TRUE(ValidateControllerConstant(k, memory->m_Values.Get(), 0, why)) << why;
    StateMachineWorkspace* workspace = CreateStateMachineWorkspace(sm, StateMachineLeafCapacity(sm), alloc);
    ASSERT_NE(workspace, nullptr);
    LayerGotoRequest request;
    // One flag for each trigger that can be used up, written by the update and read back after it.
    std::vector<uint8_t> consumed(ConsumedTriggerCount(k), 0);
    // The parameters live in the controller's memory, so writing through this reference is what
    // the update sees.
    ValueArray& values = *memory->m_Values;
    StateMachineMemory& state = *memory->m_StateMachineMemory[0];
    // Sets the parameters (Go, Leave, Far), runs two updates (a transition of no duration ends in
    // the next) and answers the current state; triggers a taken transition read are used up.
    int32_t firstEval = 1;
    // The arguments replace all three parameters, so nothing set in one step carries over to the
    // next.
    const auto step = [&](bool go, bool leave, bool far) {
        values.m_BoolValues[0] = go, values.m_BoolValues[1] = leave, values.m_BoolValues[2] = far;
        for (int i = 0; i < 2; ++i)
        {
            // Cleared before each update, so that a flag from the first one does not use up a
            // trigger again after the second.
            std::fill(consumed.begin(), consumed.end(), 0);
            StateMachineInput input;
            input.deltaTime = 0.1f;
            input.valueConstant = k.m_Values.Get();
            input.values = &values;
            input.request = &request;
            input.consumedTriggers = consumed.data();
            input.firstEval = firstEval;
            firstEval = 0;
            UpdateStateMachine(sm, input, state, *workspace);
            // Puts out the triggers that were read. Without this Go would still be set in the
            // second update, as though it had been pulled twice.
            for (size_t t = 0; t < consumed.size(); ++t)
                if (consumed[t])
                    values.m_BoolValues[t] = false;
        }
        return state.m_CurrentStateIndex;
    };
    // With nothing set the machine settles in its default state A, and this step also spends the
    // first evaluation.
    EXPECT_EQ(step(false, false, false), 0u);
    // Go leads from A to the entry of Sub, and that passes on to B, state 2.
    EXPECT_EQ(step(true, false, false), 2u) << "into Sub, at its default B";
    EXPECT_EQ(step(false, true, false), 0u) << "out through the exit, no exit transition passing: the layer's entry, A";
    EXPECT_EQ(step(true, false, false), 2u);
    workspace->machineMessageCount = 0;
    // The same exit as before, but with Far true its first transition passes and leads to D, state
    // 1.
    EXPECT_EQ(step(false, true, true), 1u) << "out through the exit to D";
    EXPECT_NE(state.m_TransitionType & 4u, 0u) << "the exit was passed";
    // Workspace and memory go back to the allocator that made them, and the constant they were
    // built from is destroyed last.
    DestroyStateMachineWorkspace(workspace, alloc);
    DestroyControllerMemory(memory, alloc);
    file.DestroyObjects();
}

// A table of faulty descriptions, each compared with the exact message, so a change in wording or
// in how a field's path is built shows up here.
TEST(ControllerAssets, BrokenDescriptionsNameTheField)
{
    ControllerAssetClasses();
    // Wraps a list of states in a complete description with the default state "A". The parameters
    // are a JSON list of their own. The extra text lands inside the state machine after the
    // states, so it must begin with a comma.
    const auto one = [](const std::string& states, const std::string& parameters = "[]", const std::string& extra = "") {
        return R"({"parameters": )" + parameters + R"(, "layers": [{"name": "Base", "stateMachine": {"defaultState": "A", "states": )" + states +
               extra + "}}]}";
    };
    // One float and one trigger, enough to show conditions that do not suit their parameter: "If"
    // and "Equals" on the float, "Greater" on the trigger.
    const std::string speed = R"([{"name": "Speed", "type": "Float"}, {"name": "Go", "type": "Trigger"}])";
    // Some pairs show where a rule ends. Thresholds 1 and then 0.5 are refused at the second
    // child, the one that breaks the order. A behaviour's values belong inside "fields", so a
    // "delay" written beside "class" is an unknown field. An exit transition takes conditions but
    // no duration, and "Exit" is no destination for an any-state transition. A layer can sync only
    // with one listed before it: "Top" exists, but comes later.
    const std::pair<std::string, const char*> bad[] = {
        {one(R"([{"name": "A", "motion": "Assets/Resources/Animations/Z.anim"}])"),
         "field layers[0].stateMachine.states[0].motion: unknown clip 'Assets/Resources/Animations/Z.anim'"},
        {one(R"([{"name": "A", "transitions": [{"to": "B"}]}])"), "field layers[0].stateMachine.states[0].transitions[0].to: unknown destination state 'B'"},
        {one(R"([{"name": "A", "transitions": [{"to": "A", "conditions": [{"mode": "If", "parameter": "Jump"}]}]}])"),
         "field layers[0].stateMachine.states[0].transitions[0].conditions[0].parameter: the parameter 'Jump' is not declared"},
        {one(R"([{"name": "A", "transitions": [{"to": "A", "conditions": [{"mode": "If", "parameter": "Speed"}]}]}])", speed),
         "field layers[0].stateMachine.states[0].transitions[0].conditions[0].mode: \"If\" does not fit the parameter 'Speed'"},
        {one(R"([{"name": "A", "transitions": [{"to": "A", "conditions": [{"mode": "Equals", "parameter": "Speed"}]}]}])", speed),
         "field layers[0].stateMachine.states[0].transitions[0].conditions[0].mode: \"Equals\" does not fit the parameter 'Speed'"},
        {one(R"([{"name": "A", "transitions": [{"to": "A", "conditions": [{"mode": "Greater", "parameter": "Go"}]}]}])", speed),
         "field layers[0].stateMachine.states[0].transitions[0].conditions[0].mode: \"Greater\" does not fit the parameter 'Go'"},
        {one(R"([{"name": "A"}, {"name": "A"}])"), "field layers[0].stateMachine.states[1].name: the state 'A' is declared twice"},
        {R"({"layers": [{"name": "Base", "stateMachine": {"states": [{"name": "A"}]}}]})", "field layers[0].stateMachine.defaultState: the default state is named"},
        {R"({"layers": [{"name": "Base", "stateMachine": {"defaultState": "Q", "states": [{"name": "A"}]}}]})",
         "field layers[0].stateMachine.defaultState: unknown state 'Q'"},
        {one(R"([{"name": "A", "motion": {"blendTree": "1D", "parameter": "Speed", "children": [{"motion": )" + Clip('A') +
                 R"(, "threshold": 1}, {"motion": )" + Clip('B') + R"(, "threshold": 0.5}]}}])",
             speed),
         "field layers[0].stateMachine.states[0].motion.children[1].threshold: thresholds must increase"},
        {one(R"([{"name": "A", "behaviours": ["Game.Mover"]}])"),
         "field layers[0].stateMachine.states[0].behaviours[0]: 'Game.Mover' is not a StateMachineBehaviour class of this build"},
        {one(R"([{"name": "A", "behaviours": [{"class": "Game.Mover", "fields": {"delay": 1}}]}])"),
         "field layers[0].stateMachine.states[0].behaviours[0]: 'Game.Mover' is not a StateMachineBehaviour class of this build"},
        {one(R"([{"name": "A", "behaviours": [{"class": "Game.Log", "fields": {"delay": "soon"}}]}])"),
         "field layers[0].stateMachine.states[0].behaviours[0].fields.delay: expected a number"},
        {one(R"([{"name": "A", "behaviours": [{"class": "Game.Log", "fields": {"dlay": 1}}]}])"),
         "field layers[0].stateMachine.states[0].behaviours[0].fields.dlay: no such field"},
        {one(R"([{"name": "A", "behaviours": [{"class": "Game.Log", "fields": [1]}]}])"),
         "field layers[0].stateMachine.states[0].behaviours[0].fields: an object of field values expected"},
        {one(R"([{"name": "A", "behaviours": [{"fields": {"delay": 1}}]}])"), "field layers[0].stateMachine.states[0].behaviours[0].class: a class name expected"},
        {one(R"([{"name": "A", "behaviours": [{"class": "Game.Log", "delay": 1}]}])"),
         "field layers[0].stateMachine.states[0].behaviours[0].delay: no such field"},
        {one(R"([{"name": "A", "behaviours": [7]}])"), "field layers[0].stateMachine.states[0].behaviours[0]: a class name expected"},
        {one(R"([{"name": "A"}])", R"([{"name": "S", "type": "Float"}, {"name": "S", "type": "Bool"}])"), "field parameters[1].name: 'S' is declared twice"},
        {one(R"([{"name": "A"}])", R"([{"name": "S", "type": "Vector"}])"), "field parameters[0].type: \"Float\", \"Int\", \"Bool\" or \"Trigger\" expected"},
        {one(R"([{"name": "A", "mirrorParameter": "Speed"}])", speed), "field layers[0].stateMachine.states[0].mirrorParameter: a declared Bool parameter expected"},
        {one(R"([{"name": "A", "cycleOffsetParameter": "Go"}])", speed),
         "field layers[0].stateMachine.states[0].cycleOffsetParameter: a declared Float parameter expected"},
        {one(R"([{"name": "A", "cycleOffset": 1.5}])"), "field layers[0].stateMachine.states[0].cycleOffset: a fraction of the cycle from 0 to 1 expected"},
        {one(R"([{"name": "A", "mirror": 1}])"), "field layers[0].stateMachine.states[0].mirror: true or false expected"},
        {R"({"layers": [{"name": "Base", "humanMask": ["Left Arm Down-Up", "Left Elbow"], "stateMachine": {"defaultState": "A", "states": [{"name": "A"}]}}]})",
         "field layers[0].humanMask[1]: 'Left Elbow' is no muscle, hand, foot or hand goal, nor \"Root\""},
        {R"({"layers": [{"name": "Base", "humanMask": "Root", "stateMachine": {"defaultState": "A", "states": [{"name": "A"}]}}]})",
         "field layers[0].humanMask: a list of human part names expected"},
        {one(R"([{"name": "A"}])", "[]", R"(, "exitTransitions": [{"to": "A"}])"),
         "field layers[0].stateMachine.exitTransitions: the layer's own machine has no machine around it to leave to"},
        {one(R"([{"name": "A"}])", speed, R"(, "stateMachines": [{"name": "S", "states": [{"name": "B"}], "exitTransitions": [{"to": "Q"}]}])"),
         "field layers[0].stateMachine.stateMachines[0].exitTransitions[0].to: unknown destination state 'Q'"},
        {one(R"([{"name": "A"}])", speed,
             R"(, "stateMachines": [{"name": "S", "states": [{"name": "B"}], "exitTransitions": [{"to": "A", "conditions": [{"mode": "If", "parameter": "Speed"}]}]}])"),
         "field layers[0].stateMachine.stateMachines[0].exitTransitions[0].conditions[0].mode: \"If\" does not fit the parameter 'Speed'"},
        {one(R"([{"name": "A"}])", speed, R"(, "stateMachines": [{"name": "S", "states": [{"name": "B"}], "exitTransitions": [{"to": "A", "duration": 1}]}])"),
         "field layers[0].stateMachine.stateMachines[0].exitTransitions[0].duration: no such field"},
        {one(R"([{"name": "A"}])", "[]", R"(, "anyStateTransitions": [{"to": "Exit"}])"),
         "field layers[0].stateMachine.anyStateTransitions[0].to: unknown destination state 'Exit'"},
        {R"({"layers": [{"name": "Base", "stateMachine": {"defaultState": "A", "states": [{"name": "A"}]}},
                        {"name": "Echo", "sync": "Base", "motions": {"B": )" + Clip('A') + R"(}}]})",
         "field layers[1].motions.B: the layer 'Base' has no state 'B'"},
        {R"({"layers": [{"name": "Base", "stateMachine": {"defaultState": "A", "states": [{"name": "A"}]}},
                        {"name": "Echo", "sync": "Base", "motions": {"A": "Assets/Resources/Animations/Z.anim"}}]})",
         "field layers[1].motions.A: unknown clip 'Assets/Resources/Animations/Z.anim'"},
        {R"({"layers": [{"name": "Base", "stateMachine": {"defaultState": "A", "states": [{"name": "A"}]}},
                        {"name": "Echo", "sync": "Base", "motions": [)" + Clip('A') + R"(]}]})",
         "field layers[1].motions: an object of state names expected"},
        {R"({"layers": [{"name": "Base", "stateMachine": {"defaultState": "A", "states": [{"name": "A"}]}},
                        {"name": "Echo", "sync": "Top"}, {"name": "Top", "stateMachine": {"defaultState": "A", "states": [{"name": "A"}]}}]})",
         "field layers[1].sync: no earlier layer 'Top'"},
        {R"({"layers": [{"name": "Base", "stateMachine": {"defaultState": "A", "states": [{"name": "A"}]}},
                        {"name": "Echo", "sync": "Base", "stateMachine": {"defaultState": "A", "states": [{"name": "A"}]}}]})",
         "field layers[1].stateMachine: a synced layer plays the machine of the layer 'Base'"},
        {R"({"layers": [{"name": "Base", "motions": {"A": )" + Clip('A') + R"(}, "stateMachine": {"defaultState": "A", "states": [{"name": "A"}]}}]})",
         "field layers[0].motions: only a layer that syncs with another has motions of its own"},
        {R"({"layers": []})", "field layers: a list of at least one layer expected"},
        {R"({"layers": [{"name": "Base"}], "speed": 1})", "field speed: no such field"},
    };
    for (const auto& [text, problem] : bad)
    {
        SerializedFileBuilder file("controllercases.assets");
        std::string error;
        LogCapture quiet;
        // The text is printed on failure, since the loop alone would not tell which description
        // went wrong.
        EXPECT_EQ(BuildAnimatorControllerFromDescription(file, 1, "Case", text, kControllerTestClips, kControllerTestBehaviours, error), nullptr) << text;
        EXPECT_EQ(error, problem) << text;
        file.DestroyObjects();
    }
}

// A clip's animator curve that names no channel drives the parameter of its name: a controller
// playing it (a state's clip or a blend child) must declare that as a float parameter.
TEST(ControllerAssets, AClipsParameterCurveNeedsAFloatParameterOfThatName)
{
    ControllerAssetClasses();
    // A real clip object is needed, because the rule depends on the curves stored in the clip and
    // not on its path.
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    clip->SetName("Glow");
    // "RootT.x" is one of the channels and needs no parameter, so it must never turn up in a
    // message. "Glow" is not, so it asks for a parameter of that name.
    for (const char* attribute : {"RootT.x", "Glow"})
    {
        FloatCurve c;
        c.classID = ClassID(Animator);
        c.attribute = attribute;
        c.curve.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f, 0.0f, 0.0f));
        clip->GetFloatCurves().push_back(c);
    }
    const InstanceID glowID = clip->GetInstanceID();
    // Accepts any path. The Glow path leads to the clip made above; others get 100, an id for
    // which this test makes no clip.
    const ControllerClipLookup clips = [&](const std::string& path, InstanceID& id) {
        id = path == "Assets/Resources/Animations/Glow.anim.json" ? glowID : 100;
        return true;
    };
    const auto controller = [](const std::string& parameters, const std::string& motion) {
        return R"({"parameters": )" + parameters + R"(, "layers": [{"name": "Base", "stateMachine": {"defaultState": "A", "states": [{"name": "A", "motion": )" +
               motion + "}]}}]}";
    };
    const std::string glow = R"("Assets/Resources/Animations/Glow.anim.json")";
    // Glow is the second child, so a refusal must point at children[1]. The tree itself reads
    // Speed, which its cases therefore declare.
    const std::string tree = R"({"blendTree": "1D", "parameter": "Speed", "children": [{"motion": )" + Clip('A') + R"(, "threshold": 0}, {"motion": )" + glow +
                             R"(, "threshold": 1}]})";
    const std::string speed = R"({"name": "Speed", "type": "Float"})";
    // The first Glow is the clip's name and the second the curve's attribute; they happen to be
    // the same word here.
    const std::string drives = "the clip 'Glow' drives 'Glow', which is not a float parameter of this controller";
    // The parameter must exist and be a float: absent is refused, an int of the right name is
    // refused too, and a float passes both for a plain motion and inside a tree.
    const std::pair<std::string, std::string> cases[] = {
        {controller("[]", glow), "field layers[0].stateMachine.states[0].motion: " + drives},
        {controller(R"([{"name": "Glow", "type": "Int"}])", glow), "field layers[0].stateMachine.states[0].motion: " + drives},
        {controller("[" + speed + "]", tree), "field layers[0].stateMachine.states[0].motion.children[1].motion: " + drives},
        {controller(R"([{"name": "Glow", "type": "Float"}])", glow), ""},
        {controller("[" + speed + R"(, {"name": "Glow", "type": "Float"}])", tree), ""},
    };
    for (const auto& [text, problem] : cases)
    {
        SerializedFileBuilder file("controllercases.assets");
        std::string error;
        LogCapture quiet;
        AnimatorController* built = BuildAnimatorControllerFromDescription(file, 1, "Case", text, clips, kControllerTestBehaviours, error);
        // Ties the two results together: no controller exactly when a problem is expected.
        EXPECT_EQ(built == nullptr, !problem.empty()) << text;
        EXPECT_EQ(error, problem) << text;
        file.DestroyObjects();
    }
    // Made by the test and not through a builder, so it is destroyed by hand, after the last build
    // that looks it up.
    DestroyObject(clip);
}

// Goes through the whole data build instead of the controller compiler alone, to see how the
// file's path is put in front of the message.
TEST(ControllerAssets, TheBuilderNamesTheFileBeforeTheField)
{
    const std::string assets = NewTestFolder("controllers");
    // Each parent is listed ahead of its child, as mkdir does not create missing levels.
    for (const char* dir : {"/ProjectSettings", "/Scenes", "/Resources", "/Resources/Animators"})
        mkdir((assets + dir).c_str(), 0755);
    // A small set of managers and a single scene, so that the broken controller is what the build
    // reports.
    std::ofstream(assets + "/ProjectSettings/GlobalGameManagers.json") << R"({
      "PlayerSettings": {"productName": "Mini"},
      "InputManager": {}, "GraphicsSettings": {}, "QualitySettings": {}, "RuntimeInitializeOnLoadManager": {},
      "TagManager": {}, "BuildSettings": {"scenes": ["Assets/Scenes/One.scene"]}})";
    // The build settings name the scene without ".json", while the file on disk has it.
    std::ofstream(assets + "/Scenes/One.scene.json") << R"({"gameObjects": [{"m_Name": "Root"}]})";
    // Kept as a variable because the expected message starts with this exact path.
    const std::string controller = assets + "/Resources/Animators/Broken.controller.json";
    std::ofstream(controller) << R"({"layers": [{"name": "Base", "stateMachine": {"defaultState": "A",
                                   "states": [{"name": "A", "motion": "Assets/Resources/Animations/None.anim.json"}]}}]})";
    std::string error;
    LogCapture quiet;
    EXPECT_FALSE(BuildPlayerData({assets, NewTestFolder("controllers"), false}, error));
    // The part after the path has the form the compiler gives on its own: "field", the place in
    // the JSON, then the problem.
    EXPECT_EQ(error, controller + ": field layers[0].stateMachine.states[0].motion: unknown clip 'Assets/Resources/Animations/None.anim.json'");
}

// Uses the behaviour Game.StateLayerSwap in a full build, so its fields are judged by the builder
// and not by the test's own behaviour maker.
TEST(ControllerAssets, ALayerSwapNamingALayerTheBuildLacksIsRefusedByItsField)
{
    struct Case
    {
        const char* fields;
        const char* problem; // empty: built
    };
    // "Effects" is found in the list of layers written below. "Default" passes although entry 0 of
    // that list is blank. An empty name and a missing one get the same message.
    const Case cases[] = {
        {R"({"LayerName": "Effects"})", ""},
        {R"({"LayerName": "Default"})", ""},
        {R"({"LayerName": "Nope"})", "no layer 'Nope' in TagManager.layers"},
        {R"({"LayerName": ""})", "a layer name is needed"},
        {R"({})", "a layer name is needed"},
    };
    for (const Case& c : cases)
    {
        // A project is written anew for each case, because the controller file holds the fields
        // under test.
        const std::string assets = NewTestFolder("layerswap");
        for (const char* dir : {"/ProjectSettings", "/Scenes", "/Resources", "/Resources/Animators", "/Resources/Animations"})
            mkdir((assets + dir).c_str(), 0755);
        // The list begins with eight blank names, which puts Floors at index 8 and Effects at
        // index 9.
        std::ofstream(assets + "/ProjectSettings/GlobalGameManagers.json") << R"({
          "PlayerSettings": {"productName": "Mini"},
          "InputManager": {}, "GraphicsSettings": {}, "QualitySettings": {}, "RuntimeInitializeOnLoadManager": {},
          "TagManager": {"layers": ["", "", "", "", "", "", "", "", "Floors", "Effects"]},
          "BuildSettings": {"scenes": ["Assets/Scenes/One.scene"]}})";
        std::ofstream(assets + "/Scenes/One.scene.json") << R"({"gameObjects": [{"m_Name": "Root"}]})";
        const std::string controller = assets + "/Resources/Animators/Swap.controller.json";
        // The state has no motion, so no clip is needed and the behaviour's field is the only
        // thing that varies.
        std::ofstream(controller) << R"({"layers": [{"name": "Base", "stateMachine": {"defaultState": "A",
                                       "states": [{"name": "A", "behaviours": [{"class": "Game.StateLayerSwap", "fields": )" +
                                         std::string(c.fields) + "}]}]}}]}";
        std::string error;
        LogCapture quiet;
        const bool built = BuildPlayerData({assets, NewTestFolder("layerswap"), false}, error);
        // A first character of 0 marks an empty problem, the cases that must build. The error is
        // printed too, since an unexpected refusal says why.
        EXPECT_EQ(built, *c.problem == 0) << c.fields << ": " << error;
        if (*c.problem)
        {
            EXPECT_EQ(error, controller + ": field layers[0].stateMachine.states[0].behaviours[0].fields.LayerName: " + c.problem) << c.fields;
        }
    }
}

// The fighters' controller, compiled and stored as the controller fuzz target reads it (its first
// byte 0: the plain reader), so that the fuzzer starts from a whole machine of five states.
TEST(ControllerAssets, TheFightersControllerSeedsTheLoadFuzzTarget)
{
    ControllerAssetClasses();
    std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources/Animators/Fighter.controller.json");
    // Stops here if the file cannot be opened, rather than compiling an empty text and reporting a
    // JSON problem.
    ASSERT_TRUE(in.good());
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    InstanceID next = 100;
    // Hands out a new id at each call, even for a path seen before. That is enough here, where the
    // shape of the machine is checked and not its clips.
    const ControllerClipLookup anyClip = [&next](const std::string&, InstanceID& id) {
        id = next++;
        return true;
    };
    // Accepts whatever class and fields the controller names, so this test does not depend on
    // which scripts are present.
    const ControllerBehaviourMaker anyBehaviour = [](const std::string&, const std::string&, InstanceID& id, std::string&) {
        id = 900;
        return true;
    };
    SerializedFileBuilder file("controllerseed.assets");
    std::string error;
    AnimatorController* c = BuildAnimatorControllerFromDescription(file, 1, "Fighter", json, anyClip, anyBehaviour, error);
    ASSERT_NE(c, nullptr) << error;
    ASSERT_NE(c->GetControllerConstant(), nullptr);
    // The whole machine: one layer over one state machine holding Idle, Move, Hit, Death and the attack
    // machine's Attack, its two any-state transitions and the attack machine's selectors.
    const auto& constant = *c->GetControllerConstant();
    // The four selectors are an entry and an exit for each of the two machines. These counts
    // change when the controller's states or machines are edited, and have to be updated with it.
    EXPECT_EQ(constant.m_LayerCount, 1u);
    ASSERT_EQ(constant.m_StateMachineCount, 1u);
    EXPECT_EQ(constant.m_StateMachineArray[0]->m_StateConstantCount, 5u);
    EXPECT_EQ(constant.m_StateMachineArray[0]->m_AnyStateTransitionConstantCount, 2u);
    EXPECT_EQ(constant.m_StateMachineArray[0]->m_SelectorStateConstantCount, 4u);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*c, bytes);
    // Taken before the builder's objects are destroyed below, because the controller is gone after
    // that.
    const uint32_t size = c->GetControllerSize();
    file.DestroyObjects();
    // A rough lower bound, to catch a controller written without its constant.
    ASSERT_GT(bytes.size(), 256u);
    // Starts with the single byte 0 that picks the reader; the stored controller is appended
    // unchanged.
    std::vector<uint8_t> seed(1, 0);
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    // The seed is written to disk only when the variable names a file. An ordinary run does the
    // checks and leaves no file.
    if (const char* out = std::getenv("ORVAN_CONTROLLER_SEED_OUT"))
    {
        std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
        // Confirms that the file can be opened after the write, so a bad path fails the test
        // instead of passing unnoticed.
        ASSERT_TRUE(std::ifstream(out).good()) << out;
    }
    // Read back as the target reads it: the same constant.
    AnimatorController* back = CreateObjectFromCode<AnimatorController>();
    dynamic_array<uint8_t> stream(kMemTempAlloc);
    // Skips the leading byte, which is not part of the stored object; reading from the start would
    // shift all the fields by one.
    stream.assign(seed.begin() + 1, seed.end());
    ReadObjectFromVector(*back, stream);
    ASSERT_NE(back->GetControllerConstant(), nullptr);
    // An equal size and a constant that is present are what is compared here, not the contents
    // field by field.
    EXPECT_EQ(back->GetControllerSize(), size);
    // This controller was created directly and belongs to no builder, so the test destroys it
    // itself.
    DestroyObject(back);
}
