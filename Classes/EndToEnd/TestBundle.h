#pragma once
// A small application bundle for running the player without the data builder:
// Info.json, Device.json, Data/globalgamemanagers with the six managers the
// start without graphics loads (and the time and delayed-call managers),
// Data/globalgamemanagers.assets with the preload data, and a first scene "level0" of one game object. The program's classes must be
// registered and the persistent manager must exist.
#include <string>
#include <vector>

struct TestBundleOptions
{
    std::vector<int> graphicsAPIs = {11, 8};
    std::vector<std::string> scenes = {"Assets/Scenes/Boot.scene"};
    bool writeFirstScene = true;
    // The scripting manager's assemblies, and the game's run-on-load methods
    // ("Namespace", "Class", "Method", before the first scene wakes or after).
    std::vector<std::string> scriptAssemblies = {"OrvanEngine.dll"};
    struct RunOnLoadMethod
    {
        std::string nameSpace, className, methodName;
        bool beforeAwake;
    };
    std::vector<RunOnLoadMethod> runOnLoad;
};

bool WriteTestBundle(const std::string& folder, std::string* error, const TestBundleOptions& options = TestBundleOptions());
