/*
 * Turns the engine's small integer indices for formats, blend, stencil, filter and other state
 * into GL enums, and a few GL enums back into indices. Fill writes the tables that depend on the
 * device's caps and GL level, so it has to run before the members it sets are read; the free
 * functions use constant tables and need no setup. Texture formats take two steps: an engine
 * format gives a row number, moved to its sRGB partner on request, and the row holds the GL names,
 * flags, swizzle and size. An index outside a table mostly yields kGLInvalidEnum, while some
 * functions fall back to a usable default instead.
 */
#include "Runtime/GfxDevice/opengles/GLTranslationTablesGLES.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include "Runtime/GfxDevice/GfxDeviceCaps.h"

// Desktop names the ES headers lack.
#ifndef GL_COLOR_LOGIC_OP
#define GL_COLOR_LOGIC_OP 0x0BF2
#endif
#ifndef GL_DEPTH_CLAMP
// These names let the tables below build against ES headers. Having an entry for a name does not
// mean that an ES driver accepts it.
#define GL_DEPTH_CLAMP 0x864F
#endif
#ifndef GL_FRAMEBUFFER_SRGB
#define GL_FRAMEBUFFER_SRGB 0x8DB9
#endif
#ifndef GL_LINE_SMOOTH
#define GL_LINE_SMOOTH 0x0B20
#endif
#ifndef GL_MULTISAMPLE
#define GL_MULTISAMPLE 0x809D
#endif
#ifndef GL_POLYGON_OFFSET_LINE
#define GL_POLYGON_OFFSET_LINE 0x2A02
#endif
#ifndef GL_POLYGON_OFFSET_POINT
#define GL_POLYGON_OFFSET_POINT 0x2A01
#endif
#ifndef GL_POLYGON_SMOOTH
#define GL_POLYGON_SMOOTH 0x0B41
#endif
#ifndef GL_PRIMITIVE_RESTART
#define GL_PRIMITIVE_RESTART 0x8F9D
#endif
#ifndef GL_SAMPLE_ALPHA_TO_ONE
#define GL_SAMPLE_ALPHA_TO_ONE 0x809F
#endif
#ifndef GL_TEXTURE_CUBE_MAP_SEAMLESS
#define GL_TEXTURE_CUBE_MAP_SEAMLESS 0x884F
#endif
#ifndef GL_PROGRAM_POINT_SIZE
#define GL_PROGRAM_POINT_SIZE 0x8642
#endif
#ifndef GL_PARAMETER_BUFFER_ARB
#define GL_PARAMETER_BUFFER_ARB 0x80EE
#endif
#ifndef GL_QUERY_BUFFER
#define GL_QUERY_BUFFER 0x9192
#endif
#ifndef GL_ALPHA16
#define GL_ALPHA16 0x803E
#endif

namespace
{
    // Indexed by engine texture format; the values are rows of m_Formats. Only the linear row of
    // an sRGB pair is listed, as SRGBVariant derives the other. Row 0 marks a format with no GL
    // equivalent. Formats 48 to 53 and 54 to 59 share the ASTC rows 62, 64 ... 72.
    const int kTextureFormatRows[kEngineTextureFormatCount] = {
        0,  13, 18, 1,  3,  9,  25, 15, 5,  14, 34, 36, 38, 17, 7,  19, 20, 21, 22, 23, 25, 0,  0,  24, 0,  0,  0,  0,  0,  0,  40,
        44, 42, 46, 50, 48, 49, 0,  0,  0,  0,  58, 59, 60, 61, 52, 54, 56, 62, 64, 66, 68, 70, 72, 62, 64, 66, 68, 70, 72, 0,  0};
    // Same row numbers, indexed by render texture format. Here -1 appears as an entry too, so a
    // negative result can come from a format that is in range.
    const int kRenderTextureFormatRows[kEngineRenderTextureFormatCount] = {3,  0,  21, 0,  15, 17, 16, 0,  11, 0,  0, 25,
                                                                           23, 20, 22, 19, 12, 29, 28, 27, 7,  -1, 26};
    // The order is the engine's buffer target index, which callers pass as a plain number, so
    // entries can't be moved. The four targets with numbered binding points in GL come last, at 10
    // to 13.
    const uint32_t kBufferTargets[kGLBufferTargetCount] = {
        GL_ELEMENT_ARRAY_BUFFER, GL_ARRAY_BUFFER,          GL_COPY_WRITE_BUFFER,    GL_COPY_READ_BUFFER,         GL_PIXEL_PACK_BUFFER,
        GL_PIXEL_UNPACK_BUFFER,  GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER, GL_PARAMETER_BUFFER_ARB,     GL_QUERY_BUFFER,
        GL_UNIFORM_BUFFER,       GL_TRANSFORM_FEEDBACK_BUFFER, GL_SHADER_STORAGE_BUFFER, GL_ATOMIC_COUNTER_BUFFER};

    // Bounds-checked lookup shared by the tables. N is deduced from the array, so adding an entry
    // widens the accepted range by itself. Negative indices are rejected before the cast to
    // size_t.
    template <size_t N>
    uint32_t At(const uint32_t (&table)[N], int i)
    {
        return i >= 0 && static_cast<size_t>(i) < N ? table[i] : kGLInvalidEnum;
    }
}

// Rebuilds every table held in the object from the caps and the level. Level 1 takes the ES 2
// names (OES half float, ETC1), and 6 to 13 count as desktop core. The caps must be final by now,
// since they are read once here and later changes have no effect on the tables.
void GLTranslationTablesGLES::Fill(const GfxDeviceCaps& caps, int level)
{
    const bool es3OrCore = (level >= 2 && level <= 4) || (level >= 6 && level <= 13);
    // Separate draw and read framebuffer targets come with ES 3, desktop core or a blit extension.
    // Without them both members hold GL_FRAMEBUFFER, so binding either one changes both.
    const bool separate = es3OrCore || caps.hasBlitFramebuffer;
    m_DrawTarget = separate ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_ReadTarget = separate ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_TextureTargets[0] = GL_TEXTURE_2D;
    // A dimension the device lacks gets kGLInvalidEnum rather than a target the driver would
    // reject.
    m_TextureTargets[1] = caps.has3DTextures ? GL_TEXTURE_3D : kGLInvalidEnum;
    m_TextureTargets[2] = GL_TEXTURE_CUBE_MAP;
    m_TextureTargets[3] = caps.has2DArrayTextures ? GL_TEXTURE_2D_ARRAY : kGLInvalidEnum;

    // S is added to a row's flags to mark it for immutable storage, and is 0 when the device has
    // no texture storage. D, E and C below are its compressed variants: D drops the storage flag
    // on Vivante, and E drops it under the ETC workaround, so those formats alone lose immutable
    // storage.
    const uint32_t S = caps.hasTextureStorage ? uint32_t(kFormatImmutableStorage) : 0u;
    // Immutable storage accepts only sized internal formats, while plain ES 2 uploads want an
    // unsized one equal to the external format. Unsized names are therefore chosen only at level 1
    // without texture storage.
    const bool sized = level != 1 || caps.hasTextureStorage;
    const bool core = level >= 6 && level <= 13;
    // The OES token has a different value from the core GL_HALF_FLOAT, so the two can't be
    // swapped. It serves the half float formats and vertex type 1.
    const uint32_t half = level == 1 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    const uint32_t D = caps.isVivante ? uint32_t(kFormatCompressed) : (S | kFormatCompressed);
    const uint32_t E = caps.etcStorageWorkaround ? 0x03u : (S | 0x03u);
    const uint32_t C = S | kFormatCompressed;
    const uint32_t stencil = caps.hasStencil ? uint32_t(kFormatStencil) : 0u;
    const int bgra = caps.textureSwizzleMode;
    // Fills one row in the order internal format, external format, type, flags, swizzle, bytes.
    // The swizzle is an index into GLSwizzle. Bytes are per pixel in the plain colour rows (RGBA8
    // 4, RGBA16F 8) and per 4x4 block for S3TC (DXT1 8, DXT5 16).
    auto row = [&](int i, uint32_t internal, uint32_t external, uint32_t type, uint32_t flags, uint32_t swizzle, uint32_t bytes) {
        m_Formats[i] = {internal, external, type, flags, swizzle, bytes};
    };
    // Without sRGB support these rows fall back to the linear format, so the row stays usable but
    // sampling no longer decodes. With the unsized ES 2 names the external format has to be the
    // sRGB one as well, because both must match there.
    const uint32_t srgb8 = caps.hasSRGB ? (sized ? GL_SRGB8 : GL_SRGB_EXT) : (sized ? GL_RGB8 : GL_RGB);
    const uint32_t srgb8External = caps.hasSRGB && !sized ? GL_SRGB_EXT : GL_RGB;
    const uint32_t srgba8 = caps.hasSRGB ? (sized ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT) : (sized ? GL_RGBA8 : GL_RGBA);
    const uint32_t srgba8External = caps.hasSRGB && !sized ? GL_SRGB_ALPHA_EXT : GL_RGBA;
    // In swizzle mode 1 the pixels are handed over as BGRA. Desktop core still stores them as
    // RGBA8, since BGRA is only an external order there, whereas ES needs a BGRA internal format,
    // sized if texture storage is used. In other modes the bytes are declared as RGBA.
    const uint32_t bgraInternal = bgra == 1 ? (core ? GL_RGBA8 : (caps.hasTextureStorage ? GL_BGRA8_EXT : GL_BGRA_EXT)) : (sized ? GL_RGBA8 : GL_RGBA);
    const uint32_t bgraExternal = bgra == 1 ? GL_BGRA_EXT : GL_RGBA;

    // The empty row, which unmapped texture formats and out-of-range indices lead to.
    m_Formats[0] = FormatDescGLES();
    row(1, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, S, 3, 3);
    row(2, srgb8, srgb8External, GL_UNSIGNED_BYTE, S, 3, 3);
    row(3, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 4, 4);
    row(4, srgba8, srgba8External, GL_UNSIGNED_BYTE, S, 4, 4);
    row(5, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, S, 5, 3);
    row(6, srgb8, srgb8External, GL_UNSIGNED_BYTE, S, 5, 3);
    row(7, bgraInternal, bgraExternal, GL_UNSIGNED_BYTE, S, 6, 4);
    row(8, srgba8, bgraExternal, GL_UNSIGNED_BYTE, S, 6, 4);
    row(9, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 8, 4);
    row(10, sized ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT, GL_RGBA, GL_UNSIGNED_BYTE, S, 8, 4);
    row(11, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, S, 4, 4);
    row(12, GL_R8, GL_RED, GL_UNSIGNED_BYTE, S, 1, 1);
    // In swizzle mode 2 the alpha byte lives in the red channel of an R8 texture, and swizzle 7
    // returns it as alpha with zero colour.
    row(13, bgra == 2 ? GL_R8 : GL_ALPHA, bgra == 2 ? GL_RED : GL_ALPHA, GL_UNSIGNED_BYTE,
        (level != 1 && caps.hasTextureStorage && bgra != 0) ? uint32_t(kFormatImmutableStorage) : 0u, 7, 1);
    row(14, GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, S, 7, 2);
    row(15, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, S, 3, 2);
    row(16, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, S, 4, 2);
    row(17, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S, 4, 2);
    row(18, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S, 6, 2);
    row(19, GL_R16F, GL_RED, half, S | kFormatFloat16, 1, 2);
    row(20, GL_RG16F, GL_RG, half, S | kFormatFloat16, 2, 4);
    row(21, GL_RGBA16F, GL_RGBA, half, S | kFormatFloat16, 4, 8);
    row(22, GL_R32F, GL_RED, GL_FLOAT, S | kFormatFloat32, 1, 4);
    row(23, GL_RG32F, GL_RG, GL_FLOAT, S | kFormatFloat32, 2, 8);
    row(24, GL_RGB32F, GL_RGB, GL_FLOAT, S | kFormatFloat32, 3, 12);
    row(25, GL_RGBA32F, GL_RGBA, GL_FLOAT, S | kFormatFloat32, 4, 16);
    row(26, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, S, 3, 4);
    // Integer formats need the _INTEGER external names; GL rejects an upload that pairs them with
    // GL_RED or GL_RGBA.
    row(27, GL_R32I, GL_RED_INTEGER, GL_INT, S | kFormatInteger, 1, 4);
    row(28, GL_RG32I, GL_RG_INTEGER, GL_INT, S | kFormatInteger, 2, 8);
    row(29, GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, S | kFormatInteger, 4, 16);
    // Serves row 30 and is also the last resort for row 31.
    const uint32_t depth16 = caps.hasNVDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
    row(30, depth16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, S | kFormatDepth, 4, 2);
    // Depth with stencil degrades in steps: packed 24/8, then 24-bit depth alone, then 16-bit
    // depth. The external format and type change along with the internal one. The stencil flag
    // follows caps.hasStencil in each case, so it does not tell whether this row's format itself
    // contains stencil bits.
    if (caps.hasPackedDepthStencil)
        row(31, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, S | kFormatDepth | stencil, 4, 3);
    else
        row(31, caps.hasDepth24 ? GL_DEPTH_COMPONENT24 : depth16, GL_DEPTH_COMPONENT, caps.hasDepth24 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
            S | kFormatDepth | stencil, 4, 3);
    row(32, GL_STENCIL_INDEX8, 0, 0, S | stencil, 4, 1);
    row(33, 0x8ED1, 0, 0, S, 4, 0);
    const bool srgbS3TC = caps.hasSRGBCompressed;
    // Compressed rows leave external format and type at 0, as a compressed upload names only the
    // internal format. From here to row 47 each even row is linear and the next one its sRGB
    // partner, which becomes the linear name again if the device lacks the sRGB form.
    row(34, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, D, 3, 8);
    row(35, srgbS3TC ? GL_COMPRESSED_SRGB_S3TC_DXT1_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, D, 3, 8);
    row(36, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, D, 4, 16);
    row(37, srgbS3TC ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, D, 4, 16);
    row(38, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, D, 4, 16);
    row(39, srgbS3TC ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, D, 4, 16);
    const bool srgbPVRTC = caps.hasPVRTCsRGB;
    row(40, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, C, 3, 32);
    row(41, srgbPVRTC ? GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT : GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, C, 3, 32);
    row(42, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, C, 3, 32);
    row(43, srgbPVRTC ? GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT : GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, C, 3, 32);
    row(44, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, C, 4, 32);
    row(45, srgbPVRTC ? GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT : GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, C, 4, 32);
    row(46, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, C, 4, 32);
    row(47, srgbPVRTC ? GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT : GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, C, 4, 32);
    row(48, GL_ATC_RGB_AMD, 0, 0, C, 3, 8);
    row(49, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, C, 4, 16);
    // ETC2 decoders also read ETC1 data, so the same texture data works under either name. ETC1
    // has no sRGB form, hence level 1 uses the one name for both rows.
    row(50, level == 1 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_RGB8_ETC2, 0, 0, E, 3, 16);
    row(51, level == 1 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_SRGB8_ETC2, 0, 0, E, 3, 16);
    row(52, GL_COMPRESSED_RGB8_ETC2, 0, 0, E, 3, 8);
    row(53, GL_COMPRESSED_SRGB8_ETC2, 0, 0, E, 3, 8);
    row(54, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, E, 4, 8);
    row(55, GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, E, 4, 8);
    row(56, GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, E, 4, 16);
    row(57, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, E, 4, 16);
    row(58, GL_COMPRESSED_R11_EAC, 0, 0, E, 1, 8);
    row(59, GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, E, 1, 8);
    row(60, GL_COMPRESSED_RG11_EAC, 0, 0, E, 2, 16);
    row(61, GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, E, 2, 16);
    // Linear and sRGB alternate, so entry i lands in row 62 + i: i = 3 is sRGB 5x5 in row 65. An
    // ASTC block takes 16 bytes whatever its footprint. FormatRowFromGL repeats this list and must
    // keep the same order.
    const uint32_t astc[12] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR,   GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                               GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR,   GL_COMPRESSED_RGBA_ASTC_6x6_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR,
                               GL_COMPRESSED_RGBA_ASTC_8x8_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR,   GL_COMPRESSED_RGBA_ASTC_10x10_KHR,
                               GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR};
    for (int i = 0; i < 12; ++i)
        row(62 + i, astc[i], 0, 0, C, 4, 16);

    // The index is the component type that GLVertexAttributePacking also takes, so both lists have
    // to agree.
    m_VertexTypes[0] = GL_FLOAT;
    m_VertexTypes[1] = half;
    m_VertexTypes[2] = GL_UNSIGNED_BYTE;
    m_VertexTypes[3] = GL_BYTE;
    m_VertexTypes[4] = GL_UNSIGNED_INT;

    // KHR_debug and EXT_debug_label name these six object kinds with different enums, so the set
    // must match the extension whose label call is used. The five kinds at 6 to 10 have the same
    // enum in both.
    const uint32_t khr[6] = {GL_BUFFER, GL_SHADER, GL_PROGRAM, GL_VERTEX_ARRAY, GL_QUERY, GL_PROGRAM_PIPELINE};
    const uint32_t extKinds[6] = {GL_BUFFER_OBJECT_EXT, GL_SHADER_OBJECT_EXT, GL_PROGRAM_OBJECT_EXT, GL_VERTEX_ARRAY_OBJECT_EXT, GL_QUERY_OBJECT_EXT,
                                  GL_PROGRAM_PIPELINE_OBJECT_EXT};
    for (int i = 0; i < 6; ++i)
        m_LabelKinds[i] = caps.hasKHRDebug ? khr[i] : extKinds[i];
    const uint32_t rest[5] = {GL_TRANSFORM_FEEDBACK, GL_SAMPLER, GL_TEXTURE, GL_RENDERBUFFER, GL_FRAMEBUFFER};
    for (int i = 0; i < 5; ++i)
        m_LabelKinds[6 + i] = rest[i];
}

// Moves a linear row to its sRGB partner. An sRGB row stays where it is, so applying this twice is
// harmless, and a row without a partner comes back unchanged: 3 gives 4, 4 gives 4, 25 gives 25.
int GLTranslationTablesGLES::SRGBVariant(int row)
{
    // Pairs (linear, sRGB): 1-2 ... 9-10, then 34-35 ... 46-47, 50-51 ... 56-57, 62-63 ... 72-73.
    if (row >= 1 && row <= 10)
        return row % 2 == 1 ? row + 1 : row;
    // Parity is reversed here: the linear row is even, so 34 gives 35. The gaps matter, because
    // 48/49 are two ATC formats and 58 to 61 are signed and unsigned EAC; including them would
    // turn 48 into a format with a different block size.
    if ((row >= 34 && row <= 47) || (row >= 50 && row <= 57) || (row >= 62 && row <= 73))
        return row % 2 == 0 ? row + 1 : row;
    return row;
}

// Out-of-range and unmapped formats both end in row 0, which is a valid index into m_Formats. For
// example format 4 maps to row 3, and to row 4 with sRGB set.
int GLTranslationTablesGLES::FormatRowForTexture(int textureFormat, bool sRGB) const
{
    if (textureFormat < 0 || textureFormat >= kEngineTextureFormatCount)
        return 0;
    const int row = kTextureFormatRows[textureFormat];
    return sRGB ? SRGBVariant(row) : row;
}

// Unlike the texture version this reports an out-of-range format as -1, so the result must be
// checked before it indexes m_Formats. Some entries are 0, the empty row, which is a second way of
// having no format. Format 0 gives row 3, or 4 with sRGB; format 2 gives 21 either way, as half
// float has no sRGB partner.
int GLTranslationTablesGLES::FormatRowForRenderTexture(int renderTextureFormat, bool sRGB) const
{
    if (renderTextureFormat < 0 || renderTextureFormat >= kEngineRenderTextureFormatCount)
        return -1;
    const int row = kRenderTextureFormatRows[renderTextureFormat];
    return sRGB && row >= 0 ? SRGBVariant(row) : row;
}

uint32_t GLTranslationTablesGLES::BufferTarget(int index) const { return At(kBufferTargets, index); }

// Both ends of the table are GL_ALWAYS, so a zeroed state passes every comparison.
uint32_t GLCompareFunction(int i)
{
    static const uint32_t t[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return At(t, i);
}

uint32_t GLStencilOperation(int i)
{
    static const uint32_t t[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return At(t, i);
}

// One numbering serves source and destination, colour and alpha alike.
uint32_t GLBlendFactor(int i)
{
    static const uint32_t t[] = {GL_ZERO,      GL_ONE,           GL_DST_COLOR,           GL_SRC_COLOR,          GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
                                 GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};
    return At(t, i);
}

uint32_t GLBlendOperation(int i)
{
    // Entries 0 to 4 are the core equations and 21 to 35 those of KHR_blend_equation_advanced; 5
    // to 20 have no GL counterpart here. TranslateBlendState tests for 3, 4 and 21 to 35 by
    // number, so moving an entry means changing it too.
    static const uint32_t t[36] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX,
                                   kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum,
                                   kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum,
                                   kGLInvalidEnum, kGLInvalidEnum, GL_MULTIPLY_KHR, GL_SCREEN_KHR, GL_OVERLAY_KHR, GL_DARKEN_KHR, GL_LIGHTEN_KHR,
                                   GL_COLORDODGE_KHR, GL_COLORBURN_KHR, GL_HARDLIGHT_KHR, GL_SOFTLIGHT_KHR, GL_DIFFERENCE_KHR, GL_EXCLUSION_KHR,
                                   GL_HSL_HUE_KHR, GL_HSL_SATURATION_KHR, GL_HSL_COLOR_KHR, GL_HSL_LUMINOSITY_KHR};
    return At(t, i);
}

// ShaderStageFromGL searches this table for the reverse direction, so the order is defined only
// here.
uint32_t GLShaderStage(int i)
{
    static const uint32_t t[] = {GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER, GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER,
                                 GL_COMPUTE_SHADER};
    return At(t, i);
}

// Returns an empty string, not null, for an unknown stage, so the result can go straight into a
// message. The limit of 6 is written by hand and must follow the table's length.
const char* GLShaderStageName(int i)
{
    static const char* const t[] = {"vertex shader", "tessellation control shader", "tessellation evaluation shader", "geometry evaluation shader",
                                    "fragment evaluation shader", "compute evaluation shader"};
    return i >= 0 && i < 6 ? t[i] : "";
}

uint32_t GLTopology(GfxPrimitiveType topology)
{
    // Entry 2 keeps its place so that the later topologies line up with the enum; GL ES has no
    // primitive for it.
    static const uint32_t t[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, kGLInvalidEnum, GL_LINES, GL_LINE_STRIP, GL_POINTS};
    return At(t, topology);
}

// Colour attachment n sits at index n + 3, so index 5 is attachment 2; anything past attachment 7
// is invalid.
uint32_t GLReadBuffer(int i)
{
    static const uint32_t t[] = {GL_NONE, kGLInvalidEnum, GL_BACK, GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,
                                 GL_COLOR_ATTACHMENT3, GL_COLOR_ATTACHMENT4, GL_COLOR_ATTACHMENT5, GL_COLOR_ATTACHMENT6, GL_COLOR_ATTACHMENT7};
    return At(t, i);
}

// The two cases are kept apart because a mipmap filter on a texture without mips makes it
// incomplete. Filter 2 blends between mip levels and so gives kGLInvalidEnum without them.
uint32_t GLMinFilter(int filter, bool hasMips)
{
    static const uint32_t noMips[] = {GL_NEAREST, GL_LINEAR, kGLInvalidEnum};
    static const uint32_t mips[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
    return hasMips ? At(mips, filter) : At(noMips, filter);
}

// Magnification never uses mips, so filter 2 falls back to plain linear instead of being invalid
// as in GLMinFilter.
uint32_t GLMagFilter(int filter)
{
    static const uint32_t t[] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
    return At(t, filter);
}

uint32_t GLWrapMode(int mode)
{
    static const uint32_t t[] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
    return At(t, mode);
}

uint32_t GLBlitMask(int i)
{
    static const uint32_t t[] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
    return At(t, i);
}

// The positions are those of GLCapabilityIndex in the state cache: scissor test is 23, stencil
// test 24. The cache also uses the index as a bit number in a 64-bit mask, so the table can't grow
// past 64 entries.
uint32_t GLCapability(int i)
{
    static const uint32_t t[kGLCapabilityCount] = {
        GL_BLEND,           GL_COLOR_LOGIC_OP,           GL_CULL_FACE,           GL_DEBUG_OUTPUT,       GL_DEBUG_OUTPUT_SYNCHRONOUS, GL_DEPTH_CLAMP,
        GL_DEPTH_TEST,      GL_DITHER,                   GL_FRAMEBUFFER_SRGB,    GL_LINE_SMOOTH,        GL_MULTISAMPLE,              GL_POLYGON_OFFSET_FILL,
        GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT, GL_POLYGON_SMOOTH,      GL_PRIMITIVE_RESTART,  GL_PRIMITIVE_RESTART_FIXED_INDEX,
        GL_RASTERIZER_DISCARD,  GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_ALPHA_TO_ONE, GL_SAMPLE_COVERAGE, GL_SAMPLE_SHADING, GL_SAMPLE_MASK,
        GL_SCISSOR_TEST,    GL_STENCIL_TEST,             GL_TEXTURE_CUBE_MAP_SEAMLESS, GL_PROGRAM_POINT_SIZE};
    return At(t, i);
}

// Each entry is a single bit, so several barriers can be combined with OR into one call.
uint32_t GLMemoryBarrierBit(int i)
{
    static const uint32_t t[] = {GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT,  GL_UNIFORM_BARRIER_BIT,
                                 GL_TEXTURE_FETCH_BARRIER_BIT,      GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
                                 GL_PIXEL_BUFFER_BARRIER_BIT,       GL_TEXTURE_UPDATE_BARRIER_BIT, GL_BUFFER_UPDATE_BARRIER_BIT,
                                 GL_FRAMEBUFFER_BARRIER_BIT,        GL_TRANSFORM_FEEDBACK_BARRIER_BIT, GL_ATOMIC_COUNTER_BARRIER_BIT,
                                 GL_SHADER_STORAGE_BARRIER_BIT};
    return At(t, i);
}

uint32_t GLSRGBDecode(int i)
{
    static const uint32_t t[] = {GL_DECODE_EXT, GL_SKIP_DECODE_EXT};
    return At(t, i);
}

// Gives the sources for the red, green, blue and alpha a shader reads. Rows 1 to 3 fill missing
// colour with zero and alpha with one, while 5 and 6 exchange red and blue. An index out of range
// gets row 4, the identity, so the pointer is never null; it refers to static data and needs no
// freeing.
const uint32_t* GLSwizzle(int i)
{
    static const uint32_t t[9][4] = {{GL_ZERO, GL_ZERO, GL_ZERO, GL_ONE}, {GL_RED, GL_ZERO, GL_ZERO, GL_ONE},  {GL_RED, GL_GREEN, GL_ZERO, GL_ONE},
                                     {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, {GL_BLUE, GL_GREEN, GL_RED, GL_ONE},
                                     {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}, {GL_ALPHA, GL_RED, GL_GREEN, GL_BLUE}};
    return t[i >= 0 && i < 9 ? i : 4];
}

// Packs a vertex attribute's layout into one byte: kind in bits 0 and 1, component count minus one
// in bits 2 and 3, type from bit 4 up. Four normalised unsigned bytes (kind 1, count 4, type 2)
// give 0x01 | 0x0C | 0x30 = 0x3D. Values out of range are packed as float kind, one component or
// type 0, so they look the same as those valid inputs.
uint8_t GLVertexAttributePacking(int kind, int componentCount, int componentType)
{
    // The type codes are not in index order: unsigned byte (2) is 0x30 and signed byte (3) is
    // 0x20.
    static const uint8_t types[5] = {0x00, 0x10, 0x30, 0x20, 0x40};
    const int k = kind >= 0 && kind <= 2 ? kind : 0;
    const int count = componentCount >= 1 && componentCount <= 4 ? (componentCount - 1) * 4 : 0;
    const uint8_t type = componentType >= 0 && componentType < 5 ? types[componentType] : 0;
    return static_cast<uint8_t>(k | count | type);
}

// Returns kGLInvalidEnum for an unknown type, so check the result before using it as an index.
uint32_t ShaderStageFromGL(uint32_t glShaderType)
{
    for (int i = 0; i < 6; ++i)
        if (GLShaderStage(i) == glShaderType)
            return static_cast<uint32_t>(i);
    return kGLInvalidEnum;
}

// Finds a row for a GL internal format, independent of what Fill chose. The mapping loses detail:
// GL_RGB8 gives row 1 even if the texture came from row 5, which differs only in swizzle.
int FormatRowFromGL(uint32_t f)
{
    switch (f)
    {
        case GL_RGB8: return 1;
        case GL_SRGB8: return 2;
        case GL_SRGB_ALPHA_EXT: case GL_SRGB8_ALPHA8: return 4;
        case GL_BGRA8_EXT: return 7;
        case GL_RGB10_A2: return 11;
        case GL_ALPHA: case GL_ALPHA8_EXT: return 13;
        case GL_ALPHA16: return 14;
        case GL_RGB565: return 15;
        case GL_RGB5_A1: return 16;
        case GL_RGBA4: return 17;
        case GL_R16_EXT: case GL_R16F: return 19;
        case GL_RG16F: return 20;
        case GL_RGBA16F: return 21;
        case GL_R32F: return 22;
        case GL_RG32F: return 23;
        case GL_RGB32F: return 24;
        case GL_RGBA32F: return 25;
        case GL_R11F_G11F_B10F: return 26;
        case GL_DEPTH_COMPONENT16: case GL_DEPTH_COMPONENT16_NONLINEAR_NV: return 30;
        case GL_DEPTH_COMPONENT24: case GL_DEPTH24_STENCIL8: return 31;
        case GL_COMPRESSED_RGB_S3TC_DXT1_EXT: return 34;
        case GL_COMPRESSED_SRGB_S3TC_DXT1_EXT: return 35;
        case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT: return 36;
        case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT: return 37;
        case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT: return 38;
        case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT: return 39;
        case GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG: return 40;
        case GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT: return 41;
        case GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG: return 42;
        case GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT: return 43;
        case GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG: return 44;
        case GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT: return 45;
        case GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG: return 46;
        case GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT: return 47;
        case GL_ATC_RGB_AMD: return 48;
        case GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD: return 49;
        case GL_ETC1_RGB8_OES: return 50;
        case GL_COMPRESSED_RGB8_ETC2: return 52;
        case GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2: return 54;
        case GL_COMPRESSED_RGBA8_ETC2_EAC: return 56;
        case GL_COMPRESSED_R11_EAC: return 58;
        case GL_COMPRESSED_SIGNED_R11_EAC: return 59;
        case GL_COMPRESSED_RG11_EAC: return 60;
        case GL_COMPRESSED_SIGNED_RG11_EAC: return 61;
        default: break;
    }
    const uint32_t astc[12] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR,   GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                               GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR,   GL_COMPRESSED_RGBA_ASTC_6x6_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR,
                               GL_COMPRESSED_RGBA_ASTC_8x8_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR,   GL_COMPRESSED_RGBA_ASTC_10x10_KHR,
                               GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR};
    // Runs only for values the switch did not match. An even result is linear, an odd one sRGB.
    for (int i = 0; i < 12; ++i)
        if (astc[i] == f)
            return 62 + i;
    // Anything unrecognised is treated as RGBA8, and GL_RGBA8 itself also arrives here, so a
    // result of 3 does not prove that the format was known.
    return 3;
}

// Translates factors and operations once, so they need not be looked up again when the state is
// applied, and keeps the engine state beside them.
GLBlendStateGLES TranslateBlendState(const GfxBlendState& s)
{
    GLBlendStateGLES g;
    g.source = s;
    g.srcColor = GLBlendFactor(s.srcBlend);
    g.dstColor = GLBlendFactor(s.dstBlend);
    g.srcAlpha = GLBlendFactor(s.srcBlendAlpha);
    g.dstAlpha = GLBlendFactor(s.dstBlendAlpha);
    g.colorOp = GLBlendOperation(s.blendOp);
    g.alphaOp = GLBlendOperation(s.blendOpAlpha);
    auto minMax = [](int op) { return op == 3 || op == 4; };
    auto advanced = [](int op) { return op >= 21 && op <= 35; };
    const bool mm = minMax(s.blendOp) || minMax(s.blendOpAlpha);
    const bool adv = advanced(s.blendOp) || advanced(s.blendOpAlpha);
    // The kind is 0 for ordinary equations, 1 if min or max occurs, 2 if an advanced one does, 3
    // for both. One channel is enough: colour operation 3 with alpha operation 0 gives 1.
    g.equationKind = mm ? (adv ? 3 : 1) : (adv ? 2 : 0);
    return g;
}

// Front and back faces are translated separately. The reference value is not part of the result;
// the state cache takes it as its own argument, so one translated state can serve several
// references.
GLStencilStateGLES TranslateStencilState(const GfxStencilState& s)
{
    GLStencilStateGLES g;
    g.enabled = s.stencilEnable;
    g.readMask = s.readMask;
    g.writeMask = s.writeMask;
    g.funcFront = GLCompareFunction(s.funcFront);
    g.passFront = GLStencilOperation(s.passFront);
    g.failFront = GLStencilOperation(s.failFront);
    g.zFailFront = GLStencilOperation(s.zFailFront);
    g.funcBack = GLCompareFunction(s.funcBack);
    g.passBack = GLStencilOperation(s.passBack);
    g.failBack = GLStencilOperation(s.failBack);
    g.zFailBack = GLStencilOperation(s.zFailBack);
    return g;
}
