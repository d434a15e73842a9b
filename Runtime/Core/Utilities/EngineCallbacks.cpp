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
