#pragma once
// The build's settings: constants a build fixes and debugging switches the
// cheat screen flips at run time (nothing stores them).
#include <cstdint>
#include <string>

#include "Game/CoreServices/BuildConfig.h"

namespace Game
{
struct AppSettings
{
    static inline bool IsLive = true;
    static inline std::string ReportText1 = "orvan-report";
    static inline std::string VersionName = "1.0.0";
    static inline std::string ServerMessageText = "The game's server could not send the configuration. Please try again later.";
    static inline int32_t ConfigVersion = 9;
    static inline bool RequiredFlag1 = true;
    static inline bool EnableOptionalService = true;
    // One flag with the file store's.
    static inline bool& EncryptLocalFiles = BuildConfig::EncryptLocalFiles;
    static inline bool RequiredFlag2 = true;
    static inline bool UseAssetBundles = false;
    static inline bool EnableSocialFeatures = true;
    // A showcase build never starts the social kit; the kit's settings entry of live and test builds.
    static inline bool ShowcaseMode = false;
    static inline int32_t LiveSocialAppIndex = 0;
    static inline int32_t TestSocialAppIndex = 1;
    static inline int32_t SocialInt = 0;
    static inline std::string LeaderboardId = "orvan.deepest.floor";
    static inline std::string PlayerText1 = "Hero";
    static inline std::string PlayerText2 = "Wanderer";
    static inline std::string ReportText3 = "orvan-device";
    static inline bool DebugSwitch1 = false, DebugSwitch2 = false, DebugSwitch3 = false, DebugSwitch4 = false, DebugSwitch5 = false,
                       DebugSwitch6 = false, DebugSwitch7 = false, DebugSwitch8 = false, DebugSwitch9 = false, DebugSwitch10 = false,
                       DebugSwitch11 = false, DebugSwitch12 = false, DebugSwitch13 = false;
    // The forced device tier when not 0.
    static inline int32_t TierOverride = 0;
    static inline int32_t DebugFloorValue = 0;
    // How near an opponent must come before the AI engages (a survival run sets its own).
    static inline float AiEngageDistance = 10.0f;
    static inline bool DebugSwitch14 = false, DebugSwitch15 = false;
    // The developer tools a build may carry: the cheat menu behind the HUD's debug
    // button, the typed console, the HUD's debug pieces; off in the sample. The
    // notification timers' shortening is the debug switch 13 under its name.
    static inline bool CheatMenuEnabled = false;
    static inline bool DebugConsoleEnabled = false;
    static inline bool HudDebugEnabled = false;
    static inline bool& FastNotificationTimers = DebugSwitch13;
    // The scripted test a build runs (0: none).
    static inline int32_t TestScenario = 0;
    static inline std::string AppIdentifier = "org.orvan.dungeon";

    static bool get_IsStaging() { return false; }
};
} // namespace Game
