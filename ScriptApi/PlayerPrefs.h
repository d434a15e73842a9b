#pragma once
// Small values kept between runs in the engine's preferences store. Every "@" in a
// key is stored as "_", so keys that differ only there are one entry. Values reach
// the disk on Save, and when the player pauses or quits.
#include <cstdint>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
// Raised (inside a ScriptException) when the store refuses a value.
class PlayerPrefsException : public ExceptionObject
{
};

class PlayerPrefs
{
public:
    PlayerPrefs() = delete;

    static void SetInt(std::string_view key, int32_t value);
    static void SetString(std::string_view key, std::string_view value);
    // The stored integer; the default when the key holds no integer (a string, a float).
    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    // The stored string; the default when the key holds no string.
    static Ref<String> GetString(std::string_view key, std::string_view defaultValue);
    static Ref<String> GetString(std::string_view key);
    static void DeleteAll();
    static void Save();
};

void RegisterPlayerPrefsClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
