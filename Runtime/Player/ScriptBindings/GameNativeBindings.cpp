// The game's own native functions that the phone build gets from its plugin code:
// the device's first preferred language and its locale, from the device profile.
#include <string>

#include "Platform/Foundation/Device.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Player/ScriptBindings/PlayerBindings.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
using OrvanEngine::Ref;
using OrvanEngine::String;

std::string FirstLanguage()
{
    const pal::DeviceProfile& device = pal::CurrentDevice();
    return device.languages.empty() ? std::string() : device.languages.front();
}

Ref<String> Native_PreferredLanguage() { return ScriptingStringNew(FirstLanguage().c_str()); }

// "en-GB" as a locale identifier: "en_GB".
Ref<String> Native_LocaleIdentifier()
{
    std::string locale = FirstLanguage();
    for (char& c : locale)
        if (c == '-')
            c = '_';
    return ScriptingStringNew(locale.c_str());
}
} // namespace

void RegisterGameNativeBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("Game.TextLocalizer::NativeGetPreferredLanguage", &Native_PreferredLanguage);
    RegisterInternalCall("Game.TextLocalizer::NativeGetLocaleIdentifier", &Native_LocaleIdentifier);
}
