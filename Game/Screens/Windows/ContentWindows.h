#pragma once
// The frames that host one content: window 28 takes over input while it shows
// and opens without a scale-in; window 12 is its frame without transitions;
// window 27 scales in while a canvas fader fades it and lets the content play its
// hide routine first; windows 36 and 6 are plain frames.
#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Screens/Windows/WindowFrame.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
class SingleContentWindow : public WindowFrame
{
public:
    static constexpr const char* kTitleKey = "menu.window.title";
    // The close control is an object shown and hidden whole.
    OrvanEngine::Ref<OrvanEngine::GameObject> CloseObject;

    SingleContentWindow() { Id = 28; }
    void SetCloseButtonVisible(bool visible) override;
    void RequestClose() override;
    void ForceInputOn();
    // On top again after the window above closed: the override it may have released comes back.
    void OnResumed() override { ForceInputOn(); }
    OrvanEngine::Enumerator PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool instant) override;

protected:
    void OnFrameAwake() override;
    // Whether the loaded content locked gameplay input (told false again on close).
    bool m_LockedGameInput = false;
};

class InstantContentFrame : public SingleContentWindow
{
public:
    static constexpr const char* kInstantTitleKey = "menu.window.message";
    InstantContentFrame() { Id = 12; }
    void OnResumed() override {}
    OrvanEngine::Enumerator PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool instant) override;

protected:
    void OnFrameAwake() override;
};

class FadingContentWindow : public WindowFrame
{
public:
    static constexpr int32_t kOpenSoundGroup = 77;
    OrvanEngine::Ref<CanvasFader> PanelFader;

    FadingContentWindow() { Id = 27; }
    // No title and no close control of its own.
    void SetTitle(const std::string&, const std::string&, const std::string&) override {}
    void SetCloseButtonVisible(bool) override {}
    OrvanEngine::Enumerator PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool instant) override;
};

// A frame with the base behaviour only: no content, no transition.
class PlainWindow : public CanvasMenuBase
{
public:
    int32_t Id = 0;
    bool Stacks = false;
    int32_t MenuId() const override { return Id; }
    bool StacksOnTop() const override { return Stacks; }
};
} // namespace Game
