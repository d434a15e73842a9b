#pragma once
// The HUD's side buttons A to D (E is the shop button, drawn by the alert rules):
// when each is shown, usable or greyed, and when it carries its attention mark,
// decided from plain facts; and the behaviour on each button that draws the look
// and passes its tap to the HUD.
#include <array>
#include <cstdint>
#include <string>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Sprite.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class Player;
}

namespace Game::Hud
{
enum class SideSlot : int32_t
{
    A = 0,
    B = 1,
    C = 2,
    D = 3,
    E = 4,
};

struct SideButtonFacts
{
    bool hudFlag = false;
    bool standardFloor = false;
    int32_t inputOverride = 0;  // the input controller's slot 6: 2 keeps every mark off
    bool runActive = false;
    bool introOpen = false;        // the intro feature (the override flag opens it too)
    bool buttonCUnlocked = false;  // unlocked by game code
    bool advanced = false;         // the override flag, more than one run, or past floor index 8
    bool pendingEntries = false;   // the player's card list holds a card
    bool claimableEntry = false;   // an unseen card with points and a known character
    bool progressFlag = false, progressToClaim = false;
    bool readyEntries = false;
    int32_t claimableCount = 0;
    // The status record: the alert record's offer flag stands for its state byte 1, and its second flag.
    bool stateByteIsOne = false, secondStatusFlag = false;
    bool availability = false;
    // Balance switches, at their defaults (the offer switch is the alert settings').
    bool statusMarkA = false;
    bool plainStatusMark = true;
    bool hideProgressMark = true;
};

struct SideButtonLook
{
    bool shown = false;
    bool unlocked = false;
    bool mark = false;
    bool operator==(const SideButtonLook&) const = default;
};

// A to D by their slot.
using SideButtonLooks = std::array<SideButtonLook, 4>;

// The mark of C alone (also refreshed apart from the buttons).
bool DecideMarkC(const SideButtonFacts& f);
bool DecideMarkA(const SideButtonFacts& f);
bool DecideMarkB(const SideButtonFacts& f);
bool DecideMarkD(const SideButtonFacts& f);
SideButtonLooks DecideSideButtons(const SideButtonFacts& f);

// The player's side of the facts (the level and the settings' switches are the caller's).
SideButtonFacts SideFactsOf(const Player& player);
const char* SideSlotName(SideSlot slot);

class HudSideButton : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kSheet = "HudSheet";
    static constexpr const char* kNormalSprite = "base";
    static constexpr const char* kMarkedSprite = "base_marked";

    // Set in the prefab: which button it is (0 to 3 for A to D) and the window and option a tap opens.
    int32_t Slot = 0;
    int32_t Menu = 0;
    int32_t Option = 0;
    OrvanEngine::Ref<OrvanEngine::CanvasGroup> Group;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::GameObject> Badge;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Touch;

    // Draws the look; true when it changed. `lockable`: false keeps the button usable whatever the look says.
    bool Apply(const SideButtonLook& look, bool lockable);
    const SideButtonLook& get_Look() const { return m_Look; }
    void Listen();
    void OnClicked();

private:
    SideButtonLook m_Look{};
    bool m_Applied = false;
    bool m_Listening = false;
};

void RegisterSideButtonClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
