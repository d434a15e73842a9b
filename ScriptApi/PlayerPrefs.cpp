/*
 * Passes preference reads and writes to the engine, turning each std::string_view into a script
 * String first. The setters check the engine's bool answer and raise PlayerPrefsException on
 * false; the getters report no failure and hand back a default instead.
 */
#include "ScriptApi/PlayerPrefs.h"

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine
{
namespace
{
[[noreturn]] void RaisePlayerPrefsException()
{
    ThrowScriptException(NewExceptionObject(ScriptClassOf<PlayerPrefsException>(), "Could not store preference value"));
}
} // namespace

void PlayerPrefs::SetInt(std::string_view key, int32_t value)
{
    static InternalCall<bool(const String*, int32_t)> ic{"OrvanEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)"};
    // The temporary String lives until the end of the full expression, so the raw pointer from
    // Get() is valid throughout the call but must not be kept beyond it.
    if (!ic(String::New(key).Get(), value))
        RaisePlayerPrefsException();
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value)
{
    static InternalCall<bool(const String*, const String*)> ic{"OrvanEngine.PlayerPrefs::TrySetSetString(System.String,System.String)"};
    if (!ic(String::New(key).Get(), String::New(value).Get()))
        RaisePlayerPrefsException();
}

// The default travels to the engine, which picks the result. GetInt("a", 5) gives 5 both for a
// stored 5 and for a missing key.
int32_t PlayerPrefs::GetInt(std::string_view key, int32_t defaultValue)
{
    static InternalCall<int32_t(const String*, int32_t)> ic{"OrvanEngine.PlayerPrefs::GetInt(System.String,System.Int32)"};
    return ic(String::New(key).Get(), defaultValue);
}

Ref<String> PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue)
{
    static InternalCall<Ref<String>(const String*, const String*)> ic{"OrvanEngine.PlayerPrefs::GetString(System.String,System.String)"};
    return ic(String::New(key).Get(), String::New(defaultValue).Get());
}

Ref<String> PlayerPrefs::GetString(std::string_view key) { return GetString(key, ""); }

void PlayerPrefs::DeleteAll()
{
    static InternalCall<void()> ic{"OrvanEngine.PlayerPrefs::DeleteAll()"};
    ic();
}

void PlayerPrefs::Save()
{
    static InternalCall<void()> ic{"OrvanEngine.PlayerPrefs::Save()"};
    ic();
}

// Only the exception needs a script class here: PlayerPrefs has a deleted constructor and static
// members only.
void RegisterPlayerPrefsClasses(ScriptImageBuilder& img)
{
    img.Class<PlayerPrefsException>("OrvanEngine", "PlayerPrefsException").Base<ExceptionObject>();
}
} // namespace OrvanEngine
