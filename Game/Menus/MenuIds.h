#pragma once
// The two id spaces of the menus: window ids (answered by CanvasMenuBase::MenuId,
// what the menu manager looks windows up by) and content ids (MenuBase::MenuId,
// the menu directory's keys and the option a hosting window is opened with). The
// same number may name a window and an unrelated content.
#include <array>
#include <cstdint>
#include <span>

namespace Game
{
// The hub's menu events carry window ids in this type; 0 is no window.
enum class MenuId : int32_t
{
};

struct WindowInfo
{
    int32_t id;
    bool stacksOnTop;
    // Shows the directory content named by the option it is opened with.
    bool hostsContents;
    // The class name, or the role for a window whose class has no name of its own.
    const char* name;
};

struct MenuContentInfo
{
    int32_t id;
    // Held by the menu directory from its start.
    bool registered;
    const char* name;
};

// A content id a screen passes to a hosting window.
struct HostedContent
{
    int32_t window;
    int32_t content;
};

struct MenuIds
{
    static constexpr int32_t None = 0;
    static constexpr int32_t Overlay = 20;
    static constexpr int32_t Ceremony = 26;
    static constexpr int32_t TabbedOverview = 23;
    static constexpr int32_t BaseScreen = 33;
    static constexpr int32_t AugmentTab = 34;

    // The 28 window classes, by id.
    static std::span<const WindowInfo> Windows();
    // The content classes, by id (the 74 of the id table and the level-entry content 12).
    static std::span<const MenuContentInfo> Contents();
    // The contents the directory loads at its start, in that order (49 ids).
    static std::span<const int32_t> DirectoryContents();
    // Contents the directory does not register at first but screens open: it loads
    // them after the registered ones, in this order.
    static std::span<const int32_t> FurtherDirectoryContents();
    // Every (window, content) pair the screens open, window by window.
    static std::span<const HostedContent> HostedContents();

    static const WindowInfo* FindWindow(int32_t id);
    static const MenuContentInfo* FindContent(int32_t id);
    // True for the windows the open-when-free request treats as no window (0, 23, 33, 34).
    static bool IsBaseScreen(int32_t id) { return id == None || id == TabbedOverview || id == BaseScreen || id == AugmentTab; }
};
} // namespace Game
