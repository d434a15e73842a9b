#pragma once
// The phone's identity: its generation (from the hardware model), identifiers and
// the backup exclusion of a file.
#include <cstdint>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine::iOS
{
class Device
{
public:
    Device() = delete;

    // The generation value of the model; 0 for a machine that is no phone.
    static int32_t get_generation();
    static void SetNoBackupFlag(std::string_view path);
    static Ref<String> get_vendorIdentifier();
    // Null when the device offers no advertising identifier; each read also calls
    // the application's advertising-identifier callback with it.
    static Ref<String> get_advertisingIdentifier();
    static bool get_advertisingTrackingEnabled();
};
} // namespace OrvanEngine::iOS
