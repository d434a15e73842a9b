// The lit and sky shaders drawn pass by pass on the headless device, with the
// light and ambient values set by hand; every expected pixel is worked out from
// the shading model (albedo × (ambient + N·L × light colour)) here.
#include "Tools/orvan-shaderblob/Tests/ShaderDrawFixture.h"

#include <array>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Testing/LogCapture.h"

using namespace glestest;

namespace
{
    // Red, green / blue, white, as the unlit test's texture.
    const uint8_t kLitTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

    class LitShaderDrawTest : public ShaderDrawTest
    {
    protected:
        Texture2D* MakeLitTexture()
        {
            Texture2D* t = CreateObjectFromCode<Texture2D>();
            m_Objects.push_back(t);
            t->InitTexture(2, 2, kTexFormatRGBA32, 0);
            t->GetSettings().m_FilterMode = kTexFilterNearest;
            t->GetSettings().m_WrapMode = kTexWrapClamp;
            ImageView level;
            EXPECT_TRUE(t->GetImageReference(&level, 0, 0));
            std::memcpy(level.GetPixels(), kLitTexels, sizeof(kLitTexels));
            t->Apply(false, false);
            return t;
        }
        // The middle of the target, facing the viewer: normals (0, 0, -1).
        Mesh* MakeLitQuad()
        {
            Mesh* m = CreateObjectFromCode<Mesh>();
            m_Objects.push_back(m);
            const Vector3f v[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
            const Vector3f n[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
            const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
            m->SetVertices(v, 4);
            m->SetNormals(n, 4);
            m->SetUVs(0, uv, 2, 4);
            const uint32_t t[6] = {0, 2, 1, 0, 3, 2};
            m->SetTriangles(t, 6, 0, kPrimitiveTriangles, true);
            return m;
        }
        void SetBuiltinVector(const char* name, const Vector4f& value)
        {
            int index = -1;
            ASSERT_TRUE(FindBuiltinVector(name, index)) << name;
            device->GetBuiltinValues().GetVector(index) = value;
        }
        void DrawPass(Material& material, Mesh& mesh, int pass)
        {
            const ChannelAssignments* channels = material.SetPass(pass, *GetGlobalPassContext());
            ASSERT_NE(channels, nullptr) << "pass " << pass;
            MeshBuffers buffers;
            ASSERT_TRUE(mesh.GetVertexBufferData(buffers, mesh.GetChannelMask()));
            const DrawRange r = mesh.GetSubMeshDrawRange(0, false);
            DrawBuffersRange range;
            range.topology = r.topology;
            range.firstIndexByte = r.firstByte;
            range.indexCount = r.indexCount;
            range.baseVertex = r.baseVertex;
            range.firstVertex = r.firstVertex;
            range.vertexCount = r.vertexCount;
            device->DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1, buffers.vertexDecl, *channels);
        }
        // The four texel quarters of the quad against their expected colours (alpha not compared).
        void ExpectQuarters(const std::array<int, 3> (&expected)[4])
        {
            const int points[4][2] = {{kWidth * 3 / 8, kHeight * 3 / 8}, {kWidth * 5 / 8, kHeight * 3 / 8}, {kWidth * 3 / 8, kHeight * 5 / 8},
                                      {kWidth * 5 / 8, kHeight * 5 / 8}};
            for (int i = 0; i < 4; ++i)
            {
                const std::array<int, 4> got = Pixel(points[i][0], points[i][1]);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(got[k], expected[i][k], 1) << "quarter " << i << " channel " << k;
            }
        }
        void DrawPreviewCases();
    };
}

TEST_F(LitShaderDrawTest, ForwardBaseLightsTextureTimesColourWithAmbientPlusNDotL)
{
    LogCapture log;
    MakeShaders();   // the error shader among them, as after a load
    Shader* lit = FindBuilt("Lit.shader");
    ASSERT_NE(lit, nullptr);
    EXPECT_STREQ(lit->GetName(), "Orvan/Lit");
    EXPECT_TRUE(lit->IsSupported());
    Material* material = MakeMaterial(lit);
    // Base, added light, the shadow caster and the light pre-pass's two; the G-buffer pass
    // goes on a device without deferred shading (every GLES one).
    ASSERT_EQ(material->GetPassCount(), 5);
    material->SetTexture(FastPropertyName::GetOrCreate("_MainTex"), MakeLitTexture());
    material->SetColor(FastPropertyName::GetOrCreate("_Color"), ColorRGBAf(1, 1, 0.5f, 1));
    Mesh* quad = MakeLitQuad();

    BeginFrame(ColorRGBAf(0, 0, 0, 1));
    // Towards the light (0, 0.6, -0.8): N·L = 0.8 for the normal (0, 0, -1).
    SetBuiltinVector("_WorldSpaceLightPos0", Vector4f(0, 0.6f, -0.8f, 0));
    SetBuiltinVector("_LightColor0", Vector4f(1, 0.5f, 0.25f, 1));
    // A constant ambient of 0.2: the SH's constant term alone; no fog (an empty fog range).
    for (const char* name : {"orvan_SHAr", "orvan_SHAg", "orvan_SHAb"})
        SetBuiltinVector(name, Vector4f(0, 0, 0, 0.2f));
    DrawPass(*material, *quad, 0);
    // ambient + 0.8 × light = (1, 0.6, 0.4); albedo = texel × (1, 1, 0.5).
    const std::array<int, 3> lit0[4] = {{255, 0, 0}, {0, 153, 0}, {0, 0, 51}, {255, 153, 51}};
    ExpectQuarters(lit0);
    device->EndFrame();

    // Lit from behind: N·L clamps at 0 and only the ambient is left.
    BeginFrame(ColorRGBAf(0, 0, 0, 1));
    SetBuiltinVector("_WorldSpaceLightPos0", Vector4f(0, 0, 1, 0));
    DrawPass(*material, *quad, 0);
    const std::array<int, 3> ambientOnly[4] = {{51, 0, 0}, {0, 51, 0}, {0, 0, 26}, {51, 51, 26}};
    ExpectQuarters(ambientOnly);
    device->EndFrame();
    EXPECT_TRUE(log.ExpectNothing());
}

// The see-through copy of a lit prop: the base pass's colour blended over what is there
// by the colour's alpha times the fade amount; at 1 it is the lit shader's own picture.
TEST_F(LitShaderDrawTest, TheFadedLitPassBlendsItsLitColourByTheFadeAmount)
{
    LogCapture log;
    MakeShaders();
    Shader* fade = FindBuilt("Lit-Fade.shader");
    ASSERT_NE(fade, nullptr);
    EXPECT_STREQ(fade->GetName(), "Orvan/Lit Fade");
    EXPECT_TRUE(fade->IsSupported());
    Material* material = MakeMaterial(fade);
    ASSERT_EQ(material->GetPassCount(), 1);
    material->SetTexture(FastPropertyName::GetOrCreate("_MainTex"), MakeLitTexture());
    material->SetColor(FastPropertyName::GetOrCreate("_Color"), ColorRGBAf(1, 1, 0.5f, 1));
    Mesh* quad = MakeLitQuad();
    struct Case
    {
        float fade;
        std::array<int, 3> expected[4];
    };
    // Lit as the base pass's first case, (255, 0, 0), (0, 153, 0), (0, 0, 51), (255, 153, 51),
    // over the clear colour (0.2, 0.4, 0.6) = (51, 102, 153): lit × f + clear × (1 − f).
    const Case cases[] = {
        {1.0f, {{255, 0, 0}, {0, 153, 0}, {0, 0, 51}, {255, 153, 51}}},
        // 0.3, the faded prop's amount.
        {0.3f, {{112, 71, 107}, {36, 117, 107}, {36, 71, 122}, {112, 117, 122}}},
        // Gone: only the clear colour.
        {0.0f, {{51, 102, 153}, {51, 102, 153}, {51, 102, 153}, {51, 102, 153}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fade);
        material->SetFloat(FastPropertyName::GetOrCreate("_Fade"), c.fade);
        BeginFrame(ColorRGBAf(0.2f, 0.4f, 0.6f, 1));
        SetBuiltinVector("_WorldSpaceLightPos0", Vector4f(0, 0.6f, -0.8f, 0));
        SetBuiltinVector("_LightColor0", Vector4f(1, 0.5f, 0.25f, 1));
        for (const char* name : {"orvan_SHAr", "orvan_SHAg", "orvan_SHAb"})
            SetBuiltinVector(name, Vector4f(0, 0, 0, 0.2f));
        DrawPass(*material, *quad, 0);
        ExpectQuarters(c.expected);
        device->EndFrame();
    }
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(LitShaderDrawTest, ForwardAddAddsNDotLTimesLightWithoutAmbient)
{
    LogCapture log;
    MakeShaders();   // the error shader among them, as after a load
    Shader* lit = FindBuilt("Lit.shader");
    ASSERT_NE(lit, nullptr);
    Material* material = MakeMaterial(lit);
    material->SetTexture(FastPropertyName::GetOrCreate("_MainTex"), MakeLitTexture());
    material->SetColor(FastPropertyName::GetOrCreate("_Color"), ColorRGBAf(1, 1, 0.5f, 1));
    Mesh* quad = MakeLitQuad();
    // Added onto the clear colour (0.2, 0.4, 0.6); the ambient must not count twice.
    BeginFrame(ColorRGBAf(0.2f, 0.4f, 0.6f, 1));
    SetBuiltinVector("_WorldSpaceLightPos0", Vector4f(0, 0, -1, 0));
    SetBuiltinVector("_LightColor0", Vector4f(0.4f, 0.4f, 0.4f, 1));
    for (const char* name : {"orvan_SHAr", "orvan_SHAg", "orvan_SHAb"})
        SetBuiltinVector(name, Vector4f(0, 0, 0, 0.5f));
    DrawPass(*material, *quad, 1);
    const std::array<int, 3> added[4] = {{153, 102, 153}, {51, 204, 153}, {51, 102, 204}, {153, 204, 204}};
    ExpectQuarters(added);
    device->EndFrame();
    EXPECT_TRUE(log.ExpectNothing());
}

namespace
{
    class LitShaderES2DrawTest : public LitShaderDrawTest
    {
    protected:
        LitShaderES2DrawTest() { preferES2 = true; }
        void DrawSpotCookieCases();
        void DrawDirectionalCookieCases(bool withMask);
        Texture2D* MakeFirstTexelCookie();
        void SetBuiltinMatrix(const char* name, const Matrix4x4f& value)
        {
            int index = -1;
            ASSERT_TRUE(FindBuiltinMatrix(name, index)) << name;
            device->GetBuiltinValues().GetMatrix(index) = value;
        }
        // A created render texture of the test, cleared whole (every face of a cube) to the colour and depth.
        RenderTexture* MakeClearedMap(int format, int dimension, const ColorRGBAf& colour, float depth)
        {
            RenderTexture* rt = CreateObjectFromCode<RenderTexture>();
            m_Objects.push_back(rt);
            rt->SetWidth(16);
            rt->SetHeight(16);
            rt->SetColorFormat(format);
            rt->SetDepthFormat(1);
            rt->SetDimension(dimension);
            EXPECT_TRUE(rt->Create());
            for (int face = dimension == kTexDimCUBE ? 0 : -1; face < (dimension == kTexDimCUBE ? 6 : 0); ++face)
            {
                RenderTexture::SetActive(rt, 0, face, 0, 0);
                device->Clear(kGfxClearAll, colour, depth, 0);
            }
            RenderTexture::SetActive(nullptr);
            return rt;
        }
        // The added light of the plain test, its term scaled by the shadow where the map says so.
        void DrawShadowedAdd(Material& material, Mesh& quad, int keyword, RenderTexture* map)
        {
            PassRenderContext& context = *GetGlobalPassContext();
            context.keywords.Enable(keyword);
            context.properties.SetTexture(FastPropertyName::GetOrCreate("_ShadowMapTexture"), map);
            BeginFrame(ColorRGBAf(0.2f, 0.4f, 0.6f, 1));
            device->SetViewport(RectInt{0, 0, kWidth, kHeight});
            SetBuiltinVector("_WorldSpaceLightPos0", Vector4f(0, 0, -1, 0));
            SetBuiltinVector("_LightColor0", Vector4f(0.4f, 0.4f, 0.4f, 1));
            // Strength 0.75: a shadowed texel keeps a quarter of the light.
            SetBuiltinVector("_LightShadowData", Vector4f(0.25f, 0, 0, 0));
            DrawPass(material, quad, 1);
            context.keywords.words[0] &= ~(1ull << keyword);
            context.properties.SetTexture(FastPropertyName::GetOrCreate("_ShadowMapTexture"), static_cast<const Texture*>(nullptr));
        }
    };
    // The ES 2 fixture's helpers on the default context.
    class LitShaderSpotDrawTest : public LitShaderES2DrawTest
    {
    protected:
        LitShaderSpotDrawTest() { preferES2 = false; }
    };
    // Clear colour (0.2, 0.4, 0.6) + albedo × 0.4 (lit) or × 0.1 (shadowed), albedo = texel × (1, 1, 0.5).
    const std::array<int, 3> kAddedLit[4] = {{153, 102, 153}, {51, 204, 153}, {51, 102, 204}, {153, 204, 204}};
    const std::array<int, 3> kAddedShadowed[4] = {{77, 102, 153}, {51, 128, 153}, {51, 102, 166}, {77, 128, 166}};
}

TEST_F(LitShaderES2DrawTest, TheAddedLightReadsASpotMapAndAPointCubeOnES2)
{
    if (renderer != kGfxRendererOpenGLES20)
        GTEST_SKIP() << "no OpenGL ES 2 context";
    LogCapture log;
    MakeShaders();
    Shader* lit = FindBuilt("Lit.shader");
    ASSERT_NE(lit, nullptr);
    Material* material = MakeMaterial(lit);
    material->SetTexture(FastPropertyName::GetOrCreate("_MainTex"), MakeLitTexture());
    material->SetColor(FastPropertyName::GetOrCreate("_Color"), ColorRGBAf(1, 1, 0.5f, 1));
    Mesh* quad = MakeLitQuad();

    // Spot: every point of the quad looks the map up at its middle with depth 0.5.
    Matrix4x4f toMapMiddle;
    toMapMiddle.SetZero();
    toMapMiddle.Get(0, 3) = toMapMiddle.Get(1, 3) = toMapMiddle.Get(2, 3) = 0.5f;
    toMapMiddle.Get(3, 3) = 1.0f;
    SetBuiltinMatrix("orvan_WorldToShadow0", toMapMiddle);
    struct Case
    {
        float mapDepth;
        const std::array<int, 3> (*expected)[4];
    };
    // A comparing sampler reads a shadow map; without one the shader compares a depth texture itself.
    const int mapFormat = GetGfxDeviceCaps().hasShadowSamplers ? 3 : 1;
    for (const Case& c : {Case{1.0f, &kAddedLit}, Case{0.0f, &kAddedShadowed}})
    {
        RenderTexture* map = MakeClearedMap(mapFormat, kTexDim2D, ColorRGBAf(0, 0, 0, 0), c.mapDepth);
        DrawShadowedAdd(*material, *quad, 5, map);   // SHADOWS_DEPTH
        ExpectQuarters(*c.expected);
        device->EndFrame();
    }
    // Point light at (0, 0, -1) of range 10: the quad lies 0.1 to 0.12 of the range away; the cube holds the
    // nearest distance (white: the whole range, nothing nearer; black: something right at the light).
    SetBuiltinVector("_LightPositionRange", Vector4f(0, 0, -1, 0.1f));
    struct CubeCase
    {
        ColorRGBAf nearest;
        const std::array<int, 3> (*expected)[4];
    };
    for (const CubeCase& c : {CubeCase{ColorRGBAf(1, 1, 1, 1), &kAddedLit}, CubeCase{ColorRGBAf(0, 0, 0, 0), &kAddedShadowed}})
    {
        RenderTexture* cube = MakeClearedMap(0, kTexDimCUBE, c.nearest, 1.0f);
        DrawShadowedAdd(*material, *quad, 7, cube);   // SHADOWS_CUBE
        ExpectQuarters(*c.expected);
        device->EndFrame();
    }
    EXPECT_TRUE(log.ExpectNothing());
}

namespace
{
    // Clear colour (0.2, 0.4, 0.6) + albedo × 0.4 where the cookie's alpha is 1, the clear colour where it is 0:
    // the cookie's first texel lies on the quad's (+x, +y) quarter, turned as the deferred lights turn it.
    const std::array<int, 3> kSpotCookieOneQuarter[4] = {{51, 102, 153}, {51, 102, 153}, {51, 102, 153}, {153, 204, 204}};
    const std::array<int, 3> kSpotNothing[4] = {{51, 102, 153}, {51, 102, 153}, {51, 102, 153}, {51, 102, 153}};
}

// A 2 × 2 cookie with alpha 1 in its first texel only.
Texture2D* LitShaderES2DrawTest::MakeFirstTexelCookie()
{
    Texture2D* cookie = CreateObjectFromCode<Texture2D>();
    m_Objects.push_back(cookie);
    cookie->InitTexture(2, 2, kTexFormatAlpha8, 0);
    cookie->GetSettings().m_FilterMode = kTexFilterNearest;
    cookie->GetSettings().m_WrapMode = kTexWrapClamp;
    ImageView level;
    if (!cookie->GetImageReference(&level, 0, 0))
        return nullptr;
    const uint8_t alphas[4] = {255, 0, 0, 0};
    for (int row = 0; row < 2; ++row)
        std::memcpy(level.GetPixels() + row * level.GetRowBytes(), alphas + row * 2, 2);
    cookie->Apply(false, false);
    return cookie;
}

// An added spot light 10 in front of the quad, its cookie coordinates putting the quad's four
// quarters on the four texels of a 2 × 2 cookie with alpha 1 in its first texel only; with the
// light matrix's fourth row negated every point lies behind the light and gets nothing.
void LitShaderES2DrawTest::DrawSpotCookieCases()
{
    LogCapture log;
    MakeShaders();
    Shader* lit = FindBuilt("Lit.shader");
    ASSERT_NE(lit, nullptr);
    Material* material = MakeMaterial(lit);
    material->SetTexture(FastPropertyName::GetOrCreate("_MainTex"), MakeLitTexture());
    material->SetColor(FastPropertyName::GetOrCreate("_Color"), ColorRGBAf(1, 1, 0.5f, 1));
    Mesh* quad = MakeLitQuad();
    Texture2D* cookie = MakeFirstTexelCookie();
    ASSERT_NE(cookie, nullptr);

    PassRenderContext& context = *GetGlobalPassContext();
    context.keywords.Enable(0);   // SPOT
    context.properties.SetTexture(FastPropertyName::GetOrCreate("_LightTexture0"), cookie);
    for (const float side : {1.0f, -1.0f})
    {
        BeginFrame(ColorRGBAf(0.2f, 0.4f, 0.6f, 1));
        device->SetViewport(RectInt{0, 0, kWidth, kHeight});
        SetBuiltinVector("_WorldSpaceLightPos0", Vector4f(0, 0, -10, 1));
        SetBuiltinVector("_LightColor0", Vector4f(0.4f, 0.4f, 0.4f, 1));
        // (εx, εy, 0, 2ε): the range term stays at 1 and the cookie is read at (0.5 − x / 2, 0.5 − y / 2).
        Matrix4x4f m;
        m.SetZero();
        m.Get(0, 0) = m.Get(1, 1) = 0.001f;
        m.Get(3, 3) = 0.002f * side;
        SetBuiltinMatrix("_LightMatrix0", m);
        DrawPass(*material, *quad, 1);
        ExpectQuarters(side > 0 ? kSpotCookieOneQuarter : kSpotNothing);
        device->EndFrame();
    }
    context.keywords.words[0] &= ~1ull;
    context.properties.SetTexture(FastPropertyName::GetOrCreate("_LightTexture0"), static_cast<const Texture*>(nullptr));
    EXPECT_TRUE(log.ExpectNothing());
}

// The same programs on OpenGL ES 3 (the fixture only asks for ES 2 when it exists).
TEST_F(LitShaderSpotDrawTest, TheAddedSpotLightTakesItsCookieAcrossTheConeAndNothingBehindIt) { DrawSpotCookieCases(); }

TEST_F(LitShaderES2DrawTest, TheAddedSpotLightTakesItsCookieOnES2)
{
    if (renderer != kGfxRendererOpenGLES20)
        GTEST_SKIP() << "no OpenGL ES 2 context";
    DrawSpotCookieCases();
}

namespace
{
    // The cookie's first texel on the quad's (-x, -y) quarter: lit there, the clear colour elsewhere.
    const std::array<int, 3> kDirectionalCookieOneQuarter[4] = {{153, 102, 153}, {51, 102, 153}, {51, 102, 153}, {51, 102, 153}};
    // The same under a mask of 0.25: a quarter of the light where the cookie lets it through.
    const std::array<int, 3> kDirectionalCookieMasked[4] = {{77, 102, 153}, {51, 102, 153}, {51, 102, 153}, {51, 102, 153}};
}

// A directional light with a cookie drawn as an added light (a cookie keeps a light out of the base pass,
// the scene's main light too): the light matrix puts the cookie's texel (u, v) at (x + 0.5, y + 0.5) of the
// quad, so the cookie decides each quarter. With the mask the light's collected shadow multiplies in.
void LitShaderES2DrawTest::DrawDirectionalCookieCases(bool withMask)
{
    LogCapture log;
    MakeShaders();
    Shader* lit = FindBuilt("Lit.shader");
    ASSERT_NE(lit, nullptr);
    Material* material = MakeMaterial(lit);
    material->SetTexture(FastPropertyName::GetOrCreate("_MainTex"), MakeLitTexture());
    material->SetColor(FastPropertyName::GetOrCreate("_Color"), ColorRGBAf(1, 1, 0.5f, 1));
    Mesh* quad = MakeLitQuad();
    Texture2D* cookie = MakeFirstTexelCookie();
    ASSERT_NE(cookie, nullptr);
    RenderTexture* mask = withMask ? MakeClearedMap(0, kTexDim2D, ColorRGBAf(0.25f, 0.25f, 0.25f, 0.25f), 1.0f) : nullptr;

    PassRenderContext& context = *GetGlobalPassContext();
    const int32_t cookieName = FastPropertyName::GetOrCreate("_LightTexture0"), maskName = FastPropertyName::GetOrCreate("_ShadowMapTexture");
    context.keywords.Enable(2);   // DIRECTIONAL_COOKIE
    if (mask)
        context.keywords.Enable(6);   // SHADOWS_SCREEN
    context.properties.SetTexture(cookieName, cookie);
    context.properties.SetTexture(maskName, mask);
    BeginFrame(ColorRGBAf(0.2f, 0.4f, 0.6f, 1));
    device->SetViewport(RectInt{0, 0, kWidth, kHeight});
    SetBuiltinVector("_WorldSpaceLightPos0", Vector4f(0, 0, -1, 0));
    SetBuiltinVector("_LightColor0", Vector4f(0.4f, 0.4f, 0.4f, 1));
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 3) = m.Get(1, 3) = 0.5f;
    m.Get(2, 2) = 0.0f;
    SetBuiltinMatrix("_LightMatrix0", m);
    DrawPass(*material, *quad, 1);
    ExpectQuarters(mask ? kDirectionalCookieMasked : kDirectionalCookieOneQuarter);
    device->EndFrame();
    context.keywords.words[0] &= ~((1ull << 2) | (1ull << 6));
    context.properties.SetTexture(cookieName, static_cast<const Texture*>(nullptr));
    context.properties.SetTexture(maskName, static_cast<const Texture*>(nullptr));
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(LitShaderSpotDrawTest, AnAddedDirectionalLightTakesItsCookieAcrossItsPlane) { DrawDirectionalCookieCases(false); }
TEST_F(LitShaderSpotDrawTest, AnAddedDirectionalLightWithACookieTakesItsShadowMaskToo) { DrawDirectionalCookieCases(true); }

TEST_F(LitShaderES2DrawTest, AnAddedDirectionalLightTakesItsCookieOnES2)
{
    if (renderer != kGfxRendererOpenGLES20)
        GTEST_SKIP() << "no OpenGL ES 2 context";
    DrawDirectionalCookieCases(false);
}

TEST_F(LitShaderDrawTest, EachSkyPassSamplesItsOwnFaceTexture)
{
    LogCapture log;
    MakeShaders();
    Shader* sky = FindBuilt("Skybox-6Sided.shader");
    ASSERT_NE(sky, nullptr);
    EXPECT_STREQ(sky->GetName(), "Skybox/6 Sided");
    const char* const faces[6] = {"_FrontTex", "_BackTex", "_LeftTex", "_RightTex", "_UpTex", "_DownTex"};
    Mesh* quad = MakeLitQuad();
    Texture2D* texture = MakeLitTexture();
    for (int face = 0; face < 6; ++face)
    {
        Material* material = MakeMaterial(sky);
        ASSERT_EQ(material->GetPassCount(), 6);
        // Only this face's texture is set; the others keep their grey default.
        material->SetTexture(FastPropertyName::GetOrCreate(faces[face]), texture);
        material->SetColor(FastPropertyName::GetOrCreate("_Tint"), ColorRGBAf(1, 1, 1, 1));
        BeginFrame(ColorRGBAf(0, 0, 0, 1));
        DrawPass(*material, *quad, face);
        const std::array<int, 3> texels[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        ExpectQuarters(texels);
        device->EndFrame();
    }
    EXPECT_TRUE(log.ExpectNothing());
}

// Characters in menus: albedo × (the material's shadow colour + N·L × its light colour), the
// direction taken as a direction whatever its length; the scene's light and ambient, set bright
// here, do not reach it.
void LitShaderDrawTest::DrawPreviewCases()
{
    LogCapture log;
    MakeShaders();
    Shader* preview = FindBuilt("Game-PreviewDefault.shader");
    ASSERT_NE(preview, nullptr);
    EXPECT_STREQ(preview->GetName(), "Game/Preview Default");
    EXPECT_TRUE(preview->IsSupported());
    Material* material = MakeMaterial(preview);
    ASSERT_EQ(material->GetPassCount(), 1);
    material->SetTexture(FastPropertyName::GetOrCreate("_MainTex"), MakeLitTexture());
    material->SetColor(FastPropertyName::GetOrCreate("_Color"), ColorRGBAf(1, 1, 0.5f, 1));
    material->SetColor(FastPropertyName::GetOrCreate("_PreviewShadow"), ColorRGBAf(0.2f, 0.2f, 0.2f, 0.2f));
    material->SetColor(FastPropertyName::GetOrCreate("_PreviewLight"), ColorRGBAf(0.8f, 0.4f, 0.2f, 0.6f));
    Mesh* quad = MakeLitQuad();
    struct Case
    {
        const char* what;
        Vector4f direction;
        std::array<int, 3> quarters[4];
    };
    // Shadow + 0.8 × light = (0.84, 0.52, 0.36); shadow alone 0.2; albedo = texel × (1, 1, 0.5).
    const Case cases[] = {
        {"towards the light, twice unit length (N·L 0.8)", Vector4f(0, 1.2f, -1.6f, 0), {{214, 0, 0}, {0, 133, 0}, {0, 0, 46}, {214, 133, 46}}},
        {"lit from behind: the shadow colour alone", Vector4f(0, 0, 1, 0), {{51, 0, 0}, {0, 51, 0}, {0, 0, 26}, {51, 51, 26}}},
        {"no direction: the shadow colour alone, no NaN", Vector4f(0, 0, 0, 0), {{51, 0, 0}, {0, 51, 0}, {0, 0, 26}, {51, 51, 26}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A vector property is kept as a colour.
        material->SetColor(FastPropertyName::GetOrCreate("_PreviewLightDirection"), ColorRGBAf(c.direction.x, c.direction.y, c.direction.z, c.direction.w));
        BeginFrame(ColorRGBAf(0, 0, 0, 1));
        SetBuiltinVector("_WorldSpaceLightPos0", Vector4f(0, 0, -1, 0));
        SetBuiltinVector("_LightColor0", Vector4f(1, 1, 1, 1));
        for (const char* name : {"orvan_SHAr", "orvan_SHAg", "orvan_SHAb"})
            SetBuiltinVector(name, Vector4f(0, 0, 0, 0.5f));
        DrawPass(*material, *quad, 0);
        ExpectQuarters(c.quarters);
        device->EndFrame();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(LitShaderDrawTest, ThePreviewShaderLightsByTheMaterialsShadowAndLightColoursAlone) { DrawPreviewCases(); }
TEST_F(LitShaderES2DrawTest, ThePreviewShaderLightsByTheMaterialsShadowAndLightColoursOnES2) { DrawPreviewCases(); }

TEST(BuiltinShaderIdentities, DeclaredNamesAndTheIdentifiersOfTheResourceFile)
{
    std::vector<BuiltinShaderIdentity> shaders;
    std::string error;
    ASSERT_TRUE(ListBuiltinShaderIdentities(20000, shaders, error)) << error;
    auto find = [&](const char* name) -> const BuiltinShaderIdentity* {
        for (const BuiltinShaderIdentity& s : shaders)
            if (s.shaderName == name)
                return &s;
        return nullptr;
    };
    // The table's shader keeps its identifier; the others follow in file-name order.
    ASSERT_NE(find("Hidden/InternalErrorShader"), nullptr);
    EXPECT_EQ(find("Hidden/InternalErrorShader")->localIdentifier, 17);
    ASSERT_NE(find("Orvan/Lit"), nullptr);
    ASSERT_NE(find("Skybox/6 Sided"), nullptr);
    EXPECT_EQ(find("Orvan/Lit")->assetName, "Lit.shader");
    EXPECT_LT(find("Orvan/Lit")->localIdentifier, find("Skybox/6 Sided")->localIdentifier);
    EXPECT_GE(find("Orvan/Lit")->localIdentifier, 20000);

    EXPECT_EQ(GetDeclaredShaderName("// Shader \"Not/This\"\n/* Shader \"Nor/This\" */ Shader \"A/B\" { }"), "A/B");
    EXPECT_EQ(GetDeclaredShaderName("SubShader { }"), "");
}
