#pragma once
// A cell that sells one thing in place: the shop entry a triggered promotion
// names, or a plain item list priced in gems. It shows the price (or a free
// label), a buy button greyed while the purchase is not possible, and up to
// three reward rows. The event screen shows one for its event's promotion.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Game/AppServices/Promotions/Promotion.h"
#include "Game/Shop/ShopOffer.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class OfferPreviewRow : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
};

class OfferPreview : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr size_t kRows = 3;
    static constexpr const char* kFreeKey = "offer.preview.free";
    static constexpr const char* kBuyKey = "offer.preview.buy";

    OrvanEngine::Ref<OfferPreviewRow> RowTemplate;
    OrvanEngine::Ref<OrvanEngine::RectTransform> RowsParent;
    OrvanEngine::Ref<OrvanEngine::UI::Button> BuyButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> BuyLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Image> ButtonGraphic;
    OrvanEngine::Ref<OrvanEngine::GameObject> BlockedOverlay;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PriceText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> AmountText;

    void Awake();
    // The entry the promotion's trigger names; a promotion naming none leaves the cell as it was.
    void ShowPromotion(const App::PromotionRef& promotion);
    void ShowEntry(const ContentDefinition* entry);
    // Items priced in gems: below 1 the free label, else the price as the amount.
    void ShowItems(int32_t price, const std::vector<std::string>& keys);
    void HideRows();
    void OnBuyClicked();
    void Buy();
    void OnPurchaseCompleted(const ContentDefinition* entry, int32_t result);

    bool get_BuyEnabled() const { return m_BuyEnabled; }
    size_t get_ShownRows() const { return m_ShownRows; }
    const std::vector<OrvanEngine::Ref<OfferPreviewRow>>& get_Rows() const { return m_Rows; }
    const OrvanEngine::Ref<ShopOffer>& get_Offer() const { return m_Offer; }

private:
    void SetBuyEnabled(bool enabled);
    void ShowRow(size_t index, const std::string& text);

    std::vector<OrvanEngine::Ref<OfferPreviewRow>> m_Rows;
    std::optional<int32_t> m_ItemPrice;
    std::vector<std::string> m_Items;
    App::PromotionRef m_Promotion;
    OrvanEngine::Ref<ShopOffer> m_Offer;
    size_t m_ShownRows = 0;
    bool m_BuyEnabled = false;
    bool m_Awake = false;
};
} // namespace Game
