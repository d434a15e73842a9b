#pragma once
// What script classes use to shape their serialized data: the field attribute
// SerializeField (a private field that is serialized), the class attribute
// SerializePrivateVariables (every private field is), and the callback interface
// a class implements to prepare its fields before writing and after reading.
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace OrvanEngine
{
class SerializeField : public ScriptObject
{
};

class SerializePrivateVariables : public ScriptObject
{
};

// Serialization calls OnBeforeSerialize before the fields are written and
// OnAfterDeserialize after they are read, once per object.
class ISerializationCallbackReceiver
{
public:
    virtual ~ISerializationCallbackReceiver() = default;
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;
};
namespace Serialization
{
// The field attribute naming a key the field was stored under before (data is read
// and written under the current key only).
class FormerlySerializedAsAttribute : public ScriptObject
{
};
} // namespace Serialization

inline ScriptAttribute FormerName(const char* oldName)
{
    ScriptAttribute a = Attr<Serialization::FormerlySerializedAsAttribute>();
    a.text = oldName;
    return a;
}
} // namespace OrvanEngine
