/*
 * Compiles a JSON description of an animator controller into an AnimatorController object of a
 * serialized file. The build function parses the text and hands it to a one-shot compiler, which
 * reads the parameters first, then the layers in listed order, then the parameter values and the
 * behaviour ranges. That order matters: motions, states and conditions look parameters up by name,
 * and a synced layer looks up a layer before it. Constants are made in a scratch allocator and
 * reach the controller's own memory by being written out and read back. Errors travel up as false
 * or null with a text that names the JSON field, and the first one ends the compile.
 */
#include "Tools/orvan-databuild/ControllerAssets.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Rozezaz/ValueNames.h"
#include "Runtime/Animation/Rozezaz/HumanTables.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
using namespace rozezaz::animation;
using namespace rozezaz::statemachine;
using rozezaz::memory::ChainedAllocator;

const char* const kControllerSuffix = ".controller.json";

// Gives the id alone. ControllerCompiler::Name gives the same id and also records the text in tos,
// so use that one where the text must be found again from the id.
uint32_t CtlHash(const std::string& text) { return ComputeCRC32(text.data(), text.size()); }
// Builds the field path shown in errors: base "layers[0]" and name "mask" give "layers[0].mask",
// while an empty base gives just "mask".
std::string CtlField(const std::string& base, const char* name) { return base.empty() ? std::string(name) : base + "." + name; }
std::string CtlIndex(const std::string& base, size_t i) { return base + "[" + std::to_string(i) + "]"; }

// A declared parameter. Its position among all parameters and its index within its kind are two
// different numbers; the default values are stored by the second.
struct CtlParameter
{
    std::string name;
    uint32_t type = kFloatType;
    uint32_t index = 0;   // within its kind's array
    // The default, held as a double for every kind (true is 1, false is 0) and converted back to
    // the kind's own type when Compile fills the default arrays.
    double value = 0;
};

// A state as the flattened machine of its layer holds it.
struct CtlState
{
    std::string name;
    // Dotted path from the layer's name down, such as "Base.Air.Jump"; its hash is the state's
    // full path id.
    std::string path;
    // Points into the parsed document, which therefore has to outlive the compile.
    const rapidjson::Value* json = nullptr;
    // Field path of this state's JSON, kept so that errors found after flattening still name the
    // nested place.
    std::string where;
};

// A state machine of a layer (the layer's own first, then the nested ones): its
// entry selector has the same index.
// Destinations from here on name a selector (the evaluation's convention).
constexpr uint32_t kCtlSelectorBase = 30000;

// The first entry is the layer's own machine, whose path is the layer's name. The name is the part
// of the path after its last dot.
struct CtlSubMachine
{
    std::string name;
    std::string path;
    const rapidjson::Value* json = nullptr;
    std::string where;
};

// One layer's machine tree as flat lists. Positions in these lists are the numbers the constants
// use: a state's index is its destination number, and a machine's index gives its entry and exit
// selectors. Reordering a list after Flatten would redirect transitions.
struct CtlMachine
{
    std::vector<CtlState> states;
    std::vector<CtlSubMachine> machines;
    // The transition's JSON with its field path, gathered from the layer's machine and its nested
    // ones alike.
    std::vector<std::pair<const rapidjson::Value*, std::string>> anyTransitions;
    std::string defaultPath;
};

// Holds the state of one compile. The public members are its results and count only once Compile
// has returned true; after a failure they may be half filled.
class ControllerCompiler
{
public:
    // Keeps references to the allocator and both callbacks, so all three must outlive the
    // compiler.
    ControllerCompiler(ChainedAllocator& alloc, const ControllerClipLookup& findClip, const ControllerBehaviourMaker& makeBehaviour)
        : m_Alloc(alloc), m_FindClip(findClip), m_MakeBehaviour(makeBehaviour)
    {
    }

    // Meant to run once per object: the lists and maps below only grow, and nothing clears them
    // between runs.
    bool Compile(const rapidjson::Document& doc, std::string& error);

    // Lives in the allocator passed to the constructor, so it is valid no longer than that
    // allocator.
    ControllerConstant* constant = nullptr;
    // Maps an id back to its text; filled by Name().
    AnimatorController::TOSMap tos;
    // A blend tree leaf refers to its clip by position in this list, so entries may be appended
    // but not moved.
    std::vector<PPtr<AnimationClip>> clips;
    // One entry for each behaviour the maker returned, in the order made. The indices in the
    // description point into this list.
    std::vector<PPtr<MonoBehaviour>> behaviours;
    StateMachineBehaviourVectorDescription description;

private:
    template <class T>
    T* New()
    {
        return m_Alloc.Construct<T>(8);
    }
    // Allocates n items and ties them to a count and an offset pointer of a constant. Used on an
    // array that already exists, it replaces the array without copying, so the caller must take
    // out the old items and count first, as the synced layers do.
    template <class T>
    T* NewArray(uint32_t& count, rozezaz::OffsetPtr<T>& data, size_t n, size_t alignment = 8)
    {
        count = static_cast<uint32_t>(n);
        // With no items the count is 0, the offset pointer stays as it was and the result is null.
        // Callers must not write through the result unless they know that n is above 0.
        if (n == 0)
            return nullptr;
        // The requested alignment is a minimum; a type that needs more gets its own.
        T* items = m_Alloc.ConstructArray<T>(n, std::max(alignment, alignof(T)));
        data = items;
        return items;
    }
    // Hashes a text and records the pair in tos, for names that have to be readable from their id
    // later.
    uint32_t Name(const std::string& text)
    {
        const uint32_t id = CtlHash(text);
        tos.emplace(id, core::string(text.c_str()));
        return id;
    }
    // Returns false in every case, so a bool method can return the call itself; methods that
    // return a pointer call it and then return null. The "field <path>: <reason>" form is also
    // what ReadBehaviours looks for in a maker's reason.
    bool Fail(std::string& error, const std::string& where, const std::string& what)
    {
        error = "field " + where + ": " + what;
        return false;
    }

    bool ReadParameters(const rapidjson::Document& doc, std::string& error);
    bool Flatten(const rapidjson::Value& machine, const std::string& prefix, const std::string& where, CtlMachine& out, std::string& error);
    bool BuildLayer(const rapidjson::Value& layer, size_t layerIndex, const std::string& where, std::string& error);
    BlendTreeConstant* BuildMotion(const rapidjson::Value& motion, const std::string& where, std::string& error);
    bool BuildState(const CtlMachine& machine, const CtlState& state, StateConstant& out, size_t layerIndex, std::string& error);
    bool BuildConditions(const rapidjson::Value& t, const std::string& where, float exitTime, uint32_t& count,
                         rozezaz::OffsetPtr<rozezaz::OffsetPtr<ConditionConstant>>& array, std::string& error);
    bool BuildExit(const CtlMachine& flat, size_t m, SelectorStateConstant& exit, std::string& error);
    bool ReadTransitionSettings(const rapidjson::Value& t, const std::string& where, TransitionConstant& transition, std::string& error);
    int32_t MachineOfPath(const CtlMachine& machine, const std::string& statePath) const;
    TransitionConstant* BuildTransition(const CtlMachine& machine, const rapidjson::Value& t, const std::string& where, bool anyState,
                                        const std::string& sourcePath, std::string& error);
    int32_t FindState(const CtlMachine& machine, const std::string& name) const;
    int32_t FindMachine(const CtlMachine& machine, const std::string& name) const;
    bool ReadBehaviours(const rapidjson::Value& owner, const std::string& where, uint32_t fullPathID, size_t layerIndex, std::string& error);
    const CtlParameter* FindParameter(const std::string& name) const;
    uint32_t ClipIndex(InstanceID id);
    bool CheckParameterCurves(InstanceID id, const std::string& where, std::string& error);
    bool ReadFloat(const rapidjson::Value& v, const char* key, float& out, const std::string& where, std::string& error);
    bool ReadBool(const rapidjson::Value& v, const char* key, bool& out, const std::string& where, std::string& error);

    ChainedAllocator& m_Alloc;
    const ControllerClipLookup& m_FindClip;
    const ControllerBehaviourMaker& m_MakeBehaviour;
    // In declared order. It is complete before the first layer is built and does not grow
    // afterwards, so pointers from FindParameter stay valid through the layers.
    std::vector<CtlParameter> m_Parameters;
    // Runs parallel to m_Flat: a layer with a machine of its own adds one entry to each, a synced
    // layer none. Within BuildLayer this list is one ahead, since m_Flat is filled at the end.
    std::vector<StateMachineConstant*> m_Machines;
    std::vector<CtlMachine> m_Flat;   // per state machine
    // Layer name to index in m_Machines. A synced layer maps to its source's machine. The keys
    // also serve to detect repeated layer names.
    std::map<std::string, size_t> m_LayerMachine;
    // Behaviour indices keyed by full path id and layer, from states and machines of all layers.
    // Order means nothing until Compile sorts the list.
    std::vector<std::pair<StateKey, std::vector<uint32_t>>> m_StateBehaviours;
};

// A missing key is no error: out keeps the value it had, which is how the defaults of the
// constants survive. A caller that requires the key has to test for it first.
bool ControllerCompiler::ReadFloat(const rapidjson::Value& v, const char* key, float& out, const std::string& where, std::string& error)
{
    if (!v.HasMember(key))
        return true;
    if (!v[key].IsNumber() || !std::isfinite(v[key].GetDouble()))
        return Fail(error, CtlField(where, key), "a finite number expected");
    out = v[key].GetFloat();
    return true;
}

// Missing keys leave out unchanged, as in ReadFloat. The numbers 0 and 1 are refused; only JSON
// true and false pass.
bool ControllerCompiler::ReadBool(const rapidjson::Value& v, const char* key, bool& out, const std::string& where, std::string& error)
{
    if (!v.HasMember(key))
        return true;
    if (!v[key].IsBool())
        return Fail(error, CtlField(where, key), "true or false expected");
    out = v[key].GetBool();
    return true;
}

// Exact, case-sensitive match; null when nothing has that name. The pointer goes into m_Parameters
// and would dangle if the list grew.
const CtlParameter* ControllerCompiler::FindParameter(const std::string& name) const
{
    for (const CtlParameter& p : m_Parameters)
        if (p.name == name)
            return &p;
    return nullptr;
}

// A clip's curve on the animator that is no channel drives the parameter of its name, which
// must be a float parameter of this controller.
bool ControllerCompiler::CheckParameterCurves(InstanceID id, const std::string& where, std::string& error)
{
    // An id that resolves to no animation clip passes unexamined, since there are no curves to
    // look at.
    auto* clip = dynamic_cast<AnimationClip*>(FindObjectByInstanceID(id));
    if (!clip)
        return true;
    for (const FloatCurve& c : clip->GetFloatCurves())
    {
        const std::string name(c.attribute.c_str(), c.attribute.size());
        // Curves on other classes and the muscle clip channels have targets of their own and need
        // no parameter.
        if (c.classID != ClassID(Animator) || rozezaz::FindMuscleClipChannel(AnimationNameHash(name)) >= 0)
            continue;
        // A curve named "Blend" passes with a Float parameter "Blend" and fails with an Int of
        // that name, or with none.
        const CtlParameter* p = FindParameter(name);
        if (!p || p->type != kFloatType)
            return Fail(error, where, "the clip '" + std::string(clip->GetName()) + "' drives '" + name + "', which is not a float parameter of this controller");
    }
    return true;
}

// Returns the clip's position in clips and appends it on first use. Motions naming A, B, A get 0,
// 1, 0, so a clip shared by several states is listed once.
uint32_t ControllerCompiler::ClipIndex(InstanceID id)
{
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].GetInstanceID() == id)
            return static_cast<uint32_t>(i);
    PPtr<AnimationClip> clip;
    clip.SetInstanceID(id);
    clips.push_back(clip);
    return static_cast<uint32_t>(clips.size() - 1);
}

// Fills m_Parameters from the optional "parameters" list and gives each entry its place among the
// values of its kind.
bool ControllerCompiler::ReadParameters(const rapidjson::Document& doc, std::string& error)
{
    if (!doc.HasMember("parameters"))
        return true;
    const rapidjson::Value& list = doc["parameters"];
    if (!list.IsArray())
        return Fail(error, "parameters", "a list expected");
    // Next free index of each kind, addressed by the kind's type code.
    uint32_t counts[10] = {};
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
    {
        const std::string where = CtlIndex("parameters", i);
        const rapidjson::Value& p = list[i];
        // An empty name is refused like a missing one.
        if (!p.IsObject() || !p.HasMember("name") || !p["name"].IsString() || !*p["name"].GetString())
            return Fail(error, CtlField(where, "name"), "a parameter names itself");
        CtlParameter parameter;
        parameter.name = p["name"].GetString();
        if (FindParameter(parameter.name))
            return Fail(error, CtlField(where, "name"), "'" + parameter.name + "' is declared twice");
        // A missing type, or one that is no text, becomes an empty string and ends in the error of
        // the last branch.
        const std::string type = p.HasMember("type") && p["type"].IsString() ? p["type"].GetString() : "";
        if (type == "Float")
            parameter.type = kFloatType;
        else if (type == "Int")
            parameter.type = kInt32Type;
        else if (type == "Bool")
            parameter.type = kBoolType;
        else if (type == "Trigger")
            parameter.type = kTriggerType;
        else
            return Fail(error, CtlField(where, "type"), "\"Float\", \"Int\", \"Bool\" or \"Trigger\" expected");
        if (p.HasMember("default"))
        {
            const rapidjson::Value& d = p["default"];
            const bool boolean = parameter.type == kBoolType || parameter.type == kTriggerType;
            // The conditional covers both sides of the "||": a Bool or Trigger needs true or
            // false, other kinds a finite number, and an Int also a value the parser holds as a
            // 32-bit integer. For an Int, 3 passes, while 3.0 and 1.5 do not.
            if (boolean ? !d.IsBool() : !(d.IsNumber() && std::isfinite(d.GetDouble())) || (parameter.type == kInt32Type && !d.IsInt()))
                return Fail(error, CtlField(where, "default"), "a value of the parameter's type expected");
            parameter.value = boolean ? (d.GetBool() ? 1 : 0) : d.GetDouble();
        }
        // Bools and triggers share the bool values.
        const uint32_t kind = parameter.type == kTriggerType ? kBoolType : parameter.type;
        // Bool "A", Float "B" and Trigger "C", in this order, get the indices 0, 0 and 1. Compile
        // counts the kinds in the same way to size the default arrays, and the two must agree.
        parameter.index = counts[kind]++;
        m_Parameters.push_back(parameter);
    }
    return true;
}

// Walks the machine tree depth first and appends to out. A machine is added before its nested ones
// and its states before theirs, so index 0 is the layer's machine and an outer machine precedes
// those inside it. BuildLayer relies on both. The prefix is the full path of the machine itself.
bool ControllerCompiler::Flatten(const rapidjson::Value& machine, const std::string& prefix, const std::string& where, CtlMachine& out,
                                 std::string& error)
{
    if (!machine.IsObject())
        return Fail(error, where, "a state machine object expected");
    const size_t dot = prefix.rfind('.');
    const std::string machineName = dot == std::string::npos ? prefix : prefix.substr(dot + 1);
    // Names must be unique in the whole layer, not just among siblings, because FindMachine
    // accepts the bare name and would otherwise find the first of two.
    for (const CtlSubMachine& other : out.machines)
        if (other.name == machineName)
            return Fail(error, CtlField(where, "name"), "the state machine '" + machineName + "' is declared twice");
    out.machines.push_back({machineName, prefix, &machine, where});
    if (machine.HasMember("states"))
    {
        const rapidjson::Value& states = machine["states"];
        if (!states.IsArray())
            return Fail(error, CtlField(where, "states"), "a list expected");
        for (rapidjson::SizeType i = 0; i < states.Size(); ++i)
        {
            const std::string at = CtlIndex(CtlField(where, "states"), i);
            if (!states[i].IsObject() || !states[i].HasMember("name") || !states[i]["name"].IsString() || !*states[i]["name"].GetString())
                return Fail(error, CtlField(at, "name"), "a state names itself");
            CtlState state;
            state.name = states[i]["name"].GetString();
            // Layer "Base", nested machine "Air" and state "Jump" give "Base.Air.Jump".
            state.path = prefix + "." + state.name;
            state.json = &states[i];
            state.where = at;
            // Two nested machines cannot each have a state "Idle": transitions may use the bare
            // name, which has to mean one state.
            for (const CtlState& other : out.states)
                if (other.path == state.path || other.name == state.name)
                    return Fail(error, CtlField(at, "name"), "the state '" + state.name + "' is declared twice");
            out.states.push_back(state);
        }
    }
    if (machine.HasMember("anyStateTransitions"))
    {
        const rapidjson::Value& any = machine["anyStateTransitions"];
        if (!any.IsArray())
            return Fail(error, CtlField(where, "anyStateTransitions"), "a list expected");
        // Any-state transitions of nested machines join the layer's single list, after those of
        // the machines around them.
        for (rapidjson::SizeType i = 0; i < any.Size(); ++i)
            out.anyTransitions.push_back({&any[i], CtlIndex(CtlField(where, "anyStateTransitions"), i)});
    }
    if (machine.HasMember("stateMachines"))
    {
        const rapidjson::Value& subs = machine["stateMachines"];
        if (!subs.IsArray())
            return Fail(error, CtlField(where, "stateMachines"), "a list expected");
        for (rapidjson::SizeType i = 0; i < subs.Size(); ++i)
        {
            const std::string at = CtlIndex(CtlField(where, "stateMachines"), i);
            if (!subs[i].IsObject() || !subs[i].HasMember("name") || !subs[i]["name"].IsString())
                return Fail(error, CtlField(at, "name"), "a state machine names itself");
            // The recursion passes the nested machine's full path as prefix and the same out, so
            // everything ends up in one set of lists.
            if (!Flatten(subs[i], prefix + "." + subs[i]["name"].GetString(), at, out, error))
                return false;
        }
    }
    return true;
}

// Accepts the bare name or the full path and gives the index in machines, -1 if there is none.
// Adding kCtlSelectorBase to the index gives the machine's entry selector.
int32_t ControllerCompiler::FindMachine(const CtlMachine& machine, const std::string& name) const
{
    for (size_t i = 0; i < machine.machines.size(); ++i)
        if (machine.machines[i].name == name || machine.machines[i].path == name)
            return static_cast<int32_t>(i);
    return -1;
}

// The machine a state (or machine) path lies in: the one whose path is its prefix.
int32_t ControllerCompiler::MachineOfPath(const CtlMachine& machine, const std::string& statePath) const
{
    const size_t dot = statePath.rfind('.');
    // "Base.Air.Jump" and "Base.Air" have the owners "Base.Air" and "Base". A path without a dot
    // has an empty owner, which no machine path equals unless it is empty itself.
    const std::string owner = dot == std::string::npos ? std::string() : statePath.substr(0, dot);
    for (size_t i = 0; i < machine.machines.size(); ++i)
        if (machine.machines[i].path == owner)
            return static_cast<int32_t>(i);
    return -1;
}

// A machine's exit: its "exitTransitions" in order (to a state, or a machine through its entry),
// then on to the entry of the machine holding it (the layer's own machine re-enters itself).
bool ControllerCompiler::BuildExit(const CtlMachine& flat, size_t m, SelectorStateConstant& exit, std::string& error)
{
    const CtlSubMachine& sub = flat.machines[m];
    exit.m_FullPathID = CtlHash(sub.path);
    exit.m_IsEntry = false;
    const rapidjson::Value* list = sub.json->HasMember("exitTransitions") ? &(*sub.json)["exitTransitions"] : nullptr;
    const std::string where = CtlField(sub.where, "exitTransitions");
    // Index 0 is the layer's own machine. It is refused even an empty "exitTransitions" list,
    // since it has nothing to leave to.
    if (list && (!list->IsArray() || m == 0))
        return Fail(error, where, m == 0 ? "the layer's own machine has no machine around it to leave to" : "a list expected");
    const size_t n = list ? list->Size() : 0;
    // One slot more than listed, for the unconditional way out added at the end. An exit therefore
    // has at least one transition.
    rozezaz::OffsetPtr<SelectorTransitionConstant>* out = NewArray(exit.m_TransitionConstantCount, exit.m_TransitionConstantArray, n + 1);
    for (size_t i = 0; i < n; ++i)
    {
        const rapidjson::Value& t = (*list)[rapidjson::SizeType(i)];
        const std::string at = CtlIndex(where, i);
        const std::string to = t.IsObject() && t.HasMember("to") && t["to"].IsString() ? t["to"].GetString() : "";
        const int32_t state = FindState(flat, to);
        // States are tried first, so a state hides a machine of the same name.
        const int32_t machine = state < 0 ? FindMachine(flat, to) : -1;
        // A machine can be a destination only if it names a default state itself.
        if (state < 0 && (machine < 0 || !flat.machines[size_t(machine)].json->HasMember("defaultState")))
            return Fail(error, CtlField(at, "to"), "unknown destination state '" + to + "'");
        // Only a destination and conditions have a meaning here, so a field such as "duration" is
        // an error instead of being silently dropped.
        for (const auto& member : t.GetObject())
            if (std::string(member.name.GetString()) != "to" && std::string(member.name.GetString()) != "conditions")
                return Fail(error, CtlField(at, member.name.GetString()), "no such field");
        SelectorTransitionConstant* st = New<SelectorTransitionConstant>();
        // A state is stored as its plain index, a machine as the base plus its index: state 2
        // gives 2, machine 2 gives 30002.
        st->m_Destination = state >= 0 ? static_cast<uint32_t>(state) : kCtlSelectorBase + static_cast<uint32_t>(machine);
        // Selector transitions have no exit time, so their conditions get 0.
        if (!BuildConditions(t, at, 0.0f, st->m_ConditionConstantCount, st->m_ConditionConstantArray, error))
            return false;
        out[i] = st;
    }
    SelectorTransitionConstant* around = New<SelectorTransitionConstant>();
    const int32_t parent = m == 0 ? 0 : MachineOfPath(flat, sub.path);
    // For "Base.Air" inside "Base" the parent has index 0, so the fallback goes to 30000, the
    // entry of "Base".
    around->m_Destination = kCtlSelectorBase + static_cast<uint32_t>(parent < 0 ? 0 : parent);
    out[n] = around;
    return true;
}

// Accepts the bare name or the full path; -1 if unknown. The index is the state's position in the
// machine constant and, unchanged, its destination number in transitions.
int32_t ControllerCompiler::FindState(const CtlMachine& machine, const std::string& name) const
{
    for (size_t i = 0; i < machine.states.size(); ++i)
        if (machine.states[i].name == name || machine.states[i].path == name)
            return static_cast<int32_t>(i);
    return -1;
}

// Turns a motion into a blend tree constant, or returns null with error set. A text becomes a tree
// of one leaf; an object becomes a root and one leaf per child. Children name clips, so trees do
// not nest.
BlendTreeConstant* ControllerCompiler::BuildMotion(const rapidjson::Value& motion, const std::string& where, std::string& error)
{
    BlendTreeConstant* tree = New<BlendTreeConstant>();
    if (motion.IsString())
    {
        InstanceID id = 0;
        if (!m_FindClip(motion.GetString(), id))
        {
            Fail(error, where, std::string("unknown clip '") + motion.GetString() + "'");
            return nullptr;
        }
        if (!CheckParameterCurves(id, where, error))
            return nullptr;
        rozezaz::OffsetPtr<BlendTreeNodeConstant>* nodes = NewArray(tree->m_NodeCount, tree->m_NodeArray, 1);
        BlendTreeNodeConstant* leaf = New<BlendTreeNodeConstant>();
        // Leaves store the position in clips, not the instance id, so the clip list and the trees
        // belong together.
        leaf->m_ClipID = ClipIndex(id);
        leaf->m_Duration = 1.0f;
        nodes[0] = leaf;
        return tree;
    }
    if (!motion.IsObject() || !motion.HasMember("blendTree") || !motion["blendTree"].IsString())
    {
        Fail(error, where, "a clip path or a blend tree expected");
        return nullptr;
    }
    const std::string kind = motion["blendTree"].GetString();
    // The position in this table is the stored blend type, and the tests on type below depend on
    // the order: 0 is 1D, 1 to 3 take two parameters and positions, 4 is Direct.
    static const char* const kKinds[] = {"1D", "SimpleDirectional2D", "FreeformDirectional2D", "FreeformCartesian2D", "Direct"};
    // One past the last kind, meaning not found.
    uint32_t type = 5;
    for (uint32_t k = 0; k < 5; ++k)
        if (kind == kKinds[k])
            type = k;
    if (type == 5)
    {
        Fail(error, CtlField(where, "blendTree"), "\"1D\", \"SimpleDirectional2D\", \"FreeformDirectional2D\", \"FreeformCartesian2D\" or \"Direct\" expected");
        return nullptr;
    }
    // Resolves a blend parameter named by the tree to its id. The parameter must be declared and
    // be a Float. The error is already set when this returns false.
    auto floatParameter = [&](const char* key, uint32_t& id) {
        if (!motion.HasMember(key) || !motion[key].IsString())
            return Fail(error, CtlField(where, key), "the blend parameter is named");
        const CtlParameter* p = FindParameter(motion[key].GetString());
        if (!p)
            return Fail(error, CtlField(where, key), std::string("the parameter '") + motion[key].GetString() + "' is not declared");
        if (p->type != kFloatType)
            return Fail(error, CtlField(where, key), "a blend parameter is a Float");
        id = CtlHash(p->name);
        return true;
    };
    const rapidjson::Value* children = motion.HasMember("children") ? &motion["children"] : nullptr;
    // A tree needs at least one child, which also means the arrays of n items below are never
    // null.
    if (!children || !children->IsArray() || children->Empty())
    {
        Fail(error, CtlField(where, "children"), "a list of children expected");
        return nullptr;
    }
    const uint32_t n = children->Size();
    // Node 0 is the root and child i is node i + 1, hence n + 1 nodes and child indices that start
    // at 1.
    rozezaz::OffsetPtr<BlendTreeNodeConstant>* nodes = NewArray(tree->m_NodeCount, tree->m_NodeArray, n + 1);
    BlendTreeNodeConstant* root = New<BlendTreeNodeConstant>();
    root->m_BlendType = type;
    nodes[0] = root;
    uint32_t* indices = NewArray(root->m_ChildCount, root->m_ChildIndices, n, 4);
    // A Direct tree has no parameter at its root; there every child names its own.
    if (type != 4 && !floatParameter("parameter", root->m_BlendEventID))
        return nullptr;
    if (type >= 1 && type <= 3 && !floatParameter("parameterY", root->m_BlendEventYID))
        return nullptr;
    // One of these three lists is filled, depending on the kind, and copied into the tree's data
    // after the loop.
    std::vector<float> thresholds;
    std::vector<rozezaz::math::float2> positions;
    std::vector<uint32_t> direct;
    for (uint32_t i = 0; i < n; ++i)
    {
        const std::string at = CtlIndex(CtlField(where, "children"), i);
        const rapidjson::Value& child = (*children)[i];
        if (!child.IsObject() || !child.HasMember("motion") || !child["motion"].IsString())
        {
            Fail(error, CtlField(at, "motion"), "a child names its clip");
            return nullptr;
        }
        InstanceID id = 0;
        if (!m_FindClip(child["motion"].GetString(), id))
        {
            Fail(error, CtlField(at, "motion"), std::string("unknown clip '") + child["motion"].GetString() + "'");
            return nullptr;
        }
        if (!CheckParameterCurves(id, CtlField(at, "motion"), error))
            return nullptr;
        BlendTreeNodeConstant* leaf = New<BlendTreeNodeConstant>();
        leaf->m_ClipID = ClipIndex(id);
        leaf->m_Duration = 1.0f;
        nodes[i + 1] = leaf;
        indices[i] = i + 1;
        if (type == 0)
        {
            float t = 0;
            // Tested here because ReadFloat would accept the missing key and leave the threshold
            // at 0.
            if (!child.HasMember("threshold"))
            {
                Fail(error, CtlField(at, "threshold"), "a 1D child has a threshold");
                return nullptr;
            }
            if (!ReadFloat(child, "threshold", t, at, error))
                return nullptr;
            // Strictly increasing: 0, 0.5, 1 passes, while 0, 0.5, 0.5 fails at the third child.
            if (!thresholds.empty() && !(t > thresholds.back()))
            {
                Fail(error, CtlField(at, "threshold"), "thresholds must increase");
                return nullptr;
            }
            thresholds.push_back(t);
        }
        else if (type <= 3)
        {
            const rapidjson::Value* p = child.HasMember("position") ? &child["position"] : nullptr;
            // The order of the tests counts: the elements may be read only once this is known to
            // be an array of two.
            if (!p || !p->IsArray() || p->Size() != 2 || !(*p)[0].IsNumber() || !(*p)[1].IsNumber() || !std::isfinite((*p)[0].GetDouble()) ||
                !std::isfinite((*p)[1].GetDouble()))
            {
                Fail(error, CtlField(at, "position"), "[x, y] expected");
                return nullptr;
            }
            positions.push_back(rozezaz::math::float2{(*p)[0].GetFloat(), (*p)[1].GetFloat()});
        }
        else
        {
            uint32_t id2 = 0;
            if (!child.HasMember("parameter") || !child["parameter"].IsString())
            {
                Fail(error, CtlField(at, "parameter"), "a direct child names its weight parameter");
                return nullptr;
            }
            // The weight parameter of a Direct child must be a declared Float, like the blend
            // parameters of the other kinds.
            const CtlParameter* p = FindParameter(child["parameter"].GetString());
            if (!p || p->type != kFloatType)
            {
                Fail(error, CtlField(at, "parameter"), std::string("'") + child["parameter"].GetString() + "' is not a declared Float parameter");
                return nullptr;
            }
            id2 = CtlHash(p->name);
            direct.push_back(id2);
        }
    }
    if (type == 0)
    {
        Blend1dDataConstant* d = New<Blend1dDataConstant>();
        float* t = NewArray(d->m_ChildCount, d->m_ChildThresholdArray, n, 4);
        std::copy(thresholds.begin(), thresholds.end(), t);
        root->m_Blend1dData = d;
    }
    else if (type <= 3)
    {
        Blend2dDataConstant* d = New<Blend2dDataConstant>();
        std::copy(positions.begin(), positions.end(), NewArray(d->m_ChildPositionCount, d->m_ChildPositionArray, n, 4));
        float* magnitude = NewArray(d->m_ChildMagnitudeCount, d->m_ChildMagnitudeArray, n, 4);
        for (uint32_t i = 0; i < n; ++i)
            magnitude[i] = std::sqrt(positions[i].x * positions[i].x + positions[i].y * positions[i].y);
        // Only the two freeform kinds get the pair tables; SimpleDirectional2D has positions and
        // magnitudes alone.
        if (type >= 2)
        {
            // Pair tables: the entry of child i and its neighbour j (at j * n + i) holds the vector
            // to j and the inverse of its squared length.
            rozezaz::math::float2* pairs = NewArray(d->m_ChildPairVectorCount, d->m_ChildPairVectorArray, size_t(n) * n, 4);
            float* inverse = NewArray(d->m_ChildPairAvgMagInvCount, d->m_ChildPairAvgMagInvArray, size_t(n) * n, 4);
            MotionNeighborList* neighbours = NewArray(d->m_ChildNeighborListCount, d->m_ChildNeighborListArray, n);
            for (uint32_t i = 0; i < n; ++i)
            {
                // A single child has no neighbours. The list is then null, which is why the write
                // below tests it.
                uint32_t* list = NewArray(neighbours[i].m_NeighborCount, neighbours[i].m_NeighborArray, n - 1, 4);
                uint32_t k = 0;
                for (uint32_t j = 0; j < n; ++j)
                {
                    const rozezaz::math::float2 v{positions[j].x - positions[i].x, positions[j].y - positions[i].y};
                    const float lengthSquared = v.x * v.x + v.y * v.y;
                    // With children at (0, 0) and (2, 0), the entry for i = 0 and j = 1 is at 1 *
                    // 2 + 0 = 2 and holds the vector (2, 0) and the inverse 0.25.
                    // FreeformCartesianChildWeight reads the tables with the same formula.
                    pairs[j * n + i] = v;
                    // The squared length is 0 for a child paired with itself or with one at the
                    // same position; 0 is stored there instead of dividing by it.
                    inverse[j * n + i] = lengthSquared > 0 ? 1.0f / lengthSquared : 0.0f;
                    if (j != i && list)
                        list[k++] = j;
                }
            }
        }
        root->m_Blend2dData = d;
    }
    else
    {
        BlendDirectDataConstant* d = New<BlendDirectDataConstant>();
        std::copy(direct.begin(), direct.end(), NewArray(d->m_ChildBlendEventIDCount, d->m_ChildBlendEventIDArray, n, 4));
        root->m_BlendDirectData = d;
    }
    return tree;
}

// Builds one transition of a state, or of the any-state list when anyState is set and sourcePath
// is empty. The destination is tried as a state, then as a machine, then as the word "Exit", so a
// state or machine named "Exit" takes precedence over leaving.
TransitionConstant* ControllerCompiler::BuildTransition(const CtlMachine& machine, const rapidjson::Value& t, const std::string& where, bool anyState,
                                                       const std::string& sourcePath, std::string& error)
{
    if (!t.IsObject() || !t.HasMember("to") || !t["to"].IsString())
    {
        Fail(error, CtlField(where, "to"), "a transition names its destination state");
        return nullptr;
    }
    const std::string to = t["to"].GetString();
    const int32_t destination = FindState(machine, to);
    // A state machine as destination: its entry selector, which leads to its default state.
    const int32_t subMachine = destination < 0 ? FindMachine(machine, to) : -1;
    // "Exit" leaves the source's machine through its exit selector (after the entries).
    const int32_t exitOf = destination < 0 && subMachine < 0 && to == "Exit" && !anyState ? MachineOfPath(machine, sourcePath) : -1;
    if (exitOf >= 0)
    {
        TransitionConstant* out = New<TransitionConstant>();
        // Exit selectors follow all entry selectors. With three machines, leaving machine 1 gives
        // 30000 + 3 + 1 = 30004. This must match the order in which BuildLayer fills the selector
        // array.
        out->m_DestinationState = kCtlSelectorBase + static_cast<uint32_t>(machine.machines.size() + size_t(exitOf));
        out->m_FullPathID = CtlHash(sourcePath);
        out->m_ID = CtlHash(sourcePath + " -> " + machine.machines[size_t(exitOf)].path + ".Exit");
        // The optional name becomes the user id and is recorded in tos; an unnamed transition has
        // 0.
        out->m_UserID = t.HasMember("name") && t["name"].IsString() ? Name(t["name"].GetString()) : 0;
        // Settings come before conditions because the exit time read there is passed on by value
        // to be copied into each condition.
        if (!ReadTransitionSettings(t, where, *out, error) || !BuildConditions(t, where, out->m_ExitTime, out->m_ConditionConstantCount, out->m_ConditionConstantArray, error))
            return nullptr;
        return out;
    }
    // An any-state transition to "Exit" also ends here, unless something bears that name: it has
    // no source machine to leave.
    if (destination < 0 && subMachine < 0)
    {
        Fail(error, CtlField(where, "to"), "unknown destination state '" + to + "'");
        return nullptr;
    }
    if (subMachine >= 0 && !machine.machines[size_t(subMachine)].json->HasMember("defaultState"))
    {
        Fail(error, CtlField(where, "to"), "the state machine '" + to + "' has no default state");
        return nullptr;
    }
    TransitionConstant* out = New<TransitionConstant>();
    // The same numbering as in BuildExit: a plain index for a state, the base plus the index for a
    // machine's entry.
    out->m_DestinationState = destination >= 0 ? static_cast<uint32_t>(destination) : kCtlSelectorBase + static_cast<uint32_t>(subMachine);
    out->m_FullPathID = anyState ? 0 : CtlHash(sourcePath);
    const std::string& toPath = destination >= 0 ? machine.states[size_t(destination)].path : machine.machines[size_t(subMachine)].path;
    // The id hashes a text such as "Base.Idle -> Base.Run", with "AnyState" as the source of
    // any-state transitions. Only the id is kept; the text does not go into tos.
    out->m_ID = CtlHash((anyState ? std::string("AnyState") : sourcePath) + " -> " + toPath);
    out->m_UserID = t.HasMember("name") && t["name"].IsString() ? Name(t["name"].GetString()) : 0;
    if (!ReadTransitionSettings(t, where, *out, error))
        return nullptr;
    if (!BuildConditions(t, where, out->m_ExitTime, out->m_ConditionConstantCount, out->m_ConditionConstantArray, error))
        return nullptr;
    return out;
}

// Reads the optional settings of both exits and ordinary transitions. A missing key keeps the
// value the constant was constructed with, and reading stops at the first field of a wrong type.
bool ControllerCompiler::ReadTransitionSettings(const rapidjson::Value& t, const std::string& where, TransitionConstant& transition, std::string& error)
{
    TransitionConstant* out = &transition;
    if (!ReadFloat(t, "duration", out->m_TransitionDuration, where, error) || !ReadFloat(t, "offset", out->m_TransitionOffset, where, error) ||
        !ReadFloat(t, "exitTime", out->m_ExitTime, where, error) || !ReadBool(t, "hasExitTime", out->m_HasExitTime, where, error) ||
        !ReadBool(t, "fixedDuration", out->m_HasFixedDuration, where, error) ||
        !ReadBool(t, "orderedInterruption", out->m_OrderedInterruption, where, error) ||
        !ReadBool(t, "canTransitionToSelf", out->m_CanTransitionToSelf, where, error))
        return false;
    if (t.HasMember("interruption"))
    {
        // The position in the table is the stored value, so "SourceThenDestination" gives 3.
        // Reordering the table would change what is written.
        static const char* const kSources[] = {"None", "Source", "Destination", "SourceThenDestination", "DestinationThenSource"};
        const std::string source = t["interruption"].IsString() ? t["interruption"].GetString() : "";
        int32_t found = -1;
        for (int32_t k = 0; k < 5; ++k)
            if (source == kSources[k])
                found = k;
        if (found < 0)
        {
            Fail(error, CtlField(where, "interruption"), "\"None\", \"Source\", \"Destination\", \"SourceThenDestination\" or \"DestinationThenSource\" expected");
            return false;
        }
        out->m_InterruptionSource = found;
    }
    return true;
}

// Shared by state transitions and the selector transitions of exits. Without "conditions" the
// count is 0, which is valid. The exit time is a parameter because only state transitions have
// one.
bool ControllerCompiler::BuildConditions(const rapidjson::Value& t, const std::string& where, float exitTime, uint32_t& count,
                                         rozezaz::OffsetPtr<rozezaz::OffsetPtr<ConditionConstant>>& array, std::string& error)
{
    const rapidjson::Value* conditions = t.HasMember("conditions") ? &t["conditions"] : nullptr;
    if (conditions && !conditions->IsArray())
    {
        Fail(error, CtlField(where, "conditions"), "a list expected");
        return false;
    }
    const size_t n = conditions ? conditions->Size() : 0;
    rozezaz::OffsetPtr<ConditionConstant>* list = NewArray(count, array, n);
    for (size_t i = 0; i < n; ++i)
    {
        const std::string at = CtlIndex(CtlField(where, "conditions"), i);
        const rapidjson::Value& c = (*conditions)[rapidjson::SizeType(i)];
        if (!c.IsObject() || !c.HasMember("parameter") || !c["parameter"].IsString())
        {
            Fail(error, CtlField(at, "parameter"), "a condition names its parameter");
            return false;
        }
        const CtlParameter* p = FindParameter(c["parameter"].GetString());
        if (!p)
        {
            Fail(error, CtlField(at, "parameter"), std::string("the parameter '") + c["parameter"].GetString() + "' is not declared");
            return false;
        }
        static const char* const kModes[] = {"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"};
        // Parallel to kModes: entry k is the code stored for name k.
        static const uint32_t kCodes[] = {kConditionIf, kConditionIfNot, kConditionGreater, kConditionLess, kConditionEquals, kConditionNotEqual};
        const std::string mode = c.HasMember("mode") && c["mode"].IsString() ? c["mode"].GetString() : "";
        int32_t m = -1;
        for (int32_t k = 0; k < 6; ++k)
            if (mode == kModes[k])
                m = k;
        if (m < 0)
        {
            Fail(error, CtlField(at, "mode"), "\"If\", \"IfNot\", \"Greater\", \"Less\", \"Equals\" or \"NotEqual\" expected");
            return false;
        }
        const bool boolean = p->type == kBoolType || p->type == kTriggerType;
        // "If" and "IfNot" (0, 1) need a Bool or Trigger, "Greater" and "Less" (2, 3) a Float or
        // Int, and "Equals" and "NotEqual" (4, 5) an Int. "Equals" on a Float is therefore an
        // error.
        const bool fits = m < 2 ? boolean : m < 4 ? (p->type == kFloatType || p->type == kInt32Type) : p->type == kInt32Type;
        if (!fits)
        {
            Fail(error, CtlField(at, "mode"), "\"" + mode + "\" does not fit the parameter '" + p->name + "'");
            return false;
        }
        ConditionConstant* condition = m_Alloc.Construct<ConditionConstant>(4);
        condition->m_ConditionMode = kCodes[m];
        // The same hash that Compile stores for the parameter in the values list, which is what
        // ties the condition to it.
        condition->m_EventID = CtlHash(p->name);
        // Optional for every mode; if it is missing, the threshold keeps its constructed value.
        if (!ReadFloat(c, "threshold", condition->m_EventThreshold, at, error))
            return false;
        condition->m_ExitTime = exitTime;
        list[i] = condition;
    }
    return true;
}

// Fills one state constant from its JSON. The flattened machine has to be complete by now, so that
// a transition can name a state or machine that comes later in the description.
bool ControllerCompiler::BuildState(const CtlMachine& machine, const CtlState& state, StateConstant& out, size_t layerIndex, std::string& error)
{
    const rapidjson::Value& s = *state.json;
    out.m_NameID = Name(state.name);
    out.m_PathID = Name(state.path);
    // Set before the behaviours are read at the end, which are keyed by this id.
    out.m_FullPathID = out.m_PathID;
    if (s.HasMember("tag"))
    {
        if (!s["tag"].IsString())
            return Fail(error, CtlField(state.where, "tag"), "a text expected");
        // An empty tag counts as no tag: the id is 0 and no text is recorded.
        out.m_TagID = *s["tag"].GetString() ? Name(s["tag"].GetString()) : 0;
    }
    if (s.HasMember("speedParameter"))
    {
        // A value that is no text gives null here and so shares the error for an undeclared
        // parameter.
        const CtlParameter* p = s["speedParameter"].IsString() ? FindParameter(s["speedParameter"].GetString()) : nullptr;
        if (!p || p->type != kFloatType)
            return Fail(error, CtlField(state.where, "speedParameter"), "a declared Float parameter expected");
        out.m_SpeedParamID = CtlHash(p->name);
    }
    if (s.HasMember("mirrorParameter"))
    {
        const CtlParameter* p = s["mirrorParameter"].IsString() ? FindParameter(s["mirrorParameter"].GetString()) : nullptr;
        // A Trigger does not do, although it shares the bool values.
        if (!p || p->type != kBoolType)
            return Fail(error, CtlField(state.where, "mirrorParameter"), "a declared Bool parameter expected");
        out.m_MirrorParamID = CtlHash(p->name);
    }
    if (s.HasMember("cycleOffsetParameter"))
    {
        const CtlParameter* p = s["cycleOffsetParameter"].IsString() ? FindParameter(s["cycleOffsetParameter"].GetString()) : nullptr;
        if (!p || p->type != kFloatType)
            return Fail(error, CtlField(state.where, "cycleOffsetParameter"), "a declared Float parameter expected");
        out.m_CycleOffsetParamID = CtlHash(p->name);
    }
    // Foot IK pulls the feet onto the clip's foot goals: only a state that asks for it (a clip without goals has none).
    out.m_IKOnFeet = false;
    if (!ReadBool(s, "mirror", out.m_Mirror, state.where, error) || !ReadFloat(s, "cycleOffset", out.m_CycleOffset, state.where, error))
        return false;
    // Both ends are allowed. The test also covers the constructed value when the description gives
    // none.
    if (!(out.m_CycleOffset >= 0.0f && out.m_CycleOffset <= 1.0f))
        return Fail(error, CtlField(state.where, "cycleOffset"), "a fraction of the cycle from 0 to 1 expected");
    if (!ReadFloat(s, "speed", out.m_Speed, state.where, error) || !ReadBool(s, "writeDefaults", out.m_WriteDefaultValues, state.where, error) ||
        !ReadBool(s, "loop", out.m_Loop, state.where, error) || !ReadBool(s, "footIK", out.m_IKOnFeet, state.where, error))
        return false;
    if (s.HasMember("motion"))
    {
        BlendTreeConstant* tree = BuildMotion(s["motion"], CtlField(state.where, "motion"), error);
        if (!tree)
            return false;
        // The state's first tree and its index 0, for motion set 0, the set of the layer that owns
        // the machine. Layers synced with it append theirs later.
        NewArray(out.m_BlendTreeCount, out.m_BlendTreeConstantArray, 1)[0] = tree;
        NewArray(out.m_BlendTreeConstantIndexCount, out.m_BlendTreeConstantIndexArray, 1, 4)[0] = 0;
    }
    const rapidjson::Value* transitions = s.HasMember("transitions") ? &s["transitions"] : nullptr;
    if (transitions && !transitions->IsArray())
        return Fail(error, CtlField(state.where, "transitions"), "a list expected");
    const size_t count = transitions ? transitions->Size() : 0;
    rozezaz::OffsetPtr<TransitionConstant>* list = NewArray(out.m_TransitionConstantCount, out.m_TransitionConstantArray, count);
    for (size_t i = 0; i < count; ++i)
    {
        // Listed order is kept in the constant.
        TransitionConstant* t =
            BuildTransition(machine, (*transitions)[rapidjson::SizeType(i)], CtlIndex(CtlField(state.where, "transitions"), i), false, state.path, error);
        if (!t)
            return false;
        list[i] = t;
    }
    return ReadBehaviours(s, state.where, out.m_FullPathID, layerIndex, error);
}

// The behaviours of a state or a state machine, keyed by its full path id and layer.
bool ControllerCompiler::ReadBehaviours(const rapidjson::Value& owner, const std::string& where, uint32_t fullPathID, size_t layerIndex, std::string& error)
{
    if (owner.HasMember("behaviours"))
    {
        const rapidjson::Value& b = owner["behaviours"];
        if (!b.IsArray())
            return Fail(error, CtlField(where, "behaviours"), "a list of class names expected");
        std::vector<uint32_t> indices;
        for (rapidjson::SizeType i = 0; i < b.Size(); ++i)
        {
            const std::string at = CtlIndex(CtlField(where, "behaviours"), i);
            // An entry is either a class name or an object with "class" and optional "fields".
            // Without fields the maker gets an empty JSON object.
            std::string className, fields = "{}";
            if (b[i].IsObject())
            {
                // Unknown keys are refused, so a misspelt "fields" does not pass unnoticed.
                for (const auto& m : b[i].GetObject())
                    if (std::string(m.name.GetString()) != "class" && std::string(m.name.GetString()) != "fields")
                        return Fail(error, CtlField(at, m.name.GetString()), "no such field");
                if (!b[i].HasMember("class") || !b[i]["class"].IsString())
                    return Fail(error, CtlField(at, "class"), "a class name expected");
                className = b[i]["class"].GetString();
                if (b[i].HasMember("fields"))
                {
                    if (!b[i]["fields"].IsObject())
                        return Fail(error, CtlField(at, "fields"), "an object of field values expected");
                    // The maker takes the field values as text, so the object is written back out
                    // as JSON.
                    rapidjson::StringBuffer text;
                    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
                    b[i]["fields"].Accept(writer);
                    fields = text.GetString();
                }
            }
            else if (b[i].IsString())
                className = b[i].GetString();
            else
                return Fail(error, at, "a class name expected");
            InstanceID id = 0;
            std::string reason;
            // Called once per entry, so a class listed twice is made twice.
            if (!m_MakeBehaviour(className, fields, id, reason))
            {
                // A refused field is named under the behaviour's fields.
                const std::string fieldPrefix = "field ";
                if (reason.compare(0, fieldPrefix.size(), fieldPrefix) == 0)
                {
                    // The maker knows only its own fields, so the outer path is put in front: with
                    // "at" ending in "behaviours[0]", its reason "field speed: ..." becomes "field
                    // ...behaviours[0].fields.speed: ...".
                    error = fieldPrefix + CtlField(at, "fields") + "." + reason.substr(fieldPrefix.size());
                    return false;
                }
                return Fail(error, at, reason);
            }
            PPtr<MonoBehaviour> behaviour;
            behaviour.SetInstanceID(id);
            // Taken before the push, so that it is the position of the new behaviour.
            indices.push_back(static_cast<uint32_t>(behaviours.size()));
            behaviours.push_back(behaviour);
        }
        // An empty list adds no entry, so each stored range has at least one behaviour.
        if (!indices.empty())
        {
            StateKey key;
            key.m_StateID = fullPathID;
            key.m_LayerIndex = static_cast<int32_t>(layerIndex);
            m_StateBehaviours.push_back({key, indices});
        }
    }
    return true;
}

// A human part's bit in a layer's body mask; -1 for an unknown name.
int32_t HumanMaskBit(const std::string& part)
{
    namespace rh = rozezaz::human;
    // The order gives the offset from the first goal bit, so "Left Hand Goal" is that bit plus 2.
    // Without "Goal" the hand names mean a different bit, tested above the loop.
    static const char* const kGoals[] = {"Left Foot Goal", "Right Foot Goal", "Left Hand Goal", "Right Hand Goal"};
    if (part == "Root")
        return rh::kMaskRootIndex;
    if (part == "Left Hand")
        return rh::kMaskLeftHand;
    if (part == "Right Hand")
        return rh::kMaskRightHand;
    for (int32_t g = 0; g < 4; ++g)
        if (part == kGoals[g])
            return rh::kMaskGoalStartIndex + g;
    // What remains must equal a muscle name exactly.
    for (int32_t i = 0; i < rh::kLastDoF; ++i)
        if (part == rh::HumanMuscleName(i))
            return rh::kMaskDoFStartIndex + i;
    return -1;
}

// Builds one layer and, unless it syncs with another, its state machine. Layers have to be built
// in order, and constant with its layer array must already exist. The steps for a new machine are
// flattening, states, any-state transitions, selectors and last the behaviour ranges, which need
// all behaviours of the layer to have been read.
bool ControllerCompiler::BuildLayer(const rapidjson::Value& layer, size_t layerIndex, const std::string& where, std::string& error)
{
    if (!layer.IsObject() || !layer.HasMember("name") || !layer["name"].IsString() || !*layer["name"].GetString())
        return Fail(error, CtlField(where, "name"), "a layer names itself");
    const std::string name = layer["name"].GetString();
    if (m_LayerMachine.count(name))
        return Fail(error, CtlField(where, "name"), "the layer '" + name + "' is declared twice");
    LayerConstant* out = New<LayerConstant>();
    constant->m_LayerArray[layerIndex] = out;
    out->m_Binding = Name(name);
    out->m_IKPass = false;
    if (!ReadFloat(layer, "weight", out->m_DefaultWeight, where, error) || !ReadBool(layer, "ikPass", out->m_IKPass, where, error) ||
        !ReadBool(layer, "syncedTiming", out->m_SyncedLayerAffectsTiming, where, error))
        return false;
    // The first layer has full weight unless the description says otherwise; an explicit 0 is
    // kept. Later layers without a weight keep the constructed default.
    if (layerIndex == 0 && !layer.HasMember("weight"))
        out->m_DefaultWeight = 1.0f;
    if (layer.HasMember("blending"))
    {
        const std::string blending = layer["blending"].IsString() ? layer["blending"].GetString() : "";
        if (blending != "Override" && blending != "Additive")
            return Fail(error, CtlField(where, "blending"), "\"Override\" or \"Additive\" expected");
        out->m_LayerBlendingMode = blending == "Additive" ? 1 : 0;
    }
    // The mask object is made even when the layer lists no paths, so the pointer is set in either
    // case.
    SkeletonMask* mask = New<SkeletonMask>();
    out->m_SkeletonMask = mask;
    if (layer.HasMember("mask"))
    {
        const rapidjson::Value& m = layer["mask"];
        if (!m.IsArray())
            return Fail(error, CtlField(where, "mask"), "a list of transform paths expected");
        std::vector<uint32_t> hashes;
        for (rapidjson::SizeType i = 0; i < m.Size(); ++i)
        {
            if (!m[i].IsString())
                return Fail(error, CtlIndex(CtlField(where, "mask"), i), "a transform path expected");
            hashes.push_back(Name(m[i].GetString()));
        }
        // Elements are stored in hash order with repeats removed, so a path listed twice gives one
        // element.
        std::sort(hashes.begin(), hashes.end());
        hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
        SkeletonMaskElement* elements = NewArray(mask->m_Count, mask->m_Data, hashes.size(), 4);
        for (size_t i = 0; i < hashes.size(); ++i)
            elements[i] = SkeletonMaskElement{hashes[i], 1.0f};
    }
    // The humanoid parts the layer drives: all of them, or the listed muscles, hands, goals and root.
    out->m_BodyMask = rozezaz::human::HumanPoseMaskFull();
    if (layer.HasMember("humanMask"))
    {
        const rapidjson::Value& m = layer["humanMask"];
        if (!m.IsArray())
            return Fail(error, CtlField(where, "humanMask"), "a list of human part names expected");
        // Being present at all replaces the full mask: an empty list is not the same as leaving
        // the key out.
        out->m_BodyMask = rozezaz::human::HumanPoseMask();
        for (rapidjson::SizeType i = 0; i < m.Size(); ++i)
        {
            const std::string part = m[i].IsString() ? m[i].GetString() : "";
            const int32_t bit = HumanMaskBit(part);
            if (bit < 0)
                return Fail(error, CtlIndex(CtlField(where, "humanMask"), i), "'" + part + "' is no muscle, hand, foot or hand goal, nor \"Root\"");
            out->m_BodyMask.Set(bit);
        }
    }
    if (layer.HasMember("sync"))
    {
        // A synced layer plays the states of another layer's machine, in a motion set of its own:
        // the motions it names for them, none for the others.
        const std::string source = layer["sync"].IsString() ? layer["sync"].GetString() : "";
        auto it = m_LayerMachine.find(source);
        // Names are registered as layers are built, so a layer cannot sync with a later one or
        // with itself.
        if (it == m_LayerMachine.end())
            return Fail(error, CtlField(where, "sync"), "no earlier layer '" + source + "'");
        if (layer.HasMember("stateMachine"))
            return Fail(error, CtlField(where, "stateMachine"), "a synced layer plays the machine of the layer '" + source + "'");
        // Registered under its own name too, so a further layer may sync with this one and ends up
        // at the same machine.
        m_LayerMachine[name] = it->second;
        StateMachineConstant* machine = m_Machines[it->second];
        out->m_StateMachineIndex = static_cast<uint32_t>(it->second);
        // The old count becomes this layer's set: the owning layer has set 0, the first synced
        // layer 1, the next 2.
        out->m_StateMachineMotionSetIndex = machine->m_MotionSetCount++;
        const CtlMachine& flat = m_Flat[it->second];
        const rapidjson::Value* motions = layer.HasMember("motions") ? &layer["motions"] : nullptr;
        if (motions && !motions->IsObject())
            return Fail(error, CtlField(where, "motions"), "an object of state names expected");
        // Null marks a state for which this layer names no motion.
        std::vector<const rapidjson::Value*> own(flat.states.size(), nullptr);
        if (motions)
            for (const auto& m : motions->GetObject())
            {
                const std::string state = m.name.GetString();
                const int32_t index = FindState(flat, state);
                if (index < 0)
                    return Fail(error, CtlField(CtlField(where, "motions"), state.c_str()), "the layer '" + source + "' has no state '" + state + "'");
                own[size_t(index)] = &m.value;
            }
        for (size_t i = 0; i < flat.states.size(); ++i)
        {
            StateConstant* state = machine->m_StateConstantArray[i].Get();
            // Grow the state's per-set index array by one, its trees by its own motion here.
            const uint32_t sets = state->m_BlendTreeConstantIndexCount;
            std::vector<int32_t> indices(state->m_BlendTreeConstantIndexArray.Get(), state->m_BlendTreeConstantIndexArray.Get() + sets);
            int32_t index = -1;
            if (own[i])
            {
                BlendTreeConstant* tree = BuildMotion(*own[i], CtlField(CtlField(where, "motions"), flat.states[i].name.c_str()), error);
                if (!tree)
                    return false;
                std::vector<BlendTreeConstant*> trees;
                // Arrays in the allocator cannot grow in place, so the tree pointers are
                // collected, one is added, and a new array is filled. The old array stays behind
                // in the allocator.
                for (uint32_t t = 0; t < state->m_BlendTreeCount; ++t)
                    trees.push_back(state->m_BlendTreeConstantArray[t].Get());
                trees.push_back(tree);
                rozezaz::OffsetPtr<BlendTreeConstant>* grown = NewArray(state->m_BlendTreeCount, state->m_BlendTreeConstantArray, trees.size());
                for (size_t t = 0; t < trees.size(); ++t)
                    grown[t] = trees[t];
                index = static_cast<int32_t>(trees.size() - 1);
            }
            // -1 stands for no motion. For a state with a motion of its own, the first synced
            // layer turns [0] into [0, 1] if it names one, or into [0, -1] if not.
            indices.push_back(index);
            std::copy(indices.begin(), indices.end(), NewArray(state->m_BlendTreeConstantIndexCount, state->m_BlendTreeConstantIndexArray, indices.size(), 4));
        }
        // Nothing is added to m_Machines or m_Flat, which keeps their indices in step.
        return true;
    }
    // Refused instead of ignored, since a layer with its own machine names motions in its states.
    if (layer.HasMember("motions"))
        return Fail(error, CtlField(where, "motions"), "only a layer that syncs with another has motions of its own");
    if (!layer.HasMember("stateMachine"))
        return Fail(error, CtlField(where, "stateMachine"), "a layer has a state machine or syncs with another layer");
    CtlMachine flat;
    const std::string machineWhere = CtlField(where, "stateMachine");
    // The layer's name is the path of its outermost machine, so all paths of the layer begin with
    // it.
    if (!Flatten(layer["stateMachine"], name, machineWhere, flat, error))
        return false;
    // States of nested machines count here as well.
    if (flat.states.empty())
        return Fail(error, CtlField(machineWhere, "states"), "a state machine has at least one state");
    const rapidjson::Value& machineJson = layer["stateMachine"];
    if (!machineJson.HasMember("defaultState") || !machineJson["defaultState"].IsString())
        return Fail(error, CtlField(machineWhere, "defaultState"), "the default state is named");
    // Searched in the whole layer, so the default may lie in a nested machine.
    const int32_t defaultState = FindState(flat, machineJson["defaultState"].GetString());
    if (defaultState < 0)
        return Fail(error, CtlField(machineWhere, "defaultState"), std::string("unknown state '") + machineJson["defaultState"].GetString() + "'");
    StateMachineConstant* machine = New<StateMachineConstant>();
    const size_t machineIndex = m_Machines.size();
    m_Machines.push_back(machine);
    m_LayerMachine[name] = machineIndex;
    out->m_StateMachineIndex = static_cast<uint32_t>(machineIndex);
    out->m_StateMachineMotionSetIndex = 0;
    machine->m_DefaultState = static_cast<uint32_t>(defaultState);
    machine->m_MotionSetCount = 1;
    rozezaz::OffsetPtr<StateConstant>* states = NewArray(machine->m_StateConstantCount, machine->m_StateConstantArray, flat.states.size());
    for (size_t i = 0; i < flat.states.size(); ++i)
    {
        StateConstant* state = New<StateConstant>();
        states[i] = state;
        if (!BuildState(flat, flat.states[i], *state, layerIndex, error))
            return false;
    }
    rozezaz::OffsetPtr<TransitionConstant>* any = NewArray(machine->m_AnyStateTransitionConstantCount, machine->m_AnyStateTransitionConstantArray,
                                                          flat.anyTransitions.size());
    for (size_t i = 0; i < flat.anyTransitions.size(); ++i)
    {
        TransitionConstant* t = BuildTransition(flat, *flat.anyTransitions[i].first, flat.anyTransitions[i].second, true, "", error);
        if (!t)
            return false;
        any[i] = t;
    }
    // Each machine's entry (the layer's own first) leads to its default state; its
    // behaviours hear it entered.
    rozezaz::OffsetPtr<SelectorStateConstant>* entries =
        NewArray(machine->m_SelectorStateConstantCount, machine->m_SelectorStateConstantArray, 2 * flat.machines.size());
    for (size_t m = 0; m < flat.machines.size(); ++m)
    {
        const CtlSubMachine& sub = flat.machines[m];
        // A nested machine that names no default state has its entry lead to the layer's.
        int32_t target = defaultState;
        if (m > 0 && sub.json->HasMember("defaultState"))
        {
            const rapidjson::Value& d = (*sub.json)["defaultState"];
            target = d.IsString() ? FindState(flat, d.GetString()) : -1;
            if (target < 0)
                return Fail(error, CtlField(sub.where, "defaultState"), "unknown state '" + std::string(d.IsString() ? d.GetString() : "") + "'");
        }
        SelectorStateConstant* entry = New<SelectorStateConstant>();
        entry->m_FullPathID = CtlHash(sub.path);
        entry->m_IsEntry = true;
        SelectorTransitionConstant* toDefault = New<SelectorTransitionConstant>();
        // The plain index of a state, so an entry leads straight to a state and not to another
        // selector.
        toDefault->m_Destination = static_cast<uint32_t>(target);
        NewArray(entry->m_TransitionConstantCount, entry->m_TransitionConstantArray, 1)[0] = toDefault;
        entries[m] = entry;
        // Keyed by the machine's full path id, just as a state's behaviours are by theirs; the
        // ranges below look them up by the same hash.
        if (!ReadBehaviours(*sub.json, sub.where, entry->m_FullPathID, layerIndex, error))
            return false;
        SelectorStateConstant* exit = New<SelectorStateConstant>();
        if (!BuildExit(flat, m, *exit, error))
            return false;
        // With two machines the array holds entries at 0 and 1 and exits at 2 and 3, the order
        // BuildTransition counts on for "Exit".
        entries[flat.machines.size() + m] = exit;
    }
    // A machine's behaviours hear the messages of every state inside it, nested
    // machines' states included: a state's range lists its machines' behaviours,
    // the outermost first, then its own.
    std::map<uint32_t, size_t> layerRanges;
    // The list still holds the entries of earlier layers, hence the test on the layer. Positions
    // are stored, not pointers, because the list grows below.
    for (size_t i = 0; i < m_StateBehaviours.size(); ++i)
        if (m_StateBehaviours[i].first.m_LayerIndex == static_cast<int32_t>(layerIndex))
            layerRanges[m_StateBehaviours[i].first.m_StateID] = i;
    // The returned pointer holds only until the next push into m_StateBehaviours.
    const auto rangeOf = [this, &layerRanges](uint32_t fullPathID) -> std::vector<uint32_t>* {
        const auto it = layerRanges.find(fullPathID);
        return it == layerRanges.end() ? nullptr : &m_StateBehaviours[it->second].second;
    };
    std::vector<std::pair<std::string, std::vector<uint32_t>>> machineBehaviours;
    // The dot added to the path keeps "Base.Air" from matching a state in "Base.Airborne". The
    // indices are copied, so they survive when m_StateBehaviours reallocates.
    for (const CtlSubMachine& sub : flat.machines)
        if (const std::vector<uint32_t>* own = rangeOf(CtlHash(sub.path)))
            machineBehaviours.push_back({sub.path + ".", *own});
    for (const CtlState& state : flat.states)
    {
        std::vector<uint32_t> heard;
        // Machines are listed outer before nested, so the order of this walk gives the order in
        // which they hear.
        for (const auto& [prefix, indices] : machineBehaviours)
            if (state.path.compare(0, prefix.size(), prefix) == 0)
                heard.insert(heard.end(), indices.begin(), indices.end());
        if (heard.empty())
            continue;
        const uint32_t id = CtlHash(state.path);
        if (std::vector<uint32_t>* own = rangeOf(id))
        {
            // States are built before their machines' behaviours are read. If a state made
            // behaviour 0 and its machine behaviour 1, the state's range becomes [1, 0].
            heard.insert(heard.end(), own->begin(), own->end());
            *own = std::move(heard);
        }
        else
        {
            StateKey key;
            key.m_StateID = id;
            key.m_LayerIndex = static_cast<int32_t>(layerIndex);
            // A state without behaviours of its own still needs an entry, or its machines would
            // not hear it.
            m_StateBehaviours.push_back({key, std::move(heard)});
        }
    }
    // Done last, when nothing here needs flat any more. Later layers that sync with this one read
    // it from the list.
    m_Flat.push_back(std::move(flat));
    return true;
}

// Expects doc to be an object, which the caller checks. Unknown top-level keys are refused before
// anything is built.
bool ControllerCompiler::Compile(const rapidjson::Document& doc, std::string& error)
{
    for (const auto& m : doc.GetObject())
    {
        const std::string key = m.name.GetString();
        if (key != "parameters" && key != "layers")
            return Fail(error, key, "no such field");
    }
    if (!ReadParameters(doc, error))
        return false;
    if (!doc.HasMember("layers") || !doc["layers"].IsArray() || doc["layers"].Empty())
        return Fail(error, "layers", "a list of at least one layer expected");
    const rapidjson::Value& layers = doc["layers"];
    // Made before the loop because BuildLayer writes into its layer array.
    constant = New<ControllerConstant>();
    NewArray(constant->m_LayerCount, constant->m_LayerArray, layers.Size());
    for (rapidjson::SizeType i = 0; i < layers.Size(); ++i)
        if (!BuildLayer(layers[i], i, CtlIndex("layers", i), error))
            return false;
    // The machine array is made after all layers, when the number of machines is known. Synced
    // layers have changed the machines through the same pointers by then.
    rozezaz::OffsetPtr<StateMachineConstant>* machines = NewArray(constant->m_StateMachineCount, constant->m_StateMachineArray, m_Machines.size());
    for (size_t i = 0; i < m_Machines.size(); ++i)
        machines[i] = m_Machines[i];

    // The values: one constant a parameter, its default in the array of its kind.
    ValueArrayConstant* values = New<ValueArrayConstant>();
    ValueConstant* list = NewArray(values->m_Count, values->m_ValueArray, m_Parameters.size(), 4);
    ValueArray* defaults = New<ValueArray>();
    uint32_t counts[10] = {};
    for (size_t i = 0; i < m_Parameters.size(); ++i)
    {
        const CtlParameter& p = m_Parameters[i];
        // Name records the parameter's text for the id that conditions, states and blend trees
        // made with CtlHash. The second hash is that of the kind's name.
        list[i] = ValueConstant{Name(p.name), CtlHash(p.type == kFloatType ? "Float" : p.type == kInt32Type ? "Int" : p.type == kBoolType ? "Bool" : "Trigger"),
                                p.type, p.index};
        ++counts[p.type == kTriggerType ? kBoolType : p.type];
    }
    // A kind without parameters gives a null array, which the loop below does not touch because no
    // parameter is of that kind.
    bool* bools = NewArray(defaults->m_BoolCount, defaults->m_BoolValues, counts[kBoolType], 4);
    int32_t* ints = NewArray(defaults->m_IntCount, defaults->m_IntValues, counts[kInt32Type], 4);
    float* floats = NewArray(defaults->m_FloatCount, defaults->m_FloatValues, counts[kFloatType], 4);
    for (const CtlParameter& p : m_Parameters)
    {
        if (p.type == kFloatType)
            floats[p.index] = static_cast<float>(p.value);
        else if (p.type == kInt32Type)
            ints[p.index] = static_cast<int32_t>(p.value);
        else
            bools[p.index] = p.value != 0;
    }
    constant->m_Values = values;
    constant->m_DefaultValues = defaults;

    // Behaviour ranges sorted as the messages search them: by full path id, then layer.
    std::sort(m_StateBehaviours.begin(), m_StateBehaviours.end(), [](const auto& a, const auto& b) {
        return a.first.m_StateID != b.first.m_StateID ? a.first.m_StateID < b.first.m_StateID : a.first.m_LayerIndex < b.first.m_LayerIndex;
    });
    for (const auto& [key, indices] : m_StateBehaviours)
    {
        StateRange range;
        // Taken before the insert, so it points at the first index of this entry. Lists [1, 0] and
        // [2] give the ranges (start 0, count 2) and (start 2, count 1).
        range.m_StartIndex = static_cast<uint32_t>(description.m_StateMachineBehaviourIndices.size());
        range.m_Count = static_cast<uint32_t>(indices.size());
        description.m_StateMachineBehaviourRanges.pairs.push_back({key, range});
        description.m_StateMachineBehaviourIndices.insert(description.m_StateMachineBehaviourIndices.end(), indices.begin(), indices.end());
    }
    return true;
}
} // namespace

bool IsControllerDescription(const std::string& relativePath)
{
    const std::string suffix = kControllerSuffix;
    // Something must precede the suffix: "hero.controller.json" passes, ".controller.json" alone
    // does not. The size test also keeps the subtraction from wrapping round. Upper and lower case
    // matter.
    return relativePath.size() > suffix.size() && relativePath.compare(relativePath.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Returns the finished controller, or null with error set. Syntax errors give an offset into the
// text, errors of content the field.
AnimatorController* BuildAnimatorControllerFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name,
                                                           const std::string& json, const ControllerClipLookup& findClip,
                                                           const ControllerBehaviourMaker& makeBehaviour, std::string& error)
{
    rapidjson::Document doc;
    // The iterative parser does not recurse, so deep nesting in the text does not use up the call
    // stack while parsing.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError())
    {
        error = "not valid JSON at offset " + std::to_string(doc.GetErrorOffset()) + ": " + rapidjson::GetParseError_En(doc.GetParseError());
        return nullptr;
    }
    // Compile walks the members of the document straight away, which needs an object.
    if (!doc.IsObject())
    {
        error = "a controller description is an object";
        return nullptr;
    }
    // Compiled into a scratch allocator first: the asset is made only for a sound description.
    ChainedAllocator scratch;
    ControllerCompiler compiler(scratch, findClip, makeBehaviour);
    if (!compiler.Compile(doc, error))
        return nullptr;
    auto* controller = static_cast<AnimatorController*>(file.Produce(ClassID(AnimatorController), localIdentifier));
    if (!controller)
    {
        error = "a controller cannot be made in this build";
        return nullptr;
    }
    controller->SetName(name.c_str());
    // Laid out anew in the asset's own allocator, in one block of the measured size.
    const uint32_t size = MeasureControllerConstantBlob(*compiler.constant, scratch);
    // For the moment the controller points into scratch memory, only so that it can be written
    // out.
    controller->SetControllerConstant(compiler.constant, size);
    controller->SetTOS(compiler.tos);
    controller->SetAnimationClips(compiler.clips);
    controller->SetStateMachineBehaviours(compiler.behaviours, compiler.description);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*controller, bytes);
    // The scratch pointer is taken away before the controller's allocator is released and the
    // bytes are read back. Left in place, it would dangle once scratch is destroyed on return.
    controller->SetControllerConstant(nullptr, size);
    controller->GetAllocator().Release();
    // Reading back gives the controller a constant in its own allocator, and also shows that the
    // written form can be loaded.
    if (!ReadObjectFromVector(*controller, bytes))
    {
        error = "the compiled controller does not read back";
        return nullptr;
    }
    return controller;
}

// Weight of one child for the sample (x, y), before any normalizing over the children. Each other
// child limits it by a ramp that is 1 at this child and 0 at the other, and the smallest limit
// counts. A lone child has weight 1.
float FreeformCartesianChildWeight(const Blend2dDataConstant& data, uint32_t child, float x, float y)
{
    const uint32_t n = data.m_ChildPositionCount;
    // An unknown child, or data without full pair tables, such as that of a SimpleDirectional2D
    // tree, gives 0.
    if (child >= n || data.m_ChildPairVectorCount < n * n || data.m_ChildPairAvgMagInvCount < n * n)
        return 0.0f;
    const rozezaz::math::float2 origin = data.m_ChildPositionArray[child];
    float weight = 1.0f;
    for (uint32_t j = 0; j < n; ++j)
    {
        if (j == child)
            continue;
        const rozezaz::math::float2 v = data.m_ChildPairVectorArray[j * n + child];
        // Children at (0, 0) and (2, 0) with the sample (0.5, 0): for child 0 the ramp is 1 - 0.5
        // * 2 * 0.25 = 0.75, for child 1 it is 1 - (-1.5 * -2) * 0.25 = 0.25. A child at the same
        // position has the inverse 0, so its ramp is 1 and sets no limit.
        const float h = 1.0f - ((x - origin.x) * v.x + (y - origin.y) * v.y) * data.m_ChildPairAvgMagInvArray[j * n + child];
        weight = std::min(weight, h);
    }
    // Beyond another child the ramp goes below 0, which is cut off here.
    return std::max(weight, 0.0f);
}
