#pragma once
// The main screen's ticker of the active competition's feed: short cards (who
// did what, with an icon) that fade in at the bottom of the panel, rise as newer
// ones push them up and fade out. The player's own new items come first; the
// other players' follow after a random pause of 2 to 6 s. At most three cards
// stay: a fourth dismisses the oldest early. Cards come from the ticker's pool
// and go back to it; tapping one opens the augments screen, or closes it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/AppServices/Content/CompetitionFeedText.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class FeedTickerItem : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr size_t kMaxSubject = 16, kSubjectKept = 14;
    static constexpr const char* kSuffix = "..";
    static constexpr float kMaxAuthorWidth = 280.0f, kMaxLineWidth = 620.0f, kMaxDetailWidth = 220.0f;
    static constexpr float kLowest = -3.4028235e38f;
    static constexpr int32_t kAugmentsMenu = 34, kBaseMenu = 33, kAugmentsTab = 1, kAugmentsEventTab = 3;

    OrvanEngine::Ref<OrvanEngine::UI::Text> AuthorLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> DetailLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<CanvasFader> Fader;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    float VisibleSeconds = 8.0f;
    float FadeOutSeconds = 2.0f;
    float QuickFadeSeconds = 0.2f;
    float Spacing = 100.0f;
    float RiseSpeed = 650.0f;
    float StartX = 0.0f;
    float StartY = 0.0f;
    float TargetY = kLowest;

    // Engine message: the card's button taps it.
    void Awake();
    void Setup(const App::CompetitionFeedLine& line, const OrvanEngine::Ref<OrvanEngine::RectTransform>& parent);
    void Reset();
    void SetSlot(int32_t index) { TargetY = StartY + static_cast<float>(index) * Spacing; }
    void Dismiss();
    bool get_Done() const { return m_Done; }
    void OnCardClicked();
    // Every frame: rise towards the slot.
    void Update();
    // The author's text as the card shows it before any width cut: 16 code points, or 14 and the suffix.
    static std::string ShortSubject(const std::string& subject);

private:
    OrvanEngine::Enumerator ShowRoutine();
    OrvanEngine::Enumerator LeaveRoutine();
    void StopRoutine();
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Routine;
    bool m_Done = false;
};

class FeedTicker : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Ui/FeedTicker";
    static constexpr const char* kCardPrefabPath = "Ui/FeedTickerCard";
    static constexpr int32_t kMinGapSeconds = 2, kMaxGapSeconds = 6;
    static constexpr float kPollSeconds = 1.0f;

    OrvanEngine::Ref<OrvanEngine::RectTransform> Cards;
    int32_t MaxVisible = 3;

    // Seams: real seconds since start-up and the random draw in 0..999 (the engine's by default).
    std::function<float()> Clock;
    std::function<int32_t()> Draw;
    // Where a new card comes from when the pool is empty: the card prefab by default.
    std::function<OrvanEngine::Ref<FeedTickerItem>()> MakeCard;

    // The panel from its prefab under the parent; none (with a warning) when the prefab is missing.
    static OrvanEngine::Ref<FeedTicker> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);
    void Awake();
    void OnEnable() { StartFeed(); }
    void OnDisable() { StopFeed(); }
    void StartFeed();
    void StopFeed();
    // One pass of the feed loop; false when the routine must end (the active run's entry is gone).
    bool Poll();
    const std::vector<OrvanEngine::Ref<FeedTickerItem>>& get_Shown() const { return m_Cards; }
    size_t get_PoolSize() const { return m_Pool.size(); }

private:
    OrvanEngine::Enumerator FeedRoutine();
    OrvanEngine::Ref<FeedTickerItem> TakeCard();
    void ReturnCard(const OrvanEngine::Ref<FeedTickerItem>& card);
    float Now() const;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Routine;
    std::vector<OrvanEngine::Ref<FeedTickerItem>> m_Cards;
    std::vector<OrvanEngine::Ref<FeedTickerItem>> m_Pool;
    float m_LastShown = 0.0f;
};
} // namespace Game
