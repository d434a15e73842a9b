/*
 * Stores and loads precomputed GI data as one file per chunk, named by a 128-bit hash and a chunk
 * extension. The loaders go through LoadChunk, which opens the file and hands a buffered
 * OrvanGeoStream to a reader that builds the object; on success the caller receives that object,
 * on failure a null pointer and false. The two writers serialise into memory streams first and
 * pass the bytes to WriteChunk. Both directions build names from GetGIChunkPath and
 * ChunkExtension, so a chunk's extension and its suffixed flag must agree between its loader and
 * its writer.
 */
#include "Runtime/GI/GIDataFiles.h"

#include <cstring>

#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/PathNameUtility.h"
#include "Runtime/Core/Strings/StringUtility.h"

namespace
{
// Must stay a power of two, because Read finds the page start by masking the position with kPage -
// 1.
constexpr uint64_t kPage = 4096;

std::string HashText(const Hash128& hash) { return std::string(Hash128ToString(hash).c_str()); }

// Suffixed chunks carry the solver name after the chunk name: "iws" becomes "iws.neo", while "vis"
// stays as it is.
std::string ChunkExtension(const char* chunk, bool suffixed)
{
    std::string e = chunk;
    if (suffixed)
        e += std::string(".") + GetGISolverSuffix(-1);
    return e;
}

// The shared steps of every loader: open, read with the reader, report.
template <class T, class Reader>
bool LoadChunk(const std::string& folder, const Hash128& hash, const char* chunk, bool suffixed, T*& out, Reader reader)
{
    // Cleared before anything can fail, so a caller never sees a stale pointer after a false
    // return.
    out = nullptr;
    const std::string relative = GetGIChunkPath(hash, ChunkExtension(chunk, suffixed).c_str());
    FileAccessor accessor;
    if (!OpenGIFile(accessor, folder, relative))
        return false;
    OrvanGeoStream stream(accessor);
    T* result = reader(stream);
    // The stream reads through this accessor, so the reader must have taken everything it needs by
    // now; the result may not keep the stream.
    accessor.Close();
    if (!result)
    {
        WarningString(FormatString("Failed reading from: '%s'.\n", relative.c_str()).c_str());
        return false;
    }
    out = result;
    return true;
}

// The folder is used as given, without the data path step that ResolveGIFilePath applies when
// loading. The two-digit subfolder is created on demand.
bool WriteChunk(const std::string& folder, const Hash128& hash, const char* chunk, bool suffixed, const Geo::MemoryStream& stream)
{
    const std::string path = std::string(JoinPath(folder, GetGIChunkPath(hash, ChunkExtension(chunk, suffixed).c_str())).c_str());
    const std::string dir = std::string(ParentPath(path).c_str());
    if (!dir.empty() && !IsDirectoryCreated(dir.c_str()) && !CreateDirectoryRecursive(dir.c_str()))
        return false;
    return WriteBytesToFile(stream.Bytes().data(), stream.Bytes().size(), path.c_str());
}
} // namespace

const char* GetGISolverSuffix(int index)
{
    static const char* const kSuffixes[] = {"ref", "sse", "nil", "nil", "nil", "neo"};
    // -1 selects the solver used for file names, the same text as index 5. Other indices outside 0
    // to 5 give "nil".
    if (index == -1)
        return "neo";
    if (index < 0 || index > 5)
        return "nil";
    return kSuffixes[index];
}

std::string GetGIChunkPath(const Hash128& hash, const char* extension)
{
    const std::string digits = HashText(hash);
    // The first two hash digits form a subfolder, which spreads the files out: a hash starting
    // with 3f gives "3f/3f....rsc.neo".
    return digits.substr(0, 2) + "/" + digits + "." + extension;
}

std::string ResolveGIFilePath(const std::string& folder, const std::string& relative)
{
    std::string joined = JoinPath(folder, relative).c_str();
    if (IsAbsoluteFilePath(joined.c_str()))
        return joined;
    return JoinPath(GetDataPath(), joined).c_str();
}

bool OpenGIFile(FileAccessor& accessor, const std::string& folder, const std::string& relative)
{
    if (accessor.OpenPath(ResolveGIFilePath(folder, relative).c_str(), kFileOpenRead))
        return true;
    // The prefix test limits the second attempt to archive folders. Going up two levels undoes the
    // "GI/name" part that GetSceneGIFolder adds, so "archive:/a/GI/s" falls back to
    // "archive:/a/Lightmaps". An error is logged only after the last attempt fails.
    if (folder.rfind("archive:/", 0) == 0)
    {
        const std::string lightmaps = std::string(JoinPath(ParentPath(ParentPath(folder)), "Lightmaps").c_str());
        if (accessor.OpenPath(ResolveGIFilePath(lightmaps, relative).c_str(), kFileOpenRead))
            return true;
    }
    ErrorString(FormatString("Failed opening GI file: '%s'.\n", relative.c_str()).c_str());
    return false;
}

// A scene at "a/b/level.ext" keeps its data in "a/b/GI/level".
std::string GetSceneGIFolder(const std::string& scenePath)
{
    const std::string parent = ParentPath(scenePath).c_str();
    const std::string name = PathWithoutExtension(LastPathComponent(scenePath)).c_str();
    return std::string(JoinPath(JoinPath(parent, "GI"), name).c_str());
}

size_t OrvanGeoStream::Write(const void*, size_t, size_t)
{
    // The GI data path never writes through this stream.
    m_Ok = false;
    return 0;
}

// Serves small reads from a one-page window and reads straight from the file when a request
// crosses a page boundary or reaches past the window's valid bytes. Returns whole elements, as
// fread does; a failed file read clears m_Ok and returns 0 without moving the position.
size_t OrvanGeoStream::Read(void* data, size_t size, size_t count)
{
    const uint64_t n = uint64_t(size) * count;
    if (n == 0)
        return 0;
    auto inside = [&] { return m_Position >= m_WindowStart && m_Position + n <= m_WindowStart + m_WindowLength; };
    if (!inside())
    {
        const uint64_t page = m_Position & ~(kPage - 1);
        // Only a request that fits in one page refills the window. At position 5000 the page
        // starts at 4096, so 16 bytes fit; at 4090 the same 16 bytes would end at 4106, past 4096,
        // and are read directly, leaving the window alone.
        if (m_Position + n <= page + kPage)
        {
            uint64_t got = 0;
            ++m_FileReads;
            if (!m_Accessor.ReadAt(page, kPage, m_Buffer, &got))
            {
                // The buffer may have been partly overwritten, so the window is emptied to keep
                // later reads from using it.
                m_WindowLength = 0;
                m_Ok = false;
                return 0;
            }
            m_WindowStart = page;
            // The last page of a file can be shorter than kPage. A request beyond these bytes
            // fails the next inside() test and takes the direct path, which detects the end of the
            // file.
            m_WindowLength = got;
        }
    }
    if (inside())
        std::memcpy(data, m_Buffer + (m_Position - m_WindowStart), size_t(n));
    else
    {
        uint64_t got = 0;
        ++m_FileReads;
        if (!m_Accessor.ReadAt(m_Position, n, data, &got))
        {
            m_Ok = false;
            return 0;
        }
        if (got < n)
        {
            // The end of the file: the whole elements read count, and no more follow.
            m_Eof = true;
            // With 4-byte elements and 18 bytes left, the position advances by 16 and 4 elements
            // are returned; the trailing 2 bytes are not consumed.
            m_Position += got / size * size;
            return size_t(got / size);
        }
    }
    m_Position += n;
    return count;
}

TexelGroupMap* TexelGroupMap::Create() { return ORVAN_NEW(TexelGroupMap, kMemGI)(); }

void TexelGroupMap::Destroy(TexelGroupMap* map)
{
    if (!map)
        return;
    ORVAN_FREE(kMemGI, map->data);
    ORVAN_DELETE(map, kMemGI);
}

ProbeSetPositions* ProbeSetPositions::Create()
{
    // The memory comes from the kit's allocator, so Destroy must run the destructor by hand, which
    // releases the positions vector, and then return the block with GeoFree; a plain delete would
    // not match.
    void* p = Geo::GeoAlloc(sizeof(ProbeSetPositions), 16);
    return p ? new (p) ProbeSetPositions() : nullptr;
}

void ProbeSetPositions::Destroy(ProbeSetPositions* p)
{
    if (!p)
        return;
    p->~ProbeSetPositions();
    Geo::GeoFree(p);
}

bool LoadInputWorkspace(const std::string& folder, const Hash128& hash, Enlighten::InputWorkspace*& out)
{
    return LoadChunk(folder, hash, "iws", true, out, [](Geo::IGeoStream& s) { return Enlighten::ReadInputWorkspace(s, 0xFFFFFFFFu); });
}

bool LoadVisibilityData(const std::string& folder, const Hash128& hash, Enlighten::PrecomputedVisibilityData*& out)
{
    return LoadChunk(folder, hash, "vis", false, out, [](Geo::IGeoStream& s) { return Enlighten::ReadPrecomputedVisibilityData(s); });
}

bool LoadClusterAlbedoWorkspaceMaterialData(const std::string& folder, const Hash128& hash, Enlighten::ClusterAlbedoWorkspaceMaterialData*& out)
{
    return LoadChunk(folder, hash, "caw", false, out, [](Geo::IGeoStream& s) { return Enlighten::ReadClusterAlbedoWorkspaceMaterialData(s); });
}

bool LoadRadSystemCore(const std::string& folder, const Hash128& hash, Enlighten::RadSystemCore*& out)
{
    return LoadChunk(folder, hash, "rsc", true, out, [](Geo::IGeoStream& s) { return Enlighten::ReadRadSystemCore(s, 4); });
}

bool LoadSystemRGBXTexture(const std::string& folder, const Hash128& hash, Enlighten::GeoRGBXTexture*& out)
{
    return LoadChunk(folder, hash, "rgb", false, out, [](Geo::IGeoStream& s) -> Enlighten::GeoRGBXTexture* {
        Enlighten::GeoRGBXTexture* t = Enlighten::GeoRGBXTexture::Create();
        if (t && !t->Read(s, 0xFFFFFFFFu))
        {
            // A texture that failed to read is released here, and the null result makes LoadChunk
            // report the failure.
            t->Release();
            t = nullptr;
        }
        return t;
    });
}

bool LoadTexelGroupMap(const std::string& folder, const Hash128& hash, TexelGroupMap*& out)
{
    return LoadChunk(folder, hash, "ecm", false, out, [](Geo::IGeoStream& s) -> TexelGroupMap* {
        TexelGroupMap* map = TexelGroupMap::Create();
        int32_t w = 0, h = 0;
        bool ok = s.Read(&w, 4, 1) == 1 && s.Read(&h, 4, 1) == 1;
        // Multiplied in 64 bits because two 32-bit sizes can overflow: 70000 by 70000 is 4.9
        // billion. A product of zero still succeeds, giving a map without texel data.
        const int64_t n = int64_t(w) * int64_t(h);
        // A product past the kit's limit is corrupt, not an allocation to attempt.
        if (ok && n > 0 && n <= int64_t(Enlighten::kMaxBlockElements))
        {
            // Allocated under kMemGI because TexelGroupMap::Destroy frees it with that label.
            map->data = static_cast<uint32_t*>(ORVAN_MALLOC_ALIGNED(kMemGI, size_t(n) * 4, 16));
            ok = map->data && s.Read(map->data, 4, size_t(n)) == size_t(n);
            map->width = w;
            map->height = h;
        }
        else if (n > int64_t(Enlighten::kMaxBlockElements))
            ok = false;
        if (!ok)
        {
            TexelGroupMap::Destroy(map);
            return nullptr;
        }
        return map;
    });
}

bool LoadRadProbeSetCore(const std::string& folder, const Hash128& hash, Enlighten::RadProbeSetCore*& out)
{
    return LoadChunk(folder, hash, "rpc", true, out, [](Geo::IGeoStream& s) { return Enlighten::ReadRadProbeSetCore(s, 0xFFFFFFFFu); });
}

bool LoadProbeSetPositions(const std::string& folder, const Hash128& hash, ProbeSetPositions*& out)
{
    return LoadChunk(folder, hash, "pos", false, out, [](Geo::IGeoStream& s) -> ProbeSetPositions* {
        ProbeSetPositions* p = ProbeSetPositions::Create();
        uint32_t count = 0;
        // The count is checked before the resize, so a corrupt header cannot request a huge
        // allocation. Each position is four floats, 16 bytes.
        bool ok = p && s.Read(&count, 4, 1) == 1 && count <= Enlighten::kMaxBlockElements;
        if (ok)
        {
            p->positions.resize(size_t(count) * 4);
            ok = count == 0 || s.Read(p->positions.data(), 16, count) == count;
        }
        if (!ok)
        {
            ProbeSetPositions::Destroy(p);
            return nullptr;
        }
        return p;
    });
}

// The chunks are written in turn and the first failure stops the rest, so a false return can leave
// some files of the set on disk. The groups vector must hold groupWidth times groupHeight entries,
// since LoadTexelGroupMap reads exactly that many and rejects a shorter file.
bool WriteGISystemFiles(const std::string& folder, const Hash128& hash, const GISystemFiles& f)
{
    Geo::MemoryStream iws, vis, rsc, caw, rgb, ecm;
    Enlighten::WriteInputWorkspace(iws, f.workspace);
    Enlighten::WritePrecomputedVisibilityData(vis, f.visibility);
    Enlighten::WriteRadSystemCore(rsc, f.core);
    Enlighten::WriteClusterAlbedoWorkspaceMaterialData(caw, f.material);
    Enlighten::WriteRGBXTexture(rgb, f.rgbxWidth, f.rgbxHeight, f.rgbx);
    ecm.Write(&f.groupWidth, 4, 1);
    ecm.Write(&f.groupHeight, 4, 1);
    if (!f.groups.empty())
        ecm.Write(f.groups.data(), 4, f.groups.size());
    return WriteChunk(folder, hash, "iws", true, iws) && WriteChunk(folder, hash, "vis", false, vis) && WriteChunk(folder, hash, "rsc", true, rsc) &&
           WriteChunk(folder, hash, "caw", false, caw) && WriteChunk(folder, hash, "rgb", false, rgb) && WriteChunk(folder, hash, "ecm", false, ecm);
}

bool WriteGIProbeSetFiles(const std::string& folder, const Hash128& hash, const Enlighten::RadProbeSetCore& core, const std::vector<float>& positions)
{
    Geo::MemoryStream rpc, pos;
    Enlighten::WriteRadProbeSetCore(rpc, core);
    // Counts whole positions only: 10 floats give 2 positions, and the last 2 floats are not
    // written.
    const uint32_t count = uint32_t(positions.size() / 4);
    pos.Write(&count, 4, 1);
    if (count)
        pos.Write(positions.data(), 16, count);
    return WriteChunk(folder, hash, "rpc", true, rpc) && WriteChunk(folder, hash, "pos", false, pos);
}
