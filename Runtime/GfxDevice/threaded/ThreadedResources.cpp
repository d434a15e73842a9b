#include "Runtime/GfxDevice/threaded/ThreadedResources.h"

#include <algorithm>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"

ThreadedBuffer* GetThreadedBuffer(GfxBuffer* buffer)
{
    if (!buffer)
        return nullptr;
    if (buffer->target == GfxBuffer::kIndex)
        return static_cast<ThreadedIndexBuffer*>(static_cast<IndexBuffer*>(buffer));
    return static_cast<ThreadedVertexBuffer*>(static_cast<VertexBuffer*>(buffer));
}

GfxBuffer* GetRealBuffer(GfxBuffer* buffer)
{
    ThreadedBuffer* t = GetThreadedBuffer(buffer);
    return t ? t->real : nullptr;
}

void DestroyThreadedBuffer(GfxBuffer* buffer)
{
    if (!buffer)
        return;
    ThreadedBuffer* t = GetThreadedBuffer(buffer);
    delete[] t->staging;
    if (buffer->target == GfxBuffer::kIndex)
        delete static_cast<ThreadedIndexBuffer*>(static_cast<IndexBuffer*>(buffer));
    else
        delete static_cast<ThreadedVertexBuffer*>(static_cast<VertexBuffer*>(buffer));
}

VertexDeclaration* ThreadedVertexDeclaration::Resolve(GfxDevice& device)
{
    if (!real)
        real = device.GetVertexDeclaration(layout);
    return real;
}

VertexDeclaration* ResolveVertexDeclaration(VertexDeclaration* declaration, GfxDevice& device)
{
    if (auto* t = dynamic_cast<ThreadedVertexDeclaration*>(declaration))
        return t->Resolve(device);
    return declaration;
}

namespace
{
    std::mutex s_DeclarationCacheLock;
    ThreadedVertexDeclarationCache* s_DeclarationCache = nullptr;
}

ThreadedVertexDeclarationCache* ThreadedVertexDeclarationCache::Acquire()
{
    std::lock_guard<std::mutex> lock(s_DeclarationCacheLock);
    if (!s_DeclarationCache)
        s_DeclarationCache = new ThreadedVertexDeclarationCache;
    else
        s_DeclarationCache->m_References.fetch_add(1);
    return s_DeclarationCache;
}

void ThreadedVertexDeclarationCache::Release()
{
    std::lock_guard<std::mutex> lock(s_DeclarationCacheLock);
    if (m_References.fetch_sub(1) == 1)
    {
        if (s_DeclarationCache == this)
            s_DeclarationCache = nullptr;
        delete this;
    }
}

ThreadedVertexDeclarationCache* ThreadedVertexDeclarationCache::GetIfExists()
{
    std::lock_guard<std::mutex> lock(s_DeclarationCacheLock);
    return s_DeclarationCache;
}

VertexDeclaration* ThreadedVertexDeclarationCache::CreateVertexDeclaration(const ChannelLayout& layout) { return new ThreadedVertexDeclaration(layout); }
void ThreadedVertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration) { delete declaration; }

namespace
{
    template <size_t N>
    struct KeyWriter
    {
        uint8_t bytes[N] = {};
        size_t at = 0;
        template <class T>
        void Put(const T& v)
        {
            std::memcpy(bytes + at, &v, sizeof(T));
            at += sizeof(T);
        }
    };
    template <class Key, size_t N>
    Key ToKey(const KeyWriter<N>& w)
    {
        Key k;
        std::memcpy(k.bytes, w.bytes, sizeof(k.bytes));
        return k;
    }
}

BlendStateCache::Key MakeStateKey(const GfxBlendState& s)
{
    KeyWriter<8> w;
    w.Put(s.srcBlend), w.Put(s.dstBlend), w.Put(s.srcBlendAlpha), w.Put(s.dstBlendAlpha);
    w.Put(s.blendOp), w.Put(s.blendOpAlpha), w.Put(s.renderTargetWriteMask), w.Put(static_cast<uint8_t>(s.alphaToMask));
    return ToKey<BlendStateCache::Key>(w);
}

DepthStateCache::Key MakeStateKey(const GfxDepthState& s)
{
    KeyWriter<2> w;
    w.Put(static_cast<uint8_t>(s.depthFunc)), w.Put(static_cast<uint8_t>(s.depthWrite));
    return ToKey<DepthStateCache::Key>(w);
}

StencilStateCache::Key MakeStateKey(const GfxStencilState& s)
{
    KeyWriter<12> w;
    w.Put(static_cast<uint8_t>(s.stencilEnable)), w.Put(s.readMask), w.Put(s.writeMask);
    w.Put(s.funcFront), w.Put(s.passFront), w.Put(s.failFront), w.Put(s.zFailFront);
    w.Put(s.funcBack), w.Put(s.passBack), w.Put(s.failBack), w.Put(s.zFailBack);
    return ToKey<StencilStateCache::Key>(w);
}

RasterStateCache::Key MakeStateKey(const GfxRasterState& s)
{
    KeyWriter<12> w;
    w.Put(s.cullMode), w.Put(s.depthBias), w.Put(s.slopeScaledDepthBias);
    return ToKey<RasterStateCache::Key>(w);
}

void CopySurfaceDescription(GfxRenderSurface* destination, const GfxRenderSurface* source)
{
    if (destination && source && destination != source)
        *destination = *source;
}

SecondaryStreamRegistry& SecondaryStreamRegistry::Get()
{
    static SecondaryStreamRegistry s_Registry;
    return s_Registry;
}

void SecondaryStreamRegistry::Register(void* stream)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Registered.push_back(stream);
}

void SecondaryStreamRegistry::Release(void* stream)
{
    if (Thread::CurrentThreadIsMainThread())
        return;
    std::lock_guard<std::mutex> lock(m_Lock);
    auto it = std::find(m_Registered.begin(), m_Registered.end(), stream);
    if (it == m_Registered.end())
        return;
    m_Registered.erase(it);
    m_Released.push_back(stream);
}

bool SecondaryStreamRegistry::IsRegistered(void* stream)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return std::find(m_Registered.begin(), m_Registered.end(), stream) != m_Registered.end();
}

std::vector<void*> SecondaryStreamRegistry::TakeReleased()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<void*> r;
    r.swap(m_Released);
    return r;
}
