#pragma once
// Fills the start-up's entries for scene files and the time manager (the
// global managers and player settings are InstallLoadingEngineServices');
// entries already set are kept, and nothing is filled when the global-manager
// loader is already someone else's.
void InstallPlayerDataServices();
