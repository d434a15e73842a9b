/*
 * Reads and writes booleans as exact, lowercase words, so a stored "Yes" or a value of another
 * kind reads as the default; a null key is treated as the empty key.
 */
#include "Runtime/Core/Utilities/PrefBool.h"

#include <string>

#include "Platform/Foundation/UserDefaults.h"

bool GetPrefBool(const char* key, bool defaultValue)
{
    const pal::DefaultsValue value = pal::UserDefaults::Standard().Get(key ? key : "");
    if (value.kind != pal::DefaultsValue::kString)
        return defaultValue;
    if (value.text == "yes")
        return true;
    if (value.text == "no")
        return false;
    return defaultValue;
}

void SetPrefBool(const char* key, bool value)
{
    pal::UserDefaults::Standard().SetString(key ? key : "", value ? "yes" : "no");
}
