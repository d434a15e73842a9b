#pragma once
// The base of objects with a name of their own (assets). Adds "m_Name".
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EditorExtension.h"

class NamedObject : public EditorExtension
{
    ORVAN_DECLARE_OBJECT(NamedObject, EditorExtension)
    ORVAN_DECLARE_SERIALIZE(NamedObject)
public:
    const char* GetName() const override { return m_Name.c_str(); }
    // An equal text changes nothing; another one is kept under the object's label.
    void SetName(const char* name) override;
    const ConstantString& GetNameString() const { return m_Name; }

protected:
    NamedObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~NamedObject() override {}

    ConstantString m_Name;
};
