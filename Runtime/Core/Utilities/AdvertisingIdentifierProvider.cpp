#include "Runtime/Core/Utilities/AdvertisingIdentifierProvider.h"

#include "Platform/Helpers/DeviceInfo.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
    struct ProviderStatic
    {
        RuntimeStatic<AdvertisingIdentifierProvider> holder{kMemManager, 16};
        ProviderStatic() { holder.Initialize(nullptr, nullptr, kStaticObjectCreateOnInit, 0); }
    };
    ProviderStatic s_Provider;
}

AdvertisingIdentifierProvider* GetAdvertisingIdentifierProvider()
{
    return s_Provider.holder.Get();
}

bool AdvertisingIdentifierProvider::Request(Listener* listener)
{
    std::vector<Listener*> toCall;
    bool tracking;
    core::string errorText;
    {
        MutexLock lock(m_Mutex);
        m_Pending.push_back(listener);
        const char* identifier = DeviceAdvertisingIdentifier();
        m_Identifier = identifier ? identifier : "";
        m_TrackingEnabled = DeviceAdvertisingTrackingEnabled();
        tracking = m_TrackingEnabled;
        errorText = m_ErrorText;
        toCall.swap(m_Pending);
    }
    for (Listener* pending : toCall)
        if (pending)
            pending->OnAdvertisingIdentifier(*this, tracking, errorText);
    return true;
}

core::string AdvertisingIdentifierProvider::GetIdentifier() const
{
    MutexLock lock(m_Mutex);
    return m_Identifier;
}

bool AdvertisingIdentifierProvider::IsTrackingEnabled() const
{
    MutexLock lock(m_Mutex);
    return m_TrackingEnabled;
}

core::string AdvertisingIdentifierProvider::GetErrorText() const
{
    MutexLock lock(m_Mutex);
    return m_ErrorText;
}
