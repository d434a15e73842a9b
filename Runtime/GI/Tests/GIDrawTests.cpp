// GI drawing on the headless OpenGL ES device: the sky captured into the
// environment's six faces, and the debug view of a texture in its frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Camera/RenderLoops/Skybox.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIDebugTextures.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Testing/LogCapture.h"
#include "Tools/orvan-shaderblob/Tests/ShaderDrawFixture.h"

namespace
{
class GIDrawTest : public glestest::ShaderDrawTest
{
protected:
    // The render textures the case pooled hold this device's surfaces: the next case's device has none.
    void TearDown() override
    {
        if (device && HasTempBufferManager())
            GetTempBufferManager().ReleaseAll();
        glestest::ShaderDrawTest::TearDown();
    }
    // This program's device makes no programs for the other back ends' sub-programs; nothing else is logged.
    static void ExpectOnlyOtherBackEndMessages(const LogCapture& log)
    {
        for (const std::string& m : log.Messages())
            EXPECT_EQ(m.rfind("GpuProgram creation error: shader program type is unrecognised.", 0), 0u) << m;
    }
    Texture2D* FlatTexture(int w, int h, const uint8_t top[4], const uint8_t rest[4], int topRows)
    {
        Texture2D* t = CreateObjectFromCode<Texture2D>();
        m_Objects.push_back(t);
        t->InitTexture(w, h, kTexFormatRGBA32, 0);
        t->GetSettings().m_FilterMode = kTexFilterNearest;
        t->GetSettings().m_WrapMode = kTexWrapClamp;
        ImageView level;
        EXPECT_TRUE(t->GetImageReference(&level, 0, 0));
        uint8_t* p = static_cast<uint8_t*>(level.GetPixels());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memcpy(p + (size_t(y) * w + x) * 4, y < topRows ? top : rest, 4);
        t->Apply(false, false);
        return t;
    }
};

TEST_F(GIDrawTest, TheSkyOfEachFaceDirectionFillsThatFaceOfTheEnvironment)
{
    LogCapture log;
    MakeShaders();
    Shader* sixSided = FindBuilt("Skybox-6Sided.shader");
    ASSERT_NE(sixSided, nullptr);
    Material* sky = MakeMaterial(sixSided);
    // One flat colour per side; the faces in the environment's order +X, -X, +Y, -Y, +Z, -Z.
    const char* const sides[6] = {"_LeftTex", "_RightTex", "_UpTex", "_DownTex", "_FrontTex", "_BackTex"};
    const uint8_t colours[6][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}, {128, 128, 128, 255}};
    for (int i = 0; i < 6; ++i)
        sky->SetTexture(FastPropertyName::GetOrCreate(sides[i]), FlatTexture(1, 1, colours[i], colours[i], 1));
    RenderSettings* render = CreateObjectFromCode<RenderSettings>();
    m_Objects.push_back(render);
    SetManager(kRenderSettings, render);
    render->SetAmbient(kAmbientSkybox, ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0, 0, 0, 1));
    render->SetSkyboxMaterial(PPtr<Material>(sky));
    render->SetAmbientIntensity(0.5f);
    StartRealtimeGIModule();
    const int res = 8;
    std::vector<float> buffer(size_t(6) * res * res * 4, -1.0f);
    // The main light's values the frame had come back after the capture.
    int lightPos = -1, lightColour = -1;
    ASSERT_TRUE(FindBuiltinVector("_WorldSpaceLightPos0", lightPos));
    ASSERT_TRUE(FindBuiltinVector("_LightColor0", lightColour));
    BuiltinShaderValues& builtins = GetGfxDevice().GetBuiltinValues();
    builtins.vectors[lightPos] = Vector4f(0.25f, 0.5f, 0.75f, 0);
    builtins.vectors[lightColour] = Vector4f(1, 0.5f, 0.25f, 1);
    EXPECT_TRUE(GetRealtimeGIManager()->CaptureEnvironment(res, buffer.data()));
    EXPECT_EQ(builtins.vectors[lightPos], Vector4f(0.25f, 0.5f, 0.75f, 0));
    EXPECT_EQ(builtins.vectors[lightColour], Vector4f(1, 0.5f, 0.25f, 1));
    StopRealtimeGIModule();
    SetManager(kRenderSettings, nullptr);
    // The sky's cube is made once and kept: its buffer belongs to this case's device.
    ReleaseSkyboxBuffers();
    ExpectOnlyOtherBackEndMessages(log);
    // Each face's centre texel: the side's colour at half intensity, then linear.
    auto linear = [](float x) { return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f); };
    for (int face = 0; face < 6; ++face)
    {
        const float* t = buffer.data() + ((size_t(face) * res + res / 2) * res + res / 2) * 4;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(t[c], linear(0.5f * colours[face][c] / 255.0f), 0.01f) << "face " << face << " channel " << c;
        EXPECT_EQ(t[3], 1.0f);
    }
}

TEST_F(GIDrawTest, ADebugViewOfSixtyFourByThirtyTwoOnTenTwentyFourBySevenSixtyEightIsFramedAtFive)
{
    LogCapture log;
    MakeShader("Internal-ErrorShader.shader");
    MakeShader("Unlit-Color.shader");
    MakeShader("GIDebug-TextureUV.shader");
    const uint8_t top[4] = {200, 40, 10, 255}, rest[4] = {10, 120, 220, 255};
    Texture2D* texture = FlatTexture(64, 32, top, rest, 16);
    RenderTexture* target = GetTempBufferManager().GetTempBuffer(1024, 768, 0, kRTFormatARGB32, 0, 0, 0, 1);
    ASSERT_NE(target, nullptr);
    device->BeginFrame();
    RenderTexture::SetActive(target);
    device->SetViewport(RectInt{0, 0, 1024, 768});
    device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    DrawDebugTextureView(texture, 1, nullptr, 1, 1.0f);
    std::vector<uint8_t> argb(size_t(1024) * 768 * 4);
    ImageView image(1024, 768, 1024 * 4, kTexFormatARGB32, argb.data());
    ASSERT_TRUE(device->ReadbackImage(&image, 0, 0, 1024, 768, 0, 0));
    RenderTexture::SetActive(nullptr);
    device->EndFrame();
    GetTempBufferManager().ReleaseTempBuffer(target);
    auto rgb = [&](int x, int y) {
        const uint8_t* p = argb.data() + (size_t(y) * 1024 + x) * 4;
        return (int(p[1]) << 16) | (int(p[2]) << 8) | int(p[3]);
    };
    const int white = 0xFFFFFF, clear = 0, upper = 0xC8280A, lower = 0x0A78DC;
    // The view is 1014 x 507 at (5, 5), its frame one pixel around it. Texel row 0 is at
    // the view's top (the projection's top is 0).
    struct Probe
    {
        int x, y, colour;
    };
    const Probe probes[] = {{4, 200, white},    {3, 200, clear},    {1019, 200, white}, {1020, 200, clear}, {500, 4, white},  {500, 3, clear},
                            {500, 512, white},  {500, 513, clear},  {5, 5, lower},      {1018, 5, lower},   {5, 511, upper},  {1018, 511, upper},
                            {500, 250, lower},  {500, 270, upper},  {1021, 600, clear}};
    for (const Probe& p : probes)
        EXPECT_EQ(rgb(p.x, p.y), p.colour) << p.x << ", " << p.y;
    ReleaseGIDebugMaterials();
    ExpectOnlyOtherBackEndMessages(log);
}
} // namespace
