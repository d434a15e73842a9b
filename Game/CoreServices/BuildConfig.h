#pragma once
// The game's build flags, fixed by their initialisers; nothing changes them at
// run time (tests may, to reach the other branch).
namespace Game
{
struct BuildConfig
{
    // Local files hold the data cipher's output of their content.
    static inline bool EncryptLocalFiles = true;
    // Device error reports are not sent.
    static inline bool SuppressReports = false;
    static inline const char* TitleText = "Orvan";
    static inline const char* VersionText = "1.0";
};
} // namespace Game
