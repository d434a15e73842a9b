/*
 * Describes the fieldtest classes to the script runtime, so that tests can create them and
 * serialize their fields, and holds the log and counter those classes share.
 * RegisterFieldTestClasses does the describing once per process, and a fixture calls it from SetUp
 * before it uses any of the classes. The serialization callbacks append to the one log that
 * CallbackLog returns, so a test can read the order in which they ran.
 */
#include "ScriptApi/Tests/ScriptFieldTestClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace fieldtest
{
// The vector is built on the first call and lasts until the process ends. It comes back by
// reference and nothing here empties it, so entries from an earlier test stay until a caller
// clears them.
std::vector<std::string>& CallbackLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

// The id tells items apart in the log: an item with id 9 adds "item before 9", while Everything
// adds a bare "before".
void Item::OnBeforeSerialize() { CallbackLog().push_back("item before " + std::to_string(id)); }
void Item::OnAfterDeserialize() { CallbackLog().push_back("item after " + std::to_string(id)); }
// Returns the counter itself, not a copy, so a caller can reset or raise it through the reference.
int& Counted::Constructions()
{
    static int s_Count = 0;
    return s_Count;
}
void Everything::OnBeforeSerialize() { CallbackLog().push_back("before"); }
void Everything::OnAfterDeserialize() { CallbackLog().push_back("after"); }

void RegisterFieldTestClasses()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a nested call returns at once instead of registering the
    // classes a second time.
    done = true;
    OrvanEngine::scripttest::EnsureScriptWorld();
    // These bindings go in ahead of the image, whose classes have curve, gradient and rect fields.
    RegisterCurveBindings();
    RegisterRectBindings();
    RegisterGradientBindings();
    RegisterJsonUtilityBindings();

    ScriptImageBuilder img = RegisterScriptImage("FieldTest.dll");
    img.ValueType<Mood>("FieldTest", "Mood");
    img.ValueType<Small>("FieldTest", "Small");
    img.ValueType<Wide>("FieldTest", "Wide");
    img.ValueType<Pair>("FieldTest", "Pair", kScriptClassSerializable).Field("a", &Pair::a).Field("b", &Pair::b);
    img.Class<Item>("FieldTest", "Item", kScriptClassSerializable)
        .Interface<ISerializationCallbackReceiver>()
        .Field("id", &Item::id)
        .Field("label", &Item::label)
        .Method("OnBeforeSerialize", &Item::OnBeforeSerialize)
        .Method("OnAfterDeserialize", &Item::OnAfterDeserialize);
    img.Class<Basic>("FieldTest", "Basic")
        .Field("flag", &Basic::flag)
        .Field("number", &Basic::number)
        .Field("byte", &Basic::byte)
        .Field("text", &Basic::text);
    // Registered ahead of Everything, which names it as its base.
    img.Class<Base>("FieldTest", "Base").Field("baseValue", &Base::baseValue);
    // The last fields vary the flags: hidden is private with no attribute, kept is private but
    // carries SerializeField, and notSerialized is public with the flag that keeps it out.
    img.Class<Everything>("FieldTest", "Everything")
        .Base<Base>()
        .Interface<ISerializationCallbackReceiver>()
        .Field("b", &Everything::b)
        .Field("c", &Everything::c)
        .Field("i8", &Everything::i8)
        .Field("u8", &Everything::u8)
        .Field("i16", &Everything::i16)
        .Field("u16", &Everything::u16)
        .Field("i32", &Everything::i32)
        .Field("u32", &Everything::u32)
        .Field("i64", &Everything::i64)
        .Field("u64", &Everything::u64)
        .Field("f", &Everything::f)
        .Field("d", &Everything::d)
        .Field("s", &Everything::s)
        .Field("v2", &Everything::v2)
        .Field("v3", &Everything::v3)
        .Field("v4", &Everything::v4)
        .Field("rect", &Everything::rect)
        .Field("q", &Everything::q)
        .Field("m", &Everything::m)
        .Field("bounds", &Everything::bounds)
        .Field("color", &Everything::color)
        .Field("color32", &Everything::color32)
        .Field("mask", &Everything::mask)
        .Field("mood", &Everything::mood)
        .Field("small", &Everything::small)
        .Field("curve", &Everything::curve)
        .Field("gradient", &Everything::gradient)
        .Field("offset", &Everything::offset)
        .Field("target", &Everything::target)
        .Field("pair", &Everything::pair)
        .Field("item", &Everything::item)
        .Field("ints", &Everything::ints)
        .Field("flags", &Everything::flags)
        .Field("names", &Everything::names)
        .Field("points", &Everything::points)
        .Field("items", &Everything::items)
        .Field("colors", &Everything::colors)
        .Field("hidden", &Everything::hidden, kScriptFieldPrivate)
        .Field("kept", &Everything::kept, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("notSerialized", &Everything::notSerialized, kScriptFieldPublic | kScriptFieldNotSerialized)
        .Field("wide", &Everything::wide)
        .Field("jagged", &Everything::jagged)
        .Field("self", &Everything::self)
        .Method("OnBeforeSerialize", &Everything::OnBeforeSerialize)
        .Method("OnAfterDeserialize", &Everything::OnAfterDeserialize);
    // Loop and LoopLink refer to each other, so neither can be described whole first. Loop goes in
    // without fields, LoopLink then names it, and Loop gets its link field last.
    img.Class<Loop>("FieldTest", "Loop", kScriptClassSerializable);
    img.Class<LoopLink>("FieldTest", "LoopLink", kScriptClassSerializable).Field("loop", &LoopLink::loop);
    ScriptClass& loop = const_cast<ScriptClass&>(*ScriptClassOf<Loop>());
    // Reopens the class already registered rather than adding a second one under the same name;
    // the const_cast is needed because the lookup gives a const class.
    ScriptClassBuilder<Loop>(loop).Field("link", &Loop::link);
    // The only field is private and unmarked, so an array of these has nothing but its count in
    // the data.
    img.Class<Empty>("FieldTest", "Empty", kScriptClassSerializable).Field("hidden", &Empty::hidden, kScriptFieldPrivate);
    img.ValueType<EmptyValue>("FieldTest", "EmptyValue", kScriptClassSerializable);
    // The arrays of field-less elements stand between before and after, so a reader that takes the
    // wrong number of bytes for them spoils after.
    img.Class<EmptyHolder>("FieldTest", "EmptyHolder")
        .Field("before", &EmptyHolder::before)
        .Field("empties", &EmptyHolder::empties)
        .Field("emptyList", &EmptyHolder::emptyList)
        .Field("emptyValues", &EmptyHolder::emptyValues)
        .Field("after", &EmptyHolder::after);
    // Built in the same two steps as Loop, with a private field ahead of the link.
    img.Class<Knot>("FieldTest", "Knot", kScriptClassSerializable);
    img.Class<KnotLink>("FieldTest", "KnotLink", kScriptClassSerializable).Field("knot", &KnotLink::knot);
    ScriptClassBuilder<Knot>(const_cast<ScriptClass&>(*ScriptClassOf<Knot>()))
        .Field("hidden", &Knot::hidden, kScriptFieldPrivate)
        .Field("link", &Knot::link);
    img.Class<KnotBehaviour>("FieldTest", "KnotBehaviour").Base<OrvanEngine::MonoBehaviour>().Field("knot", &KnotBehaviour::knot);
    // The fuzz seeds hold this component's data, so changing its fields calls for rewriting them.
    // The file test also counts on 100 empties being more than the bytes that follow them, which a
    // large field added after empties would upset.
    img.Class<FieldBehaviour>("FieldTest", "FieldBehaviour")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("level", &FieldBehaviour::level)
        .Field("title", &FieldBehaviour::title)
        .Field("position", &FieldBehaviour::position)
        .Field("ints", &FieldBehaviour::ints)
        .Field("item", &FieldBehaviour::item)
        .Field("items", &FieldBehaviour::items)
        .Field("empties", &FieldBehaviour::empties)
        .Field("target", &FieldBehaviour::target);
    // Neighbours name each other: with three links, 0's next is 1 and 1's back is 0. These cycles
    // end only when the behaviours are destroyed and drop their references.
    img.Class<LinkBehaviour>("FieldTest", "LinkBehaviour")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("number", &LinkBehaviour::number)
        .Field("next", &LinkBehaviour::next)
        .Field("back", &LinkBehaviour::back);
    img.Class<Counted>("FieldTest", "Counted", kScriptClassSerializable).Field("value", &Counted::value);
    // Adds no field of its own; value comes from Counted, which has to be registered first.
    img.Class<CountedDerived>("FieldTest", "CountedDerived", kScriptClassSerializable).Base<Counted>();
    img.Class<CountedHolder>("FieldTest", "CountedHolder").Field("before", &CountedHolder::before).Field("held", &CountedHolder::held);
    img.Class<GradientHolder>("FieldTest", "GradientHolder").Field("gradient", &GradientHolder::gradient);
    img.Class<ShapeOld>("FieldTest", "ShapeOld")
        .Field("count", &ShapeOld::count)
        .Field("ratio", &ShapeOld::ratio)
        .Field("label", &ShapeOld::label)
        .Field("removed", &ShapeOld::removed)
        .Field("position", &ShapeOld::position)
        .Field("flag", &ShapeOld::flag);
    // Shares count, ratio, label, position and flag with ShapeOld, but lacks removed, gains added,
    // and moves position from fifth place to second. Fields of the two therefore pair up by name,
    // not by place.
    img.Class<ShapeNew>("FieldTest", "ShapeNew")
        .Field("added", &ShapeNew::added)
        .Field("position", &ShapeNew::position)
        .Field("count", &ShapeNew::count)
        .Field("ratio", &ShapeNew::ratio)
        .Field("label", &ShapeNew::label)
        .Field("flag", &ShapeNew::flag);
}
} // namespace fieldtest
