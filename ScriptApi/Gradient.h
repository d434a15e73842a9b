#pragma once
// A colour gradient owned by script code: the script object holds a pointer to
// its native gradient, made by the constructor and released with the object.
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace OrvanEngine
{
class Gradient : public ScriptObject
{
public:
    Gradient();
    ~Gradient() override;

    // The native gradient; null once released.
    void* m_Ptr = nullptr;
};
} // namespace OrvanEngine
