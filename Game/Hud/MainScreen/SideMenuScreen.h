#pragma once
// Window 33, the side menu: a column of large buttons that slides in from the
// left. Each button opens its feature content in window 9 (or, for the shop, the
// shop's own screen); a feature whose content is still a placeholder is greyed
// and cannot be pressed. A drag over the left half of the play field brings the
// menu in under the finger while a floor is played and nothing else is open
// (SlidePanel); the HUD moves aside as far as the panel comes in.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Menus/StubMenus.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class SideMenuButton : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    // The pressed face, greyed while the feature is not there, and the row stripe behind it.
    OrvanEngine::Ref<OrvanEngine::UI::Image> Face;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Stripe;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<OrvanEngine::String> LabelKey;
    // The window the button opens (9 with ContentId, or a screen of its own such as 34).
    int32_t WindowId = 9;
    int32_t ContentId = 0;

    void Awake();
    void OnClicked();
    // Enabled or greyed, on the row colour of its place.
    void Show(bool enabled, bool odd);
    bool get_IsEnabled() const { return m_Enabled; }

private:
    bool m_Enabled = true;
    OrvanEngine::Color m_FaceColour{1, 1, 1, 1};
    bool m_FaceColourKept = false;
};

class SideMenuScreen : public StubWindow
{
public:
    static constexpr int32_t kMenuId = 33;
    static constexpr int32_t kFeatureWindow = 9;
    static constexpr int32_t kShopWindow = 34;
    static constexpr float kSlideSeconds = 0.15f;
    // Played as the panel slides in by itself and out (not under a finger, not at once).
    static constexpr int32_t kSlideInSoundGroup = 77, kSlideOutSoundGroup = 78;
    static constexpr const char* kLogPrefix = "Side menu: ";
    // A greyed button's colour: its row colour times this.
    static constexpr float kGreyFactor = 0.45f;

    int32_t MenuId() const override { return kMenuId; }
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool immediate) override;
    // Every button's state and row colour; the log names the open and greyed ones.
    void Refresh();
    // The row under the buttons: what the player holds (coins, gems, keys, souls and experience),
    // turning along while the menu is open.
    void FillCarousel();

    // Whether a button leads somewhere now: a content with its own screen, or the
    // shop while a floor is played and the shop is unlocked.
    static bool IsAvailable(int32_t windowId, int32_t contentId);
    // Opens a feature over the menu; nothing while the manager is busy.
    static void Open(int32_t windowId, int32_t contentId);
    // A drag from the edge may bring the menu in: a floor in play, the HUD shown,
    // not in its final phase, nothing open and the manager free.
    static bool CanSlideIn();
    // The slide's ease out (opening) and in (closing) over 0..1.
    static float EaseOut(float t);
    static float EaseIn(float t);

    // The panel's x: 0 open, get_HiddenX (negative) off the left edge.
    float get_PanelX() const;
    float get_HiddenX() const;
    // The window's local units per screen pixel.
    float get_LocalPerPixel() const;
    // Puts the panel at x and the HUD aside by as much as the panel is in.
    void PlacePanel(float x);
    // Slides the panel from where it is to open.
    void SettleOpen();
    // The button that opens a menu: a feature content by its id (window 9), else a screen of its
    // own by its window id; none when no button leads there.
    OrvanEngine::Ref<OrvanEngine::UI::Button> GetActionButton(int32_t menu);

private:
    OrvanEngine::Enumerator Slide(float from, float to, bool easeOut, float seconds);
    OrvanEngine::Ref<OrvanEngine::RectTransform> HudRoot();
    // Each slide's number: a newer one stops an older one.
    int32_t m_Slide = 0;
    float m_HudRestX = 0.0f;
    bool m_HudRestKept = false;
    // The prefab's buttons, gathered once: the window is made once and keeps them.
    std::vector<OrvanEngine::Ref<SideMenuButton>> m_Buttons;
};

} // namespace Game
