// Graphics.Blit and Graphics.BlitMultiTap from script code: they reach the
// engine's blits with the destination made the target, a missing material or
// offset array raises before anything is drawn, and a destroyed texture counts
// as none.
#include <functional>
#include <memory>
#include <string>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/BlitBindings.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/ShaderBindings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Texture.h"

namespace OrvanEngine::scripttest
{
namespace
{
// Drives the script-side Graphics calls against a test device and judges the result by two native
// traces: the lines in the device's text log, and the texture RenderTexture::GetActive returns.
// ScriptBlits builds a three-pass shader, a source and a destination texture and a script material
// for each test. The log builds up, so a test clears it just before the call it measures. The
// active target and the copy material are global state, which TearDown sets back to none. The
// material is destroyed while the script world is still up, the native objects after it, and the
// device last.
std::string BlitShaderText(const char* name, int passes)
{
    // The multi-tap test looks _MainTex up again after the blit to see that the source was
    // unbound.
    std::string text = std::string("Shader \"") + name + "\" { Properties { _MainTex (\"Tex\", 2D) = \"white\" {} } SubShader {";
    for (int i = 0; i < passes; ++i)
        text += " Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } }";
    return text + " } }";
}

struct ScriptBlits : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        // A fresh fixture object is made for each test, so a static flag is what keeps these
        // registrations to one per process.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            InitializeCameraModuleClasses();
            RegisterMaterialBindings();
            RegisterShaderBindings();
            RegisterBlitBindings();
        }
        // Made before the shader and textures and reset last in TearDown, so it outlives the
        // objects the fixture creates.
        device = std::make_unique<ShaderTestDevice>();
        GetGfxDeviceCaps().hasRenderToTexture = true;
        GetGfxDeviceCaps().supportsRenderTextureFormat[0] = true;
        GetGfxDeviceCaps().maxRenderTextureSize = 1024;
        shader = CreateObjectFromCode<::Shader>();
        // Three passes let the quad count tell "every pass" (3) from "one pass" (1) and from
        // "nothing drawn" (0).
        shader->SetScript(core::string(BlitShaderText("Test/ThreePasses", 3).c_str()));
        source = CreateObjectFromCode<::RenderTexture>();
        destination = CreateObjectFromCode<::RenderTexture>();
        for (::RenderTexture* t : {source, destination})
        {
            t->SetWidth(16);
            t->SetHeight(8);
        }
        material = New<Material>(GetScriptingObjectFor(shader).As<Shader>());
        // The invalid-pass message quotes this name, so the expected text in the test below
        // depends on it.
        material->set_name("Three");
    }
    void TearDown() override
    {
        ::Graphics::SetBlitCopyMaterialForTesting(nullptr);
        ::RenderTexture::SetActive(nullptr);
        // A destroyed object's Ref tests false just as a null one does, so a material that is
        // already gone is not destroyed twice.
        if (material)
            Object::DestroyImmediate(material);
        ScriptWorld::TearDown();
        // The plain-blit test destroys the source itself and nulls the member, hence the null
        // check. The textures go before the shader.
        for (::Object* o : {static_cast<::Object*>(source), static_cast<::Object*>(destination), static_cast<::Object*>(shader)})
            if (o)
                ::DestroyObject(o);
        device.reset();
    }
    // Each full-screen quad is one four-vertex draw of the device's dynamic buffer.
    size_t Quads() const
    {
        size_t n = 0;
        // rfind with position 0 matches only at the start of the line, and the comparison adds 1
        // or 0 to the count.
        for (const std::string& line : device->log)
            n += line.rfind("DynamicVBO.DrawChunk vertices=4 ", 0) == 0;
        return n;
    }
    Ref<Texture> Source() const { return GetScriptingObjectFor(source).As<Texture>(); }
    Ref<RenderTexture> Destination() const { return GetScriptingObjectFor(destination).As<RenderTexture>(); }

    std::unique_ptr<ShaderTestDevice> device;
    ::Shader* shader = nullptr;
    ::RenderTexture* source = nullptr;
    ::RenderTexture* destination = nullptr;
    Ref<Material> material;
};
} // namespace

TEST_F(ScriptBlits, AMissingMaterialOrOffsetArrayRaisesAndDrawsNothing)
{
    // Destroying the material leaves the Ref pointing at a wrapper without a live native object,
    // which is a different input from a plain nullptr.
    Ref<Material> dead = New<Material>(GetScriptingObjectFor(shader).As<Shader>());
    Object::DestroyImmediate(dead);
    const Ref<Array<Vector2>> offsets = Array<Vector2>::From({Vector2(1, 0)});
    // The call is stored rather than made here, so that the exception is raised inside
    // RaisedMessage in the loop.
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"Blit, null material", [&] { Graphics::Blit(Source(), Destination(), nullptr); }, "material is null"},
        {"Blit, one pass, null material", [&] { Graphics::Blit(Source(), Destination(), nullptr, 0); }, "material is null"},
        // A destroyed material is no material to the binding, not a dead-object error.
        {"Blit, destroyed material", [&] { Graphics::Blit(Source(), Destination(), dead); }, "material is null"},
        {"BlitMultiTap, null material", [&] { Graphics::BlitMultiTap(Source(), Destination(), nullptr, offsets); }, "material is null"},
        {"BlitMultiTap, destroyed material", [&] { Graphics::BlitMultiTap(Source(), Destination(), dead, offsets); }, "material is null"},
        // The material is checked first.
        {"BlitMultiTap, neither", [&] { Graphics::BlitMultiTap(Source(), Destination(), nullptr, nullptr); }, "material is null"},
        {"BlitMultiTap, null offsets", [&] { Graphics::BlitMultiTap(Source(), Destination(), material, nullptr); }, "offsets is null"},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so a quad drawn by one case can't be counted against the next.
        device->ClearLog();
        EXPECT_EQ(RaisedMessage<ArgumentException>(c.call), c.message) << c.what;
        EXPECT_EQ(Quads(), 0u) << c.what;
    }
}

TEST_F(ScriptBlits, AMaterialBlitDrawsItsPassesIntoTheDestination)
{
    device->ClearLog();
    Graphics::Blit(Source(), Destination(), material);
    EXPECT_EQ(Quads(), 3u);   // no pass given: every pass
    // The script forms always make the destination the target.
    EXPECT_EQ(::RenderTexture::GetActive(), destination);

    ::RenderTexture::SetActive(nullptr);
    // The target was set to none just above, so the check after this blit can't pass on what the
    // first one left behind.
    device->ClearLog();
    // Passes count from 0, so this draws the middle one of the three and gives one quad.
    Graphics::Blit(Source(), Destination(), material, 1);
    EXPECT_EQ(Quads(), 1u);
    EXPECT_EQ(::RenderTexture::GetActive(), destination);

    device->ClearLog();
    LogCapture log;
    // The valid indices are 0 to 2, so 3 is the first one out of range. It is logged and draws
    // nothing, where a missing material raises.
    Graphics::Blit(Source(), Destination(), material, 3);
    EXPECT_EQ(Quads(), 0u);
    EXPECT_TRUE(log.ExpectMessages({"Invalid pass number (3) for Graphics.Blit (Material \"Three\" with 3 passes)"}));
}

TEST_F(ScriptBlits, APlainBlitCopiesWithTheCopyMaterialAndWithoutASourceGrabsTheScreen)
{
    ::Shader* copyShader = CreateObjectFromCode<::Shader>();
    // One pass, against three for the fixture's material: a single quad shows that the copy
    // material did the drawing.
    copyShader->SetScript(core::string(BlitShaderText("Test/Copy", 1).c_str()));
    ::Material* copy = ::Material::CreateMaterial(copyShader, 0);
    ::Graphics::SetBlitCopyMaterialForTesting(copy);

    device->ClearLog();
    Graphics::Blit(Source(), Destination());
    EXPECT_EQ(Quads(), 1u);
    EXPECT_EQ(::RenderTexture::GetActive(), destination);

    // A destroyed source is no source: the screen is grabbed, nothing drawn.
    const Ref<Texture> deadSource = Source();
    ::DestroyObject(source);
    // Nulled because the texture is gone already and TearDown destroys whatever this member still
    // points to.
    source = nullptr;
    // The grab count is kept by the class and runs on, so it is compared with its value before the
    // two calls rather than with 2.
    const int grabs = ::RenderTexture::GetGrabCount();
    device->ClearLog();
    Graphics::Blit(nullptr, Destination());
    // This Ref was fetched while the texture still lived, so it passes a wrapper whose native
    // object is gone, not a null reference.
    Graphics::Blit(deadSource, Destination());
    EXPECT_EQ(::RenderTexture::GetGrabCount(), grabs + 2);
    EXPECT_EQ(Quads(), 0u);

    ::Graphics::SetBlitCopyMaterialForTesting(nullptr);
    ::DestroyObject(copy);
    ::DestroyObject(copyShader);
}

TEST_F(ScriptBlits, AMultiTapBlitHandsTheOffsetsToTheMaterial)
{
    // Two different offsets, so that the check below can tell the first, (2, 3), from the second,
    // (-1, 1).
    const Ref<Array<Vector2>> offsets = Array<Vector2>::From({Vector2(2, 3), Vector2(-1, 1)});
    device->ClearLog();
    Graphics::BlitMultiTap(Source(), Destination(), material, offsets);
    // Like a blit without a pass number, a multi-tap blit draws one quad for each of the
    // material's three passes.
    EXPECT_EQ(Quads(), 3u);
    EXPECT_EQ(::RenderTexture::GetActive(), destination);
    // The first offset, and 0 for an upright source.
    const Color blur = material->GetColor("_BlurOffsets");
    EXPECT_EQ(blur.r, 2.0f);
    EXPECT_EQ(blur.g, 3.0f);
    EXPECT_EQ(blur.a, 0.0f);
    // The source is bound for the blit only.
    EXPECT_FALSE(material->GetTexture("_MainTex"));
}
} // namespace OrvanEngine::scripttest
