#pragma once
// The runner's routines round a floor's boss: the boss stage's banner (phase 5),
// the boss shown on the HUD (phase 6), the boss's own banner when it engages the
// hero and, when the floor's last boss falls, the boss-defeated routine.
#include <cstdint>
#include <string>

#include "Game/Hud/MainScreen/ResultNotice.h"
#include "ScriptApi/Coroutine.h"

namespace Game
{
class Character;
class FloorState;
struct StreakRecord;

namespace TutorialRoutines
{
inline constexpr const char* kFloorBannerKey = "tutorial.floor.banner";
inline constexpr const char* kFloorBannerContentKey = "tutorial.floor.banner.content";
inline constexpr const char* kBossBannerKey = "tutorial.boss.banner";
inline constexpr const char* kBossDownKey = "tutorial.boss.down";
inline constexpr int32_t kBossBannerSound = 11;
inline constexpr float kBannerCalm = 0.5f, kBannerAfterShow = 0.1f, kBannerHold = 2.0f, kBossPanelWait = 0.1f;
// The level result the analytics hear when a floor's boss falls.
inline constexpr int32_t kBossLevelResultCode = 5;

// The boss stage's title: the floor's content title or its plain one, with a running
// streak's place in it (" 2/5") behind.
std::string FloorBannerTitle(bool hasContent, const StreakRecord& streak);

// Phase 5: the banner, the fight begun and the hero healed to full, then phase 6.
struct FloorBannerStep
{
    static OrvanEngine::Enumerator Run();
};
// Phase 6: once the battlefield has characters, its boss on the HUD; then phase 4.
struct BossPanelStep
{
    static OrvanEngine::Enumerator Run();
};

// The first living boss of the floor's characters (none without one).
Character* FindFloorBoss(const FloorState& floor);
int32_t CountLiveBosses(const FloorState& floor);
// The character's boss in the HUD's panel; none hides the panel.
void ShowBossOnHud(const Character* boss);

// What the boss-defeated routine does, from what it finds when it starts.
struct BossDefeatedPlan
{
    bool pause = false;      // phase 3 now, phase 4 after the camera (a fight in play, the game calm)
    bool caption = false;    // the boss-down caption (the boss fell to no one)
    bool cameraMove = false; // unless the game is blocked
    bool holdCaption = false;
};
BossDefeatedPlan PlanBossDefeated(bool noKiller, bool blocked, bool fightInPlay);

struct BossDefeatedRoutine
{
    static OrvanEngine::Enumerator Run(bool noKiller);
};
} // namespace TutorialRoutines

// The boss's announcement: its title, the character's name beneath, and at its end
// the boss on the HUD's panel.
class BossBanner final : public ResultNotice
{
public:
    explicit BossBanner(Character* boss);
    static std::shared_ptr<BossBanner> Create(Character* boss);

protected:
    void OnCompleted() override;

private:
    // Held by name and looked up again at the end: the boss may be gone by then.
    std::string m_BossName;
};
} // namespace Game
