#pragma once
// The game's build flags, fixed by their initialisers; nothing changes them at
// run time (tests may, to reach the other branch).
namespace Game
{
struct BuildConfig
{
    // Local files hold the data cipher's output of their content.
    static inline bool EncryptLocalFiles = true;
};
} // namespace Game
