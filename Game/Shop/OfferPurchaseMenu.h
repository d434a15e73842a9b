#pragma once
// Content 66 in window 10: one purchasable thing with its picture, texts and
// price, bought when the player confirms with the window's price button. A
// product is paid in currency kind 4 through the product purchase; the grant
// and its save come before the dialog closes, and nothing is paid for a product
// the player can no longer afford or already owns. A character-value pack (the
// quick-start pack) shows two price rows, one unit and all units; short of its
// currency it opens the top-up with the amount missing.
#include <cstdint>
#include <functional>
#include <string>

#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Shop/ShopOffer.h"
#include "Game/Menus/MenuBase.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class ContentPopupMenu;
class Player;

// A priced increase of one character value of the active hero.
class CharacterValuePack : public OrvanEngine::ScriptObject
{
public:
    int32_t CurrencyKind = 2;
    int32_t ValueKind = 4;
    double PriceOne = 0;
    double PriceAll = 0;
    int32_t Units = 1;
    std::function<void()> OnPurchased;
};

// One price row of the dialog: its button, the currency, the price and the count.
class OfferPriceRowView : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Currency;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Price;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Count;
};

class OfferPurchaseMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 66;
    static constexpr int32_t kBuySound = 34;
    static constexpr const char* kTitleKey = "shop.purchase.title";
    static constexpr const char* kBodyKey = "shop.purchase.body";
    static constexpr const char* kOfferTitleKey = "shop.offer.title";
    static constexpr const char* kOfferLeftKey = "shop.offer.left";
    static constexpr const char* kPackTitleKey = "shop.pack.title";
    static constexpr const char* kPackBodyKey = "shop.pack.body";
    static constexpr const char* kPackCountKey = "shop.pack.count";
    static constexpr int32_t kTopUpPlacement = 5;
    static constexpr const char* kEventTitleKey = "shop.event.unit.title";
    static constexpr const char* kEventBodyKey = "shop.event.unit.body";
    static constexpr const char* kEventCardsTitleKey = "shop.event.cards.title";
    static constexpr const char* kEventCardsSubtitleKey = "shop.event.cards.subtitle";

    OrvanEngine::Ref<OfferPriceRowView> RowOne, RowAll;

    // What a product purchase did: bought, or why nothing was paid.
    enum class BuyResult
    {
        Bought,
        NoProduct,
        NotAffordable,
    };

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& argument) override;
    void OnClosed() override;
    void BuyProduct();
    // The price rows: one unit, all units.
    void BuyOne();
    void BuyAll();
    // Back from the top-up: the offers screen when it is on top, else this dialog again.
    void Reopen();

    // Pays and grants the product and saves the player; nothing when it is owned or costs more than the player holds.
    static BuyResult BuyProductNow(Player& player, const ProductEntryRef& product);
    // One unit of the offer; the key's purchase counter grows only when that
    // bought the offer's last unit (a top-up opened instead counts nothing).
    static void BuyOfferUnit(ShopOffer& offer);
    // One unit, or all the units left; the counter grows only for a completed purchase of the last unit(s).
    static void BuyOfferUnits(ShopOffer& offer, bool all);
    // Units of the pack's character value for its currency, saved; with less of
    // that currency than the price nothing changes and `missing` is the shortfall, rounded up.
    static BuyResult BuyPackNow(Player& player, const CharacterValuePack& pack, int32_t units, double price, double& missing);
    // Units of an event: one, or all the run record can still buy, for the catalogue's unit
    // price each, paid in gems through the mode purchase and saved. No unit left: NoProduct;
    // short of gems nothing changes and `missing` is the shortfall, rounded up.
    static BuyResult BuyEventNow(Player& player, const std::string& key, bool all, int32_t& units, double& price, double& missing);
    // The newest bought unit's card offer in the ceremony, the other windows closed first; false when none is pending.
    static bool ShowCatalogReward(Player& player);
    // Fills a price row: the count through its key, the price, the currency's sprite.
    static void SetPriceRow(OfferPriceRowView& row, int32_t currencyKind, int32_t count, double price);
    const OrvanEngine::Ref<CharacterValuePack>& get_Pack() const { return m_Pack; }
    const ProductEntryRef& get_Product() const { return m_Product; }
    const OrvanEngine::Ref<ShopOffer>& get_Offer() const { return m_Offer; }

private:
    ContentPopupMenu* Host() const;
    void Bind(bool on);
    void ShowOffer(ContentPopupMenu& host, const ShopOffer& shown);
    void ShowPack(ContentPopupMenu& host, const CharacterValuePack& pack);
    void ShowEvent(ContentPopupMenu& host, const std::string& key);
    void BuyEvent(bool all);
    void ShowRows(bool shown);
    void BuyPack(int32_t units, double price);
    void BuyOfferRow(bool all);
    void ShowMissingCurrency(double missing);
    OrvanEngine::Ref<CharacterValuePack> m_Pack;
    std::string m_EventKey;
    bool m_HostButtonHidden = false;
    ProductEntryRef m_Product;
    OrvanEngine::Ref<ShopOffer> m_Offer;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> m_Argument;
    bool m_Bound = false;
};
} // namespace Game
