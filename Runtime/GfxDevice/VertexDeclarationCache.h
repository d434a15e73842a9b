#pragma once
// One device vertex declaration per distinct channel layout, shared by all
// draws. Layouts seen in earlier frames are found without a lock; a new one
// is created once under the lock and published at the next commit.
#include <map>
#include <mutex>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class VertexDeclarationCache
{
public:
    VertexDeclarationCache() = default;
    virtual ~VertexDeclarationCache();
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    virtual VertexDeclaration* GetVertexDeclaration(const ChannelLayout& layout);

    // Only while no other thread looks up (the device's frame boundary).
    void CommitPending();
    void ClearDeclarations();

    size_t GetPublishedCount() const { return m_Published.size(); }

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const ChannelLayout& layout) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    typedef std::map<ChannelLayout, VertexDeclaration*> Map;
    Map m_Published;
    Map m_Pending;
    std::mutex m_Lock;
};
