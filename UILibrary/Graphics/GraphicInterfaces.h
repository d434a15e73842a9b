#pragma once
// What components beside a graphic can offer it: a material of their own
// (masks), a rewrite of its mesh (effects), a say in raycasts (masks, images),
// stencil and rectangle masking.
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine
{
class Camera;
class GameObject;
class Material;
class Mesh;
class RectTransform;
} // namespace OrvanEngine

namespace OrvanEngine::UI
{
class VertexHelper;

class IMaterialModifier
{
public:
    virtual ~IMaterialModifier() = default;
    virtual Ref<Material> GetModifiedMaterial(const Ref<Material>& baseMaterial) = 0;
};

class IMeshModifier
{
public:
    virtual ~IMeshModifier() = default;
    // The old form on a mesh, kept for callers of the legacy mesh path.
    virtual void ModifyMesh(const Ref<Mesh>& mesh) = 0;
    virtual void ModifyMesh(VertexHelper& verts) = 0;
};

class ICanvasRaycastFilter
{
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 sp, const Ref<Camera>& eventCamera) = 0;
};

class IMaskable
{
public:
    virtual ~IMaskable() = default;
    virtual void RecalculateMasking() = 0;
};

class IClippable
{
public:
    virtual ~IClippable() = default;
    virtual Ref<GameObject> get_clippableGameObject() const = 0;
    virtual void RecalculateClipping() = 0;
    virtual Ref<RectTransform> get_clippableRectTransform() const = 0;
    virtual void Cull(Rect clipRect, bool validRect) = 0;
    virtual void SetClipRect(Rect value, bool validRect) = 0;
};
} // namespace OrvanEngine::UI
