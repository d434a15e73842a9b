// The engine side of script gradients: a handle to a native gradient, made by the
// constructor and released by the finaliser.
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/Gradient.h"

namespace
{
void Gradient_Init(OrvanEngine::Gradient* self)
{
    if (!self)
        OrvanEngine::RaiseNullException("GetRef");
    self->m_Ptr = ORVAN_NEW(::Gradient, kMemDefault)();
}

void Gradient_Cleanup(OrvanEngine::Gradient* self)
{
    if (!self || !self->m_Ptr)
        return;
    ORVAN_DELETE(static_cast<::Gradient*>(self->m_Ptr), kMemDefault);
    self->m_Ptr = nullptr;
}
} // namespace

void RegisterGradientBindings()
{
    OrvanEngine::RegisterInternalCall("OrvanEngine.Gradient::Init", &Gradient_Init);
    OrvanEngine::RegisterInternalCall("OrvanEngine.Gradient::Cleanup", &Gradient_Cleanup);
}
