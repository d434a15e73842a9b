// What the OpenGL ES driver can do, read once when the interface initialises:
// the effective context level, the strings and GPU family, and the
// capabilities the device layer's record holds. The render-texture format
// probe and the translation-table flags follow with the back end's tables.
#include "Runtime/GfxDevice/opengles/GLCapsGLES.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#ifndef GL_MAX_TRANSFORM_FEEDBACK_BUFFERS
// The ES headers may not define this name, yet the transform feedback count further down queries
// it, so the value is supplied when it is absent.
#define GL_MAX_TRANSFORM_FEEDBACK_BUFFERS 0x8E70   // desktop core
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/opengles/GLInterfaceGLES.h"

namespace
{
    // Optional callbacks that supply device facts GL cannot report. Each pointer may be null and
    // is tested before its call, and DetectCapsGLES reads them once, so they have to be filled in
    // through GetGLCapsHooks before it runs.
    GLCapsHooks s_Hooks;

    // Gives the highest level the reported version supports; the caller takes the minimum of this
    // and the requested level. A result of 13 therefore means "no limit". A request for 4 on a 3.0
    // context gets 2 here and ends as 2, while the same request on 3.2 gets 13 and stays 4.
    int AllowedLevel(int requested, int major, int minor)
    {
        // Requests up to 5 are judged by the ES rules and higher ones by the desktop rules. The
        // same version 3.0 means different levels in the two branches, so the request has to pick
        // the branch.
        if (requested <= 5)
        {
            if (major == 2)
                return 1;
            if (major == 3 && minor == 0)
                return 2;
            return 13;
        }
        // Desktop 4.x maps linearly: 4.0 gives 8, 4.3 gives 11 and 4.5 gives 13. A larger minor
        // gives a number above 13, which does no harm because the caller's minimum keeps the
        // request.
        if (major == 4)
            return 8 + minor;
        if (major == 3)
            return minor > 2 ? 7 : 6;
        return 13;
    }

    // Takes the level after it has been lowered to what the context supports. The results don't
    // rise with the level: 3 and 4 give 50, while the desktop levels 6 to 8 give 40.
    int ShaderLevelFor(int level)
    {
        switch (level)
        {
            case 1: case 5: return 30;
            case 2: case 6: case 7: case 8: return 40;
            case 9: case 10: return 41;
            default: return 50;   // 3, 4, 11 to 13
        }
    }
}

GLCapsHooks& GetGLCapsHooks() { return s_Hooks; }

// Needs a current context, since nearly everything here is a driver query. The level is both input
// and output: it may be lowered to fit the context but is never raised, and the caller must go on
// with the lowered value. hasRenderToTexture is read but not assigned here, so it must already be
// set in the record. Later capabilities build on earlier ones, so the order of the assignments
// matters.
void DetectCapsGLES(GLInterfaceGLES& gl, int& level)
{
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // False under -force-clamped, which limits the record largely to what the level itself
    // guarantees, with most extensions ignored.
    const bool free = !HasCommandLineOption("force-clamped");
    // The caps outlive a device: what only another API's device sets (a Metal device earlier in
    // the process) is put back to this device's own, or immediate mode would feed its colours to
    // generic attributes no GLES program reads.
    caps.immediateUsesDynamicVBO = true;
    caps.immediateUsesGenericAttributes = false;
    caps.clearResolvedOnTargetSwitch = false;

    // Effective level and version.
    if (level == 1)
    {
        // Written as constants because an ES 2 context doesn't know the GL_MAJOR_VERSION and
        // GL_MINOR_VERSION queries; asking would only raise a GL error.
        caps.glMajorVersion = 2;
        caps.glMinorVersion = 0;
    }
    else
    {
        caps.glMajorVersion = gl.GetInteger(GL_MAJOR_VERSION);
        caps.glMinorVersion = gl.GetInteger(GL_MINOR_VERSION);
        level = std::min(level, AllowedLevel(level, caps.glMajorVersion, caps.glMinorVersion));
    }
    // Copied only after the level has been lowered, so every test below sees the effective level.
    // Levels 1 to 4 count as ES and 6 to 13 as desktop core. Level 5 is in neither group, so it
    // gets a feature only through an extension or a rule that names it or excludes just level 1.
    const int L = level;
    caps.contextLevel = L;
    const bool es = L >= 1 && L <= 4, es3 = L >= 2 && L <= 4, es31 = L >= 3 && L <= 4, aep = L == 4, core = L >= 6 && L <= 13;
    // Asks the driver whatever the command line says. Use it where the answer must survive
    // -force-clamped, or where an enclosing test has already checked the option.
    auto ext = [&](const char* name) { return gl.HasExtension(name); };
    // The same question, but answered with false under -force-clamped. Choosing between this and
    // ext decides whether a feature disappears in clamped runs.
    auto fext = [&](const char* name) { return free && gl.HasExtension(name); };
    // A GL integer query, not a maximum of two values. It hides any unqualified max in this
    // function, which is why the real one is written std::max below.
    auto max = [&](GLenum q) { return gl.GetInteger(q); };
    caps.shaderLevel = ShaderLevelFor(L);
    caps.defaultChannelMask = 134;
    caps.usesMinusOneToOneClipDepth = true;
    caps.flagAfterClipDepth = true;
    caps.vendorID = caps.deviceID = 0;

    // Strings.
    caps.vendorString = gl.GetString(0);
    caps.rendererString = gl.GetString(1);
    caps.versionString = gl.GetString(2);
    caps.forceClamped = !free;
    caps.driverVersionString = "n/a";
    int glesVersion = 0;
    {
        std::istringstream words(caps.versionString);
        std::vector<std::string> parts;
        // The size test comes first, so reading stops after four words. "OpenGL ES 3.2 build7
        // extra" yields OpenGL, ES, 3.2 and build7: atoi stops at the dot and gives 3, build7
        // becomes the driver version, and the rest is dropped.
        for (std::string w; parts.size() < 4 && words >> w;)
            parts.push_back(w);
        if (parts.size() >= 3 && parts[0] == "OpenGL" && parts[1] == "ES")
        {
            glesVersion = std::atoi(parts[2].c_str());
            if (parts.size() == 4)
                caps.driverVersionString = parts[3];
        }
        // Desktop drivers usually start with the bare number, so "4.5.0 x" becomes "OpenGL 4.5.0
        // x", while a string that already starts with OpenGL is kept as it is. An empty version
        // string also takes the prefix.
        caps.apiVersionString = !parts.empty() && parts[0] == "OpenGL" ? caps.versionString : "OpenGL " + caps.versionString;
    }
    const std::string& r = caps.rendererString;
    // Case-sensitive search anywhere in the renderer string, so a short pattern covers a family:
    // "Adreno (TM) 2" matches every name that continues with 2, such as "Adreno (TM) 225".
    auto has = [&](const char* s) { return r.find(s) != std::string::npos; };
    caps.isPowerVR = has("PowerVR");
    caps.isMali = has("Mali");
    caps.isAdreno = has("Adreno");
    caps.isTegra = has("Tegra");
    caps.isIntel = has("Intel");
    caps.isVivante = has("Vivante");
    caps.isOldGLES2Gpu = false;
    // The list is consulted at level 1 only; the same renderer at a higher level is not marked
    // old.
    if (L == 1)
        for (const char* old : {"Mali-200", "Mali-300", "Mali-400", "Mali-450", "PowerVR SGX", "Adreno (TM) 2", "Tegra 3", "Tegra 4", "Vivante GC1000",
                                "VideoCore IV", "Bluestacks"})
            caps.isOldGLES2Gpu = caps.isOldGLES2Gpu || has(old);
    caps.isPowerVR = true;   // the clear-on-bind rule holds for every device
    caps.clearOnBind = caps.isPowerVR || caps.isMali;
    caps.discardOnBind = caps.isAdreno;
    caps.canRenderToMipLevels = true;
    caps.flagAfterInstancing = false;
    caps.flagsAfterDepthStencil[0] = caps.flagsAfterDepthStencil[1] = true;

    int memory = s_Hooks.physicalMemoryMB ? s_Hooks.physicalMemoryMB() : 0;
    uint32_t pow2 = 1;
    // Rounds the reported memory up to a power of two, because systems report somewhat less than
    // is fitted. With 3700 the loop stops at 4096, and a quarter of that, 1024, is recorded as
    // video memory. Without a hook, or with a result of zero or less, the loop is skipped and the
    // old value stays.
    while (memory > 0 && pow2 < static_cast<uint32_t>(memory))
        pow2 <<= 1;
    caps.videoMemoryMB = memory > 0 ? pow2 / 4.0f : caps.videoMemoryMB;
    // A missing hook counts as generation 0 and so gives tier 0. Generation 17 is still tier 0; 18
    // is the first to give tier 1.
    caps.activeTier = (s_Hooks.deviceGeneration ? s_Hooks.deviceGeneration() : 0) > 17 ? 1 : 0;
    caps.acceptsES2Programs = false;

    PrintConsole("Renderer: %s\n", caps.rendererString.c_str());
    PrintConsole("Vendor:   %s\n", caps.vendorString.c_str());
    PrintConsole("Version:  %s\n", caps.versionString.c_str());
    PrintConsole("GLES:     %d\n", glesVersion);
    const std::string extensions = gl.GetExtensionsString();
    if (extensions.empty())
        PrintConsole("glGetString(GL_EXTENSIONS) - failure");
    else if (HasCommandLineOption("verbose"))
        PrintConsoleLines(extensions.c_str());
    else
    {
        // A few kilobytes of names: only with -verbose.
        std::istringstream names(extensions);
        size_t count = 0;
        for (std::string name; names >> name;)
            ++count;
        PrintConsole("Extensions: %zu (-verbose lists them)\n", count);
    }

    // Single capabilities, in the order they are decided.
    caps.hasStereo = false;
    caps.hasDebugLabel = ext("GL_EXT_debug_label");
    // Level 11 corresponds to desktop 4.3, where compute became core. Below that, all three
    // extensions are required together, since a compute shader without image or buffer writes has
    // no way to hand back results. The first test already honours -force-clamped, so plain ext is
    // enough for the other two.
    caps.hasCompute = (L >= 11 && L <= 13) || es31 ||
                      (fext("GL_ARB_compute_shader") && ext("GL_ARB_shader_image_load_store") && ext("GL_ARB_shader_storage_buffer_object"));
    caps.hasDrawIndirect = (L >= 8 && L <= 13) || es31 || fext("GL_ARB_draw_indirect");
    caps.hasMultiDrawIndirect = (L >= 11 && L <= 13) || fext("GL_EXT_multi_draw_indirect") || fext("GL_ARB_multi_draw_indirect");
    caps.hasMultisampledRenderToTexture = fext("GL_EXT_multisampled_render_to_texture") || ext("GL_IMG_multisampled_render_to_texture");
    caps.hasMSAARenderTargets = (L >= 2 && L <= 4) || core || caps.hasMultisampledRenderToTexture ||
                                (free && (ext("GL_ARB_framebuffer_object") || ext("GL_APPLE_framebuffer_multisample") ||
                                          (ext("GL_NV_framebuffer_multisample") && ext("GL_NV_framebuffer_blit"))));
    if (caps.hasMSAARenderTargets || caps.hasMultisampledRenderToTexture)
    {
        // The driver has the last word: an advertised extension with a maximum of zero samples
        // turns both flags off. The IMG extension has its own query constant.
        const int samples = ext("GL_IMG_multisampled_render_to_texture") ? max(0x9135 /* MAX_SAMPLES_IMG */) : max(GL_MAX_SAMPLES);
        if (samples == 0)
            caps.hasMSAARenderTargets = caps.hasMultisampledRenderToTexture = false;
    }
    // Nothing here restricts the quality level's samples; multisampled render-to-texture
    // resolves as tiles are stored, which is on-demand storing; a framebuffer takes any
    // surfaces of one size, so a camera's own targets may stand in for the screen.
    caps.msaaRestricted = false;
    // Has to follow the sample check above, which may have cleared the flag it copies.
    caps.msaaStoreOnDemand = caps.hasMultisampledRenderToTexture;
    caps.cameraTargetsForImageFilters = true;
    caps.hasNVDepthNonlinear = fext("GL_NV_depth_nonlinear");
    caps.hasNVCoverageSample = fext("GL_NV_coverage_sample");
    caps.hasSRGB = core || es3 || fext("GL_EXT_sRGB") || fext("GL_EXT_texture_sRGB");
    caps.hasSRGBDecode = fext("GL_EXT_texture_sRGB_decode");
    const bool s3tcRule = fext("GL_EXT_texture_compression_s3tc") || fext("WEBGL_compressed_texture_s3tc") || fext("WEBKIT_WEBGL_compressed_texture_s3tc");
    caps.hasSRGBCompressed = core ? s3tcRule : ext("GL_NV_sRGB_formats");
    caps.hasPVRTCsRGB = es && ext("GL_EXT_pvrtc_sRGB");
    caps.hasMipLevelBias = core;
    caps.hasMipMaxLevel = L == 1 ? ext("GL_APPLE_texture_max_level") : true;
    caps.npotSupport = (core || es3 || fext("GL_OES_texture_npot") || ext("GL_ARB_texture_non_power_of_two")) ? 2 : 1;
    caps.npotRenderSupport = caps.npotSupport;
    // The first matching rule decides. The last special case is level 1 with only the EXT
    // extension and no max-level extension: there the major number from the version string settles
    // it, so a driver reporting "OpenGL ES 3.1" passes and one reporting "OpenGL ES 2.0" does not.
    if ((L >= 10 && L <= 13) || es3)
        caps.hasTextureStorage = true;
    else if (!free)
        caps.hasTextureStorage = false;
    else if (ext("GL_ARB_texture_storage"))
        caps.hasTextureStorage = true;
    else if (!ext("GL_EXT_texture_storage"))
        caps.hasTextureStorage = false;
    else if (L == 1 && !ext("GL_APPLE_texture_max_level"))
        caps.hasTextureStorage = glesVersion > 2;
    else
        caps.hasTextureStorage = true;
    // These renderers are tested first so that the level cannot grant them a swizzle mode. After
    // the level rules only levels 1 and 5 remain, and they are the only ones for which the
    // extensions are examined.
    if (has("Radeon HD 2") || has("Radeon HD 3") || has("Radeon HD 4"))
        caps.textureSwizzleMode = 0;
    else if ((L >= 2 && L <= 4) || (L >= 7 && L <= 13))
        caps.textureSwizzleMode = 2;
    else if (L == 6)
        caps.textureSwizzleMode = 1;
    else if (free && (ext("GL_ARB_texture_swizzle") || ext("GL_EXT_texture_swizzle")))
        caps.textureSwizzleMode = 2;
    else if (free && (ext("GL_APPLE_texture_format_BGRA8888") || ext("GL_EXT_texture_format_BGRA8888") || ext("GL_IMG_texture_format_BGRA8888")))
        caps.textureSwizzleMode = 1;
    else
        caps.textureSwizzleMode = 0;
    caps.has3DTextures = L == 1 ? ext("GL_OES_texture_3D") : true;
    caps.has2DArrayTextures = L != 1 && !caps.isVivante;
    caps.hasCopyImage = (L >= 11 && L <= 13) || aep || fext("GL_ARB_copy_image") || fext("GL_OES_copy_image") || fext("GL_EXT_copy_image");
    caps.hasSamplerObjects = (L >= 7 && L <= 13) || es3 || fext("GL_ARB_sampler_objects");
    caps.hasHalfFloatLinear = L != 1 || ext("GL_OES_texture_half_float_linear") || ext("GL_ARB_texture_float");
    // ES 3 guarantees linear filtering for half floats but not for 32-bit floats, so es3 is
    // deliberately not enough here, unlike in the line above.
    caps.hasFloatLinear = core || ext("GL_OES_texture_float_linear") || ext("GL_ARB_texture_float");
    caps.isNotES = !es;
    // A driver reporting 96 combined units is recorded as 32, and one reporting 16 stays at 16.
    caps.maxTexUnits = caps.maxTexUnitsB = caps.maxTexUnitsC = std::min(max(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
    caps.maxTextureSize = max(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = max(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    // The limit is queried only when array textures are usable, as ES 2 doesn't know the constant;
    // otherwise one slice is recorded.
    caps.maxTextureArraySlices = caps.has2DArrayTextures ? max(GL_MAX_ARRAY_TEXTURE_LAYERS) : 1;
    const bool aniso = free && (ext("GL_EXT_texture_filter_anisotropic") || ext("WEBKIT_EXT_texture_filter_anisotropic"));
    // The constant belongs to the extension, so it is queried only when that is present. A level
    // of 1 means no anisotropy, and the flag below follows from it.
    caps.maxAnisoLevel = aniso ? max(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) : 1;
    caps.hasAnisoFilter = caps.maxAnisoLevel > 1;
    caps.copyTextureSupport = caps.hasCopyImage ? 31u : 0u;
    caps.defaultRenderTextureFormat = 0;
    caps.hasRenderToArray = caps.hasRenderToTexture && caps.has3DTextures && caps.has2DArrayTextures;
    caps.flagAfterTimerQuery = caps.hasRenderToTexture;
    // At level 1 only Adreno has to advertise the cube map extension; other GPUs there are taken
    // to support it.
    if (L == 1)
        caps.hasDepthCubeTextures = caps.isAdreno ? ext("GL_OES_depth_texture_cube_map") : true;
    else
        caps.hasDepthCubeTextures = (L >= 2 && L <= 4) || core;
    caps.hasDepthTextures = L == 1 ? (ext("GL_OES_depth_texture") || ext("GL_GOOGLE_depth_texture") || ext("WEBGL_depth_texture") ||
                                      ext("GL_WEBGL_depth_texture") || ext("GL_ARB_depth_texture"))
                                   : true;
    const bool packedDepthStencil =
        (L >= 2 && L <= 4) || core || (L == 1 && (ext("GL_OES_packed_depth_stencil") || ext("GL_EXT_packed_depth_stencil")));
    caps.hasPackedDepthStencil = packedDepthStencil;
    caps.hasDepthStencilTextures = caps.hasDepthTextures && caps.hasDepthCubeTextures && packedDepthStencil;
    caps.hasInvalidateFramebuffer = (L >= 11 && L <= 13) || es3 || fext("GL_ARB_invalidate_subdata") || fext("GL_EXT_discard_framebuffer");
    if (core)
        caps.hasBlitFramebuffer = true;
    else if (free && !es3)
        caps.hasBlitFramebuffer = (ext("GL_NV_framebuffer_blit") && ext("GL_NV_read_buffer")) || ext("GL_ARB_framebuffer_blit");
    else
        caps.hasBlitFramebuffer = es3;
    // Level 5 is left out, and level 1 needs an extension. The NV route takes two: one to select
    // several draw buffers, the other to provide the extra attachment points.
    const bool mrt = (L >= 2 && L <= 13 && L != 5) || (L == 1 && (ext("WEBGL_draw_buffers") || (ext("GL_NV_draw_buffers") && ext("GL_NV_fbo_color_attachments"))));
    caps.hasDepth24 = L == 1 ? ext("GL_OES_depth24") : true;
    caps.isNotGLES2Level = L != 1;
    caps.hasMRT = mrt;
    // Kept within 1 to 8, so a driver offering 16 attachments is recorded as 8. Without multiple
    // targets the answer is 1 and no query is made.
    caps.maxMRTs = mrt ? std::min(std::max(max(GL_MAX_COLOR_ATTACHMENTS), 1), 8) : 1;
    caps.isGLES2 = caps.contextLevel == 1;
    caps.desktopLevelFlag = core;
    caps.canToggleSRGBWrite = false;
    if (caps.hasRenderToTexture)
        caps.maxRenderTextureSize = max(GL_MAX_RENDERBUFFER_SIZE);
    // Depth comparison is part of OpenGL ES 3 and desktop core; ES 2 needs the extension.
    caps.hasShadowSamplers = caps.hasShadowSamplersCopies[0] = caps.hasShadowSamplersCopies[1] = es3 || core || ext("GL_EXT_shadow_samplers");
    caps.hasHalfVertexAttributes = core || es3 || fext("GL_OES_vertex_half_float");
    caps.hasES3Compatibility = core && ext("GL_ARB_ES3_compatibility");
    caps.hasES31Compatibility = core && ext("GL_ARB_ES3_1_compatibility");
    caps.isES = es;
    caps.hasTextureMaxLevel = L == 1 ? ext("GL_APPLE_texture_max_level") : true;

    // Only whether the count is above zero is kept. The buffer limit is queried just where desktop
    // 4.0 or the extension defines it; the other core and ES 3 levels count as one.
    int transformFeedbackBuffers = 0;
    if (L == 1)
        transformFeedbackBuffers = 0;
    else if (L >= 8 && L <= 13)
        transformFeedbackBuffers = std::min(max(GL_MAX_TRANSFORM_FEEDBACK_BUFFERS), 4);
    else if (fext("GL_ARB_transform_feedback3"))
        transformFeedbackBuffers = std::min(max(GL_MAX_TRANSFORM_FEEDBACK_BUFFERS), 4);
    else
        transformFeedbackBuffers = (core || es3) ? 1 : 0;
    caps.hasTransformFeedback = transformFeedbackBuffers > 0;

    // Every instancing path below also requires uniform buffers, so an instancing extension alone
    // isn't enough. Desktop core gets it from level 9 on, which is version 4.1.
    const bool uniformBuffers = core || es3 || fext("GL_ARB_uniform_buffer_object");
    if (core)
        caps.hasInstancing = uniformBuffers && L >= 9;
    else if (es3 || !free)
        caps.hasInstancing = es3 && uniformBuffers;
    else if (ext("GL_NV_draw_instanced") || ext("GL_EXT_draw_instanced") || ext("GL_ARB_draw_instanced"))
        caps.hasInstancing = uniformBuffers;
    else
        caps.hasInstancing = ext("ANGLE_instanced_arrays") && uniformBuffers;
    caps.maxVertexAttribs = std::min(max(GL_MAX_VERTEX_ATTRIBS), 11);
    caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = true;
    caps.hasBlendMinMax = L == 1 ? ext("GL_EXT_blend_minmax") : true;
    caps.hasAdvancedBlend = (aep || free) && (ext("GL_KHR_blend_equation_advanced") || ext("GL_NV_blend_equation_advanced"));
    caps.hasAdvancedBlendCoherent = fext("GL_KHR_blend_equation_advanced_coherent") || fext("GL_NV_blend_equation_advanced_coherent");
    // On these GPUs the disjoint extension is ignored even when advertised; the ARB and NV timer
    // extensions in the next line still count for them.
    const bool disjoint = free && !has("NVIDIA") && !caps.isTegra && !caps.isAdreno && ext("GL_EXT_disjoint_timer_query");
    caps.hasTimerQuery = (L >= 7 && L <= 13) || (free && (ext("GL_ARB_timer_query") || ext("GL_NV_timer_query") || disjoint));
    caps.hasS3TC = fext("GL_EXT_texture_compression_s3tc") || fext("WEBGL_compressed_texture_s3tc") || fext("WEBKIT_WEBGL_compressed_texture_s3tc");

    // Compressed texture families.
    const bool etc2 = !has("AMD") && !has("ATI") && ((L >= 11 && L <= 13) || es3 || fext("GL_ARB_ES3_compatibility") || fext("WEBGL_compressed_texture_es3"));
    // Each row ties a texture format index to two extensions that can provide it. Full S3TC
    // support enables all three rows at once; otherwise each format is decided separately.
    const struct
    {
        int format;
        const char* a;
        const char* b;
    } dxt[3] = {{10, "GL_EXT_texture_compression_dxt1", "GL_ANGLE_texture_compression_dxt1"},
                {11, "GL_CHROMIUM_texture_compression_dxt3", "GL_ANGLE_texture_compression_dxt3"},
                {12, "GL_CHROMIUM_texture_compression_dxt5", "GL_ANGLE_texture_compression_dxt5"}};
    for (const auto& d : dxt)
        caps.supportsTextureFormat[d.format] = free && (caps.hasS3TC || ext(d.a) || ext(d.b));
    const bool pvrtc = free && (ext("GL_IMG_texture_compression_pvrtc") || ext("WEBGL_compressed_texture_pvrtc"));
    for (int f = 30; f <= 33; ++f)
        caps.supportsTextureFormat[f] = pvrtc;
    const bool atc = free && (ext("GL_AMD_compressed_ATC_texture") || ext("GL_ATI_texture_compression_atitc") || ext("WEBGL_compressed_texture_atc"));
    caps.supportsTextureFormat[35] = caps.supportsTextureFormat[36] = atc;
    for (int f = 41; f <= 47; ++f)
        caps.supportsTextureFormat[f] = etc2;
    // ETC2 decoders also read ETC1 data, so ETC2 support implies this format even without an ETC1
    // extension.
    caps.supportsTextureFormat[34] = fext("GL_OES_compressed_ETC1_RGB8_texture") || fext("WEBGL_compressed_texture_etc1") || etc2;
    // Level 4 is still asked under -force-clamped, unlike the other compressed families that rest
    // on extensions alone.
    const bool astc = (free || aep) && (ext("GL_KHR_texture_compression_astc_ldr") || ext("WEBGL_compressed_texture_astc_ldr"));
    for (int f = 48; f <= 59; ++f)
        caps.supportsTextureFormat[f] = astc;

    // Render-texture formats that need no probe.
    caps.supportsRenderTextureFormat[0] = true;
    caps.supportsRenderTextureFormat[kRTFormatDepth] = caps.hasDepthTextures;
    caps.supportsRenderTextureFormat[3] = caps.hasShadowSamplers;
}

namespace
{
    // A 16 x 16 texture of the format attached to a framebuffer: renderable when complete.
    bool ProbeFormat(const GLInterfaceGLES& gl, const FormatDescGLES& f)
    {
        // Entry points are looked up on each call, so the probe works with whatever the interface
        // has loaded. Storage allocation and error reading are optional; the rest are checked
        // together before any object is created, so the early return leaves nothing to delete.
        auto genTextures = gl.Fn<PFNGLGENTEXTURESPROC>(kGL_glGenTextures);
        auto bindTexture = gl.Fn<PFNGLBINDTEXTUREPROC>(kGL_glBindTexture);
        auto deleteTextures = gl.Fn<PFNGLDELETETEXTURESPROC>(kGL_glDeleteTextures);
        auto texImage = gl.Fn<PFNGLTEXIMAGE2DPROC>(kGL_glTexImage2D);
        auto texStorage = gl.Fn<PFNGLTEXSTORAGE2DPROC>(kGL_glTexStorage2D);
        auto genFramebuffers = gl.Fn<PFNGLGENFRAMEBUFFERSPROC>(kGL_glGenFramebuffers);
        auto bindFramebuffer = gl.Fn<PFNGLBINDFRAMEBUFFERPROC>(kGL_glBindFramebuffer);
        auto framebufferTexture = gl.Fn<PFNGLFRAMEBUFFERTEXTURE2DPROC>(kGL_glFramebufferTexture2D);
        auto checkStatus = gl.Fn<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(kGL_glCheckFramebufferStatus);
        auto deleteFramebuffers = gl.Fn<PFNGLDELETEFRAMEBUFFERSPROC>(kGL_glDeleteFramebuffers);
        auto getError = gl.Fn<PFNGLGETERRORPROC>(kGL_glGetError);
        if (!genTextures || !bindTexture || !deleteTextures || !texImage || !genFramebuffers || !bindFramebuffer || !framebufferTexture ||
            !checkStatus || !deleteFramebuffers || f.internalFormat == 0)
            return false;
        GLuint texture = 0, framebuffer = 0;
        genTextures(1, &texture);
        bindTexture(GL_TEXTURE_2D, texture);
        // Immutable storage is used only when the table row asks for it and the entry point
        // exists. Otherwise glTexImage2D with null pixels allocates the same size without
        // uploading anything.
        if ((f.flags & kFormatImmutableStorage) && texStorage)
            texStorage(GL_TEXTURE_2D, 1, f.internalFormat, 16, 16);
        else
            texImage(GL_TEXTURE_2D, 0, static_cast<GLint>(f.internalFormat), 16, 16, 0, f.externalFormat, f.type, nullptr);
        genFramebuffers(1, &framebuffer);
        bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        framebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        // Must be read while the framebuffer is still bound. If the driver refused the allocation,
        // the attachment has no image and the status is incomplete, so the format counts as
        // unsupported.
        const bool complete = checkStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // The bindings go back to zero, not to what they were before the probe, so a caller that
        // needs its framebuffer or 2D texture must bind it again.
        bindFramebuffer(GL_FRAMEBUFFER, 0);
        bindTexture(GL_TEXTURE_2D, 0);
        deleteTextures(1, &texture);
        deleteFramebuffers(1, &framebuffer);
        // A format the driver refused to allocate leaves an error; it belongs to the probe.
        if (getError)
            while (getError() != GL_NO_ERROR)
            {
            }
        return complete;
    }
}

// Call this after DetectCapsGLES, with the level it lowered: the depth, shadow and compute flags
// it left in the record are read here. The format tables must be filled as well, since each probe
// takes its GL formats from them. It creates and deletes GL objects, so a context has to be
// current.
void ProbeRenderTextureFormatsGLES(const GLInterfaceGLES& gl, int L)
{
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    const bool free = !HasCommandLineOption("force-clamped");
    const bool es3 = L >= 2 && L <= 4, core = L >= 6 && L <= 13;
    auto ext = [&](const char* name) { return gl.HasExtension(name); };
    // On ES 3 the level answers and under -force-clamped it is the only thing that can; the
    // extensions matter only for the remaining levels in a free run.
    const bool rg = core || ((es3 || !free) ? es3 : (ext("GL_EXT_texture_rg") || ext("GL_ARB_texture_rg")));
    const bool halfBuffers = core || es3 || (free && (ext("GL_EXT_color_buffer_half_float") || ext("GL_ARB_texture_float")));
    const bool floatBuffers =
        core || es3 || (free && (ext("GL_EXT_color_buffer_float") || ext("GL_ARB_texture_float") || ext("WEBGL_color_buffer_float")));
    const bool packedFloat = core || es3 ||
                             (free && ((ext("GL_APPLE_color_buffer_packed_float") && ext("GL_APPLE_texture_packed_float")) || ext("GL_EXT_packed_float")));
    bool* rt = caps.supportsRenderTextureFormat;
    // The driver is touched only if the precondition holds and the table has a row, a negative
    // index meaning none. For example, format 12 at level 1 with float buffers but no two-channel
    // support is recorded as false without creating a texture.
    auto probe = [&](int format, bool precondition) {
        const int row = gl.Tables().FormatRowForRenderTexture(format, false);
        rt[format] = precondition && row >= 0 && ProbeFormat(gl, gl.Tables().FormatRow(row));
    };
    rt[0] = true;
    rt[kRTFormatDepth] = caps.hasDepthTextures;
    rt[3] = caps.hasShadowSamplers;
    rt[10] = false;
    // Taken from the level or extension directly, with no framebuffer test, unlike the formats
    // that go through probe.
    rt[16] = rg;
    for (int f : {4, 5, 6})
        probe(f, true);
    probe(2, halfBuffers);
    probe(11, floatBuffers);
    probe(12, rg && floatBuffers);
    probe(14, rg && floatBuffers);
    probe(13, rg && halfBuffers);
    probe(15, rg && halfBuffers);
    probe(8, L != 1 || ext("GL_EXT_texture_type_2_10_10_10_REV"));
    for (int f : {17, 18, 19})
        probe(f, L != 1);
    probe(22, packedFloat);

    // Cleared first because the record outlives a device: without compute, or for a format not
    // listed below, nothing from an earlier device may remain set.
    for (bool& w : caps.supportsRandomWriteFormat)
        w = false;
    if (caps.hasCompute)
    {
        // The set granted wherever compute exists. It follows from the level alone and doesn't
        // depend on the render-target probes above, so a format can be writable here yet not
        // renderable.
        for (int f : {0, 2, 11, 14, 17, 19})
            caps.supportsRandomWriteFormat[f] = true;
        // Desktop core adds six more formats. Level 5 can gain compute through extensions but
        // isn't core, so it keeps the shorter set, as the ES levels do.
        if (core)
            for (int f : {8, 12, 13, 15, 16, 18})
                caps.supportsRandomWriteFormat[f] = true;
    }
}
