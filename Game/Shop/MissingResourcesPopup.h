#pragma once
// Content 4 in window 10: an action needs currencies or items the player lacks.
// It lists each missing one with its amount and the price of filling the gap:
// one gem (currency kind 2) per missing item, currencies adding nothing. The
// window's button fills: it pays the price, grants what was missing, saves, and
// then hands back to the caller (typically a retry) or closes. Short of gems it
// opens the top-up (content 31) with the gems missing and grants nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Menus/MenuBase.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class ContentPopupMenu;
class Inventory;
class Player;

// One line of the popup: a count badge, a frame, an icon and the amount.
class MissingResourceLine : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::GameObject> Badge;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Frame;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Amount;
};

class MissingResourcesPopup : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 4;
    static constexpr int32_t kWindow = 10;
    static constexpr int32_t kPriceKind = 2;
    // A missing currency is bought too: one gem per this many units (gems themselves 1:1), rounded up.
    static constexpr double kUnitsPerGem = 10;
    static constexpr int32_t kTopUpContent = 31;
    static constexpr const char* kTitleKey = "shop.missing.title";
    static constexpr const char* kTotalKey = "shop.missing.total";
    static constexpr const char* kFrameSprite = "frame";

    class InputParams : public OrvanEngine::ScriptObject
    {
    public:
        // Currency kind and amount missing, in the caller's order.
        std::vector<std::pair<int32_t, double>> MissingResources;
        // Item id and count missing.
        std::vector<std::pair<std::string, int32_t>> MissingItems;
        std::function<void()> OnCompleted;
    };

    // What one line shows: a currency (its kind) or an item (its sprite), the amount.
    struct Line
    {
        int32_t currencyKind = 0;   // 0 for an item
        std::string itemSprite;
        std::string amountText;
        bool countBadge = false;
    };

    enum class FillResult
    {
        Filled,
        TooFewGems,
        NoPlayer,
    };

    OrvanEngine::Ref<MissingResourceLine> Line0, Line1, Line2, Line3;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Total;

    int32_t MenuId() const override { return kMenuId; }
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;
    // The window's button: pays, grants and hands back, or opens the top-up.
    void Fill();
    bool get_IsBusy() const { return m_Filling; }
    double get_Price() const { return m_Price; }
    const std::vector<Line>& get_Lines() const { return m_Lines; }

    // One gem per missing item the inventory knows; currencies add nothing.
    static double Price(const InputParams& input, const Inventory* inventory);
    // The lines in order: currencies with an amount above 0, then known items with
    // a count above 0 (an unknown item is skipped with a warning).
    static std::vector<Line> Lines(const InputParams& input, const Inventory* inventory);
    // Pays the price in gems and grants everything missing, then saves; with
    // fewer gems than the price nothing changes and `missing` is the gems lacking.
    static FillResult FillNow(Player& player, const InputParams& input, double& missing);
    // The shortest decimal text that reads back as the same number.
    static std::string DecimalText(double value);

private:
    ContentPopupMenu* Host() const;
    void Bind(bool on);
    void ShowLine(const OrvanEngine::Ref<MissingResourceLine>& cell, const Line* line);
    std::vector<OrvanEngine::Ref<MissingResourceLine>> Cells() const { return {Line0, Line1, Line2, Line3}; }
    OrvanEngine::Ref<InputParams> m_Input;
    std::vector<Line> m_Lines;
    double m_Price = 0;
    bool m_Bound = false;
    bool m_Filling = false;
};
} // namespace Game
