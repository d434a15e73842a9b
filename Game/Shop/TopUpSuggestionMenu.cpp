/*
 * Suggests a store product that covers a shortfall in one currency and shows it inside the popup
 * that hosts this menu. Opening works out the amount, picks the product, fills the host and
 * attaches Buy to the host's action button; closing detaches it. Buy does not charge anything
 * itself but hands the chosen product to the store entry menu. Without a host popup the suggestion
 * is still chosen and logged, but nothing is shown or bound.
 */
#include "Game/Shop/TopUpSuggestionMenu.h"

#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "Game/Shop/StoreEntryMenus.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
double TopUpGems(const ContentDefinition& product)
{
    const auto it = product.Contents.find(static_cast<CurrencyKind>(2));
    return it == product.Contents.end() ? 0 : it->second;
}
} // namespace

ContentPopupMenu* TopUpSuggestionMenu::Host() const { return dynamic_cast<ContentPopupMenu*>(Opener.Get()); }

// Picks the smallest Type 1 product that covers the amount, or the largest one if none does. With
// packs of 80, 500 and 1200, a need of 300 gives 500 and a need of 2000 gives 1200. Ties keep the
// first listed, and null means there is no Type 1 product. The result points into the product
// list, which must outlive its use.
const ContentDefinition* TopUpSuggestionMenu::Suggest(double required)
{
    const ContentDefinition* best = nullptr;
    const ContentDefinition* largest = nullptr;
    for (const ContentDefinition& product : RewardBuilder::Products())
    {
        if (product.Type != 1)
            continue;
        const double gems = TopUpGems(product);
        if (!largest || gems > TopUpGems(*largest))
            largest = &product;
        if (gems >= required && (!best || gems < TopUpGems(*best)))
            best = &product;
    }
    return best ? best : largest;
}

void TopUpSuggestionMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    auto* input = dynamic_cast<InputParameters*>(parameters.Get());
    // Opening without parameters is allowed; only an object of the wrong type is an error.
    if (parameters && !input)
        ThrowInvalidCast("Specified cast is not valid.");
    m_OnBack = input ? input->OnBack : nullptr;
    // A hostile amount (NaN, below 0) asks for nothing.
    m_Required = input && std::isfinite(input->RequiredAmount) && input->RequiredAmount > 0 ? std::ceil(input->RequiredAmount) : 0;
    // The amount is rounded up, so 12.3 asks for 13. At 0 every Type 1 product is enough, and the
    // smallest is suggested.
    m_Product = Suggest(m_Required);
    const std::string missing = MenuHelper::FormatNumber(m_Required);
    if (ContentPopupMenu* host = Host())
    {
        PopupContentDefinition definition;
        definition.TitleKey = kTitleKey;
        definition.Icon = m_Product ? m_Product->Display : std::nullopt;
        OrvanEngine::Ref<OrvanEngine::Sprite> sprite;
        if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
            sprite = cache->GetLoadedSprite(AugmentTabMenu::kSheet, "currency_2");
        const std::string label = m_Product ? "+" + MenuHelper::FormatNumber(TopUpGems(*m_Product)) : std::string();
        host->SetContent(definition, m_Product != nullptr, nullptr, label, sprite, LocalizedText::Get(kBodyKey, TextContext().Set("amount", missing)));
        Bind(true);
    }
    Log("Top-up: " + missing + " of currency kind 2 missing; suggested " + (m_Product ? m_Product->Id : std::string("nothing")));
}

void TopUpSuggestionMenu::OnClosed() { Bind(false); }

bool TopUpSuggestionMenu::OnBackPressed()
{
    if (!m_OnBack)
        return false;
    m_OnBack();
    return true;
}

void TopUpSuggestionMenu::Bind(bool on)
{
    ContentPopupMenu* host = Host();
    // The m_Bound check keeps a repeated call from adding a second listener, which would run Buy
    // twice per click.
    if (!host || !host->ActionButton || on == m_Bound)
        return;
    const OrvanEngine::ScriptAction<> action(OrvanEngine::RefTo(this), &TopUpSuggestionMenu::Buy);
    if (on)
        host->ActionButton->get_onClick()->AddListener(action);
    else
        host->ActionButton->get_onClick()->RemoveListener(action);
    m_Bound = on;
}

void TopUpSuggestionMenu::Buy()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy() || !m_Product)
        return;
    Log("Top-up: " + m_Product->Id + " goes to its store entry");
    auto parameters = OrvanEngine::New<ShopEntryMenu::InputParameters>();
    parameters->Entry = m_Product;
    // The placement is read before the menus are opened below, since closing them all also closes
    // the host.
    if (ContentPopupMenu* host = Host())
        parameters->Placement = host->get_Parameters().Kind;
    // Over the ceremony the store entry opens on top; otherwise every menu closes first.
    if (manager->IsMenuOpen(26))
        manager->OpenMenu(kStoreWindow, kStoreContent, parameters, true, true);
    else
        manager->CloseAllAndOpenMenu(kStoreWindow, kStoreContent, parameters);
}
} // namespace Game
