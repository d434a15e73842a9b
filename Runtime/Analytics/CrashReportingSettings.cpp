// The crash reporting settings at run time: their exception reporter follows the
// analytics session from the owner's construction to its shutdown.
#include "Runtime/Analytics/ConnectSettings.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"

namespace OrvanEngine::Connect
{
void CrashReportingSettings::SetOwner(OrvanConnectSettings* owner)
{
    BaseConnectSettings::SetOwner(owner);
    CallbackArray<int, uint64_t, uint64_t>& states = GetEngineCallbacks().analyticsSessionStateChanged;
    if (!states.IsRegistered(&CrashReportingSettings::OnSessionStateChanged, this))
        states.Register(&CrashReportingSettings::OnSessionStateChanged, this);
}

void CrashReportingSettings::Shutdown()
{
    GetEngineCallbacks().analyticsSessionStateChanged.Unregister(&CrashReportingSettings::OnSessionStateChanged, this);
    m_Reporting.Shutdown();
}

void CrashReportingSettings::OnSessionStateChanged(void* self, int state, uint64_t, uint64_t)
{
    auto* settings = static_cast<CrashReportingSettings*>(self);
    settings->m_Reporting.OnSessionStateChanged(state, std::string(settings->m_EventUrl.c_str()), settings->m_Enabled);
}
} // namespace OrvanEngine::Connect
