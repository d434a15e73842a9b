#pragma once
// A purchasable tile: icon, optional progress bar and badge, captions, a price
// line (a price text or a row of up to five icons, then an amount with its
// currency's icon) and a button. It shows whatever its record says; the screens
// that own cells build the records and decide prices and affordability.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Game/Config/SpriteRef.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class ShopCellData : public OrvanEngine::ScriptObject
{
public:
    OrvanEngine::Ref<OrvanEngine::ScriptObject> Key;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> Payload;
    std::optional<SpriteRef> Icon;
    std::string PriceText;
    int32_t FontSize = -1;
    int32_t IconCount = -1;
    float Progress = -1.0f;
    std::string ProgressText;
    bool Interactable = false;
    bool Greyed = false;
    std::string AmountText;
    std::optional<SpriteRef> CurrencyIcon;
    std::string BadgeText;
    std::string Caption;
    std::string Subcaption;
};

// What a record makes a cell show, decided before any widget is touched.
struct ShopCellLook
{
    bool EmptySlot = false;
    bool ProgressShown = false;
    bool ProgressFull = false;
    bool ProgressLabel = false;
    bool Badge = false;
    bool CaptionShown = false;
    bool SubcaptionShown = false;
    bool PriceLabel = false;
    // Icons of the row shown (0-5); -1 when the row itself is hidden.
    int32_t RowIcons = -1;
    int32_t FontSize = 0;
    bool AmountWithIcon = false;
    bool PlainAmount = false;
    bool Interactable = false;
    bool Greyed = false;

    static ShopCellLook Decide(const ShopCellData& data, int32_t defaultFontSize);
};

class ShopCell : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr size_t kRowIcons = 5;
    static constexpr const char* kFillSheet = "Shop";
    static constexpr const char* kFullFill = "fill_full";
    static constexpr const char* kPartFill = "fill_part";
    using Listener = std::function<void(ShopCell*)>;

    OrvanEngine::Ref<OrvanEngine::GameObject> EmptySlot;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PriceLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> IconRow;
    OrvanEngine::Ref<OrvanEngine::UI::Image> RowIcon0, RowIcon1, RowIcon2, RowIcon3, RowIcon4;
    OrvanEngine::Ref<OrvanEngine::GameObject> ProgressBar;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ProgressLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Image> ProgressFill;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    OrvanEngine::Ref<OrvanEngine::UI::Text> AmountLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Image> CurrencyIconImage;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PlainAmountLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> NoBadge;
    OrvanEngine::Ref<OrvanEngine::GameObject> Badge;
    OrvanEngine::Ref<OrvanEngine::UI::Text> BadgeLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> CaptionRoot;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Caption;

    void Awake();
    void Bind(const OrvanEngine::Ref<ShopCellData>& data, Listener listener);
    void SetPrice(const std::string& priceText, const std::string& amountText, const std::optional<SpriteRef>& currencyIcon, bool interactable, bool greyed);
    void OnClick();
    const OrvanEngine::Ref<ShopCellData>& get_Data() const { return m_Data; }
    int32_t get_DefaultFontSize() const { return m_DefaultFontSize; }

private:
    std::array<OrvanEngine::Ref<OrvanEngine::UI::Image>, kRowIcons> RowIcons() const { return {RowIcon0, RowIcon1, RowIcon2, RowIcon3, RowIcon4}; }
    OrvanEngine::Ref<ShopCellData> m_Data;
    Listener m_Listener;
    int32_t m_DefaultFontSize = 0;
    bool m_Awake = false;
    // What the price line's labels and currency image were last given (none: unknown, written next time).
    std::optional<std::string> m_OnPriceLabel, m_OnAmountLabel, m_OnPlainAmountLabel;
    std::optional<SpriteRef> m_OnCurrencyImage;
};
} // namespace Game
