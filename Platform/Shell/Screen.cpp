/*
 * Keeps the screens in a function-local static list whose first entry is the main screen, built
 * from the current device profile on first use. External screens follow it. Connecting or
 * disconnecting one changes the list before posting, so observers already see the new list.
 */
#include "Platform/Shell/Screen.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>

namespace pal
{
    const char* const kScreenDidConnectNotification = "pal.ScreenDidConnect";
    const char* const kScreenDidDisconnectNotification = "pal.ScreenDidDisconnect";

    namespace
    {
        std::vector<std::shared_ptr<Screen>>& Screens()
        {
            static std::vector<std::shared_ptr<Screen>> s_Screens;
            return s_Screens;
        }
    }

    // PreferredMode reads m_Bounds and m_Scale, so m_CurrentMode has to be declared after them. A
    // 320 by 480 screen at scale 2 starts in a 640 by 960 mode.
    Screen::Screen(Size boundsPoints, double scale, double nativeScale)
        : m_Bounds(boundsPoints), m_Scale(scale), m_NativeScale(nativeScale), m_CurrentMode(PreferredMode()) {}

    std::shared_ptr<Screen> Screen::Main()
    {
        if (Screens().empty())
            ResetScreens();
        return Screens().front();
    }

    std::vector<std::shared_ptr<Screen>> Screen::All()
    {
        if (Screens().empty())
            ResetScreens();
        return Screens();
    }

    void Screen::ResetScreens()
    {
        const DeviceProfile& d = CurrentDevice();
        Screens().clear();
        Screens().push_back(std::make_shared<Screen>(Size{d.screenWidth, d.screenHeight}, d.screenScale, d.screenNativeScale));
    }

    void Screen::Connect(std::shared_ptr<Screen> screen)
    {
        // Builds the main screen if the list is empty, so that an external one cannot take the
        // front slot.
        Main();
        Screens().push_back(screen);
        NotificationCenter::Default().Post(kScreenDidConnectNotification, screen.get());
    }

    void Screen::Disconnect(const std::shared_ptr<Screen>& screen)
    {
        auto& list = Screens();
        auto it = std::find(list.begin(), list.end(), screen);
        if (it == list.end() || it == list.begin())
            return;   // the main screen stays
        // Keeps the screen alive for the notification after the list drops its reference.
        std::shared_ptr<Screen> keep = *it;
        list.erase(it);
        NotificationCenter::Default().Post(kScreenDidDisconnectNotification, keep.get());
    }
}
