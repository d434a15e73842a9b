#pragma once
// What the runner's routines put over the floor: the full-screen black overlay
// (a restart and a floor transition happen behind it) and the defeat caption
// with its countdown. One canvas of its own, above the HUD and below the windows.
#include <cstdint>
#include <string>

#include "Game/Screens/Widgets/CanvasFader.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class TutorialScreenOverlay : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kSortingOrder = 95;
    static constexpr const char* kDefeatCaptionKey = "tutorial.defeat.caption";

    OrvanEngine::Ref<CanvasFader> Overlay;
    OrvanEngine::Ref<OrvanEngine::UI::Image> OverlayImage;
    OrvanEngine::Ref<CanvasFader> CaptionGroup;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CaptionText;
    OrvanEngine::Ref<CanvasFader> CountdownGroup;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CountdownText;

    // The overlay and its groups made in code under the parent, all hidden.
    static OrvanEngine::Ref<TutorialScreenOverlay> Build(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);
    // The current tutorial runner's overlay; none without a runner.
    static TutorialScreenOverlay* Current();

    // The overlay in or out over the seconds (0: at once); the fade's handle, none when it ended at once.
    OrvanEngine::Ref<OrvanEngine::Coroutine> SetOverlay(bool shown, float seconds);
    bool get_OverlayShown() const { return m_OverlayShown; }
    // Black by default; the rebirth turns it white and gives it back black.
    void SetOverlayColour(const OrvanEngine::Color& colour);
    void SetCaption(const std::string& text);
    void SetCountdown(const std::string& text);
    const std::string& get_Caption() const { return m_Caption; }
    const std::string& get_Countdown() const { return m_Countdown; }
    // Everything hidden at once (a failed routine's clean-up).
    void HideAll();

private:
    bool m_OverlayShown = false;
    std::string m_Caption, m_Countdown;
};
} // namespace Game
