#pragma once
// The serialized fields of script objects, in every transfer back end.
//
// A script class is walked once per back end family into a flat queue of
// commands (base-class fields first, nested classes inline after their command);
// transferring an instance runs the queue. Queues are kept per class: the class
// table does not change once the runtime has started.
//
// A script component's transfer calls TransferScriptFields after its own native
// fields, with its script instance.
#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace OrvanEngine
{
struct ScriptClass;
struct ScriptField;
} // namespace OrvanEngine

class BinaryWriteTransfer;
class BinaryReadTransfer;
class SwappedBinaryReadTransfer;
class TypeTreeBuildTransfer;
class TypeTreeReadTransfer;
class PPtrRemapTransfer;
class JsonWriteTransfer;
class JsonReadTransfer;

// Nesting depth at which class-typed and collection fields are left out.
constexpr int kScriptFieldDepthLimit = 8;

// Transfers every serialized field of the instance (a script object of klass).
// Instantiated for the eight back ends above.
template <class Transfer>
void TransferScriptFields(Transfer& transfer, OrvanEngine::ScriptObject* instance, const OrvanEngine::ScriptClass* klass);

// The field filter: static, init-only, not-serialized, delegate and self-typed
// fields are left out; public ones and those marked SerializeField (or of a class
// marked SerializePrivateVariables) are in.
bool IsSerializableScriptField(const OrvanEngine::ScriptField& field, const OrvanEngine::ScriptClass* walked);
// A class whose instances are serialized field by field inside another object.
bool IsSerializableNestedClass(const OrvanEngine::ScriptClass* klass);
// Arrays and List`1.
bool IsScriptCollectionClass(const OrvanEngine::ScriptClass* klass);

// Script data a field is read from: a whole object, or the bare data of a value embedded
// in one. This runtime lays out both from their first byte (field offsets are the native
// members'), so a field of either lies at data + its offset.
struct ScriptDataRef
{
    bool isObject = true;
    void* data = nullptr;
    const OrvanEngine::ScriptClass* scriptClass = nullptr;
    // The object in data when the answer is one, counted: an instance made without being
    // stored lives as long as this.
    OrvanEngine::Ref<OrvanEngine::ScriptObject> object;
};
// The object a class-typed field of owner holds; when it holds none, a new default
// instance of the field's declared class (its constructor's exception logged), written
// into the field when store is set. The answer's class is the declared one, also for an
// object of a derived class; {true, none, none} when owner has no data.
ScriptDataRef GetOrCreateFieldObject(const OrvanEngine::ScriptField& field, const ScriptDataRef& owner, bool store);

// The commands a class gets, one line each ("kind name"), for tests and tools.
std::string DescribeScriptFieldCommands(const OrvanEngine::ScriptClass* klass, bool referencesOnly);
// Forgets the kept queues (tests that register classes of their own).
void ClearScriptFieldQueueCache();
