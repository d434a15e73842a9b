#pragma once
// The class table: named images (assemblies) holding script classes with their
// fields, methods and attributes. Filled once at runtime start by the
// registration functions (ScriptRegistration.h), in a fixed order, then read.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ScriptRuntime/ScriptTypes.h"

namespace OrvanEngine
{
struct ScriptImage;
struct ScriptClass;
struct ScriptMethod;
class ExceptionObject;

// Full type name: "System.Int32", "OrvanEngine.Vector3&", "System.Single[]",
// "System.Collections.Generic.List`1[System.Int32]", nested "Outer/Inner".
std::string ScriptTypeName(ScriptType type);
std::string ScriptClassFullName(const ScriptClass* klass);

enum ScriptClassFlags : uint32_t
{
    kScriptClassAbstract = 1u << 0,
    kScriptClassInterface = 1u << 1,
    kScriptClassValueType = 1u << 2,
    kScriptClassEnum = 1u << 3,
    kScriptClassGenericDefinition = 1u << 4,
    kScriptClassInflated = 1u << 5,
    kScriptClassSerializable = 1u << 6,
    kScriptClassSealed = 1u << 7,
    kScriptClassArray = 1u << 8,
    kScriptClassGenericParameter = 1u << 9,
};

// Field attribute word: the low four bits are the access (6 public, 1 private).
enum ScriptFieldFlags : uint32_t
{
    kScriptFieldPrivate = 0x1,
    kScriptFieldFamily = 0x4,
    kScriptFieldPublic = 0x6,
    kScriptFieldAccessMask = 0x7,
    kScriptFieldStatic = 0x10,
    kScriptFieldInitOnly = 0x20,
    kScriptFieldNotSerialized = 0x80,
};

// An attribute on a class, field or method: its class, and an optional value
// for attributes that carry one.
struct ScriptAttribute
{
    const ScriptClass* (*klass)();
    int32_t value = 0;
    // Up to three classes named by the attribute (a required-components list); null when unused.
    const ScriptClass* (*types[3])() = {nullptr, nullptr, nullptr};
    // A text the attribute carries (a former field name); null when unused.
    const char* text = nullptr;
    const ScriptClass* GetClass() const { return klass ? klass() : nullptr; }
    const ScriptClass* GetType(int i) const { return types[i] ? types[i]() : nullptr; }
};

struct ScriptField
{
    std::string name;
    const ScriptClass* parent = nullptr;
    ScriptType type = nullptr;
    size_t offset = 0;
    uint32_t flags = kScriptFieldPublic;
    std::vector<ScriptAttribute> attributes;
    // Static fields: the variable's address.
    void* staticAddress = nullptr;
};

// Thunk of a registered method. Raw invoke: a scalar or struct argument arrives
// as the address of its value, an object, string or array as the object itself.
using ScriptMethodThunk = Ref<ScriptObject> (*)(const ScriptMethod& method, ScriptObject* self, void** args);

struct ScriptMethod
{
    std::string name;
    const ScriptClass* klass = nullptr;
    std::vector<ScriptType> params;
    ScriptType returnType = nullptr;
    bool isStatic = false;
    bool isGenericDefinition = false;
    std::vector<ScriptAttribute> attributes;
    ScriptMethodThunk thunk = nullptr;
    // The C++ callable the thunk calls (a member or free function pointer).
    alignas(16) unsigned char target[16] = {};
    // A member taking nothing and returning nothing, of a class deriving from
    // ScriptObject: the same member as a ScriptObject member, so the invoker
    // calls it on a non-null target without the thunk (the per-frame callbacks).
    void (ScriptObject::*voidMember)() = nullptr;

    int32_t GetArgumentCount() const { return static_cast<int32_t>(params.size()); }
};

// A method entry: the method and a second word, 0 for every method found here.
struct ScriptMethodEntry
{
    const ScriptMethod* method = nullptr;
    intptr_t extra = 0;
    explicit operator bool() const { return method != nullptr; }
    friend bool operator==(const ScriptMethodEntry&, const ScriptMethodEntry&) = default;
};

struct ScriptClass
{
    std::string name;
    std::string nameSpace;
    ScriptImage* image = nullptr;
    const ScriptClass* parent = nullptr;
    const ScriptClass* declaring = nullptr;
    std::vector<const ScriptClass*> nested;
    std::vector<const ScriptClass*> interfaces;
    uint32_t flags = 0;
    // Enums: the code of the underlying type.
    int32_t enumBaseCode = 0;
    size_t instanceSize = 0;
    // Value types: bytes of the value (an array element); reference types: a word.
    size_t valueSize = 0;
    std::vector<ScriptAttribute> attributes;
    std::deque<ScriptField> fields;
    std::deque<ScriptMethod> methods;
    // Engine message methods (Update, OnEnable, ...) the C++ class has as members,
    // registered or not: the class cache warns about those no method entry names.
    std::vector<const char*> declaredMessages;
    // Default construction of an instance; null for abstract and value classes.
    ScriptObject* (*create)() = nullptr;
    // Exception classes: throws the object as the matching C++ exception type.
    void (*throwNative)(const Ref<ExceptionObject>& object) = nullptr;
    // The class's own type (code 18 for classes, 17 for value types, ...).
    ScriptTypeInfo selfType{};
    // Arrays: element class and rank; inflated generics: definition and argument.
    const ScriptClass* elementClass = nullptr;
    int32_t rank = 0;
    const ScriptClass* genericDefinition = nullptr;
    ScriptType genericArgument = nullptr;
    // The class's type object (one per type), made on first request.
    mutable std::atomic<ScriptObject*> typeObject{nullptr};
    // Caches of derived classes: array classes of rank 1 and 2, inflations.
    mutable std::atomic<const ScriptClass*> arrayClass[2] = {};

    bool Is(uint32_t f) const { return (flags & f) != 0; }
    bool IsValueType() const { return Is(kScriptClassValueType); }
};

struct ScriptImage
{
    std::string name;      // the assembly's file name, "OrvanEngine.dll"
    std::deque<ScriptClass> classes;
};

// ---- The domain: images and look-ups ------------------------------------------

// The image of that name, made when absent (registration only).
ScriptImage& GetOrCreateScriptImage(std::string_view name);
// The image of that name, or null.
ScriptImage* FindScriptImage(std::string_view name);
// Every image in registration order (the core library first).
const std::deque<ScriptImage>& GetScriptImages();
// The core library image, which holds System.*, and List`1.
ScriptImage& GetCoreLibraryImage();
constexpr const char* kCoreLibraryName = "OrvanCorlib.dll";
constexpr const char* kEngineImageName = "OrvanEngine.dll";

// A top-level class of the image by namespace and name, or null.
const ScriptClass* FindClassInImage(const ScriptImage* image, std::string_view nameSpace, std::string_view name);

// Class relations.
bool ScriptClassHasParent(const ScriptClass* klass, const ScriptClass* other);
bool ScriptClassIsSubclassOf(const ScriptClass* klass, const ScriptClass* other);

// Method look-up filter bits.
enum ScriptMethodFilter : int32_t
{
    kMethodInstanceOnly = 1,
    kMethodStaticOnly = 2,
    kMethodNoParameters = 4,
    kMethodOwnClassOnly = 8,
};
// The first method of that name and parameter count (-1: any) that passes the
// filter, in registration order, then up the base classes (unless bit 3).
ScriptMethodEntry FindScriptMethod(const ScriptClass* klass, std::string_view name, int32_t paramCount, int32_t filter);
// A field by name, searching base classes; null when absent.
const ScriptField* FindScriptField(const ScriptClass* klass, std::string_view name);

// The instance of a generic definition for one type argument (List`1[T]).
const ScriptClass* GetInflatedClass(const ScriptClass* definition, ScriptType argument);

} // namespace OrvanEngine
