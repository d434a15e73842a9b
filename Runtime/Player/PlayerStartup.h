#pragma once
// Bringing the engine up in the order the shell asks for it, and taking it
// down again. Failures at start-up end the process with status 1.
#include <string>

// Process level: the main thread, its temporary allocator, the file system and
// the static objects. Once; the cleanup only after it.
void RuntimeInitialize(int argc, const char* const* argv);
void RuntimeCleanup();
bool IsRuntimeInitialized();

// At launch: the engine without graphics (global managers loaded).
void PlayerInitApplicationNoGraphics(const char* bundlePath);
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder);
bool InitializeEngine();

// At the first activation: graphics, then the first scene.
void PlayerInitApplicationGraphics();
bool PlayerInitEngineGraphics();
bool InitializeEngineGraphics();
bool IsEngineGraphicsInitialized();
void PlayerLoadApplication();
void* PlayerLoadFirstScene();
void* LoadFirstLevel(bool async);
void PlayerAfterSceneLoad();
// The first scene's path in the build list over -first-scene's (empty: the command line decides).
void SetPlayerFirstSceneChoice(const std::string& path);
// Loads the build list's scene PATH in place of the loaded ones (a single load, its clock reset
// as for a first scene): a series of scenes in one start. Its level file in LEVEL; false with the reason.
bool PlayerLoadListedScene(const std::string& path, std::string* level, std::string* error);
void UnloadUnusedAssets();

// On quit or termination.
void PlayerCleanup();
bool PlayerShutdownEngine();
bool NotifyPlayerQuit();
void CleanupEngine();
void CleanupAllObjects();
void CleanupEngineGraphics();

// True once the global managers are loaded (the pause and focus switches wait for it).
bool PlayerGlobalManagersLoaded();
void SetPlayerGlobalManagersLoaded(bool loaded);   // tests
const std::string& GetPlayerDataFolder();
const std::string& GetPlayerApplicationFolder();
// The first scene's level file ("level0", or the one -first-scene chose) once the scene loader has loaded it;
// empty before, without a loader, or when the load failed.
const std::string& PlayerFirstSceneLoaded();
// The first scene's path in the build settings, as handed to the scene loader.
const std::string& PlayerFirstScenePath();
// Why the first scene did not load; empty when it did (or was not tried).
const std::string& PlayerFirstSceneError();

// The status the program ends with once its run is over: 0 unless the game
// asked to quit with another (a start-up that could not complete).
int PlayerExitStatus();
void SetPlayerExitStatus(int status);

// Ends the process at once (start-up failures, the quit path without a quit
// handler): the output is flushed first; no static destructor runs after the
// engine has been taken down.
[[noreturn]] void PlayerExitProcess(int status);
// Run once by PlayerExitProcess before the process ends (the player program's
// summary and screenshot); null for none.
void SetPlayerExitReport(void (*report)(int status));

// File names of the player data.
extern const char* const kGlobalGameManagersFile;        // "globalgamemanagers"
extern const char* const kGlobalGameManagerAssetsFile;   // "globalgamemanagers.assets"
extern const char* const kPlayerDataArchiveFile;         // "data.orvan3d"
extern const char* const kFirstLevelFile;                // "level0"
extern const char* const kFirstSharedAssetsFile;         // "sharedassets0.assets"
