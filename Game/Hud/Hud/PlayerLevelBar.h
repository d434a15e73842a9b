#pragma once
// The HUD's level bar: the player's level and how far its experience is into it.
// Gains are queued and the bar fills in short eased steps, rolling over into the
// next level with its effect and sound; the player's real level and experience
// were changed by the game before the gain reached the bar.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/Hud/Hud/FlyingIcons.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::Hud
{
class PlayerLevelBar : public CurrencyCounter
{
public:
    static constexpr const char* kLevelKey = "hud.level";
    static constexpr const char* kMaxKey = "hud.level.max";
    static constexpr int32_t kEaseKind = 3;
    static constexpr float kStepDuration = 0.13f;
    static constexpr int32_t kExperienceKind = 3;
    // How long the level-up effect stays on.
    static constexpr float kEffectTime = 0.5f;

    // Set in the prefab. The at-max object's text (if any) reads the max text.
    OrvanEngine::Ref<AnimatedSlider> ExperienceBar;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelText;
    // Restarted at each level-up (its children play with it).
    OrvanEngine::Ref<OrvanEngine::GameObject> LevelUpEffect;
    OrvanEngine::Ref<OrvanEngine::GameObject> BelowMax;
    OrvanEngine::Ref<OrvanEngine::GameObject> AtMax;
    // The sound group heard at a level-up (0: none).
    int32_t LevelUpSound = 0;

    // Told of each level the bar rolls over into, in the frame it does.
    std::function<void(int32_t level)> LevelledUp;

    PlayerLevelBar() { Kind = kExperienceKind; }

    void Punch() override;
    // The player's level and experience at once; queued gains are dropped.
    void Refresh() override;
    void EnableUnlimitedDisplay(double) override {}
    void AddAmount(double amount) override;

    bool IsAnimating() const;
    void Show(int32_t level, bool reset, double experience);
    // How full the bar is with that much experience into the shown level (0 where the level needs nothing).
    float GetFraction(double experience) const;
    void StartAnimator();

    void OnEnable();
    void OnDisable();
    void Update();
    // One frame of the gain routine, with that much unscaled time.
    void Step(float unscaledDelta);

    int32_t get_LevelShown() const { return m_Level; }
    double get_ExperienceShown() const { return m_Experience; }
    float get_FractionShown() const { return m_Fraction; }
    const std::string& get_LevelTextShown() const { return m_LevelText; }
    int32_t get_LevelUps() const { return m_LevelUps; }
    int32_t get_PendingCount() const { return static_cast<int32_t>(m_Pending.size()); }

    // The experience a level asks, and the highest level, from the balance.
    static double LevelNeed(int32_t level);
    static int32_t MaxLevel();

private:
    void LevelUpEffects();

    CountdownTimer m_Timer;
    CountdownTimer m_EffectTimer;
    bool m_Stepping = false;
    bool m_Running = false;
    double m_From = 0, m_To = 0, m_Delta = 0;
    std::vector<double> m_Pending;
    int32_t m_Level = 0;
    double m_Experience = 0;
    float m_Fraction = 0;
    std::string m_LevelText;
    int32_t m_LevelUps = 0;
};

void RegisterLevelBarClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
