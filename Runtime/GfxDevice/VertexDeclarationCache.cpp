/*
 * Gives each distinct channel layout one shared vertex declaration, next to small helpers for
 * channel names, format sizes and input slots. GetVertexDeclaration probes the published hash
 * table without a lock, then searches or extends the pending map under the mutex. CommitPending
 * moves pending entries into the table, and ClearDeclarations commits and then destroys what the
 * table holds. The unlocked probe is valid because the table changes only in those two calls,
 * which must not overlap with lookups.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <cctype>
#include <cstring>

const char* const kShaderChannelNames[kShaderChannelCount] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};

int GetChannelFormatSize(int format)
{
    static const int kSizes[kChannelFormatCount] = {4, 2, 1, 1};
    return format >= 0 && format < kChannelFormatCount ? kSizes[format] : 0;
}

// Lower-case ASCII in the name matches too. Both strings must end together, so "texcoord" gives 3
// and "texcoord1" gives 4; null or an unknown name gives -1.
int FindShaderChannel(const char* name)
{
    if (!name)
        return -1;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const char* a = name;
        const char* b = kShaderChannelNames[c];
        for (; *a && *b; ++a, ++b)
        {
            const char up = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 'a' + 'A') : *a;
            if (up != *b)
                break;
        }
        if (*a == 0 && *b == 0)
            return c;
    }
    return -1;
}

// A channel outside 0 to 31 still marks its input slot as used but adds nothing to channelMask.
void AssignChannel(ChannelAssignments& a, int channel, int inputSlot)
{
    if (inputSlot >= 0 && inputSlot < kVertexInputCount)
    {
        a.channelForInput[inputSlot] = static_cast<int8_t>(channel);
        a.inputMask |= 1u << inputSlot;
    }
    if (channel >= 0 && channel < 32)
        a.channelMask |= 1u << channel;
}

namespace
{
    size_t HashLayout(const ChannelLayout& layout)
    {
        // Reads 32 bytes of the layout, so the type must be at least that large, and equal layouts
        // must have equal bytes there.
        uint64_t w[4];
        std::memcpy(w, &layout, sizeof(w));
        uint64_t h = w[0] * 0x9E3779B97F4A7C15ull;
        h = (h ^ (h >> 29) ^ w[1]) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 31) ^ w[2]) * 0x94D049BB133111EBull;
        h = (h ^ (h >> 30) ^ w[3]) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h ^ (h >> 32));
    }
}

VertexDeclarationCache::~VertexDeclarationCache() = default;

VertexDeclaration* VertexDeclarationCache::FindPublished(const ChannelLayout& layout) const
{
    if (m_Published.empty())
        return nullptr;
    const size_t mask = m_Published.size() - 1;
    // The probe ends because the table is at most half full, so an empty slot is reached.
    for (size_t i = HashLayout(layout) & mask;; i = (i + 1) & mask)
    {
        const Slot& s = m_Published[i];
        if (!s.declaration)
            return nullptr;
        if (s.layout == layout)
            return s.declaration;
    }
}

void VertexDeclarationCache::Publish(const ChannelLayout& layout, VertexDeclaration* declaration)
{
    // Sixteen slots hold eight entries; the ninth gives 9 * 2 = 18 > 16 and doubles the table.
    // Slot positions depend on the mask, so the old entries are inserted afresh. The caller has
    // already checked that the layout is absent.
    if ((m_PublishedCount + 1) * 2 > m_Published.size())
    {
        std::vector<Slot> old;
        old.swap(m_Published);
        m_Published.resize(old.empty() ? 16 : old.size() * 2);
        m_PublishedCount = 0;
        for (const Slot& s : old)
            if (s.declaration)
                Publish(s.layout, s.declaration);
    }
    const size_t mask = m_Published.size() - 1;
    size_t i = HashLayout(layout) & mask;
    while (m_Published[i].declaration)
        i = (i + 1) & mask;
    m_Published[i].layout = layout;
    m_Published[i].declaration = declaration;
    ++m_PublishedCount;
}

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const ChannelLayout& layout)
{
    if (VertexDeclaration* found = FindPublished(layout))
        return found;
    std::lock_guard<std::mutex> lock(m_Lock);
    // Another thread may have created the same layout since the last commit.
    Map::const_iterator it = m_Pending.find(layout);
    if (it != m_Pending.end())
        return it->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    m_Pending.emplace(layout, declaration);
    return declaration;
}

void VertexDeclarationCache::CommitPending()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto& entry : m_Pending)
    {
        // A layout already published keeps its declaration; the pending one is dropped.
        if (FindPublished(entry.first))
            DestroyVertexDeclaration(entry.second);
        else
            Publish(entry.first, entry.second);
    }
    m_Pending.clear();
}

void VertexDeclarationCache::ClearDeclarations()
{
    // Committing first brings pending declarations into the table, so one loop destroys them all.
    // The destructor destroys none, so this has to run while the derived class still exists.
    CommitPending();
    for (Slot& s : m_Published)
        if (s.declaration)
            DestroyVertexDeclaration(s.declaration);
    m_Published.clear();
    m_PublishedCount = 0;
}
