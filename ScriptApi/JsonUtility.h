#pragma once
// JSON text of a script object's serialized fields, and objects (new or existing)
// filled from such text.
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/ObjectArray.h"
#include "ScriptApi/TypeOf.h"

namespace OrvanEngine
{
class JsonUtility : public ScriptObject
{
public:
    // The object's serialized fields as JSON (four-space indent when prettyPrint);
    // "" for null. Engine objects other than script components and script objects raise.
    static Ref<String> ToJson(const Ref<ScriptObject>& obj, bool prettyPrint = false);
    // A new object of the type filled from the text; null for a null or empty text.
    // Parse errors, and a root that is not an object, raise ArgumentException.
    static Ref<ScriptObject> FromJson(const Ref<String>& json, const Ref<Type>& type);
    // Reads the text's members into the object's serialized fields; members the text
    // lacks leave their fields as they are. Nothing for a null or empty text. Text
    // that does not parse raises ArgumentException and leaves the object unchanged;
    // a null object raises ArgumentNullException; engine objects other than script
    // components and script objects raise ArgumentException.
    static void FromJsonOverwrite(const Ref<String>& json, const Ref<ScriptObject>& objectToOverwrite);
    template <class T>
    static Ref<T> FromJson(const Ref<String>& json)
    {
        Ref<ScriptObject> o = FromJson(json, TypeOf<T>());
        if (o.IsNullReference())
            return nullptr;
        Ref<T> t = o.template As<T>();
        if (t.IsNullReference())
            detail::RaiseElementCast(o.Get(), ScriptClassOf<T>());
        return t;
    }
};
} // namespace OrvanEngine
