#pragma once
// One device vertex declaration per distinct channel layout, shared by all
// draws. Layouts seen in earlier frames are found without a lock; a new one
// is created once under the lock and published at the next commit.
#include <map>
#include <mutex>
#include <vector>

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

    size_t GetPublishedCount() const { return m_PublishedCount; }

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const ChannelLayout& layout) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    typedef std::map<ChannelLayout, VertexDeclaration*> Map;
    struct Slot
    {
        ChannelLayout layout;
        VertexDeclaration* declaration = nullptr;   // null: empty slot
    };
    VertexDeclaration* FindPublished(const ChannelLayout& layout) const;
    void Publish(const ChannelLayout& layout, VertexDeclaration* declaration);

    // Published layouts in an open-addressing table (power-of-two size, at most
    // half full), rebuilt only at commits, so a hit is one hash and a compare.
    std::vector<Slot> m_Published;
    size_t m_PublishedCount = 0;
    Map m_Pending;
    std::mutex m_Lock;
};
