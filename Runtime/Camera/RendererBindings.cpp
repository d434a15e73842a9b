/*
 * Script calls on renderers, mesh filters and lights land in the static functions here, which
 * RegisterRendererBindings enters by name in the runtime's internal call table. The object a call
 * is made on must have a live native side, so its lookup raises, while object arguments go through
 * lookups that turn a missing native into null or instance ID 0. Struct results are written
 * through out pointers, and native objects go back to script through WrapperOf. Skinned mesh calls
 * pass through a module interface that can be absent: getters then return a default and setters do
 * nothing. No state is kept here between calls.
 */
#include "Runtime/Camera/RendererBindings.h"

#include <cstring>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererModule.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector4.h"

namespace
{
using OrvanEngine::Array;
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;
using ScriptMaterialArray = Array<Ref<OrvanEngine::Material>>;

::Renderer& R(const ScriptObject* self) { return binding::NativeOf<::Renderer>(self); }

// Lenient lookup for arguments: no native object, or one of another class, gives null instead of
// raising. The class test must come before the static_cast, which checks nothing itself.
template <class T>
T* NativeArgument(const ScriptObject* wrapper)
{
    ::Object* native = binding::NativeOrNull(wrapper);
    return native && native->IsDerivedFrom(T::kClassID) ? static_cast<T*>(native) : nullptr;
}

// ID 0 stands for "no object". The class of the native is not looked at here;
// SkinnedMeshRenderer_set_sharedMesh pairs this with NativeArgument to get that check.
InstanceID InstanceIDOf(const ScriptObject* wrapper)
{
    ::Object* native = binding::NativeOrNull(wrapper);
    return native ? native->GetInstanceID() : 0;
}

// A null native becomes a null reference, which script sees as null. Making a wrapper may run
// script code, so a caller that loops over native state has to fetch that state again, or work on
// a copy, after each call.
Ref<ScriptObject> WrapperOf(::Object* native) { return native ? GetScriptingObjectFor(native) : Ref<ScriptObject>(); }

bool Renderer_get_enabled(const ScriptObject* self) { return R(self).GetEnabled(); }
void Renderer_set_enabled(const ScriptObject* self, bool value) { R(self).SetEnabled(value); }
bool Renderer_get_isVisible(const ScriptObject* self) { return R(self).IsVisibleInScene(); }
// A renderer the combiner gave sub-mesh subsets draws through a static batch.
int32_t Renderer_get_staticBatchIndex(const ScriptObject* self) { return R(self).GetSubsetIndices().empty() ? 0 : 1; }
// Derived from the batch index, which is 0 or 1, so the two properties cannot disagree.
bool Renderer_get_isPartOfStaticBatch(const ScriptObject* self) { return Renderer_get_staticBatchIndex(self) != 0; }
// A root that does not resolve to a Transform reaches SetStaticBatchRoot as null.
void Renderer_set_staticBatchRootTransform(const ScriptObject* self, const ScriptObject* root) { R(self).SetStaticBatchRoot(NativeArgument<Transform>(root)); }

// Writes the subset of one material slot, growing the material list first when the slot does not
// exist yet. With one material and index 2, the count becomes 3 and slot 2 gets the subset. The
// list is not shortened here, and a negative index is ignored.
void Renderer_SetSubsetIndex(const ScriptObject* self, int32_t index, int32_t subset)
{
    ::Renderer& r = R(self);
    if (index < 0)
        return;
    if (r.GetMaterialCount() < index + 1)
        r.SetMaterialCount(index + 1);
    r.SetSubsetIndex(index, subset);
}

void Renderer_INTERNAL_get_localToWorldMatrix(const ScriptObject* self, OrvanEngine::Matrix4x4* out)
{
    // A raw copy of 64 bytes: it relies on both matrix types holding 16 contiguous floats in the
    // same element order. Changing the layout of either one breaks this without a compile error.
    std::memcpy(out, R(self).GetRenderingLocalToWorldMatrix().GetPtr(), sizeof(float) * 16);
}

void Renderer_INTERNAL_get_bounds(const ScriptObject* self, OrvanEngine::Bounds* out)
{
    // AABB holds half-extents while the Bounds constructor takes a full size, hence the doubling
    // below: an extent of (1, 2, 3) is passed as a size of (2, 4, 6).
    AABB world;
    R(self).GetWorldBounds(world);
    *out = OrvanEngine::Bounds(OrvanEngine::Vector3(world.m_Center.x, world.m_Center.y, world.m_Center.z),
                               OrvanEngine::Vector3(world.m_Extent.x * 2.0f, world.m_Extent.y * 2.0f, world.m_Extent.z * 2.0f));
}

// Keeps the low two bits, so the native side receives 0 to 3 whatever script passes: 2 stays 2, 5
// becomes 1 and -1 becomes 3. The two probe usage setters below mask in the same way.
void Renderer_set_shadowCastingMode(const ScriptObject* self, int32_t mode) { R(self).SetCastShadows(mode & 3); }
void Renderer_set_receiveShadows(const ScriptObject* self, bool value) { R(self).SetReceiveShadows(value); }
void Renderer_set_lightProbeUsage(const ScriptObject* self, int32_t usage) { R(self).SetLightProbeUsage(usage & 3); }
void Renderer_set_reflectionProbeUsage(const ScriptObject* self, int32_t usage) { R(self).SetReflectionProbeUsage(usage & 3); }

// Goes through GetMaterialInstance, whereas Renderer_get_sharedMaterial reads the slot as it
// stands.
Ref<ScriptObject> Renderer_get_material(const ScriptObject* self) { return WrapperOf(R(self).GetMaterialInstance(0, 0)); }

// Slot 0 takes the material; an empty list gets one slot, a longer one keeps its length.
void Renderer_set_material(const ScriptObject* self, const ScriptObject* material)
{
    ::Renderer& r = R(self);
    if (r.GetMaterialCount() < 1)
        r.SetMaterialCount(1);
    // A null material is stored as ID 0: the slot is emptied but stays in the list.
    r.SetMaterial(0, InstanceIDOf(material));
}

Ref<ScriptObject> Renderer_get_sharedMaterial(const ScriptObject* self)
{
    ::Renderer& r = R(self);
    // The count is tested first because an empty list has no element 0 to read; script gets null
    // then.
    return r.GetMaterialCount() > 0 ? WrapperOf(static_cast<::Material*>(r.GetMaterials()[0])) : Ref<ScriptObject>();
}

// Returns a new array with one entry per material slot. Its length is fixed by the count at entry,
// even if the renderer changes while the wrappers are made.
Ref<ScriptMaterialArray> Renderer_get_sharedMaterials(const ScriptObject* self)
{
    ::Renderer& r = R(self);
    const int32_t count = r.GetMaterialCount();
    Ref<ScriptMaterialArray> out = OrvanEngine::New<ScriptMaterialArray>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Resolved again per slot: making a wrapper may run script code.
        ::Renderer* again = NativeArgument<::Renderer>(self);
        // Stops when script code destroyed the renderer or shortened its list. If the wrapper for
        // slot 0 cuts three materials down to one, the loop ends at i = 1 and the result still has
        // length 3, with the last two entries left as they were created. For the same reason r
        // must not be used inside this loop.
        if (!again || i >= again->GetMaterialCount())
            break;
        Ref<ScriptObject> wrapper = WrapperOf(static_cast<::Material*>(again->GetMaterials()[static_cast<size_t>(i)]));
        (*out)[i] = Ref<OrvanEngine::Material>(static_cast<OrvanEngine::Material*>(wrapper.Get()));
    }
    return out;
}

// Replaces the whole list. The renderer is resolved before the array is tested, so a dead renderer
// is reported ahead of a null array, and a null array raises before anything has changed.
void Renderer_set_materials(const ScriptObject* self, const ScriptMaterialArray* materials)
{
    ::Renderer& r = R(self);
    if (!materials)
        OrvanEngine::RaiseNullException("material array is null");
    const int32_t count = materials->Length();
    // Sized first so that each index written below exists. An empty array sets the count to 0 and
    // drops the slots; a null element keeps its slot and stores ID 0.
    r.SetMaterialCount(count);
    for (int32_t i = 0; i < count; ++i)
        r.SetMaterial(i, InstanceIDOf((*materials)[i].Get()));
}

int32_t Renderer_get_lightmapIndex(const ScriptObject* self)
{
    // The index is stored in 16 bits with one value reserved for "none". Script sees that value as
    // -1, and other values unchanged: a stored 3 is returned as 3.
    const uint16_t stored = R(self).GetLightmapIndex();
    return stored == ::kLightmapIndexNone ? -1 : static_cast<int32_t>(stored);
}

// 65535 is the stored "none" itself, so it is refused like any value past the range.
void Renderer_set_lightmapIndex(const ScriptObject* self, int32_t index)
{
    // 0x10000 is the first value that does not fit in 16 bits, so the native setter meets an index
    // past the range instead of the reserved value. 65534 is passed on unchanged.
    R(self).SetLightmapIndex(index == 0xFFFF ? 0x10000 : index, 0);
}

// Copies by component, so unlike the matrix copy above it does not depend on the two vector types
// sharing a layout.
void CopyVector4(const Vector4f& v, OrvanEngine::Vector4* out) { *out = OrvanEngine::Vector4(v.x, v.y, v.z, v.w); }
void Renderer_INTERNAL_get_lightmapScaleOffset(const ScriptObject* self, OrvanEngine::Vector4* out) { CopyVector4(R(self).GetLightmapST(), out); }
void Renderer_INTERNAL_get_realtimeLightmapScaleOffset(const ScriptObject* self, OrvanEngine::Vector4* out)
{
    CopyVector4(R(self).GetRealtimeLightmapST(), out);
}

Ref<OrvanEngine::String> Renderer_get_sortingLayerName(const ScriptObject* self) { return OrvanEngine::String::New(R(self).GetSortingLayerName().c_str()); }
void Renderer_set_sortingLayerName(const ScriptObject* self, const OrvanEngine::String* name) { R(self).SetSortingLayerName(binding::UTF8(name).c_str()); }
int32_t Renderer_get_sortingLayerID(const ScriptObject* self) { return R(self).GetSortingLayerID(); }
int32_t Renderer_get_sortingOrder(const ScriptObject* self) { return R(self).GetSortingOrder(); }
void Renderer_set_sortingOrder(const ScriptObject* self, int32_t order)
{
    // Keeps the low 16 bits and reads them as signed, so an order outside -32768 to 32767 wraps
    // instead of clamping: 40000 becomes -25536, 65536 becomes 0 and -1 stays -1. The mask is
    // applied to an unsigned value so that negative input has a defined bit pattern.
    R(self).SetSortingOrder(static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(order) & 0xFFFFu)));
}

Ref<ScriptObject> MeshRenderer_get_additionalVertexStreams(const ScriptObject* self)
{
    return WrapperOf(binding::NativeOf<::MeshRenderer>(self).GetAdditionalVertexStreams());
}
void MeshRenderer_set_additionalVertexStreams(const ScriptObject* self, const ScriptObject* mesh)
{
    // An argument that does not resolve to a native Mesh is passed as null.
    binding::NativeOf<::MeshRenderer>(self).SetAdditionalVertexStreams(NativeArgument<::Mesh>(mesh));
}

void MeshFilter_set_sharedMesh(const ScriptObject* self, const ScriptObject* mesh)
{
    // The filter is given a reference built from the instance ID, not a pointer. Without a native
    // mesh the ID is 0, which assigns no mesh.
    binding::NativeOf<::MeshFilter>(self).SetSharedMesh(PPtr<::Mesh>::FromInstanceID(InstanceIDOf(mesh)));
}
Ref<ScriptObject> MeshFilter_get_sharedMesh(const ScriptObject* self)
{
    ::Mesh* mesh = binding::NativeOf<::MeshFilter>(self).GetSharedMesh();
    return WrapperOf(mesh);
}
// ---- SkinnedMeshRenderer, over the skinning module's interface

using ScriptTransformArray = Array<Ref<OrvanEngine::Transform>>;

// Returns one entry per bone, in the module's order. A bone whose Transform no longer exists
// leaves a null entry, so the entries after it keep their positions. Without the module the result
// is an empty array, not null.
Ref<ScriptTransformArray> SkinnedMeshRenderer_get_bones(const ScriptObject* self)
{
    ::Object* renderer = OrvanEngine::GetNativeOrRaise(self);
    ISkinnedMeshRendererModule* module = GetSkinnedMeshRendererModule();
    // Held as a local copy, so script code run while wrappers are made cannot change the list
    // being walked.
    const std::vector<InstanceID> bones = module ? module->GetBones(*renderer) : std::vector<InstanceID>();
    Ref<ScriptTransformArray> out = OrvanEngine::New<ScriptTransformArray>(static_cast<int32_t>(bones.size()));
    for (size_t i = 0; i < bones.size(); ++i)
    {
        // Looked up one by one: making a wrapper may run script code.
        Ref<ScriptObject> wrapper = WrapperOf(PPtr<Transform>::FromInstanceID(bones[i]));
        (*out)[static_cast<int32_t>(i)] = Ref<OrvanEngine::Transform>(static_cast<OrvanEngine::Transform*>(wrapper.Get()));
    }
    return out;
}

// A null array counts as an empty one and clears the bones. Null entries are kept as ID 0 so that
// positions survive: [a, null, b] is stored as [ID of a, 0, ID of b].
void SkinnedMeshRenderer_set_bones(const ScriptObject* self, const ScriptTransformArray* bones)
{
    ::Object* renderer = OrvanEngine::GetNativeOrRaise(self);
    std::vector<InstanceID> ids;
    if (bones)
        for (const Ref<OrvanEngine::Transform>& b : *bones)
            ids.push_back(InstanceIDOf(b.Get()));
    if (ISkinnedMeshRendererModule* module = GetSkinnedMeshRendererModule())
        module->SetBones(*renderer, ids);
}

// The renderer is resolved before the module is looked up, so a dead object raises even when there
// is no module. The other skinned mesh functions keep the same order.
int32_t SkinnedMeshRenderer_get_quality(const ScriptObject* self)
{
    ::Object* renderer = OrvanEngine::GetNativeOrRaise(self);
    ISkinnedMeshRendererModule* module = GetSkinnedMeshRendererModule();
    return module ? module->GetQuality(*renderer) : 0;
}
void SkinnedMeshRenderer_set_quality(const ScriptObject* self, int32_t quality)
{
    ::Object* renderer = OrvanEngine::GetNativeOrRaise(self);
    // Without the module the value is dropped silently, and a later read returns 0.
    if (ISkinnedMeshRendererModule* module = GetSkinnedMeshRendererModule())
        module->SetQuality(*renderer, quality);
}
Ref<ScriptObject> SkinnedMeshRenderer_get_sharedMesh(const ScriptObject* self)
{
    ::Object* renderer = OrvanEngine::GetNativeOrRaise(self);
    ISkinnedMeshRendererModule* module = GetSkinnedMeshRendererModule();
    // The module hands out an instance ID, which is resolved here; an ID whose mesh is gone gives
    // null.
    return module ? WrapperOf(PPtr<::Mesh>::FromInstanceID(module->GetSharedMesh(*renderer))) : Ref<ScriptObject>();
}
void SkinnedMeshRenderer_set_sharedMesh(const ScriptObject* self, const ScriptObject* mesh)
{
    ::Object* renderer = OrvanEngine::GetNativeOrRaise(self);
    // The class test runs before the ID is taken, so the module receives the ID of a Mesh or 0,
    // not the ID of some other kind of object.
    if (ISkinnedMeshRendererModule* module = GetSkinnedMeshRendererModule())
        module->SetSharedMesh(*renderer, NativeArgument<::Mesh>(mesh) ? InstanceIDOf(mesh) : 0);
}
void SkinnedMeshRenderer_set_updateWhenOffscreen(const ScriptObject* self, bool value)
{
    ::Object* renderer = OrvanEngine::GetNativeOrRaise(self);
    if (ISkinnedMeshRendererModule* module = GetSkinnedMeshRendererModule())
        module->SetUpdateWhenOffscreen(*renderer, value);
}
void SkinnedMeshRenderer_INTERNAL_get_localBounds(const ScriptObject* self, OrvanEngine::Bounds* out)
{
    ::Object* renderer = OrvanEngine::GetNativeOrRaise(self);
    ISkinnedMeshRendererModule* module = GetSkinnedMeshRendererModule();
    // Without the module, script reads a box of zero size at the origin.
    const AABB box = module ? module->GetLocalBounds(*renderer) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // The fields are written directly, and extents is a half size just like m_Extent, so nothing
    // is doubled here as it is in Renderer_INTERNAL_get_bounds.
    out->center = OrvanEngine::Vector3(box.m_Center.x, box.m_Center.y, box.m_Center.z);
    out->extents = OrvanEngine::Vector3(box.m_Extent.x, box.m_Extent.y, box.m_Extent.z);
}

int32_t Light_get_type(const ScriptObject* self) { return binding::NativeOf<::Light>(self).GetLightData().m_Type; }
void Light_INTERNAL_set_color(const ScriptObject* self, const OrvanEngine::Color* c)
{
    binding::NativeOf<::Light>(self).SetColor(ColorRGBAf(c->r, c->g, c->b, c->a));
}
void Light_set_intensity(const ScriptObject* self, float value) { binding::NativeOf<::Light>(self).SetIntensity(value); }
} // namespace

// Each name has to match the script-side declaration exactly, including an INTERNAL_ prefix, and
// the function's parameters must match that declaration too, since the compiler cannot compare the
// two sides.
void RegisterRendererBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.SkinnedMeshRenderer::get_bones", &SkinnedMeshRenderer_get_bones);
    RegisterInternalCall("OrvanEngine.SkinnedMeshRenderer::set_bones", &SkinnedMeshRenderer_set_bones);
    RegisterInternalCall("OrvanEngine.SkinnedMeshRenderer::get_quality", &SkinnedMeshRenderer_get_quality);
    RegisterInternalCall("OrvanEngine.SkinnedMeshRenderer::set_quality", &SkinnedMeshRenderer_set_quality);
    RegisterInternalCall("OrvanEngine.SkinnedMeshRenderer::get_sharedMesh", &SkinnedMeshRenderer_get_sharedMesh);
    RegisterInternalCall("OrvanEngine.SkinnedMeshRenderer::set_sharedMesh", &SkinnedMeshRenderer_set_sharedMesh);
    RegisterInternalCall("OrvanEngine.SkinnedMeshRenderer::set_updateWhenOffscreen", &SkinnedMeshRenderer_set_updateWhenOffscreen);
    RegisterInternalCall("OrvanEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds", &SkinnedMeshRenderer_INTERNAL_get_localBounds);
    RegisterInternalCall("OrvanEngine.Light::get_type", &Light_get_type);
    RegisterInternalCall("OrvanEngine.Light::INTERNAL_set_color", &Light_INTERNAL_set_color);
    RegisterInternalCall("OrvanEngine.Light::set_intensity", &Light_set_intensity);
    RegisterInternalCall("OrvanEngine.MeshFilter::get_sharedMesh", &MeshFilter_get_sharedMesh);
    // Both mesh setters share one function, so assigning either property replaces the filter's
    // shared mesh.
    RegisterInternalCall("OrvanEngine.MeshFilter::set_mesh", &MeshFilter_set_sharedMesh);
    RegisterInternalCall("OrvanEngine.MeshFilter::set_sharedMesh", &MeshFilter_set_sharedMesh);
    RegisterInternalCall("OrvanEngine.MeshRenderer::get_additionalVertexStreams", &MeshRenderer_get_additionalVertexStreams);
    RegisterInternalCall("OrvanEngine.MeshRenderer::set_additionalVertexStreams", &MeshRenderer_set_additionalVertexStreams);
    RegisterInternalCall("OrvanEngine.Renderer::get_enabled", &Renderer_get_enabled);
    RegisterInternalCall("OrvanEngine.Renderer::set_enabled", &Renderer_set_enabled);
    RegisterInternalCall("OrvanEngine.Renderer::get_isVisible", &Renderer_get_isVisible);
    RegisterInternalCall("OrvanEngine.Renderer::get_staticBatchIndex", &Renderer_get_staticBatchIndex);
    RegisterInternalCall("OrvanEngine.Renderer::get_isPartOfStaticBatch", &Renderer_get_isPartOfStaticBatch);
    RegisterInternalCall("OrvanEngine.Renderer::set_staticBatchRootTransform", &Renderer_set_staticBatchRootTransform);
    RegisterInternalCall("OrvanEngine.Renderer::SetSubsetIndex", &Renderer_SetSubsetIndex);
    RegisterInternalCall("OrvanEngine.Renderer::INTERNAL_get_localToWorldMatrix", &Renderer_INTERNAL_get_localToWorldMatrix);
    RegisterInternalCall("OrvanEngine.Renderer::INTERNAL_get_bounds", &Renderer_INTERNAL_get_bounds);
    RegisterInternalCall("OrvanEngine.Renderer::set_shadowCastingMode", &Renderer_set_shadowCastingMode);
    RegisterInternalCall("OrvanEngine.Renderer::set_receiveShadows", &Renderer_set_receiveShadows);
    RegisterInternalCall("OrvanEngine.Renderer::set_lightProbeUsage", &Renderer_set_lightProbeUsage);
    RegisterInternalCall("OrvanEngine.Renderer::set_reflectionProbeUsage", &Renderer_set_reflectionProbeUsage);
    RegisterInternalCall("OrvanEngine.Renderer::get_material", &Renderer_get_material);
    RegisterInternalCall("OrvanEngine.Renderer::set_material", &Renderer_set_material);
    RegisterInternalCall("OrvanEngine.Renderer::get_sharedMaterial", &Renderer_get_sharedMaterial);
    // Writing material or sharedMaterial has the same effect on slot 0; the two properties differ
    // in their getters. The array setters below share a function in the same way.
    RegisterInternalCall("OrvanEngine.Renderer::set_sharedMaterial", &Renderer_set_material);
    RegisterInternalCall("OrvanEngine.Renderer::get_sharedMaterials", &Renderer_get_sharedMaterials);
    RegisterInternalCall("OrvanEngine.Renderer::set_materials", &Renderer_set_materials);
    RegisterInternalCall("OrvanEngine.Renderer::set_sharedMaterials", &Renderer_set_materials);
    RegisterInternalCall("OrvanEngine.Renderer::get_lightmapIndex", &Renderer_get_lightmapIndex);
    RegisterInternalCall("OrvanEngine.Renderer::set_lightmapIndex", &Renderer_set_lightmapIndex);
    RegisterInternalCall("OrvanEngine.Renderer::INTERNAL_get_lightmapScaleOffset", &Renderer_INTERNAL_get_lightmapScaleOffset);
    RegisterInternalCall("OrvanEngine.Renderer::INTERNAL_get_realtimeLightmapScaleOffset", &Renderer_INTERNAL_get_realtimeLightmapScaleOffset);
    RegisterInternalCall("OrvanEngine.Renderer::get_sortingLayerName", &Renderer_get_sortingLayerName);
    RegisterInternalCall("OrvanEngine.Renderer::set_sortingLayerName", &Renderer_set_sortingLayerName);
    RegisterInternalCall("OrvanEngine.Renderer::get_sortingLayerID", &Renderer_get_sortingLayerID);
    RegisterInternalCall("OrvanEngine.Renderer::get_sortingOrder", &Renderer_get_sortingOrder);
    RegisterInternalCall("OrvanEngine.Renderer::set_sortingOrder", &Renderer_set_sortingOrder);
}
