// The engine's own shaders built by the blob tool and drawn on the headless
// OpenGL ES device: a textured mesh through a material's pass, captured to PNG
// and compared with a golden image; then the same material read back from a
// built-in resource file. ORVAN_UPDATE_GOLDEN=1 rewrites the golden image.
#include "Tools/orvan-shaderblob/Tests/ShaderDrawFixture.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageCodecs.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Testing/LogCapture.h"

using namespace glestest;

namespace
{
    // A 2x2 texture (red, green / blue, white) on a quad covering the middle of the target.
    const uint8_t kTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

    // Sink for EncodePNG: the encoder hands back its output in pieces through a plain function
    // pointer, so the std::string to grow travels as the untyped first argument and is cast back
    // here. The pointer passed beside Append must therefore be a std::string*.
    struct PngSink
    {
        static void Append(void* out, const void* bytes, size_t size) { static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size); }
    };
    // The reading counterpart for PngDecoder. It holds only a pointer to the PNG bytes, so the
    // string must outlive the decoder that reads through it.
    struct PngSource
    {
        const std::string* data;
        size_t at = 0;
        static size_t Read(void* user, void* buffer, size_t size)
        {
            PngSource* r = static_cast<PngSource*>(user);
            // A request past the end is cut to what remains. With 10 bytes left and 16 asked for,
            // 10 are copied and returned, and the next call returns 0.
            const size_t n = std::min(size, r->data->size() - r->at);
            std::memcpy(buffer, r->data->data() + r->at, n);
            r->at += n;
            return n;
        }
    };
    // Gives the image as tightly packed four-byte pixels, or an empty vector when the data cannot
    // be opened or decoded. If opening fails, w and h keep the caller's values. The golden test
    // starts them at 0, so its size assertions stop it before any pixel is compared.
    std::vector<uint8_t> DecodePNG(const std::string& png, int& w, int& h)
    {
        PngSource r{&png};
        PngDecoder decoder;
        if (!decoder.Open(&PngSource::Read, &r))
            return {};
        w = decoder.GetWidth();
        h = decoder.GetHeight();
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        // The row stride is w * 4, without padding, and the rows come bottom up. The golden
        // comparison pairs bytes by index alone, so this layout has to match that of the drawn
        // frame.
        if (!decoder.Decode(pixels.data(), w * 4, kImageDecodeBottomUp, 4))
            return {};
        return pixels;
    }

    class BuiltinShaderDrawTest : public ShaderDrawTest
    {
    protected:
        Texture2D* MakeTexture()
        {
            Texture2D* t = CreateObjectFromCode<Texture2D>();
            m_Objects.push_back(t);
            // The texels are written first and Apply comes after, since the upload has to see
            // them. The resource file test calls FillTexture without Apply, because there the
            // upload is expected from loading.
            FillTexture(*t);
            t->Apply(false, false);
            return t;
        }
        // The texels and point sampling with clamping; the device sees them through the texture's own upload.
        static void FillTexture(Texture2D& t)
        {
            // The copy below fills exactly this level: 2 x 2 texels of 4 bytes are the 16 bytes of
            // kTexels. Changing the size or the format means changing the table too.
            t.InitTexture(2, 2, kTexFormatRGBA32, 0);
            t.GetSettings().m_FilterMode = kTexFilterNearest;
            t.GetSettings().m_WrapMode = kTexWrapClamp;
            ImageView level;
            // ASSERT_TRUE leaves only this function, which is why it returns void. The caller
            // carries on after a failure, with the test already marked as failed.
            ASSERT_TRUE(t.GetImageReference(&level, 0, 0));
            std::memcpy(level.GetPixels(), kTexels, sizeof(kTexels));
        }

        Mesh* MakeQuad()
        {
            Mesh* m = CreateObjectFromCode<Mesh>();
            m_Objects.push_back(m);
            // Without a transform, -0.5 to 0.5 in clip space covers the target from 1/4 to 3/4 in
            // both directions. ExpectTexturedQuad takes its sample points from this extent.
            const Vector3f v[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
            const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
            m->SetVertices(v, 4);
            m->SetUVs(0, uv, 2, 4);
            // Two triangles sharing the diagonal from corner 0 to corner 2. Both run clockwise: 0,
            // 2, 1 goes lower left, upper right, lower right. The reverse order would turn the
            // quad's back to the viewer.
            const uint32_t t[6] = {0, 2, 1, 0, 3, 2};
            m->SetTriangles(t, 6, 0, kPrimitiveTriangles, true);
            return m;
        }

        // Hides the fixture's three-argument version to fix one clear colour for these tests.
        // ExpectTexturedQuad holds the same colour in bytes, so the two must change together.
        std::vector<uint8_t> DrawFrame(Material& material, Mesh& mesh) { return ShaderDrawTest::DrawFrame(material, mesh, ColorRGBAf(0.1f, 0.2f, 0.3f, 1)); }

        void ExpectTexturedQuad()
        {
            // Nearest sampling: each quarter of the quad shows one texel exactly; outside, the clear colour.
            const std::array<int, 4> expected[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
            // The centres of the quad's quarters. The quad spans 1/4 to 3/4 of the target and its
            // halves meet at 1/2, so the centres lie at 3/8 and 5/8. That is far from texel
            // borders and quad edges, which allows an exact comparison.
            const int points[4][2] = {{kWidth * 3 / 8, kHeight * 3 / 8}, {kWidth * 5 / 8, kHeight * 3 / 8}, {kWidth * 3 / 8, kHeight * 5 / 8},
                                      {kWidth * 5 / 8, kHeight * 5 / 8}};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(Pixel(points[i][0], points[i][1]), expected[i]) << "quarter " << i;
            // The clear colour times 255: 0.1 gives 25.5, 0.2 gives 51 and 0.3 gives 76.5. Two of
            // the values lie halfway between bytes and may round either way, hence the tolerance
            // of 1 below.
            const std::array<int, 4> clear = {26, 51, 77, 255};
            const std::array<int, 4> corner = Pixel(1, 1);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(corner[k], clear[k], 1);
        }
    };
}

namespace
{
// The terrain's shaders beside the first pass, checked on their own.
bool TerrainShaderOutsideTheDrawList(const std::string& asset)
{
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    // Nature-Terrain-Diffuse.shader meets none of these conditions and stays in the main list.
    return asset == "Diffuse.shader" || asset.rfind("Hidden-TerrainEngine-", 0) == 0 || asset == "Nature-Terrain-Specular.shader" ||
           asset == "Nature-Terrain-Standard.shader" || asset == "Nature-TreeLit.shader";
}
} // namespace

TEST_F(BuiltinShaderDrawTest, TheBlobToolRewritesSubProgramsToBinaryEntries)
{
    const BuiltShaderSource* unlit = FindSource("Unlit-Texture.shader");
    ASSERT_NE(unlit, nullptr);
    EXPECT_EQ(unlit->entryCount, 6u);   // two each for "gles3 ", "gles " and "metal "
    // No file reference may survive the rewrite: each code string has to be replaced by an entry
    // index.
    EXPECT_EQ(unlit->script.find("file:"), std::string::npos);
    // The spaces inside the braces are part of the match, so these checks also fix how the
    // rewritten text is laid out. Six entries are numbered 0 to 5, which makes the index 5
    // expected for "metal " the last one.
    EXPECT_NE(unlit->script.find("SubProgram \"gles3 \" {  GpuProgramIndex 0  }"), std::string::npos) << unlit->script;
    EXPECT_NE(unlit->script.find("SubProgram \"gles \" { GpuProgramIndex 4  }"), std::string::npos) << unlit->script;
    EXPECT_NE(unlit->script.find("SubProgram \"metal \" {  GpuProgramIndex 5  }"), std::string::npos) << unlit->script;
    EXPECT_LT(unlit->compressedBlob.size(), unlit->blob.size());
    // The terrain's shaders beside its first pass are listed apart (below); the rest here.
    std::vector<std::string> names, terrain;
    // Each name goes to one of the two lists and keeps its relative order, so both stay sorted if
    // the build was sorted. A new shader has to be entered in the list that
    // TerrainShaderOutsideTheDrawList picks for it.
    for (const BuiltShaderSource& s : BuiltShaders())
        (TerrainShaderOutsideTheDrawList(s.assetName) ? terrain : names).push_back(s.assetName);
    // The comparison covers order as well as content, so a missing, extra or misplaced name fails.
    // The order is by byte value: "GIDebug" precedes "Game" because capitals sort before small
    // letters, and "Lit-Fade" precedes "Lit.shader" because '-' sorts before '.'.
    EXPECT_EQ(names, (std::vector<std::string>{"BlitCopy.shader", "CubeBlend.shader", "CubeBlur.shader", "CubeCopy.shader", "Font.shader", "GIDebug-TextureUV.shader", "GIDebug-UV1sAsPositions.shader", "Game-PreviewDefault.shader",
                                               "ImageEffects-AccumulationMotionBlur.shader", "ImageEffects-AmbientObscurance.shader", "ImageEffects-AmbientOcclusion.shader", "ImageEffects-AntialiasCross.shader", "ImageEffects-AntialiasDirectional.shader", "ImageEffects-AntialiasGated.shader",
                                               "ImageEffects-AntialiasGatedPair.shader", "ImageEffects-AntialiasLumaPair.shader", "ImageEffects-AntialiasNormal.shader",
                                               "ImageEffects-AntialiasPreset.shader", "ImageEffects-BlendModesOverlay.shader", "ImageEffects-BloomBlend.shader", "ImageEffects-BloomBlurAndFlares.shader",
                                               "ImageEffects-BloomBright.shader", "ImageEffects-BloomLensFlares.shader", "ImageEffects-BlurCone.shader", "ImageEffects-CameraMotionBlur.shader", "ImageEffects-CameraMotionBlurTiled.shader", "ImageEffects-ChromaticAberration.shader", "ImageEffects-ColorLookup.shader", "ImageEffects-ContrastAdaptation.shader", "ImageEffects-ContrastApply.shader",
                                               "ImageEffects-ContrastComposite.shader", "ImageEffects-ContrastLuminance.shader", "ImageEffects-ContrastReduction.shader",
                                               "ImageEffects-CreaseApply.shader", "ImageEffects-CreaseDepthFetch.shader", "ImageEffects-CurvesDepth.shader",
                                               "ImageEffects-CurvesSimple.shader", "ImageEffects-DepthOfFieldLegacy.shader", "ImageEffects-DepthOfFieldLegacyBlur.shader", "ImageEffects-DepthOfFieldLegacySprites.shader", "ImageEffects-DepthOfFieldScatter.shader", "ImageEffects-EdgeDetect.shader", "ImageEffects-FastBloom.shader", "ImageEffects-FastBlur.shader", "ImageEffects-FilmicGrain.shader", "ImageEffects-FilmicGrainFrame.shader", "ImageEffects-Fisheye.shader", "ImageEffects-GlobalFog.shader",
                                               "ImageEffects-Grayscale.shader", "ImageEffects-LegacyBloomAdd.shader", "ImageEffects-LegacyBloomBright.shader",
                                               "ImageEffects-LegacyBloomVignette.shader", "ImageEffects-NoiseAndGrain.shader", "ImageEffects-NoiseAndGrainColour.shader", "ImageEffects-SampleDepthPlane.shader", "ImageEffects-ScreenTriangleSprites.shader", "ImageEffects-SelectiveColor.shader", "ImageEffects-SeparableBlur.shader",
                                               "ImageEffects-Sepia.shader", "ImageEffects-SunShafts.shader", "ImageEffects-SunShaftsClear.shader", "ImageEffects-TiltShift.shader", "ImageEffects-Tonemapping.shader", "ImageEffects-Twirl.shader", "ImageEffects-Vignette.shader",
                                               "ImageEffects-Vortex.shader",
                                               "Internal-Clear.shader", "Internal-CombineDepthNormals.shader", "Internal-DeferredReflections.shader",
                                               "Internal-DeferredShading.shader", "Internal-DepthNormalsTexture.shader", "Internal-ErrorShader.shader",
                                               "Internal-Flare.shader", "Internal-GUITexture.shader", "Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader", "Internal-Halo.shader", "Internal-MotionVectors.shader",
                                               "Internal-PrePassLighting.shader", "Internal-ScreenSpaceShadows.shader",
                                               "Lit-Fade.shader", "Lit-RealtimeGI.shader", "Lit.shader", "Nature-Terrain-Diffuse.shader", "Particles-Additive.shader", "Particles-AlphaBlended.shader", "Projector-Multiply.shader", "QuarterBlur.shader", "Skybox-6Sided.shader", "UI-Curtain.shader", "UI-Default.shader",
                                               "UI-DefaultETC1.shader", "UI-TutorialSpotlight.shader", "Unlit-Color.shader", "Unlit-CrossFadeColor.shader", "Unlit-Texture.shader"}));
    EXPECT_EQ(terrain, (std::vector<std::string>{"Diffuse.shader", "Hidden-TerrainEngine-BillboardTree.shader", "Hidden-TerrainEngine-Details-BillboardWavingDoublePass.shader",
                                                 "Hidden-TerrainEngine-Details-Vertexlit.shader", "Hidden-TerrainEngine-Details-WavingDoublePass.shader",
                                                 "Hidden-TerrainEngine-Splatmap-Diffuse-AddPass.shader",
                                                 "Hidden-TerrainEngine-Splatmap-Specular-AddPass.shader", "Hidden-TerrainEngine-Splatmap-Specular-Base.shader",
                                                 "Hidden-TerrainEngine-Splatmap-Standard-AddPass.shader", "Hidden-TerrainEngine-TreeImposter.shader",
                                                 "Nature-Terrain-Specular.shader", "Nature-Terrain-Standard.shader", "Nature-TreeLit.shader"}));
}

TEST_F(BuiltinShaderDrawTest, ATexturedMeshDrawnThroughAMaterialPassMatchesTheGoldenImage)
{
    // Capturing starts before the shaders are made, so a message logged while they are parsed or
    // compiled also fails the ExpectNothing check at the end.
    LogCapture log;
    MakeShaders();
    for (Shader* s : Shaders())
        EXPECT_TRUE(s->IsSupported()) << s->GetAssetName();
    // Two names are in play: the lookup goes by the asset's file name, while GetName gives the
    // name declared inside the ShaderLab text.
    Shader* unlit = FindBuilt("Unlit-Texture.shader");
    ASSERT_NE(unlit, nullptr);
    EXPECT_STREQ(unlit->GetName(), "Unlit/Texture");
    Material* material = MakeMaterial(unlit);
    material->SetTexture(FastPropertyName::GetOrCreate("_MainTex"), MakeTexture());
    const std::vector<uint8_t> frame = DrawFrame(*material, *MakeQuad());
    ExpectTexturedQuad();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(log.ExpectNothing());

    std::string png;
    // Encoded before the golden file is opened, because an update run writes exactly these bytes.
    ASSERT_TRUE(EncodePNG(frame.data(), kWidth, kHeight, kWidth * 4, 4, &png, &PngSink::Append));
    const std::string path = std::string(ORVAN_SHADERBLOB_TEST_DATA) + "/golden_textured_mesh.png";
    // A new golden image only from a frame that passed the hand-derived checks above.
    if (const char* update = std::getenv("ORVAN_UPDATE_GOLDEN"); update && std::string(update) == "1" && !HasFailure())
        std::ofstream(path, std::ios::binary) << png;
    // In an update run this reads the file just written: the temporary stream above is destroyed
    // at the end of its statement, which flushes and closes it. The comparison below then also
    // checks the trip through encoder and decoder.
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.good()) << path;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string golden((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int gw = 0, gh = 0;
    const std::vector<uint8_t> expected = DecodePNG(golden, gw, gh);
    // Both sizes must agree before the loop, since it uses one index for the frame and the golden
    // pixels.
    ASSERT_EQ(gw, kWidth);
    ASSERT_EQ(gh, kHeight);
    int off = 0, worst = 0;
    for (size_t i = 0; i < frame.size(); i += 4)
    {
        // The largest difference among the pixel's four channels, so a pixel counts once however
        // many of its channels are off.
        int d4 = 0;
        for (int k = 0; k < 4; ++k)
            d4 = std::max(d4, std::abs(int(frame[i + k]) - int(expected[i + k])));
        worst = std::max(worst, d4);
        // A difference of 6 still passes and 7 counts as off. Up to one percent of the target's
        // pixels, rounded down, may be off before the test fails.
        if (d4 > 6)
            ++off;
    }
    // Rasterisers may differ along edges: a per-channel tolerance and a few pixels beyond it.
    EXPECT_LE(off, kWidth * kHeight / 100) << "pixels beyond the tolerance (worst difference " << worst << ")";
}

TEST_F(BuiltinShaderDrawTest, AMaterialFromTheBuiltinResourceFileDrawsTheSamePixels)
{
    // The built-in resource file as the data builder writes it: the shaders, then a material and its texture.
    char folder[] = "/tmp/orvan-shaderblob-XXXXXX";
    // mkdtemp writes the generated name over the X characters, so the template has to be a
    // writable array and not a pointer to a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/orvan default resources";
    // Static, so that the shader lookup below can use it without capturing anything. The builder,
    // the remap and each identifier lookup use this same path, which ties the references written
    // into the file to those resolved later.
    static const char* const kResources = "library/orvan default resources";
    // Past the shaders' identifiers (1 to their count), however many there are.
    const int64_t kMaterialID = 100000, kTextureID = 100001;
    {
        // The block ends the builder's life before the path is remapped, so the checks further
        // down work on objects that come from the written file.
        SerializedFileBuilder builder(kResources);
        const int count = AddBuiltShaders(builder, BuiltShaders(), 1);
        ASSERT_EQ(count, static_cast<int>(BuiltShaders().size()));
        int unlitID = 0;
        // Shaders were added from identifier 1 on in list order, so the one at index i has
        // identifier i + 1: index 0 gives 1.
        for (int i = 0; i < count; ++i)
            if (BuiltShaders()[i].assetName == "Unlit-Texture.shader")
                unlitID = i + 1;
        auto* texture = static_cast<Texture2D*>(builder.Produce(Texture2D::kClassID, kTextureID));
        ASSERT_NE(texture, nullptr);
        texture->SetName("Checker");
        FillTexture(*texture);
        auto* material = static_cast<Material*>(builder.Produce(Material::kClassID, kMaterialID));
        ASSERT_NE(material, nullptr);
        material->SetName("Default-Unlit");
        // References by instance ID, as the writer maps them to the file.
        OrvanTexEnv& env = material->GetSavedPropertiesForEdit().GetOrAddTexEnv(FastPropertyName::GetOrCreate("_MainTex"));
        env.texture = texture->GetInstanceID();
        // The shader is named by path and local identifier, without needing a pointer to the
        // object. Because the path is the one the builder was given, the reference stays inside
        // the file being written.
        material->SetShader(PPtr<Shader>::FromInstanceID(GetPersistentManager().GetInstanceIDFromPathAndLocalID(kResources, unlitID)));
        std::string error;
        ASSERT_TRUE(builder.WriteToFile(file, true, &error)) << error;
    }
    // Sends the engine's fixed resource path to the temporary file. This has to precede the first
    // lookup that loads something from that path.
    GetPersistentManager().SetPathRemap(kResources, file);
    LogCapture log;
    // Finds a shader by asset file name, trying each identifier the builder gave out, from 1 to
    // the shader count. Identifiers that resolve to nothing are skipped, and an unknown name gives
    // null.
    Shader::SetBuiltinShaderLookup([](const char* name) -> Shader* {
        for (int64_t id = 1; id <= int64_t(BuiltShaders().size()); ++id)
            if (Shader* s = PPtr<Shader>::FromInstanceID(GetPersistentManager().GetInstanceIDFromPathAndLocalID(kResources, id));
                s && std::string(s->GetAssetName()) == name)
                return s;
        return nullptr;
    });
    // Only the material is asked for by identifier. Its shader and texture must then be reached
    // through the references stored in the file, which is what the following checks establish.
    Material* material = PPtr<Material>::FromInstanceID(GetPersistentManager().GetInstanceIDFromPathAndLocalID(kResources, kMaterialID));
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Default-Unlit");
    Shader* shader = material->GetShader();
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->GetName(), "Unlit/Texture");
    EXPECT_TRUE(shader->IsSupported());
    Texture* texture = material->GetTexture(FastPropertyName::GetOrCreate("_MainTex"));
    ASSERT_NE(texture, nullptr);
    // Loading uploaded it.
    EXPECT_TRUE(static_cast<Texture2D*>(texture)->IsUploaded());
    DrawFrame(*material, *MakeQuad());
    // The same expectations as for the material made in memory, so passing both tests shows that
    // the trip through the file kept texels, sampling settings and shader intact.
    ExpectTexturedQuad();
    // The error shader came out of the same file.
    EXPECT_STREQ(Shader::GetDefault()->GetName(), "Hidden/InternalErrorShader");
    EXPECT_TRUE(log.ExpectNothing());

    // What the test loaded from the file goes, and the file is closed with its list of
    // destroyed objects: a later run in this process loads the same identifiers again.
    for (int64_t id : {kMaterialID, kTextureID})
        if (Object* o = FindObjectByInstanceID(GetPersistentManager().GetInstanceIDFromPathAndLocalID(kResources, id)))
            DestroyObject(o);
    // Covers the whole range handed out when the file was built, not just the shader drawn with.
    // Identifiers without a live object give null and are passed over.
    for (int64_t id = 1; id <= static_cast<int64_t>(BuiltShaders().size()); ++id)
        if (Object* o = FindObjectByInstanceID(GetPersistentManager().GetInstanceIDFromPathAndLocalID(kResources, id)))
            DestroyObject(o);
    GetPersistentManager().UnloadStream(kResources, true);
    GetPersistentManager().SetPathRemap(kResources, "");
    // The file goes first because rmdir removes only an empty directory.
    std::remove(file.c_str());
    rmdir(folder);
}

TEST_F(BuiltinShaderDrawTest, QuadChunksOfTheDevicesDynamicBufferDrawAsTrianglesAndATooLargeChunkDrawsNothing)
{
    LogCapture log;
    MakeShaders();
    Shader* unlit = FindBuilt("Unlit-Color.shader");
    ASSERT_NE(unlit, nullptr);
    Material* material = MakeMaterial(unlit);
    material->SetColor(FastPropertyName::GetOrCreate("_Color"), ColorRGBAf(0, 1, 0, 1));
    ChannelLayout layout;
    // Position is the only channel: three floats, 12 bytes per vertex. The stride given to
    // GetChunk and the size of Vector3f below must agree with it.
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    VertexDeclaration* declaration = device->GetVertexDeclaration(layout);
    ASSERT_NE(declaration, nullptr);
    DynamicVBO& vbo = device->GetDynamicVBO();

    // Two quads without indices: the left and the right quarter of the target.
    BeginFrame(ColorRGBAf(0, 0, 0, 1));
    // The pass is set once, and the channel assignments it returns serve both draws below.
    const ChannelAssignments* channels = material->SetPass(0, *GetGlobalPassContext());
    ASSERT_NE(channels, nullptr);
    DynamicVBOChunkHandle quads;
    // Room for 8 vertices of 12 bytes and no indices. As a quad takes four vertices, this one
    // chunk holds both.
    ASSERT_TRUE(vbo.GetChunk(12, 8, 0, kPrimitiveQuads, quads));
    // Clockwise, as the engine's front faces are.
    const Vector3f v[8] = {{-1, -1, 0}, {-1, 1, 0}, {-0.5f, 1, 0}, {-0.5f, -1, 0}, {0.5f, -1, 0}, {0.5f, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    // Copies 96 bytes, 8 vertices of 12, which fills the chunk exactly. The writing has to be
    // finished before ReleaseChunk, and the draw follows the release.
    std::memcpy(quads.vertexData, v, sizeof(v));
    vbo.ReleaseChunk(quads, 8, 0);
    vbo.DrawChunk(quads, *channels, 1u << kShaderChannelVertex, declaration);
    // More than the device's buffers can address: refused, nothing to write, nothing drawn.
    DynamicVBOChunkHandle huge;
    // 64 bytes times 2^26 vertices is 2^32 bytes, one more than an unsigned 32-bit size can
    // express. A size computed in 32 bits would wrap to 0 and make the request look tiny.
    EXPECT_FALSE(vbo.GetChunk(64, 1u << 26, 0, kPrimitiveTriangles, huge));
    EXPECT_EQ(huge.vertexData, nullptr);
    // Releasing and drawing the refused handle must do no harm, so a caller that ignores the
    // failed GetChunk loses its geometry and nothing else. The pixel, GL error and log checks
    // below would show a stray effect.
    vbo.ReleaseChunk(huge, 3, 0);
    vbo.DrawChunk(huge, *channels, 1u << kShaderChannelVertex, declaration);
    EndFrame();
    const std::array<int, 4> green = {0, 255, 0, 255}, black = {0, 0, 0, 255};
    // The centre of the first quad: x from -1 to -0.5 in clip space is 0 to 1/4 of the width, with
    // its middle at 1/8. The second quad mirrors it at 7/8.
    EXPECT_EQ(Pixel(kWidth / 8, kHeight / 2), green) << "first quad";
    EXPECT_EQ(Pixel(kWidth * 7 / 8, kHeight / 2), green) << "second quad";
    // The middle stays at the clear colour only if the eight vertices became two separate quads.
    // Triangles joining vertices of both would be able to cover the gap.
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), black) << "between them";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(log.ExpectNothing());
}
