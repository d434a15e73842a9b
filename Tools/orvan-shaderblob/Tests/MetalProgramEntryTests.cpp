// Metal sub-programs: the blob tool cuts each stage out of its dialect source and
// writes the layout it reads there into the entry (the Metal back end has nothing
// else to go by); sources the layout cannot describe are refused by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/GL/GLContext.h"
#include "Platform/Metal/Metal.h"
#include "Platform/Metal/MetalGLESExecutor.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Serialize/GpuProgramBlob.h"
#include "Tools/orvan-shaderblob/ShaderBlobBuilder.h"

namespace
{
    // The entries of a built shader's table, parsed.
    std::vector<std::unique_ptr<GpuProgramDescription>> MetalEntriesOf(const BuiltShaderSource& s, uint32_t type)
    {
        std::vector<std::unique_ptr<GpuProgramDescription>> out;
        if (s.blob.size() < 4)
            return out;
        uint32_t count = 0;
        std::memcpy(&count, s.blob.data(), 4);
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t offset = 0, size = 0;
            std::memcpy(&offset, s.blob.data() + 4 + 8 * i, 4);
            std::memcpy(&size, s.blob.data() + 8 + 8 * i, 4);
            const uint8_t* at = s.blob.data() + offset;
            if (PeekGpuProgramBlobType(at, at + size) == type)
                out.emplace_back(ParseGpuProgramBlob(at, at + size));
        }
        return out;
    }

    const std::vector<BuiltShaderSource>& Builtins()
    {
        static std::vector<BuiltShaderSource> shaders;
        if (shaders.empty())
        {
            std::string error;
            EXPECT_TRUE(BuildShaderFolder(GetBuiltinShaderSourceFolder(), shaders, error)) << error;
        }
        return shaders;
    }

    const BuiltShaderSource& Builtin(const char* name)
    {
        for (const BuiltShaderSource& s : Builtins())
            if (s.assetName == name)
                return s;
        static const BuiltShaderSource none;
        ADD_FAILURE() << "no " << name;
        return none;
    }

    std::string Code(const GpuProgramDescription& d) { return std::string(d.code.begin(), d.code.end()); }

    struct Member
    {
        std::string name;
        int index, columns;
    };
    std::vector<Member> Members(const GpuProgramConstantBuffer& cb)
    {
        std::vector<Member> out;
        for (const GpuProgramValueParam& m : cb.matrixParams)
            out.push_back({m.name, m.index, 16});
        for (const GpuProgramValueParam& v : cb.vectorParams)
            out.push_back({v.name, v.index, v.dimension});
        return out;
    }
    bool operator==(const Member& a, const Member& b) { return a.name == b.name && a.index == b.index && a.columns == b.columns; }
    std::ostream& operator<<(std::ostream& o, const Member& m) { return o << m.name << "@" << m.index << "x" << m.columns; }
}

namespace
{
// The terrain's shaders beside the first pass, checked on their own.
bool TerrainShaderOutsideTheMetalCount(const std::string& asset)
{
    return asset == "Diffuse.shader" || asset.rfind("Hidden-TerrainEngine-", 0) == 0 || asset == "Nature-Terrain-Specular.shader" ||
           asset == "Nature-Terrain-Standard.shader" || asset == "Nature-TreeLit.shader";
}
} // namespace

TEST(MetalProgramEntries, TheLitBasePassCarriesItsBlocksTexturesAndInputsFromTheSource)
{
    const BuiltShaderSource& lit = Builtin("Lit.shader");
    auto vertex = MetalEntriesOf(lit, kShaderGpuProgramMetalVS);
    auto fragment = MetalEntriesOf(lit, kShaderGpuProgramMetalFS);
    // The base (plain, screen-space shadows, each also with exponential and squared exponential fog, and all six
    // again with the vertex lights), the added light (plain, spot and point shadows, spot
    // cookie with and without its map, a further directional light's screen-space mask, a directional
    // cookie with and without its mask), the caster (depth, distance cube), the light pre-pass's normals
    // and final pass (low and high range) and the G-buffer pass (low and high range).
    ASSERT_EQ(vertex.size(), 27u);
    ASSERT_EQ(fragment.size(), 27u);
    ASSERT_TRUE(vertex[0] && fragment[0]);

    // Each program holds the shared text and its own entry only (one library, one "xlatMtlMain").
    const std::string vs = Code(*vertex[0]), fs = Code(*fragment[0]);
    EXPECT_EQ(vs.rfind("#version 300 es", 0), 0u);
    EXPECT_NE(vs.find("#pragma entry vertex xlatMtlMain"), std::string::npos);
    EXPECT_EQ(vs.find("#pragma entry fragment"), std::string::npos);
    EXPECT_NE(fs.find("#pragma entry fragment xlatMtlMain"), std::string::npos);
    EXPECT_EQ(fs.find("#pragma entry vertex"), std::string::npos);
    EXPECT_NE(fs.find("precision highp float;"), std::string::npos) << "the shared text comes along";

    // std140 offsets: three matrices, a vector, then the vertex lights' matrix and vectors (matrices listed first).
    ASSERT_EQ(vertex[0]->constantBuffers.size(), 1u);
    const GpuProgramConstantBuffer& vb = vertex[0]->constantBuffers[0];
    EXPECT_EQ(vb.name, "vbuffer_0");
    EXPECT_EQ(vb.size, 400);
    EXPECT_EQ(Members(vb), (std::vector<Member>{{"glstate_matrix_mvp", 0, 16}, {"glstate_matrix_modelview0", 64, 16},
                                                {"orvan_WorldToObject", 128, 16}, {"orvan_ObjectToWorld", 208, 16},
                                                {"_MainTex_ST", 192, 4}, {"orvan_4LightPosX0", 272, 4},
                                                {"orvan_4LightPosY0", 288, 4}, {"orvan_4LightPosZ0", 304, 4},
                                                {"orvan_4LightAtten0", 320, 4}, {"glstate_light0_diffuse", 336, 4},
                                                {"glstate_light1_diffuse", 352, 4}, {"glstate_light2_diffuse", 368, 4},
                                                {"glstate_light3_diffuse", 384, 4}}));
    ASSERT_EQ(vertex[0]->constantBufferBindings.size(), 1u);
    EXPECT_EQ(vertex[0]->constantBufferBindings[0].bindIndex, 0);
    // Attribute n reads program input 12 + n.
    EXPECT_EQ(vertex[0]->channels.sourceForTarget[12], kShaderChannelVertex);
    EXPECT_EQ(vertex[0]->channels.sourceForTarget[13], kShaderChannelNormal);
    EXPECT_EQ(vertex[0]->channels.sourceForTarget[14], kShaderChannelTexCoord0);
    EXPECT_EQ(vertex[0]->channels.boundTargets, 7u << 12);

    ASSERT_EQ(fragment[0]->constantBuffers.size(), 1u);
    EXPECT_EQ(fragment[0]->constantBuffers[0].name, "fbuffer_0");
    EXPECT_EQ(fragment[0]->constantBuffers[0].size, 14 * 16);
    ASSERT_EQ(fragment[0]->textureParams.size(), 1u);
    EXPECT_EQ(fragment[0]->textureParams[0].name, "_MainTex");
    EXPECT_EQ(fragment[0]->textureParams[0].textureIndex, 0);
    EXPECT_EQ(fragment[0]->textureParams[0].samplerIndex, 0);
    EXPECT_EQ(fragment[0]->textureParams[0].dimension, kTexDim2D);

    // The fog variants (entries 2 to 5) are the base pass's sources with their keyword defined.
    for (size_t i = 2; i < 6; ++i)
    {
        ASSERT_TRUE(vertex[i] && fragment[i]) << i;
        const std::string code = Code(*fragment[i]);
        EXPECT_NE(code.find(i < 4 ? "#define FOG_EXP 1\n" : "#define FOG_EXP2 1\n"), std::string::npos) << i;
        EXPECT_EQ(code.find("#define FOG_EXP"), code.find('\n') + 1) << "right after the #version line";
        EXPECT_EQ(fragment[i]->constantBuffers.at(0).size, 14 * 16) << i;
    }
    // The vertex-light variants (entries 6 to 11) define VERTEXLIGHT_ON, after their fog keyword.
    for (size_t i = 6; i < 12; ++i)
    {
        ASSERT_TRUE(vertex[i] && fragment[i]) << i;
        const std::string code = Code(*vertex[i]);
        EXPECT_NE(code.find("#define VERTEXLIGHT_ON 1\n"), std::string::npos) << i;
        EXPECT_EQ(code.find("#define FOG_EXP") != std::string::npos, i >= 8) << i;
    }
    auto dropFog = [](auto& entries) { entries.erase(entries.begin() + 2, entries.begin() + 12); };
    dropFog(vertex);
    dropFog(fragment);

    // The screen-space-shadowed base pass reads the mask as its second texture.
    ASSERT_TRUE(fragment[1]);
    ASSERT_EQ(fragment[1]->textureParams.size(), 2u);
    EXPECT_EQ(fragment[1]->textureParams[1].name, "_ShadowMapTexture");
    EXPECT_EQ(fragment[1]->textureParams[1].textureIndex, 1);
    // The added light's block starts with its matrix; the point light's shadow is a cube.
    ASSERT_TRUE(fragment[2] && fragment[6]);
    EXPECT_EQ(Members(fragment[2]->constantBuffers.at(0)).at(0), (Member{"_LightMatrix0", 0, 16}));
    ASSERT_EQ(fragment[6]->textureParams.size(), 2u);
    EXPECT_EQ(fragment[6]->textureParams[1].dimension, kTexDimCUBE);
    // A spot light's cookie comes after the albedo and the map.
    ASSERT_TRUE(fragment[4] && fragment[5]);
    ASSERT_EQ(fragment[4]->textureParams.size(), 2u);
    EXPECT_EQ(fragment[4]->textureParams[1].name, "_LightTexture0");
    ASSERT_EQ(fragment[5]->textureParams.size(), 3u);
    EXPECT_EQ(fragment[5]->textureParams[1].name, "_ShadowMapTexture");
    EXPECT_EQ(fragment[5]->textureParams[2].name, "_LightTexture0");
    EXPECT_EQ(fragment[5]->textureParams[2].textureIndex, 2);
    // A further directional light reads its screen-space mask after the albedo.
    ASSERT_TRUE(fragment[7]);
    ASSERT_EQ(fragment[7]->textureParams.size(), 2u);
    EXPECT_EQ(fragment[7]->textureParams[1].name, "_ShadowMapTexture");
    EXPECT_EQ(fragment[7]->textureParams[1].dimension, kTexDim2D);
    // A directional cookie comes after the albedo, and after the mask when the light has one.
    ASSERT_TRUE(fragment[8] && fragment[9]);
    ASSERT_EQ(fragment[8]->textureParams.size(), 2u);
    EXPECT_EQ(fragment[8]->textureParams[1].name, "_LightTexture0");
    ASSERT_EQ(fragment[9]->textureParams.size(), 3u);
    EXPECT_EQ(fragment[9]->textureParams[1].name, "_ShadowMapTexture");
    EXPECT_EQ(fragment[9]->textureParams[2].name, "_LightTexture0");
    EXPECT_EQ(fragment[9]->textureParams[2].textureIndex, 2);
    // The distance caster's fragment block is named (its member is also in the vertex block) and
    // still carries both members at their offsets.
    ASSERT_TRUE(fragment[11]);
    EXPECT_EQ(Members(fragment[11]->constantBuffers.at(0)), (std::vector<Member>{{"_LightPositionRange", 0, 4}, {"orvan_LightShadowBias", 16, 4}}));
    // The G-buffer pass reads its albedo.
    ASSERT_TRUE(fragment[15]);
    ASSERT_EQ(fragment[15]->textureParams.size(), 1u);
    EXPECT_EQ(fragment[15]->textureParams[0].name, "_MainTex");

    // The screen-space shadow collector: the camera's depth and the light's shadow map.
    const auto mask = MetalEntriesOf(Builtin("Internal-ScreenSpaceShadows.shader"), kShaderGpuProgramMetalFS);
    ASSERT_EQ(mask.size(), 1u);
    ASSERT_TRUE(mask[0]);
    ASSERT_EQ(mask[0]->textureParams.size(), 2u);
    EXPECT_EQ(mask[0]->textureParams[0].name, "_CameraDepthTexture");
    EXPECT_EQ(mask[0]->textureParams[1].name, "_ShadowMapTexture");
    EXPECT_EQ(Members(mask[0]->constantBuffers.at(0)).at(0), (Member{"orvan_CameraToWorld", 16, 16}));
}

TEST(MetalProgramEntries, FloatsPackByStd140AndEveryBuiltinMetalEntryIsOneStageOfTheDialect)
{
    const auto ui = MetalEntriesOf(Builtin("UI-Default.shader"), kShaderGpuProgramMetalFS);
    ASSERT_EQ(ui.size(), 1u);
    const GpuProgramConstantBuffer& cb = ui[0]->constantBuffers.at(0);
    EXPECT_EQ(Members(cb), (std::vector<Member>{{"_TextureSampleAdd", 0, 4}, {"_ClipRect", 16, 4}, {"_UseClipRect", 32, 1}, {"_UseUIAlphaClip", 36, 1}}));
    EXPECT_EQ(cb.size, 48);

    // Every Metal entry of every built-in shader compiles in the stand-in as one function of its stage.
    mtl::Ref<mtl::Device> device = mtl::Make<mtl::Device>(mtl::Device::Options());
    int checked = 0, terrainChecked = 0;
    for (const BuiltShaderSource& s : Builtins())
        for (const uint32_t type : {uint32_t(kShaderGpuProgramMetalVS), uint32_t(kShaderGpuProgramMetalFS)})
            for (const auto& entry : MetalEntriesOf(s, type))
            {
                ASSERT_TRUE(entry) << s.assetName;
                mtl::Ref<mtl::Error> error;
                mtl::Ref<mtl::Library> library = device->NewLibraryWithSource(Code(*entry), nullptr, &error);
                ASSERT_TRUE(library) << s.assetName << ": " << (error ? error->LocalizedFailureReason() : "");
                ASSERT_EQ(library->Functions().size(), 1u) << s.assetName;
                mtl::Ref<mtl::Function> f = library->NewFunctionWithName("xlatMtlMain");
                ASSERT_TRUE(f) << s.assetName;
                EXPECT_EQ(f->GetFunctionType(), type == kShaderGpuProgramMetalVS ? mtl::FunctionType::Vertex : mtl::FunctionType::Fragment) << s.assetName;
                ++(TerrainShaderOutsideTheMetalCount(s.assetName) ? terrainChecked : checked);
            }
    // The terrain's beside its first pass: the standard and specular first passes and the three add
    // passes, each with its normal-map variant, the specular base map, the plain diffuse, the three detail
    // shaders and the three tree shaders; two stages each.
    EXPECT_EQ(terrainChecked, 2 * (12 + 3 + 3));
    // Clear (8 passes), eight one-pass shaders, the lit shader's twenty-seven variants and its fade's three, the shadow collector,
    // the light pre-pass's sixteen light variants and the deferred path's seventeen; then the cube
    // filters (3), GI debug views (2), depth-normals combine (1), deferred reflections (2), depth-normals (1),
    // flare (1), GUI texture (1), the GUI's texture and text clip shaders (2), halo (1), motion vectors (3), real-time GI with its meta pass (2), the quarter
    // blur (3), the skybox faces (6), the ETC1 canvas (1), the tutorial spotlight (1), the menu characters' preview (1), the screen curtain (1), the two particle shaders (2) and the camera image
    // effects (178: grey, sepia, vignette, separable blur, the fringes' 3, the tonemapping's 11, the look-up's 2,
    // the two curves shaders, the selective colour, the twirl, the vortex, the accumulation blur, the fast bloom's 6, the fast
    // blur's 5, the cone blur, the bloom's 19: blend 11, bright 2, blurs and streaks 5, flares 1; the five contrast shaders;
    // the fog's 3, the tilt shift's 7, the overlay's 5, the edges' 5, the fisheye, the sun shafts' 5 and their clear, the antialiasing filters' 10, the two occlusions' 5 each, the older bloom's 3, the grains' 3 and 5, the scratches' 2, the crease shading's 2, the camera motion blur's 8 and its tiled filter's 3,
    // the scattered depth of field's 22, the older depth of field's 12, its blur's 5 and its sprites' 1; the sample's depth plane's 2, the screen triangle sprites' 1),
    // the diffuse terrain first pass's normal-map variant (1); two stages each.
    EXPECT_EQ(checked, 2 * (8 + 8 + 27 + 3 + 1 + 16 + 17 + 3 + 2 + 1 + 2 + 1 + 1 + 2 + 1 + 1 + 3 + 2 + 3 + 6 + 1 + 1 + 1 + 1 + 2 + 178 + 1 + 1));
}

// Every built-in shader draws on Metal as on OpenGL ES 3: each GLES 3 program has a Metal
// program beside it, and the layouts of the cube filters, the skybox faces, the two-texture
// canvas and the motion vectors come out of their sources.
TEST(MetalProgramEntries, EveryBuiltinShaderHasAMetalProgramBesideEachOfItsGLES3Programs)
{
    for (const BuiltShaderSource& s : Builtins())
    {
        // A GLES 3 pass is its program in the vertex slot and an empty one in the fragment slot.
        size_t gles3 = 0;
        for (const auto& e : MetalEntriesOf(s, kShaderGpuProgramGLES3))
            gles3 += e && !e->code.empty() ? 1 : 0;
        EXPECT_EQ(MetalEntriesOf(s, kShaderGpuProgramMetalVS).size(), gles3) << s.assetName;
        EXPECT_EQ(MetalEntriesOf(s, kShaderGpuProgramMetalFS).size(), gles3) << s.assetName;
    }

    const auto blend = MetalEntriesOf(Builtin("CubeBlend.shader"), kShaderGpuProgramMetalFS);
    ASSERT_EQ(blend.size(), 1u);
    ASSERT_TRUE(blend[0]);
    ASSERT_EQ(blend[0]->textureParams.size(), 2u);
    EXPECT_EQ(blend[0]->textureParams[0].name, "_TexA");
    EXPECT_EQ(blend[0]->textureParams[1].name, "_TexB");
    EXPECT_EQ(blend[0]->textureParams[1].textureIndex, 1);
    EXPECT_EQ(blend[0]->textureParams[1].dimension, kTexDimCUBE);
    EXPECT_EQ(Members(blend[0]->constantBuffers.at(0)), (std::vector<Member>{{"_Level", 0, 1}, {"_value", 4, 1}}));

    // The six faces, each reading its own texture.
    const auto faces = MetalEntriesOf(Builtin("Skybox-6Sided.shader"), kShaderGpuProgramMetalFS);
    ASSERT_EQ(faces.size(), 6u);
    std::set<std::string> textures;
    for (const auto& f : faces)
    {
        ASSERT_TRUE(f);
        ASSERT_EQ(f->textureParams.size(), 1u);
        textures.insert(f->textureParams[0].name);
        EXPECT_EQ(Members(f->constantBuffers.at(0)), (std::vector<Member>{{"_Tint", 0, 4}}));
    }
    EXPECT_EQ(textures, (std::set<std::string>{"_FrontTex", "_BackTex", "_LeftTex", "_RightTex", "_UpTex", "_DownTex"}));

    const auto etc = MetalEntriesOf(Builtin("UI-DefaultETC1.shader"), kShaderGpuProgramMetalFS);
    ASSERT_EQ(etc.size(), 1u);
    ASSERT_TRUE(etc[0]);
    ASSERT_EQ(etc[0]->textureParams.size(), 2u);
    EXPECT_EQ(etc[0]->textureParams[1].name, "_AlphaTex");
    EXPECT_EQ(Members(etc[0]->constantBuffers.at(0)), (std::vector<Member>{{"_TextureSampleAdd", 0, 4}, {"_UseClipRect", 16, 1}, {"_ClipRect", 32, 4}}));
    const auto etcVertex = MetalEntriesOf(Builtin("UI-DefaultETC1.shader"), kShaderGpuProgramMetalVS);
    ASSERT_EQ(etcVertex.size(), 1u);
    ASSERT_TRUE(etcVertex[0]);
    EXPECT_EQ(etcVertex[0]->channels.sourceForTarget[12], kShaderChannelVertex);
    EXPECT_EQ(etcVertex[0]->channels.sourceForTarget[13], kShaderChannelColor);
    EXPECT_EQ(etcVertex[0]->channels.sourceForTarget[14], kShaderChannelTexCoord0);

    // The object pass's block holds its five matrices in order.
    const auto motion = MetalEntriesOf(Builtin("Internal-MotionVectors.shader"), kShaderGpuProgramMetalVS);
    ASSERT_FALSE(motion.empty());
    ASSERT_TRUE(motion[0]);
    EXPECT_EQ(Members(motion[0]->constantBuffers.at(0)),
              (std::vector<Member>{{"glstate_matrix_mvp", 0, 16}, {"orvan_ObjectToWorld", 64, 16}, {"_PreviousM", 128, 16}, {"_PreviousVP", 192, 16},
                                   {"_NonJitteredVP", 256, 16}}));
}

// The programs run: a pass of each kind drawn over a one-texel texture on the stand-in's OpenGL ES
// executor, its constants written at the offsets its entry gives, gives the pixel worked out by hand.
TEST(MetalProgramEntries, BuiltinMetalProgramsDrawWithTheirConstantsAtTheirEntrysOffsets)
{
    setenv("LP_NUM_THREADS", "0", 0);
    if (!pal::IsGLAvailable())
        GTEST_SKIP() << "no OpenGL ES here";
    auto executor = std::make_shared<mtl::GLESExecutor>();
    mtl::Device::Options o;
    o.executor = executor;
    mtl::Ref<mtl::Device> device = mtl::Make<mtl::Device>(o);
    mtl::Ref<mtl::CommandQueue> queue = device->NewCommandQueue();
    // A quad over the target: position (x, y, 0, 1), then texture coordinates.
    const float quad[] = {-1, 1, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, -1, -1, 0, 1, 0, 1, 1, -1, 0, 1, 1, 1};
    mtl::Ref<mtl::Buffer> vertices = device->NewBuffer(quad, sizeof(quad), 0);

    struct Value
    {
        const char* name;
        float v[4];
    };
    struct Case
    {
        const char* shader;
        size_t pass;
        uint8_t texel[4];   // RGBA
        std::vector<Value> vertexValues, fragmentValues;
        int expected[4];    // RGBA
    };
    const Case cases[] = {
        // texel times the tint
        {"Skybox-6Sided.shader", 0, {200, 100, 40, 255}, {}, {{"_Tint", {0.5f, 1, 0.25f, 1}}}, {100, 100, 10, 255}},
        // 2^-r of the reflections: 2^-1, 2^0, 2^-(128/255)
        {"Internal-DeferredReflections.shader", 1, {255, 0, 128, 0}, {}, {}, {128, 255, 180, 255}},
        // the lightmap texel as it is, opaque, through the lightmap scale of the static UVs
        {"GIDebug-TextureUV.shader", 0, {10, 20, 30, 40}, {{"_StaticUV1", {1, 0, 0, 0}}, {"orvan_LightmapST", {1, 1, 0, 0}}}, {}, {10, 20, 30, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.shader << " pass " << c.pass);
        const auto vs = MetalEntriesOf(Builtin(c.shader), kShaderGpuProgramMetalVS);
        const auto fs = MetalEntriesOf(Builtin(c.shader), kShaderGpuProgramMetalFS);
        ASSERT_GT(vs.size(), c.pass);
        ASSERT_GT(fs.size(), c.pass);
        ASSERT_TRUE(vs[c.pass] && fs[c.pass]);
        mtl::Ref<mtl::Error> error;
        mtl::Ref<mtl::Library> vl = device->NewLibraryWithSource(Code(*vs[c.pass]), nullptr, &error);
        mtl::Ref<mtl::Library> fl = device->NewLibraryWithSource(Code(*fs[c.pass]), nullptr, &error);
        ASSERT_TRUE(vl && fl);
        auto d = mtl::Make<mtl::RenderPipelineDescriptor>();
        d->vertexFunction = vl->NewFunctionWithName("xlatMtlMain");
        d->fragmentFunction = fl->NewFunctionWithName("xlatMtlMain");
        d->colorAttachments[0]->pixelFormat = mtl::PixelFormat::BGRA8Unorm;
        d->vertexDescriptor = mtl::Make<mtl::VertexDescriptor>();
        const ChannelBindings& channels = vs[c.pass]->channels;
        for (int a = 0; a < 8; ++a)
        {
            const int channel = channels.sourceForTarget[12 + a];
            if (!(channels.boundTargets & (1u << (12 + a))))
                continue;
            ASSERT_TRUE(channel == kShaderChannelVertex || channel == kShaderChannelTexCoord0 || channel == kShaderChannelTexCoord1) << channel;
            d->vertexDescriptor->attributes[a]->format = channel == kShaderChannelVertex ? mtl::VertexFormat::Float4 : mtl::VertexFormat::Float2;
            d->vertexDescriptor->attributes[a]->offset = channel == kShaderChannelVertex ? 0 : 16;
            d->vertexDescriptor->attributes[a]->bufferIndex = 1;
        }
        d->vertexDescriptor->layouts[1]->stride = 24;
        mtl::Ref<mtl::RenderPipelineState> pipeline = device->NewRenderPipelineState(*d, &error);
        ASSERT_TRUE(pipeline) << (error ? error->LocalizedFailureReason() : "");

        // Each stage's block with its values at their offsets; the vertex block's matrix is the identity.
        auto block = [&](const GpuProgramDescription& e, const std::vector<Value>& values) {
            std::vector<float> bytes(e.constantBuffers.empty() ? 4 : size_t(e.constantBuffers[0].size + 15) / 4, 0.0f);
            if (e.constantBuffers.empty())
                return device->NewBuffer(bytes.data(), bytes.size() * 4, 0);
            for (const GpuProgramValueParam& m : e.constantBuffers[0].matrixParams)
                for (int i = 0; i < 4; ++i)
                    bytes[size_t(m.index / 4 + i * 5)] = 1.0f;
            for (const Value& v : values)
            {
                bool found = false;
                for (const GpuProgramValueParam& m : e.constantBuffers[0].vectorParams)
                    if (m.name == v.name)
                        std::memcpy(&bytes[size_t(m.index / 4)], v.v, size_t(m.dimension) * 4), found = true;
                EXPECT_TRUE(found) << v.name;
            }
            return device->NewBuffer(bytes.data(), bytes.size() * 4, 0);
        };
        mtl::Ref<mtl::Buffer> vb = block(*vs[c.pass], c.vertexValues), fb = block(*fs[c.pass], c.fragmentValues);

        mtl::TextureDescriptor t;
        t.pixelFormat = mtl::PixelFormat::RGBA8Unorm, t.width = t.height = 1;
        mtl::Ref<mtl::Texture> texture = device->NewTexture(t);
        texture->ReplaceRegion({{0, 0, 0}, {1, 1, 1}}, 0, c.texel, 4);
        t.pixelFormat = mtl::PixelFormat::BGRA8Unorm, t.width = t.height = 8;
        mtl::Ref<mtl::Texture> target = device->NewTexture(t);
        mtl::SamplerDescriptor sd;
        mtl::Ref<mtl::SamplerState> sampler = device->NewSamplerState(sd);
        auto b = queue->CommandBuffer();
        auto p = mtl::Make<mtl::RenderPassDescriptor>();
        p->colorAttachments[0]->texture = target;
        p->colorAttachments[0]->loadAction = mtl::LoadAction::Clear;
        p->colorAttachments[0]->storeAction = mtl::StoreAction::Store;
        auto e = b->RenderCommandEncoder(*p);
        e->SetRenderPipelineState(pipeline.Get());
        e->SetVertexBuffer(vertices.Get(), 0, 1);
        e->SetVertexBuffer(vb.Get(), 0, 0);
        e->SetFragmentBuffer(fb.Get(), 0, 0);
        for (const GpuProgramTextureParam& tp : fs[c.pass]->textureParams)
        {
            e->SetFragmentTexture(texture.Get(), tp.textureIndex);
            e->SetFragmentSamplerState(sampler.Get(), tp.textureIndex);
        }
        e->DrawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
        e->EndEncoding();
        b->Commit();
        b->WaitUntilCompleted();
        uint8_t px[4];
        target->GetBytes(px, 4, {{4, 4, 0}, {1, 1, 1}}, 0);
        const int rgba[4] = {px[2], px[1], px[0], px[3]};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(rgba[i], c.expected[i], 1) << "channel " << i;
    }
}

TEST(MetalProgramEntries, SourcesTheLayoutCannotDescribeAreRefusedByName)
{
    const std::string head = "#version 300 es\nprecision highp float;\n";
    const std::string vertexMain = "#pragma entry vertex xlatMtlMain\nlayout(location = 0) in vec4 in_POSITION;\nvoid main() { gl_Position = in_POSITION; }\n";
    struct Case
    {
        const char* what;
        bool vertex;
        std::string source;
        const char* message;
    };
    const Case cases[] = {
        {"no entry of the stage", false, head + vertexMain, "no \"#pragma entry fragment\""},
        {"two entries of the stage", true, head + vertexMain + vertexMain, "two vertex entries"},
        {"a vec3 member", true, head + "#pragma entry vertex xlatMtlMain\nlayout(std140) uniform vbuffer_0 { vec3 _Dir; };\nvoid main() {}\n", "member '_Dir' is a vec3"},
        {"a float array", true, head + "#pragma entry vertex xlatMtlMain\nlayout(std140) uniform vbuffer_0 { float _W[4]; };\nvoid main() {}\n",
         "member '_W' is a float array"},
        {"a block without std140", true, head + "#pragma entry vertex xlatMtlMain\nuniform vbuffer_0 { vec4 _A; };\nvoid main() {}\n", "needs layout(std140)"},
        {"a second constant buffer", false, head + "#pragma entry fragment xlatMtlMain\nlayout(std140) uniform fbuffer_1 { vec4 _A; };\nvoid main() {}\n",
         "constants come in fbuffer_0 only"},
        {"the other stage's block", false, head + "#pragma entry fragment xlatMtlMain\nlayout(std140) uniform vbuffer_0 { vec4 _A; };\nvoid main() {}\n",
         "constants come in fbuffer_0 only"},
        {"a loose uniform", false, head + "#pragma entry fragment xlatMtlMain\nuniform vec4 _Color;\nvoid main() {}\n", "only ftexture_N samplers"},
        {"a sampler without an engine name", false, head + "#pragma entry fragment xlatMtlMain\nuniform sampler2D ftexture_1;\nvoid main() {}\n",
         "ftexture_1 has no engine name"},
        {"a name for no sampler", false, head + "#pragma entry fragment xlatMtlMain\n#define _MainTex ftexture_2\nvoid main() {}\n",
         "'_MainTex' names ftexture_2, which is not declared"},
        {"an input no channel feeds", true, head + "#pragma entry vertex xlatMtlMain\nlayout(location = 0) in vec4 _glesVertex;\nvoid main() {}\n",
         "input '_glesVertex' at location 0"},
    };
    for (const Case& c : cases)
    {
        GpuProgramDescription d;
        std::string error;
        EXPECT_FALSE(DescribeMetalProgram(c.source, c.vertex, d, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    // And a Metal sub-program without source fails the shader's build with its place.
    BuiltShaderSource out;
    std::string error;
    EXPECT_FALSE(BuildShaderSource("Shader \"T\" { SubShader { Pass { Program \"vp\" { SubProgram \"metal \" { } } } } }", ".", "T.shader", out, error));
    EXPECT_NE(error.find("T.shader: SubProgram \"metal \" of Program \"vp\": a Metal program needs its source"), std::string::npos) << error;
}
