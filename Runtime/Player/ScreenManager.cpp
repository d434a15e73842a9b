/*
 * Keeps the wished resolution, orientation and cursor state, and on the phone turns them into the
 * size that is rendered. The base class stores a resolution wish field by field, with -1 for no
 * wish, and fills the gaps from the current values when the wish is applied. ScreenManagerIPhone
 * also copies size and orientation wishes into s_State, which the shell shares. The shell's view
 * reports are reconciled there with the wishes, and the width and height getters read the result.
 * InitScreenManager has to run before GetScreenManager is used.
 */
#include "Runtime/Player/ScreenManager.h"
#include "Platform/Helpers/DeviceInfo.h"
#include "Platform/Helpers/PlatformHelpers.h"
#include "Runtime/Camera/IVRDevice.h"
#include "Runtime/Player/LowerResBlitTexture.h"

#include <cstdio>

void (*gResetAspectOfCameras)() = nullptr;
void (*gAttemptRotationToDeviceOrientation)() = nullptr;

ScreenManager::ScreenManager() = default;

ScreenManager::~ScreenManager()
{
    // The texture is looked up by its ID, because the object clean-up may have destroyed it
    // already; a stored pointer could dangle here.
    if (LowerResBlitTexture* t = FindLowerResBlitTexture())
        DestroyObject(t);
}

LowerResBlitTexture* ScreenManager::FindLowerResBlitTexture() const
{
    if (m_LowerResBlitTexture == 0)
        return nullptr;
    return dynamic_cast<LowerResBlitTexture*>(FindObjectByInstanceID(m_LowerResBlitTexture));
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    if (LowerResBlitTexture* t = FindLowerResBlitTexture())
        return t;
    // Reached on first use and also when the stored ID no longer finds a texture. A failed
    // creation stores 0, so the next call tries again.
    LowerResBlitTexture* t = CreateLowerResBlitTexture();
    m_LowerResBlitTexture = t ? t->GetInstanceID() : 0;
    return t;
}

void ScreenManager::RequestResolution(int width, int height, bool fullscreen, int refreshRate)
{
    // All four fields are overwritten, so a waiting fullscreen wish is replaced too. A -1 passed
    // in means that the current value is kept when the wish is applied.
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullscreen ? 1 : 0;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::ApplyRequestedResolution()
{
    if (m_RequestedWidth == -1 && m_RequestedHeight == -1 && m_RequestedFullscreen == -1 && m_RequestedRefreshRate == -1)
        return false;
    // With only RequestFullscreen(true) waiting on a 1136 by 640 screen, this yields 1136, 640,
    // true and the current refresh rate.
    int w = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    int h = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    bool fs = m_RequestedFullscreen != -1 ? m_RequestedFullscreen == 1 : GetIsFullscreen();
    int rate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolution().refreshRate;
    SetResolutionImmediate(w, h, fs, rate);
    // Clearing the wish makes the next call return false until something new is requested. The
    // true result says that a wish was consumed, whatever SetResolutionImmediate returned.
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullscreen = m_RequestedRefreshRate = -1;
    return true;
}

bool ScreenManager::SetResolutionImmediate(int, int, bool, int) { return false; }
void ScreenManager::SelectDisplay(int) {}
std::vector<Resolution> ScreenManager::GetResolutions() { return {}; }
Resolution ScreenManager::GetCurrentResolution() { return Resolution{GetWidth(), GetHeight(), 0}; }
int ScreenManager::GetSleepTimeout() { return -1; }
void ScreenManager::SetSleepTimeout(int) {}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInside = inside;
    // m_ShowCursor is saved around the call, so an override of SetShowCursor that stores its
    // argument can't lose the wish while a lock state of 1 hides the cursor.
    bool keep = m_ShowCursor;
    SetShowCursor(GetShowCursor() && GetCursorLockState() != 1);
    m_ShowCursor = keep;
}

void ScreenManager::ReapplyResolution()
{
    // Gaps are filled with current values and the whole is requested again, so the next
    // ApplyRequestedResolution does a full set even if nothing was waiting.
    int w = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    int h = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    bool fs = m_RequestedFullscreen != -1 ? m_RequestedFullscreen == 1 : GetIsFullscreen();
    int rate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolution().refreshRate;
    RequestResolution(w, h, fs, rate);
}

void ScreenManager::SetRequestedOrientation(int orientation) { m_RequestedOrientation = orientation; }
void ScreenManager::SetScreenOrientation(int orientation) { m_ScreenOrientation = orientation; }

void ScreenManager::SetAllowedOrientation(int maskValue, bool enabled)
{
    if (enabled)
        m_AllowedOrientations |= maskValue;
    else
        m_AllowedOrientations &= ~maskValue;
    // The shell is asked after the mask has its new value, and also when the call left the mask as
    // it was.
    if (gAttemptRotationToDeviceOrientation)
        gAttemptRotationToDeviceOrientation();
}

void ScreenManager::SetFullscreenFromScript(bool fullscreen)
{
    // A waiting wish counts before the actual state. If the screen is fullscreen and a wish for
    // windowed waits, passing true still replaces that wish.
    bool current = m_RequestedFullscreen != -1 ? m_RequestedFullscreen == 1 : GetIsFullscreen();
    if (current != fullscreen)
        RequestFullscreen(fullscreen);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    // Withdrawing the permission also releases a held lock; granting it takes no lock.
    if (!allow)
        SetCursorLock(false);
}

void ScreenManager::EnableOrientationsFromPlayerSettings(bool portrait, bool upsideDown, bool landscapeRight, bool landscapeLeft)
{
    SetAllowedOrientation(kAllowPortrait, portrait);
    SetAllowedOrientation(kAllowPortraitUpsideDown, upsideDown);
    SetAllowedOrientation(kAllowLandscapeRight, landscapeRight);
    SetAllowedOrientation(kAllowLandscapeLeft, landscapeLeft);
}

void ScreenManager::SetRequestedOrientationFromPlayerSetting(int value)
{
    // The setting's numbers differ from ScreenOrientation: 2 becomes kLandscapeRight, which is 4,
    // and 3 becomes kLandscapeLeft. Other values leave the requested orientation alone.
    switch (value)
    {
        case 0: SetRequestedOrientation(kPortrait); break;
        case 1: SetRequestedOrientation(kPortraitUpsideDown); break;
        case 2: SetRequestedOrientation(kLandscapeRight); break;
        case 3: SetRequestedOrientation(kLandscapeLeft); break;
        default: break;
    }
}

// --- ScreenManagerIPhone ---------------------------------------------------

namespace
{
    IPhoneScreenState s_State;
    ScreenManagerIPhone* s_Screen = nullptr;

    void OrientRequestedSize(int o)
    {
        IPhoneScreenState& st = s_State;
        if (st.requestedWidth <= 0 || st.requestedHeight <= 0)
            return;
        // Turns the requested size to fit the orientation: 640 by 1136 becomes 1136 by 640 for
        // orientation 3 or 4. A size of zero or less means no request and is left alone, as is the
        // size for orientation 0 or 5.
        bool swap = ((o == 1 || o == 2) && st.requestedHeight < st.requestedWidth) ||
                    ((o == 3 || o == 4) && st.requestedWidth < st.requestedHeight);
        if (swap)
        {
            int t = st.requestedWidth;
            st.requestedWidth = st.requestedHeight;
            st.requestedHeight = t;
        }
    }
}

IPhoneScreenState& GetIPhoneScreenState() { return s_State; }

void ScreenManagerIPhone::RequestResolution(int width, int height, bool fullscreen, int refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    s_State.requestedWidth = width;
    s_State.requestedHeight = height;
    // Only the copy in s_State is turned; the base class keeps the size as it was asked for.
    OrientRequestedSize(GetTargetOrientation());
}

Resolution ScreenManagerIPhone::GetCurrentResolution() { return Resolution{s_State.renderingWidth, s_State.renderingHeight, 60}; }

int ScreenManagerIPhone::GetSleepTimeout() { return IsIdleTimerEnabled() ? 15 : -1; }
// Only -1 has a meaning of its own: it stops the idle timer. Other values just enable it, and the
// getter then answers 15 whatever was passed.
void ScreenManagerIPhone::SetSleepTimeout(int timeout) { SetIdleTimerEnabled(timeout != -1); }
float ScreenManagerIPhone::GetDPI() const { return DeviceDPI(); }

void ScreenManagerIPhone::SetRequestedOrientation(int orientation)
{
    ScreenManager::SetRequestedOrientation(orientation);
    s_State.requestedOrientation = orientation;
    OrientRequestedSize(GetTargetOrientation());
}

void ScreenManagerIPhone::SetScreenOrientation(int)
{
    std::printf("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

int ScreenManagerIPhone::ReportViewSizeAndOrientation(int w, int h, int o)
{
    s_State.systemWidth = w;
    s_State.systemHeight = h;
    s_State.currentOrientation = o;
    // An unknown orientation records the view size but leaves the rendering size and the wishes as
    // they were.
    if (o == 0)
        return 0;
    // The view's shape overrules an orientation that contradicts it: 1136 by 640 reported with 1
    // becomes 3, and 640 by 1136 reported with 3 becomes 2. A square view keeps what was reported.
    if (h < w && (o == 1 || o == 2))
        o = o == 1 ? 3 : 4;
    else if (w < h && (o == 3 || o == 4))
        o = o == 3 ? 2 : 1;
    s_State.currentOrientation = o;
    OrientRequestedSize(o);
    // A fixed wish follows the corrected orientation in both copies. Autorotation has to stay, or
    // the first report would pin the screen.
    if (s_State.requestedOrientation != kAutoRotation)
    {
        s_State.requestedOrientation = o;
        m_RequestedOrientation = o;
    }
    // The requested size has been turned by now, so it can replace the view's size directly;
    // without a request the view's size is rendered.
    s_State.renderingWidth = s_State.requestedWidth > 0 ? s_State.requestedWidth : w;
    s_State.renderingHeight = s_State.requestedHeight > 0 ? s_State.requestedHeight : h;
    return o;
}

void ScreenManagerIPhone::SetRenderingSize(int width, int height)
{
    const bool changed = s_State.renderingWidth != width || s_State.renderingHeight != height;
    s_State.renderingWidth = width;
    s_State.renderingHeight = height;
    // Eye textures sized from the screen follow it at the headset's next update.
    if (IVRDevice* vr = GetIVRDevice(); vr && changed)
        vr->RequestEyeTextureRecreation();
    // Aspects are reset on each call, even when the size is the same.
    if (gResetAspectOfCameras)
        gResetAspectOfCameras();
}

int ScreenManagerIPhone::GetTargetOrientation() const
{
    return s_State.requestedOrientation == kAutoRotation ? s_State.currentOrientation : s_State.requestedOrientation;
}

bool ScreenManagerIPhone::IsOrientationEnabled(int orientation) const
{
    if (orientation < 1 || orientation > 4)
        return false;
    // Orientations count from 1 and mask bits from 0: orientation 3 tests bit value 4,
    // kAllowLandscapeLeft. The range check above keeps kAutoRotation from reaching the shift.
    return (m_AllowedOrientations & (1 << (orientation - 1))) != 0;
}

void InitScreenManager()
{
    if (!s_Screen)
        s_Screen = new ScreenManagerIPhone();
}

void ReleaseScreenManager()
{
    delete s_Screen;
    s_Screen = nullptr;
    // The sizes are the screen manager's: a later start asks for its own. The orientations stay: the
    // shell's display frames after a shut-down still read them, and 0 is no orientation to turn to.
    IPhoneScreenState fresh;
    fresh.currentOrientation = s_State.currentOrientation;
    fresh.requestedOrientation = s_State.requestedOrientation;
    s_State = fresh;
}

// Valid only between InitScreenManager and ReleaseScreenManager; callers that may run outside that
// span use the pointer form and test it.
ScreenManagerIPhone& GetScreenManager() { return *s_Screen; }
ScreenManagerIPhone* GetScreenManagerPtr() { return s_Screen; }
