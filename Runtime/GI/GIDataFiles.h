#pragma once
// A scene's precomputed real-time GI data: loose chunk files under its GI folder,
// one per chunk kind per system or probe set, named by the hash. The stream the
// kit's readers consume, and one loader per chunk kind. Main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/GIKit/GIKit.h"
#include "Runtime/Core/Utilities/Hash128.h"

class FileAccessor;

// "0a/0a1f…" + "." + extension.
std::string GetGIChunkPath(const Hash128& hash, const char* extension);
// The solver suffix by index: 0 "ref", 1 "sse", 2-4 "nil", 5 and -1 "neo", above 5 "nil".
const char* GetGISolverSuffix(int index);
// Folder joined with the relative path; under the player data folder unless a handler claims it.
std::string ResolveGIFilePath(const std::string& folder, const std::string& relative);
// Opens for reading, with the "archive:/" fall-back to "<folder>/../../Lightmaps".
bool OpenGIFile(FileAccessor& accessor, const std::string& folder, const std::string& relative);
// The GI folder of a scene path: Levels/Castle.ext gives Levels/GI/Castle.
std::string GetSceneGIFolder(const std::string& scenePath);

// The kit's stream over an open accessor, through one 4096-byte window.
class OrvanGeoStream final : public Geo::IGeoStream
{
public:
    explicit OrvanGeoStream(FileAccessor& accessor) : m_Accessor(accessor) {}
    ~OrvanGeoStream() override = default;
    size_t Write(const void* data, size_t size, size_t count) override;
    size_t Read(void* data, size_t size, size_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override { m_Position = position; return true; }
    bool IsEof() const override { return m_Eof; }
    bool IsOk() const override { return m_Ok; }
    // Tests: the file reads made so far.
    int GetFileReads() const { return m_FileReads; }

private:
    FileAccessor& m_Accessor;
    bool m_Ok = true;
    bool m_Eof = false;
    uint64_t m_Position = 0;
    uint64_t m_WindowStart = 0;
    uint64_t m_WindowLength = 0;
    int m_FileReads = 0;
    uint8_t m_Buffer[4096];
};

// The engine's own chunk results.
struct TexelGroupMap
{
    uint32_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    static TexelGroupMap* Create();
    static void Destroy(TexelGroupMap* map);
};
struct ProbeSetPositions
{
    std::vector<float> positions;   // four floats per probe
    static ProbeSetPositions* Create();
    static void Destroy(ProbeSetPositions* p);
};

bool LoadInputWorkspace(const std::string& folder, const Hash128& hash, Enlighten::InputWorkspace*& out);
bool LoadVisibilityData(const std::string& folder, const Hash128& hash, Enlighten::PrecomputedVisibilityData*& out);
bool LoadClusterAlbedoWorkspaceMaterialData(const std::string& folder, const Hash128& hash, Enlighten::ClusterAlbedoWorkspaceMaterialData*& out);
bool LoadRadSystemCore(const std::string& folder, const Hash128& hash, Enlighten::RadSystemCore*& out);
bool LoadSystemRGBXTexture(const std::string& folder, const Hash128& hash, Enlighten::GeoRGBXTexture*& out);
bool LoadTexelGroupMap(const std::string& folder, const Hash128& hash, TexelGroupMap*& out);
bool LoadRadProbeSetCore(const std::string& folder, const Hash128& hash, Enlighten::RadProbeSetCore*& out);
bool LoadProbeSetPositions(const std::string& folder, const Hash128& hash, ProbeSetPositions*& out);

// The writer's side, for the data builder and tests: every chunk of one system or
// probe set, into the GI folder (sub-folders created).
struct GISystemFiles
{
    Enlighten::InputWorkspaceDescription workspace;
    std::vector<uint8_t> visibility;
    Enlighten::RadSystemCore core;
    Enlighten::ClusterMaterialDescription material;
    int32_t rgbxWidth = 0, rgbxHeight = 0;
    std::vector<uint32_t> rgbx;
    int32_t groupWidth = 0, groupHeight = 0;
    std::vector<uint32_t> groups;
};
bool WriteGISystemFiles(const std::string& folder, const Hash128& hash, const GISystemFiles& files);
bool WriteGIProbeSetFiles(const std::string& folder, const Hash128& hash, const Enlighten::RadProbeSetCore& core, const std::vector<float>& positions);
