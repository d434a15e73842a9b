#pragma once
// What the renderer scene, culling and the render-node queue know of a renderer
// without knowing its kind: world bounds, layer, the visibility notifications and
// the scene handle the scene rewrites whenever it moves the renderer's node.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"

class RenderNodeQueue;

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

    // The low six bits of the type byte: which render-node callbacks the renderer takes.
    int GetRendererType() const { return m_RendererTypeByte & 0x3F; }
    // Bits 6 and 7 of the type byte.
    int GetShadowCastingModeBits() const { return (m_RendererTypeByte >> 6) & 3; }

    int32_t GetSceneHandle() const { return m_SceneHandle; }
    void SetSceneHandle(int32_t handle) { m_SceneHandle = handle; }
    const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }
    const Matrix4x4f& GetPreviousWorldMatrix() const { return m_PreviousWorldMatrix; }

protected:
    Matrix4x4f m_WorldMatrix = Matrix4x4f::identity;
    Matrix4x4f m_PreviousWorldMatrix = Matrix4x4f::identity;
    int32_t m_SceneHandle = -1;
    uint8_t m_RendererTypeByte = 0;
};
