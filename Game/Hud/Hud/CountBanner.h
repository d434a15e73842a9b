#pragma once
// A banner over the play field that celebrates a count reached in the fight (one
// graphic per tier, 3 to 10 and more) with its reward: it pops in, holds for two
// seconds and fades. Its second mode shows a special graphic with an amount and
// hands the amount on when the hold ends.
#include <cstdint>
#include <functional>
#include <string>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::Hud
{
enum class CountBannerPhase : int32_t
{
    Idle = 0,
    ScaleIn = 1,
    Hold = 2,
    Fade = 3,
};

// The tier object a count shows: 0 to 7 for 3 to 10 and more; -1 below 3 (no tier).
int32_t CountTierIndex(int32_t count);

class CountBanner : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kTierCount = 8;
    static constexpr float kDisplayTime = 2.0f, kFadeTime = 0.2f, kScaleInTime = 0.2f;
    static constexpr int32_t kScaleEasing = 14;
    static constexpr const char* kTitleKey = "hud.count.title";
    static constexpr const char* kSpecialTitleKey = "hud.count.special.title";
    // Followed by 3 to 10, or "special": the fixed labels of the nine objects.
    static constexpr const char* kTierKeyPrefix = "hud.count.tier.";
    static constexpr const char* kSpecialLabel = "special";
    static constexpr const char* kIconSprite = "coin";
    static constexpr const char* kLogPrefix = "Count banner: ";
    static inline const OrvanEngine::Color kGold{1.0f, 0.78f, 0.1f, 1.0f};
    static inline const OrvanEngine::Color kSpecialColour{21.0f / 255.0f, 148.0f / 255.0f, 231.0f / 255.0f, 1.0f};

    // Set in the prefab. `Tiers` holds the eight tier objects in order, then the special one.
    OrvanEngine::Ref<OrvanEngine::CanvasGroup> Group;
    OrvanEngine::Ref<OrvanEngine::RectTransform> Panel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Title;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Amount;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::RectTransform> Tiers;

    void Awake();
    void Start();
    void Update();
    // One frame: the pop-in counts unscaled time, the hold and the fade the game's.
    void Step(float deltaTime, float unscaledDeltaTime);

    // A count's tier with its reward amount. While not fading a lower count than the one shown is
    // ignored; a show during the hold extends it, one during the fade starts over.
    void ShowCount(int32_t count, double amount);
    // The special graphic with an amount; `done` gets the amount once, when the hold ends. A second
    // call during the hold replaces the first (only its own `done` runs).
    void ShowAmount(double amount, std::function<void(double)> done);

    bool get_IsAnimating() const { return m_Phase != CountBannerPhase::Idle; }
    CountBannerPhase get_Phase() const { return m_Phase; }
    int32_t get_Count() const { return m_Count; }
    double get_ShownAmount() const { return m_Amount; }
    // The tier object on display (0 to 7, 8 for the special one; -1: none).
    int32_t get_ShownTier() const { return m_ShownTier; }
    const std::string& get_TitleText() const { return m_TitleText; }

private:
    void Cache();
    void ShowOnly(int32_t index);
    void StartRoutine();
    void SetAlpha(float alpha);
    void SetScale(float scale);
    void SetAmountText(double amount, OrvanEngine::Color colour);
    OrvanEngine::Ref<OrvanEngine::GameObject> TierObject(int32_t index) const;

    CountBannerPhase m_Phase = CountBannerPhase::Idle;
    float m_ScaleElapsed = 0, m_HoldElapsed = 0, m_FadeElapsed = 0;
    int32_t m_Count = 0;
    double m_Amount = 0;
    int32_t m_ShownTier = -1;
    std::string m_TitleText;
    std::function<void(double)> m_Done;
    bool m_Cached = false;
    int32_t m_WarmUpFrames = 0;
};

void RegisterCountBannerClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
