/*
 * Gives engine code one set of free functions and pointer aliases over the script runtime. Class,
 * method and field pointers are found through the class calls and then handed to the calls that
 * create objects, invoke methods or read offsets. Raw object pointers carry no reference count,
 * while results returned as Ref do, so the return type shows who keeps an object alive. Native
 * objects and wrappers are joined by ScriptingObjectConnect once the hooks are installed. Many of
 * the small accessors read straight through their argument and need it to be non-null.
 */
#pragma once
// The engine's one layer over the scripting runtime: objects, strings, arrays,
// classes, methods, fields, types, GC handles, threads and the domain. Engine
// code uses these and never the runtime's own types' internals.
#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Core/Strings/String.h"

// Declared in the global namespace, outside OrvanEngine; pointers are all this header needs.
class Object;

// A borrowed pointer: copying it does not keep the object alive.
typedef OrvanEngine::ScriptObject* ScriptingObjectPtr;
typedef OrvanEngine::String* ScriptingStringPtr;
typedef OrvanEngine::ArrayBase* ScriptingArrayPtr;
// Const, like the method, field and image aliases below: callers read this metadata and compare it
// by address, but do not change it.
typedef const OrvanEngine::ScriptClass* ScriptingClassPtr;
typedef const OrvanEngine::ScriptMethod* ScriptingMethodPtr;
typedef const OrvanEngine::ScriptField* ScriptingFieldPtr;
typedef OrvanEngine::ScriptType ScriptingTypePtr;
typedef const OrvanEngine::ScriptImage* ScriptingImagePtr;
typedef OrvanEngine::ExceptionObject* ScriptingExceptionPtr;
typedef OrvanEngine::ScriptMethodEntry ScriptingMethodEntry;
typedef uint32_t ScriptingGCHandle;
// Left incomplete for callers, who can only pass the pointer back.
struct ScriptingThread;
struct ScriptingDomain;

// ---- Objects -------------------------------------------------------------------
Object* ScriptingObjectGetCachedNative(ScriptingObjectPtr object);
ScriptingObjectPtr ScriptingObjectSetCachedNative(ScriptingObjectPtr object, Object* native);
inline ScriptingObjectPtr ScriptingNullObject() { return nullptr; }
// New objects carry no count: hold them in a Ref right away.
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass);
// If the native object already has a wrapper, that one is the answer and not a new object. Null
// when the class cannot be created or its constructor throws.
ScriptingObjectPtr ScriptingObjectNewWithNative(ScriptingClassPtr klass, Object* native);
// Does nothing, as do ScriptingObjectInitWithException (which only clears the exception) and
// ScriptingObjectRunDefaultConstructor: construction already happened when the object was made.
void ScriptingObjectInit(ScriptingObjectPtr object);
void ScriptingObjectInitWithException(ScriptingObjectPtr object, OrvanEngine::Ref<OrvanEngine::ExceptionObject>* exception);
// The exception pointer may be null, in which case a throwing constructor shows only as a null
// result.
ScriptingObjectPtr ScriptingObjectNewAndInit(ScriptingClassPtr klass, OrvanEngine::Ref<OrvanEngine::ExceptionObject>* exception);
ScriptingObjectPtr ScriptingObjectNewWithNativeAndInit(ScriptingClassPtr klass, Object* native, OrvanEngine::Ref<OrvanEngine::ExceptionObject>* exception);
void ScriptingObjectRunDefaultConstructor(ScriptingObjectPtr object);
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object);
// Answers the method unchanged when either argument is null or no override is found, so the result
// is null only for a null method.
ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);
OrvanEngine::Ref<OrvanEngine::ScriptObject> ScriptingValueBox(ScriptingClassPtr klass, const void* value);
void* ScriptingValueUnbox(ScriptingObjectPtr object);

// Connects a script object to its native object when the native object has none
// yet (under the object-table lock, as every connecting path); answers the one
// that is connected.
ScriptingObjectPtr ScriptingObjectConnect(ScriptingObjectPtr object, Object* native);
// Installs the hooks that keep a native object's wrapper (strong handle) and clear
// its cell when the native object is destroyed.
void InstallScriptingObjectHooks();

// ---- Strings -------------------------------------------------------------------
OrvanEngine::Ref<OrvanEngine::String> ScriptingStringNew(const char* utf8);
OrvanEngine::Ref<OrvanEngine::String> ScriptingStringNewLength(const char* utf8, size_t bytes);
// Null gives an empty text, so test with ScriptingStringIsNull first where null and empty must
// differ. The two calls below behave the same.
core::string ScriptingStringObjectToUTF8(const OrvanEngine::String* s);
core::string ScriptingStringToUTF8(const OrvanEngine::String* s);
core::string ScriptingStringArgToUTF8(const OrvanEngine::String* s);
int32_t ScriptingStringArgLength(const OrvanEngine::String* s);
inline bool ScriptingStringIsNull(const OrvanEngine::String* s) { return s == nullptr; }
// Answers the slot itself, now holding the string's pointer.
void* ScriptingStringArgFromObject(void** slot, OrvanEngine::String* s);

// ---- Arrays --------------------------------------------------------------------
OrvanEngine::Ref<OrvanEngine::ArrayBase> ScriptingArrayNew(ScriptingClassPtr elementClass, int32_t length);
OrvanEngine::Ref<OrvanEngine::ArrayBase> ScriptingArrayNew2D(ScriptingClassPtr elementClass, int32_t length0, int32_t length1);
ScriptingClassPtr ScriptingArrayClassOf(ScriptingClassPtr elementClass, int32_t rank);
int32_t ScriptingArrayLength(const OrvanEngine::ArrayBase* array);
void* ScriptingArrayElementAddress(OrvanEngine::ArrayBase* array, int32_t index, size_t elementSize);
// Steps by the size of a pointer: index 2 is 16 bytes in on a 64-bit platform.
void* ScriptingArrayElementAddress(OrvanEngine::ArrayBase* array, int32_t index);
void ScriptingArraySetObject(OrvanEngine::ArrayBase* array, int32_t index, ScriptingObjectPtr value);
void ScriptingArraySetString(OrvanEngine::ArrayBase* array, int32_t index, ScriptingStringPtr value);
ScriptingObjectPtr ScriptingArrayGetObject(const OrvanEngine::ArrayBase* array, int32_t index);
ScriptingStringPtr ScriptingArrayGetString(const OrvanEngine::ArrayBase* array, int32_t index);
// Gives the step to pass as elementSize to ScriptingArrayElementAddress when the elements may be
// value types.
size_t ScriptingArrayElementSize(ScriptingClassPtr arrayClass);

// ---- Classes -------------------------------------------------------------------
ScriptingClassPtr ScriptingClassFromImage(ScriptingImagePtr image, const char* nameSpace, const char* name);
// Null in gives null out, as for the type object and type lookups below.
ScriptingClassPtr ScriptingClassFromType(ScriptingObjectPtr typeObject);
ScriptingObjectPtr ScriptingClassGetTypeObject(ScriptingClassPtr klass);
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass);
// The text belongs to the class: do not free it, and copy it if it must outlive the class. The
// namespace and assembly names follow the same rule.
const char* ScriptingClassGetName(ScriptingClassPtr klass);
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass);
const char* ScriptingClassGetAssemblyName(ScriptingClassPtr klass);
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetDeclaringType(ScriptingClassPtr klass);
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other);
bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr other);
bool ScriptingClassIsValueType(ScriptingClassPtr klass);
bool ScriptingClassIsEnum(ScriptingClassPtr klass);
bool ScriptingClassIsAbstract(ScriptingClassPtr klass);
bool ScriptingClassIsInterface(ScriptingClassPtr klass);
bool ScriptingClassIsGeneric(ScriptingClassPtr klass);
bool ScriptingClassIsInflated(ScriptingClassPtr klass);
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass);
size_t ScriptingClassInstanceSize(ScriptingClassPtr klass);
// Size of one element of this class inside an array: valueSize for a value type, otherwise a
// pointer, however large the object is.
size_t ScriptingClassArrayElementSize(ScriptingClassPtr klass);
ScriptingTypePtr ScriptingClassGetEnumBaseType(ScriptingClassPtr klass);
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attribute);
// Appends without clearing, as do the nested type and method calls, so one vector can gather
// several classes. Only the class's own fields are added; walk ScriptingClassGetParent for
// inherited ones. The pointers lead into the class's own list.
void ScriptingClassGetFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& out);
void ScriptingClassGetNestedTypes(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out);
void ScriptingClassGetMethods(ScriptingClassPtr klass, std::vector<ScriptingMethodEntry>& out);
ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name);
// The same search as ScriptingClassFindMethod with a filter of 0.
ScriptingMethodEntry ScriptingClassGetMethod(ScriptingClassPtr klass, const char* name, int32_t paramCount);
ScriptingMethodEntry ScriptingClassFindMethod(ScriptingClassPtr klass, const char* name, int32_t paramCount, int32_t filter);
bool ScriptingClassIsGenericList(ScriptingClassPtr klass);
ScriptingFieldPtr ScriptingGenericListItemsField(ScriptingClassPtr klass);

// ---- Methods and invocation ----------------------------------------------------
const char* ScriptingMethodGetName(ScriptingMethodPtr method);
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method);
int32_t ScriptingMethodGetArgumentCount(ScriptingMethodPtr method);
// Null for an index outside 0 to count - 1.
ScriptingTypePtr ScriptingMethodGetParameterType(ScriptingMethodPtr method, int32_t index);
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method);
bool ScriptingMethodIsInstance(ScriptingMethodPtr method);
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attribute);
OrvanEngine::Ref<OrvanEngine::ScriptObject> ScriptingMethodInvoke(ScriptingMethodPtr method, ScriptingObjectPtr target, void** args, OrvanEngine::Ref<OrvanEngine::ExceptionObject>* exception, bool convert);
OrvanEngine::Ref<OrvanEngine::ScriptObject> ScriptingMethodInvokeNoArgs(ScriptingMethodPtr method, ScriptingObjectPtr target, OrvanEngine::Ref<OrvanEngine::ExceptionObject>* exception);

// ---- Fields and types ----------------------------------------------------------
const char* ScriptingFieldGetName(ScriptingFieldPtr field);
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field);
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field);
size_t ScriptingFieldGetOffset(ScriptingFieldPtr field);
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field);
// Takes the word from ScriptingFieldGetFlags and compares its low four bits only: 0x6 and 0x16
// pass, 0x1 does not, and higher bits make no difference.
inline bool ScriptingFieldIsPublic(uint32_t flags) { return (flags & 0xF) == 6; }
bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attribute);
int32_t ScriptingTypeGetTypeCode(ScriptingTypePtr type);
ScriptingClassPtr ScriptingTypeGetClass(ScriptingTypePtr type);
// For an array type, the class of its elements; for other types the same as ScriptingTypeGetClass.
ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type);
// A newly allocated text; the caller frees it with FreeScriptingTypeName.
char* ScriptingTypeGetName(ScriptingTypePtr type);
// Use this and not delete, as the text comes from malloc; null is accepted.
void FreeScriptingTypeName(char* name);

// ---- GC handles, threads, domain, images ---------------------------------------
ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object);
ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle);
void ScriptingGCHandleFree(ScriptingGCHandle handle);
// Reference counting frees objects as they become unreferenced: nothing to collect.
inline void ScriptingCollectGarbage() {}
ScriptingImagePtr ScriptingGetCoreLibraryImage();
ScriptingDomain* ScriptingGetDomain();
// Null while the calling thread is not attached.
ScriptingThread* ScriptingThreadCurrent();
ScriptingThread* ScriptingThreadAttach(ScriptingDomain* domain);
// Has to be called on the thread that attached, with the token it received; otherwise it does
// nothing.
void ScriptingThreadDetach(ScriptingThread* thread);

// ---- Liveness walk (unloading unused assets) -----------------------------------
// Conservative: every engine wrapper referenced from script memory (a count beyond
// the native object's own handle) is live; found objects are reported in batches
// of at most 64, each once per walk.
typedef void (*ScriptingLivenessReport)(ScriptingObjectPtr* objects, size_t count, void* userData);
// Used for both the start and the end of a walk; either may be null, whereas the report callback
// is called without a test and must be set.
typedef void (*ScriptingLivenessCallback)(void* userData);
struct ScriptingLivenessState;
// Starts a walk: call the statics step, then the root step for each extra object, and finish with
// ScriptingLivenessEnd, which frees the state. userData is handed to all three callbacks
// untouched.
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, size_t capacity, ScriptingLivenessReport report, void* userData,
                                               ScriptingLivenessCallback end, ScriptingLivenessCallback begin);
void ScriptingLivenessFromStatics(ScriptingLivenessState* state);
// A null root, one already reported or one outside the filter is passed over. Run it after the
// statics step, as it does not look for what the root refers to.
void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state);
void ScriptingLivenessEnd(ScriptingLivenessState* state);
// Engine wrappers register so the walk can find them (the bridge does this when it connects one).
void ScriptingLivenessTrackWrapper(ScriptingObjectPtr wrapper);
