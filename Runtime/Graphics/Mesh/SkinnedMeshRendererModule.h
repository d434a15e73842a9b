#pragma once
// What the skinned mesh renderer bindings ask of the module that skins meshes:
// a renderer's bone list (transforms by instance ID), skin quality, mesh, the
// update-when-offscreen flag and its local bounds. Until a module installs itself
// no skinned mesh renderer exists and the bindings answer zero values.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Objects/BaseObject.h"

class ISkinnedMeshRendererModule
{
public:
    virtual ~ISkinnedMeshRendererModule() = default;
    virtual std::vector<InstanceID> GetBones(Object& renderer) = 0;
    virtual void SetBones(Object& renderer, const std::vector<InstanceID>& bones) = 0;
    virtual int32_t GetQuality(Object& renderer) = 0;
    virtual void SetQuality(Object& renderer, int32_t quality) = 0;
    virtual InstanceID GetSharedMesh(Object& renderer) = 0;
    virtual void SetSharedMesh(Object& renderer, InstanceID mesh) = 0;
    virtual void SetUpdateWhenOffscreen(Object& renderer, bool value) = 0;
    virtual AABB GetLocalBounds(Object& renderer) = 0;
};

void SetSkinnedMeshRendererModule(ISkinnedMeshRendererModule* module);
ISkinnedMeshRendererModule* GetSkinnedMeshRendererModule();
