#pragma once
// The device the program pretends to run on. The headless back end takes it
// from <bundle>/Device.json when present (every key optional), else from the
// defaults below; the window back end uses the same profile for the screen.
//
//   { "model": "iPhone8,1", "systemName": "iOS", "systemVersion": "9.3",
//     "name": "Test phone", "idiom": 0, "languages": ["en-GB"],
//     "screen": { "width": 375, "height": 667, "scale": 2, "nativeScale": 2 },
//     "processorCount": 2, "forceTouch": false, "vendorIdentifier": "..." }
#include <string>
#include <vector>

namespace pal
{
    struct DeviceProfile
    {
        std::string model;            // "hw.machine"
        std::string systemName;
        std::string systemVersion = "10.3";
        std::string name;
        int idiom = 0;                // 0 phone, 1 pad
        std::vector<std::string> languages;
        double screenWidth = 568;     // points, as the interface is oriented at start
        double screenHeight = 320;
        double screenScale = 2;
        double screenNativeScale = 2;
        bool screenFromFile = false;  // Device.json named the screen: it outranks a project's default size
        int processorCount = 0;       // 0: ask the machine
        bool forceTouch = false;
        std::string vendorIdentifier; // empty: made once and kept in the preferences folder
        bool hasAdvertisingIdentifier = false;
        std::string advertisingIdentifier;
        bool advertisingTrackingEnabled = false;
        int reachability = -1;        // -1: ask the machine; else 0, 1 or 2
    };

    // Defaults from the machine (uname, sysconf, $LANG).
    DeviceProfile DefaultDeviceProfile();
    // Reads <bundleDir>/Device.json over the defaults; missing file = defaults.
    bool LoadDeviceProfile(const std::string& bundleDir, DeviceProfile& out, std::string* error = nullptr);

    // The project's default screen in pixels, as the data builder writes it into Info.json (integers);
    // taken where Device.json names no screen.
    constexpr const char* kInfoDefaultScreenWidth = "OrvanDefaultScreenWidth";
    constexpr const char* kInfoDefaultScreenHeight = "OrvanDefaultScreenHeight";
    // The largest screen side, in pixels, a size from outside the profile may ask for.
    constexpr int kMaxScreenPixels = 8192;
    // The screen set to WIDTH x HEIGHT pixels at the profile's scale; a side of 0 (or one out of
    // 1..kMaxScreenPixels) keeps the profile's.
    void SetScreenPixels(DeviceProfile& d, long long width, long long height);

    const DeviceProfile& CurrentDevice();
    void SetCurrentDevice(const DeviceProfile& profile);

    // True when the profile's system version is at least major.minor.
    bool SystemVersionAtLeast(int major, int minor);

    // A persisted random identifier (made once per sandbox).
    std::string PersistentVendorIdentifier();
}
