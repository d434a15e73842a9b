#pragma once
// Scenes for tests of code above the script API, without engine headers: level
// files with named root objects written into the working folder (a
// TestResourceFile's), listed in the build settings in order, over a scene
// manager with an empty active scene. Loads complete through
// TestResourceFile::IntegrateLoadsOnce, as the player loop integrates them.
#include <string>
#include <utility>
#include <vector>

namespace OrvanEngine::scripttest
{
class TestSceneFiles
{
public:
    using SceneRoots = std::pair<std::string, std::vector<std::string>>;
    TestSceneFiles() = default;
    ~TestSceneFiles() { Remove(); }
    TestSceneFiles(const TestSceneFiles&) = delete;
    TestSceneFiles& operator=(const TestSceneFiles&) = delete;

    // Scene i of `scenes` becomes build index i. False when a file could not be written.
    bool Install(const std::vector<SceneRoots>& scenes);
    // Removes the scene manager (and with it the kept-across-loads list) and the build settings.
    void Remove();

private:
    void* m_Build = nullptr;
};
} // namespace OrvanEngine::scripttest
