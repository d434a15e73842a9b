// The camera image effects on a scripted device: what the support test and the
// material making decide, which passes each effect draws into what, what it
// corrects in its fields, and that every temporary it takes goes back.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Game/Tests/GameTestWorld.h"
#include "Game/Visuals/ImageEffects/AccumulationMotionBlurEffect.h"
#include "Game/Visuals/ImageEffects/AntialiasingEffect.h"
#include "Game/Visuals/ImageEffects/BloomEffect.h"
#include "Game/Visuals/ImageEffects/BlurEffects.h"
#include "Game/Visuals/ImageEffects/CameraMotionBlurEffect.h"
#include "Game/Visuals/ImageEffects/DepthOfFieldEffects.h"
#include "Game/Visuals/ImageEffects/LegacyDepthOfFieldEffect.h"
#include "Game/Visuals/ImageEffects/ColorEffects.h"
#include "Game/Visuals/ImageEffects/ContrastEffects.h"
#include "Game/Visuals/ImageEffects/EdgeEffects.h"
#include "Game/Visuals/ImageEffects/FogEffects.h"
#include "Game/Visuals/ImageEffects/GrainEffects.h"
#include "Game/Visuals/ImageEffects/LegacyBloomEffect.h"
#include "Game/Visuals/ImageEffects/OcclusionEffects.h"
#include "Game/Visuals/ImageEffects/OverlayEffects.h"
#include "Game/Visuals/ImageEffects/SunShaftsEffect.h"
#include "Game/Visuals/ImageEffects/TiltShiftEffect.h"
#include "Game/Visuals/ImageEffects/ScreenTriangleMeshes.h"
#include "Game/Visuals/ImageEffects/ScreenTriangleSample.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/AttributeHelperEngine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::RenderTexture;
namespace fx = Game::ImageEffects;

struct ScriptedEffectDevice
{
    // These are read at the moment of each query, so a test can change a switch between two frames
    // of the same effect without installing the device again.
    bool imageEffects = true;
    bool renderTextures = true;
    bool halfFloat = true;
    bool depth = true;
    // Off by default, as are the linear colour space and compute, so the ordinary tests run the
    // fallback paths and a test has to ask for the others.
    bool format13 = false;
    bool volumes = true;
    bool linear = false;
    bool compute = false;
    // "copy" or "pass N", then " -> WxH" of the destination (the camera's target when none).
    std::vector<std::string> draws;
    // Holds a reference to every temporary handed out. Releasing one does nothing on this device,
    // so this list is what the tear-down uses to destroy them.
    std::vector<Ref<RenderTexture>> taken;
    // The x of each drawing material's "_Parameter" vector, in draw order.
    std::vector<float> parameterX;
    // Each blit's source and destination, and each temporary's format, in order.
    std::vector<const OrvanEngine::Object*> sources, destinations;
    // The format an effect asked for, which is not the format of the texture it received: that one
    // is made the same way each time.
    std::vector<OrvanEngine::RenderTextureFormat> formats;
    // Each plane quad's corners, and whether it came with a projection.
    std::vector<std::vector<OrvanEngine::Vector3>> quads;
    // Runs parallel to the quads, one entry for each.
    std::vector<bool> projected;
    // The fog's distance offset and height vector at each corner quad.
    std::vector<float> fogDistance;
    // Holds the whole height vector as a colour, so its x, y, z and w are read back as r, g, b and
    // a.
    std::vector<OrvanEngine::Color> fogHeight;
};
// The device functions below capture nothing and reach the current test's record through this
// pointer. It must be set before any of them runs and is valid only between set-up and tear-down.
ScriptedEffectDevice* g_ScriptedDevice = nullptr;

// An empty reference means the camera's own target, which has no size to print; a texture prints
// as width x height, for example 64x32.
std::string EffectTargetSize(const Ref<RenderTexture>& t)
{
    return t.IsNullReference() ? std::string("target") : std::to_string(t->get_width()) + "x" + std::to_string(t->get_height());
}

// Builds the table of functions the effects draw through. The drawing entries write a short text
// to the log instead of touching a graphics device, so a test can compare a whole frame as a list
// of strings in order.
fx::EffectDevice MakeScriptedDevice()
{
    fx::EffectDevice d;
    d.supportsImageEffects = [] { return g_ScriptedDevice->imageEffects; };
    d.supportsRenderTextures = [] { return g_ScriptedDevice->renderTextures; };
    // Only the formats numbered 2, 1 and 13 are tied to a switch; any other format is reported as
    // supported.
    d.supportsRenderTextureFormat = [](int32_t f) {
        return f == 2 ? g_ScriptedDevice->halfFloat : f == 1 ? g_ScriptedDevice->depth : f == 13 ? g_ScriptedDevice->format13 : true;
    };
    // The shader level and the compute answer come from the same switch, so an effect that tests
    // both sees a consistent platform: 50 with compute, 30 without.
    d.graphicsShaderLevel = [] { return g_ScriptedDevice->compute ? 50 : 30; };
    d.supportsComputeShaders = [] { return g_ScriptedDevice->compute; };
    // Binding a buffer and unbinding it with none leave different marks, which lets a test check
    // that the pass writing the points lies between the two.
    d.randomWriteTarget = [](const Ref<OrvanEngine::ComputeBuffer>& b) { g_ScriptedDevice->draws.push_back(b == nullptr ? "points off" : "points on"); };
    // The doubled word sets the transparent clear apart from the plain clear further down, which
    // logs the word once.
    d.clearTransparent = [](const Ref<RenderTexture>& target) { g_ScriptedDevice->draws.push_back("clear clear " + EffectTargetSize(target)); };
    // Logs how many meshes came in one call, not their contents; an empty reference counts as 0.
    d.drawMeshes = [](const Ref<RenderTexture>& target, const Ref<OrvanEngine::Material>&, int32_t pass,
                      const Ref<OrvanEngine::Array<Ref<OrvanEngine::Mesh>>>& meshes) {
        g_ScriptedDevice->draws.push_back(std::to_string(meshes.IsNullReference() ? 0 : meshes->Length()) + " meshes pass " + std::to_string(pass) + " -> " +
                                          EffectTargetSize(target));
    };
    // The corners arrive as a reference to an array of the caller, so they are copied into the log
    // here; the projection is only noted as given or not.
    d.planeQuad = [](const Ref<RenderTexture>&, const Ref<RenderTexture>& destination, const Ref<OrvanEngine::Material>&,
                     const OrvanEngine::Matrix4x4* projection, const OrvanEngine::Vector3 (&corners)[4]) {
        g_ScriptedDevice->draws.push_back("plane -> " + EffectTargetSize(destination));
        g_ScriptedDevice->quads.emplace_back(corners, corners + 4);
        g_ScriptedDevice->projected.push_back(projection != nullptr);
    };
    d.indirectPoints = [](const Ref<RenderTexture>& target, const Ref<OrvanEngine::Material>&, int32_t pass, const Ref<OrvanEngine::ComputeBuffer>&,
                          const Ref<OrvanEngine::ComputeBuffer>&) {
        g_ScriptedDevice->draws.push_back("sprites pass " + std::to_string(pass) + " -> " + EffectTargetSize(target));
    };
    d.supports3DTextures = [] { return g_ScriptedDevice->volumes; };
    d.linearColorSpace = [] { return g_ScriptedDevice->linear; };
    // Every blit adds one entry each to the sources, the destinations and the draws, and other
    // kinds of drawing add to the draws alone. The addresses are kept for identity checks. An
    // empty source is recorded as null, which the occlusion test relies on.
    d.blit = [](const Ref<OrvanEngine::Texture>& source, const Ref<RenderTexture>& destination, const Ref<OrvanEngine::Material>& material, int32_t pass) {
        g_ScriptedDevice->sources.push_back(source.Get());
        g_ScriptedDevice->destinations.push_back(destination.Get());
        // No material means a plain copy. A pass of -1 is logged as it came, the engine's way of
        // asking for all passes of the material.
        g_ScriptedDevice->draws.push_back((material == nullptr ? std::string("copy") : "pass " + std::to_string(pass)) + " -> " + EffectTargetSize(destination));
        // Copies have no material to read, so this list is shorter than the draws whenever a frame
        // contains a copy.
        if (material != nullptr)
            g_ScriptedDevice->parameterX.push_back(material->GetColor("_Parameter").r);
    };
    d.blitMultiTap = [](const Ref<OrvanEngine::Texture>&, const Ref<RenderTexture>& destination, const Ref<OrvanEngine::Material>&,
                        const Ref<OrvanEngine::Array<OrvanEngine::Vector2>>& offsets) {
        // Only the x of the first offset is logged. The text has six decimals, and the trailing
        // zeros are cut but not the point: -0.500000 becomes "-0.5" and -1.000000 becomes "-1.",
        // which is why the expected strings carry a bare point.
        std::string o = offsets->Length() == 0 ? std::string("none") : std::to_string((*offsets)[0].x);
        o.erase(o.find_last_not_of('0') + 1);
        g_ScriptedDevice->draws.push_back("taps " + o + " -> " + EffectTargetSize(destination));
    };
    // Reads the fog vectors off the material at the time of the draw, since a later frame may
    // overwrite them.
    d.cornerQuad = [](const Ref<RenderTexture>&, const Ref<RenderTexture>& destination, const Ref<OrvanEngine::Material>& material, int32_t pass) {
        g_ScriptedDevice->draws.push_back("quad pass " + std::to_string(pass) + " -> " + EffectTargetSize(destination));
        g_ScriptedDevice->fogDistance.push_back(material->GetColor("_DistanceParams").r);
        g_ScriptedDevice->fogHeight.push_back(material->GetColor("_HeightParams"));
    };
    d.edgeFrame = [](const Ref<RenderTexture>& destination, const Ref<OrvanEngine::Material>&) {
        g_ScriptedDevice->draws.push_back("edges -> " + EffectTargetSize(destination));
    };
    // Fixed scene settings, so that what the fog sends depends only on the fields of the effect
    // and on the camera.
    d.sceneFog = [](int32_t& mode, float& density, float& start, float& end, OrvanEngine::Color& colour) {
        mode = 1;
        density = 0.01f;
        start = 0.0f;
        end = 200.0f;
        colour = OrvanEngine::Color(0.5f, 0.6f, 0.7f, 1.0f);
    };
    d.screenSize = [](int32_t& width, int32_t& height) {
        width = 640;
        height = 1136;
    };
    // A constant in place of chance keeps the frames of the grain and noise effects repeatable.
    d.random = [] { return 0.5f; };
    d.noiseGrid = [](const Ref<RenderTexture>&, const Ref<RenderTexture>& destination, const Ref<OrvanEngine::Material>&, float, int32_t pass, float,
                     float) { g_ScriptedDevice->draws.push_back("grid pass " + std::to_string(pass) + " -> " + EffectTargetSize(destination)); };
    d.skyClear = [](const Ref<RenderTexture>& target, const Ref<OrvanEngine::Camera>&) {
        g_ScriptedDevice->draws.push_back("sky " + EffectTargetSize(target));
    };
    d.clear = [](const Ref<RenderTexture>& target) { g_ScriptedDevice->draws.push_back("clear " + EffectTargetSize(target)); };
    // Makes a real texture of the asked size so later draws can print it and effects can set its
    // properties. The asked format is logged, but the texture is always ARGB32; a test about
    // formats has to read the log.
    d.getTemporary = [](int32_t w, int32_t h, int32_t, OrvanEngine::RenderTextureFormat format) {
        g_ScriptedDevice->formats.push_back(format);
        Ref<RenderTexture> t = OrvanEngine::New<RenderTexture>(w, h, 0, OrvanEngine::RenderTextureFormat::ARGB32, OrvanEngine::RenderTextureReadWrite::Linear);
        g_ScriptedDevice->taken.push_back(t);
        return t;
    };
    // Leaves the texture alive on purpose of the logs: the recorded addresses stay distinct,
    // because no later temporary can take the memory of an earlier one. Whether everything was
    // given back is read from the effects' own counter.
    d.releaseTemporary = [](const Ref<RenderTexture>&) {};
    return d;
}

// One camera object, one 64 x 32 source and one shader, made anew for each test. The effects are
// added to the camera object, and most tests call their callbacks by hand rather than through the
// engine's frame loop.
struct ImageEffectWorld : GameWorld
{
    ScriptedEffectDevice device;
    Ref<OrvanEngine::GameObject> go;
    Ref<RenderTexture> source;
    Ref<OrvanEngine::Shader> shader;

    // The base world comes first, since the objects made here need it. The record is set before
    // the device is installed, because each device function goes straight through that pointer.
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        g_ScriptedDevice = &device;
        fx::SetEffectDevice(MakeScriptedDevice());
        go = OrvanEngine::New<OrvanEngine::GameObject>("Camera");
        go->AddComponent<OrvanEngine::Camera>();
        // At 64 x 32 a half is 32x16 and a quarter 16x8, so the reduction an effect chose can be
        // read from the logged size.
        source = OrvanEngine::New<RenderTexture>(64, 32, 0, OrvanEngine::RenderTextureFormat::ARGB32, OrvanEngine::RenderTextureReadWrite::Linear);
        // Eleven passes, numbered 0 to 10, cover the highest pass the tests of this fixture
        // expect, the 10 of the adaptive tonemapping and the high bloom.
        shader = OrvanEngine::scripttest::MakeTestShader("Test/ElevenPasses", 11);
    }
    // The camera object goes first, while the scripted device is still in place. The engine's
    // device is put back before the pointer is cleared, so no installed function is left that
    // would go through a null record.
    void TearDown() override
    {
        OrvanEngine::Object::DestroyImmediate(go);
        OrvanEngine::Object::DestroyImmediate(source);
        OrvanEngine::Object::DestroyImmediate(shader);
        // Destroys what the scripted release left alive. Sources a test registered in the same
        // list go with them.
        for (const Ref<RenderTexture>& t : device.taken)
            OrvanEngine::Object::DestroyImmediate(t);
        fx::SetEffectDevice(fx::GetEngineEffectDevice());
        g_ScriptedDevice = nullptr;
        GameWorld::TearDown();
    }
    // Adds a new component on each call, so a test that loops over cases destroys the previous one
    // to keep a single effect on the camera.
    Ref<fx::TonemappingEffect> Tonemapping(int32_t kind)
    {
        Ref<fx::TonemappingEffect> e = go->AddComponent<fx::TonemappingEffect>();
        e->tonemapShader = shader;
        e->operatorKind = kind;
        return e;
    }
    // All four slots get the same shader, so the logged pass numbers do not tell which material
    // drew; the order of the draws has to identify the step.
    Ref<fx::BloomEffect> Bloom()
    {
        Ref<fx::BloomEffect> e = go->AddComponent<fx::BloomEffect>();
        e->blendShader = e->flareShader = e->blurFlareShader = e->brightShader = shader;
        return e;
    }
    // The three materials share one shader here too: the same number can come from the darkening,
    // the border blur or the fringe, depending on its place in the list.
    Ref<fx::VignetteEffect> Vignette()
    {
        Ref<fx::VignetteEffect> e = go->AddComponent<fx::VignetteEffect>();
        e->vignetteShader = e->edgeBlurShader = e->fringeShader = shader;
        return e;
    }
};

using EffectDraws = std::vector<std::string>;

// A guard for the rest: if the test shader were unsupported, the effects would switch off and
// nearly every expectation below would fail for a reason unrelated to the effect.
TEST_F(ImageEffectWorld, ShaderTheTestsUseIsSupported)
{
    ASSERT_FALSE(fx::Missing(shader));
    EXPECT_TRUE(shader->get_isSupported());
}

// An effect the platform cannot run warns, switches itself off and passes the frame on unchanged.
TEST_F(ImageEffectWorld, UnsupportedPlatformsSwitchTheEffectOffAndCopyTheFrame)
{
    struct Case
    {
        const char* name;
        void (*breakDevice)(ScriptedEffectDevice&);
    };
    // Each row breaks one capability and leaves the others whole, so a row shows that this
    // capability alone is enough to turn the effect off.
    const Case cases[] = {
        {"no image effects", [](ScriptedEffectDevice& d) { d.imageEffects = false; }},
        {"no render textures", [](ScriptedEffectDevice& d) { d.renderTextures = false; }},
        {"no half-float targets", [](ScriptedEffectDevice& d) { d.halfFloat = false; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedEffectDevice fresh;
        // Assigning a fresh record undoes the previous row's broken switch and empties the logs in
        // one step. The object stays where it is, so the pointer the device uses remains valid.
        device = fresh;
        c.breakDevice(device);
        ScriptLogCapture log;
        const Ref<fx::TonemappingEffect> e = Tonemapping(0);
        // The empty reference as destination stands for the camera's target, here and throughout,
        // and is logged as "target".
        e->OnRenderImage(source, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, (EffectDraws{"copy -> target"}));
        EXPECT_FALSE(e->supported);
        EXPECT_FALSE(e->get_enabled());
        EXPECT_EQ(MessagesWith(log, "has been disabled as it is not supported").size(), 1u);
        // The early way out has to leave the count at zero as well, since it must not have taken a
        // temporary before finding the platform unfit.
        EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
        // Enabled again, it is tested again: with the device whole it runs.
        device = fresh;
        // Setting the flag and calling the enable callback are both done by hand; the frame that
        // follows then draws the pass of operator 0 instead of copying.
        e->set_enabled(true);
        e->OnEnable();
        e->OnRenderImage(source, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, (EffectDraws{"pass 6 -> target"}));
        OrvanEngine::Object::DestroyImmediate(e);
    }
}

// The answer is false for a supported shader as much as for an empty one, so callers cannot read
// it as a support test. Reporting neither switches the effect off nor changes its supported flag.
TEST_F(ImageEffectWorld, ReportingAShaderLogsItAndAnswersFalseLeavingASupportedEffectOn)
{
    const Ref<fx::FastBloomEffect> e = go->AddComponent<fx::FastBloomEffect>();
    // The second element is an empty reference, which shows that reporting copes with having no
    // shader to name.
    for (const Ref<OrvanEngine::Shader>& s : {shader, Ref<OrvanEngine::Shader>()})
    {
        SCOPED_TRACE(fx::Missing(s) ? "no shader" : "a supported shader");
        ScriptLogCapture log;
        EXPECT_FALSE(e->ReportShader(s));
        EXPECT_EQ(MessagesWith(log, "is checked for support").size(), 1u);
        EXPECT_TRUE(e->get_enabled());
        EXPECT_TRUE(e->supported);
    }
}

// Follows one material through reuse, destruction and remaking by both ways of asking for it, then
// shows how they differ when the shader is absent.
TEST_F(ImageEffectWorld, MaterialsAreMadeOnceRemadeWhenDestroyedAndAMissingShaderSwitchesOff)
{
    const Ref<fx::TonemappingEffect> e = Tonemapping(0);
    const Ref<OrvanEngine::Material> first = e->RequireMaterial(shader, Ref<OrvanEngine::Material>());
    ASSERT_FALSE(fx::Missing(first));
    EXPECT_EQ(first->get_hideFlags(), OrvanEngine::HideFlags::DontSave);
    // Handing the current material back in with its own shader returns the same object, so an
    // effect can ask every frame without building a new one.
    EXPECT_EQ(e->RequireMaterial(shader, first), first) << "kept while its shader is the reference";
    EXPECT_EQ(e->MaterialFor(shader, first), first);
    // The reference is still held after this, but its object is gone. The reuse test must
    // therefore look at the object's life and not only at whether the reference is empty.
    OrvanEngine::Object::DestroyImmediate(first);
    const Ref<OrvanEngine::Material> again = e->MaterialFor(shader, first);
    EXPECT_FALSE(fx::Missing(again)) << "a destroyed material counts as missing and is made again";
    EXPECT_EQ(again->get_hideFlags(), OrvanEngine::HideFlags::DontSave);

    // Lenient: logs and answers none, the effect stays on.
    {
        ScriptLogCapture log;
        // Passing a live material with no shader still gives none back: the shader decides, not
        // the material that happens to exist.
        EXPECT_TRUE(fx::Missing(e->MaterialFor(Ref<OrvanEngine::Shader>(), again)));
        EXPECT_TRUE(e->get_enabled());
        EXPECT_EQ(MessagesWith(log, "Missing shader in").size(), 1u);
    }
    // A reference cleared at run time: that frame is copied and the effect goes off.
    ScriptLogCapture log;
    // One good frame is drawn first so that the effect already owns its material when the shader
    // is taken away; the second frame shows that this material is not used any longer.
    e->OnRenderImage(source, Ref<RenderTexture>());
    e->tonemapShader = Ref<OrvanEngine::Shader>();
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"pass 6 -> target", "copy -> target"}));
    EXPECT_FALSE(e->get_enabled());
    // This log was opened after the lenient case above, so the one message belongs to the frame
    // that was copied.
    EXPECT_EQ(MessagesWith(log, "Missing shader in").size(), 1u);
    OrvanEngine::Object::DestroyImmediate(again);
}

// Covers the effects with a single shader field: the material is made on demand, dies with the
// disable and is made again when asked for. A second effect without a shader shows the copying
// side.
TEST_F(ImageEffectWorld, OneShaderEffectsDrawTheirMaterialAndRemakeItAfterDisable)
{
    const Ref<fx::GrayscaleEffect> grey = go->AddComponent<fx::GrayscaleEffect>();
    grey->shader = shader;
    grey->Start();
    ASSERT_TRUE(grey->get_enabled());
    const Ref<OrvanEngine::Material> material = grey->GetMaterial();
    EXPECT_EQ(material->get_hideFlags(), OrvanEngine::HideFlags::HideAndDontSave);
    // The frame is drawn before the disable so that there is a material in use to be dropped.
    grey->OnRenderImage(source, Ref<RenderTexture>());
    grey->OnDisable();
    EXPECT_TRUE(fx::Missing(material));
    EXPECT_FALSE(fx::Missing(grey->GetMaterial()));
    const Ref<fx::SepiaToneEffect> sepia = go->AddComponent<fx::SepiaToneEffect>();
    // Drawn before its start on purpose: a frame without a shader must copy even if the start has
    // not yet switched the effect off.
    sepia->OnRenderImage(source, Ref<RenderTexture>());
    sepia->Start();
    EXPECT_FALSE(sepia->get_enabled()) << "no shader: off at start";
    EXPECT_EQ(device.draws, (EffectDraws{"pass -1 -> target", "copy -> target"}));
}

// The history is a texture kept between frames, so the rows below are one sequence and not
// independent cases; reordering them changes which draws are expected.
TEST_F(ImageEffectWorld, AccumulationBlurKeepsItsHistoryUntilTheSizeChangesAndClampsItsPersistence)
{
    const Ref<fx::AccumulationMotionBlurEffect> e = go->AddComponent<fx::AccumulationMotionBlurEffect>();
    e->shader = shader;
    e->Start();
    ASSERT_TRUE(e->get_enabled());
    struct Case
    {
        const char* name;
        float persistence;
        int32_t width;
        bool soften;
        float kept;
        // The draws of one frame alone, since the log is emptied before each row.
        EffectDraws draws;
    };
    // Frames in order on one effect: the first and a resized one start the history from the frame.
    const Case cases[] = {
        {"first frame", 1.5f, 64, false, 0.92f, {"copy -> 64x32", "pass -1 -> 64x32", "copy -> target"}},
        {"next frame", -1.0f, 64, false, 0.0f, {"pass -1 -> 64x32", "copy -> target"}},
        {"softened", 0.5f, 64, true, 0.5f, {"copy -> 16x8", "copy -> 64x32", "pass -1 -> 64x32", "copy -> target"}},
        {"not a number", NAN, 64, false, 0.0f, {"pass -1 -> 64x32", "copy -> target"}},
        {"resized", 0.8f, 32, false, 0.8f, {"copy -> 32x32", "pass -1 -> 32x32", "copy -> target"}},
    };
    // Keeps the history of the previous row, so the resized row can check that the old texture was
    // destroyed and not merely replaced.
    Ref<RenderTexture> history;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.draws.clear();
        device.destinations.clear();
        e->persistence = c.persistence;
        e->softenHistory = c.soften;
        // The 64-pixel rows share the fixture's source, which lets the history carry over; the
        // other width makes a 32 x 32 frame that no longer fits it.
        const Ref<RenderTexture> frame = c.width == 64 ? source
                                                        : OrvanEngine::New<RenderTexture>(32, 32, 0, OrvanEngine::RenderTextureFormat::ARGB32,
                                                                                          OrvanEngine::RenderTextureReadWrite::Linear);
        e->OnRenderImage(frame, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, c.draws);
        // The corrected value is written back to the field, so someone reading the setting after a
        // frame sees the limited number and not what was assigned.
        EXPECT_FLOAT_EQ(e->persistence, c.kept);
        EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
        ASSERT_FALSE(fx::Missing(e->History()));
        EXPECT_EQ(e->History()->get_hideFlags(), OrvanEngine::HideFlags::HideAndDontSave);
        // The new frame is drawn into the history, which is what is shown.
        EXPECT_EQ(device.destinations.at(device.destinations.size() - 2), e->History().Get());
        if (c.width != 64)
        {
            EXPECT_TRUE(fx::Missing(history)) << "the old size's history is gone";
            OrvanEngine::Object::DestroyImmediate(frame);
        }
        // Taken after the checks, so that during the next row it still names the texture of this
        // one.
        history = e->History();
    }
    // Disabling destroys the history as well; an effect enabled later has to start it again from
    // its first frame.
    e->OnDisable();
    EXPECT_TRUE(fx::Missing(history));

    // Without render textures it switches itself off at start; without a shader the base does.
    device.renderTextures = false;
    // The two instances fail for different reasons, one for the platform and one for the shader,
    // and both end up disabled at start.
    const Ref<fx::AccumulationMotionBlurEffect> bare = go->AddComponent<fx::AccumulationMotionBlurEffect>();
    bare->shader = shader;
    bare->Start();
    EXPECT_FALSE(bare->get_enabled());
    device.renderTextures = true;
    const Ref<fx::AccumulationMotionBlurEffect> unshaded = go->AddComponent<fx::AccumulationMotionBlurEffect>();
    unshaded->Start();
    EXPECT_FALSE(unshaded->get_enabled());
    device.draws.clear();
    // Called although the effect is off, to show that a frame without a shader is copied and that
    // no history is made for it.
    unshaded->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"copy -> target"}));
    EXPECT_TRUE(fx::Missing(unshaded->History()));
}

// The twirl has a shader and draws with pass -1, the vortex has none and copies; both still carry
// their own default extents, 0.3 and 0.4.
TEST_F(ImageEffectWorld, TwirlAndVortexDistortThroughEveryPassOrCopyWithoutAShader)
{
    const Ref<fx::TwirlEffect> twirl = go->AddComponent<fx::TwirlEffect>();
    twirl->shader = shader;
    twirl->OnRenderImage(source, Ref<RenderTexture>());
    const Ref<fx::VortexEffect> vortex = go->AddComponent<fx::VortexEffect>();
    vortex->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"pass -1 -> target", "copy -> target"}));
    EXPECT_FLOAT_EQ(vortex->extent.x, 0.4f);
    EXPECT_FLOAT_EQ(twirl->extent.x, 0.3f);
}

// First checks the fixed operators against their passes, then follows the adaptive ones through
// their first frame, a later frame and a disable, since these keep a brightness value between
// frames.
TEST_F(ImageEffectWorld, TonemappingPassesFollowTheOperatorAndTheAdaptiveHistory)
{
    struct Case
    {
        int32_t kind;
        int32_t pass;
        float exposureSent;
    };
    // The pass does not follow the operator's number: 0, 2, 3 and 4 draw passes 6, 5, 8 and 7. A
    // change to either numbering has to be made in both places.
    for (const Case& c : {Case{0, 6, 1.5f}, Case{2, 5, 1.5f}, Case{3, 8, 1.5f}, Case{4, 7, 0.75f}})
    {
        SCOPED_TRACE(c.kind);
        device.draws.clear();
        const Ref<fx::TonemappingEffect> e = Tonemapping(c.kind);
        e->OnRenderImage(source, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, (EffectDraws{"pass " + std::to_string(c.pass) + " -> target"}));
        // Asked again after a drawn frame, the resources must still report ready.
        EXPECT_FLOAT_EQ(e->PrepareResources() ? 1.0f : 0.0f, 1.0f);
        OrvanEngine::Object::DestroyImmediate(e);
    }
    // The number of halvings down to one texel: 256 takes 8, through 128, 64, 32, 16, 8, 4 and 2
    // to 1, and 2 takes a single one.
    EXPECT_EQ(fx::TonemappingEffect::PyramidLevels(256), 8);
    EXPECT_EQ(fx::TonemappingEffect::PyramidLevels(2), 1);

    // Adaptive: the first frame initialises the new 1 x 1 history, later frames blend into it.
    const Ref<fx::TonemappingEffect> e = Tonemapping(6);
    // A size of 8 gives three reductions, 4x4, 2x2 and 1x1, which keeps the expected list short
    // while using every kind of step.
    e->adaptTargetSize = 8;
    // Zero exposure and a negative speed are both out of range; the checks after the frame show
    // them raised to 0.001 and stored.
    e->exposure = 0.0f;
    e->adaptSpeed = -1.0f;
    device.draws.clear();
    e->OnRenderImage(source, Ref<RenderTexture>());
    // The copy and the three reductions fill places 0 to 3, the history is written at place 4 and
    // the frame is shown last. The checks below read place 4 to tell a first frame from a later
    // one.
    EXPECT_EQ(device.draws, (EffectDraws{"copy -> 8x8", "pass 1 -> 4x4", "pass 9 -> 2x2", "pass 9 -> 1x1", "pass 3 -> 1x1", "pass 10 -> target"}));
    EXPECT_FLOAT_EQ(e->exposure, 0.001f);
    EXPECT_FLOAT_EQ(e->adaptSpeed, 0.001f);
    EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
    device.draws.clear();
    e->OnRenderImage(source, Ref<RenderTexture>());
    // Pass 2 blends into the existing history, where pass 3 filled a new one. Drawing pass 2 on a
    // new texture would mix in whatever it held.
    EXPECT_EQ(device.draws.at(4), "pass 2 -> 1x1");
    e->OnDisable();
    device.draws.clear();
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws.at(4), "pass 3 -> 1x1") << "after a disable the adaptation starts afresh";
    // The plain-copy pyramid and an unknown operator, which copies after the work.
    e->operatorKind = 5;
    device.draws.clear();
    e->OnRenderImage(source, Ref<RenderTexture>());
    // Here the reductions after the first are plain copies. The history from the frame before is
    // still in place, so the blend is pass 2 again although the operator changed.
    EXPECT_EQ(device.draws, (EffectDraws{"copy -> 8x8", "pass 1 -> 4x4", "copy -> 2x2", "copy -> 1x1", "pass 2 -> 1x1", "pass 0 -> target"}));
    ScriptLogCapture log;
    e->operatorKind = 9;
    device.draws.clear();
    e->OnRenderImage(source, Ref<RenderTexture>());
    // Only the last draw is checked, as the frame may do its usual reductions before it finds that
    // the operator has no pass.
    EXPECT_EQ(device.draws.back(), "copy -> target");
    EXPECT_EQ(MessagesWith(log, "no tonemapping operator 9").size(), 1u);
    // The unknown operator leaves late, after temporaries were taken, so this is the place where
    // one could be forgotten.
    EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
}

// No keys are given, so the default curve has to be put in before the table is baked. Baking
// reports 0.5 for it, and operator 1 then draws with pass 4.
TEST_F(ImageEffectWorld, TheUserCurveWithoutKeysBecomesTheTwoKeyDefault)
{
    const Ref<fx::TonemappingEffect> e = Tonemapping(1);
    ASSERT_TRUE(e->PrepareResources());
    EXPECT_FLOAT_EQ(e->BakeCurve(), 0.5f);
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"pass 4 -> target"}));
}

// The number of steps depends on which amounts are above zero: with no strength and no softening
// the fringe draws straight to the target, otherwise the darkened frame first goes into a
// full-size temporary.
TEST_F(ImageEffectWorld, VignettePassesAndTheirTemporaries)
{
    struct Case
    {
        const char* name;
        float soften;
        float strength;
        int32_t variant;
        EffectDraws draws;
    };
    // The blurred border adds a half-size image, 32x16, and four blur draws on it ahead of the
    // darkening. The variant changes only the last pass, from 1 to 2.
    const Case cases[] = {
        {"fringe only", 0.0f, 0.0f, 0, {"pass 1 -> target"}},
        {"darkened, no blur", 0.0f, 0.5f, 0, {"pass 0 -> 64x32", "pass 1 -> target"}},
        {"advanced fringe", 0.0f, 0.5f, 1, {"pass 0 -> 64x32", "pass 2 -> target"}},
        {"blurred border", 0.5f, 0.5f, 0,
         {"pass 0 -> 32x16", "pass -1 -> 32x16", "pass -1 -> 32x16", "pass -1 -> 32x16", "pass -1 -> 32x16", "pass 0 -> 64x32", "pass 1 -> target"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.draws.clear();
        const Ref<fx::VignetteEffect> e = Vignette();
        e->softenAmount = c.soften;
        e->strength = c.strength;
        e->variant = c.variant;
        // Held at zero in all rows, so they differ only in the three fields of the table.
        e->fringeLumaWeight = 0.0f;
        e->OnRenderImage(source, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, c.draws);
        EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
        OrvanEngine::Object::DestroyImmediate(e);
    }
}

// Checks what the class declares about itself rather than what it draws: the required camera and
// the path of the menu entry.
TEST_F(ImageEffectWorld, EffectsNeedACameraAndNameTheirMenuEntry)
{
    const Ref<OrvanEngine::GameObject> bare = OrvanEngine::New<OrvanEngine::GameObject>("Bare");
    // The object starts without a camera; the component type brings one, so an effect added from
    // code can count on finding it.
    bare->AddComponent<fx::VignetteEffect>();
    EXPECT_FALSE(bare->GetComponent<OrvanEngine::Camera>() == nullptr) << "adding the effect adds the camera";
    const OrvanEngine::ScriptClass* klass = OrvanEngine::ScriptClassOf<fx::GrayscaleEffect>();
    // Stays empty when no menu attribute is found, which makes the comparison below fail instead
    // of passing by accident.
    std::string menu;
    for (const OrvanEngine::ScriptAttribute& a : klass->attributes)
        if (a.GetClass() == OrvanEngine::ScriptClassOf<OrvanEngine::ComponentMenuAttribute>())
            menu = a.text;
    EXPECT_EQ(menu, "Image Effects/Color Adjustments/Grayscale");
    OrvanEngine::Object::DestroyImmediate(bare);
}
// Checks the baked tables texel by texel, the default put in for an absent curve, and the extra
// step of replacing a colour.
TEST_F(ImageEffectWorld, CurvesBakeTheirTablesAndReplaceAColourThroughATemporary)
{
    const Ref<fx::CurvesColorEffect> e = go->AddComponent<fx::CurvesColorEffect>();
    e->simpleShader = e->advancedShader = e->selectiveShader = shader;
    e->depthCurve = Ref<OrvanEngine::AnimationCurve>();
    // A line rising from 0 to 0.5, so the red row should hold half of what the green row holds at
    // the same place.
    e->redCurve = OrvanEngine::AnimationCurve::Linear(0, 0, 1, 0.5f);
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"pass -1 -> target"}));
    // Both ends and one place between. At 51 the red value is 25.5 of 255 and has to fall to 25 or
    // 26, half a step away; the allowed 0.6 of a step covers this rounding and little more.
    for (int32_t c : {0, 51, 255})
    {
        EXPECT_NEAR(e->TableTexel(c, 0).r, 0.5f * c / 255.0f, 0.6f / 255.0f) << c;
        EXPECT_NEAR(e->TableTexel(c, 1).r, c / 255.0f, 0.6f / 255.0f) << "the default green is the straight line";
    }
    EXPECT_FALSE(e->depthCurve.IsNullReference()) << "a missing depth curve is made straight";
    EXPECT_NEAR(e->depthCurve->Evaluate(0.25f), 0.25f, 1e-5f);

    device.draws.clear();
    // Replacing a colour is a second draw that reads the first one's result, so the first now goes
    // into a full-size temporary instead of to the target.
    e->replaceColors = true;
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"pass -1 -> 64x32", "pass -1 -> target"}));
    EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
}

// Covers the volume made on demand, the pass chosen by colour space, and a platform without volume
// textures.
TEST_F(ImageEffectWorld, LookupMakesTheIdentityVolumeAndWithoutVolumesCopiesAndWarnsEveryFrame)
{
    const Ref<fx::LookupColorEffect> e = go->AddComponent<fx::LookupColorEffect>();
    e->lookupShader = shader;
    // No volume was assigned, so this first frame has to make the default one, 16 texels wide, and
    // keep it in the field.
    e->OnRenderImage(source, Ref<RenderTexture>());
    ASSERT_FALSE(fx::Missing(e->lutVolume));
    EXPECT_EQ(e->lutVolume->get_width(), 16);
    EXPECT_EQ(e->lutVolume->get_hideFlags(), OrvanEngine::HideFlags::DontSave);
    // Switched between two frames of one effect: the pass goes from 0 to 1 without anything being
    // enabled again, so the colour space is asked for on each frame.
    device.linear = true;
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"pass 0 -> target", "pass 1 -> target"}));

    device.draws.clear();
    device.volumes = false;
    ScriptLogCapture log;
    e->OnRenderImage(source, Ref<RenderTexture>());
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"copy -> target", "copy -> target"}));
    // Two frames give two messages. Unlike the other effects, this one stays enabled, so the
    // warning comes back for as long as the platform lacks volumes.
    EXPECT_EQ(MessagesWith(log, "has been disabled as it is not supported").size(), 2u);
    EXPECT_TRUE(e->get_enabled()) << "it stays on";
    // Called by hand, so that the destruction of the volume can be checked while the component can
    // still be asked for it.
    e->OnDestroy();
    EXPECT_TRUE(fx::Missing(e->lutVolume));

    struct Case
    {
        int32_t w, h;
        bool tiles;
    };
    // The tiles stand side by side, so the width must be the square of the height: 16 x 16 is 256
    // and 32 x 32 is 1024, while 15 would need 225.
    for (const Case& c : {Case{256, 16, true}, Case{1024, 32, true}, Case{256, 15, false}})
    {
        const Ref<OrvanEngine::Texture2D> t = OrvanEngine::New<OrvanEngine::Texture2D>(c.w, c.h);
        EXPECT_EQ(fx::LookupColorEffect::HasTileLayout(t), c.tiles) << c.w << " x " << c.h;
        OrvanEngine::Object::DestroyImmediate(t);
    }
    EXPECT_FALSE(fx::LookupColorEffect::HasTileLayout(Ref<OrvanEngine::Texture2D>()));
}

// Checks how the cells are shared out among meshes and how long the cached set counts as complete.
TEST_F(ImageEffectWorld, ScreenTrianglesSplitTheGridAndAreCachedUntilAMeshGoes)
{
    using Grid = fx::ScreenTriangleMeshes;
    struct Case
    {
        int32_t w, h;
        std::vector<int32_t> vertexCounts;
    };
    // Each cell has a triangle with its own three vertices. 200 x 200 is 40000 cells: the first
    // mesh takes 21666, that is 64998 vertices, and the second the remaining 18334. A grid with no
    // cells gives an empty set that still counts as built.
    for (const Case& c : {Case{100, 100, {30000}}, Case{200, 200, {3 * 21666, 3 * 18334}}, Case{0, 5, {}}})
    {
        SCOPED_TRACE(c.w);
        const auto meshes = Grid::GetMeshes(c.w, c.h);
        std::vector<int32_t> counts;
        for (int32_t i = 0; i < meshes->Length(); ++i)
            counts.push_back((*meshes)[i]->get_vertexCount());
        EXPECT_EQ(counts, c.vertexCounts);
        EXPECT_TRUE(Grid::IsBuilt());
        // Empties the cache so the next row builds its own grid.
        Grid::ReleaseMeshes();
    }
    const auto first = Grid::GetMeshes(200, 200);
    EXPECT_EQ(Grid::GetMeshes(200, 200).Get(), first.Get()) << "the same grid: the cached array";
    // The last vertex of the second mesh belongs to the last cell, number 199 in both directions,
    // so its coordinate is 199/200. An offset lost between the two meshes would show up here.
    const auto uv2 = (*first)[1]->get_uv2();
    const OrvanEngine::Vector2 last = (*uv2)[uv2->Length() - 1];
    EXPECT_FLOAT_EQ(last.x, 199.0f / 200.0f);
    EXPECT_FLOAT_EQ(last.y, 199.0f / 200.0f);
    EXPECT_EQ((*first)[0]->get_hideFlags(), OrvanEngine::HideFlags::DontSave);
    // Destroying a mesh from outside leaves the array in the cache with a dead entry, so
    // completeness must be judged by the meshes and not by the array.
    OrvanEngine::Object::DestroyImmediate((*first)[1]);
    EXPECT_FALSE(Grid::IsBuilt());
    const auto rebuilt = Grid::GetMeshes(200, 200);
    // The old array is still held by this test, so the new one cannot have been given the same
    // address.
    EXPECT_NE(rebuilt.Get(), first.Get());
    EXPECT_TRUE(Grid::IsBuilt());
    // The mesh of the first set that was not destroyed above is cleaned up by hand, apart from
    // releasing the rebuilt set.
    OrvanEngine::Object::DestroyImmediate((*first)[0]);
    Grid::ReleaseMeshes();
    EXPECT_FALSE(Grid::IsBuilt());
}
// Checks the sample that draws the cached grids: the frame is copied first and the triangles go on
// top of it in one call.
TEST_F(ImageEffectWorld, ScreenTriangleSampleDrawsTheGridsMeshesOverTheFrame)
{
    // The cache belongs to the class and outlives a test, so it is emptied before and after to
    // keep tests independent of their order.
    fx::ScreenTriangleMeshes::ReleaseMeshes();
    const Ref<fx::ScreenTriangleSample> e = go->AddComponent<fx::ScreenTriangleSample>();
    e->shader = shader;
    struct Case
    {
        int32_t cellsX, cellsY;
        EffectDraws draws;
    };
    // 160 x 142 cells pass one mesh's 21,666; a grid of no cells still draws one.
    for (const Case& c : {Case{160, 142, {"copy -> target", "2 meshes pass 0 -> target"}}, Case{10, 10, {"copy -> target", "1 meshes pass 0 -> target"}},
                          Case{0, -3, {"copy -> target", "1 meshes pass 0 -> target"}}})
    {
        SCOPED_TRACE(c.cellsX);
        device.draws.clear();
        // The grid is changed on a living component, so each frame has to fetch the meshes that
        // fit the current fields.
        e->cellsX = c.cellsX;
        e->cellsY = c.cellsY;
        e->OnRenderImage(source, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, c.draws);
    }
    // The legs of 3 and 6 pixels on the 64 x 32 source, in clip space.
    const OrvanEngine::Color size = e->GetMaterial()->GetColor(fx::ScreenTriangleSample::kSpriteSizeProperty);
    // Clip space spans 2 across the image, so 3 pixels of 64 are 3 x 2 / 64 and 6 pixels of 32 are
    // 6 x 2 / 32.
    EXPECT_FLOAT_EQ(size.r, 6.0f / 64.0f);
    EXPECT_FLOAT_EQ(size.g, 12.0f / 32.0f);
    const Ref<fx::ScreenTriangleSample> bare = go->AddComponent<fx::ScreenTriangleSample>();
    device.draws.clear();
    bare->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"copy -> target"})) << "without its shader the frame is only copied";
    fx::ScreenTriangleMeshes::ReleaseMeshes();
}

// Compares both the draws and the blur step sent with each, as a wrong step would leave the list
// of passes unchanged.
TEST_F(ImageEffectWorld, FastBloomBlursAtAQuarterOrHalfSizeAndAddsTheGlowBack)
{
    struct Case
    {
        const char* name;
        int32_t fineScale, passSet, iterations;
        EffectDraws draws;
        // One value for each draw, including the last, since all of these draws use a material.
        std::vector<float> stepX;
    };
    // A scale of 0 works at 16x8 and 1 at 32x16; the second pass set uses passes 4 and 5 in place
    // of 2 and 3. In the half-size row the step is 1 for the first iteration and 2 for the second,
    // and the closing draw still carries the 2.
    const Case cases[] = {
        {"quarter size", 0, 0, 1, {"pass 1 -> 16x8", "pass 2 -> 16x8", "pass 3 -> 16x8", "pass 0 -> target"}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"half size, the other passes", 1, 1, 2,
         {"pass 1 -> 32x16", "pass 4 -> 32x16", "pass 5 -> 32x16", "pass 4 -> 32x16", "pass 5 -> 32x16", "pass 0 -> target"},
         {1.0f, 1.0f, 1.0f, 2.0f, 2.0f, 2.0f}},
        {"no iterations", 0, 0, 0, {"pass 1 -> 16x8", "pass 0 -> target"}, {0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.draws.clear();
        device.parameterX.clear();
        const Ref<fx::FastBloomEffect> e = go->AddComponent<fx::FastBloomEffect>();
        e->glowShader = shader;
        e->fineScale = c.fineScale;
        e->passSet = c.passSet;
        e->iterationCount = c.iterations;
        e->OnRenderImage(source, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, c.draws);
        // Compared exactly, which works because 0.5, 1 and 2 have exact binary forms.
        EXPECT_EQ(device.parameterX, c.stepX) << "the step: stepScale, halved at a quarter size, plus the iteration";
        // The effect changes the filter of the source it is given, and that change is still there
        // after the frame.
        EXPECT_EQ(source->get_filterMode(), OrvanEngine::FilterMode::Bilinear);
        EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
        OrvanEngine::Object::DestroyImmediate(e);
    }
}

// The first step shrinks together with the image: 3 at full size, 1.5 at a half and 0.75 at a
// quarter. This keeps the width of the blur the same when measured on the full image.
TEST_F(ImageEffectWorld, FastBlurShrinksByItsShiftAndBlursThroughItsPassSet)
{
    struct Case
    {
        const char* name;
        int32_t shift, passSet;
        EffectDraws draws;
        float firstStep;
    };
    // The other pass set swaps passes 1 and 2 for 3 and 4. A shift of 33 acts like 1, as 33 is 32
    // more than 1, and so halves the size.
    const Case cases[] = {
        {"full size", 0, 0, {"pass 0 -> 64x32", "pass 1 -> 64x32", "pass 2 -> 64x32", "pass 1 -> 64x32", "pass 2 -> 64x32", "copy -> target"}, 3.0f},
        {"a quarter, the other passes", 2, 1,
         {"pass 0 -> 16x8", "pass 3 -> 16x8", "pass 4 -> 16x8", "pass 3 -> 16x8", "pass 4 -> 16x8", "copy -> target"}, 0.75f},
        {"a shift of 33 is one", 33, 0,
         {"pass 0 -> 32x16", "pass 1 -> 32x16", "pass 2 -> 32x16", "pass 1 -> 32x16", "pass 2 -> 32x16", "copy -> target"}, 1.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.draws.clear();
        device.parameterX.clear();
        const Ref<fx::FastBlurEffect> e = go->AddComponent<fx::FastBlurEffect>();
        e->separableShader = shader;
        e->shrinkShift = c.shift;
        e->passSet = c.passSet;
        e->OnRenderImage(source, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, c.draws);
        // Five draws use the material, the reduction and two iterations of two; the closing copy
        // has none and adds no value. The asserted size makes the indexed reads below valid.
        ASSERT_EQ(device.parameterX.size(), 5u);
        EXPECT_FLOAT_EQ(device.parameterX[0], c.firstStep);
        EXPECT_FLOAT_EQ(device.parameterX[3], c.firstStep + 1.0f) << "the second iteration steps one texel further";
        EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
        OrvanEngine::Object::DestroyImmediate(e);
    }
}

// Besides the taps, this fixes the rule that one material serves all instances, which ties their
// lifetimes together: whoever is disabled takes the material away from the others.
TEST_F(ImageEffectWorld, ConeBlurTapsWidenEachPassAndEveryInstanceSharesOneMaterial)
{
    const Ref<fx::BlurEffect> a = go->AddComponent<fx::BlurEffect>();
    a->coneShader = shader;
    a->conePasses = 2;
    a->Start();
    ASSERT_TRUE(a->get_enabled());
    a->OnRenderImage(source, Ref<RenderTexture>());
    // The reduction taps at 1 texel, then the cone passes at 0.5 and 1.1, so each pass reaches 0.6
    // further than the one before.
    EXPECT_EQ(device.draws, (EffectDraws{"taps -1. -> 16x8", "taps -0.5 -> 16x8", "taps -1.1 -> 16x8", "copy -> target"}));
    a->conePasses = 0;
    device.draws.clear();
    a->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"taps -1. -> 16x8", "copy -> target"})) << "no cone pass: the quarter image goes back up";
    EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);

    // A second instance with another shader draws with the first one's material.
    const Ref<OrvanEngine::Shader> other = OrvanEngine::scripttest::MakeTestShader("Test/OtherCone", 1);
    const Ref<OrvanEngine::GameObject> second = OrvanEngine::New<OrvanEngine::GameObject>("Second");
    const Ref<fx::BlurEffect> b = second->AddComponent<fx::BlurEffect>();
    b->coneShader = other;
    EXPECT_TRUE(second->GetComponent<OrvanEngine::Camera>() == nullptr) << "the cone blur asks for no camera";
    // Asked from the first instance before the second, so the material is built from the first
    // one's shader; the order of the two calls decides the outcome.
    const Ref<OrvanEngine::Material> shared = a->GetMaterial();
    EXPECT_EQ(b->GetMaterial(), shared);
    EXPECT_EQ(shared->get_shader(), shader);
    EXPECT_EQ(shared->get_hideFlags(), OrvanEngine::HideFlags::DontSave);
    // Disabling one drops it for all; the next to ask makes it from its own shader.
    a->OnDisable();
    EXPECT_TRUE(fx::Missing(shared));
    EXPECT_TRUE(fx::Missing(fx::BlurEffect::SharedMaterial()));
    // The second instance held no material of its own, so losing the shared one costs it only a
    // rebuild, now from its own shader.
    EXPECT_EQ(b->GetMaterial()->get_shader(), other);
    // Drops the shared material again, so the instance without a shader below finds none left over
    // from this one.
    b->OnDisable();

    const Ref<fx::BlurEffect> bare = second->AddComponent<fx::BlurEffect>();
    bare->Start();
    EXPECT_FALSE(bare->get_enabled()) << "no shader: off at start";
    device.draws.clear();
    bare->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"copy -> target"}));
    OrvanEngine::Object::DestroyImmediate(second);
    OrvanEngine::Object::DestroyImmediate(other);
}

// Each glow and blur, on a whole device and on one without image effects: the unsupported copies
// the frame and switches off, and neither keeps a temporary.
TEST_F(ImageEffectWorld, BloomCorrectsItsIterationsAndDrawsTheCheapOrTheHighPath)
{
    struct Case
    {
        const char* name;
        int32_t quality, iterations, kept;
        EffectDraws draws;
    };
    // An iteration is a pair of pass 4 draws. Zero is raised to 1, so the cheap row has one pair;
    // the high row has two pairs with a clear and a gathering copy between them, and returns to
    // the target by way of a 32x16 image.
    const Case cases[] = {
        {"cheap, no iterations: one", 0, 0, 1,
         {"copy -> 32x16", "pass 6 -> 16x8", "pass 1 -> 16x8", "pass 4 -> 16x8", "pass 4 -> 16x8", "pass 1 -> target"}},
        {"high, two iterations gathered", 1, 2, 2,
         {"pass 2 -> 32x16", "pass 2 -> 16x8", "pass 6 -> 16x8", "pass 1 -> 16x8", "pass 4 -> 16x8", "pass 4 -> 16x8", "clear 16x8",
          "copy -> 16x8", "pass 4 -> 16x8", "pass 4 -> 16x8", "pass 10 -> 16x8", "clear 16x8", "pass 6 -> 16x8", "copy -> 32x16",
          "pass 1 -> target"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.draws.clear();
        const Ref<fx::BloomEffect> e = Bloom();
        e->qualityLevel = c.quality;
        e->blurIterations = c.iterations;
        // A flare style is chosen while the intensity stays at its default, so the style alone
        // must add no draws.
        e->flareStyle = 0;
        e->OnRenderImage(source, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, c.draws) << "no flares at flare intensity 0, whatever the style";
        EXPECT_EQ(e->blurIterations, c.kept);
        EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
        OrvanEngine::Object::DestroyImmediate(e);
    }
    const Ref<fx::BloomEffect> e = Bloom();
    e->qualityLevel = 0;
    // Above the limit of 10, so 25 is cut to 10 and the log must hold 10 pairs, 20 draws.
    e->blurIterations = 25;
    device.draws.clear();
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(e->blurIterations, 10);
    EXPECT_EQ(std::count(device.draws.begin(), device.draws.end(), "pass 4 -> 16x8"), 20);
}

// Half-float targets need both the wish, from the mode or the camera, and a platform that has
// them. The format of the source alone does not count.
TEST_F(ImageEffectWorld, BloomTakesHalfFloatTargetsOnlyForAnHdrCameraOnAPlatformWithThem)
{
    struct Case
    {
        const char* name;
        int32_t hdrMode;
        bool halfFloat, halfSource;
        int32_t finalPass;
        OrvanEngine::RenderTextureFormat format;
    };
    using F = OrvanEngine::RenderTextureFormat;
    // With blend 0 the last pass is 0 in low range and 1 with half-float targets, so the pass and
    // the formats have to change together.
    const Case cases[] = {
        // The test camera draws in low range (the player's sample camera covers the high-range one).
        {"automatic, a half-float source from a low-range camera", 0, true, true, 0, F::Default},
        {"on", 1, true, false, 1, F::ARGBHalf},
        {"on, no half-float targets", 1, false, true, 0, F::Default},
        {"off", 2, true, true, 0, F::Default},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.draws.clear();
        device.formats.clear();
        device.halfFloat = c.halfFloat;
        // The automatic row depends on this: were the camera in high range, that row would rightly
        // take half-float targets.
        ASSERT_FALSE(go->GetComponent<OrvanEngine::Camera>()->get_hdr());
        const Ref<RenderTexture> src = OrvanEngine::New<RenderTexture>(64, 32, 0, c.halfSource ? F::ARGBHalf : F::ARGB32, OrvanEngine::RenderTextureReadWrite::Linear);
        const Ref<fx::BloomEffect> e = Bloom();
        e->hdrMode = c.hdrMode;
        // Set explicitly, since another blend would end in other passes than the table lists.
        e->blendMode = 0;
        e->qualityLevel = 0;
        e->OnRenderImage(src, Ref<RenderTexture>());
        ASSERT_FALSE(device.draws.empty());
        EXPECT_EQ(device.draws.back(), "pass " + std::to_string(c.finalPass) + " -> target");
        // Every temporary of the frame must have the same format, so one left in the other range
        // fails on its own.
        for (F f : device.formats)
            EXPECT_EQ(f, c.format);
        OrvanEngine::Object::DestroyImmediate(e);
        OrvanEngine::Object::DestroyImmediate(src);
    }
}

// The flares take the finished bloom as their input, so they must come after the blur and before
// the final draw.
TEST_F(ImageEffectWorld, BloomFlaresAndStreaksStartFromTheBloomImage)
{
    const Ref<fx::BloomEffect> e = Bloom();
    // The cheap path starts with a copy instead of pass 2. That makes the first "pass 2 -> 16x8"
    // in the log certain to be the bright pass of the streaks, which the search below depends on.
    e->qualityLevel = 0;
    e->blurIterations = 1;
    e->flareIntensity = 1.0f;
    e->flareStyle = 0;
    e->OnRenderImage(source, Ref<RenderTexture>());
    // Four-colour flares: a bright pass of the bloom into the flares, no mask (nothing drawn in place), the
    // flares added into the bloom.
    EXPECT_EQ(device.draws, (EffectDraws{"copy -> 32x16", "pass 6 -> 16x8", "pass 1 -> 16x8", "pass 4 -> 16x8", "pass 4 -> 16x8", "pass 0 -> 16x8",
                                         "pass -1 -> 16x8", "pass 1 -> target"}));
    EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);

    // Style 1 draws streaks alone, style 2 adds the four-colour flares to them; the same component
    // is reused, so only the style changes.
    for (const int32_t style : {1, 2})
    {
        SCOPED_TRACE(style);
        device.draws.clear();
        device.sources.clear();
        device.destinations.clear();
        e->flareStyle = style;
        e->streakIterations = 1;
        e->OnRenderImage(source, Ref<RenderTexture>());
        // The streaks' bright pass reads what the last blur wrote, the bloom image.
        const auto first = std::find(device.draws.begin(), device.draws.end(), "pass 2 -> 16x8");
        // Checked before the position is used, as the reads below index three logs with it.
        ASSERT_NE(first, device.draws.end());
        // Up to here the frame consists of blits alone, so one position fits the draws, the
        // sources and the destinations.
        const size_t at = static_cast<size_t>(first - device.draws.begin());
        EXPECT_EQ(device.draws[at - 1], "pass 4 -> 16x8");
        // Compares addresses: the image read now is the very one written just before. The sizes
        // alone would not show it, since other 16x8 images exist in this frame.
        EXPECT_EQ(device.sources[at], device.destinations[at - 1]);
        const EffectDraws streaks(first, device.draws.end());
        const EffectDraws tail1{"pass 2 -> 16x8", "pass 3 -> 16x8", "pass 1 -> 16x8", "pass 1 -> 16x8", "pass 1 -> 16x8", "pass 4 -> 16x8",
                                "pass 4 -> 16x8"};
        EffectDraws want = tail1;
        // The added flares need a cleared image, a copy and a pass -1 draw before everything is
        // put back into the bloom by pass 9.
        if (style == 2)
            for (const char* d : {"clear 16x8", "copy -> 16x8", "pass -1 -> 16x8"})
                want.push_back(d);
        want.push_back("pass 9 -> 16x8");
        want.push_back("pass 1 -> target");
        EXPECT_EQ(streaks, want);
        EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
    }
}

// The frame is reduced in two steps, to a half and to a quarter, blurred by two draws and then
// composed with the original.
TEST_F(ImageEffectWorld, UnsharpContrastBlursAQuarterCopyAndSharpensAgainstIt)
{
    const Ref<fx::UnsharpContrastEffect> e = go->AddComponent<fx::UnsharpContrastEffect>();
    e->maskBlurShader = e->compositeShader = shader;
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"copy -> 32x16", "copy -> 16x8", "pass -1 -> 16x8", "pass -1 -> 16x8", "pass -1 -> target"}));
    EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
    device.draws.clear();
    // Only one of the two shaders is taken away, after a good frame; that is enough to copy the
    // frame and switch the effect off.
    e->compositeShader = Ref<OrvanEngine::Shader>();
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"copy -> target"}));
    EXPECT_FALSE(e->get_enabled());
}

// Two one-texel targets take turns: one holds the value of the last frame and is read, the other
// is written. The test follows their roles over two frames and through a disable.
TEST_F(ImageEffectWorld, AdaptiveContrastReducesToOneTexelAndAlternatesItsTargets)
{
    const Ref<fx::AdaptiveContrastEffect> e = go->AddComponent<fx::AdaptiveContrastEffect>();
    e->luminanceShader = e->halvingShader = e->adaptationShader = e->outputShader = shader;
    e->Start();
    ASSERT_TRUE(e->get_enabled());
    // An odd, narrow size, so that the two sides reach 1 at different times and the halving has to
    // round.
    const Ref<RenderTexture> odd = OrvanEngine::New<RenderTexture>(300, 7, 0, OrvanEngine::RenderTextureFormat::ARGB32, OrvanEngine::RenderTextureReadWrite::Linear);
    e->OnRenderImage(odd, Ref<RenderTexture>());
    // Widths go 300, 150, 75, 37, 18, 9, 4, 2, 1 and heights 7, 3, 1. Each side is rounded down
    // but never below 1, which is why the height waits at 1 while the width goes on.
    EXPECT_EQ(device.draws, (EffectDraws{"pass -1 -> 300x7", "pass -1 -> 150x3", "pass -1 -> 75x1", "pass -1 -> 37x1", "pass -1 -> 18x1", "pass -1 -> 9x1",
                                         "pass -1 -> 4x1", "pass -1 -> 2x1", "pass -1 -> 1x1", "clear 1x1", "pass -1 -> 1x1", "pass -1 -> target"}));
    // The first frame has written target 1, so the next one must read it.
    EXPECT_EQ(e->CurrentIndex(), 1);
    EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
    ASSERT_FALSE(fx::Missing(e->AdaptationTarget(0)));
    EXPECT_EQ(e->AdaptationTarget(0)->get_width(), 1);
    EXPECT_EQ(e->AdaptationTarget(0)->get_hideFlags(), OrvanEngine::HideFlags::HideAndDontSave);
    // The next frame adapts from this one's value into the other target.
    device.draws.clear();
    device.sources.clear();
    device.destinations.clear();
    const Ref<RenderTexture> one = OrvanEngine::New<RenderTexture>(1, 1, 0, OrvanEngine::RenderTextureFormat::ARGB32, OrvanEngine::RenderTextureReadWrite::Linear);
    e->OnRenderImage(one, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"pass -1 -> 1x1", "clear 1x1", "pass -1 -> 1x1", "pass -1 -> target"})) << "a 1 x 1 source needs no halving";
    EXPECT_EQ(e->CurrentIndex(), 0);
    // Clears are not kept among the sources, so entry 1 is the adaptation draw, after the
    // luminance draw at 0. It reads target 1 and writes target 0; reading and writing the same
    // target would make the result undefined.
    EXPECT_EQ(device.sources[1], e->AdaptationTarget(1).Get());
    EXPECT_EQ(device.destinations[1], e->AdaptationTarget(0).Get());
    // Disabled, the targets go; enabled again, the adaptation starts from new ones.
    const RenderTexture* old = e->AdaptationTarget(0).Get();
    // Disable and enable are called by hand, and no frame is drawn between them: the new targets
    // have to exist after enabling alone.
    e->OnDisable();
    EXPECT_TRUE(fx::Missing(e->AdaptationTarget(0)));
    e->OnEnable();
    EXPECT_NE(e->AdaptationTarget(0).Get(), old);

    struct Share
    {
        float rate, dt, share;
    };
    // The values follow 1 - (1 - rate) to the power of 30 x dt, never less than 0.01. A rate of
    // 0.5 over two thirtieths of a second gives 1 - 0.25 = 0.75. A rate of 2 over 0.05 would raise
    // -1 to the power 1.5, which is not a number, and also ends at 0.01.
    for (const Share& c : {Share{1.0f, 1.0f / 30.0f, 1.0f}, Share{0.0f, 1.0f / 30.0f, 0.01f}, Share{0.5f, 0.0f, 0.01f}, Share{0.5f, 1.0f / 30.0f, 0.5f},
                           Share{0.5f, 2.0f / 30.0f, 0.75f}, Share{2.0f, 0.05f, 0.01f}})
        EXPECT_FLOAT_EQ(fx::AdaptiveContrastEffect::AdaptShare(c.rate, c.dt), c.share) << c.rate << " over " << c.dt;

    // A shader cleared at run time: that frame is copied, the effect goes off with its message.
    ScriptLogCapture log;
    device.draws.clear();
    // One of four shaders is enough to stop the effect. This message differs from the one other
    // effects log when their support test fails.
    e->halvingShader = Ref<OrvanEngine::Shader>();
    e->OnRenderImage(one, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"copy -> target"}));
    EXPECT_FALSE(e->get_enabled());
    EXPECT_EQ(MessagesWith(log, "is not supported on this platform").size(), 1u);
    const Ref<fx::AdaptiveContrastEffect> bare = go->AddComponent<fx::AdaptiveContrastEffect>();
    bare->Start();
    EXPECT_FALSE(bare->get_enabled()) << "no shaders: off at start";
    OrvanEngine::Object::DestroyImmediate(odd);
    OrvanEngine::Object::DestroyImmediate(one);
}

// Covers the choice of the pass, the numbers sent for height and distance, the parameters taken
// from the scene's fog, and the answer to a platform without depth targets.
TEST_F(ImageEffectWorld, GlobalFogPicksItsPassByTheKindsOnAndReadsTheCameraAndTheScene)
{
    struct Case
    {
        const char* name;
        bool distance, height;
        const char* draw;
    };
    // With no kind of fog chosen there is nothing to draw, so the frame is copied, but the effect
    // is not treated as unsupported.
    for (const Case& c : {Case{"both", true, true, "quad pass 0 -> target"}, Case{"distance", true, false, "quad pass 1 -> target"},
                          Case{"height", false, true, "quad pass 2 -> target"}, Case{"neither", false, false, "copy -> target"}})
    {
        SCOPED_TRACE(c.name);
        device.draws.clear();
        const Ref<fx::GlobalFogEffect> e = go->AddComponent<fx::GlobalFogEffect>();
        e->fogShader = shader;
        e->useDistanceFog = c.distance;
        e->useHeightFog = c.height;
        e->OnRenderImage(source, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, (EffectDraws{c.draw}));
        OrvanEngine::Object::DestroyImmediate(e);
    }
    // The lowest bit of the camera's mode stands for the depth texture. It is tested with a mask,
    // as other bits may be set as well.
    EXPECT_EQ(go->GetComponent<OrvanEngine::Camera>()->get_depthTextureMode() & 1, 1) << "the fog asks for the depth texture";

    // The camera sits at y 0: below the top (k 1), at it (k 1), above it (k 0). A negative offset acts as none.
    struct Height
    {
        float top, offset;
        float k, sentOffset;
    };
    // The vector holds the top, the camera's height minus the top, the switch k and half the
    // falloff. With the camera at 0 the second entry is simply the negated top. An offset of 2 is
    // sent as -2, and -3 counts as 0.
    for (const Height& c : {Height{1.0f, -3.0f, 1.0f, 0.0f}, Height{0.0f, 2.0f, 1.0f, -2.0f}, Height{-1.0f, 0.0f, 0.0f, 0.0f}})
    {
        device.fogDistance.clear();
        device.fogHeight.clear();
        const Ref<fx::GlobalFogEffect> e = go->AddComponent<fx::GlobalFogEffect>();
        e->fogShader = shader;
        e->fogTopY = c.top;
        e->fogOffset = c.offset;
        e->OnRenderImage(source, Ref<RenderTexture>());
        // Exactly one quad may have been drawn; this also makes reading the first entry of both
        // logs valid.
        ASSERT_EQ(device.fogHeight.size(), 1u);
        EXPECT_FLOAT_EQ(device.fogHeight[0].r, c.top);
        EXPECT_FLOAT_EQ(device.fogHeight[0].g, -c.top);
        EXPECT_FLOAT_EQ(device.fogHeight[0].b, c.k) << "top " << c.top;
        EXPECT_FLOAT_EQ(device.fogHeight[0].a, 1.0f) << "half the falloff";
        EXPECT_FLOAT_EQ(device.fogDistance[0], c.sentOffset);
        OrvanEngine::Object::DestroyImmediate(e);
    }

    using V = OrvanEngine::Vector4;
    // Linear fog from 10 to 30 has a range of 20, so the factor is -1/20 and the constant 30/20:
    // at distance 10 they add up to 1, at 30 to 0.
    const V linear = fx::GlobalFogEffect::SceneFogParameters(1, 0.5f, 10.0f, 30.0f);
    EXPECT_FLOAT_EQ(linear.z, -1.0f / 20.0f);
    EXPECT_FLOAT_EQ(linear.w, 30.0f / 20.0f);
    EXPECT_FLOAT_EQ(linear.x, 0.5f * 1.2011224f);
    // Start and end at the same distance give a range of zero, and dividing by it would send
    // infinities to the shader.
    const V flat = fx::GlobalFogEffect::SceneFogParameters(1, 0.5f, 10.0f, 10.0f);
    EXPECT_EQ(flat.z, 0.0f) << "start equal to end: no linear terms";
    EXPECT_EQ(flat.w, 0.0f);
    // Any mode but the linear one leaves both linear terms at zero, although a usable start and
    // end are given.
    const V exponential = fx::GlobalFogEffect::SceneFogParameters(2, 0.5f, 10.0f, 30.0f);
    EXPECT_EQ(exponential.z, 0.0f);
    EXPECT_FLOAT_EQ(exponential.y, 0.5f * 1.442695f);

    // Without depth targets the fog is unsupported: it warns, copies and switches off.
    device.draws.clear();
    // The switch is changed only now, so the earlier frames of the test ran with depth targets.
    device.depth = false;
    ScriptLogCapture log;
    const Ref<fx::GlobalFogEffect> e = go->AddComponent<fx::GlobalFogEffect>();
    e->fogShader = shader;
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"copy -> target"}));
    EXPECT_FALSE(e->get_enabled());
    EXPECT_EQ(MessagesWith(log, "has been disabled as it is not supported").size(), 1u);
}

// The pass is twice the quality plus the variant, so quality 1 with a band gives 2 and quality 2
// with a circle gives 5.
TEST_F(ImageEffectWorld, TiltShiftPicksItsPassPairAndCompositesAReducedBlur)
{
    struct Case
    {
        const char* name;
        int32_t quality, variant, reduce;
        float limit, sent;
        EffectDraws draws;
    };
    // Quality 7 is lowered to 2, the best there is, and draws pass 4. With one reduction the blur
    // goes into a 32x16 image and pass 6 joins it with the sharp frame.
    const Case cases[] = {
        {"band, middle quality", 1, 0, 0, 5.0f, 5.0f, {"pass 2 -> target"}},
        {"circle, best quality", 2, 1, 0, 5.0f, 5.0f, {"pass 5 -> target"}},
        {"a negative limit sends 0", 0, 0, 0, -3.0f, 0.0f, {"pass 0 -> target"}},
        {"reduced, then composed", 0, 1, 1, 5.0f, 5.0f, {"pass 1 -> 32x16", "pass 6 -> target"}},
        {"a quality past the passes takes the best", 7, 0, 0, 5.0f, 5.0f, {"pass 4 -> target"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.draws.clear();
        const Ref<fx::TiltShiftEffect> e = go->AddComponent<fx::TiltShiftEffect>();
        e->tiltShiftShader = shader;
        e->passQuality = c.quality;
        e->variant = c.variant;
        e->reduceSteps = c.reduce;
        e->blurLimit = c.limit;
        e->OnRenderImage(source, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, c.draws);
        EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
        OrvanEngine::Object::DestroyImmediate(e);
    }
    // Starts as false and turns true at the first match, so the check means that none of the
    // attributes is the edit-mode one.
    bool editMode = false;
    for (const OrvanEngine::ScriptAttribute& a : OrvanEngine::ScriptClassOf<fx::TiltShiftEffect>()->attributes)
        editMode = editMode || a.GetClass() == OrvanEngine::ScriptClassOf<OrvanEngine::RunInEditModeAttribute>();
    EXPECT_FALSE(editMode) << "the tilt shift does not run in edit mode";
}

// The blend's number is the pass number. A number past the last pass copies the frame and warns,
// but leaves the effect on, since choosing another blend repairs it.
TEST_F(ImageEffectWorld, ScreenOverlayDrawsItsBlendsPassAndCopiesForABlendItLacks)
{
    const Ref<fx::ScreenOverlayEffect> e = go->AddComponent<fx::ScreenOverlayEffect>();
    e->overlayShader = shader;
    for (const int32_t blend : {0, 3, 4})
    {
        e->overlayBlend = blend;
        e->OnRenderImage(source, Ref<RenderTexture>());
    }
    // Opened after the good blends, so the single message counted below can only come from blend
    // 5.
    ScriptLogCapture log;
    e->overlayBlend = 5;
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"pass 0 -> target", "pass 3 -> target", "pass 4 -> target", "copy -> target"}));
    EXPECT_EQ(MessagesWith(log, "no blend 5").size(), 1u);
    EXPECT_TRUE(e->get_enabled());
}

// The edge passes read different camera textures, so the effect adds what the current pass needs
// to the camera's mode. It only adds bits, because other effects on the camera may depend on those
// already set.
TEST_F(ImageEffectWorld, EdgePassesAddTheDepthTheyReadAndNeverClearIt)
{
    const Ref<OrvanEngine::Camera> camera = go->GetComponent<OrvanEngine::Camera>();
    const Ref<fx::EdgeDetectEffect> e = go->AddComponent<fx::EdgeDetectEffect>();
    e->edgeShader = shader;
    // Cleared by hand to remove what adding the component may have set; the bits seen later were
    // then asked for by the chosen pass.
    camera->set_depthTextureMode(0);
    e->edgePass = 4;
    e->OnEnable();
    e->Start();
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws.back(), "pass 4 -> target");
    EXPECT_EQ(camera->get_depthTextureMode() & 2, 0) << "the colour pass asks for no depth and normals";
    // 3 -> 0 -> 3: the depth-and-normals bit, then the depth bit, neither cleared.
    camera->set_depthTextureMode(0);
    e->edgePass = 3;
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(camera->get_depthTextureMode(), 1);
    e->edgePass = 0;
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(camera->get_depthTextureMode(), 3);
    e->edgePass = 3;
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(camera->get_depthTextureMode(), 3);
    EXPECT_EQ(device.draws.back(), "pass 3 -> target");
    // Nothing of number 9 may reach the drawing function, since the material has no such pass for
    // this effect.
    e->edgePass = 9;
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws.back(), "copy -> target") << "a pass the shader lacks copies";
}

// A 64 x 32 source with equal bends is drawn in a single step with pass -1, without a temporary.
TEST_F(ImageEffectWorld, FisheyeWeighsItsBendsByTheAspect)
{
    const Ref<fx::FisheyeEffect> e = go->AddComponent<fx::FisheyeEffect>();
    e->lensShader = shader;
    e->bendX = 0.2f;
    e->bendY = 0.2f;
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"pass -1 -> target"}));
}

// The steps are a mask of the sky, a darkened frame around it, pairs of radial blurs and the final
// blend. The frame keeps light from being dragged in from the image's border.
TEST_F(ImageEffectWorld, SunShaftsMaskTheSkyFrameItAndBlurItRadially)
{
    struct Case
    {
        const char* name;
        int32_t resolution, blend, passes;
        bool depthMasked;
        EffectDraws draws;
        int32_t passesAfter;
    };
    // Resolution 1 works at a half, 2 at full size and any other value at a quarter. Each radial
    // pass is two draws, so 0 raised to 1 gives two of them and 9 lowered to 4 gives eight.
    // Without the depth mask the sky is drawn first and pass 3 takes the place of pass 2.
    const Case cases[] = {
        {"half size from depth, one pass from 0", 1, 0, 0, true,
         {"pass 2 -> 32x16", "edges -> 32x16", "pass 1 -> 32x16", "pass 1 -> 32x16", "pass 0 -> target"}, 1},
        {"full size from the sky, added", 2, 1, 1, false,
         {"sky 64x32", "pass 3 -> 64x32", "edges -> 64x32", "pass 1 -> 64x32", "pass 1 -> 64x32", "pass 4 -> target"}, 1},
        {"a quarter for any other choice, at most four passes", 3, 0, 9, true,
         {"pass 2 -> 16x8", "edges -> 16x8", "pass 1 -> 16x8", "pass 1 -> 16x8", "pass 1 -> 16x8", "pass 1 -> 16x8", "pass 1 -> 16x8",
          "pass 1 -> 16x8", "pass 1 -> 16x8", "pass 1 -> 16x8", "pass 0 -> target"},
         4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.draws.clear();
        const Ref<fx::SunShaftsEffect> e = go->AddComponent<fx::SunShaftsEffect>();
        e->shaftShader = e->clearShader = shader;
        e->shaftResolution = c.resolution;
        e->shaftBlend = c.blend;
        e->radialPasses = c.passes;
        e->depthMasked = c.depthMasked;
        e->OnRenderImage(source, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, c.draws);
        // The limited number is written back to the field, as with the iterations of the bloom.
        EXPECT_EQ(e->radialPasses, c.passesAfter);
        EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
        OrvanEngine::Object::DestroyImmediate(e);
    }
    // A negative choice falls to the quarter size as well, so the divider can never be zero or
    // negative for it.
    EXPECT_EQ(fx::SunShaftsEffect::Divider(-1), 4);
}

// One component is kept for all rows and only its filter changes, so a row also shows that nothing
// of the filter before it remains in the draws.
TEST_F(ImageEffectWorld, AntialiasingRunsTheChosenFilterAndCopiesForOneItLacks)
{
    struct Case
    {
        int32_t filter;
        bool alt;
        EffectDraws draws;
    };
    // Filters 4 and 6 have a second final pass, chosen by a flag. Filter 6 needs two steps and one
    // full-size temporary. Numbers outside the range, 7 and -1, copy the frame.
    const Case cases[] = {
        {0, false, {"pass -1 -> target"}},
        {1, false, {"pass -1 -> target"}},
        {2, false, {"pass -1 -> target"}},
        {4, false, {"pass 0 -> target"}},
        {4, true, {"pass 1 -> target"}},
        {6, false, {"pass 0 -> 64x32", "pass 1 -> target"}},
        {6, true, {"pass 0 -> 64x32", "pass 2 -> target"}},
        {7, false, {"copy -> target"}},
        {-1, false, {"copy -> target"}},
    };
    const Ref<fx::AntialiasingEffect> e = go->AddComponent<fx::AntialiasingEffect>();
    e->filter0Shader = e->filter1Shader = e->filter2Shader = e->filter3Shader = e->filter4Shader = e->filter5Shader = e->filter6Shader = shader;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.filter);
        device.draws.clear();
        e->filterIndex = c.filter;
        // Both flags are set together; a row is affected only by the one that belongs to its
        // filter.
        e->filter4AltPass = e->filter6AltPass = c.alt;
        e->OnRenderImage(source, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, c.draws);
        // The filters 2, 4 and 6 change the source's anisotropy to 0, and the source is the
        // caller's texture, so the change outlives the frame.
        if (c.filter == 2 || c.filter == 4 || c.filter == 6)
        {
            EXPECT_EQ(source->get_anisoLevel(), 0) << "the filter leaves no anisotropy behind";
        }
        EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
    }
    // One filter's shader missing leaves that filter copying, the effect on.
    e->filter3Shader = Ref<OrvanEngine::Shader>();
    e->OnDisable();
    e->filterIndex = 3;
    device.draws.clear();
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"copy -> target"}));
    EXPECT_TRUE(e->get_enabled());
    // Filter 5's shader decides: missing, the effect warns and switches off.
    ScriptLogCapture log;
    // Filter 0 is the chosen one here, yet the absent shader of filter 5 turns the effect off: it
    // stands for the whole effect, whichever filter is in use.
    e->filter5Shader = Ref<OrvanEngine::Shader>();
    e->filterIndex = 0;
    device.draws.clear();
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"copy -> target"}));
    EXPECT_FALSE(e->get_enabled());
    EXPECT_EQ(MessagesWith(log, "has been disabled as it is not supported").size(), 1u);
}

// The estimate may be made at a reduced size, but the blur always works at full size, so a reduced
// estimate is first brought back up.
TEST_F(ImageEffectWorld, ObscuranceReducesUpsamplesAndBlursItsEstimate)
{
    struct Case
    {
        const char* name;
        int32_t reduce, blurs;
        EffectDraws draws;
    };
    // A blur is two draws of pass 1. With one reduction the estimate is made at 32x16 and pass 4
    // enlarges it to 64x32 ahead of them; without a blur it goes straight into the final pass 2.
    const Case cases[] = {
        {"full size, one blur", 0, 1, {"pass 0 -> 64x32", "pass 1 -> 64x32", "pass 1 -> 64x32", "pass 2 -> target"}},
        {"half size, upsampled", 1, 1, {"pass 0 -> 32x16", "pass 4 -> 64x32", "pass 1 -> 64x32", "pass 1 -> 64x32", "pass 2 -> target"}},
        {"no blur", 0, 0, {"pass 0 -> 64x32", "pass 2 -> target"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.draws.clear();
        const Ref<fx::AmbientObscuranceEffect> e = go->AddComponent<fx::AmbientObscuranceEffect>();
        e->occlusionShader = shader;
        e->reduceSteps = c.reduce;
        e->blurPassCount = c.blurs;
        e->OnRenderImage(source, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, c.draws);
        EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
        OrvanEngine::Object::DestroyImmediate(e);
    }
}

// The effect accepts only a shader with the number of passes it was written for, holds its fields
// within limits, and reads different inputs depending on whether the result is softened.
TEST_F(ImageEffectWorld, OcclusionNeedsFivePassesClampsItsFieldsAndSoftensAtFullSize)
{
    const Ref<OrvanEngine::Shader> five = OrvanEngine::scripttest::MakeTestShader("Test/FivePasses", 5);
    // The fixture's usual shader is the wrong one here, as more passes than five are refused just
    // as fewer would be.
    const Ref<fx::AmbientOcclusionEffect> eleven = go->AddComponent<fx::AmbientOcclusionEffect>();
    eleven->occlusionShader = shader;
    eleven->Start();
    EXPECT_FALSE(eleven->get_enabled()) << "a shader of eleven passes is not the occlusion's";
    OrvanEngine::Object::DestroyImmediate(eleven);

    const Ref<fx::AmbientOcclusionEffect> e = go->AddComponent<fx::AmbientOcclusionEffect>();
    e->occlusionShader = five;
    e->OnEnable();
    // Bit 2 of the camera's mode is the depth-and-normals texture, requested as soon as the effect
    // is enabled and so before the first frame.
    EXPECT_EQ(go->GetComponent<OrvanEngine::Camera>()->get_depthTextureMode() & 2, 2);
    e->Start();
    ASSERT_TRUE(e->IsSupported());
    // Each of these values is outside its range or switches a step off: the extent falls to 1, the
    // divisor rises to 1 and the bias to 0.00001, while a softening of 0 is allowed and leaves the
    // softening draws out.
    e->extent = 9.0f;
    e->sizeDivisor = 0;
    e->softenAmount = 0;
    e->depthBias = -1.0f;
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"pass 1 -> 64x32", "pass 4 -> target"}));
    // Unsoftened, the occlusion is laid over the frame within the same image, so that draw needs
    // the frame as its input. Source and draw have the same index because all draws here are
    // blits.
    EXPECT_NE(device.sources[0], nullptr) << "unsoftened, the occlusion pass reads the source";
    EXPECT_FLOAT_EQ(e->extent, 1.0f);
    EXPECT_EQ(e->sizeDivisor, 1);
    EXPECT_FLOAT_EQ(e->depthBias, 0.00001f);
    device.draws.clear();
    device.sources.clear();
    // Softening 9 is lowered to 4, and the divisor of 2 halves the occlusion image. The two
    // softening draws are at 64x32 again, so the enlarging happens together with the first of
    // them.
    e->softenAmount = 9;
    e->sizeDivisor = 2;
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"pass 1 -> 32x16", "pass 3 -> 64x32", "pass 3 -> 64x32", "pass 4 -> target"}));
    EXPECT_EQ(device.sources[0], nullptr) << "softened, the occlusion pass reads no source";
    EXPECT_EQ(e->softenAmount, 4);
    EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
    // A shader cleared at run time: off, and the frame still passes on.
    device.draws.clear();
    // The start has already accepted the effect, so this has to be noticed by the frame itself.
    e->occlusionShader = Ref<OrvanEngine::Shader>();
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"copy -> target"}));
    EXPECT_FALSE(e->get_enabled());
    OrvanEngine::Object::DestroyImmediate(e);
    OrvanEngine::Object::DestroyImmediate(five);
}

// Checks the correction of the iterations, the scale that stretches what is above the threshold,
// and the image from which the streaks start.
TEST_F(ImageEffectWorld, LegacyBloomRaisesItsIterationsKeepsItsThresholdFiniteAndStreaksFromTheBloom)
{
    const Ref<fx::LegacyBloomEffect> e = go->AddComponent<fx::LegacyBloomEffect>();
    e->flareShader = e->vignetteShader = e->separableBlurShader = e->addShader = e->blendShader = e->streakShader = e->brightShader = shader;
    e->blurIterations = 0;
    e->OnRenderImage(source, Ref<RenderTexture>());
    // An iteration count of 0 is treated as 1, which gives the three pass -1 draws between the
    // reduction and the final blend.
    EXPECT_EQ(device.draws, (EffectDraws{"pass 2 -> 32x16", "pass 2 -> 16x8", "pass -1 -> 16x8", "pass -1 -> 16x8", "pass -1 -> 16x8", "pass 1 -> target"}));
    EXPECT_EQ(e->blurIterations, 1);
    EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);

    // Threshold 1 without high range: the scale to the full range stays finite.
    const OrvanEngine::Vector4 edge = fx::LegacyBloomEffect::BrightThreshold(1.0f, false);
    EXPECT_TRUE(std::isfinite(edge.y));
    EXPECT_FLOAT_EQ(edge.y, 1000.0f);
    EXPECT_FLOAT_EQ(fx::LegacyBloomEffect::BrightThreshold(0.5f, false).y, 2.0f);
    EXPECT_FLOAT_EQ(fx::LegacyBloomEffect::BrightThreshold(1.0f, true).y, 1.0f);

    // Streaks: their bright pass reads the blurred bloom, the last image the blur wrote.
    e->flaresEnabled = true;
    e->flareStyle = 1;
    e->streakIterations = 1;
    device.draws.clear();
    device.sources.clear();
    device.destinations.clear();
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"pass 2 -> 32x16", "pass 2 -> 16x8", "pass -1 -> 16x8", "pass -1 -> 16x8", "pass -1 -> 16x8", "pass 2 -> 16x8",
                                         "pass 3 -> 16x8", "pass 1 -> 16x8", "pass 1 -> 16x8", "pass 1 -> 16x8", "pass -1 -> 16x8", "pass -1 -> 16x8",
                                         "pass -1 -> 16x8", "pass 1 -> target"}));
    // Draw 5 is the bright pass of the streaks and draw 4 the last blur; comparing addresses shows
    // that the one reads what the other wrote.
    EXPECT_EQ(device.sources[5], device.destinations[4]);
    EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
}

// Covers the size of the noise cells, the warning without a noise texture, and the direct and the
// softened way of drawing the grid.
TEST_F(ImageEffectWorld, FilmicGrainDrawsItsGridOrASoftenedGridAndWarnsWithoutNoise)
{
    float x = 0.0f, y = 0.0f;
    // Both results equal 64 divided by the side: 64/1280 is 0.05 and 64/720 about 0.0889, so cells
    // are square in pixels whatever the aspect.
    fx::FilmicGrainEffect::GridSteps(1280, 720, x, y);
    EXPECT_FLOAT_EQ(x, 0.05f);
    EXPECT_NEAR(y, 0.0889f, 1e-4f);

    const Ref<fx::FilmicGrainEffect> e = go->AddComponent<fx::FilmicGrainEffect>();
    e->noiseShader = e->computeNoiseShader = shader;
    {
        ScriptLogCapture log;
        // Two frames, to show that the warning is not limited to the first one and that the effect
        // keeps copying instead of switching off.
        e->OnRenderImage(source, Ref<RenderTexture>());
        e->OnRenderImage(source, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, (EffectDraws{"copy -> target", "copy -> target"}));
        EXPECT_EQ(MessagesWith(log, "noise texture is not assigned").size(), 2u) << "a warning every frame";
    }
    const Ref<OrvanEngine::Texture2D> noise = OrvanEngine::New<OrvanEngine::Texture2D>(16, 16);
    e->noiseTexture = noise;
    device.draws.clear();
    e->OnRenderImage(source, Ref<RenderTexture>());
    // Softness is held below 1, because the grid is drawn at 1 minus the softness of the full
    // size. At 0.99 that is 0.64 x 0.32 texels, raised to a texture of 1x1.
    e->grainSoftness = 1.0f;
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_FLOAT_EQ(e->grainSoftness, 0.99f);
    EXPECT_EQ(device.draws, (EffectDraws{"grid pass 0 -> target", "grid pass 2 -> 1x1", "pass 1 -> target"})) << "softness 0.99 draws at a hundredth";
    EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
    // The texture was made by the test and only lent to the effect, so the test destroys it.
    OrvanEngine::Object::DestroyImmediate(noise);
}

// Checks that out-of-range settings are corrected and stored, and which of the two shaders draws
// the grain.
TEST_F(ImageEffectWorld, NoiseAndScratchesClampsItsSettingsAndPicksItsShader)
{
    // A shader different from the fixture's, so the material's shader tells which of the two slots
    // was used.
    const Ref<OrvanEngine::Shader> other = OrvanEngine::scripttest::MakeTestShader("Test/OtherNoise", 1);
    const Ref<fx::NoiseAndScratchesEffect> e = go->AddComponent<fx::NoiseAndScratchesEffect>();
    e->colourShader = shader;
    e->lumaShader = other;
    e->Start();
    ASSERT_TRUE(e->get_enabled());
    EXPECT_FALSE(e->UsesColourFallback());
    // The rate rises to 1, the upper grain limit falls to 5 and the scale rises to 0.1. Neither
    // zero can then end up as a divisor or an empty range.
    e->scratchRate = 0.0f;
    e->grainHigh = 9.0f;
    e->grainScale = 0.0f;
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_FLOAT_EQ(e->scratchRate, 1.0f);
    EXPECT_FLOAT_EQ(e->grainHigh, 5.0f);
    EXPECT_FLOAT_EQ(e->grainScale, 0.1f);
    EXPECT_EQ(device.draws, (EffectDraws{"pass -1 -> target"}));
    EXPECT_EQ(e->GetMaterial()->get_shader(), shader) << "grey grain draws with the colour shader";
    // Changed after a frame was drawn: the next request has to return the material of the other
    // shader instead of the one already in use.
    e->greyOnly = false;
    EXPECT_EQ(e->GetMaterial()->get_shader(), other) << "colour grain with the other";

    ScriptLogCapture log;
    // With neither shader set, the start logs one message and switches the component off.
    const Ref<fx::NoiseAndScratchesEffect> bare = go->AddComponent<fx::NoiseAndScratchesEffect>();
    bare->Start();
    EXPECT_FALSE(bare->get_enabled());
    EXPECT_EQ(MessagesWith(log, "Noise shaders are not set up").size(), 1u);
    OrvanEngine::Object::DestroyImmediate(e);
    OrvanEngine::Object::DestroyImmediate(other);
}

// The depth is fetched at full size, copied to a half and blurred there; the last draw compares
// the two. With no blur passes the unblurred half takes part, so the result comes only from the
// loss of detail.
TEST_F(ImageEffectWorld, CreaseShadingComparesTheDepthWithItsBlurredHalf)
{
    struct Case
    {
        int32_t passes;
        EffectDraws draws;
    };
    for (const Case& c : {Case{1, {"pass -1 -> 64x32", "copy -> 32x16", "pass -1 -> 32x16", "pass -1 -> 32x16", "pass -1 -> target"}},
                          Case{0, {"pass -1 -> 64x32", "copy -> 32x16", "pass -1 -> target"}}})
    {
        SCOPED_TRACE(c.passes);
        device.draws.clear();
        const Ref<fx::CreaseShadeEffect> e = go->AddComponent<fx::CreaseShadeEffect>();
        e->blurShader = e->depthFetchShader = e->creaseApplyShader = shader;
        e->depthBlurPasses = c.passes;
        e->OnRenderImage(source, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, c.draws) << "no blur passes: the unblurred half-size depth";
        EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
        OrvanEngine::Object::DestroyImmediate(e);
    }
}

// Runs every listed effect once on a whole and once on an unfit device. The settings in the table
// are picked to reach the longer paths, since a temporary is most easily left behind on a path
// with several of them.
TEST_F(ImageEffectWorld, EveryEffectGivesBackEveryTemporarySupportedOrNot)
{
    using Go = Ref<OrvanEngine::GameObject>;
    using Sh = Ref<OrvanEngine::Shader>;
    // The runner is a plain function pointer, so its lambdas capture nothing and get the object,
    // the shader and the source as arguments. It returns the component by its base type, because
    // the loop only needs the enabled state.
    struct Case
    {
        const char* name;
        // Adds the effect with its shader and draws one frame.
        Ref<OrvanEngine::MonoBehaviour> (*run)(const Go&, const Sh&, const Ref<RenderTexture>&);
        // The antialiasing warns only for its filter 5's shader, never for the platform.
        bool warnsOnThePlatform = true;
        // Tested at Start, which switches it off on a platform without image effects: the engine then calls no
        // image callback (the case's run skips it too).
        bool testedAtStart = false;
    };
    using Mb = Ref<OrvanEngine::MonoBehaviour>;

    // For each row the runner adds the effect, fills all shader slots the effect asks for and
    // draws to the camera's target. A slot left empty would switch the effect off on the whole
    // device too and fail the row.
    const Case cases[] = {
        {"fast bloom",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Ref<OrvanEngine::MonoBehaviour> {
             const Ref<fx::FastBloomEffect> e = g->AddComponent<fx::FastBloomEffect>();
             e->glowShader = s;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"bloom",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Ref<OrvanEngine::MonoBehaviour> {
             const Ref<fx::BloomEffect> e = g->AddComponent<fx::BloomEffect>();
             e->blendShader = e->flareShader = e->blurFlareShader = e->brightShader = s;
             // Without an intensity no flares are drawn, so this is what brings their temporaries
             // into the frame.
             e->flareIntensity = 1.0f;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"unsharp contrast",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Ref<OrvanEngine::MonoBehaviour> {
             const Ref<fx::UnsharpContrastEffect> e = g->AddComponent<fx::UnsharpContrastEffect>();
             e->maskBlurShader = e->compositeShader = s;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"tilt shift, reduced",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Ref<OrvanEngine::MonoBehaviour> {
             const Ref<fx::TiltShiftEffect> e = g->AddComponent<fx::TiltShiftEffect>();
             e->tiltShiftShader = s;
             // At full size the blur would go straight to the target without a temporary; one
             // reduction adds the smaller image.
             e->reduceSteps = 1;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"screen overlay",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Ref<OrvanEngine::MonoBehaviour> {
             const Ref<fx::ScreenOverlayEffect> e = g->AddComponent<fx::ScreenOverlayEffect>();
             e->overlayShader = s;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"sun shafts",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Ref<OrvanEngine::MonoBehaviour> {
             const Ref<fx::SunShaftsEffect> e = g->AddComponent<fx::SunShaftsEffect>();
             e->shaftShader = e->clearShader = s;
             // Chooses the path that draws the sky first, which needs an image of its own beside
             // the mask.
             e->depthMasked = false;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"antialiasing, two passes",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Ref<OrvanEngine::MonoBehaviour> {
             const Ref<fx::AntialiasingEffect> e = g->AddComponent<fx::AntialiasingEffect>();
             e->filter0Shader = e->filter1Shader = e->filter2Shader = e->filter3Shader = e->filter4Shader = e->filter5Shader = e->filter6Shader = s;
             // Among the filters tested above, this is the one that goes through a temporary
             // before the target.
             e->filterIndex = 6;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         },
         false},
        {"obscurance, reduced",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Ref<OrvanEngine::MonoBehaviour> {
             const Ref<fx::AmbientObscuranceEffect> e = g->AddComponent<fx::AmbientObscuranceEffect>();
             e->occlusionShader = s;
             e->reduceSteps = 1;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"legacy bloom with streaks",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Ref<OrvanEngine::MonoBehaviour> {
             const Ref<fx::LegacyBloomEffect> e = g->AddComponent<fx::LegacyBloomEffect>();
             e->flareShader = e->vignetteShader = e->separableBlurShader = e->addShader = e->blendShader = e->streakShader = e->brightShader = s;
             e->flaresEnabled = true;
             // The combined style, with the streaks and the four-colour flares in one frame.
             e->flareStyle = 2;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"camera motion blur, tiled",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Ref<OrvanEngine::MonoBehaviour> {
             const Ref<fx::ViewMotionBlurEffect> e = g->AddComponent<fx::ViewMotionBlurEffect>();
             e->motionShader = e->motionComputeShader = s;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"depth of field, foreground dilated",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Ref<OrvanEngine::MonoBehaviour> {
             const Ref<fx::ScatterDepthOfFieldEffect> e = g->AddComponent<fx::ScatterDepthOfFieldEffect>();
             e->focusShader = e->spriteShader = s;
             // Adds the draws that widen the foreground, and the images they work in, to the plain
             // blur.
             e->blurForegroundToo = true;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"fast blur",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Ref<OrvanEngine::MonoBehaviour> {
             const Ref<fx::FastBlurEffect> e = g->AddComponent<fx::FastBlurEffect>();
             e->separableShader = s;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"adaptive tonemapping",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Mb {
             const Ref<fx::TonemappingEffect> e = g->AddComponent<fx::TonemappingEffect>();
             e->tonemapShader = s;
             // The adaptive operator, reduced from 8x8 down to one texel, takes a temporary for
             // each step; its history is not one of them, as it is kept between frames.
             e->operatorKind = 6;
             e->adaptTargetSize = 8;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"vignette with a blurred border",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Mb {
             const Ref<fx::VignetteEffect> e = g->AddComponent<fx::VignetteEffect>();
             e->vignetteShader = e->edgeBlurShader = e->fringeShader = s;
             // Softening and strength are both needed for the blurred border and the full-size
             // image of the darkened frame.
             e->softenAmount = 0.5f;
             e->strength = 0.5f;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"curves",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Mb {
             const Ref<fx::CurvesColorEffect> e = g->AddComponent<fx::CurvesColorEffect>();
             e->simpleShader = e->advancedShader = e->selectiveShader = s;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"global fog",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Mb {
             const Ref<fx::GlobalFogEffect> e = g->AddComponent<fx::GlobalFogEffect>();
             e->fogShader = s;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"legacy depth of field",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Mb {
             const Ref<fx::LegacyDepthOfFieldEffect> e = g->AddComponent<fx::LegacyDepthOfFieldEffect>();
             e->focusShader = e->focusBlurShader = e->spriteShader = s;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"edge detection",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Mb {
             const Ref<fx::EdgeDetectEffect> e = g->AddComponent<fx::EdgeDetectEffect>();
             e->edgeShader = s;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"crease shading",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Mb {
             const Ref<fx::CreaseShadeEffect> e = g->AddComponent<fx::CreaseShadeEffect>();
             e->blurShader = e->depthFetchShader = e->creaseApplyShader = s;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"fisheye",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Mb {
             const Ref<fx::FisheyeEffect> e = g->AddComponent<fx::FisheyeEffect>();
             e->lensShader = s;
             e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         }},
        {"softened filmic grain",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Mb {
             const Ref<fx::FilmicGrainEffect> e = g->AddComponent<fx::FilmicGrainEffect>();
             e->noiseShader = e->computeNoiseShader = s;
             // Made inside the runner, because without a noise texture the effect only warns and
             // copies. It is destroyed after the frame, before the runner returns.
             e->noiseTexture = OrvanEngine::New<OrvanEngine::Texture2D>(16, 16);
             e->grainSoftness = 0.5f;
             e->OnRenderImage(src, Ref<RenderTexture>());
             OrvanEngine::Object::DestroyImmediate(e->noiseTexture);
             return e;
         }},
        {"adaptive contrast",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Mb {
             const Ref<fx::AdaptiveContrastEffect> e = g->AddComponent<fx::AdaptiveContrastEffect>();
             e->luminanceShader = e->halvingShader = e->adaptationShader = e->outputShader = s;
             e->Start();
             // Imitates the engine, which does not call the image callback of a disabled
             // component.
             if (e->get_enabled())
                 e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         },
         true, true},
        {"noise and scratches",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Mb {
             const Ref<fx::NoiseAndScratchesEffect> e = g->AddComponent<fx::NoiseAndScratchesEffect>();
             e->colourShader = e->lumaShader = s;
             e->Start();
             if (e->get_enabled())
                 e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         },
         true, true},
        {"cone blur",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Mb {
             const Ref<fx::BlurEffect> e = g->AddComponent<fx::BlurEffect>();
             e->coneShader = s;
             e->Start();
             if (e->get_enabled())
                 e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         },
         true, true},
        {"softened accumulation blur",
         [](const Go& g, const Sh& s, const Ref<RenderTexture>& src) -> Mb {
             const Ref<fx::AccumulationMotionBlurEffect> e = g->AddComponent<fx::AccumulationMotionBlurEffect>();
             e->shader = s;
             // Softening sends the history through a small temporary; without it this effect works
             // on its kept texture alone.
             e->softenHistory = true;
             e->Start();
             if (e->get_enabled())
                 e->OnRenderImage(src, Ref<RenderTexture>());
             return e;
         },
         true, true},
    };
    // Both devices are run for each effect, the whole one first. The component is destroyed at the
    // end of each round, so no effect of one round is on the camera in the next.
    for (const Case& c : cases)
        for (const bool whole : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (whole ? ", supported" : ", unsupported"));
            device.draws.clear();
            // Only this one switch is turned; the record belongs to the fixture, so the last value
            // does not reach another test.
            device.imageEffects = whole;
            ScriptLogCapture log;
            const Ref<OrvanEngine::MonoBehaviour> e = c.run(go, shader, source);
            EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
            // The enabled state has to follow the platform in both directions: on where supported,
            // off where not.
            EXPECT_EQ(e->get_enabled(), whole);
            if (c.testedAtStart)
                EXPECT_EQ(device.draws.empty(), !whole) << "switched off at start, it is not called";
            else
            {
                // Read both ways: an unfit device must give exactly one copy to the target, and on
                // a whole one the frame must not be just that copy, or the effect did nothing.
                EXPECT_EQ(device.draws.size() == 1 && device.draws[0] == "copy -> target", !whole);
                // One warning is due on the unfit device, except for the antialiasing; on the
                // whole device there must be none.
                EXPECT_EQ(MessagesWith(log, "has been disabled as it is not supported").size(), whole || !c.warnsOnThePlatform ? 0u : 1u);
            }
            OrvanEngine::Object::DestroyImmediate(e);
        }
}
// Extends the fixture for the motion blur and the depth of field, whose highest pass, 21, is
// beyond the eleven of the ordinary test shader.
struct MotionWorld : ImageEffectWorld
{
    Ref<OrvanEngine::Shader> wide;
    void SetUp() override
    {
        ImageEffectWorld::SetUp();
        wide = OrvanEngine::scripttest::MakeTestShader("Test/TwentyTwoPasses", 22);
    }
    // Destroys its own shader first and leaves the rest to the base, in the reverse order of the
    // set-up.
    void TearDown() override
    {
        OrvanEngine::Object::DestroyImmediate(wide);
        ImageEffectWorld::TearDown();
    }
    // The compute slot gets the same ordinary shader, so choosing the compute filter leads to its
    // fallback, which one of the rows below expects.
    Ref<fx::ViewMotionBlurEffect> Motion()
    {
        Ref<fx::ViewMotionBlurEffect> e = go->AddComponent<fx::ViewMotionBlurEffect>();
        e->motionShader = shader;
        e->motionComputeShader = shader;
        return e;
    }
    // The two slots hold different shaders, as the focus passes go up to 21 while the sprite
    // passes stay within the first eleven.
    Ref<fx::ScatterDepthOfFieldEffect> Focus()
    {
        Ref<fx::ScatterDepthOfFieldEffect> e = go->AddComponent<fx::ScatterDepthOfFieldEffect>();
        e->focusShader = wide;
        e->spriteShader = shader;
        return e;
    }
    // Makes a source of another size and adds it to the list of temporaries, so the tear-down
    // destroys it and the test need not.
    Ref<RenderTexture> Source(int32_t w, int32_t h)
    {
        Ref<RenderTexture> t = OrvanEngine::New<RenderTexture>(w, h, 0, OrvanEngine::RenderTextureFormat::ARGB32, OrvanEngine::RenderTextureReadWrite::Linear);
        device.taken.push_back(t);
        return t;
    }
};

// Checks which corrections are stored in the fields and how large the velocity image and the tiles
// become.
TEST_F(MotionWorld, MotionBlurCorrectsItsRadiusAndSizesItsBuffers)
{
    struct Case
    {
        const char* name;
        int32_t filter, divisor, width;
        float radius, radiusAfter;
        int32_t divisorAfter;
        EffectDraws draws;
    };
    // Sizes are rounded up. A width of 1000 over 3 gives 334, and 334 in tiles of 8 gives 42; a
    // height of 32 gives 11 and then 2. The tiled filters limit the radius to 10, so 64 x 32 falls
    // into 7 x 4 tiles, while the single pass keeps its 30.
    const Case cases[] = {
        {"radius 1 is raised to 2", 1, 1, 64, 1.0f, 2.0f, 1, {"pass 0 -> 64x32", "pass 5 -> target"}},
        {"a tiled filter lowers 30 to 10", 2, 1, 64, 30.0f, 10.0f, 1, {"pass 0 -> 64x32", "pass 2 -> 7x4", "pass 3 -> 7x4", "pass 4 -> target"}},
        {"the single pass keeps 30", 1, 1, 64, 30.0f, 30.0f, 1, {"pass 0 -> 64x32", "pass 5 -> target"}},
        {"divisor 3 on 1000 pixels", 2, 3, 1000, 8.0f, 8.0f, 3, {"pass 0 -> 334x11", "pass 2 -> 42x2", "pass 3 -> 42x2", "pass 4 -> target"}},
        {"divisor 0 is raised to 1", 2, 0, 64, 8.0f, 8.0f, 1, {"pass 0 -> 64x32", "pass 2 -> 8x4", "pass 3 -> 8x4", "pass 4 -> target"}},
        {"the other final pass", 4, 1, 64, 8.0f, 8.0f, 1, {"pass 0 -> 64x32", "pass 2 -> 8x4", "pass 3 -> 8x4", "pass 7 -> target"}},
        {"compute without its material falls back to tiles", 3, 1, 64, 30.0f, 10.0f, 1,
         {"pass 0 -> 64x32", "pass 2 -> 7x4", "pass 3 -> 7x4", "pass 4 -> target"}},
        {"camera motion draws no velocities", 0, 1, 64, 8.0f, 8.0f, 1, {"pass 6 -> target"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.draws.clear();
        device.formats.clear();
        const Ref<fx::ViewMotionBlurEffect> e = Motion();
        e->blurFilter = c.filter;
        e->speedBufferDivisor = c.divisor;
        e->radiusLimit = c.radius;
        // The start is called before the frame here, as the engine would do.
        e->Start();
        e->OnRenderImage(Source(c.width, c.width == 1000 ? 32 : 32), Ref<RenderTexture>());
        EXPECT_EQ(device.draws, c.draws);
        EXPECT_FLOAT_EQ(e->radiusLimit, c.radiusAfter);
        EXPECT_EQ(e->speedBufferDivisor, c.divisorAfter);
        EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
        // The scripted platform renders no two-channel half-float target: the velocities take half-float RGBA.
        ASSERT_EQ(device.formats.size(), 3u);
        for (const OrvanEngine::RenderTextureFormat f : device.formats)
            EXPECT_EQ(f, OrvanEngine::RenderTextureFormat::ARGBHalf);
        // Stored: the next frame keeps the corrected value.
        e->OnRenderImage(Source(c.width, 32), Ref<RenderTexture>());
        // A second frame must not correct the value once more; the limited radius has to be a
        // fixed point.
        EXPECT_FLOAT_EQ(e->radiusLimit, c.radiusAfter);
        OrvanEngine::Object::DestroyImmediate(e);
    }
    // Now the format numbered 13 is offered, and the velocities take it in preference to the
    // four-channel one.
    device.format13 = true;
    device.formats.clear();
    const Ref<fx::ViewMotionBlurEffect> e = Motion();
    e->OnRenderImage(source, Ref<RenderTexture>());
    ASSERT_EQ(device.formats.size(), 3u);
    EXPECT_EQ(static_cast<int32_t>(device.formats[0]), 13);
    const Ref<OrvanEngine::Camera> camera = go->GetComponent<OrvanEngine::Camera>();
    // Cleared first, so the single bit seen afterwards, the depth texture, was set by the enable
    // callback.
    camera->set_depthTextureMode(0);
    e->OnEnable();
    EXPECT_EQ(camera->get_depthTextureMode(), 1);
    // Taken away from an effect that has already run: support is tested again on the next frame,
    // which copies and switches off.
    device.halfFloat = false;
    device.draws.clear();
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"copy -> target"})) << "velocities need half-float targets";
    EXPECT_FALSE(e->get_enabled());
}

// First the display of the velocities themselves, then the direction the camera-motion filter
// sends to its material, which is read back from the material because the draws look the same in
// every case.
TEST_F(MotionWorld, MotionBlurShowsTheVelocitiesOrTheTestMotion)
{
    const Ref<fx::ViewMotionBlurEffect> e = Motion();
    e->showSpeeds = true;
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"pass 0 -> 64x32", "pass 1 -> target"}));
    // The camera-motion direction: none for a camera that stayed put, the test motion scaled by the field of view when asked.
    device.draws.clear();
    e->showSpeeds = false;
    e->blurFilter = 0;
    // Called after the earlier frame, before the camera is compared with its former place.
    e->Start();
    e->OnRenderImage(source, Ref<RenderTexture>());
    const Ref<OrvanEngine::Material> m = e->BlurMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetColor(fx::ViewMotionBlurEffect::kDirectionProperty), OrvanEngine::Color(0, 0, 0, 0));
    // Far along the camera's axes with no translation weight: still no motion.
    go->get_transform()->set_position(OrvanEngine::Vector3(30.0f, 10.0f, 5.0f));
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(m->GetColor(fx::ViewMotionBlurEffect::kDirectionProperty), OrvanEngine::Color(0, 0, 0, 0));
    e->testMotion = true;
    // Three different sizes, so the test can tell which one ends up in which channel.
    e->testMotionSize = OrvanEngine::Vector3(0.2f, 0.1f, 0.4f);
    const float fov = go->GetComponent<OrvanEngine::Camera>()->get_fieldOfView();
    e->OnRenderImage(source, Ref<RenderTexture>());
    const OrvanEngine::Color d = m->GetColor(fx::ViewMotionBlurEffect::kDirectionProperty);
    // The x and y of the test motion change places: 0.1 goes to r and 0.2 to g, and z goes to a,
    // while b stays 0. Each is multiplied by half the field of view.
    EXPECT_FLOAT_EQ(d.r, 0.1f * 0.5f * fov);
    EXPECT_FLOAT_EQ(d.g, 0.2f * 0.5f * fov);
    EXPECT_FLOAT_EQ(d.b, 0.0f);
    EXPECT_FLOAT_EQ(d.a, 0.4f * 0.5f * fov);
    EXPECT_EQ(device.draws.back(), "pass 6 -> target");
}

// The effect renders velocities with a camera of its own on a separate object. This test fixes how
// that camera is set up, that it is found again and not made twice, and that a disable destroys
// it.
TEST_F(MotionWorld, MotionBlurKeepsOneHiddenVelocityCameraAndDropsItWhenDisabled)
{
    const Ref<OrvanEngine::Camera> camera = go->GetComponent<OrvanEngine::Camera>();
    // Set to a value of its own before the hidden camera is made, so the equal angle below shows
    // that the settings were copied.
    camera->set_fieldOfView(45.0f);
    const Ref<fx::ViewMotionBlurEffect> e = Motion();
    const Ref<OrvanEngine::Camera> aux = e->AuxiliaryCamera();
    ASSERT_NE(aux, nullptr);
    const Ref<OrvanEngine::GameObject> made = e->AuxiliaryObject();
    EXPECT_EQ(made->get_hideFlags(), OrvanEngine::HideFlags::DontSave);
    // Disabled, because it must draw only when the effect asks; enabled, the engine would render
    // it every frame as well.
    EXPECT_FALSE(aux->get_enabled());
    EXPECT_EQ(aux->get_depthTextureMode(), 0);
    EXPECT_EQ(aux->get_clearFlags(), OrvanEngine::CameraClearFlags::Nothing);
    EXPECT_FLOAT_EQ(aux->get_fieldOfView(), 45.0f) << "the settings are the camera's";
    EXPECT_EQ(e->AuxiliaryCamera(), aux) << "asked again, the same object";
    // A second effect on the camera finds the object by its name.
    const Ref<fx::ViewMotionBlurEffect> other = Motion();
    EXPECT_EQ(other->AuxiliaryCamera(), aux);
    other->OnDisable();
    EXPECT_TRUE(fx::Missing(other->AuxiliaryObject()));
    // The object was made through the first effect but destroyed by disabling the second, so an
    // effect cannot assume that the object it found last time is still there.
    EXPECT_TRUE(fx::Missing(OrvanEngine::Ref<OrvanEngine::Object>(made)));
    OrvanEngine::Object::DestroyImmediate(other);
    OrvanEngine::Object::DestroyImmediate(e);
}

// Checks the limits of the three lens fields, how the quality level picks the blur pass, and the
// width given to the blur.
TEST_F(MotionWorld, DepthOfFieldCorrectsItsFieldsAndPicksItsPlainBlurPasses)
{
    struct Case
    {
        const char* name;
        int32_t level;
        bool full, foreground;
        float sharp, aperture, limit;
        float sharpAfter, apertureAfter, limitAfter;
        EffectDraws draws;
    };
    // The sharp range is held between 0 and 2, the aperture at 0 or more and the blur limit at 0.1
    // or more. Level 0 blurs with pass 11, the higher ones with 17; levels 0 and 1 end in pass 12,
    // level 2 in 18.
    const Case cases[] = {
        {"low", 0, false, false, 3.0f, -1.0f, 0.0f, 2.0f, 0.0f, 0.1f, {"pass 0 -> 64x32", "pass 6 -> 32x16", "pass 11 -> 32x16", "pass 12 -> target"}},
        {"medium", 1, false, false, 0.05f, 11.5f, 2.0f, 0.05f, 11.5f, 2.0f, {"pass 0 -> 64x32", "pass 6 -> 32x16", "pass 17 -> 32x16", "pass 12 -> target"}},
        {"high", 2, false, false, -1.0f, 4.0f, 0.5f, 0.0f, 4.0f, 0.5f, {"pass 0 -> 64x32", "pass 6 -> 32x16", "pass 17 -> 32x16", "pass 18 -> target"}},
        {"full resolution", 2, true, false, 0.05f, 11.5f, 2.0f, 0.05f, 11.5f, 2.0f, {"pass 0 -> 64x32", "pass 17 -> target"}},
        {"the foreground dilated", 0, false, true, 0.05f, 11.5f, 2.0f, 0.05f, 11.5f, 2.0f,
         {"pass 4 -> 32x16", "pass 2 -> 32x16", "pass 2 -> 32x16", "pass 13 -> 64x32", "pass 6 -> 32x16", "pass 11 -> 32x16", "pass 12 -> target"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.draws.clear();
        const Ref<fx::ScatterDepthOfFieldEffect> e = Focus();
        e->sampleLevel = c.level;
        e->fullResolution = c.full;
        e->blurForegroundToo = c.foreground;
        e->sharpRange = c.sharp;
        e->lensAperture = c.aperture;
        e->blurSizeLimit = c.limit;
        e->OnRenderImage(source, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, c.draws);
        EXPECT_FLOAT_EQ(e->sharpRange, c.sharpAfter);
        EXPECT_FLOAT_EQ(e->lensAperture, c.apertureAfter);
        EXPECT_FLOAT_EQ(e->blurSizeLimit, c.limitAfter);
        // At full resolution the width is doubled: a limit of 2 texels at half size covers the
        // same part of the picture as 4 at full size.
        EXPECT_FLOAT_EQ(e->BlurWidth(), c.full ? 2.0f * c.limitAfter : c.limitAfter);
        EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
        OrvanEngine::Object::DestroyImmediate(e);
    }
}

// The focus is kept as a share of the depth range, worked out differently for a distance and for a
// target.
TEST_F(MotionWorld, DepthOfFieldFocusesAtItsTargetWhenItHasOne)
{
    const Ref<OrvanEngine::Camera> camera = go->GetComponent<OrvanEngine::Camera>();
    ASSERT_FLOAT_EQ(camera->get_nearClipPlane(), 0.3f);
    // With the near plane at 0.3 this makes the range exactly 100 units, so the expected shares
    // can be read off directly.
    camera->set_farClipPlane(100.3f);
    const Ref<fx::ScatterDepthOfFieldEffect> e = Focus();
    e->focusDistance = 20.3f;
    e->OnRenderImage(source, Ref<RenderTexture>());
    // 20.3 world units out: 20 past the near plane, a fifth of the range.
    EXPECT_NEAR(e->FocalDistanceNow(), 0.2f, 1e-5f);
    const Ref<OrvanEngine::GameObject> target = OrvanEngine::New<OrvanEngine::GameObject>("Focus");
    target->get_transform()->set_position(OrvanEngine::Vector3(0.0f, 0.0f, 50.0f));
    e->focusTarget = target->get_transform();
    // Two different distances give the same result, which shows that the field is ignored while a
    // target is set.
    for (const float ignored : {20.3f, 70.0f})
    {
        e->focusDistance = ignored;
        e->OnRenderImage(source, Ref<RenderTexture>());
        // Measured from the camera and divided by the far plane, so the near plane is not
        // subtracted here as it is for a plain distance: 50 / 100.3 and not 49.7 / 100.
        EXPECT_NEAR(e->FocalDistanceNow(), 50.0f / 100.3f, 1e-5f) << "the target's depth over the far plane";
    }
    OrvanEngine::Object::DestroyImmediate(target);
    OrvanEngine::Object::DestroyImmediate(e);
}

// The sprite method collects bright points into a buffer and draws them back as sprites. It needs
// compute support and owns two buffers, whose sizes and lifetime are checked here.
TEST_F(MotionWorld, DepthOfFieldSpritesGatherPointsIntoItsBuffersAndDrawThemBack)
{
    device.compute = true;
    const Ref<fx::ScatterDepthOfFieldEffect> e = Focus();
    e->blurMethod = 1;
    e->blurForegroundToo = true;
    e->OnRenderImage(source, Ref<RenderTexture>());
    // Both buffers are made by the frame itself; these two checks come before the members are read
    // through them.
    ASSERT_NE(e->ArgumentsBuffer(), nullptr);
    ASSERT_NE(e->PointsBuffer(), nullptr);
    EXPECT_EQ(e->ArgumentsBuffer()->get_count(), 1);
    // One record of 16 bytes holds the arguments of the indirect draw, and the point buffer has
    // room for 90000 entries of 28 bytes. The strides must agree with what the shader declares.
    EXPECT_EQ(e->ArgumentsBuffer()->get_stride(), 16);
    EXPECT_EQ(e->PointsBuffer()->get_count(), 90000);
    EXPECT_EQ(e->PointsBuffer()->get_stride(), 28);
    // The pass that writes the points lies between "points on" and "points off". The buffer is
    // unbound before the sprites are drawn, since the same buffer is then read.
    EXPECT_EQ(device.draws, (EffectDraws{"pass 0 -> 64x32", "pass 6 -> 32x16", "pass 15 -> 16x8", "pass 19 -> 16x8", "pass 19 -> 16x8",
                                         "pass 4 -> 32x16", "points on", "pass 0 -> 32x16", "points off", "pass 2 -> 32x16", "pass 2 -> 32x16",
                                         "pass 3 -> 32x16", "pass 5 -> 32x16", "pass 5 -> 32x16", "sprites pass 1 -> 32x16", "pass 9 -> target"}));
    EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
    device.draws.clear();
    e->fullResolution = true;
    e->blurForegroundToo = false;
    e->OnRenderImage(source, Ref<RenderTexture>());
    // At full resolution the working images double to 64x32 and the helper images to 32x16, and
    // the result is copied to the target at the end.
    EXPECT_EQ(device.draws, (EffectDraws{"pass 0 -> 64x32", "pass 15 -> 32x16", "pass 19 -> 32x16", "pass 19 -> 32x16", "points on", "pass 0 -> 64x32",
                                         "points off", "pass 20 -> 64x32", "pass 5 -> 64x32", "pass 21 -> 64x32", "sprites pass 2 -> 64x32", "copy -> target"}));
    EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
    // The buffers belong to the effect and are released with the disable, not with the end of a
    // frame.
    e->OnDisable();
    EXPECT_EQ(e->ArgumentsBuffer(), nullptr);
    EXPECT_EQ(e->PointsBuffer(), nullptr);
    // Without a compute path the plain blur runs and no buffer is made.
    device.compute = false;
    device.draws.clear();
    e->fullResolution = false;
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws.back(), "pass 18 -> target");
    EXPECT_EQ(e->PointsBuffer(), nullptr);
    OrvanEngine::Object::DestroyImmediate(e);
}

// The older effect works with a medium and a low copy, blurs the background and, if asked, the
// foreground, and may put sprites on top. The rows show which parts each setting adds.
TEST_F(MotionWorld, LegacyDepthOfFieldBlursMediumAndLowCopiesBehindAndBeforeTheFocus)
{
    // The first divider is for the medium copy, the second for the low one: a scale of 2 gives 1
    // and 2, 3 gives 2 and 2, 4 gives 2 and 4.
    for (const auto& [scale, divider, low] : {std::tuple{2, 1, 2}, std::tuple{3, 2, 2}, std::tuple{4, 2, 4}})
    {
        int32_t d = 0, l = 0;
        fx::LegacyDepthOfFieldEffect::Dividers(scale, d, l);
        EXPECT_EQ(d, divider) << scale;
        EXPECT_EQ(l, low) << scale;
    }
    // The draws shared by several rows: the focus is worked out at full size, the medium copy
    // blurred at 32x16, the low one at 16x8, and the low one is then put back into the medium.
    const EffectDraws background = {"pass 3 -> 64x32", "pass 6 -> 32x16", "pass 4 -> 32x16", "pass 4 -> 32x16", "pass 6 -> 16x8", "pass 0 -> 16x8",
                                    "pass 0 -> 16x8", "pass 0 -> 16x8", "pass 0 -> 16x8", "pass 3 -> 32x16"};
    // Takes its first list by value, so the shared background list is left unchanged and can be
    // used in several rows.
    const auto with = [](EffectDraws a, const EffectDraws& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case
    {
        const char* name;
        int32_t coverage, targets;
        bool sprites;
        EffectDraws draws;
    };
    // A target value of 1 does not include the sprites behind the focus, so that row only clears
    // the sprite image and draws no mesh; a value of 2 does. The foreground row repeats the blur
    // steps and ends in pass 4 instead of 0.
    const Case cases[] = {
        {"background only", 1, 1, false, with(background, {"pass 0 -> target"})},
        {"sprites asked, their bit not set", 1, 1, true, with({"clear clear 16x8"}, with(background, {"pass 0 -> target"}))},
        {"the foreground too", 2, 1, false,
         with(background, {"pass 0 -> 64x32", "pass 5 -> 64x32", "pass 6 -> 32x16", "pass 2 -> 32x16", "pass 2 -> 32x16", "pass 1 -> 16x8", "pass 1 -> 16x8",
                           "pass 1 -> 16x8", "pass 1 -> 16x8", "copy -> 32x16", "pass 4 -> target"})},
        {"sprites behind the focus", 1, 2, true,
         {"clear clear 16x8", "pass 3 -> 64x32", "pass 6 -> 32x16", "pass 4 -> 32x16", "pass 4 -> 32x16", "pass 11 -> 16x8", "copy -> 16x8", "pass 0 -> 16x8",
          "pass 0 -> 16x8", "pass 0 -> 16x8", "pass 0 -> 16x8", "pass 3 -> 32x16", "clear clear 16x8", "1 meshes pass 0 -> 16x8", "pass 8 -> 32x16",
          "pass 0 -> target"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.draws.clear();
        const Ref<fx::LegacyDepthOfFieldEffect> e = go->AddComponent<fx::LegacyDepthOfFieldEffect>();
        e->focusShader = e->focusBlurShader = e->spriteShader = shader;
        e->coverage = c.coverage;
        e->spriteTargets = c.targets;
        e->useSprites = c.sprites;
        // Zero is raised to 0.1. The near curve is the focal distance times that softness, so it
        // shows that the corrected value was the one used.
        e->focusSoftness = 0.0f;
        e->OnRenderImage(source, Ref<RenderTexture>());
        EXPECT_EQ(device.draws, c.draws);
        EXPECT_FLOAT_EQ(e->focusSoftness, 0.1f);
        EXPECT_FLOAT_EQ(e->NearCurve(), e->FocalDistanceNow() * 0.1f);
        EXPECT_EQ(fx::OutstandingEffectTemporaries(), 0);
        OrvanEngine::Object::DestroyImmediate(e);
    }
    // The quads made for the sprite row are kept by the class, not by the component, and have to
    // be released here.
    fx::QuadMeshCache::Clear();
    // The sprite shader is asked for its support without a test for presence: a missing one switches the effect off.
    ScriptLogCapture log;
    device.draws.clear();
    const Ref<fx::LegacyDepthOfFieldEffect> e = go->AddComponent<fx::LegacyDepthOfFieldEffect>();
    // Both focus shaders are given and only the sprite shader is left out, although sprites are
    // not asked for.
    e->focusShader = e->focusBlurShader = shader;
    e->OnRenderImage(source, Ref<RenderTexture>());
    EXPECT_EQ(device.draws, (EffectDraws{"copy -> target"}));
    EXPECT_FALSE(e->get_enabled());
    EXPECT_EQ(MessagesWith(log, "Missing shader in").size(), 1u);
    OrvanEngine::Object::DestroyImmediate(e);
}

// Checks how one quad for each pixel is shared out among meshes, what a quad contains, and when
// the cached set counts as lost.
TEST_F(MotionWorld, QuadMeshesSplitTheWorkSizeAndAreCachedUntilAMeshGoes)
{
    const Ref<OrvanEngine::Array<Ref<OrvanEngine::Mesh>>> meshes = fx::QuadMeshCache::MeshesFor(200, 100);
    ASSERT_EQ(meshes->Length(), 2);
    // 200 x 100 is 20000 quads. The first mesh takes 10833, whose six indices each add up to
    // 64998, and the second takes the other 9167.
    EXPECT_EQ((*meshes)[0]->get_vertexCount(), 4 * 10833);
    EXPECT_EQ((*meshes)[1]->get_vertexCount(), 4 * 9167);
    EXPECT_EQ((*meshes)[0]->get_hideFlags(), OrvanEngine::HideFlags::DontSave);
    EXPECT_TRUE(fx::QuadMeshCache::IsComplete());
    EXPECT_EQ(fx::QuadMeshCache::MeshesFor(200, 100), meshes) << "asked again, the same meshes";
    // Quad 201 sits at pixel (1, 1) of 200 x 100: all four corners there, its own corner coordinates, two triangles.
    const Ref<OrvanEngine::Mesh> one = fx::QuadMeshCache::BuildMesh(1, 201, 200, 100);
    const Ref<OrvanEngine::Array<OrvanEngine::Vector3>> v = one->get_vertices();
    ASSERT_EQ(v->Length(), 4);
    for (int32_t k = 0; k < 4; ++k)
    {
        // The four vertices share one place in clip space, (-0.99, -0.98) for this pixel; the
        // shader has to spread them apart by the corner coordinates.
        EXPECT_FLOAT_EQ((*v)[k].x, 2.0f * (1.0f / 200.0f) - 1.0f);
        EXPECT_FLOAT_EQ((*v)[k].y, 2.0f * (1.0f / 100.0f) - 1.0f);
        EXPECT_FLOAT_EQ((*v)[k].z, 1.0f);
    }
    const Ref<OrvanEngine::Array<int32_t>> triangles = one->get_triangles();
    // The two triangles share the edge between corners 1 and 2, so four vertices are enough for
    // six indices.
    EXPECT_EQ(std::vector<int32_t>(triangles->begin(), triangles->end()), (std::vector<int32_t>{0, 1, 2, 1, 2, 3}));
    // This mesh was built directly and is not part of the cached set, so clearing the cache would
    // not reach it.
    OrvanEngine::Object::DestroyImmediate(one);
    // The array stays in the cache but one of its meshes is dead, and the set must then count as
    // incomplete.
    OrvanEngine::Object::DestroyImmediate((*meshes)[1]);
    EXPECT_FALSE(fx::QuadMeshCache::IsComplete());
    const Ref<OrvanEngine::Array<Ref<OrvanEngine::Mesh>>> rebuilt = fx::QuadMeshCache::MeshesFor(200, 100);
    EXPECT_NE(rebuilt, meshes) << "a lost mesh rebuilds the set";
    EXPECT_EQ(rebuilt->Length(), 2);
    fx::QuadMeshCache::Clear();
    EXPECT_FALSE(fx::QuadMeshCache::IsComplete());
    // Clearing has to destroy the meshes as well as forget the array; the array is still held
    // here, so its entry can be examined.
    EXPECT_TRUE(fx::Missing(Ref<OrvanEngine::Object>((*rebuilt)[0])));
    // The surviving mesh of the first set is removed by the test, as the cache had already moved
    // on to the rebuilt set.
    OrvanEngine::Object::DestroyImmediate((*meshes)[0]);
}

// The drawer is used through two functions, one for a quad in screen coordinates and one for a
// plane in front of the camera, and also exists as a component.
TEST_F(ImageEffectWorld, QuadDrawerDrawsAScreenQuadOrAPlaneFillingTheCameraView)
{
    const Ref<OrvanEngine::Material> material = OrvanEngine::New<OrvanEngine::Material>(shader);
    // The arguments are left, right, bottom, top. The corners go round from the lower left through
    // the lower right and the upper right to the upper left, all at depth 0.1.
    fx::ImageEffectQuadDrawer::DrawQuad(0.25f, 0.75f, 0.1f, 0.9f, source, Ref<RenderTexture>(), material);
    ASSERT_EQ(device.quads.size(), 1u);
    // Without a projection the corners are taken as they are; the camera's plane below needs one,
    // since its corners are in the camera's space.
    EXPECT_FALSE(device.projected[0]);
    const std::vector<OrvanEngine::Vector3> screen = {OrvanEngine::Vector3(0.25f, 0.1f, 0.1f), OrvanEngine::Vector3(0.75f, 0.1f, 0.1f),
                                                      OrvanEngine::Vector3(0.75f, 0.9f, 0.1f), OrvanEngine::Vector3(0.25f, 0.9f, 0.1f)};
    EXPECT_EQ(device.quads[0], screen);
    // A 90-degree view of aspect 2 at distance 3: x from -6 to 6, y from -3 to 3, at z -3.
    const Ref<OrvanEngine::Camera> camera = go->GetComponent<OrvanEngine::Camera>();
    camera->set_fieldOfView(90.0f);
    // The aspect is read from the camera rather than assumed, so the expected width follows
    // whatever the test camera has.
    const float a = camera->get_aspect();
    fx::ImageEffectQuadDrawer::DrawCameraPlane(3.0f, source, source, material, camera);
    ASSERT_EQ(device.quads.size(), 2u);
    EXPECT_TRUE(device.projected[1]);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int32_t k = 0; k < 4; ++k)
    {
        // Half of 90 degrees has a tangent of 1, so half the height equals the distance, 3, and
        // half the width is the aspect times 3.
        EXPECT_NEAR(device.quads[1][k].x, corners[k][0] * a * 3.0f, 1e-4f) << k;
        EXPECT_NEAR(device.quads[1][k].y, corners[k][1] * 3.0f, 1e-4f) << k;
        // The camera looks along negative z in its own space, so a distance of 3 in front of it is
        // z = -3.
        EXPECT_FLOAT_EQ(device.quads[1][k].z, -3.0f) << k;
    }
    EXPECT_EQ(device.draws, (EffectDraws{"plane -> target", "plane -> 64x32"}));
    // As a component it only says so and draws nothing.
    ScriptLogCapture log;
    const Ref<fx::ImageEffectQuadDrawer> drawer = go->AddComponent<fx::ImageEffectQuadDrawer>();
    // The log of draws keeps its two entries from before, which shows that the callback draws
    // nothing, not even a copy of the frame.
    drawer->OnRenderImage(source, source);
    EXPECT_EQ(MessagesWith(log, "draws only when an effect asks").size(), 1u);
    EXPECT_EQ(device.draws.size(), 2u);
    OrvanEngine::Object::DestroyImmediate(material);
}
} // namespace
} // namespace Game::test
