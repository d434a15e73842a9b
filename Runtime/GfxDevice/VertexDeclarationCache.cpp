#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <cctype>

const char* const kShaderChannelNames[kShaderChannelCount] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};

int GetChannelFormatSize(int format)
{
    static const int kSizes[kChannelFormatCount] = {4, 2, 1, 1};
    return format >= 0 && format < kChannelFormatCount ? kSizes[format] : 0;
}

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

VertexDeclarationCache::~VertexDeclarationCache() = default;

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const ChannelLayout& layout)
{
    Map::const_iterator it = m_Published.find(layout);
    if (it != m_Published.end())
        return it->second;
    std::lock_guard<std::mutex> lock(m_Lock);
    it = m_Pending.find(layout);
    if (it != m_Pending.end())
        return it->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    m_Pending.emplace(layout, declaration);
    return declaration;
}

void VertexDeclarationCache::CommitPending()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // A layout already published keeps its declaration; the pending node is dropped.
    m_Published.merge(m_Pending);
    for (auto& duplicate : m_Pending)
        DestroyVertexDeclaration(duplicate.second);
    m_Pending.clear();
}

void VertexDeclarationCache::ClearDeclarations()
{
    CommitPending();
    for (auto& entry : m_Published)
        DestroyVertexDeclaration(entry.second);
    m_Published.clear();
}
