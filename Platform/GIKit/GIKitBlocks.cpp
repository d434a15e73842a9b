// The kit's allocator, log, memory stream and its serialised blocks.
//
// Every block but the visibility data starts with a 4-byte magic and the 4-byte
// version 1, all values little-endian:
//   input workspace  "IWW1": GUID (16), output width, output height, point count
//                    (int32 each), then per point position xyz, normal xyz
//                    (floats), texel x, texel y (int32): 32 bytes a point.
//   radiosity core   "RSC1": GUID, output width, output height, albedo width,
//                    albedo height (int32 each).
//   probe-set core   "RPC1": GUID, probe count (int32).
//   cluster material "CAW1": GUID, width, height, instance count (int32 each),
//                    the instances' 16-byte hashes, then width x height int32
//                    instance indices (-1: no instance).
//   RGBX image       "RGB1": width, height (int32), width x height RGBA texels.
//   visibility       length (uint32), then that many bytes.
// A count or size above 2^24, a product past it, or a negative one is corrupt.
#include <cstdlib>
#include <string>
#include <new>

#include "Platform/GIKit/GIKit.h"

namespace Geo
{
namespace
{
// Stays null until SetAllocator is called; GeoAlloc and GeoFree then use the C heap. It is a plain
// pointer without locking, so set it before other threads allocate.
IGeoAllocator* s_Allocator = nullptr;
std::atomic<LogHandler> s_Log{nullptr};
} // namespace

// The callbacks are tested separately here and in Free, so supply both or neither: a block from
// m_Allocate must not reach std::free.
void* AnsiAllocator::Allocate(size_t size, size_t alignment)
{
    if (m_Allocate)
        return m_Allocate(size, alignment);
    // posix_memalign rejects an alignment below the size of a pointer, so small requests are
    // raised to it. The alignment must still be a power of two.
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    void* p = nullptr;
    // An empty request becomes one byte, so a null result always means failure. posix_memalign
    // reports failure by its return value, and p counts only when that is 0.
    return posix_memalign(&p, alignment, size ? size : 1) == 0 ? p : nullptr;
}

void AnsiAllocator::Free(void* p)
{
    if (m_Free)
        m_Free(p);
    else
        std::free(p);
}

// The allocator is borrowed, not owned, and has to outlive every block taken from it. GeoFree uses
// whichever allocator is set at that moment, so swapping it while blocks are live would return
// them to the wrong heap.
void SetAllocator(IGeoAllocator* allocator) { s_Allocator = allocator; }
IGeoAllocator* GetAllocator() { return s_Allocator; }

void* GeoAlloc(size_t size, size_t alignment)
{
    if (s_Allocator)
        return s_Allocator->Allocate(size, alignment);
    void* p = nullptr;
    return posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, size ? size : 1) == 0 ? p : nullptr;
}

void GeoFree(void* p)
{
    if (!p)
        return;
    if (s_Allocator)
        s_Allocator->Free(p);
    else
        std::free(p);
}

void SetLogHandler(LogHandler handler) { s_Log.store(handler); }
void Log(int severity, const char* message)
{
    // The handler is loaded once into a local, so a concurrent SetLogHandler(nullptr) cannot clear
    // it between the test and the call. Without a handler the message is dropped.
    if (LogHandler h = s_Log.load())
        h(severity, message);
}

// Writes at the current position, overwriting what is there and growing the buffer only for the
// part past its end: 8 bytes written at position 4 of a 10-byte stream leave 12 bytes.
size_t MemoryStream::Write(const void* data, size_t size, size_t count)
{
    const size_t n = size * count;
    if (m_Position + n > m_Bytes.size())
        m_Bytes.resize(m_Position + n);
    if (n)
        std::memcpy(m_Bytes.data() + m_Position, data, n);
    m_Position += n;
    return count;
}

// Copies whole elements only. With 14 bytes left and a request for 4 elements of 4 bytes, 3 are
// copied, the position moves by 12, and the last 2 bytes stay unread. Such a short read also
// clears m_Ok, which the block readers check through IsOk.
size_t MemoryStream::Read(void* data, size_t size, size_t count)
{
    // Leaves early because the division by size below needs it non-zero. An empty request does not
    // count as a failure, so m_Ok is untouched.
    if (size == 0 || count == 0)
        return 0;
    const size_t left = m_Position < m_Bytes.size() ? m_Bytes.size() - m_Position : 0;
    size_t whole = left / size < count ? left / size : count;
    if (whole < count)
        m_Ok = false;
    std::memcpy(data, m_Bytes.data() + m_Position, whole * size);
    m_Position += whole * size;
    return whole;
}
} // namespace Geo

namespace Enlighten
{
namespace
{
// Copies raw bytes without swapping, so T must be trivially copyable and the little-endian layout
// relies on a little-endian host.
template <class T>
bool ReadValue(Geo::IGeoStream& s, T& v)
{
    return s.Read(&v, sizeof(T), 1) == 1;
}
template <class T>
void WriteValue(Geo::IGeoStream& s, const T& v)
{
    s.Write(&v, sizeof(T), 1);
}

// The magic and version; false with "<name> failed : invalid data format".
bool ReadHeader(Geo::IGeoStream& s, uint32_t magic, const char* name)
{
    uint32_t m = 0, v = 0;
    // A stream too short for the header gets the same message as a wrong magic or version. The
    // bytes read are not put back, so a caller cannot retry with another block type on the same
    // stream without repositioning it.
    if (!ReadValue(s, m) || !ReadValue(s, v) || m != magic || v != kBlockVersion)
    {
        std::string text = std::string(name) + " failed : invalid data format";
        Geo::Log(1, text.c_str());
        return false;
    }
    return true;
}

void ReportCorrupt(const char* name)
{
    std::string text = std::string(name) + " failed : corrupt data";
    Geo::Log(1, text.c_str());
}

// Takes 64 bits so that a product of two sizes can be tested before it is narrowed. 4096 x 4096 is
// exactly 2^24 and passes; 8192 x 4096 is 2^25 and fails. Test each factor too, since two negative
// sizes have a positive product.
bool CountOk(int64_t n) { return n >= 0 && n <= kMaxBlockElements; }

// Rounds up to a multiple of 16: 20 gives 32, and 32 stays 32.
size_t Align16(size_t n) { return (n + 15) & ~size_t(15); }
} // namespace

// Header and points share one allocation, with points aimed just past the aligned header, so a
// single GeoFree on the result releases everything. A failed allocation returns null without a log
// line, while bad data is logged.
InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& s, uint32_t)
{
    static const char* kName = "ReadInputWorkspace";
    if (!ReadHeader(s, kInputWorkspaceMagic, kName))
        return nullptr;
    GeoGuid id;
    int32_t w = 0, h = 0, n = 0;
    // The counts are checked before any allocation is sized from them. Each factor is at most
    // 2^24, so the 64-bit product cannot overflow.
    if (!ReadValue(s, id) || !ReadValue(s, w) || !ReadValue(s, h) || !ReadValue(s, n) || !CountOk(w) || !CountOk(h) ||
        !CountOk(n) || !CountOk(int64_t(w) * h))
    {
        ReportCorrupt(kName);
        return nullptr;
    }
    const size_t head = Align16(sizeof(InputWorkspace));
    auto* ws = static_cast<InputWorkspace*>(Geo::GeoAlloc(head + size_t(n) * sizeof(InputPoint), 16));
    if (!ws)
        return nullptr;
    new (ws) InputWorkspace();
    ws->systemId = id;
    ws->outputWidth = w;
    ws->outputHeight = h;
    ws->numPoints = n;
    ws->points = reinterpret_cast<InputPoint*>(reinterpret_cast<uint8_t*>(ws) + head);
    if ((n && s.Read(ws->points, sizeof(InputPoint), size_t(n)) != size_t(n)) || !s.IsOk())
    {
        Geo::GeoFree(ws);
        ReportCorrupt(kName);
        return nullptr;
    }
    for (int i = 0; i < n; ++i)
    {
        const InputPoint& p = ws->points[i];
        // Every point has to lie inside the output: a width of 64 admits texelX 0 to 63.
        // AlbedoTexel relies on this when it scales the coordinates. A zero width or height
        // therefore rejects any block that has points.
        if (p.texelX < 0 || p.texelY < 0 || p.texelX >= w || p.texelY >= h)
        {
            Geo::GeoFree(ws);
            ReportCorrupt(kName);
            return nullptr;
        }
    }
    return ws;
}

RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& s, uint32_t)
{
    static const char* kName = "ReadRadSystemCore";
    if (!ReadHeader(s, kRadSystemCoreMagic, kName))
        return nullptr;
    // The fields are read into a local and checked first, so the heap block is created only for
    // valid data and no failure path has to free it.
    RadSystemCore c;
    if (!ReadValue(s, c.systemId) || !ReadValue(s, c.outputWidth) || !ReadValue(s, c.outputHeight) || !ReadValue(s, c.albedoWidth) ||
        !ReadValue(s, c.albedoHeight) || !s.IsOk() || !CountOk(c.outputWidth) || !CountOk(c.outputHeight) || !CountOk(c.albedoWidth) ||
        !CountOk(c.albedoHeight) || !CountOk(int64_t(c.outputWidth) * c.outputHeight) || !CountOk(int64_t(c.albedoWidth) * c.albedoHeight))
    {
        ReportCorrupt(kName);
        return nullptr;
    }
    auto* out = static_cast<RadSystemCore*>(Geo::GeoAlloc(sizeof(RadSystemCore), 16));
    if (out)
        *new (out) RadSystemCore() = c;
    return out;
}

RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& s, uint32_t)
{
    static const char* kName = "ReadRadProbeSetCore";
    if (!ReadHeader(s, kRadProbeSetCoreMagic, kName))
        return nullptr;
    RadProbeSetCore c;
    if (!ReadValue(s, c.probeSetId) || !ReadValue(s, c.numProbes) || !s.IsOk() || !CountOk(c.numProbes))
    {
        ReportCorrupt(kName);
        return nullptr;
    }
    auto* out = static_cast<RadProbeSetCore*>(Geo::GeoAlloc(sizeof(RadProbeSetCore), 16));
    if (out)
        *new (out) RadProbeSetCore() = c;
    return out;
}

// One allocation holds the header, the instance hashes and the texel indices in that order, each
// part starting on a 16-byte boundary. GeoFree on the result releases all three.
ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& s)
{
    static const char* kName = "ReadClusterAlbedoWorkspaceMaterialData";
    if (!ReadHeader(s, kClusterMaterialMagic, kName))
        return nullptr;
    GeoGuid id;
    int32_t w = 0, h = 0, n = 0;
    if (!ReadValue(s, id) || !ReadValue(s, w) || !ReadValue(s, h) || !ReadValue(s, n) || !CountOk(w) || !CountOk(h) || !CountOk(n) ||
        !CountOk(int64_t(w) * h))
    {
        ReportCorrupt(kName);
        return nullptr;
    }
    const size_t head = Align16(sizeof(ClusterAlbedoWorkspaceMaterialData));
    const size_t instances = Align16(size_t(n) * sizeof(GeoGuid));
    const size_t texels = size_t(w) * size_t(h);
    auto* m = static_cast<ClusterAlbedoWorkspaceMaterialData*>(Geo::GeoAlloc(head + instances + texels * sizeof(int32_t), 16));
    if (!m)
        return nullptr;
    new (m) ClusterAlbedoWorkspaceMaterialData();
    m->systemId = id;
    m->width = w;
    m->height = h;
    m->numInstances = n;
    m->instances = reinterpret_cast<GeoGuid*>(reinterpret_cast<uint8_t*>(m) + head);
    m->texelInstance = reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(m) + head + instances);
    bool ok = (!n || s.Read(m->instances, sizeof(GeoGuid), size_t(n)) == size_t(n)) &&
              (!texels || s.Read(m->texelInstance, sizeof(int32_t), texels) == texels) && s.IsOk();
    // Starts only if both arrays were read in full, so uninitialised memory is not examined, and
    // stops at the first bad index. With 3 instances, -1 to 2 are valid; later code uses these
    // values to index per-instance arrays.
    for (size_t i = 0; ok && i < texels; ++i)
        ok = m->texelInstance[i] >= -1 && m->texelInstance[i] < n;
    if (!ok)
    {
        Geo::GeoFree(m);
        ReportCorrupt(kName);
        return nullptr;
    }
    return m;
}

// This block has no magic or version to identify it, and failures return null without logging. A
// length of 0 is valid and gives a block whose data must not be read.
PrecomputedVisibilityData* ReadPrecomputedVisibilityData(Geo::IGeoStream& s)
{
    uint32_t length = 0;
    if (!ReadValue(s, length) || length > kMaxBlockElements)
        return nullptr;
    const size_t head = Align16(sizeof(PrecomputedVisibilityData));
    auto* v = static_cast<PrecomputedVisibilityData*>(Geo::GeoAlloc(head + length, 16));
    if (!v)
        return nullptr;
    new (v) PrecomputedVisibilityData();
    v->length = length;
    v->data = reinterpret_cast<uint8_t*>(v) + head;
    if ((length && s.Read(v->data, 1, length) != length) || !s.IsOk())
    {
        Geo::GeoFree(v);
        return nullptr;
    }
    return v;
}

// The object is built with placement new in GeoAlloc memory, so it has to be destroyed through
// Release and not with delete.
GeoRGBXTexture* GeoRGBXTexture::Create()
{
    void* p = Geo::GeoAlloc(sizeof(GeoRGBXTexture), 16);
    return p ? new (p) GeoRGBXTexture() : nullptr;
}

// Replaces the image only once the new one has been read completely; on any failure the previous
// texels and size remain.
bool GeoRGBXTexture::Read(Geo::IGeoStream& s, uint32_t)
{
    uint32_t magic = 0, version = 0;
    int32_t w = 0, h = 0;
    if (!ReadValue(s, magic) || !ReadValue(s, version) || magic != kRGBXTextureMagic || version != kBlockVersion)
    {
        Geo::Log(1, "Stream is not a GeoRGBXTexture object");
        return false;
    }
    if (!ReadValue(s, w) || !ReadValue(s, h) || !CountOk(w) || !CountOk(h) || !CountOk(int64_t(w) * h))
        return false;
    const size_t n = size_t(w) * size_t(h);
    // The extra 4 bytes keep the request non-zero for an empty image, so a null result here means
    // that allocation failed.
    auto* texels = static_cast<uint32_t*>(Geo::GeoAlloc(n * 4 + 4, 16));
    if (!texels)
        return false;
    if ((n && s.Read(texels, 4, n) != n) || !s.IsOk())
    {
        Geo::GeoFree(texels);
        return false;
    }
    // The old texels go back only now, after the last point where the read can fail.
    Geo::GeoFree(m_Texels);
    m_Texels = texels;
    m_Width = w;
    m_Height = h;
    return true;
}

// The texels are freed while the member is still alive, then the destructor runs, then the
// object's own memory goes. The pointer is invalid afterwards.
void GeoRGBXTexture::Release()
{
    Geo::GeoFree(m_Texels);
    this->~GeoRGBXTexture();
    Geo::GeoFree(this);
}

// Fields carry no tags, so their order and widths must match ReadInputWorkspace exactly. Texel
// coordinates are not checked here; the reader refuses a block in which one lies outside the
// output size.
void WriteInputWorkspace(Geo::IGeoStream& s, const InputWorkspaceDescription& ws)
{
    WriteValue(s, kInputWorkspaceMagic);
    // All the versioned blocks share this constant, so changing it makes the readers reject
    // existing data of each kind.
    WriteValue(s, kBlockVersion);
    WriteValue(s, ws.systemId);
    WriteValue(s, ws.outputWidth);
    WriteValue(s, ws.outputHeight);
    WriteValue(s, int32_t(ws.points.size()));
    if (!ws.points.empty())
        s.Write(ws.points.data(), sizeof(InputPoint), ws.points.size());
}

void WriteRadSystemCore(Geo::IGeoStream& s, const RadSystemCore& c)
{
    WriteValue(s, kRadSystemCoreMagic);
    WriteValue(s, kBlockVersion);
    WriteValue(s, c.systemId);
    WriteValue(s, c.outputWidth);
    WriteValue(s, c.outputHeight);
    WriteValue(s, c.albedoWidth);
    WriteValue(s, c.albedoHeight);
}

void WriteRadProbeSetCore(Geo::IGeoStream& s, const RadProbeSetCore& c)
{
    WriteValue(s, kRadProbeSetCoreMagic);
    WriteValue(s, kBlockVersion);
    WriteValue(s, c.probeSetId);
    WriteValue(s, c.numProbes);
}

// The instance count is stored but the number of texel indices is not: the reader derives it from
// width x height. A 4 x 2 description therefore needs exactly 8 entries in texelInstance, or
// whatever follows in the stream is misread.
void WriteClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& s, const ClusterMaterialDescription& d)
{
    WriteValue(s, kClusterMaterialMagic);
    WriteValue(s, kBlockVersion);
    WriteValue(s, d.systemId);
    WriteValue(s, d.width);
    WriteValue(s, d.height);
    WriteValue(s, int32_t(d.instances.size()));
    if (!d.instances.empty())
        s.Write(d.instances.data(), sizeof(GeoGuid), d.instances.size());
    if (!d.texelInstance.empty())
        s.Write(d.texelInstance.data(), sizeof(int32_t), d.texelInstance.size());
}

void WritePrecomputedVisibilityData(Geo::IGeoStream& s, const std::vector<uint8_t>& bytes)
{
    WriteValue(s, uint32_t(bytes.size()));
    if (!bytes.empty())
        s.Write(bytes.data(), 1, bytes.size());
}

// As no texel count is stored, texels must hold exactly width x height entries.
void WriteRGBXTexture(Geo::IGeoStream& s, int32_t width, int32_t height, const std::vector<uint32_t>& texels)
{
    WriteValue(s, kRGBXTextureMagic);
    WriteValue(s, kBlockVersion);
    WriteValue(s, width);
    WriteValue(s, height);
    if (!texels.empty())
        s.Write(texels.data(), 4, texels.size());
}

// ---- albedo and emission ----

size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* m)
{
    return m ? Align16(sizeof(DynamicMaterialWorkspace)) + size_t(m->numInstances) * sizeof(DynamicMaterialWorkspace::Instance) : 0;
}

// Builds the workspace in the caller's memory, which stays the caller's to free and must be
// suitably aligned.
DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* m, void* memory)
{
    if (!m || !memory)
        return nullptr;
    auto* ws = new (memory) DynamicMaterialWorkspace();
    ws->numInstances = m->numInstances;
    ws->instances = reinterpret_cast<DynamicMaterialWorkspace::Instance*>(static_cast<uint8_t*>(memory) + Align16(sizeof(DynamicMaterialWorkspace)));
    // Every instance starts as not dynamic, so emission comes from the texture until
    // InitialiseMaterialEmissiveAsDynamic marks it.
    for (int i = 0; i < m->numInstances; ++i)
        ws->instances[i] = DynamicMaterialWorkspace::Instance{0, {0, 0, 0, 0}};
    return ws;
}

size_t CalcAlbedoBufferSize(const InputWorkspace* w)
{
    // Each point takes 32 bytes: four floats in values and four in published. The mutex sits
    // between the header and these arrays.
    return w ? Align16(sizeof(AlbedoBuffer)) + Align16(sizeof(std::mutex)) + size_t(w->numPoints) * 32 : 0;
}
size_t CalcEmissiveBufferSize(const InputWorkspace* w) { return CalcAlbedoBufferSize(w); }

// Lays out header, mutex, values and published in the caller's memory. For 100 points, published
// starts 1600 bytes after values and both together take 3200. Pair it with DestroyAlbedoBuffer
// before the memory is reused.
AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* w, void* memory)
{
    if (!w || !memory)
        return nullptr;
    auto* b = new (memory) AlbedoBuffer();
    uint8_t* p = static_cast<uint8_t*>(memory) + Align16(sizeof(AlbedoBuffer));
    b->lock = new (p) std::mutex();
    p += Align16(sizeof(std::mutex));
    b->numPoints = w->numPoints;
    b->values = reinterpret_cast<float*>(p);
    b->published = b->values + size_t(w->numPoints) * 4;
    // Clears both arrays at once, so published reads as zeros until the first update.
    std::memset(p, 0, size_t(w->numPoints) * 32);
    return b;
}
EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* w, void* memory) { return CreateAlbedoBuffer(w, memory); }

// Runs the destructors only; the memory still belongs to the caller. The mutex must not be held at
// this point.
void DestroyAlbedoBuffer(AlbedoBuffer* b)
{
    if (!b)
        return;
    b->lock->~mutex();
    b->~AlbedoBuffer();
}

// Answers for kind 1 only. On false, width and height are left as they were.
bool GetTextureSize(const RadSystemCore* core, int kind, int32_t& width, int32_t& height)
{
    if (!core || kind != 1 || core->albedoWidth <= 0 || core->albedoHeight <= 0)
        return false;
    width = core->albedoWidth;
    height = core->albedoHeight;
    return true;
}

namespace
{
// The texel of an albedo-sized texture under an output texel.
bool AlbedoTexel(const InputPoint& p, const InputWorkspace* ws, const TextureParams& t, int& x, int& y)
{
    if (ws->outputWidth <= 0 || ws->outputHeight <= 0 || t.width <= 0 || t.height <= 0)
        return false;
    // Scales with truncation: texelX 5 in an output 8 wide maps to 5 * 4 / 8 = 2 in a texture 4
    // wide. The 64-bit product avoids overflow for large sizes.
    x = int(int64_t(p.texelX) * t.width / ws->outputWidth);
    y = int(int64_t(p.texelY) * t.height / ws->outputHeight);
    return x < t.width && y < t.height;
}

// Fills values for every point but leaves published alone, so the result shows only after Publish.
// It does not take the lock, so do not run it alongside an update of the same buffer.
bool FillFromTexture(const DynamicMaterialWorkspace* dyn, const ClusterAlbedoWorkspaceMaterialData* m, const TextureParams& t,
                     AlbedoBuffer* b, const InputWorkspace* ws, float maxValue, bool emissive)
{
    // The buffer must have been created for a workspace with the same number of points. The pitch
    // is in bytes and may exceed width * 4 for padded rows.
    if (!m || !b || !ws || !t.texels || b->numPoints != ws->numPoints || t.pitch < t.width * 4)
        return false;
    for (int i = 0; i < ws->numPoints; ++i)
    {
        float* v = b->values + size_t(i) * 4;
        int x = 0, y = 0;
        if (!AlbedoTexel(ws->points[i], ws, t, x, y))
        {
            // A point that has no texel becomes black, so old values do not linger.
            v[0] = v[1] = v[2] = 0;
            v[3] = 1;
            continue;
        }
        const uint8_t* texel = static_cast<const uint8_t*>(t.texels) + size_t(y) * t.pitch + size_t(x) * 4;
        int instance = -1;
        // The instance map is indexed by texture position, so it applies only when both have the
        // same size. Otherwise instance stays -1 and the texture colour is used.
        if (m->width == t.width && m->height == t.height)
            instance = m->texelInstance[size_t(y) * m->width + x];
        if (emissive && dyn && instance >= 0 && instance < dyn->numInstances && dyn->instances[instance].dynamic)
        {
            // A dynamic colour replaces the texel and is not limited by maxValue. Its fourth
            // component is not used here.
            for (int c = 0; c < 3; ++c)
                v[c] = dyn->instances[instance].colour[c];
        }
        else
        {
            for (int c = 0; c < 3; ++c)
            {
                // Maps a byte to 0..1 and then limits it: 128 becomes about 0.502, or 0.25 when
                // maxValue is 0.25.
                float f = texel[c] / 255.0f;
                v[c] = f > maxValue ? maxValue : f;
            }
        }
        v[3] = 1;
    }
    return true;
}

// Linear search in which the first match wins if a hash occurs twice. Null data or an unknown hash
// gives -1.
int FindInstance(const ClusterAlbedoWorkspaceMaterialData* m, const GeoGuid& instance)
{
    for (int i = 0; m && i < m->numInstances; ++i)
        if (m->instances[i] == instance)
            return i;
    return -1;
}

bool Publish(AlbedoBuffer* b)
{
    if (!b)
        return false;
    // Copies the four floats of each point under the lock, so a reader of published that holds the
    // same lock sees one complete fill and not a mix of two.
    std::lock_guard<std::mutex> lock(*b->lock);
    std::memcpy(b->published, b->values, size_t(b->numPoints) * 16);
    return true;
}
} // namespace

// The limit of 1 cannot cut a byte-derived value, and the non-emissive mode ignores ws, so ws may
// be null.
bool InitialiseAlbedoBufferFromTexture(DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData* m, const TextureParams& t,
                                       int, AlbedoBuffer* b, const InputWorkspace* points)
{
    return FillFromTexture(ws, m, t, b, points, 1.0f, false);
}

// Dynamic colours are picked up during this fill. After SetMaterialEmissiveColour, call this again
// and then UpdateEmissiveBuffer for the change to reach published.
bool InitialiseEmissiveBufferFromTexture(DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData* m, const TextureParams& t,
                                         int, EmissiveBuffer* b, float maxValue, const InputWorkspace* points)
{
    return FillFromTexture(ws, m, t, b, points, maxValue, true);
}

bool UpdateAlbedoBuffer(DynamicMaterialWorkspace*, const ClusterAlbedoWorkspaceMaterialData*, AlbedoBuffer* b) { return Publish(b); }
bool UpdateEmissiveBuffer(DynamicMaterialWorkspace*, const ClusterAlbedoWorkspaceMaterialData*, EmissiveBuffer* b) { return Publish(b); }

size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* m)
{
    return m ? size_t(m->numInstances) * sizeof(int32_t) + 16 : 0;
}

// Has to succeed before SetMaterialEmissiveColour accepts the instance. Its colour is still zero
// then, so a fill in between makes its texels black. The lookup memory is only tested for null;
// the search runs over the material data.
bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData* m, const GeoGuid& instance,
                                         uint64_t, uint64_t, void* lookup)
{
    const int i = FindInstance(m, instance);
    if (!ws || !lookup || i < 0 || i >= ws->numInstances)
        return false;
    ws->instances[i].dynamic = 1;
    return true;
}

bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData* m, const GeoGuid& instance, uint64_t,
                               uint64_t, const float colour[4], void* lookup)
{
    const int i = FindInstance(m, instance);
    // Refuses an instance that has not been marked dynamic, as well as an unknown one, and leaves
    // its colour unchanged.
    if (!ws || !lookup || i < 0 || i >= ws->numInstances || !ws->instances[i].dynamic)
        return false;
    for (int c = 0; c < 4; ++c)
        ws->instances[i].colour[c] = colour[c];
    return true;
}

// The table comes from GeoAlloc, so the caller returns it through GeoFree. A failed allocation
// gives null.
FalloffTable* CreateFalloffTable()
{
    auto* t = static_cast<FalloffTable*>(Geo::GeoAlloc(sizeof(FalloffTable), 16));
    if (!t)
        return nullptr;
    // Kit defaults: inverse square, sampled at the kit's distances.
    for (int i = 0; i < 16; ++i)
        t->values[i] = 1.0f - float(i) / 15.0f;
    return t;
}
} // namespace Enlighten
