#pragma once
// Small answers kept with the player: the platform's identity and the codes of
// the system languages that analytics reports.

enum { kPlatformIPhonePlayer = 8 };
int GetPlatformValue();              // 8
const char* GetPlatformName();       // "iPhonePlayer"
bool PlatformSupportsRenderTextures();
bool PlatformSupportsImageEffects();

// The script enumeration's value (0 "af" .. 39 "vi") to its code; "" for any other value.
const char* SystemLanguageCode(int language);

// The preload manager's short wait: 0.01 s.
void SleepBriefly();
