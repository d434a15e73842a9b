#pragma once
// Main-thread stand-ins for device objects the worker makes later: buffers,
// skin pose buffers, vertex declarations, render states, render surfaces and
// compute records. A creation command carries the stand-in's address; the
// worker stores the real object in it, and every later command that names the
// stand-in finds the real object because commands run in stream order.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class GfxDevice;

class ThreadedBuffer
{
public:
    GfxBuffer* real = nullptr;
    // A pending mapped write.
    uint8_t* staging = nullptr;
    size_t stagingOffset = 0;
    size_t stagingSize = 0;
    int32_t mode = 0;
};
class ThreadedVertexBuffer : public VertexBuffer, public ThreadedBuffer
{
};
class ThreadedIndexBuffer : public IndexBuffer, public ThreadedBuffer
{
};
// The proxy part of a buffer made by the recording device (null for none).
ThreadedBuffer* GetThreadedBuffer(GfxBuffer* buffer);
GfxBuffer* GetRealBuffer(GfxBuffer* buffer);
inline VertexBuffer* GetRealVertexBuffer(VertexBuffer* buffer) { return static_cast<VertexBuffer*>(GetRealBuffer(buffer)); }
inline IndexBuffer* GetRealIndexBuffer(IndexBuffer* buffer) { return static_cast<IndexBuffer*>(GetRealBuffer(buffer)); }
void DestroyThreadedBuffer(GfxBuffer* buffer);

class ThreadedGPUSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    GPUSkinPoseBuffer* real = nullptr;
};

class ThreadedVertexDeclaration : public VertexDeclaration
{
public:
    explicit ThreadedVertexDeclaration(const ChannelLayout& l) : layout(l) {}
    ChannelLayout layout;
    // Made on first use by whoever draws with it (the worker, or a direct call).
    VertexDeclaration* real = nullptr;
    VertexDeclaration* Resolve(GfxDevice& device);
};
// The real declaration of a proxy (null stays null); a declaration that is no proxy is returned as it is.
VertexDeclaration* ResolveVertexDeclaration(VertexDeclaration* declaration, GfxDevice& device);

// One cache for every recording device of the process; counted, the last release destroys it.
class ThreadedVertexDeclarationCache : public VertexDeclarationCache
{
public:
    ~ThreadedVertexDeclarationCache() override { ClearDeclarations(); }
    static ThreadedVertexDeclarationCache* Acquire();
    void Release();
    static ThreadedVertexDeclarationCache* GetIfExists();
    int32_t GetReferenceCount() const { return m_References.load(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const ChannelLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;

private:
    std::atomic<int32_t> m_References{1};
};

// One record per distinct render-state description; the handle is the record,
// whose description stays readable as the device handle's.
template <class Handle>
struct CachedStateRecord : Handle
{
    Handle* real = nullptr;
};
typedef CachedStateRecord<DeviceBlendState> CachedBlendState;
typedef CachedStateRecord<DeviceDepthState> CachedDepthState;
typedef CachedStateRecord<DeviceStencilState> CachedStencilState;
typedef CachedStateRecord<DeviceRasterState> CachedRasterState;

// Keyed by the description's bytes (fields copied into a zeroed key, so padding never counts).
template <class Record, size_t KeySize>
class StateCache
{
public:
    struct Key
    {
        uint8_t bytes[KeySize];
        bool operator<(const Key& o) const { return std::memcmp(bytes, o.bytes, KeySize) < 0; }
    };
    ~StateCache()
    {
        for (auto& entry : m_Map)
            delete entry.second;
    }
    // The record for the key; created tells whether it is new.
    Record* Intern(const Key& key, bool& created)
    {
        auto it = m_Map.lower_bound(key);
        if (it != m_Map.end() && !(key < it->first))
        {
            created = false;
            return it->second;
        }
        created = true;
        return m_Map.emplace_hint(it, key, new Record())->second;
    }
    size_t Size() const { return m_Map.size(); }

private:
    std::map<Key, Record*> m_Map;
};
typedef StateCache<CachedBlendState, 8> BlendStateCache;
typedef StateCache<CachedDepthState, 2> DepthStateCache;
typedef StateCache<CachedStencilState, 12> StencilStateCache;
typedef StateCache<CachedRasterState, 12> RasterStateCache;
BlendStateCache::Key MakeStateKey(const GfxBlendState& s);
DepthStateCache::Key MakeStateKey(const GfxDepthState& s);
StencilStateCache::Key MakeStateKey(const GfxStencilState& s);
RasterStateCache::Key MakeStateKey(const GfxRasterState& s);

// The recording device's surface record: the shared description, then the real device's record.
struct ClientRenderSurface : GfxRenderSurface
{
    GfxRenderSurface* real = nullptr;
};
inline GfxRenderSurface* RealSurface(GfxRenderSurface* s) { return s ? static_cast<ClientRenderSurface*>(s)->real : nullptr; }
// Copies the description (not the real pointer) into the real record.
void CopySurfaceDescription(GfxRenderSurface* destination, const GfxRenderSurface* source);

// A compute program or constant buffer: the device's handle, filled by the worker.
struct ClientComputeRecord
{
    void* handle = nullptr;
    uint32_t size = 0;
};

// Writers that own command streams of their own register them here before
// switching the worker to them; the worker hands them back once read.
class SecondaryStreamRegistry
{
public:
    static SecondaryStreamRegistry& Get();
    void Register(void* stream);
    // Nothing on the main thread; elsewhere moves the stream to the released list.
    void Release(void* stream);
    bool IsRegistered(void* stream);
    std::vector<void*> TakeReleased();

private:
    std::mutex m_Lock;
    std::vector<void*> m_Registered;
    std::vector<void*> m_Released;
};
