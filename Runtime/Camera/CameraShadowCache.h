#pragma once
// The shadow maps one camera render has made, by light instance ID: a second
// pass that needs the same light's shadows takes the map from here. Emptied at
// the end of the camera's render, the maps going back to the temporary pool.
#include <map>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/BaseObject.h"

class RenderTexture;

// What a cached texture is: a light's shadow map, or a directional light's screen-space mask.
enum CachedShadowKind
{
    kCachedShadowMap = 0,
    kCachedScreenSpaceMask = 1,
};

struct CachedShadowMap
{
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f worldToShadow[4];
    Vector4f receiverValues = Vector4f(0, 0, 0, 0);
    int32_t receiverMode = 0;
    Vector4f cascadeSpheres[4];
    int32_t cascadeCount = 0;
};

class CameraShadowCache
{
public:
    // Returns the maps to the pool; the pool's release is a parameter so that tests can watch it.
    typedef void (*ReleaseFunction)(RenderTexture* texture);
    explicit CameraShadowCache(ReleaseFunction release = nullptr) : m_Release(release) {}
    ~CameraShadowCache() { Clear(); }

    const CachedShadowMap* Find(InstanceID light) const;
    // An entry already there for the light stays; the new one is dropped.
    void Insert(const CachedShadowMap& entry, InstanceID light);
    void Clear();
    size_t Size() const { return m_Entries.size(); }

private:
    std::map<InstanceID, CachedShadowMap> m_Entries;
    ReleaseFunction m_Release;
};
