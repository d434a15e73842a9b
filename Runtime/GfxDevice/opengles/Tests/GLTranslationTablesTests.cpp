// Engine enums to GL: the per-device record under the capabilities that
// change it, the fixed tables' holes, and the reverse format lookup.
#include <gtest/gtest.h>

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <memory>

#include "Platform/GL/GLContext.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/opengles/GLInterfaceGLES.h"
#include "Runtime/GfxDevice/opengles/GLTranslationTablesGLES.h"
#include "Runtime/Testing/LogCapture.h"

TEST(GLTranslationTables, CapabilitiesAndLevelShapeTheRecord)
{
    GfxDeviceCaps es2;
    // Only the fields that matter are set; the others keep the defaults of GfxDeviceCaps.
    es2.hasSRGB = true;
    es2.has3DTextures = false;
    es2.textureSwizzleMode = 0;
    GLTranslationTablesGLES t;
    t.Fill(es2, 1);
    // A dimension the caps don't offer maps to the marker, a value GL refuses, rather than to a
    // target that would almost work.
    EXPECT_EQ(t.TextureTarget(kTexDim3D), kGLInvalidEnum);
    EXPECT_EQ(t.TextureTarget(kTexDim2D), static_cast<uint32_t>(GL_TEXTURE_2D));
    EXPECT_EQ(t.FramebufferTarget(0), static_cast<uint32_t>(GL_FRAMEBUFFER));
    EXPECT_EQ(t.FormatRow(4).internalFormat, static_cast<uint32_t>(GL_SRGB_ALPHA_EXT));   // level 1, no texture storage
    // ES 2 uploads need the same unsized format as internal and external format, so both columns
    // hold the sRGB extension's token.
    EXPECT_EQ(t.FormatRow(4).externalFormat, static_cast<uint32_t>(GL_SRGB_ALPHA_EXT));
    EXPECT_EQ(t.FormatRow(13).internalFormat, static_cast<uint32_t>(GL_ALPHA));
    // The OES token has another value than the GL_HALF_FLOAT of ES 3, so the two can't stand in
    // for each other.
    EXPECT_EQ(t.FormatRow(19).type, static_cast<uint32_t>(GL_HALF_FLOAT_OES));
    EXPECT_EQ(t.FormatRow(50).internalFormat, static_cast<uint32_t>(GL_ETC1_RGB8_OES));
    EXPECT_EQ(t.FormatRow(31).internalFormat, static_cast<uint32_t>(GL_DEPTH_COMPONENT16));   // no packed, no 24-bit depth
    EXPECT_EQ(t.LabelKind(0), static_cast<uint32_t>(GL_BUFFER_OBJECT_EXT));

    GfxDeviceCaps es3;
    es3.hasSRGB = es3.hasTextureStorage = es3.has3DTextures = es3.has2DArrayTextures = es3.hasPackedDepthStencil = true;
    es3.textureSwizzleMode = 2;
    // Fills the same object again. Entries of the ES 2 record must not show through, as the
    // framebuffer target does by changing from GL_FRAMEBUFFER to GL_DRAW_FRAMEBUFFER.
    t.Fill(es3, 2);
    EXPECT_EQ(t.FramebufferTarget(0), static_cast<uint32_t>(GL_DRAW_FRAMEBUFFER));
    EXPECT_EQ(t.FramebufferTarget(1), static_cast<uint32_t>(GL_READ_FRAMEBUFFER));
    EXPECT_EQ(t.TextureTarget(kTexDim2DArray), static_cast<uint32_t>(GL_TEXTURE_2D_ARRAY));
    // Texture storage accepts sized formats only, so the internal format is now sized while the
    // upload format stays plain GL_RGBA.
    EXPECT_EQ(t.FormatRow(4).internalFormat, static_cast<uint32_t>(GL_SRGB8_ALPHA8));
    EXPECT_EQ(t.FormatRow(4).externalFormat, static_cast<uint32_t>(GL_RGBA));
    EXPECT_EQ(t.FormatRow(13).internalFormat, static_cast<uint32_t>(GL_R8));   // alpha stored as red, read through the swizzle
    EXPECT_EQ(t.FormatRow(13).flags, static_cast<uint32_t>(kFormatImmutableStorage));
    EXPECT_TRUE(t.FormatRow(31).IsDepthStencil());
    // With packed depth-stencil in the caps the row that fell back to GL_DEPTH_COMPONENT16 above
    // becomes a combined format.
    EXPECT_EQ(t.FormatRow(31).internalFormat, static_cast<uint32_t>(GL_DEPTH24_STENCIL8));
    EXPECT_TRUE(t.FormatRow(21).IsFloat());
    EXPECT_TRUE(t.FormatRow(27).IsInteger());
    EXPECT_EQ(t.FormatRow(52).flags, kFormatImmutableStorage | 0x03u);
    // The core token here, not the OES one.
    EXPECT_EQ(t.VertexComponentType(1), static_cast<uint32_t>(GL_HALF_FLOAT));
}

TEST(GLTranslationTables, FormatRowsSRGBVariantsAndHoles)
{
    GLTranslationTablesGLES t;
    t.Fill(GfxDeviceCaps(), 2);
    // `row` is an index into the device's format rows, a numbering of its own: texture format 4 is
    // row 3, or row 4 when sRGB.
    struct Case
    {
        int engineFormat;
        bool sRGB;
        int row;
    };
    // Format 1 gives row 13 even when sRGB is asked for, as that row has no sRGB variant. Format
    // 21 is a hole and 99 lies past the table; both give row 0.
    for (Case c : {Case{4, false, 3}, Case{4, true, 4}, Case{10, true, 35}, Case{1, true, 13}, Case{48, true, 63}, Case{21, false, 0}, Case{99, false, 0}})
        EXPECT_EQ(t.FormatRowForTexture(c.engineFormat, c.sRGB), c.row) << c.engineFormat;
    // Render textures have their own numbering: format 0 as sRGB reaches the same row 4 as texture
    // format 4 did.
    EXPECT_EQ(t.FormatRowForRenderTexture(0, true), 4);
    // A render format without a row gives -1, where the texture lookup above gives 0. Callers
    // can't use one test for both.
    EXPECT_EQ(t.FormatRowForRenderTexture(21, false), -1);
    EXPECT_EQ(t.FormatRowForRenderTexture(23, false), -1);
    // A row without an sRGB counterpart is its own variant, so the result can always be used as a
    // row.
    EXPECT_EQ(GLTranslationTablesGLES::SRGBVariant(12), 12);
    // ES has no quad primitive, so quads have to be turned into something else before a draw.
    EXPECT_EQ(GLTopology(kPrimitiveQuads), kGLInvalidEnum);
    EXPECT_EQ(GLTopology(kPrimitiveLineStrip), static_cast<uint32_t>(GL_LINE_STRIP));
    // Filter 2 blends between mip levels, so it has an answer only when the texture has mipmaps.
    EXPECT_EQ(GLMinFilter(2, false), kGLInvalidEnum);
    EXPECT_EQ(GLMinFilter(2, true), static_cast<uint32_t>(GL_LINEAR_MIPMAP_LINEAR));
    EXPECT_EQ(GLBlendOperation(7), kGLInvalidEnum);   // logical operations
    EXPECT_EQ(GLBlendOperation(21), static_cast<uint32_t>(GL_MULTIPLY_KHR));
    EXPECT_EQ(GLReadBuffer(1), kGLInvalidEnum);
    // Color attachment 7 sits at index 10, three above its own number.
    EXPECT_EQ(GLReadBuffer(10), static_cast<uint32_t>(GL_COLOR_ATTACHMENT7));
    EXPECT_EQ(ShaderStageFromGL(GL_FRAGMENT_SHADER), 4u);
    EXPECT_EQ(ShaderStageFromGL(0x1234), kGLInvalidEnum);
    // The three arguments land in bits that don't overlap, and together they make 0x39.
    EXPECT_EQ(GLVertexAttributePacking(1, 3, 2), 0x01 | 0x08 | 0x30);
    // The fourth component, alpha, reads from red, which is what a texture that stores its alpha
    // in GL_R8 needs.
    EXPECT_EQ(GLSwizzle(7)[3], static_cast<uint32_t>(GL_RED));
    EXPECT_EQ(FormatRowFromGL(GL_RGBA8), 3);
    // An unknown GL format gives the row of GL_RGBA8, so a 3 from this lookup doesn't prove that
    // the format was recognised.
    EXPECT_EQ(FormatRowFromGL(0x1234), 3);
    EXPECT_EQ(FormatRowFromGL(GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR), 73);
    EXPECT_EQ(FormatRowFromGL(GL_DEPTH24_STENCIL8), 31);
}

TEST(GLTranslationTables, BlendAndStencilDescriptions)
{
    GfxBlendState b;
    b.srcBlend = 5;   // source alpha
    b.dstBlend = 10;  // one minus source alpha
    b.blendOp = 3;    // min
    // An operation from the advanced range on alpha, next to a plain one on color.
    b.blendOpAlpha = 21;
    GLBlendStateGLES g = TranslateBlendState(b);
    EXPECT_EQ(g.srcColor, static_cast<uint32_t>(GL_SRC_ALPHA));
    EXPECT_EQ(g.dstColor, static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA));
    // The kind depends on both operations: with color operation 3, alpha operation 21 gives kind 3
    // and alpha operation 0 gives kind 1.
    EXPECT_EQ(g.equationKind, 3);
    b.blendOpAlpha = 0;
    EXPECT_EQ(TranslateBlendState(b).equationKind, 1);
    // The same description is changed step by step, so alpha operation 0 still holds for this
    // check and the next.
    b.blendOp = 22;
    EXPECT_EQ(TranslateBlendState(b).equationKind, 2);
    b.blendOp = 1;
    EXPECT_EQ(TranslateBlendState(b).equationKind, 0);

    GfxStencilState s;
    s.stencilEnable = true;
    // Compare 0 means disabled. The stencil test itself is on, so the compare needs a GL function
    // that lets everything through.
    s.funcFront = 0;
    s.passFront = 2;
    s.funcBack = 6;
    s.zFailBack = 7;
    // Front and back are translated separately; the fields set above differ between the faces, so
    // a mix-up would show.
    const GLStencilStateGLES gs = TranslateStencilState(s);
    EXPECT_TRUE(gs.enabled);
    EXPECT_EQ(gs.funcFront, static_cast<uint32_t>(GL_ALWAYS));   // disabled compares always pass
    EXPECT_EQ(gs.passFront, static_cast<uint32_t>(GL_REPLACE));
    EXPECT_EQ(gs.funcBack, static_cast<uint32_t>(GL_NOTEQUAL));
    EXPECT_EQ(gs.zFailBack, static_cast<uint32_t>(GL_DECR_WRAP));
}

TEST(GLTranslationTablesDriver, TheRealDriverRefusesTheMarkerAndAcceptsTheRows)
{
    if (!pal::IsGLAvailable())
        GTEST_SKIP() << "no OpenGL ES driver";
    std::shared_ptr<pal::GLContext> context = pal::GLContext::Create(pal::kGLApiES3);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(pal::GLContext::SetCurrent(context.get()));
    GetGfxDeviceCaps() = GfxDeviceCaps();
    GLInterfaceGLES gl;
    ::testing::internal::CaptureStdout();
    gl.Init(2);
    ::testing::internal::GetCapturedStdout();
    // Filled during Init from the caps of this driver. The reference points into `gl` and is good
    // only as long as that lives.
    const GLTranslationTablesGLES& t = gl.Tables();
    // Taken from the interface's own table, so the test calls the same functions the interface
    // loaded.
    auto genTextures = gl.Fn<PFNGLGENTEXTURESPROC>(kGL_glGenTextures);
    auto bindTexture = gl.Fn<PFNGLBINDTEXTUREPROC>(kGL_glBindTexture);
    auto texStorage = gl.Fn<PFNGLTEXSTORAGE2DPROC>(kGL_glTexStorage2D);
    auto deleteTextures = gl.Fn<PFNGLDELETETEXTURESPROC>(kGL_glDeleteTextures);
    GLuint texture = 0;
    genTextures(1, &texture);
    // Every uncompressed colour row the caps give this driver allocates without error.
    LogCapture log;
    // Row numbers, not engine formats.
    for (int row : {1, 3, 4, 11, 12, 13, 15, 19, 21, 22, 25, 26, 27})
    {
        // A new texture for each row, because storage made by glTexStorage2D is immutable and
        // can't be given a second format.
        GLuint t2 = 0;
        genTextures(1, &t2);
        bindTexture(GL_TEXTURE_2D, t2);
        texStorage(GL_TEXTURE_2D, 1, t.FormatRow(row).internalFormat, 4, 4);
        // Checked inside the loop with the row in the text, so a refused format is named in the
        // log.
        gl.CheckErrors(("row " + std::to_string(row)).c_str(), __FILE__, __LINE__);
        deleteTextures(1, &t2);
    }
    EXPECT_TRUE(log.ExpectNothing());
    // The marker must be no valid target for a real driver either; otherwise a hole in the tables
    // would pass unnoticed instead of raising an error.
    bindTexture(kGLInvalidEnum, texture);
    gl.CheckErrors(nullptr, __FILE__, __LINE__);
    EXPECT_TRUE(log.ExpectMessages({"GL_INVALID_ENUM: enum argument out of range"}));
    deleteTextures(1, &texture);
    pal::GLContext::SetCurrent(nullptr);
    SetCurrentGLInterface(nullptr);
    GetGfxDeviceCaps() = GfxDeviceCaps();
}
