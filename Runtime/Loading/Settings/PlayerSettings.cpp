/*
 * Supplies defaults for the player configuration, repairs it, streams it and publishes parts of it
 * to the engine. A fresh object takes its values from Reset, a loaded one from Transfer followed
 * by AwakeAfterLoad, which repairs the data before it hands the stack-trace kinds to the log. The
 * colour space takes another path: InitializeClass registers a callback that combines the settings
 * object with a process-wide sRGB flag whenever it is asked. That flag lives outside the object,
 * so it can be set before any settings exist and is not changed by a reset or a load.
 */
#include "Runtime/Loading/Settings/PlayerSettings.h"

#include <atomic>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TransferRegistries.h"

// Sets no field itself. The members start from the initialisers in the class, mostly zero or
// false, until Reset or a load fills them; defaultScreenWidth, for example, is 0 here and 1024
// after Reset.
PlayerSettings::PlayerSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

// For callers that know the manager is there: the pointer is dereferenced without a test, and the
// static_cast trusts that the slot holds a PlayerSettings. Code that may run earlier should use
// GetPlayerSettingsIfExists.
PlayerSettings& GetPlayerSettings()
{
    return *static_cast<PlayerSettings*>(GetManager(kPlayerSettings));
}

// The result may be null, and the caller has to test it, as DesiredColorSpaceFromPlayerSettings
// does.
PlayerSettings* GetPlayerSettingsIfExists()
{
    return static_cast<PlayerSettings*>(GetManagerIfExists(kPlayerSettings));
}

namespace
{
// Reported by the graphics capabilities once a device exists; without one there
// are no sRGB reads and writes, so the desired colour space is gamma.
std::atomic<bool> s_GraphicsSupportsSRGB{false};

// Callback with a two-part answer: the return value says whether there is an answer, outColorSpace
// carries it. Without a settings object it returns false and leaves outColorSpace as the caller
// had it, so the caller must not read it as a result in that case.
bool DesiredColorSpaceFromPlayerSettings(int32_t& outColorSpace)
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    if (!settings)
        return false;
    // With a stored colour space of 1, the answer is 1 once the flag is true and 0 before that.
    // Both inputs are read on the spot, so a later change of either shows up in the next call.
    outColorSpace = settings->GetDesiredColorSpace(s_GraphicsSupportsSRGB.load(std::memory_order_relaxed));
    return true;
}
} // namespace

// Only stores the flag; it notifies nobody. Code that has already taken a colour space from the
// provider has to ask again to see the effect.
void SetGraphicsCapsSRGBSupport(bool supported)
{
    // Relaxed order is enough because the flag stands alone: no other data is published through
    // it. If a reader ever has to see further state written before this store, the pair needs
    // release and acquire order instead.
    s_GraphicsSupportsSRGB.store(supported, std::memory_order_relaxed);
}

bool GetGraphicsCapsSRGBSupport() { return s_GraphicsSupportsSRGB.load(std::memory_order_relaxed); }

// Class-level setup that touches no instance, so it may run before a settings object exists; the
// provider copes with that by returning false.
void PlayerSettings::InitializeClass()
{
    // A function is registered rather than a value, so nothing has to be registered again when the
    // settings are loaded or reset.
    SetDesiredColorSpaceProvider(&DesiredColorSpaceFromPlayerSettings);
    // In these calls the last argument is the name that Transfer uses today and the middle one is
    // another name accepted for the same field. If a field name in Transfer changes, the matching
    // entry here has to change with it, or the rename points at a field that no longer exists.
    RegisterAllowedFieldRename("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterAllowedFieldRename("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterAllowedFieldRename("PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier");
    RegisterAllowedFieldRename("PlayerSettings", "iPhoneBundleVersion", "bundleVersion");
    RegisterAllowedFieldRename("PlayerSettings", "enableHWStatistics", "submitAnalytics");
}

void PlayerSettings::PostInitializeClass()
{
    // The default cursor is applied by the cursor state once the graphics layer exists.
}

// Writes the defaults one by one, so a new field needs its own line here as well as in Transfer.
// Some fields are not assigned, among them productGUID, companyName, productName and
// preloadedAssets; this body leaves them as they were.
void PlayerSettings::Reset()
{
    Super::Reset();
    AndroidProfiler = false;
    defaultScreenOrientation = 4;
    targetDevice = 2;
    useOnDemandResources = false;
    accelerometerFrequency = 60;
    defaultCursor = TextureReference();
    cursorHotspot = SettingsVector2();
    m_SplashScreenStyle = 0;
    m_ShowOrvanSplashScreen = true;
    m_VirtualRealitySplashScreen = TextureReference();
    defaultScreenWidth = 1024;
    defaultScreenHeight = 768;
    defaultScreenWidthWeb = 960;
    defaultScreenHeightWeb = 600;
    m_RenderingPath = 1;
    m_MobileRenderingPath = 1;
    m_ActiveColorSpace = 0;
    m_MTRendering = true;
    m_MobileMTRendering = false;
    // Replaces the whole list, whatever its length was, with six entries of 1. Six is also the
    // length that CheckConsistency enforces and the number of entries that AwakeAfterLoad hands
    // on, so the three places have to change together.
    m_StackTraceTypes.assign(6, 1);
    iosShowActivityIndicatorOnLoading = -1;
    androidShowActivityIndicatorOnLoading = -1;
    iosAppInBackgroundBehavior = 0;
    displayResolutionDialog = 1;
    iosAllowHTTPDownload = true;
    allowedAutorotateToPortrait = true;
    allowedAutorotateToPortraitUpsideDown = true;
    allowedAutorotateToLandscapeRight = true;
    allowedAutorotateToLandscapeLeft = true;
    useOSAutorotation = true;
    use32BitDisplayBuffer = true;
    disableDepthAndStencilBuffers = false;
    defaultIsFullScreen = true;
    defaultIsNativeResolution = true;
    runInBackground = false;
    captureSingleScreen = false;
    overrideIPodMusic = false;
    prepareIOSForRecording = false;
    submitAnalytics = true;
    usePlayerLog = true;
    bakeCollisionMeshes = false;
    forceSingleInstance = false;
    resizableWindow = false;
    reservedPlatformFlag = false;
    gpuSkinning = false;
    graphicsJobs = false;
    xboxPIXTextureCapture = false;
    xboxEnableAvatar = false;
    xboxEnableKinect = false;
    xboxEnableKinectAutoTracking = false;
    xboxEnableFitness = false;
    visibleInBackground = false;
    allowFullscreenSwitch = true;
    macFullscreenMode = 2;
    d3d9FullscreenMode = 1;
    d3d11FullscreenMode = 1;
    xboxSpeechDB = 0;
    xboxEnableHeadOrientation = false;
    xboxEnableGuest = false;
    xboxEnablePIXSampling = false;
    n3dsDisableStereoscopicView = false;
    n3dsEnableSharedListOpt = true;
    n3dsEnableVSync = false;
    uiUse16BitDepthBuffer = false;
    ignoreAlphaClear = false;
    xboxOneResolution = 0;
    xboxOneMonoLoggingLevel = 0;
    xboxOneLoggingLevel = 1;
    videoMemoryForVertexBuffers = 0;
    psp2PowerMode = 0;
    psp2AcquireBGM = true;
    wiiUTVResolution = 0;
    wiiUGamePadMSAA = 1;
    wiiUSupportsNunchuk = false;
    wiiUSupportsClassicController = false;
    wiiUSupportsBalanceBoard = false;
    wiiUSupportsMotionPlus = false;
    wiiUSupportsProController = false;
    wiiUAllowScreenCapture = true;
    wiiUControllerCount = 0;
    // A default-constructed value has every ratio switched on, so the defaults for these flags
    // live in the struct and not here.
    m_SupportedAspectRatios = AspectRatios();
    bundleIdentifier = "com.Company.ProductName";
    bundleVersion = "1.0";
    metroEnableIndependentInputSource = false;
    xboxOneDisableKinectGpuReservation = false;
    singlePassStereoRendering = false;
    protectGraphicsMemory = false;
    cloudEnabled = false;
}

// Brings loaded values back into the range the rest of the engine can index or switch on. It gives
// the same result when run twice, so calling it again after a load does no harm.
void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Clamps to 0..3: a stored -1 becomes 0 and a stored 7 becomes 3.
    m_RenderingPath = m_RenderingPath < 0 ? 0 : (m_RenderingPath > 3 ? 3 : m_RenderingPath);
    // Clamps to 0..1, so GetDesiredColorSpace can return nothing but 0 or 1 afterwards.
    m_ActiveColorSpace = m_ActiveColorSpace < 0 ? 0 : (m_ActiveColorSpace > 1 ? 1 : m_ActiveColorSpace);
    // Resizing keeps the entries that are there: a list of four keeps its four values and gains
    // two entries of 1, while a list of nine loses its last three.
    if (m_StackTraceTypes.size() != 6)
        m_StackTraceTypes.resize(6, 1);
}

// The order matters: the base class wakes first, then the data is repaired, and only then are
// values pushed out, so the log receives six entries even if the stream held fewer.
void PlayerSettings::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Loads awake objects without a consistency pass: the repairs hold after every load.
    CheckConsistency();
    // The index is the log type and the entry is the stack-trace kind for it. The size test keeps
    // the loop inside the vector even if the repair above should ever change its length; the cast
    // avoids comparing signed with unsigned.
    for (int i = 0; i < 6 && size_t(i) < m_StackTraceTypes.size(); ++i)
        SetStackTraceTypeFor(i, static_cast<StackTraceLogType>(m_StackTraceTypes[i]));
}

// Maps an index to one of four independent flags. It does not look at useOSAutorotation or
// defaultScreenOrientation; combining those is up to the caller.
bool PlayerSettings::GetAutorotationAllowed(int orientation) const
{
    switch (orientation)
    {
        case 0: return allowedAutorotateToPortrait;
        case 1: return allowedAutorotateToPortraitUpsideDown;
        case 2: return allowedAutorotateToLandscapeRight;
        case 3: return allowedAutorotateToLandscapeLeft;
        // Takes negative values and everything from 4 up: the call logs an error and answers
        // false. The 4 that Reset gives defaultScreenOrientation falls in here, so that field
        // cannot be passed in unchecked.
        default:
            ErrorString("orientation out of range");
            return false;
    }
}

// One body serves every transfer type, so reading and writing cannot drift apart. The sequence of
// the calls, Align included, is the stream layout: moving, adding or dropping one changes the
// format of stored data. The strings are the stored names and need not equal the member names.
template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Names the version of this layout. Nothing below branches on the stored version.
    transfer.SetVersion(8);
    transfer.Transfer(productGUID, "productGUID");
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(useOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot", 0x200000);
    transfer.Transfer(m_SplashScreenStyle, "m_SplashScreenStyle");
    transfer.Transfer(m_ShowOrvanSplashScreen, "m_ShowOrvanSplashScreen");
    transfer.Align();
    transfer.Transfer(m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Align();
    // The stream may deliver a list of any length; it is brought to six entries later, in
    // CheckConsistency.
    transfer.Transfer(m_StackTraceTypes, "m_StackTraceTypes");
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(iosAllowHTTPDownload, "iosAllowHTTPDownload");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    // This stored name and the next one contain spaces and differ from their members. Tidying them
    // up to match would change the names under which the data is stored.
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(reservedPlatformFlag, "reservedPlatformFlag");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(graphicsJobs, "graphicsJobs");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Transfer(allowFullscreenSwitch, "allowFullscreenSwitch");
    transfer.Align();
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    // Replaces 0 with 1 right after the field has passed through, so a loaded 0 ends up as 1 while
    // 1 and 2 stay as they are. It sits in the shared body and therefore runs for every transfer
    // type, not just for reads.
    if (macFullscreenMode == 0)
        macFullscreenMode = 1;
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11FullscreenMode, "d3d11FullscreenMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Align();
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(xboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    transfer.Transfer(n3dsDisableStereoscopicView, "n3dsDisableStereoscopicView");
    transfer.Transfer(n3dsEnableSharedListOpt, "n3dsEnableSharedListOpt");
    transfer.Transfer(n3dsEnableVSync, "n3dsEnableVSync");
    transfer.Transfer(uiUse16BitDepthBuffer, "uiUse16BitDepthBuffer");
    transfer.Transfer(ignoreAlphaClear, "ignoreAlphaClear");
    transfer.Align();
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Transfer(xboxOneMonoLoggingLevel, "xboxOneMonoLoggingLevel");
    transfer.Transfer(xboxOneLoggingLevel, "xboxOneLoggingLevel");
    transfer.Transfer(ps3SplashScreen, "ps3SplashScreen");
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(psp2PowerMode, "psp2PowerMode");
    transfer.Transfer(psp2AcquireBGM, "psp2AcquireBGM");
    transfer.Align();
    transfer.Transfer(wiiUTVResolution, "wiiUTVResolution");
    transfer.Transfer(wiiUGamePadMSAA, "wiiUGamePadMSAA");
    transfer.Transfer(wiiUSupportsNunchuk, "wiiUSupportsNunchuk");
    transfer.Transfer(wiiUSupportsClassicController, "wiiUSupportsClassicController");
    transfer.Transfer(wiiUSupportsBalanceBoard, "wiiUSupportsBalanceBoard");
    transfer.Transfer(wiiUSupportsMotionPlus, "wiiUSupportsMotionPlus");
    transfer.Transfer(wiiUSupportsProController, "wiiUSupportsProController");
    transfer.Transfer(wiiUAllowScreenCapture, "wiiUAllowScreenCapture");
    transfer.Align();
    transfer.Transfer(wiiUControllerCount, "wiiUControllerCount");
    // Runs AspectRatios::Transfer, which emits five bools, hence the Align that follows.
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Align();
    transfer.Transfer(bundleIdentifier, "bundleIdentifier");
    transfer.Transfer(bundleVersion, "bundleVersion");
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    transfer.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Align();
    transfer.Transfer(singlePassStereoRendering, "singlePassStereoRendering");
    transfer.Transfer(protectGraphicsMemory, "protectGraphicsMemory");
    transfer.Align();
    transfer.Align();
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Transfer(projectName, "projectName");
    transfer.Transfer(organizationId, "organizationId");
    transfer.Transfer(cloudEnabled, "cloudEnabled");
}

// Has to stay in this file, after the template: the body of Transfer is visible only here, so code
// for the concrete transfer types can only be generated here.
ORVAN_IMPLEMENT_SERIALIZE(PlayerSettings)
