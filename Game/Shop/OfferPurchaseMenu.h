#pragma once
// Content 66 in window 10: one purchasable thing with its picture, texts and
// price, bought when the player confirms with the window's price button. A
// product is paid in currency kind 4 through the product purchase; the grant
// and its save come before the dialog closes, and nothing is paid for a product
// the player can no longer afford or already owns.
#include <cstdint>
#include <string>

#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Shop/ShopOffer.h"
#include "Game/Menus/MenuBase.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class ContentPopupMenu;
class Player;

class OfferPurchaseMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 66;
    static constexpr int32_t kBuySound = 34;
    static constexpr const char* kTitleKey = "shop.purchase.title";
    static constexpr const char* kBodyKey = "shop.purchase.body";
    static constexpr const char* kOfferTitleKey = "shop.offer.title";
    static constexpr const char* kOfferLeftKey = "shop.offer.left";

    // What a product purchase did: bought, or why nothing was paid.
    enum class BuyResult
    {
        Bought,
        NoProduct,
        NotAffordable,
    };

    int32_t MenuId() const override { return kMenuId; }
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& argument) override;
    void OnClosed() override;
    void BuyProduct();
    // Back from the top-up: the offers screen when it is on top, else this dialog again.
    void Reopen();

    // Pays and grants the product and saves the player; nothing when it is owned or costs more than the player holds.
    static BuyResult BuyProductNow(Player& player, const ProductEntryRef& product);
    // One unit of the offer; the key's purchase counter grows only when that
    // bought the offer's last unit (a top-up opened instead counts nothing).
    static void BuyOfferUnit(ShopOffer& offer);
    const ProductEntryRef& get_Product() const { return m_Product; }
    const OrvanEngine::Ref<ShopOffer>& get_Offer() const { return m_Offer; }

private:
    ContentPopupMenu* Host() const;
    void Bind(bool on);
    void ShowOffer(ContentPopupMenu& host, const ShopOffer& shown);
    ProductEntryRef m_Product;
    OrvanEngine::Ref<ShopOffer> m_Offer;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> m_Argument;
    bool m_Bound = false;
};
} // namespace Game
