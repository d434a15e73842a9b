#pragma once
// The console word "restart [FILE [KEPT]]": the game's services torn down and
// started again in the same process, as a restart after a long absence does. With
// FILE (a save as the game stores it, encrypted where local files are), that file
// becomes the only save before the start-up loads the player; without it, or with
// "-", the player is saved as quitting saves it (only with a floor in play) and
// loaded back. With KEPT, the save, so saved, is copied to KEPT first. The console lines given after the
// restart's line run once the restarted game is ready (StartupConsole), so one
// start of the program can play several saves in turn.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Gameplay/Services/CoroutineService.h"

namespace Game
{
class RestartCommand final : public IGameOperation
{
public:
    static constexpr const char* kWord = "restart";
    static constexpr const char* kLogPrefix = "Game restart ";
    // A save beyond this is no save of this game: refused before it is read.
    static constexpr int64_t kLargestSave = 16 * 1024 * 1024;

    static constexpr const char* kAsStored = "-";
    // Reads FILE at once: a missing, unreadable or oversized file is the argument error, and so
    // is a KEPT that is a folder or whose folder does not exist.
    explicit RestartCommand(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

    // The save files of the persistent folder (PlayerSave*.json) replaced by one
    // primary save holding bytes; false (the reason in error) where it could not be written.
    static bool PutSaveInPlace(const std::vector<uint8_t>& bytes, std::string& error);
    static void RegisterConsoleWord();

private:
    std::string m_File;
    std::string m_Kept;
    std::vector<uint8_t> m_Bytes;
};
} // namespace Game
