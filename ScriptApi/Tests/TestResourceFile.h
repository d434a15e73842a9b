#pragma once
// A resource file for tests of resource loads from script code and above, without
// engine headers: text assets and prefabs (a game object with its transform) are
// written into a fresh working folder and listed under paths in a resource manager.
// The scene and resource bindings are registered on first use.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OrvanEngine::scripttest
{
class TestResourceFile
{
public:
    explicit TestResourceFile(std::string fileName) : m_FileName(std::move(fileName)) {}
    ~TestResourceFile() { Close(); }
    TestResourceFile(const TestResourceFile&) = delete;
    TestResourceFile& operator=(const TestResourceFile&) = delete;

    void AddText(int64_t local, std::string name, std::string content);
    // A game object at `local`, its transform at `local + 1`.
    void AddPrefab(int64_t local, std::string name);
    // Listed in the order added; one path may list several objects. Also after Open.
    void AddPath(std::string path, int64_t local);

    // Makes the folder under the test temporary folder the working folder, writes
    // the file there and installs the resource manager. False when writing failed.
    bool Open(const std::string& folderName);
    // Destroys what the file's objects left loaded, removes the manager, unloads the
    // file and returns to the previous working folder.
    void Close();

    int32_t InstanceIDOf(int64_t local) const;
    bool IsLoaded(int64_t local) const;
    // Waits (up to a few seconds) for the loading thread, integrating its results on
    // this thread as the player loop does, until `done` answers true.
    template <class F>
    static bool LoadFramesUntil(F done)
    {
        for (int i = 0; i < 5000 && !done(); ++i)
            IntegrateLoadsOnce();
        return done();
    }
    static void IntegrateLoadsOnce();

private:
    struct Entry
    {
        int64_t local;
        bool prefab;
        std::string name;
        std::string content;
    };
    std::string m_FileName;
    std::vector<Entry> m_Entries;
    std::vector<std::pair<std::string, int64_t>> m_Paths;
    void* m_Manager = nullptr;
    std::string m_Previous;
    bool m_Open = false;
};
} // namespace OrvanEngine::scripttest
