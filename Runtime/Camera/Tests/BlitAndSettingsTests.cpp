// Blits through a material's passes, the built-in shader material of the graphics
// settings, and the per-camera shadow-map cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/BuiltinShaderMaterials.h"
#include "Runtime/Camera/CameraShadowCache.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Deleter that lets a unique_ptr own an engine object: it ends through DestroyObject, not through
// a plain delete.
struct Destroy
{
    void operator()(Object* o) const { DestroyObject(o); }
};
template <class T>
using ObjectPtr = std::unique_ptr<T, Destroy>;

ObjectPtr<Shader> MakeShader(const std::string& name, int passes)
{
    // Builds shader source with the asked number of passes, each with an empty vertex and fragment
    // program. It declares no properties, so these shaders suit the tests that count passes and
    // quads.
    std::string text = "Shader \"" + name + "\" { SubShader {";
    for (int i = 0; i < passes; ++i)
        text += " Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } }";
    text += " } }";
    ObjectPtr<Shader> s(CreateObjectFromCode<Shader>());
    s->SetScript(core::string(text.c_str()));
    return s;
}

// Each quad is one four-vertex draw of the device's dynamic buffer.
size_t CountQuads(const LoggingGfxDevice& device)
{
    size_t n = 0;
    // rfind with position 0 matches at the start of the line only. The space that ends the prefix
    // keeps a draw of, say, 40 vertices from being counted as a quad.
    for (const std::string& line : device.log)
        n += line.rfind("DynamicVBO.DrawChunk vertices=4 ", 0) == 0;
    return n;
}

TEST(Blit, AllPassesDrawOneQuadEachAndABadPassDrawsNothing)
{
    // The device is declared first so that it is destroyed last, after the shader and material
    // that follow it. The other tests with a device keep the same order.
    ShaderTestDevice device;
    ObjectPtr<Shader> shader = MakeShader("Test/ThreePasses", 3);
    ObjectPtr<Material> material(Material::CreateMaterial(shader.get(), 0));
    // The name matters because the error messages expected below quote it.
    material->SetName("Three");
    ASSERT_EQ(material->GetPassCount(), 3);
    device.ClearLog();
    // Pass -1 stands for all passes, so a material with three passes gives three quads.
    Graphics::BlitMaterial(nullptr, nullptr, *material, -1, false);
    EXPECT_EQ(CountQuads(device), 3u);

    device.ClearLog();
    LogCapture log;
    // The valid numbers here are -1 and 0 to 2. The test takes the nearest value outside on either
    // side, 3 and -2, and expects one message for each, in call order, and no draw.
    Graphics::BlitMaterial(nullptr, nullptr, *material, 3, false);
    Graphics::BlitMaterial(nullptr, nullptr, *material, -2, false);
    EXPECT_EQ(CountQuads(device), 0u);
    EXPECT_TRUE(log.ExpectMessages({"Invalid pass number (3) for Graphics.Blit (Material \"Three\" with 3 passes)",
                                    "Invalid pass number (-2) for Graphics.Blit (Material \"Three\" with 3 passes)"}));
    device.ClearLog();
    // A refused pass leaves nothing behind that blocks the next blit: a valid number draws its
    // single quad.
    Graphics::BlitMaterial(nullptr, nullptr, *material, 1, false);
    EXPECT_EQ(CountQuads(device), 1u);
}

TEST(Blit, WithoutTheCopyShaderABlitLogsAndDoesNothing)
{
    ShaderTestDevice device;
    // Removes the copy material, which a blit without a material of its own depends on. Both
    // textures are null here, so the call cannot take the grab path that a destination texture
    // opens.
    Graphics::SetBlitCopyMaterialForTesting(nullptr);
    LogCapture log;
    device.ClearLog();
    Graphics::Blit(nullptr, nullptr);
    EXPECT_EQ(CountQuads(device), 0u);
    EXPECT_TRUE(log.ExpectMessages({kBlitShaderNotReadyMessage}));
}

ObjectPtr<Shader> MakeTexturedShader(const std::string& name, int passes)
{
    // Like MakeShader, but the shader declares _MainTex, the property through which a blit hands
    // over its source texture.
    std::string text = "Shader \"" + name + "\" { Properties { _MainTex (\"Tex\", 2D) = \"white\" {} } SubShader {";
    for (int i = 0; i < passes; ++i)
        text += " Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } }";
    text += " } }";
    ObjectPtr<Shader> s(CreateObjectFromCode<Shader>());
    s->SetScript(core::string(text.c_str()));
    return s;
}

ObjectPtr<RenderTexture> MakeTarget(int width, int height)
{
    ObjectPtr<RenderTexture> t(CreateObjectFromCode<RenderTexture>());
    t->SetWidth(width);
    t->SetHeight(height);
    return t;
}

TEST(Blit, TheSourceReachesThePassesThroughTheBlitsOwnSheetAndTheMaterialKeepsItsTexture)
{
    ShaderTestDevice device;
    ObjectPtr<Shader> shader = MakeTexturedShader("Test/Textured", 2);
    ObjectPtr<Material> material(Material::CreateMaterial(shader.get(), 0));
    // The two textures are separate objects, so the last check can tell whether the blit left its
    // source in the material in place of the material's own texture.
    ObjectPtr<RenderTexture> own = MakeTarget(8, 8), source = MakeTarget(16, 16);
    const int32_t mainTex = FastPropertyName::GetOrCreate("_MainTex");
    material->SetTexture(mainTex, own.get());
    device.ClearLog();
    Graphics::BlitMaterial(source.get(), nullptr, *material, -1, false);
    EXPECT_EQ(CountQuads(device), 2u);
    // Two passes apply the properties twice, once per pass. The comparison is with the whole log
    // line, so a longer line that merely starts with this text is not counted.
    EXPECT_EQ(std::count(device.log.begin(), device.log.end(), std::string("ApplyShaderProperties")), 2);
    EXPECT_EQ(material->GetTexture(mainTex), own.get());
}

// Records the texture coordinates each immediate vertex was given.
struct TapDevice : ShaderTestDevice
{
    struct Vertex
    {
        float x, y;
        Vector2f taps[2];
    };
    std::vector<Vertex> vertices;
    // The coordinates last set for each unit. Immediate drawing sets them before the vertex they
    // belong to, so ImmediateVertex copies them at that moment; they stay in force until set
    // again.
    Vector2f current[2];
    void ImmediateTexCoord(int unit, float x, float y, float z) override
    {
        // Two units are enough for the two offsets of the test. Higher units are not recorded,
        // which keeps the index inside the array, but they are still passed on to the base device.
        if (unit < 2)
            current[unit] = Vector2f(x, y);
        ShaderTestDevice::ImmediateTexCoord(unit, x, y, z);
    }
    void ImmediateVertex(float x, float y, float z) override
    {
        vertices.push_back(Vertex{x, y, {current[0], current[1]}});
        ShaderTestDevice::ImmediateVertex(x, y, z);
    }
};

TEST(Blit, MultiTapSamplesEachOffsetInTexelsAndReversesAFlippedSource)
{
    TapDevice device;
    ObjectPtr<Shader> shader = MakeTexturedShader("Test/Taps", 1);
    ObjectPtr<Material> material(Material::CreateMaterial(shader.get(), 0));
    ObjectPtr<RenderTexture> source = MakeTarget(4, 8);   // texels of 1/4 by 1/8
    // Offsets count in texels of the source: (1, 0) moves u by 1 * 1/4 = 0.25, and (0, 2) moves v
    // by 2 * 1/8 = 0.25.
    const std::vector<Vector2f> offsets = {Vector2f(1, 0), Vector2f(0, 2)};
    struct Case
    {
        bool flipped;
        // (u, v) of the corners in vertex order.
        float uv[4][2];
    };
    // Both cases visit the corners in the same order. A flipped source swaps v = 0 and v = 1 and
    // leaves u alone.
    const Case cases[] = {
        {false, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
        {true, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},
    };
    for (const Case& c : cases)
    {
        // The second argument is true for a positive texel height, so the flipped case passes
        // false. The sign is read back next, because the request does not take effect on every
        // device.
        RenderTexture::SetTexelSizeSign(*source, !c.flipped);
        if (c.flipped && source->GetTexelSizeY() >= 0.0f)
            continue;   // a device with bottom-up targets never flips
        // Both cases share one device, so the first case's vertices must go before the second is
        // measured.
        device.vertices.clear();
        Graphics::BlitMultiTap(source.get(), nullptr, *material, offsets);
        ASSERT_EQ(device.vertices.size(), 4u) << c.flipped;
        // A flipped source has a negative texel height, so the same offset moves the other way: 2
        // * -1/8 = -0.25. At corner 0 the second tap then reads v = 1 - 0.25 = 0.75.
        const float dy = c.flipped ? -0.25f : 0.25f;
        for (int i = 0; i < 4; ++i)
        {
            const TapDevice::Vertex& v = device.vertices[i];
            EXPECT_FLOAT_EQ(v.taps[0].x, c.uv[i][0] + 0.25f) << c.flipped << " " << i;
            EXPECT_FLOAT_EQ(v.taps[0].y, c.uv[i][1]) << c.flipped << " " << i;
            EXPECT_FLOAT_EQ(v.taps[1].x, c.uv[i][0]) << c.flipped << " " << i;
            EXPECT_FLOAT_EQ(v.taps[1].y, c.uv[i][1] + dy) << c.flipped << " " << i;
        }
        const ColorRGBAf blur = material->GetColor(FastPropertyName::GetOrCreate("_BlurOffsets"));
        EXPECT_EQ(blur.r, 1.0f);
        // The property is read back through the colour getter, so its fourth component appears as
        // alpha: 1 for a flipped source, 0 otherwise.
        EXPECT_EQ(blur.a, c.flipped ? 1.0f : 0.0f);
    }
    // After the blit the material holds no texture, so no link remains to the source, which ends
    // with this test.
    EXPECT_EQ(material->GetTexture(FastPropertyName::GetOrCreate("_MainTex")), nullptr);
}

TEST(Blit, WithoutASourceTheScreenIsGrabbedIntoTheDestination)
{
    ShaderTestDevice device;
    // The grab needs a destination the device can create, so the capabilities must allow render
    // textures, this format and a size of at least 32 by 16 before Blit is called.
    GetGfxDeviceCaps().hasRenderToTexture = true;
    GetGfxDeviceCaps().supportsRenderTextureFormat[0] = true;
    GetGfxDeviceCaps().maxRenderTextureSize = 1024;
    ObjectPtr<RenderTexture> destination = MakeTarget(32, 16);
    // The grab count is shared and keeps running across calls, so the test compares it with its
    // value before the blit and not with a fixed number.
    const int before = RenderTexture::GetGrabCount();
    Graphics::SetBlitCopyMaterialForTesting(nullptr);
    LogCapture log;
    device.ClearLog();
    Graphics::Blit(nullptr, destination.get());
    EXPECT_EQ(RenderTexture::GetGrabCount(), before + 1);
    EXPECT_EQ(CountQuads(device), 0u);
    EXPECT_TRUE(log.ExpectNothing());   // no copy material is needed for a grab
}

TEST(Blit, APassListBlitRefusesAPassItDoesNotHave)
{
    ShaderTestDevice device;
    ObjectPtr<Shader> shader = MakeShader("Test/Listed", 2);
    ObjectPtr<Material> material(Material::CreateMaterial(shader.get(), 0));
    material->SetName("Listed");
    ShaderLab::RuntimeShader* runtime = shader->GetRuntimeShader();
    ASSERT_NE(runtime, nullptr);
    std::vector<ShaderLab::Pass*> passes;
    // The list holds plain pointers to passes that belong to the shader, so the shader has to
    // outlive it.
    for (int i = 0; i < runtime->GetActiveSubShader().GetPassCount(); ++i)
        passes.push_back(runtime->GetActiveSubShader().GetPass(i));
    SharedMaterialData data;
    // The data is given the material's instance ID and no name. The message below still says
    // "Listed", so the name is found through that ID.
    data.materialInstanceID = material->GetInstanceID();
    LogCapture log;
    device.ClearLog();
    // The range is checked against the list handed in: with two passes, 2 is the first number past
    // the end. As in BlitMaterial, -1 draws the whole list.
    Graphics::BlitWithPassList(nullptr, nullptr, data, shader.get(), passes, 2, false);
    EXPECT_TRUE(log.ExpectMessages({"Invalid pass number (2) for Graphics.Blit. Material=Listed, npasses=2"}));
    EXPECT_EQ(CountQuads(device), 0u);
    Graphics::BlitWithPassList(nullptr, nullptr, data, shader.get(), passes, -1, false);
    EXPECT_EQ(CountQuads(device), 2u);
}

TEST(GraphicsSettings, AFreshObjectHasEightShaderlessEntriesInTheirStoredOrder)
{
    ObjectPtr<GraphicsSettings> settings(CreateObjectFromCode<GraphicsSettings>());
    // Kind 7 is left out because it has no entry of its own; the checks after the loop show that
    // it resolves to the entry of kind 0, while kind 8 has a separate one.
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 8})
    {
        EXPECT_EQ(settings->GetBuiltinShaderSettings(kind).m_Mode, 1) << kind;
        EXPECT_EQ(settings->GetBuiltinShaderSettings(kind).m_Shader.GetInstanceID(), 0) << kind;
    }
    EXPECT_EQ(&settings->GetBuiltinShaderSettings(7), &settings->GetBuiltinShaderSettings(0));
    EXPECT_NE(&settings->GetBuiltinShaderSettings(8), &settings->GetBuiltinShaderSettings(0));
    for (int tier = 0; tier < 3; ++tier)
        EXPECT_FALSE(settings->GetTierSettings(tier).useCascadedShadowMaps);
    TypeTree tree;
    GenerateTypeTree(*settings, tree);
    // Node 0 is the object itself, and its version is the one stored with the data.
    EXPECT_EQ(tree.GetNode(0).version, 7);
    std::string fields;
    // Starts past the root and keeps depth 1, the object's direct fields, so the members nested
    // inside each entry do not show up in the list.
    for (size_t i = 1; i < tree.GetNodeCount(); ++i)
        if (tree.GetNode(i).depth == 1)
            fields += std::string(tree.GetFieldName(i)) + " ";
    // The order is part of the check: moving a field changes the stored layout even when no name
    // changes. Each name is followed by a space, hence the one at the end.
    EXPECT_EQ(fields, "m_Deferred m_DeferredReflections m_ScreenSpaceShadows m_LegacyDeferred m_DepthNormals m_MotionVectors m_LightHalo m_LensFlare "
                      "m_AlwaysIncludedShaders m_PreloadedShaders m_SpritesDefaultMaterial m_ShaderSettings_Tier1 m_ShaderSettings_Tier2 "
                      "m_ShaderSettings_Tier3 ");
}

TEST(GraphicsSettings, TheBuiltinMaterialNeedsEnoughPassesAndFollowsAReplacedShader)
{
    ShaderTestDevice device;
    ObjectPtr<GraphicsSettings> settings(CreateObjectFromCode<GraphicsSettings>());
    ObjectPtr<Shader> onePass = MakeShader("Test/OnePass", 1);
    ObjectPtr<Shader> twoPasses = MakeShader("Test/TwoPasses", 2);
    ObjectPtr<Shader> otherTwo = MakeShader("Test/OtherTwo", 2);
    // A reference into the settings object, so each shader set through it below is what the next
    // setup call sees.
    BuiltinShaderSettings& deferred = settings->EditBuiltinShaderSettings(kBuiltinDeferredShading);
    PPtr<Material> slot;

    // No shader: the slot is left alone.
    SetupBuiltinShaderMaterial(deferred, slot, 2, 61);
    EXPECT_EQ(slot.GetInstanceID(), 0);

    deferred.m_Shader.SetInstanceID(onePass->GetInstanceID());
    {
        LogCapture log;
        SetupBuiltinShaderMaterial(deferred, slot, 2, 61);
        EXPECT_TRUE(log.ExpectMessages({"This custom render path shader needs to have at least 2 passes."}));
        // Stops the test before Records()[0] is read from an empty list.
        ASSERT_EQ(log.Records().size(), 1u);
        // The message is tied to the shader at fault, so it can be traced to that object.
        EXPECT_EQ(log.Records()[0].instanceID, onePass->GetInstanceID());
        // A shader with too few passes leaves the slot empty; no material is made that would lack
        // the second pass.
        EXPECT_EQ(slot.GetInstanceID(), 0);
    }

    deferred.m_Shader.SetInstanceID(twoPasses->GetInstanceID());
    SetupBuiltinShaderMaterial(deferred, slot, 2, 61);
    Material* made = slot;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetShader(), twoPasses.get());
    // A second call with the same shader finds the slot filled and keeps the material, so repeated
    // setup does not pile up materials.
    SetupBuiltinShaderMaterial(deferred, slot, 2, 61);
    EXPECT_EQ(static_cast<Material*>(slot), made);

    deferred.m_Shader.SetInstanceID(otherTwo->GetInstanceID());
    SetupBuiltinShaderMaterial(deferred, slot, 2, 61);
    EXPECT_EQ(static_cast<Material*>(slot), made);   // the cached material stays
    // The replaced shader is put into the existing material, so a pointer taken earlier, like
    // made, stays valid and sees the new shader.
    EXPECT_EQ(made->GetShader(), otherTwo.get());
    // The setup call created this material and the slot merely refers to it, so no ObjectPtr owns
    // it and the test destroys it by hand.
    DestroyObject(made);
}

// The release callback given to the cache captures nothing, so it reaches the test's list through
// this pointer. It is null except while the cache test runs.
std::vector<RenderTexture*>* s_Released = nullptr;

TEST(GraphicsSettings, PreloadingWarmsUpEachCollectionThatResolvesInOrder)
{
    ShaderTestDevice device;
    ObjectPtr<GraphicsSettings> settings(CreateObjectFromCode<GraphicsSettings>());
    ObjectPtr<ShaderVariantCollection> first(CreateObjectFromCode<ShaderVariantCollection>());
    ObjectPtr<ShaderVariantCollection> second(CreateObjectFromCode<ShaderVariantCollection>());
    auto& list = settings->EditPreloadedShaders();
    list.push_back(PPtr<ShaderVariantCollectionReferenceTarget>::FromInstanceID(first->GetInstanceID()));
    // The dead entry sits between two live ones: the second collection must still be warmed up,
    // and skipping must not log anything.
    list.push_back(PPtr<ShaderVariantCollectionReferenceTarget>::FromInstanceID(123456789));   // gone: skipped
    list.push_back(PPtr<ShaderVariantCollectionReferenceTarget>::FromInstanceID(second->GetInstanceID()));
    LogCapture log;
    settings->PreloadShaders();
    EXPECT_TRUE(first->IsWarmedUp());
    EXPECT_TRUE(second->IsWarmedUp());
    EXPECT_TRUE(log.ExpectNothing());
}

TEST(CameraShadowCache, TheFirstInsertStaysAndClearingReturnsTheMapsInKeyOrder)
{
    std::vector<RenderTexture*> released;
    s_Released = &released;
    // Made-up addresses that serve as identities. They are stored, compared and handed to the
    // callback but never dereferenced, so no real textures are needed.
    RenderTexture* const a = reinterpret_cast<RenderTexture*>(uintptr_t(0x10));
    RenderTexture* const b = reinterpret_cast<RenderTexture*>(uintptr_t(0x20));
    RenderTexture* const c = reinterpret_cast<RenderTexture*>(uintptr_t(0x30));
    {
        CameraShadowCache cache([](RenderTexture* t) { s_Released->push_back(t); });
        CachedShadowMap first, second, other;
        first.shadowMap = a;
        second.shadowMap = b;
        other.shadowMap = c;
        cache.Insert(first, 42);
        // Key 42 is already taken, so this insert changes nothing and b is not passed to the
        // callback either: the cache never takes it over.
        cache.Insert(second, 42);
        cache.Insert(other, 7);
        cache.Insert(CachedShadowMap(), 9);   // no map: nothing to return
        ASSERT_NE(cache.Find(42), nullptr);
        EXPECT_EQ(cache.Find(42)->shadowMap, a);
        EXPECT_EQ(cache.Find(5), nullptr);
        cache.Clear();
        EXPECT_EQ(cache.Size(), 0u);
        // Key 7 comes before key 42, so c is returned before a although a was inserted first. Key
        // 9 had no map and adds nothing.
        EXPECT_EQ(released, (std::vector<RenderTexture*>{c, a}));
    }
    EXPECT_EQ(released.size(), 2u);   // an empty cache returns nothing more when destroyed
    // The list is a local of this test, so the pointer is reset before it would dangle.
    s_Released = nullptr;
}
} // namespace
