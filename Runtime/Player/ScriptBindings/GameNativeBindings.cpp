// The game's own native functions that the engine side serves: the native time
// source's values, kept in the user defaults, and the debug-console lines given
// with "-console LINE", one line an option. The game's phone helpers (locale,
// badge, rating prompt, notifications) are bound by the shell's game-native code.
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/NativeClock/NativeClock.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/Player/ScriptBindings/PlayerBindings.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
using OrvanEngine::Ref;
using OrvanEngine::String;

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
    RegisterInternalCall("Game.StartupConsole::NativeGetLines", &Native_StartupConsoleLines);
    nativeclock::NativeClock::Shared().SetStore(std::make_shared<UserDefaultsClockStore>());
}
