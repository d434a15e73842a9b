/*
 * Declares the settings object, its stored fields and the free functions that reach it. The fields
 * are public and are read directly or through small getters, while a few rules sit in the methods:
 * Reset gives defaults, CheckConsistency enforces ranges and AwakeAfterLoad applies both the
 * repair and the hand-over to the engine. The sRGB flag behind the last two functions is not a
 * member but feeds GetDesiredColorSpace.
 */
#pragma once
// The global manager (slot 0) with the build's player configuration. It holds
// data only; when loaded it pushes its stack-trace kinds (and, once a graphics
// device exists, its cursor) into the engine.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Strings/String.h"
#include "Runtime/Loading/Settings/SettingsTypes.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/PPtr.h"

// Adding a stored field takes three edits: the member here, a default in Reset and a call at the
// same position in Transfer.
class PlayerSettings : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(PlayerSettings, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(PlayerSettings)
public:
    // A small value type that is streamed as a nested block inside the settings. Unlike the fields
    // of the outer class, its members start as true, and Reset relies on that.
    struct AspectRatios
    {
        bool ratio4x3 = true, ratio5x4 = true, ratio16x10 = true, ratio16x9 = true, others = true;
        static const char* GetTypeString() { return "AspectRatios"; }
        // Holds because the struct has nothing but bools. It would have to become true if an
        // object reference were ever added.
        static constexpr bool kMightContainPPtr = false;
        // The stored names are the ratios as text, which could not be C++ identifiers, so they
        // differ from the member names and must be kept as they are.
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(ratio4x3, "4:3");
            transfer.Transfer(ratio5x4, "5:4");
            transfer.Transfer(ratio16x10, "16:10");
            transfer.Transfer(ratio16x9, "16:9");
            transfer.Transfer(others, "Others");
        }
    };
    typedef PPtr<Texture2DReferenceTarget> TextureReference;

    static void InitializeClass();
    static void PostInitializeClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int awakeMode) override;
    // Empty on purpose of the interface: for this class the call leaves all fields unchanged.
    void ResetToContextDefaults() override {}

    // Orientation 0..3 (portrait, upside down, landscape right, landscape left).
    bool GetAutorotationAllowed(int orientation) const;
    // The linear colour space only where sRGB reads and writes are supported.
    int GetDesiredColorSpace(bool sRGBSupported) const { return sRGBSupported ? m_ActiveColorSpace : 0; }
    // Returns the stored number as it is, without regard to m_RenderingPath, which is a separate
    // choice.
    int GetMobileRenderingPath() const { return m_MobileRenderingPath; }
    bool GetSubmitAnalytics() const { return submitAnalytics; }

    // Stored fields, in stream order.
    SettingsGUID productGUID;
    // The zero and false initialisers from here on only make a new object well defined; they are
    // not the defaults. Those come from Reset, which for example turns defaultScreenOrientation
    // from 0 into 4.
    bool AndroidProfiler = false;
    int32_t defaultScreenOrientation = 0;
    int32_t targetDevice = 0;
    bool useOnDemandResources = false;
    int32_t accelerometerFrequency = 0;
    core::string companyName;
    core::string productName;
    TextureReference defaultCursor;
    SettingsVector2 cursorHotspot;
    int32_t m_SplashScreenStyle = 0;
    bool m_ShowOrvanSplashScreen = false;
    TextureReference m_VirtualRealitySplashScreen;
    int32_t defaultScreenWidth = 0;
    int32_t defaultScreenHeight = 0;
    int32_t defaultScreenWidthWeb = 0;
    int32_t defaultScreenHeightWeb = 0;
    // Kept in 0..3 by CheckConsistency; Reset chooses 1.
    int32_t m_RenderingPath = 0;
    int32_t m_MobileRenderingPath = 0;
    // Either 0 or 1 after CheckConsistency. Read it through GetDesiredColorSpace, since the raw
    // value ignores whether the device supports sRGB.
    int32_t m_ActiveColorSpace = 0;
    bool m_MTRendering = false;
    bool m_MobileMTRendering = false;
    // Indexed by log type. Empty in a new object and six entries long after Reset or
    // CheckConsistency, so code that indexes it must run after one of them.
    std::vector<int32_t> m_StackTraceTypes;
    int32_t iosShowActivityIndicatorOnLoading = 0;
    int32_t androidShowActivityIndicatorOnLoading = 0;
    int32_t iosAppInBackgroundBehavior = 0;
    int32_t displayResolutionDialog = 0;
    bool iosAllowHTTPDownload = false;
    bool allowedAutorotateToPortrait = false;
    bool allowedAutorotateToPortraitUpsideDown = false;
    bool allowedAutorotateToLandscapeRight = false;
    bool allowedAutorotateToLandscapeLeft = false;
    bool useOSAutorotation = false;
    bool use32BitDisplayBuffer = false;
    bool disableDepthAndStencilBuffers = false;
    bool defaultIsFullScreen = false;
    bool defaultIsNativeResolution = false;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    // Stored under a name with spaces, as is the next field; see Transfer.
    bool overrideIPodMusic = false;
    bool prepareIOSForRecording = false;
    bool submitAnalytics = false;
    bool usePlayerLog = false;
    bool bakeCollisionMeshes = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool reservedPlatformFlag = false;
    bool gpuSkinning = false;
    bool graphicsJobs = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = false;
    bool allowFullscreenSwitch = false;
    // A value of 0 lasts only until the first Transfer, which turns it into 1.
    int32_t macFullscreenMode = 0;
    int32_t d3d9FullscreenMode = 0;
    int32_t d3d11FullscreenMode = 0;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    bool xboxEnablePIXSampling = false;
    bool n3dsDisableStereoscopicView = false;
    bool n3dsEnableSharedListOpt = false;
    bool n3dsEnableVSync = false;
    bool uiUse16BitDepthBuffer = false;
    bool ignoreAlphaClear = false;
    int32_t xboxOneResolution = 0;
    int32_t xboxOneMonoLoggingLevel = 0;
    int32_t xboxOneLoggingLevel = 0;
    TextureReference ps3SplashScreen;
    int32_t videoMemoryForVertexBuffers = 0;
    int32_t psp2PowerMode = 0;
    bool psp2AcquireBGM = false;
    int32_t wiiUTVResolution = 0;
    int32_t wiiUGamePadMSAA = 0;
    bool wiiUSupportsNunchuk = false;
    bool wiiUSupportsClassicController = false;
    bool wiiUSupportsBalanceBoard = false;
    bool wiiUSupportsMotionPlus = false;
    bool wiiUSupportsProController = false;
    bool wiiUAllowScreenCapture = false;
    int32_t wiiUControllerCount = 0;
    AspectRatios m_SupportedAspectRatios;
    // Also accepted under a second stored name registered in InitializeClass, as are
    // bundleVersion, submitAnalytics and the two web screen sizes.
    core::string bundleIdentifier;
    core::string bundleVersion;
    // References to other objects, not the objects themselves. Reset does not clear the list.
    std::vector<PPtr<Object>> preloadedAssets;
    bool metroEnableIndependentInputSource = false;
    bool xboxOneDisableKinectGpuReservation = false;
    bool singlePassStereoRendering = false;
    bool protectGraphicsMemory = false;
    core::string cloudProjectId;
    core::string projectName;
    core::string organizationId;
    bool cloudEnabled = false;

protected:
    // Protected, like the destructor, so outside code can neither put an instance on the stack nor
    // delete one through this type.
    PlayerSettings(MemoryLabel label, ObjectCreationMode mode);
    ~PlayerSettings() override {}
};

// Requires that the manager exists; the next function returns null instead when it does not.
PlayerSettings& GetPlayerSettings();
PlayerSettings* GetPlayerSettingsIfExists();
// The graphics capabilities' sRGB read/write support, which the active colour
// space depends on (false until a graphics device reports it).
void SetGraphicsCapsSRGBSupport(bool supported);
// Reads the same flag as the colour space provider, so both agree on what the device supports.
bool GetGraphicsCapsSRGBSupport();
