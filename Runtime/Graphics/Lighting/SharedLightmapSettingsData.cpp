/*
 * Keeps one reference-counted block of lightmap state and replaces it rather than altering it
 * under a reader. Each setter calls UnshareData, which swaps in a private copy if the count is
 * above 1, and only then writes through GetSharedData. Acquire hands the current block to a reader
 * along with a reference of its own. Both arrays belong to their block and are copied and deleted
 * with it.
 */
#include "Runtime/Graphics/Lighting/SharedLightmapSettingsData.h"

#include <algorithm>

namespace
{
// The arrays come from the global array new, like every engine array of plain data.
template <class T>
T* CopyArray(const T* from, int32_t count)
{
    // No source or no entries gives null, and the callers then record a count of 0 to match.
    if (!from || count <= 0)
        return nullptr;
    T* to = new T[static_cast<size_t>(count)];
    std::copy(from, from + count, to);
    return to;
}
} // namespace

SharedLightmapSettingsData::SharedLightmapSettingsData() : ThreadSharedObject(kMemDefault) {}

// The counts test the pointers copied just before them, so each array has to stay declared ahead
// of its count in the class.
SharedLightmapSettingsData::SharedLightmapSettingsData(const SharedLightmapSettingsData& other)
    : ThreadSharedObject(kMemDefault), m_LegacyMode(other.m_LegacyMode), m_LightmapsMode(other.m_LightmapsMode),
      m_LightmapTextureIDs(CopyArray(other.m_LightmapTextureIDs, other.m_LightmapCount)),
      m_LightmapCount(m_LightmapTextureIDs ? other.m_LightmapCount : 0),
      m_GISystemTextureIDs(CopyArray(other.m_GISystemTextureIDs, other.m_GISystemCount)),
      m_GISystemCount(m_GISystemTextureIDs ? other.m_GISystemCount : 0)
{
}

SharedLightmapSettingsData::~SharedLightmapSettingsData()
{
    delete[] m_LightmapTextureIDs;
    delete[] m_GISystemTextureIDs;
}

SharedLightmapSettingsOwner::SharedLightmapSettingsOwner() : m_Data(ORVAN_NEW(SharedLightmapSettingsData, kMemDefault)()) {}

SharedLightmapSettingsOwner::~SharedLightmapSettingsOwner()
{
    if (m_Data)
        m_Data->Release(kMemDefault);
    m_Data = nullptr;
}

SharedLightmapSettingsData& SharedLightmapSettingsOwner::GetSharedData()
{
    if (!m_Data)
        m_Data = ORVAN_NEW(SharedLightmapSettingsData, kMemDefault)();
    return *m_Data;
}

SharedLightmapSettingsData& SharedLightmapSettingsOwner::Acquire()
{
    SharedLightmapSettingsData& data = GetSharedData();
    data.AddRef();
    return data;
}

void SharedLightmapSettingsOwner::UnshareData()
{
    // At count 1 the owner is the only holder and may write in place.
    if (!m_Data || m_Data->GetRefCount() == 1)
        return;
    SharedLightmapSettingsData* copy = ORVAN_NEW(SharedLightmapSettingsData, kMemDefault)(*m_Data);
    SharedLightmapSettingsData* old = m_Data;
    m_Data = copy;
    // Released last, as this may destroy the block the copy was read from.
    old->Release();
}

void SharedLightmapSettingsOwner::SetLightmapTextureIDs(const uint64_t* ids, int32_t count)
{
    // The block is fetched after unsharing; a reference taken earlier would name the one others
    // still read.
    UnshareData();
    SharedLightmapSettingsData& data = GetSharedData();
    // Copied before the delete, so ids pointing into the array being replaced can still be read.
    uint64_t* copy = CopyArray(ids, count);
    delete[] data.m_LightmapTextureIDs;
    data.m_LightmapTextureIDs = copy;
    data.m_LightmapCount = copy ? count : 0;
}

void SharedLightmapSettingsOwner::SetGISystemTextureIDs(const GISystemTextureIDs* records, int32_t count)
{
    UnshareData();
    SharedLightmapSettingsData& data = GetSharedData();
    GISystemTextureIDs* copy = CopyArray(records, count);
    delete[] data.m_GISystemTextureIDs;
    data.m_GISystemTextureIDs = copy;
    data.m_GISystemCount = copy ? count : 0;
}

void SharedLightmapSettingsOwner::SetLightmapsMode(int32_t mode)
{
    UnshareData();
    GetSharedData().m_LightmapsMode = mode;
}
