#pragma once
// Fills the start-up's entries that the player data serves (the build's
// classes, the global-manager loaders, scene files, the time manager and the
// player settings the shell reads); entries already set are kept, and nothing
// is filled when the global-manager loader is already someone else's.
void InstallPlayerDataServices();
