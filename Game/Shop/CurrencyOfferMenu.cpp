/*
 * Shows a single featured offer and sells it. Opening the content looks up the entry, wraps it in
 * a new ShopOffer held in m_Offer and fills the texts from it, so what is shown and what is sold
 * come from the same entry. The button leads to OnBuy, which buys through that held offer, and the
 * offer's callback brings the result back to OnPurchaseCompleted.
 */
#include "Game/Shop/CurrencyOfferMenu.h"

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/WindowFrame.h"
#include "Game/Shop/BundleOfferMenu.h"
#include "Game/Shop/ShopSettings.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
// A text that is not set is skipped, so the callers need no check of their own.
void FeaturedSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const std::string& value)
{
    if (text)
        text->set_text(OrvanEngine::String::New(value));
}
} // namespace

const ContentDefinition* CurrencyOfferMenu::FeaturedStoreEntry()
{
    // The order of the featured entries decides: with types 3, 1, 1 the second one is returned.
    for (const ContentDefinition* entry : BundleOfferMenu::FeaturedEntries(ShopSettings::Current().offers))
        if (entry->Type == 1)
            return entry;
    return nullptr;
}

std::pair<double, double> CurrencyOfferMenu::CurrencyAmounts(const ContentDefinition& entry)
{
    // Amounts are set, not added up, and other kinds are ignored: contents of kind 4 with 500 and
    // kind 7 with 3 give {500, 0}.
    double amount4 = 0, amount2 = 0;
    for (const auto& [kind, amount] : entry.Contents)
    {
        if (static_cast<int32_t>(kind) == 4)
            amount4 = amount;
        else if (static_cast<int32_t>(kind) == 2)
            amount2 = amount;
    }
    return {amount4, amount2};
}

void CurrencyOfferMenu::OnAwake()
{
    FeaturedSetText(Subtitle, TextUtils::ToUpper(LocalizedText::Get(kSubtitleKey)));
    FeaturedSetText(Body, LocalizedText::Get(kBodyKey));
    // The listener is added here because it does not depend on the offer: OnBuy reads m_Offer at
    // the moment of the press, so a new offer needs no new listener.
    const OrvanEngine::Ref<CurrencyOfferMenu> self = OrvanEngine::RefTo(this);
    if (BuyButton)
        BuyButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &CurrencyOfferMenu::OnBuy));
}

void CurrencyOfferMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    // Only a window frame as the opener has a title to set; with another opener, or none, the
    // title step is skipped.
    if (auto* host = dynamic_cast<WindowFrame*>(Opener.Get()))
        host->SetTitle(TextUtils::ToUpper(LocalizedText::Get(kTitleKey)), std::string(), std::string());
    FeaturedSetText(BuyLabel, TextUtils::ToUpper(LocalizedText::Get(kBuyKey)));
    // Dropped before the lookup, so the early return below cannot leave an earlier opening's offer
    // for OnBuy to buy.
    m_Offer = nullptr;
    const ContentDefinition* entry = FeaturedStoreEntry();
    // Nothing featured: an empty offer whose button does nothing.
    if (BuyButton)
        BuyButton->set_interactable(entry != nullptr);
    if (!entry)
    {
        FeaturedSetText(Price, std::string());
        FeaturedSetText(Amount4, std::string());
        FeaturedSetText(Amount2, std::string());
        LogWarning("Featured offer: no featured store entry; nothing is offered");
        return;
    }
    const OrvanEngine::Ref<CurrencyOfferMenu> self = OrvanEngine::RefTo(this);
    m_Offer = OrvanEngine::New<ShopOffer>(entry, nullptr, 0, nullptr,
                                          [self](const ContentDefinition* e, int32_t result) { self->OnPurchaseCompleted(e, result); });
    // The price must be refreshed before its text is read. The text is asked for 1, the same
    // amount OnBuy buys.
    m_Offer->RefreshPrice();
    const std::string price = m_Offer->GetPriceText(1);
    FeaturedSetText(Price, price);
    const auto [amount4, amount2] = CurrencyAmounts(*entry);
    // Upper case is applied after the amount is filled in, so letters in the formatted number
    // change too. A kind the entry lacks is shown as 0.
    FeaturedSetText(Amount4, TextUtils::ToUpper(LocalizedText::Get(kKind4Key, TextContext().Set("amount", MenuHelper::FormatNumber(amount4)))));
    FeaturedSetText(Amount2, TextUtils::ToUpper(LocalizedText::Get(kKind2Key, TextContext().Set("amount", MenuHelper::FormatNumber(amount2)))));
    Log("Featured offer: " + entry->Id + " for " + price + ", " + MenuHelper::FormatNumber(amount4) + " of currency kind 4 and " +
        MenuHelper::FormatNumber(amount2) + " of currency kind 2");
}

void CurrencyOfferMenu::OnBuy()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy() || !m_Offer || !m_Offer->CanBuy())
        return;
    // Held: the purchase closes this content.
    const OrvanEngine::Ref<ShopOffer> offer = m_Offer;
    offer->Buy(1);
}

void CurrencyOfferMenu::OnPurchaseCompleted(const ContentDefinition* entry, int32_t result)
{
    Log("Featured offer: " + (entry ? entry->Id : std::string("an entry")) + " ended with " + std::to_string(result));
    // A purchase that ended in another way leaves the menus open and m_Offer in place, so the
    // button can be pressed again.
    if (result != ShopOffer::kCompleted)
        return;
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        manager->CloseAllAndOpenMenu(0, 0, nullptr);
}
} // namespace Game
