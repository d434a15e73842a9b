// A frame drawn through the device, captured with CaptureScreenshot, encoded
// as PNG and compared with the golden image with a tolerance (run on llvmpipe
// and again on softpipe). ORVAN_UPDATE_GOLDEN=1 rewrites the golden image.
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/Image/ImageCodecs.h"

using namespace glestest;

namespace
{
    const char kShader[] = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Tint;
varying vec2 uv;
void main() { gl_FragColor = texture2D(_MainTex, uv) * _Tint; }
#endif
)";

    struct Sheet : ShaderPropertyLookup
    {
        float tint[4] = {1, 1, 1, 0.75f};
        TextureID texture = 0;
        Value FindValue(int, int32_t nameID) const override
        {
            Value v;
            if (nameID == ShaderPropertyName::FromName("_Tint"))
            {
                v.data = tint;
                v.count = 1;
                v.source = kPropertyFromSheet;
            }
            return v;
        }
        Texture FindTexture(int32_t, int) const override
        {
            Texture t;
            t.textureID = texture;
            t.source = kPropertyFromSheet;
            return t;
        }
        Value FindBuffer(int32_t) const override { return Value(); }
    };

    void Append(void* out, const void* bytes, size_t size)
    {
        auto* v = static_cast<std::string*>(out);
        v->append(static_cast<const char*>(bytes), size);
    }
    struct Reader
    {
        const std::string* data;
        size_t at = 0;
    };
    size_t Read(void* user, void* buffer, size_t size)
    {
        Reader* r = static_cast<Reader*>(user);
        const size_t n = std::min(size, r->data->size() - r->at);
        std::memcpy(buffer, r->data->data() + r->at, n);
        r->at += n;
        return n;
    }
    // RGBA, bottom row first (GL's order); empty on failure.
    std::vector<uint8_t> DecodePNG(const std::string& png, int& w, int& h)
    {
        Reader r{&png};
        PngDecoder decoder;
        if (!decoder.Open(&Read, &r))
            return {};
        w = decoder.GetWidth();
        h = decoder.GetHeight();
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        if (!decoder.Decode(pixels.data(), w * 4, kImageDecodeBottomUp, 4))
            return {};
        return pixels;
    }
}

TEST_F(GLESDeviceTest, ACapturedFrameMatchesTheGoldenImage)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    GpuProgramParameters params;
    ChannelAssignments channels;
    GpuProgramCreationOutput output{&channels, &params, "golden"};
    GlslGpuProgramGLES program(d.State(), kShader, &output);
    ASSERT_TRUE(program.IsSupported());

    // A bilinear 2x2 texture on a rotated, half-size quad, alpha-blended over a clear colour.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Sheet sheet;
    sheet.texture = CreateNewTextureID();
    d.UploadTexture2D(sheet.texture, kTexDim2D, texels, sizeof(texels), 2, 2, 4, 1, 0, 0);
    d.SetTextureParams(sheet.texture, kTexDim2D, 1, 1, 1, 0.0f, false, 0);
    const float vertices[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1, -1, 1, 0, 0, 1};
    const uint16_t indices[] = {0, 2, 1, 0, 3, 2};
    VertexBuffer* vb = d.CreateVertexBuffer();
    IndexBuffer* ib = d.CreateIndexBuffer();
    d.UpdateBuffer(vb, GfxBuffer::kStatic, 0, sizeof(vertices), vertices, 0);
    d.UpdateBuffer(ib, GfxBuffer::kStatic, 0, sizeof(indices), indices, 0);
    ChannelLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelTexCoord0] = {0, 12, kChannelFormatFloat, 2};
    VertexStreamSource stream{vb, 20};
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    std::vector<uint8_t> buffer;
    params.PrepareValues(sheet, buffer);
    GpuProgram* programs[kShaderStageCount] = {&program};
    const GpuProgramParameters* paramSets[kShaderStageCount] = {&params};
    const uint8_t* buffers[kShaderStageCount] = {buffer.data()};

    Matrix4x4f world = Matrix4x4f::identity;
    const float a = 0.5f, c = std::cos(a) * 0.6f, s = std::sin(a) * 0.6f;
    float* m = world.GetPtr();
    m[0] = c, m[1] = s, m[4] = -s, m[5] = c;
    d.SetViewMatrix(Matrix4x4f::identity);   // (resets the world matrix)
    d.SetProjectionMatrix(Matrix4x4f::identity);
    d.SetWorldMatrix(world);
    d.BeginFrame();
    d.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.2f, 0.3f, 1), 1.0f, 0);
    GfxBlendState alpha;
    alpha.srcBlend = 5;
    alpha.dstBlend = 10;
    d.SetBlendState(d.CreateBlendState(alpha));
    d.SetShadersThreadable(programs, paramSets, buffers);
    d.DrawBuffers(ib, &stream, 1, &range, 1, d.GetVertexDeclaration(layout), channels);

    std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight * 4);
    ASSERT_TRUE(d.CaptureScreenshot(0, 0, kWidth, kHeight, frame.data()));
    std::string png;
    ASSERT_TRUE(EncodePNG(frame.data(), kWidth, kHeight, kWidth * 4, 4, &png, &Append));

    // Worked out by hand, independently of the golden file: at chosen pixels, the
    // texture coordinate of the pixel centre (the quad's transform inverted), the
    // bilinear, clamped sample of the 2x2 texels, times the tint, blended with
    // source alpha over the clear colour; alpha is the source's (blend ONE, ZERO).
    const auto expectedAt = [&](int px, int py) {
        const double x = (px + 0.5) / kWidth * 2 - 1, y = (py + 0.5) / kHeight * 2 - 1;
        const double det = double(c) * c + double(s) * s;
        const double u = ((c * x + s * y) / det + 1) / 2, v = ((-s * x + c * y) / det + 1) / 2;
        std::array<double, 4> out = {0.1 * 255, 0.2 * 255, 0.3 * 255, 255};
        if (u < 0 || u > 1 || v < 0 || v > 1)
            return out;
        const double wu = std::clamp(u * 2 - 0.5, 0.0, 1.0), wv = std::clamp(v * 2 - 0.5, 0.0, 1.0);
        std::array<double, 4> src;
        for (int k = 0; k < 4; ++k)
        {
            const double row0 = texels[k] * (1 - wu) + texels[4 + k] * wu, row1 = texels[8 + k] * (1 - wu) + texels[12 + k] * wu;
            src[k] = (row0 * (1 - wv) + row1 * wv) * sheet.tint[k];
        }
        const double alpha = src[3] / 255;
        for (int k = 0; k < 3; ++k)
            out[k] = src[k] * alpha + out[k] * (1 - alpha);
        out[3] = src[3];
        return out;
    };
    // The pixel nearest to a point of the quad (local coordinates -1..1).
    const auto pixelOf = [&](double lx, double ly) {
        const double x = c * lx - s * ly, y = s * lx + c * ly;
        return std::pair<int, int>{int((x + 1) / 2 * kWidth), int((y + 1) / 2 * kHeight)};
    };
    // The four texel centres, the middle, and a pixel beyond the quad; the first
    // are nearly the texels themselves: red over the clear colour is about (198, 13, 19, 191).
    const std::pair<int, int> chosen[] = {pixelOf(-0.5, -0.5), pixelOf(0.5, -0.5), pixelOf(-0.5, 0.5), pixelOf(0.5, 0.5), pixelOf(0, 0), {2, kHeight - 3}};
    for (const auto& [px, py] : chosen)
    {
        const std::array<int, 4> got = Pixel(px, py);
        const std::array<double, 4> want = expectedAt(px, py);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], want[k], 3) << "pixel (" << px << ", " << py << ") channel " << k;
    }
    const std::array<double, 4> red = expectedAt(pixelOf(-0.5, -0.5).first, pixelOf(-0.5, -0.5).second);
    EXPECT_NEAR(red[0], 198, 8);
    EXPECT_NEAR(red[1], 13, 8);
    EXPECT_NEAR(red[3], 191, 1);

    const std::string path = ORVAN_GLES_TEST_DATA "/golden_quad.png";
    // A new golden image only from a frame that passed the independent checks.
    if (const char* update = std::getenv("ORVAN_UPDATE_GOLDEN"); update && std::string(update) == "1" && !HasFailure())
        std::ofstream(path, std::ios::binary) << png;
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.good()) << path;
    const std::string golden((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int gw = 0, gh = 0, fw = 0, fh = 0;
    const std::vector<uint8_t> expected = DecodePNG(golden, gw, gh);
    const std::vector<uint8_t> written = DecodePNG(png, fw, fh);
    ASSERT_EQ(gw, kWidth);
    ASSERT_EQ(gh, kHeight);
    // The PNG holds exactly what was read back (rows upright).
    ASSERT_EQ(written, frame);
    // Rasterisers may differ at edges and in filtering: a small per-channel tolerance, and a few edge pixels beyond it.
    int off = 0, worst = 0;
    for (size_t i = 0; i < frame.size(); i += 4)
    {
        int d4 = 0;
        for (int k = 0; k < 4; ++k)
            d4 = std::max(d4, std::abs(int(frame[i + k]) - int(expected[i + k])));
        worst = std::max(worst, d4);
        if (d4 > 6)
            ++off;
    }
    EXPECT_LE(off, kWidth * kHeight / 100) << "pixels beyond the tolerance (worst difference " << worst << ")";
    // And the picture is what it should be: the clear colour in a corner, the blended quad in the middle.
    const std::array<int, 4> corner = Pixel(0, 0), clear = {26, 51, 77, 255};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(corner[k], clear[k], 1);
    EXPECT_GT(Pixel(kWidth / 2, kHeight / 2)[0], 100);

    d.DeleteBuffer(vb);
    d.DeleteBuffer(ib);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
