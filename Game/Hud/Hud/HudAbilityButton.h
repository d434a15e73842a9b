#pragma once
// One button of the HUD's ability bar: the ability's icon and upper-case name,
// a radial fill and a countdown while it recharges, the locked look while its
// slot is unavailable or empty. Slot 3 is the special button: a fixed icon, no
// ability. The button keeps no cool-down of its own: the HUD refreshes it every
// frame from the ability service's answers.
#include <cstdint>
#include <functional>
#include <string>

#include "Game/Hud/Hud/PanelSlider.h"
#include "Game/Hud/Hud/UiPulse.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::Hud
{
// What the button asks of the ability service, by ability kind.
class IHudAbilityQueries
{
public:
    virtual ~IHudAbilityQueries() = default;
    // False for a kind the service keeps no cool-down for.
    virtual bool Knows(int32_t kind) const = 0;
    virtual float Remaining(int32_t kind) const = 0;
    virtual float Readiness(int32_t kind) const = 0;
};

// The ability service of the running game; a kind it does not know answers "no cool-down, not ready".
class ServiceAbilityQueries final : public IHudAbilityQueries
{
public:
    bool Knows(int32_t kind) const override;
    float Remaining(int32_t kind) const override;
    float Readiness(int32_t kind) const override;
};

enum class HudButtonState : int32_t
{
    Locked = 0,
    Special = 1,
    Ability = 2,
};

// What a refresh shows, worked out apart from the components it writes.
struct HudAbilityLook
{
    HudButtonState state = HudButtonState::Locked;
    bool interactable = false;
    bool countdownShown = false;
    bool fillShown = false;
    float fillAmount = 1.0f;
    // Whole seconds left, rounded up; shown with the countdown.
    int32_t countdown = 0;
    bool operator==(const HudAbilityLook&) const = default;
};

// `abilityKnown`: the button has an ability with a definition and a cool-down the service keeps.
HudAbilityLook DecideAbilityLook(bool available, bool readyInteractable, bool special, bool abilityKnown, float remaining, float readiness);

class HudAbilityButton : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kSheet = "HudSheet";
    static constexpr const char* kLockedSprite = "locked";
    static constexpr const char* kSpecialSprite = "special";
    static constexpr const char* kAbilityFrameSprite = "frame";
    static constexpr const char* kSpecialFrameSprite = "specialframe";
    static constexpr const char* kUnknownWarning = "HUD: the ability %d has no definition; its button stays locked";

    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Frame;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Touch;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CountdownLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Image> CooldownFill;
    // Echoes the icon once when the ability is ready again.
    OrvanEngine::Ref<UiPulse> Pulse;
    // The attention mark (the special button's, when an item was marked).
    OrvanEngine::Ref<OrvanEngine::GameObject> Mark;
    // Slides the button down out of its slot of the bar and back.
    OrvanEngine::Ref<PanelSlider> Slider;
    void SetMark(bool on);
    bool get_Marked() const { return m_Marked; }

    // Binds the button: an ability kind (0: none) or the special slot.
    void Setup(int32_t abilityKind, bool special);
    void Refresh(bool available, bool readyInteractable, const IHudAbilityQueries& queries);
    int32_t get_Ability() const { return m_Ability; }
    bool get_IsSpecial() const { return m_IsSpecial; }
    // The ability has a row in the skill table (a kind without one keeps the locked look).
    bool get_IsKnown() const { return m_Known; }
    const HudAbilityLook& get_Look() const { return m_Look; }
    const std::string& get_Name() const { return m_Name; }
    void OnDisable();
    // The button's touch reaches the HUD with the slot it stands in.
    void Bind(int32_t slot, std::function<void(int32_t)> tapped);
    void OnClicked();

private:
    void Apply(const HudAbilityLook& look);
    int32_t m_Slot = -1;
    float m_LastRemaining = 0.0f;
    std::function<void(int32_t)> m_Tapped;
    bool m_Listening = false;
    int32_t m_Ability = 0;
    bool m_IsSpecial = false;
    bool m_Known = false;
    bool m_Marked = false;
    std::string m_Name;
    HudAbilityLook m_Look{};
    bool m_Applied = false;
    OrvanEngine::Ref<OrvanEngine::Sprite> m_AbilitySprite;
};
} // namespace Game::Hud
