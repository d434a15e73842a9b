#pragma once
// The engine's screen: size, DPI, requested resolution, orientation, sleep
// timeout and cursor. ScreenManagerIPhone is the one this program creates; its
// platform state lives in a process-wide record the shell reads and writes.
#include <cstdint>
#include <vector>

class LowerResBlitTexture;

struct Resolution
{
    int width = 0, height = 0, refreshRate = 0;
};

enum ScreenOrientation
{
    kScreenOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

enum
{
    kAllowPortrait = 1,
    kAllowPortraitUpsideDown = 2,
    kAllowLandscapeLeft = 4,
    kAllowLandscapeRight = 8,
};

class ScreenManager
{
public:
    ScreenManager();
    virtual ~ScreenManager();

    virtual void RequestResolution(int width, int height, bool fullscreen, int refreshRate);
    virtual bool ApplyRequestedResolution();
    virtual bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate);
    virtual void SelectDisplay(int index);
    virtual std::vector<Resolution> GetResolutions();
    virtual Resolution GetCurrentResolutionForScript() { return GetCurrentResolution(); }
    virtual Resolution GetCurrentResolution();
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    virtual int GetCursorLockState() const { return 0; }
    virtual void SetCursorLock(bool) {}
    virtual bool GetUnusedFlagA() const { return true; }
    virtual void SetUnusedFlagA(bool) {}
    virtual int GetSleepTimeout();
    virtual void SetSleepTimeout(int timeout);
    virtual bool GetUnusedFlagB() const { return true; }
    virtual void SetUnusedFlagB(bool) {}
    virtual bool GetCursorInsideWindow() const { return m_CursorInside; }
    virtual void SetCursorInsideWindow(bool inside);
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void ReapplyResolution();
    virtual float GetDPI() const { return 0; }
    virtual bool GetIsFullscreen() const { return m_Fullscreen; }
    virtual bool IsStereoscopic3D() const { return false; }
    virtual bool UnusedQuery() const { return false; }
    virtual void SetRequestedOrientation(int orientation);
    virtual int GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int orientation);
    virtual void SetAllowedOrientation(int maskValue, bool enabled);
    virtual void UnusedHook() {}

    void RequestFullscreen(bool fullscreen) { m_RequestedFullscreen = fullscreen ? 1 : 0; }
    // The script setter: stores only a change from the current wish.
    void SetFullscreenFromScript(bool fullscreen);
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    int GetAllowedOrientations() const { return m_AllowedOrientations; }
    void EnableOrientationsFromPlayerSettings(bool portrait, bool upsideDown, bool landscapeRight, bool landscapeLeft);
    void SetRequestedOrientationFromPlayerSetting(int defaultScreenOrientation);
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    int GetRequestedFullscreen() const { return m_RequestedFullscreen; }
    int GetRequestedRefreshRate() const { return m_RequestedRefreshRate; }
    bool GetShowCursorField() const { return m_ShowCursor; }

    // The texture the screen blit samples a lower-resolution target through, made on first use
    // (and again when the object clean-up took it).
    LowerResBlitTexture* GetLowerResBlitTexture();
    // The texture when it exists, without making one.
    LowerResBlitTexture* FindLowerResBlitTexture() const;

protected:
    int m_RequestedWidth = -1;
    int m_RequestedHeight = -1;
    int m_RequestedFullscreen = -1;
    int m_RequestedRefreshRate = -1;
    bool m_ShowCursor = true;
    bool m_AllowCursorLock = true;
    bool m_CursorInside = false;
    bool m_Fullscreen = false;
    int m_AllowedOrientations = 0;
    int m_ScreenOrientation = 1;
    int m_RequestedOrientation = 0;
    int32_t m_LowerResBlitTexture = 0;   // instance ID: the object clean-up may destroy it first
};

// The record the shell shares with ScreenManagerIPhone.
struct IPhoneScreenState
{
    int systemWidth = 0, systemHeight = 0;
    int renderingWidth = 0, renderingHeight = 0;
    int requestedWidth = -1, requestedHeight = -1;
    int currentOrientation = 0;
    int requestedOrientation = 0;
};
IPhoneScreenState& GetIPhoneScreenState();

class ScreenManagerIPhone : public ScreenManager
{
public:
    void RequestResolution(int width, int height, bool fullscreen, int refreshRate) override;
    bool SetResolutionImmediate(int, int, bool, int) override { return true; }
    Resolution GetCurrentResolution() override;
    int GetSleepTimeout() override;
    void SetSleepTimeout(int timeout) override;
    int GetWidth() const override { return GetIPhoneScreenState().renderingWidth; }
    int GetHeight() const override { return GetIPhoneScreenState().renderingHeight; }
    float GetDPI() const override;
    void SetRequestedOrientation(int orientation) override;
    int GetScreenOrientation() const override { return GetIPhoneScreenState().currentOrientation; }
    void SetScreenOrientation(int orientation) override;

    int ReportViewSizeAndOrientation(int width, int height, int orientation);
    void SetRenderingSize(int width, int height);
    int GetTargetOrientation() const;
    bool IsAutorotationRequested() const { return GetIPhoneScreenState().requestedOrientation == kAutoRotation; }
    bool IsOrientationEnabled(int orientation) const;
};

void InitScreenManager();
void ReleaseScreenManager();
ScreenManagerIPhone& GetScreenManager();
ScreenManagerIPhone* GetScreenManagerPtr();

// Told when the rendering size changes (the camera registry re-derives aspects).
extern void (*gResetAspectOfCameras)();
// Asked after an allowed orientation changes (the shell tries to rotate).
extern void (*gAttemptRotationToDeviceOrientation)();
