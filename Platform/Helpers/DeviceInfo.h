#pragma once
// What device the engine runs on and where the application's folders are.
// Answers are cached for the run; the returned strings are owned here.

const char* DeviceAdvertisingIdentifier();
bool DeviceAdvertisingTrackingEnabled();
const char* DeviceVendorIdentifier();
const char* DeviceUniqueIdentifier();
const char* DeviceName();
const char* DeviceSystemName();
const char* DeviceSystemVersion();
const char* DeviceModel();
int DeviceProcessorCount();
const char* DeviceSystemLanguage();
int DeviceGeneration();
int DeviceGenerationForModel(const char* model);
bool DeviceSupportsStylus();
float DeviceDPI();
float DeviceDPIForGeneration(int generation);
const char* BundlePath();
const char* DocumentsPath();
const char* LibraryPath();
const char* CachesPath();
bool SetFileNoBackupAttribute(const char* path, bool flag);
const char* const* FallbackFontNames();

void ResetDeviceInfoCaches();
