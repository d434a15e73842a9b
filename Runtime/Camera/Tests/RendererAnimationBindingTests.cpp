// The renderer bindings an animation module drives, through a recording registry standing in
// for the module: material slots, material properties (binding words, reads through the
// renderer's own sheet and its materials, writes into its own sheet, the emission hand-off),
// the receive-shadows switch and blend-shape weights.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/IEnlighten.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RendererAnimationBindings.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Camera/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The animation module's side: what registered, by class and binding type.
struct ModuleRegistry : IAnimationBindingRegistry
{
    // Keyed by class and binding type, so a second registration under the same pair replaces the
    // first. The pointers are borrowed: the registry never deletes a binding.
    std::map<std::pair<int32_t, int32_t>, IAnimationBinding*> bindings;
    void RegisterBinding(int32_t classID, int32_t type, IAnimationBinding* binding) override { bindings[{classID, type}] = binding; }
    // Erasing a pair that is not in the map does nothing, so unregistering twice is harmless to
    // the registry.
    void UnregisterBinding(int32_t classID, int32_t type) override { bindings.erase({classID, type}); }
};

// Stands in for the global illumination side and records each emissive colour it is handed. The
// other callbacks do nothing.
struct EmissionListener : IEnlighten
{
    std::vector<std::vector<float>> colours;
    bool UpdateRendererEmissive(Renderer*, const float c[4]) override
    {
        // The four floats are copied out, as the array belongs to the caller and the test looks at
        // the values after the call has returned.
        colours.push_back({c[0], c[1], c[2], c[3]});
        return true;
    }
    bool QueueRendererAlbedoUpdate(int32_t) override { return false; }
    void SceneLightingDataAdded(int32_t) override {}
    void LightingDataChanged(const std::string&) override {}
    void QueueAllAlbedoUpdates() override {}
};

// Each test gets its own device and registry with all renderer bindings registered. Objects made
// through the helpers are kept in two lists and destroyed in TearDown, so tests use them by
// reference and free nothing themselves.
class AnimatedRenderer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registry has to be in place before the three Register calls: without one they
        // register nothing, as the first test shows.
        SetAnimationBindingRegistry(&registry);
        RegisterRendererAnimationBindings();
        RegisterBlendshapeBinding();
        RegisterSpriteRendererBinding();
    }
    void TearDown() override
    {
        // Unregistering comes before the registry pointer is cleared, since the bindings are taken
        // out through that pointer. The pointer must then be cleared because the registry is a
        // member and ends with the fixture.
        UnregisterSpriteRendererBinding();
        UnregisterBlendshapeBinding();
        UnregisterRendererAnimationBindings();
        SetAnimationBindingRegistry(nullptr);
        // Game objects go first, so that no renderer is left using a mesh, material or sprite when
        // the assets are destroyed.
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        for (Object* o : assets)
            DestroyObject(o);
        // Handles the scene refreshes that creating and destroying renderers left queued, so none
        // carries over into the next test.
        Renderer::ProcessPendingSceneRefreshes(true);
    }
    // The component name and T must match: the object is built from the name, and the result is
    // then looked up by type and dereferenced.
    template <class T>
    T& NewRenderer(const char* component)
    {
        const char* const components[] = {"Transform", component, nullptr};
        GameObject* go = CreateGameObjectWithComponents("animated", components);
        objects.push_back(go);
        return *go->QueryComponent<T>();
    }
    // Makes a material whose property defaults are the numbers the tests expect to read back:
    // colour (0.1, 0.2, 0.3, 0.4), glossiness 0.5 and a black emission with alpha 1.
    Material& NewMaterial()
    {
        LogCapture quiet;   // the test shader has no programs for this device
        Shader* shader = CreateObjectFromCode<Shader>();
        shader->SetScript(core::string(R"(Shader "Test/Animated" { Properties { _Color ("C", Color) = (0.1, 0.2, 0.3, 0.4)
_Glossiness ("G", Float) = 0.5 _EmissionColor ("E", Color) = (0, 0, 0, 1) }
SubShader { Pass { Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })"));
        Material* m = Material::CreateMaterial(shader, 0);
        // TearDown walks the list from the front, so pushing the material before its shader
        // destroys them in that order.
        assets.push_back(m);
        assets.push_back(shader);
        return *m;
    }
    const IAnimationBinding& Binding(int32_t classID, int32_t type)
    {
        auto it = registry.bindings.find({classID, type});
        EXPECT_NE(it, registry.bindings.end()) << classID << "/" << type;
        return *it->second;
    }
    // Generated and bound as the module does; the bound curve on target.
    bool Bind(const IAnimationBinding& b, Object& target, const std::string& path, bool reference, AnimationBoundCurve& out, int32_t* type = nullptr)
    {
        AnimationGenericBinding generic;
        // False means only that the path was refused. A path that is accepted but finds nothing on
        // the target still returns true, so callers that care must look at the type BindValue
        // reported.
        if (!b.GenerateBinding(path, reference, generic))
            return false;
        uint32_t value = 0;
        const int32_t t = b.BindValue(target, generic, value);
        if (type)
            *type = t;
        // The curve keeps a plain pointer to the target, so it may be used only while that
        // renderer is alive.
        out = AnimationBoundCurve{value, &target, reference};
        return true;
    }

    ShaderTestDevice device;
    ModuleRegistry registry;
    std::vector<GameObject*> objects;
    std::vector<Object*> assets;
};
} // namespace

TEST_F(AnimatedRenderer, RegisterOnlyWithAModuleAndLeaveAtCleanUp)
{
    // Three bindings belong to class 25 and one each to 137 and 212. The count together with the
    // pairs below rules out extra registrations.
    EXPECT_EQ(registry.bindings.size(), 5u);
    for (auto [classID, type] : {std::pair{25, 21}, std::pair{25, 22}, std::pair{25, 26}, std::pair{137, 20}, std::pair{212, 23}})
        EXPECT_EQ(registry.bindings.count({classID, type}), 1u) << classID << "/" << type;
    UnregisterSpriteRendererBinding();
    UnregisterBlendshapeBinding();
    UnregisterRendererAnimationBindings();
    EXPECT_TRUE(registry.bindings.empty());
    // Registering with no registry must leave no binding behind, so the lookups below return null.
    // TearDown later unregisters in this same state.
    SetAnimationBindingRegistry(nullptr);
    RegisterRendererAnimationBindings();
    RegisterBlendshapeBinding();
    RegisterSpriteRendererBinding();
    EXPECT_EQ(GetRendererAnimationBinding(kRendererMaterialPropertyBindingType), nullptr);
    EXPECT_EQ(GetRendererAnimationBinding(kBlendShapeAnimationBindingType), nullptr);
    EXPECT_EQ(GetRendererAnimationBinding(kSpriteRendererBindingType), nullptr);
}

// A binding word holds the name's hash in its low 28 bits and the component, 0 to 3, in bits 28
// and 29. Bit 30 marks the colour letters r, g, b, a as against x, y, z, w, and bit 31 marks a
// plain float. So "_Color.a" is hash | 3 << 28 | 1 << 30, and "_Color.w" is the same without bit
// 30.
TEST_F(AnimatedRenderer, MaterialPropertyAttributesMakeBindingWords)
{
    const IAnimationBinding& b = Binding(25, kRendererMaterialPropertyBindingType);
    const uint32_t hash = FastPropertyName::NameHash("_Color");
    const struct
    {
        const char* path;
        bool reference, ok;
        uint32_t word;
    } cases[] = {
        {"material._Color.a", false, true, hash | (3u << 28) | (1u << 30)},
        {"material._Color.w", false, true, hash | (3u << 28)},
        {"material._Color.g", false, true, hash | (1u << 28) | (1u << 30)},
        {"material._Color.z", false, true, hash | (2u << 28)},
        {"material._Glossiness", false, true, FastPropertyName::NameHash("_Glossiness") | (1u << 31)},
        {"material._Color.q", false, false, 0},
        {"material._Color.ab", false, false, 0},
        {"material._Color.", false, false, 0},
        {"material._Color.a", true, false, 0},
        {"materials._Color.a", false, false, 0},
    };
    for (const auto& c : cases)
    {
        // The refused cases are an unknown letter, two letters, no letter after the dot, an
        // object-reference curve and a wrong prefix. For these only the return value is checked,
        // not what is in out.
        AnimationGenericBinding out;
        ASSERT_EQ(b.GenerateBinding(c.path, c.reference, out), c.ok) << c.path;
        if (c.ok)
        {
            EXPECT_EQ(out.hash, c.word) << c.path;
        }
    }
    // Binding turns the hash into the property id and keeps the top bits; an unknown name binds none.
    MeshRenderer& r = NewRenderer<MeshRenderer>("MeshRenderer");
    AnimationBoundCurve curve;
    int32_t type = 0;
    ASSERT_TRUE(Bind(b, r, "material._Color.a", false, curve, &type));
    EXPECT_EQ(type, kAnimationValueFloat);
    EXPECT_EQ(curve.hash, uint32_t(FastPropertyName::GetOrCreate("_Color")) | (3u << 28) | (1u << 30));
    // The word is built by hand, with the float flag in bit 31. The name has no property id, so
    // the low 28 bits come back all ones while the flag survives.
    AnimationGenericBinding unknown{FastPropertyName::NameHash("_NoSuchPropertyAnywhere") | (1u << 31), false};
    uint32_t word = 0;
    b.BindValue(r, unknown, word);
    EXPECT_EQ(word, 0x0FFFFFFFu | (1u << 31));
}

TEST_F(AnimatedRenderer, MaterialValuesReadThroughTheOwnSheetAndMaterialsAndWriteOnlyTheOwnSheet)
{
    const IAnimationBinding& b = Binding(25, kRendererMaterialPropertyBindingType);
    MeshRenderer& r = NewRenderer<MeshRenderer>("MeshRenderer");
    Material& m = NewMaterial();
    r.SetMaterialCount(1);
    r.SetMaterial(0, m.GetInstanceID());
    AnimationBoundCurve green, blue, gloss, missing;
    ASSERT_TRUE(Bind(b, r, "material._Color.g", false, green));
    ASSERT_TRUE(Bind(b, r, "material._Color.z", false, blue));
    ASSERT_TRUE(Bind(b, r, "material._Glossiness", false, gloss));
    // A property the material lacks still binds without complaint; it simply reads as 0 below.
    ASSERT_TRUE(Bind(b, r, "material._NotOnTheMaterial", false, missing));
    // Nothing has been written to the renderer yet, so these values come from the material:
    // component 1 of (0.1, 0.2, 0.3, 0.4) is 0.2.
    EXPECT_FLOAT_EQ(b.GetFloatValue(green), 0.2f);
    EXPECT_FLOAT_EQ(b.GetFloatValue(gloss), 0.5f);
    EXPECT_EQ(b.GetFloatValue(missing), 0.0f);

    // A node built before the write keeps the sheet it holds.
    ShaderPropertySheet& first = r.GetPropertiesForWrite();
    // The extra reference plays the part of a render node holding the sheet. With the sheet
    // shared, the next write has to go to a new one, which is why first stays empty.
    first.AddRef();
    b.SetFloatValue(blue, 0.9f);
    b.SetFloatValue(gloss, 0.25f);
    EXPECT_NE(r.GetPropertySheet(), &first);
    EXPECT_EQ(first.Count(), 0);
    // Released only after the checks above, because the renderer has moved to another sheet and
    // this reference keeps the old one alive.
    first.Release();
    const ShaderPropertySheet& own = *r.GetPropertySheet();
    const int colour = own.FindPropertyIndex(FastPropertyName::GetOrCreate("_Color"), ShaderPropertySheet::kVector);
    ASSERT_GE(colour, 0);
    // Writing one component stores the whole vector, so the others must be filled from the
    // material first. Only z was animated, to 0.9; x and w keep the material's 0.1 and 0.4 instead
    // of turning into 0.
    const Vector4f v = own.GetVectorAt(colour);
    EXPECT_FLOAT_EQ(v.x, 0.1f);
    EXPECT_FLOAT_EQ(v.z, 0.9f);
    EXPECT_FLOAT_EQ(v.w, 0.4f);
    EXPECT_FLOAT_EQ(b.GetFloatValue(blue), 0.9f);
    EXPECT_FLOAT_EQ(b.GetFloatValue(gloss), 0.25f);
    EXPECT_FLOAT_EQ(m.GetColor(FastPropertyName::GetOrCreate("_Color")).b, 0.3f) << "the material is not written";
}

TEST_F(AnimatedRenderer, OnlyTheEmissionsBlueComponentOfARealtimeLightmappedRendererReachesTheGI)
{
    EmissionListener gi;
    // The listener is a local object, so it has to be taken out again before the test returns.
    SetLightmapSettingsGIListener(&gi);
    const IAnimationBinding& b = Binding(25, kRendererMaterialPropertyBindingType);
    MeshRenderer& r = NewRenderer<MeshRenderer>("MeshRenderer");
    Material& m = NewMaterial();
    r.SetMaterialCount(1);
    r.SetMaterial(0, m.GetInstanceID());
    AnimationBoundCurve red, blue;
    ASSERT_TRUE(Bind(b, r, "material._EmissionColor.r", false, red));
    ASSERT_TRUE(Bind(b, r, "material._EmissionColor.b", false, blue));
    // The value is stored in the renderer's sheet, but with no real-time lightmap index set the
    // listener hears nothing.
    b.SetFloatValue(blue, 0.5f);
    EXPECT_TRUE(gi.colours.empty()) << "no real-time lightmap";
    // The second argument 1 selects the real-time lightmap; 0 would select the baked one.
    r.SetLightmapIndex(0, 1);
    // A red write is stored but not reported. A colour animated through several curves thus
    // reaches the listener once, when its blue curve is written.
    b.SetFloatValue(red, 0.75f);
    EXPECT_TRUE(gi.colours.empty());
    b.SetFloatValue(blue, 0.25f);
    ASSERT_EQ(gi.colours.size(), 1u);
    // The report carries the whole colour: red from the write just before, blue from this one, and
    // green 0 and alpha 1 from the material's default.
    EXPECT_EQ(gi.colours[0], (std::vector<float>{0.75f, 0, 0.25f, 1}));
    SetLightmapSettingsGIListener(nullptr);
}

TEST_F(AnimatedRenderer, MaterialSlotsPastTheListAreIgnoredAndReadNone)
{
    // Slot paths are parsed strictly: the curve must be an object reference, the prefix must
    // match, the bracket must close and the index may not be negative.
    const IAnimationBinding& b = Binding(25, kRendererMaterialSlotBindingType);
    AnimationGenericBinding out;
    EXPECT_FALSE(b.GenerateBinding("m_Materials.Array.data[1]", false, out)) << "only object-reference curves";
    EXPECT_FALSE(b.GenerateBinding("m_Materials.Array.data[1", true, out));
    EXPECT_FALSE(b.GenerateBinding("m_Other.Array.data[1]", true, out));
    EXPECT_FALSE(b.GenerateBinding("m_Materials.Array.data[-1]", true, out));
    MeshRenderer& r = NewRenderer<MeshRenderer>("MeshRenderer");
    Material& a = NewMaterial();
    Material& c = NewMaterial();
    r.SetMaterialCount(1);
    r.SetMaterial(0, a.GetInstanceID());
    AnimationBoundCurve first, second;
    int32_t type = 0;
    ASSERT_TRUE(Bind(b, r, "m_Materials.Array.data[0]", true, first, &type));
    EXPECT_EQ(type, 21);
    // Binding does not compare the slot with the material count, so slot 1 of a one-slot list
    // still binds. The check comes with each read and write.
    ASSERT_TRUE(Bind(b, r, "m_Materials.Array.data[1]", true, second));
    EXPECT_EQ(b.GetPPtrValue(first), a.GetInstanceID());
    // Writing past the end neither grows the list nor reports an error, and reading there gives id
    // 0.
    b.SetPPtrValue(second, c.GetInstanceID());
    EXPECT_EQ(r.GetMaterialCount(), 1);
    EXPECT_EQ(b.GetPPtrValue(second), 0);
    b.SetPPtrValue(first, c.GetInstanceID());
    EXPECT_EQ(r.GetMaterialID(0), c.GetInstanceID());
}

TEST_F(AnimatedRenderer, ReceiveShadowsIsSetBeyondAThousandthEitherWay)
{
    const IAnimationBinding& b = Binding(25, kRendererReceiveShadowsBindingType);
    MeshRenderer& r = NewRenderer<MeshRenderer>("MeshRenderer");
    AnimationBoundCurve curve;
    int32_t type = 0;
    ASSERT_TRUE(Bind(b, r, "m_ReceiveShadows", false, curve, &type));
    EXPECT_EQ(type, kAnimationValueBool);
    EXPECT_EQ(b.GetFloatValue(curve), 1.0f);
    // The switch is on when the value's distance from 0 exceeds 0.001, whatever its sign: -0.002
    // turns it on and 0.0005 turns it off. Reading gives back 1 or 0, not the number written.
    for (auto [value, on] : {std::pair{0.0005f, false}, std::pair{0.002f, true}, std::pair{-0.0005f, false}, std::pair{-0.002f, true}})
    {
        b.SetFloatValue(curve, value);
        EXPECT_EQ(r.GetReceiveShadows(), on) << value;
        EXPECT_EQ(b.GetFloatValue(curve), on ? 1.0f : 0.0f);
    }
    AnimationGenericBinding out;
    EXPECT_FALSE(b.GenerateBinding("m_CastShadows", false, out));
}

TEST_F(AnimatedRenderer, BlendShapeCurvesBindByChannelName)
{
    const IAnimationBinding& b = Binding(137, kBlendShapeAnimationBindingType);
    SkinnedMeshRenderer& r = NewRenderer<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    AnimationBoundCurve curve;
    // Succeeds although the renderer has no mesh, because Bind reports only whether the path was
    // accepted. The direct BindValue call below shows the type as unknown.
    EXPECT_TRUE(Bind(b, r, "blendShape.frown", false, curve));
    AnimationGenericBinding generic;
    ASSERT_TRUE(b.GenerateBinding("blendShape.frown", false, generic));
    uint32_t index = 99;
    EXPECT_EQ(b.BindValue(r, generic, index), kAnimationValueUnknown) << "no mesh";

    Mesh* mesh = CreateObjectFromCode<Mesh>();
    assets.push_back(mesh);
    const Vector3f v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(v, 3);
    BlendShapeData shapes;
    // The two shapes are built alike over a single blend-shape vertex, since the test depends on
    // channel names and weights and not on deformed positions.
    shapes.vertices = {BlendShapeVertex()};
    shapes.shapes = {MeshBlendShape{0, 1, false, false}, MeshBlendShape{0, 1, false, false}};
    for (const char* name : {"smile", "frown"})
    {
        MeshBlendShapeChannel c;
        c.name = name;
        // Curves carry a hash of the name, so the channel must be hashed with the same function or
        // "blendShape.frown" would find no channel.
        c.nameHash = AnimationPropertyHash(name);
        // Taken before the push, so the size is the new channel's own index: 0 for smile, 1 for
        // frown.
        c.frameIndex = static_cast<int32_t>(shapes.channels.size());
        c.frameCount = 1;
        shapes.channels.push_back(c);
        shapes.fullWeights.push_back(100);
    }
    mesh->SetBlendShapeData(shapes);
    r.SetMesh(mesh);
    ASSERT_EQ(b.BindValue(r, generic, index), kAnimationValueFloat);
    // The bound value is the channel's index in the mesh, replacing the 99 put there earlier.
    EXPECT_EQ(index, 1u);
    // Generating needs only the path, so a name that no channel has is accepted here and fails
    // only when it is bound to the mesh.
    ASSERT_TRUE(b.GenerateBinding("blendShape.grin", false, generic));
    EXPECT_EQ(b.BindValue(r, generic, index), kAnimationValueUnknown);
    AnimationGenericBinding reference;
    EXPECT_FALSE(b.GenerateBinding("blendShape.frown", true, reference));

    ASSERT_TRUE(Bind(b, r, "blendShape.frown", false, curve));
    b.SetFloatValue(curve, 30);
    EXPECT_EQ(r.GetBlendShapeWeight(1), 30);
    EXPECT_EQ(b.GetFloatValue(curve), 30);

    // The array index is translated to the channel's name. The mesh has two channels, so index 2
    // is past the end and gives an empty string, as does another array's path.
    EXPECT_EQ(b.SerializedPathToAttribute(r, "m_BlendShapeWeights.Array.data[1]"), "blendShape.frown");
    EXPECT_EQ(b.SerializedPathToAttribute(r, "m_BlendShapeWeights.Array.data[2]"), "");
    EXPECT_EQ(b.SerializedPathToAttribute(r, "m_Other.Array.data[0]"), "");
    // The way back takes the channel index from the hash field, where a bound curve keeps it, and
    // so needs no renderer.
    EXPECT_EQ(b.CurveAttributeToSerializedPath(AnimationGenericBinding{1, false}), "m_BlendShapeWeights.Array.data[1]");
}

TEST_F(AnimatedRenderer, ASpriteCurveBindsOnlyTheSpriteReferenceAndSwapsTheRenderersSprite)
{
    const IAnimationBinding& b = Binding(212, kSpriteRendererBindingType);
    const struct
    {
        const char* path;
        bool reference, ok;
    } cases[] = {{"m_Sprite", true, true}, {"m_Sprite", false, false}, {"m_Sprites", true, false}, {"m_Color", true, false}};
    for (const auto& c : cases)
    {
        // Starting from 7 and false shows that GenerateBinding really writes both fields when it
        // accepts a path.
        AnimationGenericBinding out{7, false};
        ASSERT_EQ(b.GenerateBinding(c.path, c.reference, out), c.ok) << c.path << " " << c.reference;
        if (c.ok)
        {
            EXPECT_TRUE(out.hash == 0 && out.isObjectReference) << c.path;
        }
    }
    // Starts at 9, so the 0 checked below must have been written by the call.
    uint32_t value = 9;
    EXPECT_EQ(b.GetValueType(AnimationGenericBinding{0, true}, value), 213);
    EXPECT_EQ(value, 0u);

    SpriteRenderer& r = NewRenderer<SpriteRenderer>("SpriteRenderer");
    Sprite* first = CreateObjectFromCode<Sprite>();
    Sprite* second = CreateObjectFromCode<Sprite>();
    assets.push_back(first);
    assets.push_back(second);
    r.SetSprite(first->GetInstanceID());
    AnimationBoundCurve curve;
    ASSERT_TRUE(Bind(b, r, "m_Sprite", true, curve));
    EXPECT_EQ(b.GetPPtrValue(curve), first->GetInstanceID());
    b.SetPPtrValue(curve, second->GetInstanceID());
    EXPECT_EQ(r.GetSpriteID(), second->GetInstanceID());
    EXPECT_EQ(r.GetCachedSprite(), second);
    // The renderer counts as a user of its sprite. Swapping has to release the old one and take
    // the new one, or a replaced sprite would look as if it were still in use.
    EXPECT_EQ(first->GetUserCount(), 0u);
    EXPECT_EQ(second->GetUserCount(), 1u);
    // A sprite curve has no number: the float write is ignored, the float read gives 0, and the
    // sprite stays as it was.
    b.SetFloatValue(curve, 1.0f);
    EXPECT_EQ(b.GetFloatValue(curve), 0.0f);
    EXPECT_EQ(r.GetSpriteID(), second->GetInstanceID());

    // Another renderer's curve reads none and changes nothing.
    MeshRenderer& other = NewRenderer<MeshRenderer>("MeshRenderer");
    // Built by hand, since the target is not a sprite renderer. The binding has to check the
    // target's type before using it, on reads as well as writes.
    const AnimationBoundCurve stray{0, &other, true};
    EXPECT_EQ(b.GetPPtrValue(stray), 0);
    b.SetPPtrValue(stray, first->GetInstanceID());
    EXPECT_EQ(r.GetSpriteID(), second->GetInstanceID());
}
