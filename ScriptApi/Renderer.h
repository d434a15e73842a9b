#pragma once
// OrvanEngine.Renderer, MeshRenderer and MeshFilter, and the static
// OrvanEngine.RenderSettings: what game code and the UI library change on the
// things that draw (materials, shadows, probes, sorting, lightmap placement) and
// on the active scene's fog and ambient light.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Vector4.h"

namespace OrvanEngine
{
class Material;
class Mesh;

namespace Rendering
{
enum class ShadowCastingMode : int32_t { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };
enum class LightProbeUsage : int32_t { Off = 0, BlendProbes = 1, UseProxyVolume = 2 };
enum class ReflectionProbeUsage : int32_t { Off = 0, BlendProbes = 1, BlendProbesAndSkybox = 2, Simple = 3 };
enum class LightEvent : int32_t;
class CommandBuffer;
} // namespace Rendering

enum class FogMode : int32_t { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
enum class LightType : int32_t { Spot = 0, Directional = 1, Point = 2, Area = 3 };

class Renderer : public Component
{
public:
    bool get_enabled() const;
    void set_enabled(bool value);
    bool get_isVisible() const;
    bool get_isPartOfStaticBatch() const;
    int32_t get_staticBatchIndex() const;
    void set_staticBatchRootTransform(const Ref<Transform>& root);
    // Grows the material list to index + 1 entries when shorter, then sets that entry's sub-mesh.
    void SetSubsetIndex(int32_t index, int32_t subSetIndexForMaterial);
    Matrix4x4 get_localToWorldMatrix() const;
    Bounds get_bounds() const;

    // Each keeps only the low two bits (or the truth) of its value.
    void set_shadowCastingMode(Rendering::ShadowCastingMode mode);
    void set_receiveShadows(bool value);
    void set_lightProbeUsage(Rendering::LightProbeUsage usage);
    void set_reflectionProbeUsage(Rendering::ReflectionProbeUsage usage);

    // The renderer's own copy of its first material, made on first read and named
    // after it with " (Instance)"; later reads answer the same copy.
    Ref<Material> get_material() const;
    // Slot 0 takes the material; an empty list gets one slot, a longer one keeps its length.
    void set_material(const Ref<Material>& material);
    Ref<Material> get_sharedMaterial() const;
    void set_sharedMaterial(const Ref<Material>& material);
    Ref<Array<Ref<Material>>> get_sharedMaterials() const;
    // One slot per element; a null array raises NullReferenceException "material array is null".
    void set_materials(const Ref<Array<Ref<Material>>>& materials);
    void set_sharedMaterials(const Ref<Array<Ref<Material>>>& materials);

    int32_t get_lightmapIndex() const;
    // -1 or 0..65534; anything else stores -1 and logs the range error.
    void set_lightmapIndex(int32_t index);
    Vector4 get_lightmapScaleOffset() const;
    Vector4 get_realtimeLightmapScaleOffset() const;

    Ref<String> get_sortingLayerName() const;
    void set_sortingLayerName(const Ref<String>& name);
    int32_t get_sortingLayerID() const;
    // Stored as a signed 16-bit value: 70000 reads back 4464.
    int32_t get_sortingOrder() const;
    void set_sortingOrder(int32_t order);
};

class MeshRenderer : public Renderer
{
public:
    Ref<Mesh> get_additionalVertexStreams() const;
    void set_additionalVertexStreams(const Ref<Mesh>& mesh);
};

enum class SkinQuality : int32_t { Auto = 0, Bone1 = 1, Bone2 = 2, Bone4 = 4 };

class SkinnedMeshRenderer final : public Renderer
{
public:
    // One entry per bone, null for a bone that no longer exists.
    Ref<Array<Ref<Transform>>> get_bones() const;
    // Null clears the list.
    void set_bones(const Ref<Array<Ref<Transform>>>& bones);
    SkinQuality get_quality() const;
    void set_quality(SkinQuality quality);
    Ref<Mesh> get_sharedMesh() const;
    void set_sharedMesh(const Ref<Mesh>& mesh);
    void set_updateWhenOffscreen(bool value);
    Bounds get_localBounds() const;
};

class MeshFilter : public Component
{
public:
    // Both store the mesh and hand it to the mesh renderer beside the filter.
    void set_mesh(const Ref<Mesh>& mesh);
    Ref<Mesh> get_sharedMesh() const;
    void set_sharedMesh(const Ref<Mesh>& mesh);
};

class Light : public Behaviour
{
public:
    LightType get_type() const;
    // As the camera's, at the light's shadow events.
    void AddCommandBuffer(Rendering::LightEvent event, const Ref<Rendering::CommandBuffer>& buffer);
    void RemoveCommandBuffer(Rendering::LightEvent event, const Ref<Rendering::CommandBuffer>& buffer);
    void RemoveCommandBuffers(Rendering::LightEvent event);
    void RemoveAllCommandBuffers();
    int32_t get_commandBufferCount() const;
    void set_color(const Color& value);
    // Stored clamped to 0..8.
    void set_intensity(float value);
};

// The active scene's render settings; getters answer zero values when no scene has any.
class RenderSettings final : public Object
{
public:
    static void set_fog(bool value);
    static FogMode get_fogMode();
    static Color get_fogColor();
    static void set_fogColor(const Color& value);
    static float get_fogDensity();
    static float get_fogStartDistance();
    static float get_fogEndDistance();
    static Color get_ambientLight();
    static void set_ambientLight(const Color& value);
    static void set_ambientIntensity(float value);
};

void RegisterRendererClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
