// libFuzzer target: JSON text read into a new script object whose class has a field of
// every kind, then written back. Every input must end cleanly: no crash, no hang, no
// allocation that only the text asks for.
#include <cstddef>
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Scripting/Bindings/ScriptFields/JsonUtility.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Gradient.h"
#include "ScriptApi/LayerMask.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/RectOffset.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

using namespace OrvanEngine;

namespace
{
// Gives Target an enum field. It is registered as a value type without the serializable flag that
// Pair carries.
enum class Mood : int32_t
{
    Calm
};
// A plain struct that Target uses both directly and as an array element, so struct handling is
// exercised in both places.
struct Pair
{
    int32_t a;
    float b;
};
// The type refers to itself directly through next and through an array in children, which makes
// its class graph cyclic. Code that walks the fields by type has to stop somewhere.
class Node : public ScriptObject
{
public:
    int32_t id = 0;
    Ref<String> name;
    Ref<Node> next;   // self-typed: left out
    Ref<Array<Ref<Node>>> children;
};
// The root object of each run. A field added here must also be added to the Field chain in
// SetUpOnce, since the script class is described there and not by this declaration.
class Target : public ScriptObject
{
public:
    bool b;
    char16_t c;
    int8_t i8;
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    float f;
    double d;
    Ref<String> s;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Rect rect;
    Quaternion q;
    Matrix4x4 m;
    Bounds bounds;
    Color color;
    Color32 color32;
    LayerMask mask;
    Mood mood;
    Ref<OrvanEngine::AnimationCurve> curve;
    Ref<OrvanEngine::Gradient> gradient;
    Ref<RectOffset> offset;
    Ref<OrvanEngine::GameObject> target;
    Pair pair;
    Ref<Node> node;
    // From here on the fields are containers: arrays and lists whose elements are numbers, flags,
    // strings, structs, script objects and engine objects.
    Ref<Array<int32_t>> ints;
    Ref<Array<bool>> flags;
    Ref<List<Ref<String>>> names;
    Ref<List<Vector3>> points;
    Ref<Array<Ref<Node>>> nodes;
    Ref<Array<Pair>> pairs;
    Ref<Array<Ref<OrvanEngine::AnimationCurve>>> curves;
    Ref<Array<Ref<OrvanEngine::GameObject>>> targets;
};

// Prints nothing, which keeps log output from slowing the many runs of a fuzzing session.
bool Quiet(int, const char*, va_list) { return false; }

// Brings up just enough of the engine for JSON work. The order matters: the thread role and static
// initialisers come first, then the engine's classes, and last the classes declared here, whose
// fields use engine types.
bool SetUpOnce()
{
    SetConsoleCallback(&Quiet);
    Thread::SetCurrentThreadAsMainThread();
    ExecuteStaticInitializers();
    RegisterOrvanEngineScriptClasses();
    // Target has curve, rect offset and gradient fields, whose script objects depend on internal
    // calls. A gradient, for one, gets its native object from the Init call registered here.
    RegisterCurveBindings();
    RegisterRectBindings();
    RegisterGradientBindings();
    ScriptImageBuilder img = RegisterScriptImage("Fuzz.dll");
    img.ValueType<Mood>("Fuzz", "Mood");
    img.ValueType<Pair>("Fuzz", "Pair", kScriptClassSerializable).Field("a", &Pair::a).Field("b", &Pair::b);
    img.Class<Node>("Fuzz", "Node", kScriptClassSerializable)
        .Field("id", &Node::id)
        .Field("name", &Node::name)
        .Field("next", &Node::next)
        .Field("children", &Node::children);
    // Registered without the serializable flag, unlike Node and Pair. Target is passed to the
    // reader as the root class and is not the type of any field.
    img.Class<Target>("Fuzz", "Target")
        .Field("b", &Target::b).Field("c", &Target::c).Field("i8", &Target::i8).Field("u8", &Target::u8)
        .Field("i16", &Target::i16).Field("u16", &Target::u16).Field("i32", &Target::i32).Field("u32", &Target::u32)
        .Field("i64", &Target::i64).Field("u64", &Target::u64).Field("f", &Target::f).Field("d", &Target::d)
        .Field("s", &Target::s).Field("v2", &Target::v2).Field("v3", &Target::v3).Field("v4", &Target::v4)
        .Field("rect", &Target::rect).Field("q", &Target::q).Field("m", &Target::m).Field("bounds", &Target::bounds)
        .Field("color", &Target::color).Field("color32", &Target::color32).Field("mask", &Target::mask)
        .Field("mood", &Target::mood).Field("curve", &Target::curve).Field("gradient", &Target::gradient)
        .Field("offset", &Target::offset).Field("target", &Target::target).Field("pair", &Target::pair)
        .Field("node", &Target::node).Field("ints", &Target::ints).Field("flags", &Target::flags)
        .Field("names", &Target::names).Field("points", &Target::points).Field("nodes", &Target::nodes)
        .Field("pairs", &Target::pairs).Field("curves", &Target::curves).Field("targets", &Target::targets);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A function-local static runs the setup on the first input only, so later inputs reuse the
    // registered classes instead of registering them again.
    static const bool ready = SetUpOnce();
    (void)ready;
    // The input is raw bytes with no terminator and may contain zeros, so the length is given
    // explicitly.
    core::string text(reinterpret_cast<const char*>(data), size);
    core::string error;
    Ref<ScriptObject> object = DeserializeJsonToNewObject(text, ScriptClassOf<Target>(), error);
    // Null means the text was refused. That is a normal end for an input, so the error text is not
    // examined.
    if (object)
    {
        core::string out;
        // The low bit of the input length picks the last argument: 7 bytes give true, 8 bytes give
        // false. Both settings get covered, and a saved input repeats the same choice.
        SerializeObjectToJson(object.Get(), out, (size & 1) != 0);
    }
    return 0;
}
