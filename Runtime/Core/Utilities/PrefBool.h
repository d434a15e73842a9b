#pragma once
// Booleans in the preferences store, kept as the words "yes" and "no".

// "yes" gives true, "no" false, anything else (a missing key included) the default.
bool GetPrefBool(const char* key, bool defaultValue);
void SetPrefBool(const char* key, bool value);
