/*
 * Carries the engine's scripting calls over to the script runtime, adding null handling, the link
 * between wrappers and native objects, and the liveness walk. A new wrapper comes from its class's
 * create function and is then linked on both sides by ScriptingObjectConnect under the object
 * table's lock. The one piece of shared state with a mutex of its own is a table of weakly
 * observed wrappers: the connect observer fills it, the clear hook and pruning shrink it, and the
 * walk reads it. InstallScriptingObjectHooks has to run before wrappers are connected, or the
 * table does not learn of them.
 */
#include "Runtime/Scripting/ScriptingAPI.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptHandles.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

using namespace OrvanEngine;

// A token: callers hold and compare its address, and its content carries nothing. Whether a thread
// is attached is known to the runtime, not to this struct.
struct ScriptingThread
{
    int unused = 0;
};
struct ScriptingDomain
{
    int unused = 0;
};

namespace
{
// Connected wrappers, observed weakly: whoever clears or frees a wrapper, the
// walk never reads a freed one.
struct WrapperTracker
{
    // Guards both the map and pruneAt. It is not recursive, so a thread holding it must not track
    // or clear a wrapper, which would lock it a second time.
    std::mutex lock;
    // The key is an address for lookup only and may belong to a freed object; go through the
    // WeakRef to reach the wrapper.
    std::unordered_map<ScriptObject*, WeakRef<ScriptObject>> wrappers;
    // Size at which the next tracking call sweeps out expired entries; recomputed after each
    // sweep.
    size_t pruneAt = 1024;
};
// Allocated once and never deleted, so a wrapper cleared during static destruction at exit still
// finds a live table and mutex.
WrapperTracker& Tracker()
{
    static WrapperTracker* t = new WrapperTracker();
    return *t;
}

// One per thread, so its address tells threads apart; ScriptingThreadDetach relies on that.
thread_local ScriptingThread t_Thread;

// Takes void* to fit the hook table. The count this handle holds is the one
// ScriptingLivenessFromStatics sets aside as the native object's own.
uint32_t CreateStrongHandle(void* object)
{
    return ScriptHandleNew(static_cast<ScriptObject*>(object));
}
void FreeHandle(uint32_t handle)
{
    ScriptHandleFree(handle);
}
// Runs when the native object goes away: the wrapper may live on in script memory, but from here
// on its cached native reads as null. Erasing a wrapper that was not tracked does nothing.
void ClearNativeReference(void* object)
{
    ScriptObject* o = static_cast<ScriptObject*>(object);
    o->SetCachedNativeInternal(nullptr);
    WrapperTracker& t = Tracker();
    std::lock_guard<std::mutex> guard(t.lock);
    t.wrappers.erase(o);
}
} // namespace

Object* ScriptingObjectGetCachedNative(ScriptingObjectPtr object)
{
    return object ? object->GetCachedNative() : nullptr;
}

// Writes the wrapper's side only; the native object's own cell stays as it was, and
// ScriptingObjectConnect is the call that sets both. The object must not be null, unlike in the
// getter.
ScriptingObjectPtr ScriptingObjectSetCachedNative(ScriptingObjectPtr object, Object* native)
{
    object->SetCachedNativeInternal(native);
    return object;
}

// Answers null for a null class, for a class that is neither a value type nor has a create
// function, and when construction throws. The exception is dropped here; use
// ScriptingObjectNewAndInit to receive it.
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass)
{
    if (!klass)
        return nullptr;
    try
    {
        // Value types are tested first because they need no create function: a boxed value of
        // valueSize bytes stands for the new object.
        if (klass->IsValueType())
            return new BoxedValue(klass, nullptr, klass->valueSize); // zeroed, without a count like any new object
        if (!klass->create)
            return nullptr;
        ScriptObject* o = klass->create();
        // The class is stored after create returns, so the C++ constructor has already run by
        // then.
        o->SetScriptClassInternal(klass);
        return o;
    }
    catch (...)
    {
        return nullptr;
    }
}

ScriptingObjectPtr ScriptingObjectNewWithNative(ScriptingClassPtr klass, Object* native)
{
    ScriptingObjectPtr o = ScriptingObjectNew(klass);
    if (!o)
        return nullptr;
    return ScriptingObjectConnect(o, native);
}

void ScriptingObjectInit(ScriptingObjectPtr object)
{
    (void)object; // C++ objects are constructed when they are made
}

void ScriptingObjectInitWithException(ScriptingObjectPtr object, Ref<ExceptionObject>* exception)
{
    (void)object;
    if (exception)
        *exception = nullptr;
}

ScriptingObjectPtr ScriptingObjectNewAndInit(ScriptingClassPtr klass, Ref<ExceptionObject>* exception)
{
    // Cleared up front, so an exception left from an earlier call is not taken for one raised
    // here.
    if (exception)
        *exception = nullptr;
    // Null with an empty exception means the class cannot be created; null with the exception
    // filled means its constructor threw.
    if (!klass || (!klass->create && !klass->IsValueType()))
        return nullptr;
    try
    {
        if (klass->IsValueType())
            return new BoxedValue(klass, nullptr, klass->valueSize);
        ScriptObject* o = klass->create();
        o->SetScriptClassInternal(klass);
        return o;
    }
    catch (...)
    {
        // The constructor raised: the exception is the caller's to report.
        if (exception)
            *exception = WrapNativeException(std::current_exception());
        return nullptr;
    }
}

ScriptingObjectPtr ScriptingObjectNewWithNativeAndInit(ScriptingClassPtr klass, Object* native, Ref<ExceptionObject>* exception)
{
    ScriptingObjectPtr o = ScriptingObjectNewAndInit(klass, exception);
    return o ? ScriptingObjectConnect(o, native) : nullptr;
}

void ScriptingObjectRunDefaultConstructor(ScriptingObjectPtr object)
{
    (void)object;
}

ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object)
{
    return object->GetScriptClass();
}

ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    // C++ member calls dispatch virtually already; an override registered on the
    // object's class under the same name and parameter count is preferred.
    if (!object || !method)
        return method;
    // Walks from the object's own class towards the root and stops before the class that declares
    // the method, so the most derived match wins. The params lists are compared as a whole, not
    // just their length. With C deriving from B deriving from A, and a method of A, C is searched,
    // then B; if neither has a match, the given method is answered.
    for (const ScriptClass* k = object->GetScriptClass(); k && k != method->klass; k = k->parent)
        for (const ScriptMethod& m : k->methods)
            if (m.name == method->name && m.params == method->params && !m.isStatic)
                return &m;
    return method;
}

Ref<ScriptObject> ScriptingValueBox(ScriptingClassPtr klass, const void* value)
{
    return Box(klass, value);
}

void* ScriptingValueUnbox(ScriptingObjectPtr object)
{
    return Unbox(object);
}

// May answer another object than the one passed in, so callers go on with the result. The observer
// called from here takes the wrapper table's mutex while the object table's lock is held; code
// that needs both must take them in that same order.
ScriptingObjectPtr ScriptingObjectConnect(ScriptingObjectPtr object, Object* native)
{
    // The object table's lock: the one every thread that connects a wrapper
    // takes, so two threads never connect two wrappers to one object.
    ObjectTableLock lock;
    if (void* existing = native->GetCachedScriptingObject())
    {
        // The new object was never connected: it dies with its caller's reference.
        return static_cast<ScriptObject*>(existing);
    }
    object->SetCachedNativeInternal(native); // the connect observer tracks it
    native->SetCachedScriptingObject(object);
    return object;
}

// Wrappers connected before this call are not seen by the observer, and so are missing from later
// liveness walks unless they are tracked by hand.
void InstallScriptingObjectHooks()
{
    ScriptingObjectHooks hooks;
    hooks.createStrongHandle = &CreateStrongHandle;
    hooks.freeHandle = &FreeHandle;
    hooks.clearNativeReference = &ClearNativeReference;
    SetScriptingObjectHooks(hooks);
    SetNativeConnectObserver(&ScriptingLivenessTrackWrapper);
}

// ---- Strings -------------------------------------------------------------------

Ref<String> ScriptingStringNew(const char* utf8)
{
    return String::New(utf8 ? std::string_view(utf8) : std::string_view());
}

// Reads exactly the given number of bytes, so the text needs no terminator. A null pointer is not
// replaced by an empty text here as it is in ScriptingStringNew.
Ref<String> ScriptingStringNewLength(const char* utf8, size_t bytes)
{
    return String::New(std::string_view(utf8, bytes));
}

core::string ScriptingStringObjectToUTF8(const String* s)
{
    if (!s)
        return core::string();
    // Straight into the result: a long text (a JSON document) is converted once.
    const std::u16string_view units = s->Units();
    core::string out;
    // Makes room for the worst case first, since WriteUTF8 writes straight into the buffer.
    out.resize(units.size() * kMaxUTF8BytesPerUnit);
    // WriteUTF8 answers the bytes really written, and the string is cut to that: ten ASCII units
    // reserve ten times the maximum but end as 10 bytes.
    out.resize(WriteUTF8(units, out.data()));
    return out;
}

core::string ScriptingStringToUTF8(const String* s)
{
    return ScriptingStringObjectToUTF8(s);
}

core::string ScriptingStringArgToUTF8(const String* s)
{
    return ScriptingStringObjectToUTF8(s);
}

int32_t ScriptingStringArgLength(const String* s)
{
    return s ? s->Length() : 0;
}

// Stores a plain pointer without taking a count, so both the slot and the string must outlive the
// call that reads the argument.
void* ScriptingStringArgFromObject(void** slot, String* s)
{
    *slot = s;
    return slot;
}

// ---- Arrays --------------------------------------------------------------------

Ref<ArrayBase> ScriptingArrayNew(ScriptingClassPtr elementClass, int32_t length)
{
    return NewArray(elementClass, length);
}

Ref<ArrayBase> ScriptingArrayNew2D(ScriptingClassPtr elementClass, int32_t length0, int32_t length1)
{
    return NewArray2D(elementClass, length0, length1);
}

ScriptingClassPtr ScriptingArrayClassOf(ScriptingClassPtr elementClass, int32_t rank)
{
    return GetArrayClass(elementClass, rank);
}

int32_t ScriptingArrayLength(const ArrayBase* array)
{
    return array->Length();
}

// Plain address arithmetic without a range check: index 3 with 4-byte elements is 12 bytes past
// Data(). The index must be from 0 to length - 1, and elementSize must match the array's real
// element size.
void* ScriptingArrayElementAddress(ArrayBase* array, int32_t index, size_t elementSize)
{
    return static_cast<unsigned char*>(array->Data()) + static_cast<size_t>(index) * elementSize;
}

// For arrays of references, whose elements are pointers. Value-type elements need the overload
// that takes a size.
void* ScriptingArrayElementAddress(ArrayBase* array, int32_t index)
{
    return ScriptingArrayElementAddress(array, index, sizeof(void*));
}

void ScriptingArraySetObject(ArrayBase* array, int32_t index, ScriptingObjectPtr value)
{
    array->SetObject(index, value);
}

void ScriptingArraySetString(ArrayBase* array, int32_t index, ScriptingStringPtr value)
{
    array->SetObject(index, value);
}

ScriptingObjectPtr ScriptingArrayGetObject(const ArrayBase* array, int32_t index)
{
    return array->GetObject(index);
}

// The cast is unchecked, so the array must hold strings or nulls.
ScriptingStringPtr ScriptingArrayGetString(const ArrayBase* array, int32_t index)
{
    return static_cast<String*>(array->GetObject(index));
}

// Takes the array's class, whereas ScriptingClassArrayElementSize takes the element's. An array of
// 12-byte values gives 12; an array of references, a null class or one without an element class
// gives the size of a pointer.
size_t ScriptingArrayElementSize(ScriptingClassPtr arrayClass)
{
    return arrayClass && arrayClass->elementClass ? ScriptingClassArrayElementSize(arrayClass->elementClass) : sizeof(void*);
}

// ---- Classes -------------------------------------------------------------------

ScriptingClassPtr ScriptingClassFromImage(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    return FindClassInImage(image, nameSpace ? nameSpace : "", name ? name : "");
}

ScriptingClassPtr ScriptingClassFromType(ScriptingObjectPtr typeObject)
{
    return typeObject ? ClassFromTypeObject(typeObject) : nullptr;
}

ScriptingObjectPtr ScriptingClassGetTypeObject(ScriptingClassPtr klass)
{
    return klass ? GetTypeObject(klass) : nullptr;
}

ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass)
{
    return klass ? &klass->selfType : nullptr;
}

const char* ScriptingClassGetName(ScriptingClassPtr klass) { return klass->name.c_str(); }
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass) { return klass->nameSpace.c_str(); }
// A class without an image answers an empty text, so the result is not null.
const char* ScriptingClassGetAssemblyName(ScriptingClassPtr klass) { return klass->image ? klass->image->name.c_str() : ""; }
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass) { return klass->image; }
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass) { return klass->parent; }
ScriptingClassPtr ScriptingClassGetDeclaringType(ScriptingClassPtr klass) { return klass->declaring; }
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other) { return OrvanEngine::ScriptClassIsSubclassOf(klass, other); }
bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr other) { return OrvanEngine::ScriptClassHasParent(klass, other); }
bool ScriptingClassIsValueType(ScriptingClassPtr klass) { return klass->IsValueType(); }
bool ScriptingClassIsEnum(ScriptingClassPtr klass) { return klass->Is(kScriptClassEnum); }
bool ScriptingClassIsAbstract(ScriptingClassPtr klass) { return klass->Is(kScriptClassAbstract | kScriptClassInterface); }
bool ScriptingClassIsInterface(ScriptingClassPtr klass) { return klass->Is(kScriptClassInterface | kScriptClassGenericParameter); }
bool ScriptingClassIsGeneric(ScriptingClassPtr klass) { return klass->Is(kScriptClassGenericDefinition); }
bool ScriptingClassIsInflated(ScriptingClassPtr klass) { return klass->Is(kScriptClassInflated); }

// Builds the word from the class flags. Examples: a plain class gives 0x1, an interface 0xA1 (0x1
// + 0x20 + 0x80, as interfaces count as abstract too), a sealed serializable class 0x2101.
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass)
{
    // The type attribute word: visibility public (1), abstract 0x80, sealed 0x100,
    // interface 0x20, serializable 0x2000.
    uint32_t f = 0x1;
    if (klass->Is(kScriptClassInterface))
        f |= 0x20 | 0x80;
    if (klass->Is(kScriptClassAbstract))
        f |= 0x80;
    if (klass->Is(kScriptClassSealed))
        f |= 0x100;
    if (klass->Is(kScriptClassSerializable))
        f |= 0x2000;
    return f;
}

size_t ScriptingClassInstanceSize(ScriptingClassPtr klass) { return klass->instanceSize; }
size_t ScriptingClassArrayElementSize(ScriptingClassPtr klass) { return klass->IsValueType() ? klass->valueSize : sizeof(void*); }

// The class keeps only a type code for its base, so the core classes from Boolean to UInt64 are
// searched for the one with that code. Null for a class that is not an enum or when no code
// matches; core classes that are not there are skipped.
ScriptingTypePtr ScriptingClassGetEnumBaseType(ScriptingClassPtr klass)
{
    if (!klass->Is(kScriptClassEnum))
        return nullptr;
    for (int c = kCoreBoolean; c <= kCoreUInt64; ++c)
    {
        ScriptingClassPtr k = GetCoreScriptClass(static_cast<CoreScriptClass>(c));
        if (k && k->selfType.code == klass->enumBaseCode)
            return &k->selfType;
    }
    return nullptr;
}

namespace
{
bool HasAttribute(const std::vector<ScriptAttribute>& attributes, ScriptingClassPtr attribute)
{
    // Compared through the parent check rather than by equal pointers, so an attribute derived
    // from the asked one counts as well.
    for (const ScriptAttribute& a : attributes)
        if (ScriptClassHasParent(a.GetClass(), attribute))
            return true;
    return false;
}
} // namespace

bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attribute)
{
    return klass && attribute && HasAttribute(klass->attributes, attribute);
}

void ScriptingClassGetFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& out)
{
    for (const ScriptField& f : klass->fields)
        out.push_back(&f);
}

void ScriptingClassGetNestedTypes(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out)
{
    // An inflated generic lists no nested types, even if its nested list has entries.
    if (klass->Is(kScriptClassInflated))
        return;
    for (ScriptingClassPtr k : klass->nested)
        out.push_back(k);
}

void ScriptingClassGetMethods(ScriptingClassPtr klass, std::vector<ScriptingMethodEntry>& out)
{
    for (const ScriptMethod& m : klass->methods)
        out.push_back(ScriptingMethodEntry{&m, 0});
}

ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name)
{
    return FindScriptField(klass, name);
}

ScriptingMethodEntry ScriptingClassGetMethod(ScriptingClassPtr klass, const char* name, int32_t paramCount)
{
    return FindScriptMethod(klass, name, paramCount, 0);
}

ScriptingMethodEntry ScriptingClassFindMethod(ScriptingClassPtr klass, const char* name, int32_t paramCount, int32_t filter)
{
    return FindScriptMethod(klass, name, paramCount, filter);
}

bool ScriptingClassIsGenericList(ScriptingClassPtr klass)
{
    if (!klass)
        return false;
    // An inflated list is judged by its definition, so List`1 itself and each of its
    // instantiations are accepted.
    ScriptingClassPtr definition = klass->genericDefinition ? klass->genericDefinition : klass;
    // The image is compared as well as the name, so a game class that is also called List`1 does
    // not pass.
    return definition->name == "List`1" && definition->image == &GetCoreLibraryImage();
}

ScriptingFieldPtr ScriptingGenericListItemsField(ScriptingClassPtr klass)
{
    // The field is picked by position: the second one registered for the list class. Reordering
    // that class's fields would silently change the answer, and a list with fewer than two fields
    // gives null.
    if (!ScriptingClassIsGenericList(klass) || klass->fields.size() < 2)
        return nullptr;
    return &klass->fields[1];
}

// ---- Methods -------------------------------------------------------------------

const char* ScriptingMethodGetName(ScriptingMethodPtr method) { return method->name.c_str(); }
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method) { return method->klass; }
int32_t ScriptingMethodGetArgumentCount(ScriptingMethodPtr method) { return method->GetArgumentCount(); }

ScriptingTypePtr ScriptingMethodGetParameterType(ScriptingMethodPtr method, int32_t index)
{
    // With two parameters, indices 0 and 1 are valid; -1 and 2 give null instead of reading
    // outside params.
    if (index < 0 || index >= method->GetArgumentCount())
        return nullptr;
    return method->params[static_cast<size_t>(index)];
}

ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method) { return method->returnType; }
bool ScriptingMethodIsInstance(ScriptingMethodPtr method) { return !method->isStatic; }

bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attribute)
{
    return method && attribute && HasAttribute(method->attributes, attribute);
}

Ref<ScriptObject> ScriptingMethodInvoke(ScriptingMethodPtr method, ScriptingObjectPtr target, void** args, Ref<ExceptionObject>* exception, bool convert)
{
    return InvokeScriptMethod(method, target, args, exception, convert);
}

// Passes no argument array and asks for no conversion, so it fits methods without parameters only.
Ref<ScriptObject> ScriptingMethodInvokeNoArgs(ScriptingMethodPtr method, ScriptingObjectPtr target, Ref<ExceptionObject>* exception)
{
    return InvokeScriptMethod(method, target, nullptr, exception, false);
}

// ---- Fields and types ----------------------------------------------------------

const char* ScriptingFieldGetName(ScriptingFieldPtr field) { return field->name.c_str(); }
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field) { return field->parent; }
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field) { return field->type; }
size_t ScriptingFieldGetOffset(ScriptingFieldPtr field) { return field->offset; }
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field) { return field->flags; }

bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attribute)
{
    return field && attribute && HasAttribute(field->attributes, attribute);
}

int32_t ScriptingTypeGetTypeCode(ScriptingTypePtr type) { return type->code; }
ScriptingClassPtr ScriptingTypeGetClass(ScriptingTypePtr type) { return type->GetClass(); }

ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type)
{
    // Peels off one array level only: for an array of arrays the answer is the inner array's
    // class. An array type without a known element falls through to its own class.
    if (type->code == kScriptTypeSZArray || type->code == kScriptTypeArray)
        if (ScriptingTypePtr element = type->GetElement())
            return element->GetClass();
    return type->GetClass();
}

char* ScriptingTypeGetName(ScriptingTypePtr type)
{
    const std::string name = ScriptTypeName(type);
    // One byte more than the text for the terminator, which the copy below brings along: "Int32"
    // takes 6 bytes. It comes from malloc, so it must go back through free and not delete.
    char* out = static_cast<char*>(std::malloc(name.size() + 1));
    std::memcpy(out, name.c_str(), name.size() + 1);
    return out;
}

void FreeScriptingTypeName(char* name)
{
    std::free(name);
}

// ---- Handles, threads, domain --------------------------------------------------

ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object) { return ScriptHandleNew(object); }
// The result is a raw pointer without a count of its own; take a Ref if it must outlive the
// handle.
ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle) { return ScriptHandleGetTargetRaw(handle); }
void ScriptingGCHandleFree(ScriptingGCHandle handle) { ScriptHandleFree(handle); }
ScriptingImagePtr ScriptingGetCoreLibraryImage() { return &GetCoreLibraryImage(); }

// The same token on each call, created on first use and never deleted.
ScriptingDomain* ScriptingGetDomain()
{
    static ScriptingDomain* domain = new ScriptingDomain();
    return domain;
}

ScriptingThread* ScriptingThreadCurrent()
{
    return IsCurrentThreadAttachedToScriptRuntime() ? &t_Thread : nullptr;
}

// The domain argument is ignored, as there is just one. The answer belongs to the calling thread
// and must not be kept past its end.
ScriptingThread* ScriptingThreadAttach(ScriptingDomain*)
{
    AttachCurrentThreadToScriptRuntime();
    return &t_Thread;
}

void ScriptingThreadDetach(ScriptingThread* thread)
{
    // Acts only when a thread passes its own token; null or another thread's token does nothing.
    if (thread == &t_Thread)
        DetachCurrentThreadFromScriptRuntime();
}

// ---- Liveness ------------------------------------------------------------------

struct ScriptingLivenessState
{
    // Null lets wrappers of all classes through.
    ScriptingClassPtr filter;
    ScriptingLivenessReport report;
    void* userData;
    // May be null; ScriptingLivenessEnd tests it.
    ScriptingLivenessCallback end;
    // What this walk has reported so far, which keeps an object from being reported twice across
    // several calls.
    std::unordered_set<ScriptObject*> found;
    // Keeps each reported object alive until the walk ends, so its address in found cannot pass to
    // a new object meanwhile.
    std::vector<Ref<ScriptObject>> held;
};

void ScriptingLivenessTrackWrapper(ScriptingObjectPtr wrapper)
{
    WrapperTracker& t = Tracker();
    std::lock_guard<std::mutex> guard(t.lock);
    // Wrappers that are gone leave the list from time to time (amortised), so
    // it does not grow with every wrapper ever made.
    if (t.wrappers.size() >= t.pruneAt)
    {
        for (auto it = t.wrappers.begin(); it != t.wrappers.end();)
            it = it->second.Expired() ? t.wrappers.erase(it) : std::next(it);
        // Doubling spreads the cost of a sweep over many insertions: if 300 wrappers survive, the
        // next sweep comes at 1624 entries; if all 1024 do, at 3072.
        t.pruneAt = t.wrappers.size() * 2 + 1024;
    }
    // Assigns as well as inserts: a new wrapper can get the address of a freed one whose expired
    // entry is still here, and that entry must be replaced.
    t.wrappers.insert_or_assign(wrapper, WeakRef<ScriptObject>(wrapper));
}

ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, size_t capacity, ScriptingLivenessReport report, void* userData,
                                               ScriptingLivenessCallback end, ScriptingLivenessCallback begin)
{
    // Runs before the state is allocated and before a wrapper is looked at.
    if (begin)
        begin(userData);
    ScriptingLivenessState* s = new ScriptingLivenessState{filter, report, userData, end, {}, {}};
    // Capacity is a hint and not a limit: 200 reserves 1000, 5000 reserves 5000, and the set may
    // still grow.
    s->found.reserve(capacity < 1000 ? 1000 : capacity);
    return s;
}

// Looks at reference counts and does not read static fields. It collects under the table's lock
// and reports after releasing it, so a report callback may itself track or clear wrappers without
// locking up.
void ScriptingLivenessFromStatics(ScriptingLivenessState* state)
{
    std::vector<ScriptObject*> batch;
    {
        WrapperTracker& t = Tracker();
        std::lock_guard<std::mutex> guard(t.lock);
        for (auto it = t.wrappers.begin(); it != t.wrappers.end();)
        {
            // Takes a count for as long as the wrapper is examined, or gives null if it is already
            // gone; such entries are dropped on the way.
            Ref<ScriptObject> w = it->second.Lock();
            if (w.IsNullReference())
            {
                it = t.wrappers.erase(it);
                continue;
            }
            // Advanced before the tests, so each skip below goes on with the next entry. A count
            // of 2 is skipped as unreferenced; a count of 3 means one reference from script
            // memory.
            ++it;
            // One count is the native object's own handle, one is ours now;
            // anything beyond them is script memory.
            if (w->GetRefCount() <= 2 || !w->GetCachedNative() || state->found.count(w.Get()))
                continue;
            if (state->filter && !ScriptClassHasParent(w->GetScriptClass(), state->filter))
                continue;
            state->found.insert(w.Get());
            batch.push_back(w.Get());
            // Moving hands our count over without changing it; the raw pointer in batch stays
            // valid because held now owns it.
            state->held.push_back(std::move(w));
        }
    }
    // 150 objects go out as 64, 64 and 22; an empty batch makes no call.
    for (size_t i = 0; i < batch.size(); i += 64)
        state->report(batch.data() + i, batch.size() - i < 64 ? batch.size() - i : 64, state->userData);
}

// Neither the count nor the cached native is tested for a root: it is reported if it passes the
// filter and is new to this walk. Its fields are not followed.
void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state)
{
    // The conservative rule already reported every referenced wrapper; the root
    // itself is the one object this adds.
    if (!root || state->found.count(root))
        return;
    if (state->filter && !ScriptClassHasParent(root->GetScriptClass(), state->filter))
        return;
    state->found.insert(root);
    state->held.emplace_back(root);
    ScriptObject* one[1] = {root};
    state->report(one, 1, state->userData);
}

void ScriptingLivenessEnd(ScriptingLivenessState* state)
{
    // Called while the reported objects are still held. Deleting the state then releases them,
    // which may free those with no other reference, and the state pointer is dead afterwards.
    if (state->end)
        state->end(state->userData);
    delete state;
}
