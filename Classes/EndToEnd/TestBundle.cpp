/*
 * Writes a small application folder to disk, so that a player start can run against known content.
 * Two JSON texts come first, then the serialized files: the global managers, their assets and,
 * when the options ask for it, a first scene. A serialized file is made by producing objects in a
 * builder under a class and an id, filling them in, writing them out and then destroying them. A
 * failed step stops the ones after it, so a false result can leave a partly filled folder behind.
 */
#include "Classes/EndToEnd/TestBundle.h"

#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/Resources/PreloadData.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Loading/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"

#include <cstdio>
#include <sys/stat.h>

namespace
{
    // Replaces whatever the file held. The close comes before the test of ok, so the handle is
    // released even when the write failed, and its result counts because buffered text may only
    // reach the disk at that point.
    bool WriteText(const std::string& path, const char* text)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return false;
        const bool ok = std::fputs(text, f) >= 0;
        return std::fclose(f) == 0 && ok;
    }
}

// Returns true only when each requested file was written. The error pointer may be null for the
// messages set here, and it is also handed on to the builder's writes.
bool WriteTestBundle(const std::string& folder, std::string* error, const TestBundleOptions& options)
{
    // The results of both calls are ignored, so a folder left by an earlier run is simply reused.
    // If a folder could not be made, the writes into it fail and report that instead.
    mkdir(folder.c_str(), 0755);
    mkdir((folder + "/Data").c_str(), 0755);
    if (!WriteText(folder + "/Info.json",
                   R"({"CFBundleIdentifier": "com.example.playertest", "CFBundleShortVersionString": "1.0",)"
                   R"( "UISupportedInterfaceOrientations": ["UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"]})") ||
        !WriteText(folder + "/Device.json", R"({"screen": {"width": 568, "height": 320, "scale": 2, "nativeScale": 2}})"))
    {
        if (error)
            *error = "cannot write into " + folder;
        return false;
    }
    const std::string path = folder + "/Data/globalgamemanagers";
    SerializedFileBuilder b(path);
    // The id is the manager's constant plus one, a pattern the other managers below repeat. These
    // settings are the one manager whose absence ends the build; for the others a null result just
    // skips the filling in.
    auto* settings = static_cast<PlayerSettings*>(b.Produce(ClassID(PlayerSettings), kPlayerSettings + 1));
    if (!settings)
    {
        if (error)
            *error = "the player settings class is not registered";
        return false;
    }
    settings->productName = "Orvan Test";
    settings->companyName = "Orvan";
    settings->bundleIdentifier = "com.example.playertest";
    // The orientation flags agree with the two landscape entries in Info.json above; change both
    // places together.
    settings->defaultScreenOrientation = 3;   // landscape left
    settings->allowedAutorotateToLandscapeLeft = true;
    settings->allowedAutorotateToLandscapeRight = true;
    b.Produce(ClassID(InputManager), kInputManager + 1);
    if (auto* build = static_cast<BuildSettings*>(b.Produce(ClassID(BuildSettings), kBuildSettings + 1)))
    {
        // Cleared first, so the list holds the scenes of the options and nothing a new object may
        // start with. The graphics list gets the same effect from assign.
        build->scenes.clear();
        for (const std::string& scene : options.scenes)
            build->scenes.push_back(scene.c_str());
        build->m_GraphicsAPIs.assign(options.graphicsAPIs.begin(), options.graphicsAPIs.end());
    }
    b.Produce(ClassID(GraphicsSettings), kGraphicsSettings + 1);
    b.Produce(ClassID(QualitySettings), kQualitySettings + 1);
    if (auto* onLoad = static_cast<RuntimeInitializeOnLoadManager*>(b.Produce(ClassID(RuntimeInitializeOnLoadManager), kRuntimeInitializeOnLoadManager + 1)))
    {
        for (const TestBundleOptions::RunOnLoadMethod& m : options.runOnLoad)
        {
            // One index serves all the lists because every method adds one row to each of them,
            // even when two methods share a class. It relies on the lists having equal lengths at
            // the start. With three methods, of which the first and third run before awake, the
            // before list gets 0 and 2 and the after list gets 1.
            const int32_t index = static_cast<int32_t>(onLoad->m_ClassMethodInfos.size());
            onLoad->m_AssemblyNames.push_back("");
            onLoad->m_NamespaceNames.push_back(m.nameSpace.c_str());
            onLoad->m_ClassInfos.push_back({index, index, m.className.c_str(), 1, index, false});
            onLoad->m_ClassMethodInfos.push_back({index, m.methodName.c_str(), index});
            (m.beforeAwake ? onLoad->m_BeforeMethodExecutionOrders : onLoad->m_AfterMethodExecutionOrders).push_back(index);
        }
    }
    b.Produce(ClassID(TimeManager), kTimeManager + 1);
    b.Produce(ClassID(DelayedCallManager), kDelayedCallManager + 1);
    // The scripting manager, when the program's classes include it.
    if (auto* scripts = static_cast<MonoManager*>(b.Produce(ClassID(MonoManager), kMonoManager + 1)))
    {
        scripts->m_AssemblyNames.clear();
        for (const std::string& name : options.scriptAssemblies)
            scripts->m_AssemblyNames.push_back(name.c_str());
    }
    // The objects are destroyed after the write whether it worked or not, so the result is kept in
    // ok until then.
    bool ok = b.WriteToFile(path, true, error);
    b.DestroyObjects();
    // The global managers' assets: only the preload data the start-up needs.
    if (ok)
    {
        SerializedFileBuilder assets("globalgamemanagers.assets");
        // The write is reached only if the preload data could be produced; otherwise ok becomes
        // false and the scene is skipped too.
        ok = assets.Produce(ClassID(PreloadData), 1) && assets.WriteToFile(folder + "/Data/globalgamemanagers.assets", true, error);
        assets.DestroyObjects();
    }
    if (ok && options.writeFirstScene)
    {
        const std::string level = folder + "/Data/level0";
        SerializedFileBuilder scene("level0");
        auto* go = static_cast<GameObject*>(scene.Produce(ClassID(GameObject), 1));
        auto* transform = static_cast<Transform*>(scene.Produce(ClassID(Transform), 2));
        // The casts leave a null pointer null, so one test after both calls covers either class
        // being absent.
        if (!go || !transform)
        {
            if (error)
                *error = "the scene classes are not registered";
            return false;
        }
        // The name and the component are set before the write, because the file records the
        // objects as they are at that moment.
        go->SetName("Root");
        go->AppendComponentNoAwake(transform);
        ok = scene.WriteToFile(level, true, error);
        scene.DestroyObjects();
    }
    return ok;
}
