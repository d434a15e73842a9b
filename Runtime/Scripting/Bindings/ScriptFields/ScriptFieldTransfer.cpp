/*
 * Moves the serialized fields of a script object between its memory and a transfer backend:
 * binary, type tree, JSON or reference remapping. Builder walks a class once and flattens its
 * fields into a queue of commands, in which the commands of a nested class follow their parent
 * directly. Run then interprets that queue for an instance, with the backend's compile-time traits
 * choosing the branch in each transfer function. Queues are cached per class under a mutex and
 * read without it afterwards, so ClearScriptFieldQueueCache must not run while a transfer is using
 * one. Field order in the queue is the order in the stream.
 */
#include "Runtime/Scripting/Bindings/ScriptFields/ScriptFieldTransfer.h"

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/Bindings/NativeRectOffset.h"
#include "Runtime/Scripting/Bindings/ScriptFields/ScriptFieldValues.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/Json/JsonTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Serialize/TypeTreeReadTransfer.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Gradient.h"
#include "ScriptApi/RectOffset.h"

using namespace OrvanEngine;
using namespace scriptfields;

namespace
{
// The order matters in two places: kBool to kString follow the script type codes, because Classify
// gets them by subtraction, and kKindNames is indexed by these values. A new kind needs its name
// at the same position, a case in Run and its size in MinStreamSize.
enum Kind : uint8_t
{
    kBool, kChar, kSInt8, kUInt8, kSInt16, kUInt16, kSInt32, kUInt32, kSInt64, kUInt64, kFloat, kDouble, kString,
    kVector2, kVector3, kVector4, kRect, kQuaternion, kMatrix, kBounds, kColor, kColor32, kLayerMask,
    kCurve, kGradient, kRectOffset, kObjectReference,
    kNested, kCollection, kNestedCollection, kCallbackBefore, kCallbackAfter,
    kNoKind = 0xFF,
};

const char* const kKindNames[] = {"Bool", "Char", "SInt8", "UInt8", "SInt16", "UInt16", "SInt32", "UInt32", "SInt64", "UInt64",
                                  "Float", "Double", "String", "Vector2", "Vector3", "Vector4", "Rect", "Quaternion", "Matrix4x4",
                                  "Bounds", "Color", "Color32", "LayerMask", "AnimationCurve", "Gradient", "RectOffset",
                                  "ObjectReference", "NestedClass", "Collection", "NestedCollection", "OnBeforeSerialize",
                                  "OnAfterDeserialize"};

constexpr uint32_t kScriptFieldMetaFlags = 0x800;

// One step of a queue. The pointers are borrowed from the class, its fields and the queue's string
// store, so a command is valid only as long as those are.
struct Command
{
    uint8_t kind;
    uint8_t elementKind;      // collections
    bool isList;              // collections: List`1 instead of an array
    bool valueType;           // nested: an inline struct
    // Counted from the start of the instance that holds the field: the object itself, or the first
    // byte of an inline struct.
    uint32_t offset;
    uint32_t metaFlags;
    // Counts the descendants at every depth, not just the direct children. A nested class with an
    // int and a struct of two floats has 4: the int, the struct and both floats.
    int32_t subCount;         // nested commands that follow
    uint32_t elementMinSize;  // nested collections: fewest stream bytes of one element
    const char* name;
    const char* typeName;     // nested: the class name; references: "PPtr<$Name>"
    const ScriptClass* klass; // the field's class (element class for collections)
    const ScriptMethod* method;
    const ScriptClass* fieldClass; // the field's own type's class (a list's class)
    ScriptType fieldType;          // the field's declared type (collections are made as it)
    const ScriptField* field;      // the field itself (fields of a class stay where they are)
};

struct Queue
{
    std::vector<Command> commands;
    // A deque, because adding to its end leaves the existing strings where they are; commands keep
    // c_str() pointers into them, which a growing vector would break for short strings.
    std::deque<std::string> strings;
    // Limits the depth warning to one per queue, however many fields are too deep.
    bool depthWarned = false;
};

// The fewest bytes the binary writer puts out for one run of these commands,
// padding left out: a lower bound for counts read from data. It may be 0.
uint32_t MinStreamSize(const Command* first, const Command* end)
{
    // Summed in 64 bits and cut to 32 at the end, so that a huge class cannot wrap to a small
    // size. A bool, a Vector3 and a string give 1 + 12 + 4 = 17.
    uint64_t size = 0;
    for (const Command* c = first; c < end; ++c)
    {
        switch (c->kind)
        {
        case kBool: case kSInt8: case kUInt8: size += 1; break;
        case kChar: case kSInt16: case kUInt16: size += 2; break;
        case kSInt32: case kUInt32: case kFloat: case kColor32: case kLayerMask: size += 4; break;
        case kSInt64: case kUInt64: case kDouble: size += 8; break;
        case kString: case kCollection: size += 4; break;
        case kVector2: size += 8; break;
        case kVector3: case kObjectReference: size += 12; break;
        case kVector4: case kRect: case kQuaternion: case kColor: case kCurve: case kRectOffset: size += 16; break;
        case kBounds: size += 24; break;
        case kMatrix: size += 64; break;
        case kGradient: size += sizeof(GradientV); break;
        // The recursion counts the nested commands, and the step over them keeps the loop from
        // counting them a second time.
        case kNested:
            size += MinStreamSize(c + 1, c + 1 + c->subCount);
            c += c->subCount;
            break;
        // The collection may be empty, so only its 4-byte count is certain; the element commands
        // are stepped over.
        case kNestedCollection:
            size += 4;
            c += c->subCount;
            break;
        // Callbacks put nothing into the stream.
        default: break;
        }
    }
    // A size that is cut down is still a lower bound, which is what the callers rely on.
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

// Elements that take no stream bytes cannot be bounded by the bytes left:
// this many are accepted, more are damage.
constexpr int32_t kMaxEmptyElements = 1 << 16;

// The stored element's size under a stored "Array" node: its fixed size, or the
// fewest bytes of one of variable size (at least 1).
uint32_t StoredElementMinSize(TypeTreeIterator array)
{
    // The first child of an "Array" node is its size; the element is the sibling after it.
    TypeTreeIterator element = array ? array.FirstChild() : TypeTreeIterator();
    if (element)
        element = element.Next();
    if (!element)
        return 1;
    // A negative byteSize marks a variable size. A fixed size of 0 is returned as 0, which makes
    // ElementCountFits use its cap instead of the bytes left.
    if (element.GetNode().byteSize >= 0)
        return static_cast<uint32_t>(element.GetNode().byteSize);
    const uint32_t size = MinStoredByteSize(element);
    return size > 0 ? size : 1;
}

// Whether count elements of at least minSize bytes each fit in left bytes.
bool ElementCountFits(int64_t count, uint32_t minSize, int64_t left)
{
    if (count < 0)
        return false;
    if (minSize == 0)
        return count <= kMaxEmptyElements;
    // Dividing avoids the overflow that count * minSize could have. With 10 bytes left and
    // elements of at least 4, 10 / 4 = 2, so a count of 3 is refused.
    return left >= 0 && count <= left / static_cast<int64_t>(minSize);
}

// The engine's script classes the walk compares against, looked up by name.
struct EngineClasses
{
    const ScriptClass* valueKinds[10] = {};   // kVector3 .. in the classification order
    const ScriptClass* curve = nullptr;
    const ScriptClass* gradient = nullptr;
    const ScriptClass* rectOffset = nullptr;
    const ScriptClass* object = nullptr;
    const ScriptClass* monoBehaviour = nullptr;
    const ScriptClass* scriptableObject = nullptr;
    const ScriptClass* serializeField = nullptr;
    const ScriptClass* serializePrivate = nullptr;
    const ScriptClass* callbackReceiver = nullptr;
    const ScriptClass* multicastDelegate = nullptr;
};

const EngineClasses& GetEngineClasses()
{
    // Looked up a single time and then kept, so the engine image must be registered before the
    // first call; a class missing at that moment stays null and matches nothing from then on.
    static EngineClasses classes;
    static std::once_flag once;
    std::call_once(once, [] {
        const ScriptImage* engine = FindScriptImage(kEngineImageName);
        auto find = [engine](const char* name) { return FindClassInImage(engine, "OrvanEngine", name); };
        const char* const valueNames[10] = {"Vector3", "Vector2", "Vector4", "Rect", "Quaternion", "Matrix4x4", "Bounds", "Color", "Color32", "LayerMask"};
        for (int i = 0; i < 10; ++i)
            classes.valueKinds[i] = find(valueNames[i]);
        classes.curve = find("AnimationCurve");
        classes.gradient = find("Gradient");
        classes.rectOffset = find("RectOffset");
        classes.object = find("Object");
        classes.monoBehaviour = find("MonoBehaviour");
        classes.scriptableObject = find("ScriptableObject");
        classes.serializeField = find("SerializeField");
        classes.serializePrivate = find("SerializePrivateVariables");
        classes.callbackReceiver = find("ISerializationCallbackReceiver");
        classes.multicastDelegate = FindClassInImage(&GetCoreLibraryImage(), "System", "MulticastDelegate");
    });
    return classes;
}

// Runs parallel to valueNames and valueKinds in GetEngineClasses. It starts with Vector3, unlike
// the enum, so the three lists have to be changed together.
const Kind kValueKindOrder[10] = {kVector3, kVector2, kVector4, kRect, kQuaternion, kMatrix, kBounds, kColor, kColor32, kLayerMask};

bool DerivesFrom(const ScriptClass* klass, const ScriptClass* base)
{
    if (!base)
        return false;
    for (const ScriptClass* c = klass; c; c = c->parent)
        if (c == base)
            return true;
    return false;
}

bool HasAttribute(const std::vector<ScriptAttribute>& attributes, const ScriptClass* klass)
{
    if (!klass)
        return false;
    // Compares the exact class; an attribute derived from klass does not count.
    for (const ScriptAttribute& a : attributes)
        if (a.GetClass() == klass)
            return true;
    return false;
}

bool ImplementsInterface(const ScriptClass* klass, const ScriptClass* interface)
{
    if (!interface)
        return false;
    // Looks at the interfaces listed on the class and on its bases. The parents of an interface
    // are not followed.
    for (const ScriptClass* c = klass; c; c = c->parent)
        for (const ScriptClass* i : c->interfaces)
            if (i == interface)
                return true;
    return false;
}

// Gives "Game::Player.health" for a field health of Player in namespace Game, and "Player.health"
// without a namespace.
std::string FieldFullName(const ScriptField& field)
{
    const ScriptClass* declaring = field.parent;
    if (declaring && !declaring->nameSpace.empty())
        return declaring->nameSpace + "::" + declaring->name + "." + field.name;
    return (declaring ? declaring->name : std::string()) + "." + field.name;
}

// The filter's first rules, which the depth limit follows: static, init-only and
// not-serialized fields, delegates, and fields typed as their own declaring class.
bool IsRefusedScriptField(const ScriptField& field)
{
    if (field.flags & (kScriptFieldStatic | kScriptFieldInitOnly | kScriptFieldNotSerialized))
        return true;
    if (!field.type || field.type->code == kScriptTypeObject)
        return true;
    if (field.type->code == kScriptTypeClass)
    {
        const EngineClasses& classes = GetEngineClasses();
        const ScriptClass* klass = field.type->GetClass();
        if (DerivesFrom(klass, classes.multicastDelegate))
            return true;
        // A field of the class's own type, such as a node's next node, would nest without end.
        // References to engine objects are exempt because they are stored as IDs and never walked
        // into. Longer cycles, A holding B holding A, get past this test and end at the depth
        // limit.
        if (klass == field.parent && !DerivesFrom(klass, classes.object))
            return true;
    }
    return false;
}

// The filter's last rules: names with a dot are out; public fields, fields of a
// class marked SerializePrivateVariables and fields marked SerializeField are in.
bool PassesScriptFieldAccess(const ScriptField& field, const ScriptClass* walked)
{
    if (field.name.find('.') != std::string::npos)
        return false;
    if ((field.flags & kScriptFieldAccessMask) == kScriptFieldPublic)
        return true;
    const EngineClasses& classes = GetEngineClasses();
    // The marker is read from the class whose fields are being walked. WalkClass passes each base
    // class as itself, so a marker on a derived class does not bring in the private fields of its
    // base.
    if (HasAttribute(walked->attributes, classes.serializePrivate))
        return true;
    return HasAttribute(field.attributes, classes.serializeField);
}

// The script asset the scripting manager maps to a class, or 0; loads nothing,
// and answers 0 off the main thread.
InstanceID ScriptAssetIDOf(const ScriptClass* klass)
{
    if (!klass || !Thread::CurrentThreadIsMainThread())
        return 0;
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (!manager)
        return 0;
    // A linear search over the loaded scripts, acceptable because only the depth warning needs it.
    for (InstanceID id : manager->GetLoadedScripts())
    {
        ::Object* o = FindObjectByInstanceID(id);
        if (o && o->Is<MonoScript>() && static_cast<MonoScript*>(o)->GetScriptClass() == klass)
            return id;
    }
    return 0;
}

// The chain of fields that contain the one being walked, for the depth warning.
struct Chain
{
    // Links are locals of AddField and AddCollection, so a chain is valid only while the walk
    // started below them is running.
    const ScriptField* field;
    const Chain* parent;
};

// The element type of a collection field type, or null.
ScriptType CollectionElementType(ScriptType type)
{
    if (type->code == kScriptTypeSZArray)
        return type->GetElement();
    const ScriptClass* klass = type->GetClass();
    // Only a class made directly from the generic list definition has an element type here; a
    // class derived from a list does not match.
    if (klass && klass->genericDefinition == GetCoreScriptClass(kCoreListDefinition))
        return klass->genericArgument;
    return nullptr;
}

bool IsCollectionType(ScriptType type)
{
    return type->code == kScriptTypeSZArray || IsScriptCollectionClass(type->GetClass());
}

// Turns a class into commands, depth first and base classes first. With m_ReferencesOnly set, for
// remapping, fields that cannot lead to an object reference are dropped.
class Builder
{
public:
    Builder(Queue& queue, bool referencesOnly, const ScriptClass* root)
        : m_Queue(queue), m_ReferencesOnly(referencesOnly), m_Classes(GetEngineClasses()), m_Root(root) {}

    void WalkClass(std::vector<Command>& out, const ScriptClass* klass, int depth, const Chain* parent, bool baseRecursion)
    {
        // Only the outermost call adds callbacks, so a class with bases gets each one once, around
        // all of its fields. For B derived from A the queue is: before, A's fields, B's fields,
        // after.
        if (!baseRecursion)
            AddCallback(out, klass, kCallbackBefore);
        const ScriptClass* base = klass->parent;
        // The walk stops below the engine's base classes, whose own fields are not script data. A
        // base class keeps the depth of the derived one, as its fields lie in the same object.
        if (base && base != m_Classes.monoBehaviour && base != m_Classes.scriptableObject && base != m_Classes.object)
            WalkClass(out, base, depth, parent, true);
        for (const ScriptField& field : klass->fields)
        {
            if (!Passes(field, klass, depth, parent))
                continue;
            AddField(out, field, depth, parent);
        }
        if (!baseRecursion)
            AddCallback(out, klass, kCallbackAfter);
    }

private:
    void AddCallback(std::vector<Command>& out, const ScriptClass* klass, Kind kind)
    {
        // Value types are run as inline memory without an object, so there would be nothing to
        // call the method on.
        if (klass->IsValueType() || !ImplementsInterface(klass, m_Classes.callbackReceiver))
            return;
        const char* name = kind == kCallbackBefore ? "OnBeforeSerialize" : "OnAfterDeserialize";
        ScriptMethodEntry method = FindScriptMethod(klass, name, 0, kMethodInstanceOnly);
        // When the search ends at the interface's own declaration, no implementation was found.
        if (!method || method.method->klass == m_Classes.callbackReceiver)
            return;
        Command c{};
        c.kind = kind;
        c.name = name;
        c.klass = klass;
        c.method = method.method;
        out.push_back(c);
    }

    bool Passes(const ScriptField& field, const ScriptClass* walked, int depth, const Chain* parent)
    {
        if (IsRefusedScriptField(field))
            return false;
        // Before the access rules: a deep private field warns as a public one does.
        const bool classLike = field.type->code == kScriptTypeClass || IsCollectionType(field.type);
        // Only class-typed fields and collections are stopped, since only they can form a cycle;
        // plain values and structs still pass at this depth. A reference to an engine object is
        // class-typed as well, so it is dropped here too.
        if (depth >= kScriptFieldDepthLimit && classLike)
        {
            WarnDepth(field, parent);
            return false;
        }
        return PassesScriptFieldAccess(field, walked);
    }

    void WarnDepth(const ScriptField& field, const Chain* parent)
    {
        if (m_Queue.depthWarned)
            return;
        m_Queue.depthWarned = true;
        std::string hierarchy;
        int number = kScriptFieldDepthLimit;
        hierarchy += FormatString("%i: %s\n", number--, FieldFullName(field).c_str());
        for (const Chain* c = parent; c; c = c->parent)
            hierarchy += FormatString("%i: %s\n", number--, FieldFullName(*c->field).c_str());
        const core::string message = FormatString(
            "Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle in one or more of your serialized classes.\n\nSerialization hierarchy:\n%s",
            kScriptFieldDepthLimit - 1, FieldFullName(field).c_str(), hierarchy.c_str());
        // The declaring class's script asset; a nested class has none, so the script
        // whose queue this is stands in for it.
        InstanceID script = ScriptAssetIDOf(field.parent);
        if (script == 0)
            script = ScriptAssetIDOf(m_Root);
        LogMessage(message.c_str(), 0, "", 0, 0x200, script, 0, 0);
    }

    // The kind of a value of this type, or kNoKind; an unsupported enum is logged.
    Kind Classify(ScriptType type, const ScriptField& field, bool& rejected)
    {
        rejected = false;
        const int32_t code = type->code;
        // Depends on the script type codes and the Kind enum having the same order from boolean to
        // string: the code six above kScriptTypeBoolean becomes kSInt32.
        if (code >= kScriptTypeBoolean && code <= kScriptTypeString)
            return static_cast<Kind>(code - kScriptTypeBoolean);
        const ScriptClass* klass = type->GetClass();
        if (!klass)
            return kNoKind;
        // Has to come before the nested-class test in the callers: these engine structs are
        // transferred as whole values, not field by field.
        for (int i = 0; i < 10; ++i)
            if (klass == m_Classes.valueKinds[i])
                return kValueKindOrder[i];
        if (klass->Is(kScriptClassEnum))
        {
            if (klass->enumBaseCode == kScriptTypeI4)
                return kSInt32;
            if (klass->enumBaseCode == kScriptTypeU1)
                return kUInt8;
            // Only enums based on 32-bit signed or 8-bit unsigned integers are supported. The
            // rejected flag tells this case from an ordinary kNoKind, after which the callers
            // would go on to try the type as a nested class.
            ErrorString(FormatUnsupportedEnumMessage(field).c_str());
            rejected = true;
            return kNoKind;
        }
        if (klass == m_Classes.curve && m_Classes.curve)
            return kCurve;
        if (klass == m_Classes.gradient && m_Classes.gradient)
            return kGradient;
        if (klass == m_Classes.rectOffset && m_Classes.rectOffset)
            return kRectOffset;
        // Covers every class under the engine's Object, script components and data assets
        // included: the field stores which object it points to, never that object's contents.
        if (code == kScriptTypeClass && DerivesFrom(klass, m_Classes.object))
            return kObjectReference;
        return kNoKind;
    }

    static bool MayHoldReferences(Kind kind) { return kind == kObjectReference; }

    // Fills in what all field commands share. The name points into the field, so the class must
    // outlive the queue.
    Command FieldPart(const ScriptField& field, Kind kind)
    {
        Command c{};
        c.kind = kind;
        c.offset = static_cast<uint32_t>(field.offset);
        c.metaFlags = kScriptFieldMetaFlags | (kind == kBool ? 0x100u : 0u) | (kind == kChar ? 0x2000000u : 0u);
        c.name = field.name.c_str();
        c.klass = field.type->GetClass();
        c.fieldClass = c.klass;
        c.fieldType = field.type;
        c.field = &field;
        return c;
    }

    // Makes the name the type tree shows, "PPtr<$Texture>" for a class Texture, and keeps it in
    // the queue's store so that the returned pointer lives as long as the queue.
    const char* ReferenceTypeName(const ScriptClass* klass)
    {
        // Class names of up to 120 characters; longer ones are cut there.
        std::string name = "PPtr<$" + (klass ? klass->name.substr(0, 120) : std::string()) + ">";
        return m_Queue.strings.emplace_back(std::move(name)).c_str();
    }

    void AddField(std::vector<Command>& out, const ScriptField& field, int depth, const Chain* parent)
    {
        if (IsCollectionType(field.type))
        {
            AddCollection(out, field, depth, parent);
            return;
        }
        bool rejected = false;
        const Kind kind = Classify(field.type, field, rejected);
        if (rejected)
            return;
        if (kind != kNoKind)
        {
            if (m_ReferencesOnly && !MayHoldReferences(kind))
                return;
            Command c = FieldPart(field, kind);
            if (kind == kObjectReference)
                c.typeName = ReferenceTypeName(c.klass);
            out.push_back(c);
            return;
        }
        const int32_t code = field.type->code;
        const ScriptClass* klass = field.type->GetClass();
        if ((code == kScriptTypeValueType || code == kScriptTypeClass) && IsSerializableNestedClass(klass))
        {
            Chain chain{&field, parent};
            std::vector<Command> sub;
            // Built into a list of its own because the parent command comes first in the queue and
            // needs the number of nested commands.
            WalkClass(sub, klass, depth + 1, &chain, false);
            // A nested class without references can be left out of a remapping queue. One with
            // callbacks is not empty and stays, so its callbacks still run. In a full queue even
            // an empty class keeps its command, because it has a place in the layout.
            if (sub.empty() && m_ReferencesOnly)
                return;
            Command c = FieldPart(field, kNested);
            c.valueType = klass->IsValueType();
            c.typeName = klass->name.c_str();
            c.subCount = static_cast<int32_t>(sub.size());
            out.push_back(c);
            out.insert(out.end(), sub.begin(), sub.end());
        }
    }

    void AddCollection(std::vector<Command>& out, const ScriptField& field, int depth, const Chain* parent)
    {
        ScriptType element = CollectionElementType(field.type);
        // Arrays of arrays, lists of lists and mixtures of the two are not serialized. Neither is
        // a collection type without an element type, such as an array class whose type code is not
        // kScriptTypeSZArray.
        if (!element || IsCollectionType(element))
            return;
        const bool isList = field.type->code != kScriptTypeSZArray;
        bool rejected = false;
        const Kind kind = Classify(element, field, rejected);
        if (rejected)
            return;
        const ScriptClass* elementClass = element->GetClass();
        if (kind != kNoKind)
        {
            if (m_ReferencesOnly && !MayHoldReferences(kind))
                return;
            Command c = FieldPart(field, kCollection);
            c.elementKind = kind;
            // FieldPart was given kCollection and so added no flag for bool or char; the element's
            // kind decides it here.
            c.metaFlags |= (kind == kBool ? 0x100u : 0u) | (kind == kChar ? 0x2000000u : 0u);
            c.isList = isList;
            c.klass = elementClass;
            if (kind == kObjectReference)
                c.typeName = ReferenceTypeName(elementClass);
            out.push_back(c);
            return;
        }
        if ((element->code == kScriptTypeValueType || element->code == kScriptTypeClass) && IsSerializableNestedClass(elementClass))
        {
            Chain chain{&field, parent};
            std::vector<Command> sub;
            WalkClass(sub, elementClass, depth + 1, &chain, false);
            if (sub.empty() && m_ReferencesOnly)
                return;
            Command c = FieldPart(field, kNestedCollection);
            c.isList = isList;
            c.valueType = elementClass->IsValueType();
            c.klass = elementClass;
            c.typeName = elementClass->name.c_str();
            c.subCount = static_cast<int32_t>(sub.size());
            // Lets the binary reader refuse a count that the remaining bytes cannot hold before it
            // allocates the array.
            c.elementMinSize = MinStreamSize(sub.data(), sub.data() + sub.size());
            out.push_back(c);
            out.insert(out.end(), sub.begin(), sub.end());
        }
    }

    Queue& m_Queue;
    bool m_ReferencesOnly;
    const EngineClasses& m_Classes;
    const ScriptClass* m_Root; // the class the queue is built for
};

std::unique_ptr<Queue> BuildQueue(const ScriptClass* klass, bool referencesOnly)
{
    auto queue = std::make_unique<Queue>();
    Builder builder(*queue, referencesOnly, klass);
    builder.WalkClass(queue->commands, klass, 0, nullptr, false);
    return queue;
}

// Queues by (class, references only); built once, then only read.
struct QueueCache
{
    // Guards the map only; a finished queue is read without it.
    std::mutex mutex;
    std::map<std::pair<const ScriptClass*, bool>, std::unique_ptr<Queue>> queues;
};
QueueCache& GetQueueCache()
{
    // Never destroyed, so transfers that run during static destruction at exit still find it.
    static QueueCache* cache = new QueueCache;
    return *cache;
}

const Queue& GetQueue(const ScriptClass* klass, bool referencesOnly)
{
    QueueCache& cache = GetQueueCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    std::unique_ptr<Queue>& slot = cache.queues[{klass, referencesOnly}];
    // Built while the lock is held, so two threads never build the same entry, and nothing that
    // building calls may ask for a queue. The returned reference stays valid after unlocking: the
    // unique_ptr owns the queue, and new map entries do not move it.
    if (!slot)
        slot = BuildQueue(klass, referencesOnly);
    return *slot;
}

// ---- Running ---------------------------------------------------------------

template <class B>
struct Context
{
    B* transfer;
    uint8_t* data;        // the instance's memory: the object, or an inline struct
    ScriptObject* object; // the instance as an object, null for an inline struct
};

template <class B>
constexpr bool kIsTreeBuild = B::kIsTypeTreeBuilding;
template <class B>
constexpr bool kIsTreeRead = B::kIsReadingByTypeTree;
template <class B>
constexpr bool kIsRemap = B::kIsRemapping;
template <class B>
constexpr bool kIsJsonWrite = B::kIsJson && B::kIsWriting;
template <class B>
constexpr bool kIsJsonRead = B::kIsJson && B::kIsReading;
template <class B>
constexpr bool kReads = B::kIsReading;
// Writers see the field's values; the type-tree builder and the remapper do too.
template <class B>
constexpr bool kSeesValues = !B::kIsReading;

template <class B>
bool FoundLastField(B& t)
{
    // Formats that look fields up by name can miss one, and the field then keeps its value. The
    // plain binary layout has no names, so there a field always counts as read.
    if constexpr (kIsTreeRead<B> || kIsJsonRead<B>)
        return t.DidReadLastField();
    else
        return true;
}

template <class B>
void Run(const Command* first, const Command* end, Context<B>& ctx);

// Can return null; an exception from the constructor is logged and does not end the transfer.
Ref<ScriptObject> NewInstance(const ScriptClass* klass)
{
    Ref<ExceptionObject> exception;
    Ref<ScriptObject> object(ScriptingObjectNewAndInit(klass, &exception));
    if (exception)
        LogScriptException(exception.Get(), 0);
    return object;
}

// A field's object, made and stored at address when it holds none.
template <class B>
void FieldObject(const Command& c, const Context<B>& owner, void* address)
{
    // When the address is not the field's place within the owner, the object is made from the
    // command's class and stored directly. Otherwise GetOrCreateFieldObject does the work and
    // leaves an existing object in place.
    if (!c.field || owner.data + c.field->offset != address)
    {
        *static_cast<Ref<ScriptObject>*>(address) = NewInstance(c.klass);
        return;
    }
    ScriptDataRef ref;
    ref.isObject = owner.object != nullptr;
    ref.data = owner.data;
    GetOrCreateFieldObject(*c.field, ref, true);
}

bool IsInstanceOf(ScriptObject* object, const ScriptClass* klass)
{
    // A null object is never an instance; a null klass accepts any object.
    return object && (!klass || DerivesFrom(object->GetScriptClass(), klass));
}

InstanceID InstanceIDOf(ScriptObject* object)
{
    if (!object)
        return 0;
    ::Object* native = object->GetCachedNative();
    // A script object without a native side counts as no reference, ID 0.
    return native ? native->GetInstanceID() : 0;
}

// The script object of an instance ID, when it is of the expected class.
Ref<ScriptObject> ObjectFromInstanceID(InstanceID id, const ScriptClass* klass, uint32_t transferFlags)
{
    if (id == 0)
        return nullptr;
    Ref<ScriptObject> object = InstanceIDToScriptingObjectForTransfer(id, transferFlags & kTransferDontLoadObjects);
    // A reference field only ever holds an object of its class, whatever the data says.
    if (!IsInstanceOf(object.Get(), klass))
        return nullptr;
    return object;
}

// Moves one number through a local copy, so the field's bytes are reached only by memcpy. The copy
// starts with the present value: if a read leaves it untouched, the same bytes go back and the
// field is unchanged.
template <class B, class T>
void TransferScalar(B& t, const Command& c, void* address)
{
    if constexpr (kIsTreeBuild<B>)
        t.Transfer(*static_cast<T*>(address), c.name, c.metaFlags);
    else
    {
        T value;
        std::memcpy(&value, address, sizeof(T));
        t.Transfer(value, c.name, c.metaFlags);
        if constexpr (kReads<B>)
            std::memcpy(address, &value, sizeof(T));
    }
    // Short values are padded, so a bool followed by an int takes 4 + 4 bytes. Writer, reader and
    // tree builder all pass here, which keeps their positions in step.
    if constexpr (sizeof(T) < 4)
        t.Align();
}

// Same path as a scalar, for structs whose script layout is byte for byte that of V; the size
// assertions further down guard this.
template <class B, class V>
void TransferValue(B& t, const Command& c, void* address, uint32_t extraFlags)
{
    V value;
    std::memcpy(&value, address, sizeof(V));
    t.Transfer(value, c.name, c.metaFlags | extraFlags);
    if constexpr (kReads<B>)
        std::memcpy(address, &value, sizeof(V));
}

// ---- Wrapper classes: script object <-> native value ---------------------------

void ToNative(ScriptObject* o, CurveV& v)
{
    const ::AnimationCurve* curve = o ? static_cast<const ::AnimationCurve*>(static_cast<OrvanEngine::AnimationCurve*>(o)->m_Ptr) : nullptr;
    // Without a wrapper or a native curve, v keeps what it had, which is the default value in the
    // callers.
    if (!curve)
        return;
    v.keys.resize(curve->m_Curve.size());
    for (size_t i = 0; i < curve->m_Curve.size(); ++i)
    {
        const ::Keyframe& k = curve->m_Curve[i];
        v.keys[i] = {k.time, k.value, k.inSlope, k.outSlope};
    }
    v.preInfinity = curve->m_PreInfinity;
    v.postInfinity = curve->m_PostInfinity;
    v.rotationOrder = curve->m_RotationOrder;
}
void FromNative(const CurveV& v, ScriptObject* o)
{
    ::AnimationCurve* curve = o ? static_cast<::AnimationCurve*>(static_cast<OrvanEngine::AnimationCurve*>(o)->m_Ptr) : nullptr;
    // A wrapper without a native curve has nowhere to put the keys; the values read are dropped.
    if (!curve)
        return;
    curve->m_Curve.clear();
    for (const KeyframeV& k : v.keys)
    {
        ::Keyframe key;
        key.time = k.time;
        key.value = k.value;
        key.inSlope = k.inSlope;
        key.outSlope = k.outSlope;
        curve->m_Curve.push_back(key);
    }
    curve->m_PreInfinity = v.preInfinity;
    curve->m_PostInfinity = v.postInfinity;
    curve->m_RotationOrder = v.rotationOrder;
    // The keys were replaced directly, so whatever the curve cached from the old ones must go.
    curve->InvalidateCache();
}
void GradientToPlain(const ::Gradient& g, GradientV& v)
{
    // All eight slots are copied, used or not, so unused ones survive a round trip; the two counts
    // say how many are valid.
    for (int i = 0; i < 8; ++i)
    {
        v.keys[i] = {g.m_Keys[i].r, g.m_Keys[i].g, g.m_Keys[i].b, g.m_Keys[i].a};
        v.colorTimes[i] = g.m_ColorTimes[i];
        v.alphaTimes[i] = g.m_AlphaTimes[i];
    }
    v.numColorKeys = g.m_NumColorKeys;
    v.numAlphaKeys = g.m_NumAlphaKeys;
}
void PlainToGradient(const GradientV& v, ::Gradient& g)
{
    for (int i = 0; i < 8; ++i)
    {
        g.m_Keys[i] = ColorRGBA32(v.keys[i].r, v.keys[i].g, v.keys[i].b, v.keys[i].a);
        g.m_ColorTimes[i] = v.colorTimes[i];
        g.m_AlphaTimes[i] = v.alphaTimes[i];
    }
    g.m_NumColorKeys = v.numColorKeys;
    g.m_NumAlphaKeys = v.numAlphaKeys;
}
void ToNative(ScriptObject* o, GradientV& v)
{
    const ::Gradient* g = o ? static_cast<const ::Gradient*>(static_cast<OrvanEngine::Gradient*>(o)->m_Ptr) : nullptr;
    // A missing gradient is written as a default one, so the value is always filled completely.
    GradientToPlain(g ? *g : ::Gradient(), v);
}
void FromNative(const GradientV& v, ScriptObject* o)
{
    if (::Gradient* g = o ? static_cast<::Gradient*>(static_cast<OrvanEngine::Gradient*>(o)->m_Ptr) : nullptr)
        PlainToGradient(v, *g);
}
void ToNative(ScriptObject* o, RectOffsetV& v)
{
    if (const NativeRectOffset* r = o ? static_cast<const NativeRectOffset*>(static_cast<OrvanEngine::RectOffset*>(o)->m_Ptr) : nullptr)
        v = {r->left, r->right, r->top, r->bottom};
}
void FromNative(const RectOffsetV& v, ScriptObject* o)
{
    if (NativeRectOffset* r = o ? static_cast<NativeRectOffset*>(static_cast<OrvanEngine::RectOffset*>(o)->m_Ptr) : nullptr)
        *r = {v.left, v.right, v.top, v.bottom};
}

// Transfers a field whose script object wraps a native value: the value is copied out,
// transferred, and copied back in. An existing wrapper is filled in place, so other script
// references to it see the new values.
template <class B, class V>
void TransferWrapper(B& t, const Command& c, void* address, const Context<B>& owner)
{
    Ref<ScriptObject>& slot = *static_cast<Ref<ScriptObject>*>(address);
    V value{}; // a read that finds only some members leaves the rest zero, never stack garbage
    if constexpr (kSeesValues<B>)
    {
        // A null field is written as a new default object; JSON leaves the field null.
        if (!slot && !kIsJsonWrite<B>)
            FieldObject(c, owner, address);
        ToNative(slot.Get(), value);
    }
    t.Transfer(value, c.name, c.metaFlags);
    if constexpr (kReads<B>)
    {
        // Absent from the data: the field keeps its object, or stays null.
        if (!FoundLastField(t))
            return;
        if (!slot)
            FieldObject(c, owner, address);
        FromNative(value, slot.Get());
    }
}

// A null string is written as an empty one, so it comes back as an empty string and not as null. A
// read makes a new script string, and only when the field was found.
template <class B>
void TransferString(B& t, const Command& c, void* address)
{
    Ref<String>& slot = *static_cast<Ref<String>*>(address);
    core::string text;
    if constexpr (kSeesValues<B>)
        if (slot)
            text = slot->ToUTF8();
    t.Transfer(text, c.name, c.metaFlags);
    if constexpr (kReads<B>)
        if (FoundLastField(t))
            slot = String::New(std::string_view(text.data(), text.size()));
}

// Stores a reference as an ID instead of the object's contents. On reading, the ID is turned back
// into a script object, and an object of the wrong class becomes null.
template <class B>
void TransferReference(B& t, const Command& c, void* address)
{
    Ref<ScriptObject>& slot = *static_cast<Ref<ScriptObject>*>(address);
    if constexpr (kIsTreeBuild<B>)
    {
        // Describes the layout only; the two locals stand for a 4-byte and an 8-byte member, and
        // the field itself is not read.
        int32_t fileID = 0;
        int64_t pathID = 0;
        t.BeginField(c.name, c.typeName, &fileID, c.metaFlags);
        t.Transfer(fileID, "m_FileID", 1);
        t.Transfer(pathID, "m_PathID", 1);
        t.EndField();
    }
    else if constexpr (kIsTreeRead<B>)
    {
        ConversionFunction conversion = nullptr;
        // Not in the stored layout: the field keeps its present reference.
        if (t.BeginField(c.name, "PPtr<$>", &conversion, true) == 0)
            return;
        int32_t fileID = 0;
        int64_t pathID = 0;
        t.Transfer(fileID, "m_FileID");
        t.Transfer(pathID, "m_PathID");
        t.EndField();
        // Without remapping, the stored file ID is the instance ID itself and the path ID is
        // ignored. With remapping, the pair names an object within a file and is looked up.
        InstanceID id = fileID;
        if (t.NeedsInstanceIDRemapping())
        {
            LocalSerializedObjectIdentifier local;
            local.localSerializedFileIndex = fileID;
            local.localIdentifierInFile = pathID;
            id = FileAndLocalIDToInstanceID(local);
        }
        slot = ObjectFromInstanceID(id, c.klass, t.GetFlags());
    }
    else if constexpr (kIsRemap<B>)
    {
        InstanceID id = InstanceIDOf(slot.Get());
        t.PushMetaFlags(c.metaFlags);
        t.RemapInstanceID(id);
        t.PopMetaFlags();
        // Some remappers only look at references. The field is assigned only when the remapper
        // wants its changed IDs stored.
        if (t.WritesBack())
            slot = ObjectFromInstanceID(id, c.klass, t.GetFlags());
    }
    else if constexpr (B::kIsJson)
    {
        PPtr<::Object> reference;
        if constexpr (kIsJsonWrite<B>)
            reference.SetInstanceID(InstanceIDOf(slot.Get()));
        t.Transfer(reference, c.name, c.metaFlags);
        if constexpr (kIsJsonRead<B>)
            if (t.DidReadLastField())
                slot = ObjectFromInstanceID(reference.GetInstanceID(), c.klass, t.GetFlags());
    }
    else if constexpr (B::kIsWriting)
        t.TransferInstanceID(InstanceIDOf(slot.Get()));
    else
    {
        // The binary layout always has the field, so it is always assigned; ID 0 clears it.
        InstanceID id = 0;
        t.TransferInstanceID(id);
        slot = ObjectFromInstanceID(id, c.klass, t.GetFlags());
    }
}

// ---- Collections --------------------------------------------------------------

// The array or list a collection field holds: {array, count}, count -1 for none.
struct Sequence
{
    // For a list this is its backing array, which may be longer than count; slots past count are
    // spare room and are never transferred.
    Ref<ArrayBase> array;
    int32_t count = -1;
    ArrayBase* (*newArray)(int32_t) = nullptr; // an array field's own C++ type
};

// A null field, or a list without a backing array, gives count -1. That differs from an existing
// empty collection, and Resize uses the difference to make an empty array.
Sequence ReadSequence(const Command& c, void* address)
{
    Sequence s;
    if (!c.isList && c.fieldType)
        s.newArray = c.fieldType->newArray;
    if (c.isList)
    {
        ListBase* list = static_cast<Ref<ListBase>*>(address)->Get();
        if (list && list->_items)
        {
            s.array = list->_items;
            s.count = list->_size;
        }
    }
    else if (ArrayBase* array = static_cast<Ref<ArrayBase>*>(address)->Get())
    {
        s.array = array;
        s.count = array->Length();
    }
    return s;
}

void StoreSequence(const Command& c, void* address, const Sequence& s, const ScriptClass* fieldClass)
{
    if (c.isList)
    {
        Ref<ListBase>& slot = *static_cast<Ref<ListBase>*>(address);
        // An existing list object is kept and only its contents are exchanged, so other references
        // to it stay connected.
        if (!slot)
        {
            // A list of the field's own C++ type where it has one; else a plain one of its class.
            ListBase* list = c.fieldType && c.fieldType->newList ? c.fieldType->newList() : nullptr;
            if (!list)
            {
                list = new ListBase();
                list->SetScriptClassInternal(fieldClass);
            }
            slot = Ref<ListBase>(list);
        }
        slot->_items = s.array;
        slot->_size = s.count < 0 ? 0 : s.count;
        // A changed version makes script enumerators that are still running over the list notice
        // the change.
        ++slot->_version;
    }
    else
        *static_cast<Ref<ArrayBase>*>(address) = s.array;
}

// The sequence for count elements: the same array when it already has that many.
void Resize(Sequence& s, int32_t count, const ScriptClass* elementClass)
{
    // Reusing the array keeps its element objects, which are then filled in place. Three elements
    // with three in the data reuse it; four in the data get a new array, and the old elements are
    // not carried over.
    if (s.count == count && s.array)
        return;
    s.array = s.newArray ? Ref<ArrayBase>(s.newArray(count)) : NewArray(elementClass, count);
    s.count = count;
}

// Copies the elements out of script memory. Null elements leave a default value, so a null string
// is written as an empty one and a null reference as ID 0.
template <class N>
void ArrayToNative(const Sequence& s, Kind kind, dynamic_array<N>& v)
{
    const int32_t n = s.count < 0 ? 0 : s.count;
    v.resize(static_cast<size_t>(n));
    if (n == 0)
        return;
    ArrayBase& a = *s.array;
    for (int32_t i = 0; i < n; ++i)
    {
        if constexpr (std::is_same_v<N, core::string>)
        {
            if (String* str = static_cast<String*>(a.GetObject(i)))
                v[i] = core::string(str->ToUTF8().c_str());
        }
        else if constexpr (std::is_same_v<N, ReferenceV>)
        {
            if (ScriptObject* o = a.GetObject(i))
                v[i].id = InstanceIDOf(o);
        }
        else if constexpr (std::is_same_v<N, CurveV> || std::is_same_v<N, GradientV> || std::is_same_v<N, RectOffsetV>)
        {
            if (ScriptObject* o = a.GetObject(i))
                ToNative(o, v[i]);
        }
        else
        {
            (void)kind;
            // Raw copies are made only when the script element is exactly as large as N; otherwise
            // the values stay at their defaults.
            if (a.ElementSize() == sizeof(N))
                std::memcpy(&v[i], a.ElementAddress(i), sizeof(N));
        }
    }
}

// The way back: resizes the sequence to the number of values, then overwrites every element. The
// caller still has to store the sequence in the field.
template <class N>
void NativeToArray(const dynamic_array<N>& v, Sequence& s, const ScriptClass* elementClass, uint32_t transferFlags)
{
    const int32_t n = static_cast<int32_t>(v.size());
    Resize(s, n, elementClass);
    if (!s.array)
        return;
    ArrayBase& a = *s.array;
    for (int32_t i = 0; i < n; ++i)
    {
        if constexpr (std::is_same_v<N, core::string>)
            a.SetObject(i, String::New(std::string_view(v[i].data(), v[i].size())).Get());
        else if constexpr (std::is_same_v<N, ReferenceV>)
            a.SetObject(i, ObjectFromInstanceID(v[i].id, elementClass, transferFlags).Get());
        else if constexpr (std::is_same_v<N, CurveV> || std::is_same_v<N, GradientV> || std::is_same_v<N, RectOffsetV>)
        {
            ScriptObject* o = a.GetObject(i);
            // Wrapper objects that are already there are refilled; only empty slots get a new one.
            if (!o)
            {
                Ref<ScriptObject> made = NewInstance(elementClass);
                a.SetObject(i, made.Get());
                o = made.Get();
            }
            FromNative(v[i], o);
        }
        else if (a.ElementSize() == sizeof(N))
            std::memcpy(a.ElementAddress(i), &v[i], sizeof(N));
    }
}

template <class N>
constexpr uint32_t kSequenceElementMetaFlags =
    std::is_same_v<N, Vector2V> || std::is_same_v<N, Vector3V> || std::is_same_v<N, Vector4V> || std::is_same_v<N, QuaternionV> || std::is_same_v<N, ColorV> ? kVectorMetaFlag : 0u;

// Transfers a collection of simple elements as one native array: copied out, transferred whole,
// copied back. Collections of nested classes go through TransferNestedCollection instead, because
// their elements have commands of their own.
template <class B, class N>
void TransferSequence(B& t, const Command& c, void* address, const ScriptClass* fieldClass)
{
    Sequence s = ReadSequence(c, address);
    dynamic_array<N> v(kMemTempAlloc);
    // Writers see the elements; a JSON read starts from them too, so that
    // members an element does not carry keep their values.
    if (kSeesValues<B> || kIsJsonRead<B>)
        ArrayToNative(s, static_cast<Kind>(c.elementKind), v);
    if constexpr (kIsRemap<B>)
    {
        t.PushMetaFlags(c.metaFlags);
        // Only references have anything to remap; for other element types the loop body is empty.
        for (auto& e : v)
            if constexpr (std::is_same_v<N, ReferenceV>)
            {
                InstanceID id = e.id;
                t.RemapInstanceID(id);
                e.id = id;
            }
        t.PopMetaFlags();
        if (t.WritesBack())
        {
            NativeToArray(v, s, c.klass, t.GetFlags());
            StoreSequence(c, address, s, fieldClass);
        }
        return;
    }
    else
    {
        if constexpr (kIsTreeBuild<B>)
        {
            // Described here rather than by the container's own transfer: a byte
            // sequence marks its "Array" for alignment too, and vector-like elements
            // carry the flag their single fields have.
            t.BeginField(c.name, SerializeTraits<dynamic_array<N>>::GetTypeString(), &v, c.metaFlags);
            t.BeginArrayField("Array", "Array", nullptr, 0);
            N element{};
            t.Transfer(element, "data", kSequenceElementMetaFlags<N>);
            t.EndArrayField();
            if constexpr (std::is_same_v<N, uint8_t>)
                t.Align();
            t.EndField();
        }
        else
            t.Transfer(v, c.name, c.metaFlags);
        // Elements under 4 bytes can end at an odd position, so padding follows the whole array,
        // not each element. Three bytes get one byte of padding.
        if constexpr (sizeof(N) < 4)
            t.Align();
        if constexpr (kReads<B>)
        {
            // Absent from the data: neither the array nor the list in the field is touched.
            if (!FoundLastField(t))
                return;
            NativeToArray(v, s, c.klass, t.GetFlags());
            StoreSequence(c, address, s, fieldClass);
        }
    }
}

// Turns the run-time element kind into the native element type. The type here and the kind given
// by Classify must agree in size, or the raw copies are skipped.
template <class B>
void TransferCollection(B& t, const Command& c, void* address)
{
    // A null list field gets a list of the field's own class.
    const ScriptClass* listClass = c.fieldClass;
    switch (c.elementKind)
    {
    // Bools travel as bytes within a collection for every backend, JSON too; a single bool field
    // is handed to JSON as a real bool.
    case kBool: case kUInt8: TransferSequence<B, uint8_t>(t, c, address, listClass); break;
    case kSInt8: TransferSequence<B, int8_t>(t, c, address, listClass); break;
    case kChar: case kUInt16: TransferSequence<B, uint16_t>(t, c, address, listClass); break;
    case kSInt16: TransferSequence<B, int16_t>(t, c, address, listClass); break;
    case kSInt32: TransferSequence<B, int32_t>(t, c, address, listClass); break;
    case kUInt32: TransferSequence<B, uint32_t>(t, c, address, listClass); break;
    case kSInt64: TransferSequence<B, int64_t>(t, c, address, listClass); break;
    case kUInt64: TransferSequence<B, uint64_t>(t, c, address, listClass); break;
    case kFloat: TransferSequence<B, float>(t, c, address, listClass); break;
    case kDouble: TransferSequence<B, double>(t, c, address, listClass); break;
    case kString: TransferSequence<B, core::string>(t, c, address, listClass); break;
    case kVector2: TransferSequence<B, Vector2V>(t, c, address, listClass); break;
    case kVector3: TransferSequence<B, Vector3V>(t, c, address, listClass); break;
    case kVector4: TransferSequence<B, Vector4V>(t, c, address, listClass); break;
    case kRect: TransferSequence<B, RectV>(t, c, address, listClass); break;
    case kQuaternion: TransferSequence<B, QuaternionV>(t, c, address, listClass); break;
    case kMatrix: TransferSequence<B, MatrixV>(t, c, address, listClass); break;
    case kBounds: TransferSequence<B, BoundsV>(t, c, address, listClass); break;
    case kColor: TransferSequence<B, ColorV>(t, c, address, listClass); break;
    case kColor32: TransferSequence<B, Color32V>(t, c, address, listClass); break;
    case kLayerMask: TransferSequence<B, LayerMaskV>(t, c, address, listClass); break;
    case kCurve: TransferSequence<B, CurveV>(t, c, address, listClass); break;
    case kGradient: TransferSequence<B, GradientV>(t, c, address, listClass); break;
    case kRectOffset: TransferSequence<B, RectOffsetV>(t, c, address, listClass); break;
    case kObjectReference: TransferSequence<B, ReferenceV>(t, c, address, listClass); break;
    default: break;
    }
}

// The element's instance: inline for value types; a null reference element is
// replaced by a new default instance stored into the array.
template <class B>
bool ElementContext(ArrayBase& a, int32_t i, const Command& c, B& t, Context<B>& out)
{
    // Structs lie within the array itself, so their context has memory but no object, and no
    // callback runs for them.
    if (c.valueType)
    {
        out = Context<B>{&t, static_cast<uint8_t*>(a.ElementAddress(i)), nullptr};
        return true;
    }
    ScriptObject* o = a.GetObject(i);
    if (!o)
    {
        // Happens while writing too: saving an array with a null element leaves a default instance
        // in that slot.
        Ref<ScriptObject> made = NewInstance(c.klass);
        a.SetObject(i, made.Get());
        o = made.Get();
    }
    out = Context<B>{&t, reinterpret_cast<uint8_t*>(o), o};
    // False when no instance could be made; the callers then skip the element.
    return o != nullptr;
}

// Runs the same commands once per element. They are the ones that follow the collection's own
// command in the queue.
template <class B>
void RunElements(B& t, const Command& c, Sequence& s, const Command* sub)
{
    if (!s.array)
        return;
    for (int32_t i = 0; i < s.count; ++i)
    {
        Context<B> element{&t, nullptr, nullptr};
        if (ElementContext(*s.array, i, c, t, element))
            Run(sub, sub + c.subCount, element);
    }
}

// Transfers a collection of nested classes or structs element by element, directly in the script
// array. Each backend frames count and elements in its own way, but all run the same nested
// commands.
template <class B>
void TransferNestedCollection(B& t, const Command& c, void* address, const Command* sub)
{
    Sequence s = ReadSequence(c, address);
    const ScriptClass* listClass = c.fieldClass;
    if constexpr (kIsTreeBuild<B>)
    {
        int32_t count = 0;
        t.BeginField(c.name, c.typeName, &count, c.metaFlags);
        t.BeginArrayField("Array", "Array", &count, 0);
        // One element describes them all.
        Sequence one;
        // A temporary array, so the layout comes out the same whether the field is null, empty or
        // full, and the field is left alone.
        one.array = NewArray(c.klass, 1);
        one.count = 1;
        t.BeginField("data", "Generic Mono", &count, 0);
        RunElements(t, c, one, sub);
        t.EndField();
        t.EndArrayField();
        t.EndField();
    }
    else if constexpr (kIsTreeRead<B>)
    {
        ConversionFunction conversion = nullptr;
        if (t.BeginField(c.name, c.typeName, &conversion, true) == 0)
            return;
        int32_t count = 0;
        if (t.BeginArrayField("Array", "Array", count))
        {
            // The stored element's size bounds the count: the layout read is the stored one.
            const int64_t left = static_cast<int64_t>(t.GetEndPosition()) - static_cast<int64_t>(t.GetActivePosition());
            // An impossible count becomes 0, so damaged data cannot cause a huge allocation.
            if (!ElementCountFits(count, StoredElementMinSize(t.GetActiveNode()), left))
            {
                t.GetCachedReader().CheckRange(t.GetActivePosition(), -1);
                count = 0;
            }
            Resize(s, count, c.klass);
            // Stored before the elements are read, so each one is filled in its final place.
            StoreSequence(c, address, s, listClass);
            // A reader error ends the loop; the elements after it keep what they had, which is the
            // default in a new array.
            for (int32_t i = 0; i < count && !t.GetCachedReader().HasError(); ++i)
            {
                ConversionFunction elementConversion = nullptr;
                const int r = t.BeginField("data", "Generic Mono", &elementConversion, true);
                // The element has no match in the stored layout, so it is left as it is and no
                // field is closed for it.
                if (r == 0)
                    continue;
                Context<B> element{&t, nullptr, nullptr};
                if (ElementContext(*s.array, i, c, t, element))
                    Run(sub, sub + c.subCount, element);
                t.EndField();
            }
            t.EndArrayField();
        }
        t.EndField();
    }
    else if constexpr (kIsRemap<B>)
    {
        t.PushMetaFlags(c.metaFlags);
        // Elements are changed in place, so nothing has to be stored back into the field.
        RunElements(t, c, s, sub);
        t.PopMetaFlags();
    }
    else if constexpr (kIsJsonWrite<B>)
    {
        if (c.metaFlags & kJsonIgnoreMetaFlag)
            return;
        t.BeginMember(c.name, c.metaFlags);
        t.SetArray();
        // A null collection is written as an empty JSON array and is read back as an empty
        // collection.
        if (s.array)
            for (int32_t i = 0; i < s.count; ++i)
            {
                Context<B> element{&t, nullptr, nullptr};
                t.BeginMember("data", 0);
                if (ElementContext(*s.array, i, c, t, element))
                    Run(sub, sub + c.subCount, element);
                t.EndMember();
            }
        t.EndMember();
    }
    else if constexpr (kIsJsonRead<B>)
    {
        JsonReadTransfer::Saved saved;
        const bool found = t.EnterMember(c.name, "Array", c.metaFlags, saved);
        if (found)
        {
            const int64_t n = t.CurrentArraySize();
            if (n == -1)
            {
                // A size of -1 empties the collection, unless it is empty already. A null field
                // has count -1, so it gets an empty collection. Other negative sizes change
                // nothing.
                if (s.count != 0)
                {
                    Resize(s, 0, c.klass);
                    StoreSequence(c, address, s, listClass);
                }
            }
            else if (n >= 0)
            {
                Resize(s, static_cast<int32_t>(n), c.klass);
                StoreSequence(c, address, s, listClass);
                for (int64_t i = 0; i < n; ++i)
                {
                    JsonReadTransfer::Saved element;
                    t.EnterElement(i, c.typeName, element);
                    Context<B> ctx{&t, nullptr, nullptr};
                    // If the array was kept, the element still has its old values, and members
                    // missing from the JSON keep them.
                    if (ElementContext(*s.array, static_cast<int32_t>(i), c, t, ctx))
                        Run(sub, sub + c.subCount, ctx);
                    t.LeaveElement(element);
                }
            }
        }
        // Called whether the member was found or not, because it restores the state that
        // EnterMember saved.
        t.LeaveMember(saved, found);
    }
    else if constexpr (B::kIsWriting)
    {
        // Null is written as a count of 0, so the plain binary layout cannot tell it from an empty
        // collection.
        int32_t count = s.count < 0 ? 0 : s.count;
        t.Transfer(count, c.name);
        RunElements(t, c, s, sub);
    }
    else
    {
        // A count beyond what the bytes left can hold is damage; elements of a class
        // without serialized fields take no bytes and are bounded by a fixed cap.
        int32_t count = 0;
        if (c.elementMinSize > 0)
        {
            if (!t.ReadCount(count, c.elementMinSize))
                count = 0;
        }
        else
        {
            t.Transfer(count, c.name);
            CachedReader& reader = t.GetCachedReader();
            // With a minimum size of 0 the bytes left do not matter and only the cap counts: 65536
            // elements are accepted, 65537 are not.
            if (reader.HasError() || !ElementCountFits(count, 0, 0))
            {
                reader.CheckRange(reader.GetPosition(), -1);
                count = 0;
            }
        }
        Resize(s, count, c.klass);
        StoreSequence(c, address, s, listClass);
        RunElements(t, c, s, sub);
    }
}

// Transfers one nested class or struct by running its commands on its own memory. A struct uses
// the address itself; a class uses the object the field points to.
template <class B>
void TransferNested(B& t, const Command& c, void* address, const Command* sub, Context<B>& outer)
{
    Context<B> nested{&t, nullptr, nullptr};
    if (c.valueType)
        nested.data = static_cast<uint8_t*>(address);
    else
    {
        Ref<ScriptObject>& slot = *static_cast<Ref<ScriptObject>*>(address);
        // Made while writing too, JSON included: a null class field is written as a default
        // instance, and the object stays in the field afterwards.
        if (!slot)
            FieldObject(c, outer, address);
        // No instance could be made, so nothing is transferred for this field.
        if (!slot)
            return;
        nested.object = slot.Get();
        nested.data = reinterpret_cast<uint8_t*>(slot.Get());
    }
    if constexpr (kIsTreeBuild<B>)
    {
        t.BeginField(c.name, c.typeName, address, c.metaFlags);
        Run(sub, sub + c.subCount, nested);
        t.EndField();
    }
    else if constexpr (kIsTreeRead<B>)
    {
        ConversionFunction conversion = nullptr;
        // The stored layout has no such field; the nested object keeps its values.
        if (t.BeginField(c.name, c.typeName, &conversion, true) == 0)
            return;
        Run(sub, sub + c.subCount, nested);
        t.EndField();
    }
    else if constexpr (kIsRemap<B>)
    {
        // The parent's flags stay in force for the references found within it.
        t.PushMetaFlags(c.metaFlags);
        Run(sub, sub + c.subCount, nested);
        t.PopMetaFlags();
    }
    else if constexpr (kIsJsonWrite<B>)
    {
        if (c.metaFlags & kJsonIgnoreMetaFlag)
            return;
        t.BeginMember(c.name, c.metaFlags);
        Run(sub, sub + c.subCount, nested);
        t.EndMember();
    }
    else if constexpr (kIsJsonRead<B>)
    {
        JsonReadTransfer::Saved saved;
        const bool found = t.EnterMember(c.name, c.typeName, c.metaFlags, saved);
        if (found)
            Run(sub, sub + c.subCount, nested);
        t.LeaveMember(saved, found);
    }
    else
        Run(sub, sub + c.subCount, nested);
}

// Runs the before-callback when values are about to be read from the object, and the
// after-callback once new values are in it. The tree builder runs neither, as it only describes
// the layout; a remapper runs the second only when it writes back and callbacks are not skipped.
template <class B>
void InvokeCallback(const Command& c, Context<B>& ctx)
{
    bool invoke = false;
    if (c.kind == kCallbackBefore)
        invoke = kSeesValues<B> && !kIsTreeBuild<B>;
    else if constexpr (kIsRemap<B>)
        invoke = ctx.transfer->WritesBack() && !ctx.transfer->SkipsCallbacks();
    else
        invoke = kReads<B>;
    if (!invoke || !ctx.object)
        return;
    Ref<ExceptionObject> exception;
    InvokeScriptMethod(c.method, ctx.object, nullptr, &exception, false);
    // A callback that throws is logged, and the fields after it are still transferred.
    if (exception)
        LogScriptException(exception.Get(), 0);
}

// Interprets a range of commands for one instance; nested commands call back into it with their
// own range and context.
template <class B>
void Run(const Command* first, const Command* end, Context<B>& ctx)
{
    B& t = *ctx.transfer;
    for (const Command* cursor = first; cursor < end;)
    {
        // Advanced before the command is handled, so the cursor already points at the first nested
        // command. That pointer is passed on as sub, and adding subCount then skips to the next
        // sibling.
        const Command& c = *cursor++;
        void* address = ctx.data + c.offset;
        switch (c.kind)
        {
        case kBool:
            // JSON needs the real type to tell a bool from a number; the other formats store it as
            // a byte.
            if constexpr (B::kIsJson)
                TransferScalar<B, bool>(t, c, address);
            else
                TransferScalar<B, uint8_t>(t, c, address);
            break;
        case kChar: TransferScalar<B, uint16_t>(t, c, address); break;
        case kSInt8: TransferScalar<B, int8_t>(t, c, address); break;
        case kUInt8: TransferScalar<B, uint8_t>(t, c, address); break;
        case kSInt16: TransferScalar<B, int16_t>(t, c, address); break;
        case kUInt16: TransferScalar<B, uint16_t>(t, c, address); break;
        case kSInt32: TransferScalar<B, int32_t>(t, c, address); break;
        case kUInt32: TransferScalar<B, uint32_t>(t, c, address); break;
        case kSInt64: TransferScalar<B, int64_t>(t, c, address); break;
        case kUInt64: TransferScalar<B, uint64_t>(t, c, address); break;
        case kFloat: TransferScalar<B, float>(t, c, address); break;
        case kDouble: TransferScalar<B, double>(t, c, address); break;
        case kString: TransferString(t, c, address); break;
        case kVector2: TransferValue<B, Vector2V>(t, c, address, kVectorMetaFlag); break;
        case kVector3: TransferValue<B, Vector3V>(t, c, address, kVectorMetaFlag); break;
        case kVector4: TransferValue<B, Vector4V>(t, c, address, kVectorMetaFlag); break;
        case kRect: TransferValue<B, RectV>(t, c, address, 0); break;
        case kQuaternion: TransferValue<B, QuaternionV>(t, c, address, kVectorMetaFlag); break;
        case kMatrix: TransferValue<B, MatrixV>(t, c, address, 0); break;
        case kBounds: TransferValue<B, BoundsV>(t, c, address, 0); break;
        case kColor: TransferValue<B, ColorV>(t, c, address, kVectorMetaFlag); break;
        case kColor32: TransferValue<B, Color32V>(t, c, address, 0); break;
        case kLayerMask: TransferValue<B, LayerMaskV>(t, c, address, 0); break;
        case kCurve: TransferWrapper<B, CurveV>(t, c, address, ctx); break;
        case kGradient: TransferWrapper<B, GradientV>(t, c, address, ctx); break;
        case kRectOffset: TransferWrapper<B, RectOffsetV>(t, c, address, ctx); break;
        case kObjectReference: TransferReference(t, c, address); break;
        case kNested:
            TransferNested(t, c, address, cursor, ctx);
            cursor += c.subCount;
            break;
        case kCollection: TransferCollection(t, c, address); break;
        case kNestedCollection:
            TransferNestedCollection(t, c, address, cursor);
            cursor += c.subCount;
            break;
        case kCallbackBefore:
        case kCallbackAfter: InvokeCallback(c, ctx); break;
        default: break;
        }
    }
}

// Eight 4-byte colours, sixteen 2-byte times and two 1-byte counts: 32 + 32 + 2 = 66.
// MinStreamSize counts the unpadded size.
static_assert(sizeof(GradientV) == 66, "68 bytes once aligned");
// A value's declared minimum bounds the counts of its lists read from data: never above what it writes.
static_assert(GradientV::kMinBinarySize == sizeof(GradientV) && KeyframeV::kMinBinarySize == sizeof(KeyframeV) &&
              RectOffsetV::kMinBinarySize == sizeof(RectOffsetV) && MatrixV::kMinBinarySize == sizeof(MatrixV) &&
              BoundsV::kMinBinarySize == sizeof(BoundsV) && Color32V::kMinBinarySize == sizeof(Color32V));
// These sizes have to equal the script structs that are copied byte for byte, and the numbers
// written out in MinStreamSize.
static_assert(sizeof(Vector2V) == 8 && sizeof(Vector3V) == 12 && sizeof(Vector4V) == 16 && sizeof(RectV) == 16);
static_assert(sizeof(MatrixV) == 64 && sizeof(BoundsV) == 24 && sizeof(ColorV) == 16 && sizeof(Color32V) == 4 && sizeof(LayerMaskV) == 4);
} // namespace

// Sends the plain values through a native gradient, so that the rule for at least two colour and
// two alpha keys is kept in one place.
void scriptfields::GradientV::Repair()
{
    ::Gradient g;
    PlainToGradient(*this, g);
    g.EnsureTwoColorKeys();
    g.EnsureTwoAlphaKeys();
    GradientToPlain(g, *this);
}

// ---- Public ------------------------------------------------------------------

bool IsScriptCollectionClass(const ScriptClass* klass)
{
    if (!klass)
        return false;
    if (klass->Is(kScriptClassArray))
        return true;
    const ScriptClass* list = GetCoreScriptClass(kCoreListDefinition);
    // True for the open list definition and for every list made from it.
    return klass == list || (list && klass->genericDefinition == list);
}

bool IsSerializableNestedClass(const ScriptClass* klass)
{
    // Abstract classes and interfaces are out because a null field could not be given an instance
    // of its declared type. Enums are out because Classify deals with them.
    if (!klass || !klass->Is(kScriptClassSerializable) || klass->Is(kScriptClassAbstract) || klass->Is(kScriptClassInterface) ||
        klass->Is(kScriptClassGenericParameter) || klass->Is(kScriptClassEnum))
        return false;
    if (!klass->image || klass->image == &GetCoreLibraryImage())
        return false;
    // With a manager, the class must come from one of its assemblies or from the engine image.
    // Without one, every image but the core library is accepted.
    if (const MonoManager* manager = GetMonoManagerIfExists())
        if (manager->GetAssemblyIndex(klass->image) < 0 && klass->image->name != kEngineImageName)
            return false;
    return true;
}

bool IsSerializableScriptField(const ScriptField& field, const ScriptClass* walked)
{
    // The same two rules the queue is built with, less the depth limit. A true answer says nothing
    // about the field's type, which may still turn out to be unsupported.
    return !IsRefusedScriptField(field) && PassesScriptFieldAccess(field, walked);
}

template <class B>
void TransferScriptFields(B& transfer, ScriptObject* instance, const ScriptClass* klass)
{
    if (!instance || !klass)
        return;
    // Field offsets count from the start of the object, so the object's address serves as the data
    // pointer.
    Context<B> ctx{&transfer, reinterpret_cast<uint8_t*>(instance), instance};
    if constexpr (B::kIsSwapping)
    {
        // The other byte order is rare: its queue is built for the one transfer.
        std::unique_ptr<Queue> queue = BuildQueue(klass, false);
        Run(queue->commands.data(), queue->commands.data() + queue->commands.size(), ctx);
    }
    else
    {
        // A remapper only needs references, so it gets the shorter queue; every other backend here
        // uses the full one.
        const Queue& queue = GetQueue(klass, B::kIsRemapping);
        Run(queue.commands.data(), queue.commands.data() + queue.commands.size(), ctx);
    }
}

// The template's body is visible only in this source file, so each backend needs its instantiation
// here. A new one without a line in this list compiles in its callers but fails to link.
template void TransferScriptFields<BinaryWriteTransfer>(BinaryWriteTransfer&, ScriptObject*, const ScriptClass*);
template void TransferScriptFields<BinaryReadTransfer>(BinaryReadTransfer&, ScriptObject*, const ScriptClass*);
template void TransferScriptFields<SwappedBinaryReadTransfer>(SwappedBinaryReadTransfer&, ScriptObject*, const ScriptClass*);
template void TransferScriptFields<TypeTreeBuildTransfer>(TypeTreeBuildTransfer&, ScriptObject*, const ScriptClass*);
template void TransferScriptFields<TypeTreeReadTransfer>(TypeTreeReadTransfer&, ScriptObject*, const ScriptClass*);
template void TransferScriptFields<PPtrRemapTransfer>(PPtrRemapTransfer&, ScriptObject*, const ScriptClass*);
template void TransferScriptFields<JsonWriteTransfer>(JsonWriteTransfer&, ScriptObject*, const ScriptClass*);
template void TransferScriptFields<JsonReadTransfer>(JsonReadTransfer&, ScriptObject*, const ScriptClass*);

// Lists the commands as indented text, from a queue built for this call and not taken from the
// cache, so building may log its warnings again.
std::string DescribeScriptFieldCommands(const ScriptClass* klass, bool referencesOnly)
{
    std::unique_ptr<Queue> queue = BuildQueue(klass, referencesOnly);
    std::string text;
    int indent = 0;
    // For each open level, how many of its commands are still to come. With a class of 3 commands
    // (int, struct, float in the struct), the stack goes 3, then 2 after the int, then 1 and 1
    // after the struct, and the float closes both.
    std::vector<int32_t> left;
    for (const Command& c : queue->commands)
    {
        text += std::string(static_cast<size_t>(indent) * 2, ' ') + kKindNames[c.kind];
        if (c.kind == kCollection)
            text += std::string("<") + kKindNames[c.elementKind] + ">";
        text += std::string(" ") + (c.name ? c.name : "") + "\n";
        // Every enclosing command counts this one among its nested commands.
        for (int32_t& n : left)
            --n;
        // A loop, because one command can be the last of several levels at once.
        while (!left.empty() && left.back() == 0)
        {
            left.pop_back();
            --indent;
        }
        // An empty nested class opens no level: no later command would count it down, and the
        // indent would stay.
        if ((c.kind == kNested || c.kind == kNestedCollection) && c.subCount > 0)
        {
            left.push_back(c.subCount);
            ++indent;
        }
    }
    return text;
}

// Frees every cached queue. Commands point into the script classes, so this has to happen before
// those classes go away and while no transfer holds a queue.
void ClearScriptFieldQueueCache()
{
    QueueCache& cache = GetQueueCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.queues.clear();
}

// Gives the object of a class-typed field, making one when the field is null. The field's type
// must be one stored as an object reference, since its memory is used as a Ref.
ScriptDataRef GetOrCreateFieldObject(const ScriptField& field, const ScriptDataRef& owner, bool store)
{
    ScriptDataRef result;
    if (!owner.data)
        return result;
    Ref<ScriptObject>& slot = *reinterpret_cast<Ref<ScriptObject>*>(static_cast<uint8_t*>(owner.data) + field.offset);
    // The declared class, taken before any instance is made.
    const ScriptClass* declared = field.type ? field.type->GetClass() : nullptr;
    Ref<ScriptObject> object = slot;
    if (!object)
    {
        object = NewInstance(declared);
        // Without store the owner is left unchanged and the returned reference alone keeps the new
        // object alive.
        if (store)
            slot = object;
    }
    // Null when no instance could be made, so callers have to test data before using it.
    result.data = object.Get();
    // The declared class, even when the object is of a derived one, so a walk over the result
    // covers the declared fields only.
    result.scriptClass = declared;
    result.object = object;
    return result;
}
