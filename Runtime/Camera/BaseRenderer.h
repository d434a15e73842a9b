#pragma once
// What the renderer scene, culling and the render-node queue know of a renderer
// without knowing its kind: world bounds, layer, the visibility notifications and
// the scene handle the scene rewrites whenever it moves the renderer's node.
// The record part (flag word, sorting key, lightmap data, dirty bytes) is what
// the renderer components keep up to date for culling and the render loops.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/BaseObject.h"

class RenderNodeQueue;
class ShaderPropertySheet;

// The renderer flag word: the type in the low six bits, then the shared settings.
enum RendererFlagBits : uint32_t
{
    kRendererTypeMask = 0x3F,
    kRendererCastShadowsShift = 6,
    kRendererCastShadowsMask = 3u << kRendererCastShadowsShift,
    kRendererReceiveShadows = 1u << 8,
    kRendererMotionVectors = 1u << 10,
    kRendererVisible = 1u << 11,
    kRendererReflectionProbeShift = 13,
    kRendererReflectionProbeMask = 3u << kRendererReflectionProbeShift,
    kRendererLightProbeShift = 15,
    kRendererLightProbeMask = 3u << kRendererLightProbeShift,
};

enum RendererType : uint32_t
{
    kRendererNone = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 3,
    kRendererLine = 6,
    kRendererParticleSystem = 7,
    kRendererTransient = 9,
};

enum : uint16_t
{
    kLightmapIndexNone = 0xFFFF,
    kLightmapIndexNotBaked = 0xFFFE,
};

const uint32_t kDefaultSortingKey = 0x80008000u;

class BaseRenderer
{
public:
    virtual ~BaseRenderer() = default;

    // Fills a node for the visible renderer; the node's index, or -1 for none.
    virtual int AddAsRenderNode(RenderNodeQueue& queue, float lodFade);

    virtual void GetWorldBounds(AABB& out) = 0;
    virtual int GetLayer() const = 0;
    virtual void RendererBecameVisible() {}
    virtual void RendererBecameInvisible() {}
    virtual void StorePreviousWorldMatrix() { m_PreviousWorldMatrix = m_WorldMatrix; }
    // The material list the node takes: count, instance ID at an index, sub-mesh of an index.
    virtual int GetMaterialCount() const { return 0; }
    virtual InstanceID GetMaterialID(int /*index*/) const { return 0; }
    virtual int GetSubsetIndex(int index) const { return index; }
    virtual uint32_t GetStaticBatchMeshID() const { return 0; }
    virtual InstanceID GetRendererInstanceID() const { return 0; }
    // The transform reflection probes are looked up at instead of the bounds, if any.
    virtual class Transform* GetProbeAnchorTransform() const { return nullptr; }

    int32_t GetSceneHandle() const { return m_SceneHandle; }
    void SetSceneHandle(int32_t handle) { m_SceneHandle = handle; }
    const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }
    const Matrix4x4f& GetPreviousWorldMatrix() const { return m_PreviousWorldMatrix; }

    uint32_t GetRendererFlags() const { return m_RendererFlags; }
    // Renderers that still set only the type byte report its type and shadow bits.
    int GetRendererType() const
    {
        const uint32_t type = m_RendererFlags & kRendererTypeMask;
        return static_cast<int>(type != 0 ? type : (m_RendererTypeByte & 0x3Fu));
    }
    int GetShadowCastingMode() const
    {
        if ((m_RendererFlags & kRendererTypeMask) == 0 && m_RendererTypeByte != 0)
            return (m_RendererTypeByte >> 6) & 3;
        return static_cast<int>((m_RendererFlags & kRendererCastShadowsMask) >> kRendererCastShadowsShift);
    }
    int GetShadowCastingModeBits() const { return GetShadowCastingMode(); }
    uint32_t GetSortingKey() const { return m_SortingKey; }
    uint16_t GetLightmapIndex() const { return m_LightmapIndex; }
    uint16_t GetRealtimeLightmapIndex() const { return m_LightmapIndexDynamic; }
    const Vector4f& GetLightmapST() const { return m_LightmapST; }
    const Vector4f& GetRealtimeLightmapST() const { return m_LightmapSTDynamic; }
    // Slot 0 the baked lightmap, 1 the realtime one.
    void SetLightmapData(int which, uint16_t index, const Vector4f& st)
    {
        (which ? m_LightmapIndexDynamic : m_LightmapIndex) = index;
        (which ? m_LightmapSTDynamic : m_LightmapST) = st;
    }
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    int32_t GetTransformType() const { return m_TransformType; }
    ShaderPropertySheet* GetPropertySheet() const { return m_PropertySheet; }

protected:
    Matrix4x4f m_WorldMatrix = Matrix4x4f::identity;
    Matrix4x4f m_PreviousWorldMatrix = Matrix4x4f::identity;
    int32_t m_SceneHandle = -1;
    // Type 0, cast shadows, receive shadows, motion vectors.
    uint32_t m_RendererFlags = (1u << kRendererCastShadowsShift) | kRendererReceiveShadows | kRendererMotionVectors;
    uint32_t m_SortingKey = kDefaultSortingKey;
    uint16_t m_LightmapIndex = kLightmapIndexNone;
    uint16_t m_LightmapIndexDynamic = kLightmapIndexNone;
    Vector4f m_LightmapST = Vector4f(1, 1, 0, 0);
    Vector4f m_LightmapSTDynamic = Vector4f(1, 1, 0, 0);
    AABB m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    AABB m_WorldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    int32_t m_TransformType = 0;
    uint8_t m_TransformDirty = 1;
    uint8_t m_BoundsDirty = 1;
    ShaderPropertySheet* m_PropertySheet = nullptr;
    // The earlier form of the type and shadow bits: type in the low six bits, shadow casting in 6-7.
    uint8_t m_RendererTypeByte = 0;
};
