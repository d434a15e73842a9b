// The engine side of OrvanEngine.PlayerPrefs (the platform's preferences store, which
// turns "@" into "_" and keeps each value's type code) and of the device's identity.
#include "Platform/Helpers/DeviceInfo.h"
#include "Platform/Helpers/PlatformHelpers.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Helpers/PlayerPrefs.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
using OrvanEngine::Ref;
using OrvanEngine::String;

// The store's own success flag goes back to the script unchanged, so a failed write shows up as
// false and not as an exception.
bool PlayerPrefs_TrySetInt(const String* key, int32_t value) { return PlayerPrefsSetInt(binding::UTF8(key), value); }
bool PlayerPrefs_TrySetString(const String* key, const String* value) { return PlayerPrefsSetString(binding::UTF8(key), binding::UTF8(value)); }
int32_t PlayerPrefs_GetInt(const String* key, int32_t defaultValue) { return PlayerPrefsGetInt(binding::UTF8(key), defaultValue); }

Ref<String> PlayerPrefs_GetString(const String* key, const String* defaultValue)
{
    // A key without a string answers the caller's own default object, null included.
    const pal::DefaultsValue v = pal::UserDefaults::Standard().Get(PlayerPrefsStoredKey(binding::UTF8(key)));
    // Covers a missing key and one stored as another kind: a key last written as an integer gives
    // the default here. A stored empty string is still a string and is returned as such.
    if (v.kind != pal::DefaultsValue::kString)
        return Ref<String>(const_cast<String*>(defaultValue));
    // The length is passed along, so a zero byte inside the text doesn't cut it short.
    return ScriptingStringNewLength(v.text.data(), v.text.size());
}

void PlayerPrefs_DeleteAll() { PlayerPrefsDeleteAll(); }
void PlayerPrefs_Save() { PlayerPrefsSave(); }

int32_t Device_Generation() { return GetDeviceGeneration(); }
void Device_SetNoBackupFlag(const String* path)
{
    // A null path is ignored. The temporary UTF-8 string lives until the call ends, so the pointer
    // is valid only during it.
    if (path)
        SetFileNoBackupAttribute(path->ToUTF8().c_str(), true);
}
// Keeps "no identifier" apart from an empty one: a null pointer becomes a null script string,
// while empty text still becomes a string object.
Ref<String> DeviceText(const char* s) { return s ? ScriptingStringNew(s) : Ref<String>(); }
Ref<String> Device_VendorIdentifier() { return DeviceText(DeviceVendorIdentifier()); }
Ref<String> Device_AdvertisingIdentifier() { return DeviceText(DeviceAdvertisingIdentifier()); }
bool Device_AdvertisingTrackingEnabled() { return DeviceAdvertisingTrackingEnabled(); }
} // namespace

// The text is the name being registered and the C++ name is free to differ, as with
// TrySetSetString, which is bound to PlayerPrefs_TrySetString.
void RegisterPlayerPrefsBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.PlayerPrefs::TrySetInt", &PlayerPrefs_TrySetInt);
    RegisterInternalCall("OrvanEngine.PlayerPrefs::TrySetSetString", &PlayerPrefs_TrySetString);
    RegisterInternalCall("OrvanEngine.PlayerPrefs::GetInt", &PlayerPrefs_GetInt);
    RegisterInternalCall("OrvanEngine.PlayerPrefs::GetString", &PlayerPrefs_GetString);
    RegisterInternalCall("OrvanEngine.PlayerPrefs::DeleteAll", &PlayerPrefs_DeleteAll);
    RegisterInternalCall("OrvanEngine.PlayerPrefs::Save", &PlayerPrefs_Save);
}

// Names with get_ are property getters on the script side; the others are plain methods.
void RegisterDeviceBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.iOS.Device::get_generation", &Device_Generation);
    RegisterInternalCall("OrvanEngine.iOS.Device::SetNoBackupFlag", &Device_SetNoBackupFlag);
    RegisterInternalCall("OrvanEngine.iOS.Device::get_vendorIdentifier", &Device_VendorIdentifier);
    RegisterInternalCall("OrvanEngine.iOS.Device::GetAdvertisingIdentifier", &Device_AdvertisingIdentifier);
    RegisterInternalCall("OrvanEngine.iOS.Device::get_advertisingTrackingEnabled", &Device_AdvertisingTrackingEnabled);
}
