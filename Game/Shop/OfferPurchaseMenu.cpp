#include "Game/Shop/OfferPurchaseMenu.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "Game/Shop/ShopRules.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
ContentPopupMenu* OfferPurchaseMenu::Host() const { return dynamic_cast<ContentPopupMenu*>(Opener.Get()); }

void OfferPurchaseMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& argument)
{
    m_Product = nullptr;
    m_Offer = nullptr;
    m_Argument = argument;
    if (auto* product = dynamic_cast<ShopProductPayload*>(argument.Get()))
        m_Product = product->Entry;
    else if (auto* shown = dynamic_cast<ShopOffer*>(argument.Get()))
    {
        // Purchases go through a new offer of the same slot, whose price is current.
        const OrvanEngine::Ref<OfferPurchaseMenu> self = OrvanEngine::RefTo(this);
        m_Offer = OrvanEngine::New<ShopOffer>(shown->Entry, shown->SlotState, 0, [self] { self->Reopen(); }, nullptr);
        if (ContentPopupMenu* host = Host())
            ShowOffer(*host, *m_Offer);
        Bind(true);
        Refresh();
        return;
    }
    else if (argument)
        LogWarning("Purchase dialog: an argument it cannot show; nothing is offered");
    ContentPopupMenu* host = Host();
    if (!host)
        return;
    PopupContentDefinition definition;
    definition.TitleKey = kTitleKey;
    std::string body, price;
    OrvanEngine::Ref<OrvanEngine::Sprite> priceSprite;
    if (m_Product)
    {
        price = MenuHelper::FormatNumber(Core::ServiceRegistry::get_Balance().GetScaledPrice(m_Product->id));
        if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
            priceSprite = cache->GetLoadedSprite(AugmentTabMenu::kSheet, "currency_4");
        if (const std::optional<BonusDisplay> display = m_Product->GetBonusDisplay())
        {
            const std::string name = LocalizedText::Get(display->nameKey);
            body = LocalizedText::Get(kBodyKey, TextContext().Set("effect", name).Set("value", ShopRules::EffectValueText(m_Product->bonus->id, m_Product->bonus->value)));
            definition.Icon = SpriteRef{AugmentTabMenu::kSheet, "effect_" + std::to_string(m_Product->bonus->id)};
        }
    }
    host->SetContent(definition, m_Product != nullptr, nullptr, price, priceSprite, body);
    Bind(true);
    Log("Purchase dialog: " + (m_Product ? m_Product->id + " for " + price : std::string("nothing")));
    Refresh();
}

void OfferPurchaseMenu::ShowOffer(ContentPopupMenu& host, const ShopOffer& offer)
{
    PopupContentDefinition definition;
    definition.TitleKey = kOfferTitleKey;
    definition.Icon = offer.GetIcon();
    OrvanEngine::Ref<OrvanEngine::Sprite> priceSprite;
    const std::optional<SpriteRef> icon = offer.GetPriceIcon();
    if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache(); cache && icon)
        priceSprite = cache->GetLoadedSprite(icon->Sheet(), icon->Sprite());
    const int32_t remaining = offer.GetRemainingPurchases();
    std::string body = offer.GetDescription();
    if (remaining > 1)
        body += "\n" + LocalizedText::Get(kOfferLeftKey, TextContext().Set("count", std::to_string(remaining)));
    const std::string price = offer.GetPriceText(1);
    host.SetContent(definition, offer.CanBuy(), nullptr, price, priceSprite, body);
    const ContentDefinition* entry = offer.GetEntry();
    Log("Purchase dialog: the offer " + (entry ? entry->Id : std::string("none")) + " for " + price + ", " + std::to_string(remaining) + " left");
}

void OfferPurchaseMenu::Reopen()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
        return;
    const OrvanEngine::Ref<CanvasMenuBase> top = manager->GetTopMenu();
    if (top && top->CurrentContent() && top->CurrentContent()->MenuId() == 30)
    {
        manager->OpenMenu(0, 0, nullptr, false, true);
        return;
    }
    auto parameters = OrvanEngine::New<ContentPopupMenu::InputParameters>();
    parameters->MenuContentParams = m_Argument;
    manager->OpenMenu(10, kMenuId, parameters, false, true);
}

void OfferPurchaseMenu::BuyOfferUnit(ShopOffer& offer)
{
    if (!offer.CanBuy())
        return;
    const int32_t remaining = offer.GetRemainingPurchases();
    bool completed = false;
    ShopOffer::CompletedCallback previous = offer.OnCompleted;
    offer.OnCompleted = [&completed, previous](const ContentDefinition* entry, int32_t result) {
        completed = result == ShopOffer::kCompleted;
        if (previous)
            previous(entry, result);
    };
    offer.Buy(1);
    offer.OnCompleted = previous;
    const ContentDefinition* entry = offer.GetEntry();
    Player* player = offer.get_Player();
    if (!completed || remaining != 1 || !entry || !player)
        return;
    int32_t& counter = player->offerPurchaseCounts[entry->Id];
    counter = counter < INT32_MAX ? counter + 1 : counter;
    Log("Purchase dialog: the purchase counter of " + entry->Id + " is " + std::to_string(counter));
}

void OfferPurchaseMenu::OnClosed() { Bind(false); }

void OfferPurchaseMenu::Bind(bool on)
{
    ContentPopupMenu* host = Host();
    if (!host || !host->ActionButton || on == m_Bound)
        return;
    const OrvanEngine::ScriptAction<> action(OrvanEngine::RefTo(this), &OfferPurchaseMenu::BuyProduct);
    if (on)
        host->ActionButton->get_onClick()->AddListener(action);
    else
        host->ActionButton->get_onClick()->RemoveListener(action);
    m_Bound = on;
}

OfferPurchaseMenu::BuyResult OfferPurchaseMenu::BuyProductNow(Player& player, const ProductEntryRef& product)
{
    if (!product)
        return BuyResult::NoProduct;
    if (!player.purchases.CanAfford(product->id))
        return BuyResult::NotAffordable;
    ProductOps::Buy(&player, product->id);
    SaveOps::Save(&player);
    return BuyResult::Bought;
}

void OfferPurchaseMenu::BuyProduct()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    if (!player)
        return;
    if (m_Offer)
    {
        // Held: the purchase may close this dialog and open others.
        const OrvanEngine::Ref<ShopOffer> offer = m_Offer;
        BuyOfferUnit(*offer);
        return;
    }
    const ProductEntryRef product = m_Product;
    const BuyResult result = BuyProductNow(*player, product);
    if (result != BuyResult::Bought)
    {
        Log("Purchase dialog: nothing bought, nothing paid" + (product ? " for " + product->id : std::string()));
        return;
    }
    ScreenSounds::PlayById(kBuySound);
    Log("Purchase dialog: bought " + product->id + "; " + MenuHelper::FormatNumber(player->GetCurrency(ProductOps::kPriceKind)) + " of currency kind 4 left");
    manager->CloseMenu(true);
}
} // namespace Game
