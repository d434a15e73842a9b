/*
 * Passes the three JSON operations to the engine as raw object pointers; arguments are not checked
 * here, so null handling and errors come from the engine side.
 */
#include "ScriptApi/JsonUtility.h"

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine
{
Ref<String> JsonUtility::ToJson(const Ref<ScriptObject>& obj, bool prettyPrint)
{
    static InternalCall<Ref<String>(const ScriptObject*, bool)> ic{"OrvanEngine.JsonUtility::ToJson(System.Object,System.Boolean)"};
    return ic(obj.Get(), prettyPrint);
}

Ref<ScriptObject> JsonUtility::FromJson(const Ref<String>& json, const Ref<Type>& type)
{
    static InternalCall<Ref<ScriptObject>(const String*, const ScriptObject*)> ic{"OrvanEngine.JsonUtility::FromJson(System.String,System.Type)"};
    // The type object travels as a plain ScriptObject pointer, as the template signature asks,
    // though the text names System.Type.
    return ic(json.Get(), type.Get());
}

void JsonUtility::FromJsonOverwrite(const Ref<String>& json, const Ref<ScriptObject>& objectToOverwrite)
{
    static InternalCall<void(const String*, const ScriptObject*)> ic{"OrvanEngine.JsonUtility::FromJsonOverwrite(System.String,System.Object)"};
    ic(json.Get(), objectToOverwrite.Get());
}
} // namespace OrvanEngine
