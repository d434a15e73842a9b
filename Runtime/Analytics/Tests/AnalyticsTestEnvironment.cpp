#include "Runtime/Analytics/Tests/AnalyticsTestEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/Analytics/ConnectSettings.h"
#include "Runtime/Loading/GlobalGameManagers.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"

namespace analytics_test
{
PlayerSettings* InstallPlayerSettings(const char* cloudProjectId)
{
    RemovePlayerSettings();
    auto* settings = static_cast<PlayerSettings*>(CreateObjectFromCode(ClassID(PlayerSettings)));
    settings->submitAnalytics = true;
    settings->cloudProjectId = cloudProjectId;
    settings->bundleIdentifier = "org.orvan.analytics";
    settings->bundleVersion = "2.5.1";
    SetManager(kPlayerSettings, settings);
    return settings;
}

void RemovePlayerSettings()
{
    if (Object* settings = GetManagerIfExists(kPlayerSettings))
    {
        SetManager(kPlayerSettings, nullptr);
        DestroyObject(settings);
    }
}
} // namespace analytics_test

namespace
{
struct AnalyticsEnvironment : ::testing::Environment
{
    void SetUp() override { InitializeAnalyticsModuleClasses(); }
};
[[maybe_unused]] ::testing::Environment* const s_AnalyticsEnvironment = ::testing::AddGlobalTestEnvironment(new AnalyticsEnvironment);
} // namespace
