// Clearing part of the target by drawing the built-in clear shader's quad on the headless
// OpenGL ES device: what each pass writes, read back from the target.
#include "Tools/orvan-shaderblob/Tests/ShaderDrawFixture.h"

#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Testing/LogCapture.h"

using namespace glestest;

namespace
{
    // Depth and stencil values are not read back here. A green quad drawn after the clear passes
    // or fails the depth or stencil test, which turns the stored value into a colour that Pixel
    // can compare.
    class ClearQuadTest : public ShaderDrawTest
    {
    protected:
        // A green quad over the middle half of the target at mid depth, depth-tested.
        void DrawGreenBand(Material& green)
        {
            // SetPass comes first because its channel assignments are what ImmediateBegin needs. A
            // failed assertion leaves only this helper, so the calling test still reaches EndFrame
            // and its pixel checks.
            const ChannelAssignments* channels = green.SetPass(0, *GetGlobalPassContext());
            ASSERT_NE(channels, nullptr);
            device->ImmediateBegin(kPrimitiveQuads, channels);
            device->ImmediateVertex(-0.5f, -1, 0);
            device->ImmediateVertex(-0.5f, 1, 0);
            device->ImmediateVertex(0.5f, 1, 0);
            device->ImmediateVertex(0.5f, -1, 0);
            device->ImmediateEnd();
        }
    };
}

TEST_F(ClearQuadTest, EachPassClearsWhatItsFlagsNameInsideTheViewportOnly)
{
    LogCapture log;
    MakeShaders();
    // The default shaders are looked up among those already made, so this has to follow
    // MakeShaders; with no clear shader made, GetScreenClearShader returns null, as the next test
    // shows.
    Shader::LoadDefaultShaders();
    Shader* clear = Shader::GetScreenClearShader();
    ASSERT_NE(clear, nullptr);
    EXPECT_STREQ(clear->GetName(), "Hidden/InternalClear");
    EXPECT_EQ(clear->GetRuntimeShader()->GetActiveSubShader().GetPassCount(), 8);
    Material* green = MakeMaterial(FindBuilt("Unlit-Color.shader"));
    green->SetColor(FastPropertyName::GetOrCreate("_Color"), ColorRGBAf(0, 1, 0, 1));

    const std::array<int, 4> black = {0, 0, 0, 255}, red = {255, 0, 0, 255}, greenPixel = {0, 255, 0, 255};
    struct Case
    {
        uint32_t flags;
        // The first colour is read beside the band and shows the colour clear alone; the second is
        // read under the band and turns green only if depth was cleared too.
        std::array<int, 4> insideViewport, insideViewportUnderBand;
    };
    // Depth starts at the near plane, so the band shows only where depth was cleared.
    const Case cases[] = {
        {0, black, black},
        {kGfxClearColor, red, red},
        {kGfxClearDepth, black, greenPixel},
        {kGfxClearColor | kGfxClearDepth, red, greenPixel},
        {kGfxClearAll, red, greenPixel},
    };
    for (const Case& c : cases)
    {
        BeginFrame(ColorRGBAf(0, 0, 0, 1));
        // Only the depth flag is passed, so the black from BeginFrame stays. With 0 stored
        // everywhere, the band at mid depth fails its test until the quad writes a farther depth.
        device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 0.0f, 0);
        device->SetViewport(RectInt{0, 0, kWidth / 2, kHeight});
        GraphicsHelper::ClearWithQuad(c.flags, ColorRGBAf(1, 0, 0, 1), nullptr);
        // The full viewport must be back before the band is drawn. In the half viewport the band
        // would cover only 1/8 to 3/8 of the width, and the right half would go untested.
        device->SetViewport(RectInt{0, 0, kWidth, kHeight});
        DrawGreenBand(*green);
        EndFrame();
        // The four samples lie at x = -0.75, -0.25, 0.25 and 0.75 in clip space. The quad's
        // viewport holds the first two and the band, from -0.5 to 0.5, the middle two, so each mix
        // of the two is read once.
        EXPECT_EQ(Pixel(kWidth / 8, kHeight / 2), c.insideViewport) << "flags " << c.flags;
        EXPECT_EQ(Pixel(kWidth * 3 / 8, kHeight / 2), c.insideViewportUnderBand) << "flags " << c.flags;
        EXPECT_EQ(Pixel(kWidth * 5 / 8, kHeight / 2), black) << "flags " << c.flags << ": depth outside the viewport kept";
        EXPECT_EQ(Pixel(kWidth * 7 / 8, kHeight / 2), black) << "flags " << c.flags;
    }
    // The matrices the caller had are back.
    EXPECT_EQ(device->GetProjectionMatrix().m_Data[0], 1.0f);
    // OpenGL keeps an error flag until it is read, so one check after the loop also covers the
    // draws inside it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(ClearQuadTest, WithoutTheClearShaderNothingIsDrawn)
{
    LogCapture log;
    MakeShader("Internal-ErrorShader.shader");
    Shader::LoadDefaultShaders();
    ASSERT_EQ(Shader::GetScreenClearShader(), nullptr);
    // The blue start differs from the red clear colour, so a quad drawn in spite of the missing
    // shader would show.
    BeginFrame(ColorRGBAf(0, 0, 1, 1));
    GraphicsHelper::ClearWithQuad(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), nullptr);
    EndFrame();
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_F(ClearQuadTest, StencilPassesClearTheStencilInsideTheViewportOnly)
{
    LogCapture log;
    MakeShaders();
    Shader::LoadDefaultShaders();
    Material* green = MakeMaterial(FindBuilt("Unlit-Color.shader"));
    green->SetColor(FastPropertyName::GetOrCreate("_Color"), ColorRGBAf(0, 1, 0, 1));
    // The band is drawn only where the stencil is 0; the frame starts with 1 everywhere.
    GfxStencilState equalZero;
    equalZero.stencilEnable = true;
    // Front and back faces get the same comparison, so the winding of the band does not matter.
    // The reference value 0 is given later, in SetStencilState.
    equalZero.funcFront = equalZero.funcBack = 3;
    const DeviceStencilState* onlyWhereCleared = device->CreateStencilState(equalZero);

    const std::array<int, 4> black = {0, 0, 0, 255}, red = {255, 0, 0, 255}, greenPixel = {0, 255, 0, 255};
    struct Case
    {
        uint32_t flags;
        std::array<int, 4> insideViewport;
    };
    // Where the stencil is among the flags, green covers the whole target half and hides a colour
    // clear, so those rows prove only the stencil part.
    const Case cases[] = {
        {kGfxClearColor, red},
        {kGfxClearDepth, black},
        {kGfxClearStencil, greenPixel},
        {kGfxClearColor | kGfxClearStencil, greenPixel},
        {kGfxClearDepth | kGfxClearStencil, greenPixel},
        {kGfxClearAll, greenPixel},
    };
    for (const Case& c : cases)
    {
        BeginFrame(ColorRGBAf(0, 0, 0, 1));
        // The stencil flag alone is passed, so the 1.0 depth is not written and the band's depth
        // test depends on what BeginFrame left.
        device->Clear(kGfxClearStencil, ColorRGBAf(0, 0, 0, 1), 1.0f, 1);
        device->SetViewport(RectInt{0, 0, kWidth / 2, kHeight});
        GraphicsHelper::ClearWithQuad(c.flags, ColorRGBAf(1, 0, 0, 1), nullptr);
        device->SetViewport(RectInt{0, 0, kWidth, kHeight});
        const ChannelAssignments* channels = green->SetPass(0, *GetGlobalPassContext());
        ASSERT_NE(channels, nullptr);
        // This follows SetPass so that the state of the material's own pass does not replace it
        // before the draw.
        device->SetStencilState(onlyWhereCleared, 0);
        device->ImmediateBegin(kPrimitiveQuads, channels);
        device->ImmediateVertex(-1, -1, 0);
        device->ImmediateVertex(-1, 1, 0);
        device->ImmediateVertex(1, 1, 0);
        device->ImmediateVertex(1, -1, 0);
        device->ImmediateEnd();
        EndFrame();
        EXPECT_EQ(Pixel(kWidth / 4, kHeight / 2), c.insideViewport) << "flags " << c.flags;
        EXPECT_EQ(Pixel(kWidth * 3 / 4, kHeight / 2), black) << "flags " << c.flags << ": stencil outside the viewport kept";
    }
    // A default state goes back on the device, otherwise the stencil comparison would stay set for
    // later draws.
    device->SetStencilState(device->CreateStencilState(GfxStencilState()), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(ClearQuadTest, AClearShaderWithoutItsEightPassesDrawsNothing)
{
    LogCapture log;
    MakeShader("Internal-ErrorShader.shader");
    MakeShader("Unlit-Color.shader");
    // The built clear shader with its last pass cut out.
    const BuiltShaderSource* full = FindSource("Internal-Clear.shader");
    ASSERT_NE(full, nullptr);
    // The cut is made in a copy, which leaves the source returned by FindSource whole.
    BuiltShaderSource seven = *full;
    const size_t start = seven.script.rfind("Pass {");
    ASSERT_NE(start, std::string::npos);
    size_t end = seven.script.find('{', start);
    // The scan starts on the pass's opening brace and stops on the one that brings the depth back
    // to 0: for "Pass { A { } }" the depth runs 1, 2, 1, 0. Braces inside comments or strings
    // would count too.
    for (int depth = 0; end < seven.script.size(); ++end)
    {
        if (seven.script[end] == '{')
            ++depth;
        else if (seven.script[end] == '}' && --depth == 0)
            break;
    }
    // Without a matching brace the scan ends at the script's size, and the erase below must not
    // run on that.
    ASSERT_LT(end, seven.script.size());
    seven.script.erase(start, end + 1 - start);
    Shader* clear = CreateBuiltShader(seven, CreateObjectFromCode<Shader>());
    Shaders().push_back(clear);
    clear->AwakeOnLoadingThread();
    clear->AwakeAfterLoad(0);
    Shader::LoadDefaultShaders();
    // This rules out the missing-shader case of the earlier test: the shader is found and loaded,
    // so an untouched target comes from its pass count.
    ASSERT_EQ(Shader::GetScreenClearShader(), clear);
    ASSERT_NE(clear->GetRuntimeShader(), nullptr);
    ASSERT_EQ(clear->GetRuntimeShader()->GetActiveSubShader().GetPassCount(), 7);
    for (uint32_t flags : {uint32_t(kGfxClearColor), uint32_t(kGfxClearAll)})
    {
        BeginFrame(ColorRGBAf(0, 0, 1, 1));
        GraphicsHelper::ClearWithQuad(flags, ColorRGBAf(1, 0, 0, 1), nullptr);
        EndFrame();
        EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), (std::array<int, 4>{0, 0, 255, 255})) << "flags " << flags;
    }
    EXPECT_EQ(device->GetProjectionMatrix().m_Data[0], 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(log.ExpectNothing());
}
