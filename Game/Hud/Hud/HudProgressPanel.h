#pragma once
// The HUD's progress panel: where the player stands on the current floor. A strip
// of three floor markers (this floor and the next two) and one of two views: the
// kills still needed before the floor's named character may come (a text and a
// bar), or, once none remain, how hard that character is. The handlers only mark
// what is out of date; the bars are worked out again at most once a frame.
#include <cstdint>
#include <string>

#include "Game/Events/GameEvents.h"
#include "Game/Hud/Hud/UiPulse.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ParticleSystem.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/Toggle.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class FloorState;
class Player;
} // namespace Game

namespace Game::Hud
{
// One marker of the strip: its background, its icon and its number (shown when it has no icon).
class HudFloorMarker : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Number;
};

// One look of the difficulty view: the rating label it stands for, its name's key, its icon and
// colour, and whether the icon pulses. The panel holds one for each label.
class HudDifficultyEntry : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::String> Key;
    OrvanEngine::Ref<OrvanEngine::String> NameKey;
    OrvanEngine::Ref<OrvanEngine::Sprite> Icon;
    OrvanEngine::Color Colour{1, 1, 1, 1};
    bool Pulse = false;
};

// The icon a marker shows.
enum class FloorMarkerIcon : int32_t
{
    None = 0,
    Special = 1,
    Alternative = 2,
};

// A special floor shows the special icon; a floor other than 0 whose definition has no entries (or is
// unknown) none, so its number shows; otherwise the special icon while a mode run is active.
FloorMarkerIcon ChooseMarkerIcon(int32_t floor, bool known, bool special, bool hasEntries, bool modeRunActive);

// The bar of kills made: at least a tenth once the floor is started, full once none remain.
// `ready`: no kills remain (a floor asking none counts as done).
struct KillBar
{
    float value = 0;
    bool ready = false;
    bool operator==(const KillBar&) const = default;
};
KillBar KillBarFor(int32_t remaining, int32_t required);

// The enemies' joint health: 0 with none on the floor, never below 0.075 while one stands.
float EnemyBarValue(int32_t activeCount, double current, double maximum);

// Which view the panel shows this frame.
enum class ProgressPanelView : int32_t
{
    Hidden = 0,
    Progress = 1,
    Difficulty = 2,
    // The boss may come, but the difficulty view waits for the fight (or for menu 9 to go).
    DifficultyHidden = 3,
};

struct ProgressFacts
{
    bool blocked = false;
    bool inputForcedOff = false;
    bool finished = false;
    bool bossReady = false;
    int32_t phase = 0;
    int32_t topMenu = 0;
};
ProgressPanelView DecideProgressView(const ProgressFacts& facts);

class HudProgressPanel : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kNoneLeftKey = "hud.kills.none";
    static constexpr const char* kOneLeftKey = "hud.kills.one";
    static constexpr const char* kSeveralLeftKey = "hud.kills.several";
    // The floor option's row: its caption (and the caption's shadow), and the word of its switch.
    static constexpr const char* kFirstLabelKey = "hud.floor_option";
    static constexpr const char* kSecondLabelKey = "hud.floor_option.switch";
    static constexpr const char* kLogPrefix = "HUD: ";
    static constexpr const char* kNormalMarkerSprite = "frame";
    static constexpr const char* kSpecialMarkerSprite = "specialframe";
    static constexpr const char* kAlternativeIconSprite = "base";
    static constexpr const char* kSpecialIconSprite = "special";
    static constexpr int32_t kDifficultyHiddenMenu = 9;
    static constexpr float kProgressSeconds = 0.4f;
    static constexpr float kEnemyBarSeconds = 0.2f;

    // Set in the prefab.
    OrvanEngine::Ref<OrvanEngine::Behaviour> StripBehaviour;
    OrvanEngine::Ref<HudFloorMarker> Marker0, Marker1, Marker2;
    OrvanEngine::Ref<OrvanEngine::GameObject> DifficultyView;
    OrvanEngine::Ref<OrvanEngine::UI::Graphic> DifficultyGraphic;
    OrvanEngine::Ref<OrvanEngine::UI::Text> DifficultyName;
    OrvanEngine::Ref<OrvanEngine::GameObject> ProgressView;
    OrvanEngine::Ref<OrvanEngine::UI::Text> RemainingText;
    OrvanEngine::Ref<AnimatedSlider> ProgressBar;
    OrvanEngine::Ref<OrvanEngine::ParticleSystem> ReadyEffect;
    OrvanEngine::Ref<OrvanEngine::GameObject> CharacterBar;
    OrvanEngine::Ref<AnimatedSlider> CharacterHealth;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CharacterName;
    OrvanEngine::Ref<OrvanEngine::GameObject> NoModeObject;
    OrvanEngine::Ref<OrvanEngine::GameObject> ModeObject;
    OrvanEngine::Ref<UiPulse> DifficultyPulse;
    OrvanEngine::Ref<HudDifficultyEntry> Difficulty0, Difficulty1, Difficulty2, Difficulty3;
    // The floor option: its row (shown where the floor offers it), its toggle and its labels.
    OrvanEngine::Ref<OrvanEngine::GameObject> ToggleRow;
    OrvanEngine::Ref<OrvanEngine::UI::Toggle> FloorToggle;
    // The row's caption: a tap on it flips the option too.
    OrvanEngine::Ref<OrvanEngine::UI::Button> FlipButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LabelA, LabelB, LabelC;
    // Handed to the difficulty pulse when a new rating shows.
    float PulseScale = 1.4f, PulseDuration = 0.8f, PulseGap = 0.1f, PulseSeconds = 3.0f;

    // The remaining-kills text (a mode panel shows it too).
    static std::string GetRemainingText(int32_t count);

    void Awake();
    void OnEnable();
    void OnDisable();
    void Update();
    void LateUpdate();

    void SetFloor(int32_t floorNumber);
    // The toggle's change, and a tap that flips the option (the toggle then shows it): both store it
    // in the player's record (or the mode run's).
    void OnFloorToggleChanged(bool value);
    void FlipFloorToggle();
    // The featured character's bar, its name and its health (none: hidden).
    void SetCharacter(const Character* character);
    // Whether the panel's view changes, between two refreshes, hide the boss bar: only a change to or
    // from the kills' view does (the boss stage's bar stays while the difficulty view waits and shows).
    static bool HidesBossBar(ProgressPanelView before, ProgressPanelView after);
    void Refresh();
    void UpdateProgress(bool instant);
    void UpdateDifficulty();
    void UpdateEnemyBar();
    void PlayDifficultyPulse();
    // The first entry for the rating label; none logs an error.
    HudDifficultyEntry* FindDifficultyEntry(const std::string& key) const;
    // The rating of the hero against the floor's named character (its name, or the boss its entry
    // picked); empty when there is none to rate (no such prototype, no hero, or the rating's
    // services not published).
    static std::string RateNamedCharacter(Player& player, const FloorState& floor);

    const std::string* get_DifficultyOverride() const { return m_HasOverride ? &m_DifficultyOverride : nullptr; }
    void set_DifficultyOverride(const std::string* key);
    const std::string& get_DifficultyKey() const { return m_DifficultyKey; }
    void set_DifficultyKey(std::string key) { m_DifficultyKey = std::move(key); }
    int32_t get_Floor() const { return m_Floor; }
    bool get_ProgressDirty() const { return m_ProgressDirty; }
    bool get_EnemyBarDirty() const { return m_EnemyBarDirty; }
    // What the last update showed: the kills left and asked and the bar's target.
    int32_t get_Remaining() const { return m_Remaining; }
    int32_t get_Required() const { return m_Required; }
    const std::string& get_Text() const { return m_Text; }
    bool get_LateRefreshDone() const { return m_LateRefreshDone; }
    const std::string& get_ShownDifficultyKey() const { return m_ShownDifficultyKey; }

    // Handlers of the game's events.
    void OnFloorEntered(FloorState* floor);
    void OnPhaseChanged(FloorPhase, FloorPhase);
    void OnDamage(Character* attacker, Character* target, OrvanEngine::Vector3, double, bool, bool, bool, HitKind, SkillKind, HitSource);
    void OnCharacterDied(Character* victim, Character* killer, bool, SkillKind);
    void OnFloorsAdvanced(Player*, int32_t, int32_t, int32_t);
    void OnAugmentAdded(Player*, const std::string&);

private:
    void SetMarker(int32_t floor, const OrvanEngine::Ref<HudFloorMarker>& marker, bool highlight);
    void ShowFloorToggle();
    OrvanEngine::Ref<OrvanEngine::Sprite> SpriteFor(FloorMarkerIcon icon) const;

    OrvanEngine::Ref<OrvanEngine::Sprite> m_NormalMarker, m_SpecialMarker, m_AlternativeIcon, m_SpecialIcon;
    OrvanEngine::Color m_Highlight{1, 1, 1, 1};
    int32_t m_Floor = 0;
    bool m_LateRefreshDone = false;
    bool m_EnemyBarDirty = false, m_ProgressDirty = false;
    bool m_CountPending = false;
    bool m_Subscribed = false;
    // The toggle is being set to what is stored: its change is not the player's.
    bool m_ShowingToggle = false;
    bool m_HasOverride = false;
    std::string m_DifficultyOverride, m_DifficultyKey, m_ShownDifficultyKey;
    int32_t m_Remaining = -1, m_Required = -1;
    std::string m_Text;
    // The view of the last refresh: the boss bar goes only when the kills' view comes or goes.
    ProgressPanelView m_View = ProgressPanelView::Hidden;
    float m_EnemyBarTarget = -1.0f;
};

void RegisterProgressPanelClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
