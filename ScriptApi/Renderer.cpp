/*
 * Gives C++ code typed access to the engine's renderers, mesh filters, lights and scene render
 * settings, and registers those classes with the script image. The wrappers keep no state: each
 * passes this, if it has one, and its arguments to a function-local static InternalCall and
 * converts the answer. Scalars cross by value, enums as int32_t, structs by address and references
 * as raw pointers. Range checks, clamping and narrowing are not done here, so a value read back
 * can differ from the one set.
 */
#include "ScriptApi/Renderer.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/CommandBuffer.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Transform.h"

namespace OrvanEngine
{
using detail::WrapperAs;

bool Renderer::get_enabled() const
{
    // Being a function-local static, the call object is constructed once, on first use, and C++
    // makes that construction thread-safe. The string and the template's argument list describe
    // the same function and have to be changed together.
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.Renderer::get_enabled()"};
    return ic(this);
}

void Renderer::set_enabled(bool value)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{"OrvanEngine.Renderer::set_enabled(System.Boolean)"};
    ic(this, value);
}

bool Renderer::get_isVisible() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.Renderer::get_isVisible()"};
    return ic(this);
}

bool Renderer::get_isPartOfStaticBatch() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.Renderer::get_isPartOfStaticBatch()"};
    return ic(this);
}

int32_t Renderer::get_staticBatchIndex() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.Renderer::get_staticBatchIndex()"};
    return ic(this);
}

void Renderer::set_staticBatchRootTransform(const Ref<Transform>& root)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.Renderer::set_staticBatchRootTransform(OrvanEngine.Transform)"};
    // Get unwraps the reference to a raw pointer for the length of the call. Passing it as a
    // ScriptObject pointer needs the complete Transform class, not just a forward declaration.
    ic(this, root.Get());
}

void Renderer::SetSubsetIndex(int32_t index, int32_t subSetIndexForMaterial)
{
    static InternalCall<void(const ScriptObject*, int32_t, int32_t)> ic{"OrvanEngine.Renderer::SetSubsetIndex(System.Int32,System.Int32)"};
    // Index 2 on a list of one material leaves three entries, with entry 2 given the sub-mesh.
    ic(this, index, subSetIndexForMaterial);
}

Matrix4x4 Renderer::get_localToWorldMatrix() const
{
    static InternalCall<void(const ScriptObject*, Matrix4x4*)> ic{"OrvanEngine.Renderer::INTERNAL_get_localToWorldMatrix(OrvanEngine.Matrix4x4&)"};
    // Structs come back through an out pointer instead of a return value. The braces zero the
    // local first, so the result is defined even if nothing is written to it; the other struct
    // getters follow the same pattern.
    Matrix4x4 out{};
    ic(this, &out);
    return out;
}

Bounds Renderer::get_bounds() const
{
    static InternalCall<void(const ScriptObject*, Bounds*)> ic{"OrvanEngine.Renderer::INTERNAL_get_bounds(OrvanEngine.Bounds&)"};
    Bounds out{};
    ic(this, &out);
    return out;
}

void Renderer::set_shadowCastingMode(Rendering::ShadowCastingMode mode)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{"OrvanEngine.Renderer::set_shadowCastingMode(OrvanEngine.Rendering.ShadowCastingMode)"};
    // The signature names the script enum while the value travels as its int32_t base. The four
    // modes are 0 to 3 and fit the two bits that are kept; a number cast in from outside that
    // range would be cut, 5 becoming 1.
    ic(this, static_cast<int32_t>(mode));
}

void Renderer::set_receiveShadows(bool value)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{"OrvanEngine.Renderer::set_receiveShadows(System.Boolean)"};
    ic(this, value);
}

void Renderer::set_lightProbeUsage(Rendering::LightProbeUsage usage)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{"OrvanEngine.Renderer::set_lightProbeUsage(OrvanEngine.Rendering.LightProbeUsage)"};
    ic(this, static_cast<int32_t>(usage));
}

void Renderer::set_reflectionProbeUsage(Rendering::ReflectionProbeUsage usage)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{
        "OrvanEngine.Renderer::set_reflectionProbeUsage(OrvanEngine.Rendering.ReflectionProbeUsage)"};
    // All four usages, 0 to 3, fit in the two stored bits; a fifth enumerator would not.
    ic(this, static_cast<int32_t>(usage));
}

// Despite const, the first read has a lasting effect, since it gives the renderer its own material
// copy. Avoid it for a mere look at the material.
Ref<Material> Renderer::get_material() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Renderer::get_material()"};
    // The call answers a general ScriptObject reference, and WrapperAs turns it into the typed
    // one. The mesh getters further down do the same.
    return WrapperAs<Material>(ic(this));
}

void Renderer::set_material(const Ref<Material>& material)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.Renderer::set_material(OrvanEngine.Material)"};
    ic(this, material.Get());
}

Ref<Material> Renderer::get_sharedMaterial() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Renderer::get_sharedMaterial()"};
    return WrapperAs<Material>(ic(this));
}

void Renderer::set_sharedMaterial(const Ref<Material>& material)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.Renderer::set_sharedMaterial(OrvanEngine.Material)"};
    ic(this, material.Get());
}

Ref<Array<Ref<Material>>> Renderer::get_sharedMaterials() const
{
    static InternalCall<Ref<Array<Ref<Material>>>(const ScriptObject*)> ic{"OrvanEngine.Renderer::get_sharedMaterials()"};
    // Arrays arrive already typed, so no WrapperAs step is needed, unlike for a single material.
    return ic(this);
}

void Renderer::set_materials(const Ref<Array<Ref<Material>>>& materials)
{
    static InternalCall<void(const ScriptObject*, const Array<Ref<Material>>*)> ic{"OrvanEngine.Renderer::set_materials(OrvanEngine.Material[])"};
    // No null test is made in this wrapper. A caller that wants no materials should pass an empty
    // array, not a null one.
    ic(this, materials.Get());
}

void Renderer::set_sharedMaterials(const Ref<Array<Ref<Material>>>& materials)
{
    static InternalCall<void(const ScriptObject*, const Array<Ref<Material>>*)> ic{"OrvanEngine.Renderer::set_sharedMaterials(OrvanEngine.Material[])"};
    ic(this, materials.Get());
}

int32_t Renderer::get_lightmapIndex() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.Renderer::get_lightmapIndex()"};
    return ic(this);
}

void Renderer::set_lightmapIndex(int32_t index)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{"OrvanEngine.Renderer::set_lightmapIndex(System.Int32)"};
    // The index is passed on unchecked. Both 65535 and -2 end up stored as -1, so a caller that
    // computes indices should check the range itself or read the value back.
    ic(this, index);
}

Vector4 Renderer::get_lightmapScaleOffset() const
{
    static InternalCall<void(const ScriptObject*, Vector4*)> ic{"OrvanEngine.Renderer::INTERNAL_get_lightmapScaleOffset(OrvanEngine.Vector4&)"};
    Vector4 out{};
    ic(this, &out);
    return out;
}

Vector4 Renderer::get_realtimeLightmapScaleOffset() const
{
    static InternalCall<void(const ScriptObject*, Vector4*)> ic{"OrvanEngine.Renderer::INTERNAL_get_realtimeLightmapScaleOffset(OrvanEngine.Vector4&)"};
    Vector4 out{};
    ic(this, &out);
    return out;
}

Ref<String> Renderer::get_sortingLayerName() const
{
    static InternalCall<Ref<String>(const ScriptObject*)> ic{"OrvanEngine.Renderer::get_sortingLayerName()"};
    return ic(this);
}

void Renderer::set_sortingLayerName(const Ref<String>& name)
{
    static InternalCall<void(const ScriptObject*, const String*)> ic{"OrvanEngine.Renderer::set_sortingLayerName(System.String)"};
    // This class has a getter for the layer's ID but no setter, so the layer is chosen by name.
    ic(this, name.Get());
}

int32_t Renderer::get_sortingLayerID() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.Renderer::get_sortingLayerID()"};
    return ic(this);
}

int32_t Renderer::get_sortingOrder() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.Renderer::get_sortingOrder()"};
    return ic(this);
}

void Renderer::set_sortingOrder(int32_t order)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{"OrvanEngine.Renderer::set_sortingOrder(System.Int32)"};
    // All 32 bits are passed on and the narrowing happens on storage, so orders are kept intact
    // only from -32768 to 32767. Beyond that the sign can flip: 40000 reads back as 40000 - 65536
    // = -25536, which reverses the intended order.
    ic(this, order);
}

Ref<Mesh> MeshRenderer::get_additionalVertexStreams() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.MeshRenderer::get_additionalVertexStreams()"};
    return WrapperAs<Mesh>(ic(this));
}

void MeshRenderer::set_additionalVertexStreams(const Ref<Mesh>& mesh)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.MeshRenderer::set_additionalVertexStreams(OrvanEngine.Mesh)"};
    ic(this, mesh.Get());
}

Ref<Array<Ref<Transform>>> SkinnedMeshRenderer::get_bones() const
{
    static InternalCall<Ref<Array<Ref<Transform>>>(const ScriptObject*)> ic{"OrvanEngine.SkinnedMeshRenderer::get_bones()"};
    // Since every bone has an entry, index i still means bone i after another bone is gone. Test
    // each entry before using it.
    return ic(this);
}

void SkinnedMeshRenderer::set_bones(const Ref<Array<Ref<Transform>>>& bones)
{
    static InternalCall<void(const ScriptObject*, const Array<Ref<Transform>>*)> ic{"OrvanEngine.SkinnedMeshRenderer::set_bones(OrvanEngine.Transform[])"};
    // Null is a valid argument here, unlike in set_materials, where it raises.
    ic(this, bones.Get());
}

SkinQuality SkinnedMeshRenderer::get_quality() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.SkinnedMeshRenderer::get_quality()"};
    // The cast does no checking. The enumerators are 0, 1, 2 and 4, so the values are not
    // consecutive and should not be used as a dense table index.
    return static_cast<SkinQuality>(ic(this));
}

void SkinnedMeshRenderer::set_quality(SkinQuality quality)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{"OrvanEngine.SkinnedMeshRenderer::set_quality(OrvanEngine.SkinQuality)"};
    ic(this, static_cast<int32_t>(quality));
}

Ref<Mesh> SkinnedMeshRenderer::get_sharedMesh() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.SkinnedMeshRenderer::get_sharedMesh()"};
    return WrapperAs<Mesh>(ic(this));
}

void SkinnedMeshRenderer::set_sharedMesh(const Ref<Mesh>& mesh)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.SkinnedMeshRenderer::set_sharedMesh(OrvanEngine.Mesh)"};
    ic(this, mesh.Get());
}

void SkinnedMeshRenderer::set_updateWhenOffscreen(bool value)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{"OrvanEngine.SkinnedMeshRenderer::set_updateWhenOffscreen(System.Boolean)"};
    ic(this, value);
}

Bounds SkinnedMeshRenderer::get_localBounds() const
{
    static InternalCall<void(const ScriptObject*, Bounds*)> ic{"OrvanEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds(OrvanEngine.Bounds&)"};
    Bounds out{};
    ic(this, &out);
    return out;
}

void MeshFilter::set_mesh(const Ref<Mesh>& mesh)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.MeshFilter::set_mesh(OrvanEngine.Mesh)"};
    // set_mesh and set_sharedMesh have the same stated effect but are bound to different engine
    // functions, so each keeps its own signature.
    ic(this, mesh.Get());
}

Ref<Mesh> MeshFilter::get_sharedMesh() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.MeshFilter::get_sharedMesh()"};
    return WrapperAs<Mesh>(ic(this));
}

void MeshFilter::set_sharedMesh(const Ref<Mesh>& mesh)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.MeshFilter::set_sharedMesh(OrvanEngine.Mesh)"};
    ic(this, mesh.Get());
}

LightType Light::get_type() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.Light::get_type()"};
    return static_cast<LightType>(ic(this));
}

void Light::AddCommandBuffer(Rendering::LightEvent event, const Ref<Rendering::CommandBuffer>& buffer)
{
    static InternalCall<void(const ScriptObject*, int32_t, const Rendering::CommandBuffer*)> ic{
        "OrvanEngine.Light::AddCommandBuffer(OrvanEngine.Rendering.LightEvent,OrvanEngine.Rendering.CommandBuffer)"};
    // The event can be cast because the header declares LightEvent with a fixed int32_t base, even
    // without its enumerators. The buffer crosses under its own type and not as a ScriptObject, in
    // line with the call's template arguments.
    ic(this, static_cast<int32_t>(event), buffer.Get());
}

// The three removal methods differ in how much they name: an event and a buffer here, an event
// alone in RemoveCommandBuffers, and nothing in RemoveAllCommandBuffers.
void Light::RemoveCommandBuffer(Rendering::LightEvent event, const Ref<Rendering::CommandBuffer>& buffer)
{
    static InternalCall<void(const ScriptObject*, int32_t, const Rendering::CommandBuffer*)> ic{
        "OrvanEngine.Light::RemoveCommandBuffer(OrvanEngine.Rendering.LightEvent,OrvanEngine.Rendering.CommandBuffer)"};
    ic(this, static_cast<int32_t>(event), buffer.Get());
}

void Light::RemoveCommandBuffers(Rendering::LightEvent event)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{"OrvanEngine.Light::RemoveCommandBuffers(OrvanEngine.Rendering.LightEvent)"};
    ic(this, static_cast<int32_t>(event));
}

void Light::RemoveAllCommandBuffers()
{
    static InternalCall<void(const ScriptObject*)> ic{"OrvanEngine.Light::RemoveAllCommandBuffers()"};
    ic(this);
}

int32_t Light::get_commandBufferCount() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.Light::get_commandBufferCount()"};
    return ic(this);
}

void Light::set_color(const Color& value)
{
    static InternalCall<void(const ScriptObject*, const Color*)> ic{"OrvanEngine.Light::INTERNAL_set_color(OrvanEngine.Color&)"};
    // The engine is given the address of a local copy, so its pointer never refers to the caller's
    // own colour. The pointer is good only until this method returns.
    const Color copy = value;
    ic(this, &copy);
}

void Light::set_intensity(float value)
{
    static InternalCall<void(const ScriptObject*, float)> ic{"OrvanEngine.Light::set_intensity(System.Single)"};
    // Passed on as given; the clamp applies on storage, so 12 reads as 8 and -1 as 0 to the
    // engine.
    ic(this, value);
}

void RenderSettings::set_fog(bool value)
{
    static InternalCall<void(bool)> ic{"OrvanEngine.RenderSettings::set_fog(System.Boolean)"};
    // The render settings functions are static and pass no object, because the engine picks the
    // active scene's settings itself.
    ic(value);
}

FogMode RenderSettings::get_fogMode()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.RenderSettings::get_fogMode()"};
    // FogMode starts at 1, so the zero answered when no scene has settings matches no enumerator.
    // A switch over the result needs a default branch.
    return static_cast<FogMode>(ic());
}

Color RenderSettings::get_fogColor()
{
    static InternalCall<void(Color*)> ic{"OrvanEngine.RenderSettings::INTERNAL_get_fogColor(OrvanEngine.Color&)"};
    Color out{};
    ic(&out);
    return out;
}

void RenderSettings::set_fogColor(const Color& value)
{
    static InternalCall<void(const Color*)> ic{"OrvanEngine.RenderSettings::INTERNAL_set_fogColor(OrvanEngine.Color&)"};
    const Color copy = value;
    ic(&copy);
}

float RenderSettings::get_fogDensity()
{
    static InternalCall<float()> ic{"OrvanEngine.RenderSettings::get_fogDensity()"};
    return ic();
}

float RenderSettings::get_fogStartDistance()
{
    static InternalCall<float()> ic{"OrvanEngine.RenderSettings::get_fogStartDistance()"};
    return ic();
}

float RenderSettings::get_fogEndDistance()
{
    static InternalCall<float()> ic{"OrvanEngine.RenderSettings::get_fogEndDistance()"};
    // Without settings the start and end distances are both 0, so code that divides by end minus
    // start must handle a zero range.
    return ic();
}

Color RenderSettings::get_ambientLight()
{
    static InternalCall<void(Color*)> ic{"OrvanEngine.RenderSettings::INTERNAL_get_ambientLight(OrvanEngine.Color&)"};
    Color out{};
    ic(&out);
    return out;
}

void RenderSettings::set_ambientLight(const Color& value)
{
    static InternalCall<void(const Color*)> ic{"OrvanEngine.RenderSettings::INTERNAL_set_ambientLight(OrvanEngine.Color&)"};
    // Copied for the same reason as in Light::set_color.
    const Color copy = value;
    ic(&copy);
}

void RenderSettings::set_ambientIntensity(float value)
{
    static InternalCall<void(float)> ic{"OrvanEngine.RenderSettings::set_ambientIntensity(System.Single)"};
    ic(value);
}

void RegisterRendererClasses(ScriptImageBuilder& img)
{
    // Each entry ties a C++ class to its script namespace and name, and Base repeats the C++
    // parent from the header, so a change of parent must be made in both places. Renderer is
    // entered before the classes that name it as their base.
    img.Class<Renderer>("OrvanEngine", "Renderer").Base<Component>();
    img.Class<MeshRenderer>("OrvanEngine", "MeshRenderer").Base<Renderer>();
    // The sealed flag describes the script class and is separate from C++ final: MeshFilter and
    // Light carry the flag although their C++ classes are not final.
    img.Class<SkinnedMeshRenderer>("OrvanEngine", "SkinnedMeshRenderer", kScriptClassSealed).Base<Renderer>();
    img.Class<MeshFilter>("OrvanEngine", "MeshFilter", kScriptClassSealed).Base<Component>();
    img.Class<RenderSettings>("OrvanEngine", "RenderSettings", kScriptClassSealed).Base<Object>();
    img.Class<Light>("OrvanEngine", "Light", kScriptClassSealed).Base<Behaviour>();
}
} // namespace OrvanEngine
