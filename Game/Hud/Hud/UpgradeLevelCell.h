#pragma once
// One row of an upgrade list: an entry of the player's progression at one level,
// with its title, level pips, a progress bar with its have-and-need counts, the
// level's price and a state caption. A tap buys the level and flies the currency
// spent from the state button to the HUD. Cells are pooled from their prefab.
// What the cell reads of the progression comes through IUpgradeProgression: the
// list screen that owns the entries supplies it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Generic/ObjectPool.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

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
// An entry's progress towards a level: the bar's share and the counts it shows.
struct UpgradeProgress
{
    float ratio = 0;
    double have = 0, need = 0;
    bool maxed = false;
};

// The progression an upgrade list shows; texts come localised.
class IUpgradeProgression
{
public:
    virtual ~IUpgradeProgression() = default;
    virtual std::string Title(const std::string& entry) = 0;
    // The level's label, given its value of the entry's per-level table, formatted.
    virtual std::string LevelLabel(const std::string& entry, const std::string& value) = 0;
    virtual double LevelValue(const std::string& entry, int32_t level) = 0;
    virtual double Price(const std::string& entry, int32_t level) = 0;
    virtual bool HasReached(Player& player, const std::string& entry, int32_t level) = 0;
    virtual bool IsLocked(Player& player, const std::string& entry) = 0;
    virtual bool CanBuy(Player& player, const std::string& entry, int32_t level) = 0;
    virtual UpgradeProgress Progress(Player& player, const std::string& entry, int32_t level) = 0;
    // Buys the level; the price paid (0: nothing bought).
    virtual double Purchase(Player& player, const std::string& entry, int32_t level) = 0;
    // The owned label and the captions of the state button's states 3 (buy), 4 (not yet) and 7 (owned).
    virtual std::string OwnedLabel() = 0;
    virtual std::string Caption(int32_t state) = 0;
    // The list screen's progression (none until a screen lists one).
    static std::shared_ptr<IUpgradeProgression>& Current();
};

// The pips' colours and the bar's least share once a level is under way.
inline constexpr float kUpgradeUnreachedPip[4] = {43 / 255.0f, 43 / 255.0f, 43 / 255.0f, 214 / 255.0f};
inline constexpr float kUpgradeDoneIcon[4] = {1.0f, 224 / 255.0f, 125 / 255.0f, 1.0f};
// The bar's value for a share: at least a tenth once above 0, never past full.
float UpgradeBarValue(float ratio);
// "have / need", empty when the entry is maxed.
std::string UpgradeCountText(const UpgradeProgress& progress);

class UpgradeLevelCell : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Ui/UpgradeLevelCell";
    static constexpr const char* kSheet = "HudSheet";
    static constexpr const char* kOpenSprite = "shop_icon";
    static constexpr const char* kDoneSprite = "special";
    static constexpr const char* kCountPattern = "%s / %s";
    static constexpr int32_t kBuyState = 3, kWaitState = 4, kOwnedState = 7;
    // The currency a level is paid in, and the kind its flight is.
    static constexpr int32_t kPriceCurrency = 2;
    // The row styles' tints.
    static constexpr float kStyleA[4] = {34 / 255.0f, 36 / 255.0f, 64 / 255.0f, 0.2f};
    static constexpr float kStyleB[4] = {53 / 255.0f, 57 / 255.0f, 98 / 255.0f, 0.2f};

    // Set in the prefab.
    OrvanEngine::Ref<OrvanEngine::UI::Graphic> Background;
    OrvanEngine::Ref<OrvanEngine::GameObject> DoneMark;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleText;
    OrvanEngine::Ref<OrvanEngine::Behaviour> BuyHighlight;
    OrvanEngine::Ref<OrvanEngine::RectTransform> StateButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> StateCaption;
    OrvanEngine::Ref<OrvanEngine::GameObject> ProgressRoot;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PriceText;
    OrvanEngine::Ref<AnimatedSlider> ProgressSlider;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ProgressText;
    // The pips are the images under it, one a level.
    OrvanEngine::Ref<OrvanEngine::GameObject> PipsRoot;

    void Awake();
    void Bind(std::string entry, int32_t level, bool styleB);
    void Refresh(bool active, int32_t level);
    void OnTap();
    std::string LevelLabel() const;

    const std::string& get_Entry() const { return m_Entry; }
    int32_t get_Level() const { return m_Level; }
    bool get_IsActive() const { return m_IsActive; }
    int32_t get_State() const { return m_State; }
    const std::vector<OrvanEngine::Ref<OrvanEngine::UI::Image>>& get_Pips() const { return m_Pips; }

private:
    void SetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text);
    OrvanEngine::Ref<OrvanEngine::UI::Button> m_CellButton;
    std::vector<OrvanEngine::Ref<OrvanEngine::UI::Image>> m_Pips;
    std::string m_Entry;
    int32_t m_Level = 0;
    bool m_IsActive = false;
    int32_t m_State = 0;
};

// The pool's factory: a cell from the prefab, inactive, under the persistent root.
class UpgradeLevelCellFactory final : public IPoolFactory<OrvanEngine::Ref<UpgradeLevelCell>>
{
public:
    UpgradeLevelCellFactory(std::string path, int32_t layer) : m_Objects(std::move(path), layer) {}
    OrvanEngine::Ref<UpgradeLevelCell> Create() override;
    void ReleaseResources() override { m_Objects.ReleaseResources(); }
    void Recycle(const OrvanEngine::Ref<UpgradeLevelCell>& cell) override;
    void Destroy(const OrvanEngine::Ref<UpgradeLevelCell>& cell) override;

private:
    Ui::CellPoolFactory m_Objects;
};

void RegisterUpgradeLevelCellClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
