// Renderers, mesh filters and render settings from script code: material slots and
// the renderer's own instance, the masked flag setters, the 16-bit sorting order,
// the lightmap index range and the mesh handed from filter to renderer.
#include <memory>

#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderSettingsBindings.h"
#include "Runtime/Camera/RendererBindings.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererModule.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Scripting/Bindings/MeshBindings.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/ShaderBindings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
// A minimal shader for the test materials: one colour property and a single pass with empty
// programs.
const char kPlainShader[] = R"(Shader "Test/Plain" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
SubShader { Pass { Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })";

// Gives each test a shader, a game object with a MeshRenderer, and a place to collect materials
// for clean-up. Tests act through the script wrapper and check the stored state through Native().
struct ScriptRenderers : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        // Classes and bindings are registered once per process, while the objects below are made
        // anew for each test. The module classes come before the bindings built on them.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            InitializeGraphicsModuleClasses();
            InitializeShadersModuleClasses();
            InitializeCameraModuleClasses();
            RegisterShaderBindings();
            RegisterMaterialBindings();
            RegisterMeshBindings();
            RegisterRendererBindings();
            RegisterRenderSettingsBindings();
        }
        // The device is created before the shader and released after it, so the shader has a
        // device for its whole life.
        device = std::make_unique<ShaderTestDevice>();
        shader = CreateObjectFromCode<::Shader>();
        shader->SetScript(core::string(kPlainShader));
        go = New<GameObject>("Rock");
        renderer = go->AddComponent<MeshRenderer>();
        // A fatal failure in SetUp keeps the test body from running with a missing renderer.
        ASSERT_TRUE(renderer);
    }
    void TearDown() override
    {
        // The renderer goes before the materials in its slots, and the materials before the shader
        // they were made from.
        Object::DestroyImmediate(go);
        for (const Ref<Material>& m : made)
            Object::DestroyImmediate(m);
        ScriptWorld::TearDown();
        ::DestroyObject(shader);
        device.reset();
    }
    Ref<Material> NewMaterial(const char* name)
    {
        Ref<Material> m = New<Material>(GetScriptingObjectFor(shader).As<Shader>());
        m->set_name(name);
        // Remembered so that TearDown destroys it. A material obtained in another way has to be
        // added to the list by the test.
        made.push_back(m);
        return m;
    }
    ::Renderer& Native() const { return *static_cast<::Renderer*>(renderer->GetCachedNative()); }

    std::unique_ptr<ShaderTestDevice> device;
    ::Shader* shader = nullptr;
    Ref<GameObject> go;
    Ref<MeshRenderer> renderer;
    std::vector<Ref<Material>> made;
};
} // namespace

TEST_F(ScriptRenderers, MaterialSettersFillTheSlotsTheyName)
{
    const Ref<Material> a = NewMaterial("A"), b = NewMaterial("B"), c = NewMaterial("C"), d = NewMaterial("D");
    renderer->set_sharedMaterial(a);   // no slots yet: one is made
    EXPECT_EQ(Native().GetMaterialCount(), 1);
    // An empty entry still takes up a slot, so the renderer now has three.
    renderer->set_sharedMaterials(Array<Ref<Material>>::From({a, b, nullptr}));
    renderer->set_material(d);   // three slots kept, the first replaced
    const Ref<Array<Ref<Material>>> slots = renderer->get_sharedMaterials();
    ASSERT_EQ(slots->Length(), 3);
    EXPECT_EQ((*slots)[0].Get(), d.Get());
    EXPECT_EQ((*slots)[1].Get(), b.Get());
    EXPECT_TRUE(ReferenceEquals((*slots)[2], nullptr));
    EXPECT_EQ(renderer->get_sharedMaterial().Get(), d.Get());

    // An empty array removes the slots, and reading the shared material then gives null. A null
    // array is different: it raises.
    renderer->set_materials(New<Array<Ref<Material>>>(0));
    EXPECT_EQ(Native().GetMaterialCount(), 0);
    EXPECT_TRUE(ReferenceEquals(renderer->get_sharedMaterial(), nullptr));
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { renderer->set_sharedMaterials(nullptr); }), "material array is null");

    // A dead material fills its slot with none.
    Object::DestroyImmediate(c);
    renderer->set_sharedMaterials(Array<Ref<Material>>::From({c}));
    // The slot exists but names no object, which is instance ID 0.
    EXPECT_EQ(Native().GetMaterials()[0].GetInstanceID(), 0);
}

TEST_F(ScriptRenderers, TheOwnMaterialIsOneInstanceOfTheSharedOne)
{
    const Ref<Material> stone = NewMaterial("Stone");
    stone->set_color(Color(0.25f, 0.5f, 0.75f, 1.0f));
    renderer->set_sharedMaterial(stone);
    // The first read makes a copy of the shared material and puts it in the slot, so from then on
    // the shared getter returns the copy as well.
    const Ref<Material> own = renderer->get_material();
    // The copy is a new object that NewMaterial did not record, so it is added here for TearDown.
    made.push_back(own);
    ASSERT_TRUE(own);
    EXPECT_NE(own.Get(), stone.Get());
    EXPECT_EQ(ToUTF8(own->get_name()), "Stone (Instance)");
    EXPECT_EQ(own->get_color(), Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(renderer->get_material().Get(), own.Get());   // read again: the same copy
    EXPECT_EQ(renderer->get_sharedMaterial().Get(), own.Get());
    own->set_color(Color(1, 0, 0, 1));
    // Changing the copy must leave the original as it was, since other renderers may share it.
    EXPECT_EQ(stone->get_color(), Color(0.25f, 0.5f, 0.75f, 1.0f));
}

TEST_F(ScriptRenderers, SortingOrderIsSixteenBitsSignExtended)
{
    const struct
    {
        // Only the low 16 bits survive and are read as signed: 70000 - 65536 = 4464, 40000 - 65536
        // = -25536, and 65536 becomes 0.
        int32_t set, read;
    } cases[] = {{70000, 4464}, {-1, -1}, {40000, -25536}, {32767, 32767}, {65536, 0}};
    for (const auto& c : cases)
    {
        renderer->set_sortingOrder(c.set);
        EXPECT_EQ(renderer->get_sortingOrder(), c.read) << c.set;
    }
    EXPECT_EQ(ToUTF8(renderer->get_sortingLayerName()), "Default");
    EXPECT_EQ(renderer->get_sortingLayerID(), 0);
}

TEST_F(ScriptRenderers, FlagSettersKeepTheLowBitsAndLeaveTheOthers)
{
    renderer->set_receiveShadows(false);
    // Two bits are kept: 6 is binary 110, which leaves 2, and 5 is 101, which leaves 1. The bit
    // cut off must not reach a neighbouring flag, which is why receiving shadows is turned off
    // first and checked afterwards.
    renderer->set_shadowCastingMode(static_cast<Rendering::ShadowCastingMode>(6));
    EXPECT_EQ(Native().GetCastShadows(), 2);
    EXPECT_FALSE(Native().GetReceiveShadows());
    renderer->set_shadowCastingMode(static_cast<Rendering::ShadowCastingMode>(5));
    EXPECT_EQ(Native().GetCastShadows(), 1);
    renderer->set_lightProbeUsage(static_cast<Rendering::LightProbeUsage>(7));
    renderer->set_reflectionProbeUsage(static_cast<Rendering::ReflectionProbeUsage>(6));
    // 7 is cut to 3 and 6 to 2 in the same way. The shadow values are read again afterwards to
    // show that these setters left them alone.
    EXPECT_EQ(Native().GetLightProbeUsage(), 3);
    EXPECT_EQ(Native().GetReflectionProbeUsage(), 2);
    EXPECT_EQ(Native().GetCastShadows(), 1);
    EXPECT_FALSE(Native().GetReceiveShadows());
}

TEST_F(ScriptRenderers, LightmapIndexOutsideTheRangeIsRefusedWithTheMessage)
{
    renderer->set_lightmapIndex(3);
    EXPECT_EQ(renderer->get_lightmapIndex(), 3);
    // One value far above the limit, the limit itself, which is already refused, and a negative
    // one below -1.
    for (const int32_t bad : {70000, 65535, -2})
    {
        LogCapture log;
        renderer->set_lightmapIndex(bad);
        EXPECT_TRUE(log.ExpectMessages({"Lightmap index must be less than 65535"})) << bad;
        // A refused index does not leave the earlier 3 in place; the renderer ends up with -1.
        EXPECT_EQ(renderer->get_lightmapIndex(), -1) << bad;
        // Back to a valid index, so that the -1 in the next round comes from that refusal and not
        // from this one.
        renderer->set_lightmapIndex(3);
    }
    // Unlike -2, -1 is an accepted value, the same one a refused index leaves behind.
    renderer->set_lightmapIndex(-1);
    EXPECT_EQ(renderer->get_lightmapIndex(), -1);
    EXPECT_EQ(renderer->get_lightmapScaleOffset(), Vector4(1, 1, 0, 0));
}

TEST_F(ScriptRenderers, TheFilterHandsItsMeshToTheRendererBesideIt)
{
    const Ref<MeshFilter> filter = go->AddComponent<MeshFilter>();
    Ref<Mesh> mesh = New<Mesh>();
    mesh->set_vertices(Array<Vector3>::From({Vector3(-1, -2, 0), Vector3(1, 2, 0), Vector3(0, 0, 3)}));
    filter->set_sharedMesh(mesh);
    EXPECT_EQ(filter->get_sharedMesh().Get(), mesh.Get());
    // The filter passes the mesh on by itself: the renderer was never given one, yet its cached
    // mesh is the same object.
    EXPECT_EQ(static_cast<::MeshRenderer&>(Native()).GetCachedMesh()->GetInstanceID(), mesh->GetInstanceID());
    const Bounds b = renderer->get_bounds();   // world bounds of the mesh at the origin
    // The vertices span (-1, -2, 0) to (1, 2, 3), so the centre is (0, 0, 1.5) and the extents are
    // half the size, (1, 2, 1.5). The bounds follow from setting the vertices, with no separate
    // call.
    EXPECT_EQ(b.center, Vector3(0, 0, 1.5f));
    EXPECT_EQ(b.extents, Vector3(1, 2, 1.5f));
    // Setting null through the mesh property also clears what the shared property returns.
    filter->set_mesh(nullptr);
    EXPECT_TRUE(ReferenceEquals(filter->get_sharedMesh(), nullptr));
    // The mesh is an object of its own and does not go with the game object.
    Object::DestroyImmediate(mesh);
}

TEST_F(ScriptRenderers, ADestroyedRendererRaisesTheEmptyNullReference)
{
    Ref<MeshRenderer> held = renderer;
    Object::DestroyImmediate(renderer);
    // The script reference is still there but its native object is gone, so a setter and a getter
    // both raise, with no text.
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { held->set_sortingOrder(1); }), "");
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { (void)held->get_material(); }), "");
}

TEST_F(ScriptRenderers, RenderSettingsReadAndWriteTheActiveScenesSettings)
{
    EXPECT_EQ(RenderSettings::get_fogColor(), Color(0, 0, 0, 0));   // none: zero values
    ::RenderSettings* settings = CreateObjectFromCode<::RenderSettings>();
    // Installs the settings object as the current manager. The static script properties take no
    // target and reach it through this slot.
    SetManager(kRenderSettings, settings);
    RenderSettings::set_fogColor(Color(0.5f, 0.25f, 0.125f, 1));
    RenderSettings::set_ambientLight(Color(0.1f, 0.2f, 0.3f, 1));
    RenderSettings::set_fog(true);
    EXPECT_EQ(RenderSettings::get_fogColor(), Color(0.5f, 0.25f, 0.125f, 1));
    EXPECT_EQ(RenderSettings::get_ambientLight(), Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_TRUE(settings->GetFogEnabled());
    // The slot is emptied before the object is destroyed, so later readers get zero values and not
    // a freed pointer.
    SetManager(kRenderSettings, nullptr);
    ::DestroyObject(settings);
}
} // namespace OrvanEngine::scripttest

namespace OrvanEngine::scripttest
{
TEST_F(ScriptRenderers, LightsClampTheirIntensityAndTakeTheirColour)
{
    Ref<GameObject> lamp = New<GameObject>("Lamp");
    Ref<Light> light = lamp->AddComponent<Light>();
    ASSERT_TRUE(light);
    // Stored values are read from the native light, so the checks see what the setter wrote and
    // not what a getter might adjust.
    const ::Light& native = *static_cast<::Light*>(light->GetCachedNative());
    EXPECT_EQ(light->get_type(), static_cast<LightType>(native.GetLightData().m_Type));
    const struct
    {
        // Intensity is held between 0 and 8: 12 becomes 8, -1 becomes 0, and 2.5 passes unchanged.
        float set, stored;
    } cases[] = {{12.0f, 8.0f}, {-1.0f, 0.0f}, {2.5f, 2.5f}};
    for (const auto& c : cases)
    {
        light->set_intensity(c.set);
        EXPECT_EQ(native.GetLightData().m_Intensity, c.stored) << c.set;
    }
    light->set_color(Color(0.25f, 0.5f, 1.0f, 1.0f));
    EXPECT_EQ(native.GetLightData().m_Color.g, 0.5f);
    Object::DestroyImmediate(lamp);
}
} // namespace OrvanEngine::scripttest

namespace OrvanEngine::scripttest
{
namespace
{
// Bone lists and settings by renderer, as a skinning module keeps them on its components.
class TestSkinningModule : public ISkinnedMeshRendererModule
{
public:
    // The object argument is ignored throughout, so one set of values serves whichever renderer
    // asks. That is enough for a test with a single renderer.
    std::vector<InstanceID> bones;
    int32_t quality = 0;
    InstanceID mesh = 0;
    bool offscreen = false;
    std::vector<InstanceID> GetBones(::Object&) override { return bones; }
    void SetBones(::Object&, const std::vector<InstanceID>& b) override { bones = b; }
    int32_t GetQuality(::Object&) override { return quality; }
    void SetQuality(::Object&, int32_t q) override { quality = q; }
    InstanceID GetSharedMesh(::Object&) override { return mesh; }
    void SetSharedMesh(::Object&, InstanceID m) override { mesh = m; }
    void SetUpdateWhenOffscreen(::Object&, bool v) override { offscreen = v; }
    AABB GetLocalBounds(::Object&) override { return AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 0.5f, 0.5f)); }
};
} // namespace

TEST_F(ScriptRenderers, SkinnedRenderersPassBonesAndSettingsToTheSkinningModule)
{
    TestSkinningModule skinning;
    // The module is a local of this test, so the earlier one is kept and put back before the local
    // goes out of scope.
    ISkinnedMeshRendererModule* const previous = GetSkinnedMeshRendererModule();
    SetSkinnedMeshRendererModule(&skinning);
    ::Mesh* native = CreateObjectFromCode<::Mesh>();   // the renderer's stand-in native object
    Ref<SkinnedMeshRenderer> skinned = New<SkinnedMeshRenderer>();
    // The fake module ignores the object it is given, so a native mesh is enough to make the
    // wrapper count as alive.
    AttachScriptingWrapper(skinned.Get(), native);

    Ref<GameObject> hip = New<GameObject>("Hip"), knee = New<GameObject>("Knee");
    skinned->set_bones(Array<Ref<Transform>>::From({hip->get_transform(), nullptr, knee->get_transform()}));
    // Bones travel as instance IDs in their original order. A null bone becomes 0 and keeps its
    // place, since dropping it would shift the ones after it.
    EXPECT_EQ(skinning.bones, (std::vector<InstanceID>{hip->get_transform()->GetInstanceID(), 0, knee->get_transform()->GetInstanceID()}));
    Object::DestroyImmediate(knee);
    const Ref<Array<Ref<Transform>>> read = skinned->get_bones();
    // The length stays 3 although one bone is null and one is destroyed, because unresolved IDs
    // are read as null and not removed.
    ASSERT_EQ(read->Length(), 3);
    EXPECT_EQ((*read)[0].Get(), hip->get_transform().Get());
    EXPECT_TRUE(ReferenceEquals((*read)[1], nullptr));
    EXPECT_TRUE(ReferenceEquals((*read)[2], nullptr)) << "a bone that no longer exists reads null";
    // For bones a null array means an empty list; set_sharedMaterials raises in that case.
    skinned->set_bones(nullptr);
    EXPECT_TRUE(skinning.bones.empty());

    skinned->set_quality(SkinQuality::Bone2);
    EXPECT_EQ(skinned->get_quality(), SkinQuality::Bone2);
    Ref<Mesh> mesh = New<Mesh>();
    skinned->set_sharedMesh(mesh);
    EXPECT_EQ(skinned->get_sharedMesh().Get(), mesh.Get());
    skinned->set_updateWhenOffscreen(true);
    EXPECT_TRUE(skinning.offscreen);
    // The values come from the fixed box the module returns, showing that the wrapper hands on
    // centre and extents unchanged.
    EXPECT_EQ(skinned->get_localBounds().center, Vector3(1, 2, 3));
    EXPECT_EQ(skinned->get_localBounds().extents, Vector3(0.5f, 0.5f, 0.5f));

    SetSkinnedMeshRendererModule(previous);
    Object::DestroyImmediate(mesh);
    Object::DestroyImmediate(hip);
    ::DestroyObject(native);
}
} // namespace OrvanEngine::scripttest
