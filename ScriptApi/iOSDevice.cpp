/*
 * Forwards device queries to internal calls and keeps no device state of its own; reading the
 * advertising identifier also notifies the application.
 */
#include "ScriptApi/iOSDevice.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Application.h"

namespace OrvanEngine::iOS
{
int32_t Device::get_generation()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.iOS.Device::get_generation()"};
    return ic();
}

void Device::SetNoBackupFlag(std::string_view path)
{
    static InternalCall<void(const String*)> ic{"OrvanEngine.iOS.Device::SetNoBackupFlag(System.String)"};
    // The temporary string reference lives until the end of this full expression, so the raw
    // pointer stays valid throughout the call.
    ic(String::New(path).Get());
}

Ref<String> Device::get_vendorIdentifier()
{
    static InternalCall<Ref<String>()> ic{"OrvanEngine.iOS.Device::get_vendorIdentifier()"};
    return ic();
}

Ref<String> Device::get_advertisingIdentifier()
{
    static InternalCall<Ref<String>()> ic{"OrvanEngine.iOS.Device::GetAdvertisingIdentifier()"};
    // Fetched once, so the callback and the caller receive the same reference; the callback runs
    // before this method returns.
    Ref<String> identifier = ic();
    // Every read tells the application's advertising-identifier callback too.
    Application::InvokeOnAdvertisingIdentifierCallback(identifier, get_advertisingTrackingEnabled());
    return identifier;
}

bool Device::get_advertisingTrackingEnabled()
{
    static InternalCall<bool()> ic{"OrvanEngine.iOS.Device::get_advertisingTrackingEnabled()"};
    return ic();
}
} // namespace OrvanEngine::iOS
