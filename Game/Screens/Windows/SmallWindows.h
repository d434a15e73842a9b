#pragma once
// Window 3, a popup without dim beside the element just touched that closes on
// the next release anywhere; window 5, two labels with the current floor.
#include "Game/Screens/Windows/WindowFrame.h"

namespace Game
{
class PointerPopupMenu : public WindowFrame
{
public:
    static constexpr float kAnchorGap = 100.0f;
    static constexpr const char* kNoAnchorWarning = "Menus: the pointer popup found no element under the pointer";
    // The content root and the placement rectangle.
    OrvanEngine::Ref<OrvanEngine::RectTransform> Area;

    PointerPopupMenu() { Id = 3; }
    void SetTitle(const std::string&, const std::string&, const std::string&) override {}
    void SetCloseButtonVisible(bool) override {}
    static void Close();
    OrvanEngine::Enumerator PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool instant) override;
    void OnUpdate(float) override;
};

class FloorInfoMenu : public CanvasMenuBase
{
public:
    static constexpr const char* kFloorPrefix = "Floor ";
    static constexpr const char* kNote = "Tap to go on";
    static constexpr const char* kLogMessage = "Floor info: button pressed";
    OrvanEngine::Ref<OrvanEngine::UI::Text> FloorLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NoteLabel;

    int32_t MenuId() const override { return 5; }
    bool StacksOnTop() const override { return true; }
    void LogMessage();
    OrvanEngine::Enumerator PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
};
} // namespace Game
