#pragma once
// Shared set-up of the analytics tests: the loading classes are registered once
// for the run; each fixture installs player settings of its own.
class PlayerSettings;

namespace analytics_test
{
// Creates player settings in their manager slot (submitting statistics, the
// given cloud project); destroy with RemovePlayerSettings.
PlayerSettings* InstallPlayerSettings(const char* cloudProjectId);
void RemovePlayerSettings();
} // namespace analytics_test
