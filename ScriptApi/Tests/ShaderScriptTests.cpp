// Shaders and materials from script code: look-up by name and legacy name,
// materials made from a shader or another material, properties, keywords,
// global properties and the pass set for immediate draws.
#include <memory>
#include <vector>

#include "Runtime/Graphics/ComputeBuffer.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scripting/Bindings/ComputeBufferBindings.h"
#include "Runtime/Scripting/Bindings/ShaderBindings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/ComputeBuffer.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
// The tests lean on these details: one pass, so 0 is the only valid index; a `_Color` default of
// (1, 0.5, 0.25, 1); `_Gloss` as a float; and two texture slots, `_MainTex` and `_Detail`.
const char kUnlitColor[] = R"(Shader "Unlit/Color" {
Properties { _Color ("Color", Color) = (1, 0.5, 0.25, 1) _Gloss ("Gloss", Float) = 0.5 _MainTex ("Base", 2D) = "white" {} _Detail ("Detail", 2D) = "gray" {} }
SubShader { Pass { Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })";

// Gets the script object that stands for a native one, so a test can make the native object itself
// and then work on it through the script API.
template <class T>
Ref<T> WrapperOfNative(::Object* native)
{
    return GetScriptingObjectFor(native).As<T>();
}

// Gives each test a test device, one shader and a `ScriptMapper` that lists it, which is where
// `Shader::Find` gets its answer.
struct ScriptShaders : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        // Classes and bindings are registered once per process; the device, shader and mapper
        // below are made anew for each test.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            InitializeShadersModuleClasses();
            RegisterShaderBindings();
            RegisterMaterialBindings();
        }
        // Made before the shader and released last in `TearDown`, so a device exists for as long
        // as the shader does.
        m_Device = std::make_unique<ShaderTestDevice>();
        m_Shader = CreateObjectFromCode<::Shader>();
        m_Shader->SetScript(core::string(kUnlitColor));
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        m_Mapper->AddShader(m_Shader, "Unlit/Color");
        // From here on a look-up by name reaches this test's shader.
        SetManager(kScriptMapper, m_Mapper);
    }
    void TearDown() override
    {
        // The base class destroys leftover game objects first, while the shader, mapper and device
        // they might use still exist.
        ScriptWorld::TearDown();
        // Emptied before the mapper is destroyed, so the manager slot never holds a dead object.
        SetManager(kScriptMapper, nullptr);
        ::DestroyObject(m_Mapper);
        ::DestroyObject(m_Shader);
        m_Device.reset();
    }
    // Counts the native materials now loaded, so that a test can tell whether a failed
    // construction left one behind.
    static size_t MaterialCount()
    {
        dynamic_array<::Object*> found;
        FindLoadedObjectsOfClass(ClassID(Material), found);
        return found.size();
    }

    std::unique_ptr<ShaderTestDevice> m_Device;
    ::Shader* m_Shader = nullptr;
    ScriptMapper* m_Mapper = nullptr;
};

TEST_F(ScriptShaders, FindAnswersTheNamedShaderOrNull)
{
    Ref<Shader> shader = Shader::Find("Unlit/Color");
    ASSERT_TRUE(shader);
    // The wrapper must point to the fixture's own native shader, not to a copy.
    EXPECT_EQ(shader->GetCachedPtr(), m_Shader);
    EXPECT_TRUE(shader->get_isSupported());
    EXPECT_EQ(shader->get_disableBatching(), 0);
    EXPECT_FALSE(Shader::Find("Unlit/Nothing"));
    // Script and engine must get the same ID for a name, as other tests here set a property
    // through one and read it through the other.
    EXPECT_EQ(Shader::PropertyToID("_Color"), FastPropertyName::GetOrCreate("_Color"));
}

TEST_F(ScriptShaders, MaterialsAreMadeFromALiveShaderOrSourceOnly)
{
    Ref<Material> m = New<Material>(Shader::Find("Unlit/Color"));
    // A new material takes its shader's name.
    EXPECT_EQ(Name(m), "Unlit/Color");
    EXPECT_EQ(m->get_shader()->GetCachedPtr(), m_Shader);
    EXPECT_EQ(m->get_passCount(), 1);
    EXPECT_EQ(m->GetColor("_Color"), Color(1, 0.5f, 0.25f, 1)) << "the shader's default";
    m->SetColor("_Color", Color(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(m->get_color(), Color(0.25f, 0.5f, 0.75f, 1));
    EXPECT_TRUE(m->HasProperty("_Gloss"));
    EXPECT_FALSE(m->HasProperty("_Missing"));

    // Made after the colour was changed, so it has to carry the changed value and not the shader's
    // default.
    Ref<Material> copy = New<Material>(m);
    EXPECT_EQ(Name(copy), "Unlit/Color");
    EXPECT_EQ(copy->get_color(), Color(0.25f, 0.5f, 0.75f, 1));
    copy->SetColor("_Color", Color(1, 1, 1, 1));
    EXPECT_EQ(m->get_color(), Color(0.25f, 0.5f, 0.75f, 1)) << "the copy has its own values";
    // Copies the other way: `m` held (0.25, 0.5, 0.75, 1) and takes the copy's white.
    m->CopyPropertiesFromMaterial(copy);
    EXPECT_EQ(m->get_color(), Color(1, 1, 1, 1));

    // Taken before the two failing constructions. An equal count afterwards shows that the null
    // argument raised before a native material was left behind.
    const size_t before = MaterialCount();
    EXPECT_THROW(New<Material>(Ref<Shader>()), NullReferenceException);
    EXPECT_THROW(New<Material>(Ref<Material>()), NullReferenceException);
    EXPECT_EQ(MaterialCount(), before) << "nothing made for a null shader or source";
    {
        LogCapture log;
        // Unlike the constructor, this logs a message for a null source and raises nothing. The
        // colour checked after the block shows that the material keeps its values.
        m->CopyPropertiesFromMaterial(nullptr);
        EXPECT_TRUE(log.ExpectMessages({"Trying to copy properties from null material."}));
    }
    EXPECT_EQ(m->get_color(), Color(1, 1, 1, 1));
    // A null shader is accepted, and the getter then answers null too.
    m->set_shader(nullptr);
    EXPECT_FALSE(m->get_shader());
    Object::DestroyImmediate(m);
    Object::DestroyImmediate(copy);
}

TEST_F(ScriptShaders, TexturePropertiesHoldTheTextureAndNullClearsThem)
{
    // Done in this test because it makes a native `Texture2D`, which the fixture's set-up does not
    // provide for.
    InitializeGraphicsModuleClasses();
    ::Texture2D* native = CreateObjectFromCode<::Texture2D>();
    Ref<Texture> texture = WrapperOfNative<Texture>(native);
    ASSERT_TRUE(texture);
    Ref<Material> m = New<Material>(Shader::Find("Unlit/Color"));
    EXPECT_TRUE(m->GetTexture("_Detail").IsNullReference()) << "no texture yet";
    // A name the shader does not declare reads as a null reference, just like a declared slot with
    // nothing in it.
    EXPECT_TRUE(m->GetTexture("_Undeclared").IsNullReference());
    m->SetTexture("_Detail", texture);
    EXPECT_EQ(m->GetTexture("_Detail").Get(), texture.Get()) << "the one wrapper of the native texture";
    // The look-up by ID must reach the same slot as the one by name.
    EXPECT_EQ(m->GetTexture(Shader::PropertyToID("_Detail")).Get(), texture.Get());
    // The main texture is the `_MainTex` property, so each way of reading must give the same
    // wrapper.
    m->set_mainTexture(texture);
    EXPECT_EQ(m->GetTexture("_MainTex").Get(), texture.Get());
    EXPECT_EQ(m->get_mainTexture().Get(), texture.Get());
    m->SetTexture("_Detail", nullptr);
    EXPECT_TRUE(m->GetTexture("_Detail").IsNullReference());
    // A texture destroyed meanwhile reads back as no texture.
    Object::DestroyImmediate(texture);
    EXPECT_FALSE(m->get_mainTexture());
    Object::DestroyImmediate(m);
}

TEST_F(ScriptShaders, ABufferPropertyNamesTheComputeBuffersDeviceBufferOrNone)
{
    // Only this test uses compute buffers, so their bindings are registered here and not in the
    // fixture.
    RegisterComputeBufferBindings();
    Ref<Material> m = New<Material>(Shader::Find("Unlit/Color"));
    Ref<ComputeBuffer> buffer = New<ComputeBuffer>(4, 16);
    ASSERT_NE(buffer->m_Ptr, nullptr) << "the test device makes compute buffers";
    const int deviceID = static_cast<::ComputeBuffer*>(buffer->m_Ptr)->GetDeviceID();
    // The ID must not be 0, since 0 is what the checks below take to mean that no buffer is bound.
    ASSERT_NE(deviceID, 0);
    const int32_t points = Shader::PropertyToID("_Points");
    // Answers -1 if the material has no such buffer property, 0 if the property is there with no
    // buffer, and otherwise the device ID. The sheet and the index are fetched on each call, so a
    // change made by `SetBuffer` cannot leave them stale.
    auto bound = [&] {
        const ShaderPropertySheet& sheet = static_cast<::Material*>(m.Get()->GetCachedNative())->GetProperties();
        const int index = sheet.FindPropertyIndex(points, ShaderPropertySheet::kBuffer);
        return index < 0 ? -1 : sheet.BufferAt(index);
    };
    m->SetBuffer("_Points", buffer);
    EXPECT_EQ(bound(), deviceID);
    m->SetBuffer("_Points", nullptr);
    // Expects 0 and not -1: setting null keeps the property and empties it.
    EXPECT_EQ(bound(), 0);
    // Bound again first, so that the 0 expected at the end cannot be left over from the null
    // above.
    m->SetBuffer("_Points", buffer);
    buffer->ReleaseBuffer();
    m->SetBuffer("_Points", buffer);
    EXPECT_EQ(bound(), 0) << "a released buffer binds none";
    Object::DestroyImmediate(m);
}

TEST_F(ScriptShaders, SortingLayerValuesComeFromTheTagManager)
{
    // Registered in this test, as the fixture covers only shaders and materials.
    RegisterSortingLayerBindings();
    // The tag manager here has only the default layer; its values are the tag manager's own tests'.
    EXPECT_EQ(static_cast<TagManager*>(GetManager(kTagManager))->GetSortingLayers().size(), 1u);
    EXPECT_EQ(SortingLayer::GetLayerValueFromID(0), 0);
    EXPECT_EQ(SortingLayer::GetLayerValueFromID(99), 0) << "an unknown layer";
}

TEST_F(ScriptShaders, KeywordsAreReplacedAndANullListClearsThem)
{
    Ref<Material> m = New<Material>(Shader::Find("Unlit/Color"));
    m->EnableKeyword("FOG_ON");
    m->EnableKeyword("RIM");
    // Must switch off this keyword alone, leaving "RIM" as the one entry.
    m->DisableKeyword("FOG_ON");
    Ref<Array<Ref<String>>> keywords = m->get_shaderKeywords();
    ASSERT_EQ(keywords->Length(), 1);
    EXPECT_EQ(ToUTF8((*keywords)[0]), "RIM");
    // Replaces the list and does not add to it: with "RIM" kept the length would be 3.
    m->set_shaderKeywords(Array<Ref<String>>::From({String::New("A"), String::New("B")}));
    EXPECT_EQ(m->get_shaderKeywords()->Length(), 2);
    m->set_shaderKeywords(nullptr);
    // After a null list the getter still returns an array, with length 0, and not a null
    // reference.
    EXPECT_EQ(m->get_shaderKeywords()->Length(), 0);
    Object::DestroyImmediate(m);
}

TEST_F(ScriptShaders, APassOutsideTheShaderIsRefusedAndKeepsThePassSetBefore)
{
    Ref<Material> m = New<Material>(Shader::Find("Unlit/Color"));
    ASSERT_TRUE(m->SetPass(0));
    // The pass state remembers which material was set last; the check after the loop compares with
    // this.
    EXPECT_EQ(GetScriptPassState().materialInstanceID, m->GetInstanceID());
    // A copy has the same name but its own instance ID, so the state can tell the two apart
    // although the message names "Unlit/Color" for both.
    Ref<Material> other = New<Material>(m);
    // The nearest values on either side of the only valid index, 0.
    for (int32_t pass : {-1, 1})
    {
        LogCapture log;
        EXPECT_FALSE(other->SetPass(pass));
        EXPECT_TRUE(log.ExpectMessages({"Trying to access pass " + std::to_string(pass) + ", but material 'Unlit/Color' subshader (0) has only 1 valid passes."}));
    }
    // Both refusals must leave `m` in the state, not `other`.
    EXPECT_EQ(GetScriptPassState().materialInstanceID, m->GetInstanceID());
    Object::DestroyImmediate(m);
    Object::DestroyImmediate(other);
}

TEST_F(ScriptShaders, ASoftVegetationPassIsSetOnlyWhenTheQualityLevelHasIt)
{
    ::Shader* native = CreateObjectFromCode<::Shader>();
    // The pass carries a `RequireOptions` tag, which makes setting it depend on the quality
    // settings.
    native->SetScript(core::string(R"(Shader "Tree" { SubShader { Pass { Tags { "RequireOptions" = "SoftVegetation" }
Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })"));
    Ref<Material> plain = New<Material>(Shader::Find("Unlit/Color"));
    Ref<Material> tree = New<Material>(WrapperOfNative<Shader>(native));
    // Puts a known material in the pass state, so that a refusal of `tree` can be seen by `plain`
    // staying there.
    ASSERT_TRUE(plain->SetPass(0));
    // No quality settings at all counts as soft vegetation off.
    EXPECT_FALSE(tree->SetPass(0));
    QualitySettings* quality = CreateObjectFromCode<QualitySettings>();
    SetManager(kQualitySettings, quality);
    // Off has to come before on. The first round expects `plain` still in the state, and the
    // second puts `tree` there; the other way round, the refused call would find `tree` already
    // set.
    for (bool soft : {false, true})
    {
        quality->EditCurrent().softVegetation = soft;
        EXPECT_EQ(tree->SetPass(0), soft);
        EXPECT_EQ(GetScriptPassState().materialInstanceID, (soft ? tree : plain)->GetInstanceID());
    }
    // The slot is emptied before the settings object is destroyed.
    SetManager(kQualitySettings, nullptr);
    ::DestroyObject(quality);
    Object::DestroyImmediate(plain);
    Object::DestroyImmediate(tree);
    ::DestroyObject(native);
}

TEST_F(ScriptShaders, AVariantCollectionWarmsUpOnce)
{
    auto* native = CreateObjectFromCode<::ShaderVariantCollection>();
    Ref<ShaderVariantCollection> variants = WrapperOfNative<ShaderVariantCollection>(native);
    EXPECT_FALSE(variants->get_isWarmedUp());
    variants->WarmUp();
    // Repeating the call has to be harmless: the collection still reports that it is warmed up.
    variants->WarmUp();
    EXPECT_TRUE(variants->get_isWarmedUp());
    ::DestroyObject(native);
}

TEST_F(ScriptShaders, GlobalPropertiesGoToTheGlobalSheet)
{
    Shader::SetGlobalFloat("_GlobalFade", 0.25f);
    Shader::SetGlobalColor("_GlobalTint", Color(0.5f, 0.25f, 1, 1));
    // Reads the engine's sheet directly, so the check does not depend on a script getter.
    const ShaderPropertySheet& sheet = GetGlobalPassContext()->properties;
    // The index is looked up by name and kind: the float is stored as `kFloat`, while the colour
    // below is a `kVector` of four floats. A negative index would mean that nothing was stored.
    const int fade = sheet.FindPropertyIndex(FastPropertyName::GetOrCreate("_GlobalFade"), ShaderPropertySheet::kFloat);
    ASSERT_GE(fade, 0);
    EXPECT_EQ(sheet.FloatPtrAt(fade)[0], 0.25f);
    const int tint = sheet.FindPropertyIndex(FastPropertyName::GetOrCreate("_GlobalTint"), ShaderPropertySheet::kVector);
    ASSERT_GE(tint, 0);
    // Element 1 is the second component, green, set to 0.25 above.
    EXPECT_EQ(sheet.FloatPtrAt(tint)[1], 0.25f);
    // A vector is the colour of the same four floats.
    Shader::SetGlobalVector("_GlobalTint", Vector4(1, 2, 3, 4));
    // Looked up afresh after the second write, so the check does not rely on the entry having kept
    // its place.
    const float* v = sheet.FloatPtrAt(sheet.FindPropertyIndex(FastPropertyName::GetOrCreate("_GlobalTint"), ShaderPropertySheet::kVector));
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{1, 2, 3, 4}));
}

TEST_F(ScriptShaders, VectorAndIntegerPropertiesAreColoursAndFloats)
{
    Ref<Material> m = New<Material>(Shader::Find("Unlit/Color"));
    m->SetVector("_Color", Vector4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(m->GetColor("_Color").Equals(Color(0.1f, 0.2f, 0.3f, 0.4f)));
    // The integer goes to a property declared as a float, so 3 has to read back as 3.0 from the
    // native material.
    m->SetInt("_Gloss", 3);
    ::Material& native = *static_cast<::Material*>(m->GetCachedPtr());
    EXPECT_EQ(native.GetFloat(FastPropertyName::GetOrCreate("_Gloss")), 3.0f);
    Object::DestroyImmediate(m);
}
} // namespace
} // namespace OrvanEngine::scripttest
