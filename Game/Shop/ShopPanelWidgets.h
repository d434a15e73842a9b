#pragma once
// Small widgets of the augment tab screen. Each shows what its caller hands it and
// changes no game state.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Item;
class RunAugmentSet;

// An item's row: its name, its first effect described, its icon and its rarity's stars.
class AugmentCell : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> DescriptionText;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Star1, Star2, Star3, Star4, Star5;

    // False when the item's sprite is not on the items' sheet (the icon is then hidden).
    bool Bind(const Item& item);
    // The stars' authored places, remembered at the first bind: a row laid out again starts from them.
    const std::vector<OrvanEngine::Vector3>& get_IconPositions() const { return m_IconPositions; }
    const std::vector<OrvanEngine::Ref<OrvanEngine::UI::Image>>& get_IconRow() const { return m_IconRow; }
    const std::string& get_Description() const { return m_Description; }

private:
    void CacheIconPositions();
    std::vector<OrvanEngine::Ref<OrvanEngine::UI::Image>> m_IconRow;
    std::vector<OrvanEngine::Vector3> m_IconPositions;
    std::string m_Description;
};

// A button of one or two rows (each a button, its image and its label). The calls
// after `Setup` act on the row last set up.
class MenuActionButton : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::GameObject> FirstRow;
    OrvanEngine::Ref<OrvanEngine::UI::Button> FirstButton;
    OrvanEngine::Ref<OrvanEngine::UI::Image> FirstImage;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FirstLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> SecondRow;
    OrvanEngine::Ref<OrvanEngine::UI::Button> SecondButton;
    OrvanEngine::Ref<OrvanEngine::UI::Image> SecondImage;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SecondLabel;

    void Hide();
    // Shows the first row with the label; each call adds the action once more to its
    // button, so callers set a button up once.
    void Setup(const std::string& label, const OrvanEngine::ScriptAction<>& onClick);
    // The current row's button and the look of its image (null: the image's own material).
    void SetInteractable(bool interactable, const OrvanEngine::Ref<OrvanEngine::Material>& material);
    void SetLabel(const std::string& text);

    // 0 for the first row, 1 for the second, -1 before any set-up.
    int32_t get_CurrentRow() const { return m_Current; }
    const OrvanEngine::Ref<OrvanEngine::UI::Button>& get_CurrentButton() const;

private:
    int32_t m_Current = -1;
};
// What a named icon cell shows: a text key and a sprite of the shop's sheet.
struct NamedIconDefinition
{
    std::string nameKey;
    std::string sprite;
};

// A label with the localised name of a definition and its icon.
class NamedIconCell : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kSheet = "Shop";
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;

    // False when the definition names a sprite the sheet lacks; the icon is hidden without one.
    bool Bind(const NamedIconDefinition& definition);
};

// One line of a ranking as a row shows it.
struct RankingRowEntry
{
    std::string name;
    int32_t score = 0;
    // A sprite of the social sheet; empty for none.
    std::string avatar;
    // Unix seconds; INT64_MIN for never.
    int64_t lastSeen = INT64_MIN;
};

// A ranking list's row: its name, score, avatar and whether the entry was seen lately.
class RankingRow : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int64_t kOnlineSeconds = 120;
    static constexpr const char* kIconSheet = "Shop";
    static constexpr const char* kOnlineSprite = "status_online";
    static constexpr const char* kOfflineSprite = "status_offline";
    static constexpr const char* kAvatarSheet = "SocialSheet";
    // The rows' colours (alpha 0.2 over their list).
    static const OrvanEngine::Color kNormalColour;
    static const OrvanEngine::Color kHighlightColour;

    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ScoreText;
    OrvanEngine::Ref<OrvanEngine::UI::Image> OnlineImage;
    OrvanEngine::Ref<OrvanEngine::UI::Image> AvatarImage;

    void Awake();
    // The entry at the server clock's time.
    void Bind(const RankingRowEntry& entry, bool highlighted);
    void Bind(const RankingRowEntry& entry, bool highlighted, int64_t now);
    void UpdateScore(int64_t now);
    void UpdateOnlineIcon(int64_t now);
    // Hides what only a ranking line shows (the row serves other lists too).
    void HideRankingParts();
    const RankingRowEntry& get_Entry() const { return m_Entry; }
    bool get_ShowsOnline() const { return m_Online; }

private:
    RankingRowEntry m_Entry;
    OrvanEngine::Ref<OrvanEngine::Sprite> m_OnlineIcon, m_OfflineIcon;
    bool m_Made = false;
    bool m_Online = false;
};

// How a run's reward is named and drawn: a card of the card table by its own name
// and icon, an augment of the balance by its bonus kind's name and icon.
struct RunRewardLook
{
    std::string nameKey;
    std::string sheet;
    std::string sprite;
    // The key names neither a card nor an augment of the balance.
    static std::optional<RunRewardLook> Find(const std::string& key);
};

// A row of the run's rewards: the reward's name, the bonus its two kinds add up to,
// each kind's count and a marker while the reward is new.
class RunRewardRow : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kCountPrefix = "x";
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::GameObject> Marker;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PercentText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FirstCountText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SecondCountText;

    // False when the key has no look (shown by its key, no icon) or its icon is not on its sheet (hidden).
    bool Bind(const RunAugmentSet& rewards, const std::string& key);
    const std::string& get_Name() const { return m_Name; }
    const std::string& get_Percent() const { return m_Percent; }

private:
    std::string m_Name, m_Percent;
};

// The exchange's gems held and its claim button. The block is asked on every currency change while
// the exchange shows (many a second in a fight): it draws only when what it shows has changed.
class ExchangeClaimBlock
{
public:
    OrvanEngine::Ref<OrvanEngine::GameObject> Gems;
    OrvanEngine::Ref<OrvanEngine::UI::Text> GemsLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Claim;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ClaimLabel;

    // The gems held, and the claim while claims are left (each paying `value`); false when nothing changed.
    bool Show(double gems, int32_t left, double value);
    void Hide();
    // How often the block was drawn.
    int32_t get_Redraws() const { return m_Redraws; }

private:
    struct Look
    {
        double gems = 0;
        int32_t left = 0;
        double value = 0;
        bool operator==(const Look&) const = default;
    };
    std::optional<Look> m_Shown;
    int32_t m_Redraws = 0;
};
} // namespace Game
