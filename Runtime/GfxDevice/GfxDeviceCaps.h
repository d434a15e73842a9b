#pragma once
// What the graphics API and GPU can do: one process-wide record with
// conservative defaults, filled by the API device while it initialises and
// finished (derived flags) when the device is created.
#include <cstdint>
#include <string>

enum { kTextureFormatCount = 62, kRenderTextureFormatCount = 23 };
enum { kRTFormatDepth = 1 };

struct GfxDeviceCaps
{
    GfxDeviceCaps();

    // Identity and levels.
    std::string rendererString;
    std::string vendorString;
    std::string versionString;
    std::string apiVersionString;
    std::string driverVersionString;
    int32_t vendorID = 0;
    int32_t deviceID = 0;
    int32_t shaderLevel = 20;
    int32_t activeTier = 2;
    uint32_t defaultChannelMask = 4;
    float videoMemoryMB = 16.0f;
    bool usesMinusOneToOneClipDepth = false;
    bool flagAfterClipDepth = false;
    // Pixel centres sit half a texel off the rasteriser's grid; full-screen and
    // GUI projections shift to match. No OpenGL ES device sets it.
    bool needsHalfTexelOffset = false;

    // Texture and target limits.
    int32_t maxAnisoLevel = 1;
    int32_t maxTexUnits = 8;
    int32_t maxTexUnitsB = 1;
    int32_t maxTexUnitsC = 1;
    int32_t maxTextureSize = 256;
    int32_t maxCubeMapSize = 64;
    int32_t maxRenderTextureSize = 128;
    int32_t maxTextureArraySlices = 1;
    int32_t maxMRTs = 1;

    // Feature flags.
    bool isNotGLES2Level = false;
    bool hasAnisoFilter = false;
    bool hasMipLevelBias = false;
    bool hasMipMaxLevel = false;
    bool hasStereo = false;
    bool hasMSAARenderTargets = false;
    bool hasMultisampledRenderToTexture = false;
    bool flagAfterMSRenderToTexture = false;
    bool clearResolvedOnTargetSwitch = false;
    // The quality level's anti-aliasing may not be used although multisampled
    // targets exist; a camera then renders as without anti-aliasing.
    bool msaaRestricted = false;
    // Multisampled surfaces are stored resolved as they are written, so an
    // anti-aliased camera renders through an intermediate target at no resolve cost.
    bool msaaStoreOnDemand = false;
    // A camera's own target surfaces may stand in for the last image filter's screen destination.
    bool cameraTargetsForImageFilters = false;
    bool hasExtendedBlendFactors = true;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSubtract = false;
    bool hasBlendMinMax = false;
    bool hasBlendLogicOps = false;
    bool hasAdvancedBlend = false;
    bool hasAdvancedBlendCoherent = false;
    bool hasS3TC = false;
    bool flagAfterS3TC = true;
    bool hasTimerQuery = false;
    bool flagAfterTimerQuery = false;

    // Format tables.
    bool supportsTextureFormat[kTextureFormatCount];
    bool supportsRenderTextureFormat[kRenderTextureFormatCount];
    bool supportsRandomWriteFormat[kRenderTextureFormatCount];
    uint32_t sampleCountMaskA[kRenderTextureFormatCount];
    uint32_t sampleCountMaskB[kRenderTextureFormatCount];
    uint32_t sampleCountMaskC[3];

    bool hasHalfFloatLinear = true;
    bool hasFloatLinear = true;
    bool isNotES = true;
    bool isES = false;
    bool hasNativeQuads = false;
    bool has3DTextures = false;
    bool has2DArrayTextures = false;
    int32_t npotSupport = 0;
    int32_t npotRenderSupport = 0;
    // Compressed 2D textures must have power-of-two sides below full non-power-of-two support.
    bool compressedNeedsPowerOfTwo = false;
    bool canToggleSRGBWrite = false;
    bool hasCompute = false;
    bool hasInstancing = false;
    bool flagAfterInstancing = true;
    bool flagsAfterInstancing[2] = {false, false};
    bool hasRenderToTexture = true;
    bool flagAfterRenderToTexture = true;
    bool hasRenderToArray = false;
    bool hasStencil = true;
    bool hasShadowSamplers = true;
    bool hasShadowSamplersCopies[2] = {true, true};
    bool hasDepthCubeTextures = false;
    bool hasDepthTextures = false;
    bool hasDepthStencilTextures = false;
    bool flagsAfterDepthStencil[2] = {false, false};
    bool deferredAllowed = true;
    bool desktopLevelFlag = true;
    bool hasTransformFeedback = false;
    bool hasHalfVertexAttributes = false;
    bool vertexFormatFlags[5] = {};
    bool immediateUsesDynamicVBO = true;
    bool immediateUsesGenericAttributes = false;
    bool supportsDeferredLighting = false;
    bool supportsDeferredShading = false;
    int32_t vrValue = 0;
    // Both eyes in one pass: 0 none, 1 into a double-wide target, 2 into a two-slice array.
    int32_t singlePassStereo = 0;
    int32_t hasSparseTextures = 0;
    bool isGLES2 = false;
    bool flagsAfterGLES2[11] = {};
    int32_t contextLevel = 0;
    bool forceClamped = false;
    int32_t maxVertexAttribs = 0;
    int32_t defaultRenderTextureFormat = 0;
    bool isPowerVR = false, isAdreno = false, isMali = false, isTegra = false, isIntel = false, isVivante = false;
    bool isOldGLES2Gpu = false;
    bool acceptsES2Programs = false;
    bool hasES3Compatibility = false;
    bool hasES31Compatibility = false;
    int32_t glMajorVersion = 0;
    int32_t glMinorVersion = 0;
    // OpenGL ES debug and driver workarounds (detection decides them).
    bool hasDebugLabel = false;
    bool hasKHRDebug = false;
    bool hasDebugMessageInsert = false;
    bool rebindArrayBufferAfterIndexBuffer = false;
    // Further OpenGL ES capabilities the translation tables read.
    bool hasSRGB = false;
    bool hasSRGBCompressed = false;
    bool hasPVRTCsRGB = false;
    bool hasSRGBDecode = false;   // sampling may skip the sRGB decode per texture
    bool hasTextureStorage = false;
    int32_t textureSwizzleMode = 0;   // 0 none, 1 BGRA formats, 2 swizzle
    bool hasNVDepthNonlinear = false;
    bool hasNVCoverageSample = false;
    bool hasPackedDepthStencil = false;
    bool hasDepth24 = false;
    bool hasBlitFramebuffer = false;
    bool etcStorageWorkaround = false;
    // Copies, samplers, indirect draws and framebuffer load/store behaviour.
    bool hasCopyImage = false;
    uint32_t copyTextureSupport = 0;   // bit mask; 31 with image copies
    bool hasSamplerObjects = false;
    bool hasDrawIndirect = false;
    bool hasMultiDrawIndirect = false;
    bool hasInvalidateFramebuffer = false;
    bool hasMRT = false;
    bool clearOnBind = false;     // a load action of clear is a clear when the target is bound
    bool discardOnBind = false;   // ... or a discard
    bool canRenderToMipLevels = false;
    bool hasTextureMaxLevel = false;
};

GfxDeviceCaps& GetGfxDeviceCaps();
// Derived flags, then the caps-ready callbacks. physicalMemoryMB 0 = unknown.
void FinishGfxDeviceCaps(GfxDeviceCaps& caps, int physicalMemoryMB);
void ResetGfxDeviceCapsStrings();
// Empty when the GPU is acceptable for the renderer, else the reason.
std::string CheckGpuRequirements(const GfxDeviceCaps& caps, int renderer);
// The same for the main device's renderer.
std::string CheckGpuRequirements(const GfxDeviceCaps& caps);

// OpenGL ES context levels (1 ES 2.0 … 4 ES 3.1 + pack, 5 desktop 2.1, 6..13 desktop core 3.2..4.5).
enum GfxContextLevel : int32_t
{
    kGfxLevelNone = 0,
    kGfxLevelES2 = 1,
    kGfxLevelES3 = 2,
    kGfxLevelES31 = 3,
    kGfxLevelES31AEP = 4,
    kGfxLevelLegacy = 5,
    kGfxLevelCore32 = 6,
    kGfxLevelCore45 = 13,
};
