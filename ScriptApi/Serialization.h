#pragma once
// What script classes use to shape their serialized data: the field attribute
// SerializeField (a private field that is serialized), the class attribute
// SerializePrivateVariables (every private field is), and the callback interface
// a class implements to prepare its fields before writing and after reading.
#include "Platform/ScriptRuntime/ScriptObject.h"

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
} // namespace OrvanEngine
