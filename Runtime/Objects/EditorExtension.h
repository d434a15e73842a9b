#pragma once
// The common base of game objects, components and named objects. No field of its own.
#include "Runtime/Objects/BaseObject.h"

class EditorExtension : public Object
{
    ORVAN_DECLARE_OBJECT(EditorExtension, Object)
public:
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

protected:
    EditorExtension(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
    ~EditorExtension() override {}
};
