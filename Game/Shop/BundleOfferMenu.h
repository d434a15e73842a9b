#pragma once
// Content 30 in window 9: the offers screen. Its sections, each shown only when
// it has something: the player's offer slots (with the time to their refresh),
// the augments not yet owned (the first six), the featured entries (up to three
// keys of the settings) and the store's gem packs. Prices,
// affordability and the countdown are kept current every 2 seconds and on the
// currency, augment and slot events; a tap buys or opens the purchase dialog.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Shop/ShopCell.h"
#include "Game/Shop/ShopOffer.h"
#include "Game/Shop/ShopSettings.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Player;

// What a lesson shows in one offer slot's cell in place of the slot's deal: a title, a caption
// (the label pair's text), the amount in the kind's currency or the free text. Nothing to buy.
class ShownOffer : public OrvanEngine::ScriptObject
{
public:
    CurrencyKind Kind = CurrencyKind::None;
    std::pair<std::string, std::string> Label;
    bool Free = false;
    double Amount = 0;
    std::string Title;
};

class BundleOfferMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 30;
    static constexpr int32_t kWindow = 9;
    static constexpr size_t kProducts = 6;
    static constexpr size_t kFeatured = 3;
    static constexpr float kRefreshSeconds = 2.0f;
    static constexpr int64_t kVisitKeptSeconds = 1209600;   // 14 days
    static constexpr const char* kTitleKey = "shop.offers.title";
    static constexpr const char* kDaysKey = "shop.offers.days";
    static constexpr const char* kHoursKey = "shop.offers.hours";

    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        int32_t Placement = 0;
        ShopOffer::BackCallback OnBack;
        ShopOffer::CompletedCallback OnCompleted;
    };

    OrvanEngine::Ref<OrvanEngine::RectTransform> SlotGrid;
    OrvanEngine::Ref<OrvanEngine::GameObject> SlotSection;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SlotTitle;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SlotTimer;
    OrvanEngine::Ref<OrvanEngine::RectTransform> ProductGrid;
    OrvanEngine::Ref<OrvanEngine::GameObject> ProductSection;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ProductTitle;
    OrvanEngine::Ref<OrvanEngine::RectTransform> StoreGrid;
    OrvanEngine::Ref<OrvanEngine::GameObject> StoreSection;
    OrvanEngine::Ref<OrvanEngine::UI::Text> StoreTitle;
    OrvanEngine::Ref<OrvanEngine::RectTransform> FeaturedGrid;
    OrvanEngine::Ref<OrvanEngine::GameObject> FeaturedSection;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FeaturedTitle;
    // The featured store entry on its own (window 27, content 53).
    OrvanEngine::Ref<OrvanEngine::UI::Button> FeaturedButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FeaturedButtonLabel;
    // In the slot section: what the slots hold, listed in content 22 (window 28).
    OrvanEngine::Ref<OrvanEngine::UI::Button> ContentsButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ContentsButtonLabel;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;
    bool OnBackPressed() override;
    void Update();

    void Rebuild();
    void OpenPromotionContent();
    // Content 22 listing each shown slot's offer (its description and price), unless the manager is busy.
    void OpenSlotContents();
    void OnCellClicked(ShopCell* cell);
    // The record in the offer slot cell at the index until the screen is built again; false (nothing
    // shown) for an index without a cell.
    bool ShowOffer(int32_t index, const OrvanEngine::Ref<ShownOffer>& record);
    // The cell record of a shown offer.
    static OrvanEngine::Ref<ShopCellData> ShownOfferData(const OrvanEngine::Ref<ShownOffer>& record);
    bool HasOfferCell(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < m_OfferCells.size(); }
    OrvanEngine::Ref<ShopCell> GetOfferCell(int32_t index) const { return HasOfferCell(index) ? m_OfferCells[static_cast<size_t>(index)] : nullptr; }
    const std::vector<OrvanEngine::Ref<ShopCell>>& get_OfferCells() const { return m_OfferCells; }
    const std::vector<OrvanEngine::Ref<ShopCell>>& get_ProductCells() const { return m_ProductCells; }
    const std::vector<OrvanEngine::Ref<ShopCell>>& get_FeaturedCells() const { return m_FeaturedCells; }
    const std::vector<OrvanEngine::Ref<ShopCell>>& get_StoreCells() const { return m_StoreCells; }
    // The featured entries the settings name, in order: at most three, keys without an entry skipped.
    static std::vector<const ContentDefinition*> FeaturedEntries(const OfferBalance& balance);
    int32_t get_Refreshes() const { return m_Refreshes; }

    // The days text above 72 hours, else hours and minutes.
    static std::string FormatTimeLeft(int64_t seconds);
    // Drops the visit times older than 14 days before now, then adds now.
    static void RecordVisit(std::vector<int64_t>& times, int64_t now);
    // The record of an offer's cell.
    static OrvanEngine::Ref<ShopCellData> OfferRecord(const OrvanEngine::Ref<ShopOffer>& offer);

private:
    void ClearSections();
    OrvanEngine::Ref<ShopCell> TakeCell(const OrvanEngine::Ref<OrvanEngine::RectTransform>& grid, size_t index, int32_t columns, int32_t rows);
    void AddOfferCell(const ContentDefinition* entry, const DealEntryRef& slot, const OrvanEngine::Ref<OrvanEngine::RectTransform>& grid, size_t index,
                      int32_t columns, int32_t rows = 1);
    OrvanEngine::Ref<ShopOffer> CreateOffer(const ContentDefinition* entry, const DealEntryRef& slot);
    void Subscribe(bool on);
    void OnCurrencyChanged(Player*, CurrencyKind, double, bool, const std::string&, CurrencyContext, double);
    void OnAugmentAdded(Player*, const std::string&);
    void OnSlotsRefreshed(Player*);
    void Close();
    void OnStorePurchaseDone(const ContentDefinition* entry, int32_t result);

    OrvanEngine::Ref<InputParameters> m_Parameters;
    std::vector<OrvanEngine::Ref<ShopCell>> m_OfferCells;
    std::vector<OrvanEngine::Ref<ShopCell>> m_ProductCells;
    std::vector<OrvanEngine::Ref<ShopCell>> m_StoreCells;
    std::vector<OrvanEngine::Ref<ShopCell>> m_FeaturedCells;
    // The window title's and the section labels' texts last written (none: written at the next refresh).
    std::array<std::optional<std::string>, 7> m_WrittenTitles;
    std::string m_CasedTitle;
    float m_NextRefresh = 0;
    int32_t m_Refreshes = 0;
    bool m_Subscribed = false;
    bool m_Open = false;
};
} // namespace Game
