/*
 * Fixed answers about the player's platform, a bounds-checked lookup of language codes and a short
 * sleep, none of which keeps any state between calls.
 */
#include "Runtime/Player/PlayerHelpers.h"

#include "Runtime/Core/Threads/Thread.h"

int GetPlatformValue() { return kPlatformIPhonePlayer; }
const char* GetPlatformName() { return "iPhonePlayer"; }
bool PlatformSupportsRenderTextures() { return true; }
bool PlatformSupportsImageEffects() { return true; }

const char* SystemLanguageCode(int language)
{
    // The position is the enumeration value, so the order must stay: 10 gives "en", while -1 and
    // 40 give "".
    static const char* const kCodes[40] = {"af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi",
                                           "fr", "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl",
                                           "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi"};
    return language >= 0 && language < 40 ? kCodes[language] : "";
}

void SleepBriefly() { Thread::Sleep(0.01); }
