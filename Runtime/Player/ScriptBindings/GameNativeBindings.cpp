// The game's own native functions that the phone build gets from its plugin code:
// the device's first preferred language and its locale, from the device profile;
// the native time source's values, kept in the user defaults; and the
// debug-console lines given with "-console LINE", one line an option; the home
// screen's icon badge and rating prompt.
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/NativeClock/NativeClock.h"
#include "Platform/Shell/HomeScreen.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Core/Utilities/BootOptions.h"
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

// The lines joined by line feeds (a line break inside one makes two lines).
Ref<String> Native_StartupConsoleLines()
{
    std::string joined;
    bool first = true;
    for (const core::string& line : GetEachCommandLineArgument("console"))
    {
        joined += (first ? "" : "\n") + std::string(line.c_str());
        first = false;
    }
    return ScriptingStringNew(joined.c_str());
}

void Native_SetIconBadgeNumber(int32_t number) { pal::HomeScreen::SetIconBadgeNumber(number); }
void Native_RequestStoreReview() { pal::HomeScreen::RequestStoreReview(); }
bool Native_IsStoreReviewAvailable() { return pal::HomeScreen::IsStoreReviewAvailable(); }

// The time source's three values as integers of the standard user defaults.
class UserDefaultsClockStore final : public nativeclock::ValueStore
{
public:
    std::optional<int64_t> Get(const std::string& key) override
    {
        const pal::DefaultsValue v = pal::UserDefaults::Standard().Get(key);
        if (v.kind != pal::DefaultsValue::kNumber)
            return std::nullopt;
        if (v.typeCode != 'f' && v.typeCode != 'd')
            return v.integer;
        // An edited file may hold any number: one no integer can hold is none.
        if (!(v.real >= -9.2e18 && v.real <= 9.2e18))
            return std::nullopt;
        return static_cast<int64_t>(v.real);
    }
    void Set(const std::string& key, int64_t value) override { pal::UserDefaults::Standard().SetInteger(key, value); }
    void Synchronize() override { pal::UserDefaults::Standard().Synchronize(); }
};
} // namespace

void RegisterGameNativeBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("Game.TextLocalizer::NativeGetPreferredLanguage", &Native_PreferredLanguage);
    RegisterInternalCall("Game.TextLocalizer::NativeGetLocaleIdentifier", &Native_LocaleIdentifier);
    RegisterInternalCall("Game.StartupConsole::NativeGetLines", &Native_StartupConsoleLines);
    RegisterInternalCall("Game.AppIconBadge::NativeSetIconBadgeNumber", &Native_SetIconBadgeNumber);
    RegisterInternalCall("Game.StoreReview::NativeRequestStoreReview", &Native_RequestStoreReview);
    RegisterInternalCall("Game.StoreReview::NativeIsStoreReviewAvailable", &Native_IsStoreReviewAvailable);
    nativeclock::NativeClock::Shared().SetStore(std::make_shared<UserDefaultsClockStore>());
}
