#pragma once
// Tasks on the HUD's layout and header, on the floor's fight, and two event waits: the floor's boss
// placed (event 125, the player's tutorial-wait flag set meanwhile) and a marked character defeated
// by a standing foe (event 13).
#include <cstdint>
#include <memory>

#include "Game/Events/GameEventList.h"
#include "Game/Menus/TutorialMessages/MessageTypeTable.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"

namespace Game
{
class Character;

GAME_ENUM(HudLayout, "Game.HudLayout", false, GAME_HUD_LAYOUT)

// The floor in play is asked for its fight (the phase operation, started and not waited for) unless
// it fights already or has turned to its end. No floor in play: passed over with a warning.
class BeginCombatTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.BeginCombatTask")
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
};

// The HUD's header (its two top bars) slides in or out over 0.21 s, and the step waits those 0.21 s
// whichever way it goes. Without a HUD the slide is passed over with a warning; the wait stands.
class HudHeaderTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.HudHeaderTask")
    static constexpr const char* kShowKey = "show";
    static constexpr float kSlideSeconds = 0.21f;
    HudHeaderTask() = default;
    explicit HudHeaderTask(bool show) : Show(show) {}
    bool Show = false;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// The HUD switched to its full layout: shown, its side buttons and header in; the HUD keeps what it
// shows. Another layout changes nothing, with a warning. Ends without a frame.
class HudFullLayoutTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.HudFullLayoutTask")
    static constexpr const char* kLayoutKey = "layout";
    static constexpr const char* kWarning = "Tutorial: the HUD has no layout {0}; nothing changes";
    HudFullLayoutTask() = default;
    explicit HudFullLayoutTask(HudLayout layout) : Layout(layout) {}
    HudLayout Layout = HudLayout::Full;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Waits for event 125 (the floor's boss placed); every frame until then the player's tutorial-wait
// flag (TutorialOps) is set, and the event (or a run that ends otherwise) clears it. Each run waits afresh.
class WaitForBossPlacedTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.WaitForBossPlacedTask")
    bool Done = false;
    void OnBossPlaced();
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
};

// Waits for event 13 with a marked character (one an effect marker is on) defeated by a standing foe
// (the characters the battlefield counts active); a call without either character is ignored. It
// waits through floors left and entered. Each run waits afresh.
class WaitForCharacterEventTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.WaitForCharacterEventTask")
    bool Done = false;
    // Whether the defeat is the one waited for.
    static bool Accepts(const Character* defeated, const Character* by);
    void OnCharacterDied(Character* defeated, Character* by, bool flag, SkillKind kind);
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
};
} // namespace Game
