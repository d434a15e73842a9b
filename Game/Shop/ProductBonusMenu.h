#pragma once
// Content 48 in window 27: for every bonus kind the products grant, the total the
// player draws from the products owned, with the kind's icon and name and how many
// products add to it. Kinds summing to exactly 0 are hidden; with none left an
// empty-state marker shows. A product bought while the content is open rebuilds it.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Player;

class ProductBonusCell : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::GameObject> Separator;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ValueText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CountText;
};

class ProductBonusMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 48;
    static constexpr int32_t kWindow = 27;
    static constexpr const char* kTitleKey = "shop.bonuses.title";
    static constexpr const char* kDescriptionKey = "shop.bonuses.description";
    static constexpr const char* kRunDescriptionKey = "shop.bonuses.run";
    static constexpr const char* kLabelKey = "shop.bonuses.label";
    static constexpr const char* kEmptyKey = "shop.bonuses.empty";
    static constexpr const char* kCountPrefix = "x";
    // The fewest rows the list is divided into, so a short list keeps its row height.
    static constexpr int32_t kMinRows = 8;

    OrvanEngine::Ref<OrvanEngine::RectTransform> ListParent;
    OrvanEngine::Ref<OrvanEngine::GameObject> EmptyMarker;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Description;
    OrvanEngine::Ref<ProductBonusCell> Template;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SecondLabel;

    // One line as the list shows it.
    struct Line
    {
        int32_t Kind = 0;
        std::string Value;
        int32_t Count = 0;
    };
    // The shown lines in registry order: every kind whose sum is not exactly 0.
    static std::vector<Line> CollectLines(const std::vector<int32_t>& kinds, const OrderedDict<int32_t, BonusAggregate::KindTotal>& totals);
    static std::string GetTitle();

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;
    void OnDestroy();
    void BuildCells();
    void Rebuild();
    const std::vector<OrvanEngine::Ref<ProductBonusCell>>& get_Cells() const { return m_Cells; }

private:
    void Subscribe(bool on);
    void OnAugmentAdded(Player*, const std::string&);
    std::vector<OrvanEngine::Ref<ProductBonusCell>> m_Cells;
    std::vector<int32_t> m_Kinds;
    bool m_Subscribed = false;
};
} // namespace Game
