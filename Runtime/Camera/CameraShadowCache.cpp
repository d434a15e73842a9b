/*
 * Looks up, stores and releases shadow maps by light ID; Clear hands each texture back before it
 * forgets the entries.
 */
#include "Runtime/Camera/CameraShadowCache.h"

#include "Runtime/Graphics/Texture/TempBufferManager.h"

// The pointer stays valid until Clear, since map nodes do not move on insertion.
const CachedShadowMap* CameraShadowCache::Find(InstanceID light) const
{
    auto it = m_Entries.find(light);
    return it == m_Entries.end() ? nullptr : &it->second;
}

void CameraShadowCache::Insert(const CachedShadowMap& entry, InstanceID light) { m_Entries.emplace(light, entry); }

void CameraShadowCache::Clear()
{
    for (auto& [light, entry] : m_Entries)
        if (entry.shadowMap)
        {
            if (m_Release)
                m_Release(entry.shadowMap);
            else
                GetTempBufferManager().ReleaseTempBuffer(entry.shadowMap);
        }
    m_Entries.clear();
}
