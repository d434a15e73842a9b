#include "Runtime/Core/Utilities/EngineCallbacks.h"

#include "Runtime/Core/Log/Log.h"

void ReportCallbackRegistrationFailed()
{
    ErrorString("Callback registration failed. Increase kMaxCallback.");
}

EngineCallbacks& GetEngineCallbacks()
{
    // Constant-initialised, so it is usable during static construction.
    static constinit EngineCallbacks s_Callbacks;
    return s_Callbacks;
}

bool EngineCallbacks::RegisterForRendererType(int type, RendererTypeCallbacks::Function f)
{
    if (type < 0 || type >= kRendererTypeCallbackCount)
        return false;
    return rendererTypeCameraUpdate[type].Register(f);
}

bool EngineCallbacks::RegisterForRendererType(int type, RendererTypeCallbacks::FunctionWithData f, void* userData)
{
    if (type < 0 || type >= kRendererTypeCallbackCount)
        return false;
    return rendererTypeCameraUpdate[type].Register(f, userData);
}
