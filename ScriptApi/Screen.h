#pragma once
// The screen (size, density, resolution requests, full screen, orientation, sleep
// timeout) and the cursor, as the engine's screen manager keeps them.
#include <cstddef>
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace OrvanEngine
{
struct Resolution
{
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RefreshRate = 0;

    int32_t get_width() const { return m_Width; }
    int32_t get_height() const { return m_Height; }
    int32_t get_refreshRate() const { return m_RefreshRate; }
};
static_assert(sizeof(Resolution) == 12 && offsetof(Resolution, m_RefreshRate) == 8);

enum class ScreenOrientation : int32_t
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

enum class CursorLockMode : int32_t
{
    None = 0,
    Locked = 1,
    Confined = 2,
};

class SleepTimeout
{
public:
    static constexpr int32_t NeverSleep = -1;
    static constexpr int32_t SystemSetting = -2;
};

class Screen
{
public:
    Screen() = delete;

    static Ref<Array<Resolution>> get_resolutions();
    // A request, applied by the engine between frames; the size is matched to the
    // orientation in force.
    static void SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate = 0);
    static int32_t get_width();
    static int32_t get_height();
    static float get_dpi();
    static bool get_fullScreen();
    static void set_fullScreen(bool fullscreen);
    static ScreenOrientation get_orientation();
    static void set_sleepTimeout(int32_t timeout);
};

class Cursor
{
public:
    Cursor() = delete;

    static void set_visible(bool visible);
    static CursorLockMode get_lockState();
};

void RegisterScreenClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
