#pragma once
// The lighting state a scene's lightmap settings share with the render loops: the
// lightmaps mode and the texture IDs of every lightmap and real-time GI output,
// resolved once on the main thread. A render loop holds a reference for as long as
// it draws; the owner copies the block before changing it whenever anybody else
// holds it, so a holder never sees it change.
//
//   SharedLightmapSettingsOwner owner;                    // one block, count 1
//   SharedLightmapSettingsData& frame = owner.Acquire();  // count 2, for a render job
//   owner.SetLightmapTextureIDs(ids, n);                  // the owner moves to a copy
//   frame.Release();                                      // the old block goes
#include <cstdint>

#include "Runtime/Core/Utilities/ThreadSharedObject.h"

// The three output textures of one real-time GI system.
struct GISystemTextureIDs
{
    int32_t textureIDs[3];
};

class SharedLightmapSettingsData : public ThreadSharedObject
{
public:
    // Count 1, both modes 1, no textures.
    SharedLightmapSettingsData();
    // A private copy: count 1, the same modes, copies of both arrays.
    explicit SharedLightmapSettingsData(const SharedLightmapSettingsData& other);
    ~SharedLightmapSettingsData() override;

    // m_Lightmap's texture ID in the low 32 bits, m_IndirectLightmap's in the high.
    static uint64_t PackLightmapTextureIDs(int32_t lightmap, int32_t indirectLightmap)
    {
        return static_cast<uint32_t>(lightmap) | (static_cast<uint64_t>(static_cast<uint32_t>(indirectLightmap)) << 32);
    }

    int32_t m_LegacyMode = 1;     // after loading, the settings turn a 2 into 1
    int32_t m_LightmapsMode = 1;  // serialized by the settings as m_LightmapsMode
    uint64_t* m_LightmapTextureIDs = nullptr;
    int32_t m_LightmapCount = 0;
    GISystemTextureIDs* m_GISystemTextureIDs = nullptr;
    int32_t m_GISystemCount = 0;

private:
    SharedLightmapSettingsData& operator=(const SharedLightmapSettingsData&) = delete;
};

// The lightmap settings' side: the one reference they own (the block exists from
// construction to destruction) and the copy-on-write changes. Main thread only;
// the references handed out may be released on any thread.
class SharedLightmapSettingsOwner
{
public:
    SharedLightmapSettingsOwner();
    ~SharedLightmapSettingsOwner();
    SharedLightmapSettingsOwner(const SharedLightmapSettingsOwner&) = delete;
    SharedLightmapSettingsOwner& operator=(const SharedLightmapSettingsOwner&) = delete;

    // The block, made with the defaults when there is none; no reference for the caller.
    SharedLightmapSettingsData& GetSharedData();
    // The block with one more reference, which the caller releases with Release().
    SharedLightmapSettingsData& Acquire();
    // Before every change: when anybody else holds the block, keep a private copy
    // and release the shared one.
    void UnshareData();

    // Each unshares, then replaces its array with a copy of the given entries
    // (none when the count is 0).
    void SetLightmapTextureIDs(const uint64_t* ids, int32_t count);
    void SetGISystemTextureIDs(const GISystemTextureIDs* records, int32_t count);
    void SetLightmapsMode(int32_t mode);

private:
    SharedLightmapSettingsData* m_Data = nullptr;
};
