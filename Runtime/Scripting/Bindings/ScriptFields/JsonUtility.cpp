/*
 * Converts between script objects and JSON text for the JsonUtility script calls and for native
 * callers. Writing runs TransferScriptFields with a JSON writer; reading parses the whole text,
 * checks that the root is an object, and only then runs the same field walk with a JSON reader.
 * The shared read helpers report bad text through an error string, which the script-facing calls
 * turn into argument exceptions and native callers get as it is.
 */
#include "Runtime/Scripting/Bindings/ScriptFields/JsonUtility.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Scripting/Bindings/ScriptFields/ScriptFieldTransfer.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Serialize/Json/JsonTransfer.h"

using namespace OrvanEngine;

namespace
{
const ScriptClass* EngineClass(const char* name)
{
    return FindClassInImage(FindScriptImage(kEngineImageName), "OrvanEngine", name);
}

bool DerivesFrom(const ScriptClass* klass, const ScriptClass* base)
{
    if (!base)
        return false;
    for (const ScriptClass* c = klass; c; c = c->parent)
        if (c == base)
            return true;
    return false;
}

// Callback of a TextSource: source points to the caller's u16string_view, and out must have room
// for kMaxUTF8BytesPerUnit bytes per unit, the size given beside it.
size_t WriteUnits(const void* source, char* out)
{
    return WriteUTF8(*static_cast<const std::u16string_view*>(source), out);
}

// Whether the text parsed into a JSON object; else error says why.
bool ParsedAsObject(const JsonReadTransfer& reader, core::string& error)
{
    error.clear();
    if (const int code = reader.GetParseErrorCode())
    {
        error = FormatString("JSON parse error: %s", JsonParseErrorMessage(code));
        return false;
    }
    if (!reader.RootIsObject())
    {
        error = "JSON must represent an object type.";
        return false;
    }
    return true;
}

// Null with an empty error means that the text was good but no instance could be made; null with
// an error means that the text was refused. Parsing comes first, so no constructor runs for bad
// text.
Ref<ScriptObject> ReadNewObject(const JsonReadTransfer::TextSource& text, const ScriptClass* klass, core::string& error)
{
    JsonReadTransfer reader(text, kJsonUtilityTransferFlags, kMemDefault);
    if (!ParsedAsObject(reader, error))
        return nullptr;
    Ref<ExceptionObject> exception;
    Ref<ScriptObject> object(ScriptingObjectNewAndInit(klass, &exception));
    // An exception from the constructor is only logged; if an object came back all the same, its
    // fields are still read.
    if (exception)
        LogScriptException(exception.Get(), 0);
    if (!object)
        return nullptr;
    TransferScriptFields(reader, object.Get(), klass);
    return object;
}

// The whole text is parsed before any field is touched: text that does not parse
// leaves the object as it was.
bool ReadIntoObject(const JsonReadTransfer::TextSource& text, ScriptObject* object, core::string& error)
{
    JsonReadTransfer reader(text, kJsonUtilityTransferFlags, kMemDefault);
    if (!ParsedAsObject(reader, error))
        return false;
    // The object's own callbacks may drop the last reference the caller's code held.
    Ref<ScriptObject> pin(object);
    TransferScriptFields(reader, object, object->GetScriptClass());
    return true;
}

// Engine objects carry no script fields of their own, except script components
// and script objects.
bool IsEngineTypeWithoutScriptFields(const ScriptClass* klass)
{
    // A class outside Object gives false at the first test; one under Object gives true unless it
    // is also under MonoBehaviour or ScriptableObject.
    return DerivesFrom(klass, EngineClass("Object")) && !DerivesFrom(klass, EngineClass("MonoBehaviour")) && !DerivesFrom(klass, EngineClass("ScriptableObject"));
}

Ref<String> JsonUtility_ToJson(const ScriptObject* object, bool prettyPrint)
{
    if (!object)
        return String::New("");
    if (IsEngineTypeWithoutScriptFields(object->GetScriptClass()))
        RaiseArgumentException("JsonUtility.ToJson does not support engine types.");
    core::string text;
    SerializeObjectToJson(const_cast<ScriptObject*>(object), text, prettyPrint);
    return String::New(std::string_view(text.data(), text.size()));
}

Ref<ScriptObject> JsonUtility_FromJson(const String* json, const ScriptObject* type)
{
    if (!json || json->Length() == 0)
        return nullptr;
    if (!type)
        RaiseArgumentNullException("type");
    const ScriptClass* klass = ScriptingClassFromType(const_cast<ScriptObject*>(type));
    // Stricter than the overwrite call: script components and data assets derive from Object too,
    // so JSON can overwrite them but not create them.
    if (!klass || klass->Is(kScriptClassAbstract) || klass->Is(kScriptClassInterface) || !klass->create || DerivesFrom(klass, EngineClass("Object")))
        RaiseArgumentException("Cannot deserialize JSON to new instances of type '%s.'", klass ? klass->name.c_str() : "");
    // The script string is converted once, straight into the reader's parse buffer.
    const std::u16string_view units = json->Units();
    // The source refers to the local units by address, so it must be consumed before this function
    // returns. The size is the worst case, not the converted length.
    const JsonReadTransfer::TextSource text{&units, units.size() * kMaxUTF8BytesPerUnit, &WriteUnits};
    core::string error;
    Ref<ScriptObject> result = ReadNewObject(text, klass, error);
    // A null result with an empty error reaches the script as null, without an exception.
    if (!error.empty())
        RaiseArgumentException("%s", error.c_str());
    return result;
}

void JsonUtility_FromJsonOverwrite(const String* json, const ScriptObject* objectToOverwrite)
{
    // Tested before the target, so empty text does nothing even when the target is null.
    if (!json || json->Length() == 0)
        return;
    if (!objectToOverwrite)
        RaiseArgumentNullException("objectToOverwrite");
    if (IsEngineTypeWithoutScriptFields(objectToOverwrite->GetScriptClass()))
        RaiseArgumentException("JsonUtility.FromJsonOverwrite does not support engine types.");
    const std::u16string_view units = json->Units();
    const JsonReadTransfer::TextSource text{&units, units.size() * kMaxUTF8BytesPerUnit, &WriteUnits};
    core::string error;
    if (!ReadIntoObject(text, const_cast<ScriptObject*>(objectToOverwrite), error))
        RaiseArgumentException("%s", error.c_str());
}
} // namespace

void SerializeObjectToJson(ScriptObject* object, core::string& output, bool pretty)
{
    JsonWriteTransfer writer(kJsonUtilityTransferFlags);
    // The object is dereferenced for its class here, so callers must not pass null.
    TransferScriptFields(writer, object, object->GetScriptClass());
    writer.OutputToString(output, pretty);
}

Ref<ScriptObject> DeserializeJsonToNewObject(const core::string& text, const ScriptClass* klass, core::string& error)
{
    const std::string_view view(text.data(), text.size());
    return ReadNewObject(JsonReadTransfer::ViewSource(view), klass, error);
}

void RegisterJsonUtilityBindings()
{
    RegisterInternalCall("OrvanEngine.JsonUtility::ToJson", &JsonUtility_ToJson);
    RegisterInternalCall("OrvanEngine.JsonUtility::FromJson", &JsonUtility_FromJson);
    RegisterInternalCall("OrvanEngine.JsonUtility::FromJsonOverwrite", &JsonUtility_FromJsonOverwrite);
}
