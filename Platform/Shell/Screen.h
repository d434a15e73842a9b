#pragma once
// Screens: the main screen (from the device profile) and simulated external
// ones. Bounds are in points; modes in pixels.
#include "Platform/Foundation/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace pal
{
    class Screen
    {
    public:
        Screen(Size boundsPoints, double scale, double nativeScale);

        Rect Bounds() const { return Rect{{0, 0}, m_Bounds}; }
        void SetBoundsSize(Size s) { m_Bounds = s; }
        double Scale() const { return m_Scale; }
        double NativeScale() const { return m_NativeScale; }
        Size PreferredMode() const { return {m_Bounds.width * m_Scale, m_Bounds.height * m_Scale}; }
        Size CurrentMode() const { return m_CurrentMode; }
        void SetCurrentMode(Size pixels) { m_CurrentMode = pixels; }
        int OverscanCompensation() const { return m_Overscan; }
        void SetOverscanCompensation(int v) { m_Overscan = v; }

        static std::shared_ptr<Screen> Main();
        static std::vector<std::shared_ptr<Screen>> All();

        // Rebuilds the main screen from the current device profile (start-up, tests).
        static void ResetScreens();
        // Simulated external screens; post the connect and disconnect notifications.
        static void Connect(std::shared_ptr<Screen> screen);
        static void Disconnect(const std::shared_ptr<Screen>& screen);

    private:
        Size m_Bounds;
        double m_Scale;
        double m_NativeScale;
        Size m_CurrentMode;
        int m_Overscan = 0;
    };

    extern const char* const kScreenDidConnectNotification;     // object: the Screen
    extern const char* const kScreenDidDisconnectNotification;
}
