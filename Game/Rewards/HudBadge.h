#pragma once
// One marker of the HUD's badge board: an icon with a count bubble, a sparkle
// and a glow, standing for one kind of thing the player can collect. The board
// styles it by kind from the badge contents, keeps its count and actions, and a
// tap runs the claim it was given, then the kind's poll.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Rewards/RewardCell.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ParticleSystem.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Vector2.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
// The style of one badge kind.
struct BadgeContent
{
    OrvanEngine::Vector2 Position;
    OrvanEngine::Vector2 Size;
    RewardSpriteRef IconSprite;
    OrvanEngine::Color Color;
};

struct BadgeContents
{
    static constexpr const char* kFirstSheet = "Rewards";
    static constexpr const char* kSecondSheet = "HudSheet";
    static constexpr const char* kColourA = "#ffd24a";
    static constexpr const char* kColourB = "#7fd8ff";
    // Kinds 1 to 30; kinds without a presenter entry (9, 22 to 26) have a style too.
    static const std::map<int32_t, BadgeContent>& Table();
    // The style of a kind; a kind without one is the key-not-found error.
    static const BadgeContent& Get(int32_t kind);
};

// The badges' pool, made by the menu side's set-up (step 17) and kept for the run.
struct HudBadgePool
{
    static constexpr const char* kPrefabPath = "Ui/HudBadge";
    static constexpr int32_t kSize = 30;
    static std::shared_ptr<Ui::CellPool>& Current();
};

class HudBadge : public OrvanEngine::MonoBehaviour
{
public:
    using Action = std::function<void()>;

    OrvanEngine::Ref<OrvanEngine::GameObject> VisualRoot;
    OrvanEngine::Ref<OrvanEngine::GameObject> CountBubble;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CountLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::RectTransform> Frame;
    OrvanEngine::Ref<OrvanEngine::ParticleSystem> Sparkle;
    OrvanEngine::Ref<OrvanEngine::GameObject> Glow;
    OrvanEngine::Ref<OrvanEngine::UI::Button> TapButton;

    void Awake();
    // Styles the badge for the kind: frame placed and sized, sparkle coloured, effects only above tier 1, count 1 with the kind's icon.
    void Init(int32_t kind, const BadgeContent& content);
    // Both actions replaced (none included); the bubble only above 1; an icon only when one is named.
    void Set(Action tap, Action poll, int32_t count, const RewardSpriteRef* icon);
    void OnClick();

    int32_t get_Kind() const { return m_Kind; }
    void set_Kind(int32_t kind) { m_Kind = kind; }
    int32_t get_Count() const { return m_Count; }
    const BadgeContent& get_Content() const { return m_Content; }
    const RewardSpriteRef& get_IconRef() const { return m_IconRef; }
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_RectTransform() const { return m_Rect; }
    bool get_IsVisible() const;
    void SetVisible(bool visible);
    // The board's column place the badge was last put at; -1 once taken from the pool.
    int32_t get_Place() const { return m_Place; }
    void set_Place(int32_t place) { m_Place = place; }

private:
    BadgeContent m_Content;
    RewardSpriteRef m_IconRef;
    Action m_Tap;
    Action m_Poll;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
    int32_t m_Kind = 0;
    int32_t m_Count = 0;
    int32_t m_Place = -1;
    // What the picture and the bubble were last switched to (-1: not yet): the board sets them
    // on every poll, and each look at an object costs a look-up.
    int32_t m_Shown = -1;
    int32_t m_Bubbled = -1;
};
} // namespace Game
