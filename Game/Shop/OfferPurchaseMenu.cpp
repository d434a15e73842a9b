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
    if (auto* product = dynamic_cast<ShopProductPayload*>(argument.Get()))
        m_Product = product->Entry;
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
