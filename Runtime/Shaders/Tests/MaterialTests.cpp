// Materials: properties through the sheet, keywords, queues and tags, the
// stored form, copy-on-write of the drawing state; shader look-up by name; grab passes.
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
    // Ends engine objects through DestroyObject instead of delete. A unique_ptr does not call its
    // deleter for a null pointer.
    struct Destroy
    {
        void operator()(Object* o) const { DestroyObject(o); }
    };
    template <class T>
    using ObjectPtr = std::unique_ptr<T, Destroy>;

    // Turns a property name into the integer handle by which the sheet and the saved maps are
    // keyed.
    int32_t H(const char* n) { return FastPropertyName::GetOrCreate(n); }

    // The source blend factor reads _Src, so changing that float changes render state, while no
    // state reads _Gloss. The copy-on-write test relies on this difference.
    const char kBlendShader[] = R"(Shader "Test/Blend" {
Properties { _Color ("Color", Color) = (1, 0.5, 0.25, 1) _Gloss ("Gloss", Float) = 0.5 _Src ("Src", Float) = 1 _MainTex ("Tex", 2D) = "white" {} }
SubShader { Tags { "Queue"="Transparent" } Pass { Blend [_Src] Zero Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })";

    ObjectPtr<Shader> MakeMaterialShader(const char* text)
    {
        // The result of SetScript is not looked at here, so a test that needs a usable shader
        // checks IsSupported itself.
        ObjectPtr<Shader> s(CreateObjectFromCode<Shader>());
        s->SetScript(core::string(text));
        return s;
    }

    // Makes linear the desired colour space for as long as it lives. The destructor removes the
    // provider, so the setting does not leak into the next test.
    struct LinearSpace
    {
        LinearSpace()
        {
            SetDesiredColorSpaceProvider([](int32_t& out) {
                out = kLinearColorSpace;
                return true;
            });
        }
        ~LinearSpace() { SetDesiredColorSpaceProvider(nullptr); }
    };
}

TEST(Material, PropertiesGoThroughTheSheetWithGammaConversionAndSavedEntries)
{
    // Locals are destroyed in reverse order: the material goes before its shader, and both go
    // before the device. Keep the device declared first.
    ShaderTestDevice device;
    LinearSpace linear;
    ObjectPtr<Shader> shader = MakeMaterialShader(kBlendShader);
    ASSERT_TRUE(shader->IsSupported());
    ObjectPtr<Material> m(Material::CreateMaterial(shader.get(), 0));
    EXPECT_STREQ(m->GetName(), "Test/Blend");
    // Declared defaults enter the saved form; colours come back in gamma.
    EXPECT_EQ(m->GetSavedProperties().floats.at(H("_Gloss")), 0.5f);
    // The texture's scale and offset are not saved as a colour of their own; the round-trip test
    // reads the scale from texEnvs.
    EXPECT_EQ(m->GetSavedProperties().colors.count(H("_MainTex_ST")), 0u);
    m->SetColor(H("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    const ShaderPropertySheet& sheet = m->GetProperties();
    const float* stored = sheet.FloatPtrAt(sheet.FindPropertyIndex(H("_Color"), ShaderPropertySheet::kVector));
    // The sheet holds linear values: ((0.5 + 0.055) / 1.055) to the power 2.4 is about 0.214.
    // Alpha is not converted and stays at exactly 0.5.
    EXPECT_NEAR(stored[0], 0.214f, 0.001f);
    EXPECT_EQ(stored[3], 0.5f);
    EXPECT_NEAR(m->GetColor(H("_Color")).r, 0.5f, 1e-5f);
    // The saved form keeps the colour as it was given, so it compares exactly, while GetColor
    // converts back from linear and needs a tolerance.
    EXPECT_EQ(m->GetSavedProperties().colors.at(H("_Color")).r, 0.5f);
    // A name the shader does not declare: the sheet holds it, the saved form does not.
    m->SetFloat(H("_Undeclared"), 3);
    EXPECT_EQ(m->GetFloat(H("_Undeclared")), 3.0f);
    EXPECT_EQ(m->GetSavedProperties().floats.count(H("_Undeclared")), 0u);
    // Reading a property that was never set gives zero and is no error.
    EXPECT_EQ(m->GetFloat(H("_Missing")), 0.0f);
    EXPECT_FALSE(m->HasProperty(H("_Missing")));
    // The declared default "white" does not count as an assigned texture.
    EXPECT_EQ(m->GetTexture(H("_MainTex")), nullptr);
}

TEST(Material, KeywordsQueuesAndTagOverrides)
{
    ShaderTestDevice device;
    ObjectPtr<Shader> shader = MakeMaterialShader(kBlendShader);
    ObjectPtr<Material> m(Material::CreateMaterial(shader.get(), 0));
    // Enabled in reverse order here and passed with a duplicate below; both ways must give the
    // same sorted list without repeats.
    m->EnableKeyword("MAT_B");
    m->EnableKeyword("MAT_A");
    EXPECT_STREQ(m->GetShaderKeywordText().c_str(), "MAT_A MAT_B");
    m->SetShaderKeywords({"MAT_B", "MAT_A", "MAT_A"});
    EXPECT_STREQ(m->GetShaderKeywordText().c_str(), "MAT_A MAT_B");
    // Disabling a keyword that is not enabled leaves the list unchanged.
    m->DisableKeyword("MAT_NEVER_SEEN");
    EXPECT_EQ(m->GetShaderKeywords(), (std::vector<std::string>{"MAT_A", "MAT_B"}));

    // 3000 comes from the shader's Transparent queue tag, until the custom queue takes precedence.
    EXPECT_EQ(m->GetActualRenderQueue(), 3000);
    m->SetCustomRenderQueue(2500);
    EXPECT_EQ(m->GetActualRenderQueue(), 2500);
    m->SetOverrideTag("RenderType", "Opaque");
    m->SetOverrideTag("Other", "X");
    const int32_t renderType = ShaderTagRegistry::GetTagId("RenderType"), other = ShaderTagRegistry::GetTagId("Other");
    EXPECT_EQ(m->GetSharedMaterialData()->FindOverrideTag(renderType), ShaderTagRegistry::GetTagId("Opaque"));
    // Setting a shader, even the same one, drops the custom queue and the RenderType override,
    // where -1 means no override. The override called "Other" and the keywords survive.
    m->SetShader(shader.get());
    EXPECT_EQ(m->GetActualRenderQueue(), 3000);
    EXPECT_EQ(m->GetSharedMaterialData()->FindOverrideTag(renderType), -1);
    EXPECT_EQ(m->GetSharedMaterialData()->FindOverrideTag(other), ShaderTagRegistry::GetTagId("X"));
    EXPECT_STREQ(m->GetShaderKeywordText().c_str(), "MAT_A MAT_B");
}

TEST(Material, TheStoredFormRoundTripsAndListsPropertiesByName)
{
    ShaderTestDevice device;
    ObjectPtr<Shader> shader = MakeMaterialShader(kBlendShader);
    ObjectPtr<Material> m(Material::CreateMaterial(shader.get(), 0));
    // Handles made in the opposite order of the names.
    const int32_t zeta = H("_ZetaSaved"), alpha = H("_AlphaSaved");
    // Written straight into the saved form, because the shader declares neither name and SetFloat
    // would leave them out of it.
    m->GetSavedPropertiesForEdit().floats[zeta] = 1;
    m->GetSavedPropertiesForEdit().floats[alpha] = 2;
    m->EnableKeyword("STORED_KW");
    m->SetOverrideTag("RenderType", "Transparent");
    m->SetCustomRenderQueue(2100);
    m->SetTextureScaleAndOffset(H("_MainTex"), Vector2f(2, 3), Vector2f(0.5f, 0));
    // The _ZetaSaved handle was made first, so a listing in order of creation would put it before
    // _AlphaSaved. Sorting by name makes the result independent of when a handle was made.
    const auto sorted = m->GetSavedProperties().GetSortedFloats();
    std::vector<std::string> names;
    for (const auto& f : sorted)
        names.push_back(FastPropertyName::GetName(f.first));
    EXPECT_EQ(names, (std::vector<std::string>{"_AlphaSaved", "_Gloss", "_Src", "_ZetaSaved"}));

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*m, bytes);
    ObjectPtr<Material> read(CreateObjectFromCode<Material>());
    ASSERT_TRUE(ReadObjectFromVector(*read, bytes));
    read->AwakeAfterLoad(0);
    // The shader is stored as a reference, so both materials point to the same object.
    EXPECT_EQ(read->GetShaderPPtr(), m->GetShaderPPtr());
    EXPECT_STREQ(read->GetShaderKeywordText().c_str(), "STORED_KW");
    EXPECT_EQ(read->GetCustomRenderQueue(), 2100);
    // Nothing in this test sets the lightmap flags; 5 is what a material has by default.
    EXPECT_EQ(read->GetLightmapFlags(), 5u);
    EXPECT_EQ(read->GetSavedProperties().floats, m->GetSavedProperties().floats);
    EXPECT_EQ(read->GetSavedProperties().texEnvs.at(H("_MainTex")).scale.y, 3.0f);
    EXPECT_EQ(read->GetSharedMaterialData()->FindOverrideTag(ShaderTagRegistry::GetTagId("RenderType")), ShaderTagRegistry::GetTagId("Transparent"));
    EXPECT_TRUE(read->GetShaderKeywords() == std::vector<std::string>{"STORED_KW"});
    // Two separate objects with the same contents must give the same checksum.
    EXPECT_EQ(read->ComputeCRC(), m->ComputeCRC());
}

TEST(Material, AnAcquiredBlockKeepsItsValuesWhileTheMaterialChanges)
{
    ShaderTestDevice device;
    ObjectPtr<Shader> shader = MakeMaterialShader(kBlendShader);
    ObjectPtr<Material> m(Material::CreateMaterial(shader.get(), 0));
    // Stands for a render node that goes on using the block while the material is edited. The
    // reference taken here has to be paired with a Release.
    SharedMaterialData* held = m->TryAcquireSharedMaterialData();
    ASSERT_NE(held, nullptr);
    const int key = held->stateKey;
    // A program-only property marks nothing dirty; a blend factor does, and moves the state key.
    m->SetFloat(H("_Gloss"), 0.75f);
    EXPECT_FALSE(m->GetSharedMaterialData()->flags & SharedMaterialData::kHashesDirty);
    // The block is shared at the time of the write, so the material moves to one of its own and
    // the held block still has 0.5 for _Gloss.
    EXPECT_NE(m->GetSharedMaterialData(), held);
    EXPECT_EQ(held->properties.FloatPtrAt(held->properties.FindPropertyIndex(H("_Gloss"), ShaderPropertySheet::kFloat))[0], 0.5f);
    m->SetFloat(H("_Src"), 5);
    EXPECT_TRUE(m->GetSharedMaterialData()->flags & SharedMaterialData::kHashesDirty);
    // While the hashes are dirty, the Try form refuses with null. AcquireSharedMaterialData below
    // gives a block whose state key has been renewed.
    EXPECT_EQ(m->TryAcquireSharedMaterialData(), nullptr);
    SharedMaterialData* fresh = m->AcquireSharedMaterialData();
    EXPECT_NE(fresh->stateKey, key);
    // The pass's state objects were made for the new key: blend factor 5.
    bool found = false;
    // The pass keeps one entry per state key. If no entry has the new key, found stays false and
    // the test fails, so this checks both that the entry exists and that it has the right factor.
    for (const auto& e : shader->GetRuntimeShader()->GetSubShader(0).GetPass(0)->state.StateObjects())
        if (e.key == fresh->stateKey)
            found = e.blendDesc.srcBlend == 5;
    EXPECT_TRUE(found);
    fresh->Release(kMemMaterial);
    m.reset();   // the node still holds a complete block
    // The material let go of this block at its first SetFloat, so the one remaining reference is
    // the test's own and the Release below is the last.
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release(kMemMaterial);
}

TEST(Material, PassSetUpAddsTheMaterialKeywordsForTheCallOnly)
{
    ShaderTestDevice device;
    ObjectPtr<Shader> shader = MakeMaterialShader(kBlendShader);
    ObjectPtr<Material> m(Material::CreateMaterial(shader.get(), 0));
    m->EnableKeyword("PASS_A");
    PassRenderContext& context = *GetGlobalPassContext();
    // The global context is shared between tests, so its keywords are emptied before a known one
    // is enabled.
    context.keywords = ShaderKeywordSet();
    context.keywords.Enable(ShaderKeywords::GetOrCreate("PASS_B"));
    const ShaderKeywordSet before = context.keywords;
    // Clears what the set-up logged, so that the count below covers SetPass alone.
    device.ClearLog();
    m->SetPass(0, context);
    // PASS_A belongs to the material and must not remain in the caller's set; PASS_B must still be
    // there.
    EXPECT_TRUE(context.keywords == before);
    EXPECT_EQ(device.Calls("SetShadersThreadable").size(), 1u);
    EXPECT_EQ(device.GetFrameStats().setPassCalls, 1);
}

TEST(ScriptMapper, FindsShadersByNameAndLegacyNamePreferringVisibleOnes)
{
    ShaderTestDevice device;
    ObjectPtr<Shader> legacy = MakeMaterialShader(R"(Shader "Legacy Shaders/Diffuse" { })");
    ObjectPtr<Shader> hidden = MakeMaterialShader(R"(Shader "Dup" { })");
    ObjectPtr<Shader> visible = MakeMaterialShader(R"(Shader "Dup" { })");
    // Hide flags make this the shader to avoid under the shared name. It is added last, so a
    // mapper that simply let the latest entry win would return it.
    hidden->SetHideFlags(61);
    ObjectPtr<ScriptMapper> mapper(CreateObjectFromCode<ScriptMapper>());
    mapper->AddShader(legacy.get(), "Legacy Shaders/Diffuse");
    mapper->AddShader(visible.get(), "Dup");
    mapper->AddShader(hidden.get(), "Dup");
    // The short name finds the shader registered under "Legacy Shaders/", and a leading space does
    // not matter, but the case of the letters does.
    EXPECT_EQ(mapper->FindShader("Diffuse"), legacy.get());
    EXPECT_EQ(mapper->FindShader(" Diffuse"), legacy.get());
    EXPECT_EQ(mapper->FindShader("diffuse"), nullptr);
    EXPECT_EQ(mapper->FindShader("Dup"), visible.get());
    // Old names do not all gain the same prefix: this one maps to a quite different path, while
    // the next one only moves under "Legacy Shaders/".
    EXPECT_STREQ(LookupLegacyShaderName("RenderFX/Skybox Cubed"), "Skybox/Cubemap");
    EXPECT_STREQ(LookupLegacyShaderName("Transparent/Cutout/Bumped Diffuse"), "Legacy Shaders/Transparent/Cutout/Bumped Diffuse");

    // Written with the preload flag clear and the instruction bit set: only the bool.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*mapper, bytes);
    ObjectPtr<ScriptMapper> read(CreateObjectFromCode<ScriptMapper>());
    ASSERT_TRUE(ReadObjectFromVector(*read, bytes));
    EXPECT_EQ(read->FindShader("Diffuse"), legacy.get());
    dynamic_array<uint8_t> slim(kMemTempAlloc);
    WriteObjectToVector(*mapper, slim, 0x02000000u);
    EXPECT_LT(slim.size(), bytes.size());

    // FindShaderForLoad is static and reaches the mapper through the manager slot. The slot has to
    // be emptied before the mapper is destroyed at the end of the test.
    SetManager(kScriptMapper, mapper.get());
    std::vector<int32_t> deps;
    EXPECT_EQ(ScriptMapper::FindShaderForLoad("Diffuse", deps, false), legacy.get());
    // A shader that is found also has its instance ID added to the dependency list.
    EXPECT_EQ(deps, std::vector<int32_t>{legacy->GetInstanceID()});
    // Baked: only the list counts.
    std::vector<int32_t> none;
    EXPECT_EQ(ScriptMapper::FindShaderForLoad("Diffuse", none, true), nullptr);
    SetManager(kScriptMapper, nullptr);
}

TEST(ScriptMapper, AUsePassLeadingBackToTheShaderBeingParsedFindsNothing)
{
    ShaderTestDevice device;
    // Created without a script, so that it can be registered under its name before its own text is
    // parsed.
    ObjectPtr<Shader> loop(CreateObjectFromCode<Shader>());
    ObjectPtr<ScriptMapper> mapper(CreateObjectFromCode<ScriptMapper>());
    mapper->AddShader(loop.get(), "Loop");
    SetManager(kScriptMapper, mapper.get());
    // The mapper answers with the shader itself, whose parse is under way: that sub-shader goes, the next stays.
    EXPECT_TRUE(loop->SetScript(core::string(R"(Shader "Loop" { SubShader { UsePass "Loop/P" }
SubShader { Pass { Name "P" Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })")));
    SetManager(kScriptMapper, nullptr);
    ASSERT_TRUE(loop->IsSupported());
    EXPECT_EQ(loop->GetRuntimeShader()->GetSubShaderCount(), 1);
    EXPECT_EQ(loop->GetRuntimeShader()->GetSubShader(0).GetPass(0)->name, "P");
}

namespace
{
    // Counts the textures handed out and given back. Each texture gets its own ID from 100
    // upwards, but all of them share one surface.
    struct FakeGrabTextures : GrabTextureProvider
    {
        int made = 0, released = 0;
        GfxRenderSurface surface;
        TextureID GetTemporary(int, int, int, GfxRenderSurface** s) override
        {
            *s = &surface;
            return TextureID(100 + made++);
        }
        void ReleaseTemporary(TextureID) override { ++released; }
        bool GetGrabRect(RectInt& rect, bool& hdr) override
        {
            // Starts 4 pixels left of the target: of the 32 columns from -4 to 28, those from 0 to
            // 28 remain, which gives the 28x16 copy expected below.
            rect = {-4, 0, 32, 16};
            hdr = false;
            return true;
        }
    };
}

TEST(GrabPass, NamedGrabsCopyOncePerFrameAndUnnamedOnesEveryTime)
{
    ShaderTestDevice device;
    FakeGrabTextures textures;
    SetGrabTextureProvider(&textures);
    // The clipped width of 28 is not a power of two, and the test expects the copy to keep that
    // size.
    GetGfxDeviceCaps().npotRenderSupport = 1;
    ObjectPtr<Shader> shader = MakeMaterialShader(R"(Shader "Test/Grab" { SubShader { GrabPass { "_Refraction" } GrabPass { } } })");
    ASSERT_TRUE(shader->IsSupported());
    ShaderLab::Pass& named = *shader->GetRuntimeShader()->GetSubShader(0).GetPass(0);
    ShaderLab::Pass& unnamed = *shader->GetRuntimeShader()->GetSubShader(0).GetPass(1);
    EXPECT_EQ(named.grabTexture, H("_Refraction"));
    // -1 marks a grab pass without a name of its own.
    EXPECT_EQ(unnamed.grabTexture, -1);
    PassRenderContext& context = *GetGlobalPassContext();
    device.ClearLog();
    for (int i = 0; i < 2; ++i)
    {
        named.ApplyPass(0, nullptr, context, nullptr);
        unnamed.ApplyPass(0, nullptr, context, nullptr);
    }
    // The named pass copies in the first round only and the unnamed one in both, so 1 + 2 = 3.
    EXPECT_EQ(device.Calls("GrabIntoRenderTexture").size(), 3u);
    EXPECT_EQ(device.Calls("GrabIntoRenderTexture")[0], "GrabIntoRenderTexture 28x16");   // clipped at x 0
    EXPECT_EQ(textures.made, 3);
    EXPECT_TRUE(context.properties.FindPropertyIndex(H("_Refraction"), ShaderPropertySheet::kTexture) >= 0);
    // Unnamed grabs are published under one common texture name, so a later one replaces the
    // earlier.
    EXPECT_TRUE(context.properties.FindPropertyIndex(GrabPass::GetGrabTextureName(), ShaderPropertySheet::kTexture) >= 0);
    // A render loop's cache copies a named grab at most once, however often it is applied.
    GrabPass::ReleaseTextures();
    EXPECT_EQ(textures.released, 3);   // the first unnamed texture went back when the second was made
    GrabPassCache cache;
    EXPECT_EQ(cache.Prepare(named, context), 1);
    device.ClearLog();
    // The log was cleared after Prepare, so the one copy counted is made by the first Apply, and
    // the second finds it done.
    GrabPassCache::Apply(named.grabTexture, context, cache);
    GrabPassCache::Apply(named.grabTexture, context, cache);
    EXPECT_EQ(device.Calls("GrabIntoRenderTexture").size(), 1u);
    // The textures go back while the provider is still set; the provider is a local object and
    // must be unset before it goes out of scope.
    GrabPass::ReleaseTextures();
    SetGrabTextureProvider(nullptr);
}
