/*
 * The cell works in one of two modes: a ShopOffer built from a shop entry, or a list of item keys
 * with a gem price. ShowEntry and ShowItems each clear the other mode's state, and ShowPromotion
 * resolves its trigger to an entry and goes through ShowEntry. Buy looks at that state to choose
 * between the offer's own purchase and paying and rewarding here. Both routes end in
 * OnPurchaseCompleted, which records a use of the promotion when there is one.
 */
#include "Game/Shop/OfferPreview.h"

#include <algorithm>
#include <exception>

#include "Game/AppServices/Promotions/OnlineContent.h"
#include "Game/AppServices/Promotions/PromotionService.h"
#include "Game/AppServices/Promotions/RewardPresenter.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Shop/PromotionMenus.h"
#include "Game/Shop/TopUpSuggestionMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Object.h"

namespace Game
{
namespace
{
constexpr CurrencyKind kPreviewGems = static_cast<CurrencyKind>(2);

void PreviewSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const std::string& value)
{
    if (text)
        text->set_text(OrvanEngine::String::New(value));
}

void PreviewShow(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, bool shown)
{
    if (text)
        text->get_gameObject()->SetActive(shown);
}

MenuManager* PreviewMenus() { return Ui::ServiceRegistry::get_MenuManager().Get(); }

// Without a menu manager the answer is false, so a missing manager does not block buying.
bool PreviewMenusBusy()
{
    MenuManager* menus = PreviewMenus();
    return menus && menus->get_IsBusy();
}
} // namespace

// Also called at the start of each Show method, so it has to bear repeated calls. The listener and
// the rows have separate guards: the button is hooked up on the first call, while the rows wait
// for a call at which RowTemplate is set.
void OfferPreview::Awake()
{
    if (!m_Awake)
    {
        m_Awake = true;
        if (BuyButton)
            BuyButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &OfferPreview::OnBuyClicked));
    }
    // The rows are made once, from the template the cell holds by then.
    if (!m_Rows.empty() || !RowTemplate)
        return;
    const OrvanEngine::Ref<OrvanEngine::GameObject> source = RowTemplate->get_gameObject();
    const std::string name = source->get_name()->ToUTF8();
    for (size_t i = 0; i < kRows; ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> copy = OrvanEngine::Object::Instantiate(source).As<OrvanEngine::GameObject>();
        const OrvanEngine::Ref<OfferPreviewRow> row = copy ? copy->GetComponent<OfferPreviewRow>() : nullptr;
        if (!row)
            ThrowNullReference("The offer preview's row template lacks its row");
        copy->set_name(OrvanEngine::String::New(name + "_" + std::to_string(i)));
        if (RowsParent)
            copy->get_transform()->SetParent(OrvanEngine::Ref<OrvanEngine::Transform>(RowsParent.Get()), false);
        copy->get_transform()->SetSiblingIndex(static_cast<int32_t>(i));
        if (auto rect = SoftCast<OrvanEngine::RectTransform>(copy->get_transform()))
        {
            // The rows split the parent's height evenly from the top by anchors alone. With three
            // rows, row 0 spans 2/3 to 1, row 1 spans 1/3 to 2/3 and row 2 spans 0 to 1/3; the
            // zero size delta makes each fill its band.
            const float h = 1.0f / static_cast<float>(kRows);
            rect->set_anchorMin(OrvanEngine::Vector2(0, 1.0f - static_cast<float>(i + 1) * h));
            rect->set_anchorMax(OrvanEngine::Vector2(1, 1.0f - static_cast<float>(i) * h));
            rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
            rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
        }
        // Copies start hidden and appear only through ShowRow.
        copy->SetActive(false);
        m_Rows.push_back(row);
    }
    // The template is hidden last, once it has been copied, so that it does not show beside the
    // rows.
    source->SetActive(false);
}

void OfferPreview::ShowPromotion(const App::PromotionRef& promotion)
{
    Awake();
    std::string key;
    // The key stays empty when there is no promotion, no service or no trigger name; the entry
    // lookup below then decides, and a failed one changes nothing in the cell.
    if (promotion)
        if (const std::shared_ptr<App::PromotionService>& service = App::OnlineContent::Promotions())
            if (const NullableText trigger = service->GetTriggerName(*promotion))
                key = service->Substitute(*trigger);
    const ContentDefinition* entry = PromotionOfferMenu::FindEntry(key);
    if (!entry)
    {
        LogWarning("Offer preview: " + (promotion ? promotion->Id : std::string("no promotion")) + " names no shop entry (\"" + key +
                   "\"); the cell keeps what it showed");
        return;
    }
    // Set only after the entry is found, so a promotion that names none does not take over the
    // uses of the one on show. ShowEntry leaves this field alone.
    m_Promotion = promotion;
    ShowEntry(entry);
}

void OfferPreview::ShowEntry(const ContentDefinition* entry)
{
    Awake();
    // Buy tests the item price first, so it has to be gone before an offer can be bought.
    m_ItemPrice.reset();
    m_Items.clear();
    m_Offer = nullptr;
    bool buyable = false;
    if (entry)
    {
        const OrvanEngine::Ref<OfferPreview> self = OrvanEngine::RefTo(this);
        // The callback holds its own reference to the cell, so the result can be delivered even if
        // nobody else still refers to the cell.
        m_Offer = OrvanEngine::New<ShopOffer>(entry, nullptr, 0, nullptr,
                                              [self](const ContentDefinition* e, int32_t result) { self->OnPurchaseCompleted(e, result); });
        // The price is refreshed before CanBuy and GetPriceText are asked, so that both work from
        // the refreshed offer.
        m_Offer->RefreshPrice();
        buyable = m_Offer->CanBuy();
    }
    SetBuyEnabled(buyable);
    PreviewShow(PriceText, buyable);
    PreviewShow(AmountText, false);
    if (m_Offer)
        PreviewSetText(PriceText, m_Offer->GetPriceText(1));
    m_ShownRows = 0;
    if (entry)
        for (const std::string& text : PromotionOfferMenu::PreviewTexts(ShopOffer::CurrentPlayer(), *entry))
            if (m_ShownRows < kRows)
                ShowRow(m_ShownRows++, TextUtils::ToUpper(text));
    Log("Offer preview: " + (entry ? entry->Id : std::string("no entry")) + (buyable ? " for " + m_Offer->GetPriceText(1) : std::string(", not buyable")) +
        ", " + std::to_string(m_ShownRows) + " rows");
}

// Switches the cell to the item list. Clearing the promotion means that a later item purchase
// records no promotion use.
void OfferPreview::ShowItems(int32_t price, const std::vector<std::string>& keys)
{
    Awake();
    m_Promotion = nullptr;
    m_Offer = nullptr;
    m_ItemPrice = price;
    // Keeps at most the first three keys: of five, the last two are neither shown nor granted.
    m_Items.assign(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(std::min(keys.size(), kRows)));
    SetBuyEnabled(true);
    // Exactly one of the two labels is visible: a price of 0 shows the free text, a price of 80
    // shows the amount.
    PreviewShow(PriceText, price < 1);
    PreviewShow(AmountText, price >= 1);
    if (price < 1)
        PreviewSetText(PriceText, TextUtils::ToUpper(LocalizedText::Get(kFreeKey)));
    else
        PreviewSetText(AmountText, std::to_string(price));
    m_ShownRows = 0;
    Player* player = ShopOffer::CurrentPlayer();
    for (size_t j = 0; j < m_Items.size(); ++j)
    {
        const ContentDefinition* definition = RewardBuilder::FindDefinition(m_Items[j]);
        if (!definition || !player)
            continue;   // neither shown nor granted
        Reward reward;
        try
        {
            // The reward is built only for its short text and then discarded; Buy builds its own.
            reward.AddItem(player, m_Items[j]);
        }
        catch (const std::exception& e)
        {
            LogWarning("Offer preview: " + m_Items[j] + " cannot be listed: " + e.what());
            continue;
        }
        // The row index follows the key's position, not the count shown. If the second of three
        // keys is skipped, rows 0 and 2 are filled and m_ShownRows is 2.
        ShowRow(j, TextUtils::ToUpper(PromotionRewardRow::ShortText(reward)));
        ++m_ShownRows;
    }
}

void OfferPreview::ShowRow(size_t index, const std::string& text)
{
    if (index >= m_Rows.size())
        return;
    PreviewSetText(m_Rows[index]->Label, text);
    m_Rows[index]->get_gameObject()->SetActive(true);
}

void OfferPreview::HideRows()
{
    for (const OrvanEngine::Ref<OfferPreviewRow>& row : m_Rows)
        row->get_gameObject()->SetActive(false);
    m_ShownRows = 0;
}

void OfferPreview::SetBuyEnabled(bool enabled)
{
    // The label is written with the first content, not at wake: the cell's texts share the HUD's font atlas.
    PreviewSetText(BuyLabel, TextUtils::ToUpper(LocalizedText::Get(kBuyKey)));
    // Buy reads this flag as well, so a direct call is refused just like a press on the disabled
    // button.
    m_BuyEnabled = enabled;
    if (BuyButton)
        BuyButton->set_interactable(enabled);
    if (ButtonGraphic)
        ButtonGraphic->set_material(enabled ? nullptr : Ui::ServiceRegistry::get_DisabledMaterial());
    if (BlockedOverlay)
        BlockedOverlay->SetActive(!enabled);
}

void OfferPreview::OnBuyClicked() { Buy(); }

void OfferPreview::Buy()
{
    if (PreviewMenusBusy() || !m_BuyEnabled)
        return;
    Player* player = ShopOffer::CurrentPlayer();
    // The item list takes precedence; an empty one falls through to the offer branch.
    if (m_ItemPrice && !m_Items.empty())
    {
        if (!player)
            return;
        const double price = *m_ItemPrice;
        const double held = player->GetCurrency(kPreviewGems);
        // Holding 30 gems against a price of 80 asks the top-up for 50.
        if (held < price)
        {
            // The top-up names what is missing; nothing is paid or granted.
            const double missing = price - held;
            Log("Offer preview: the items need " + MenuHelper::FormatNumber(missing) + " more gems; the top-up opens");
            if (MenuManager* menus = PreviewMenus())
            {
                auto content = OrvanEngine::New<TopUpSuggestionMenu::InputParameters>();
                content->RequiredAmount = missing;
                auto window = OrvanEngine::New<ContentPopupMenu::InputParameters>();
                window->MenuContentParams = content;
                menus->OpenMenu(ShopOffer::kTopUpWindow, ShopOffer::kTopUpContent, window, false, true);
            }
            return;
        }
        // All rewards are built before the payment, so that items which turn out to be unusable
        // cannot cost gems when nothing remains to be given.
        std::vector<std::shared_ptr<Reward>> rewards;
        for (const std::string& key : m_Items)
            if (RewardBuilder::FindDefinition(key))
            {
                auto reward = std::make_shared<Reward>();
                try
                {
                    reward->AddItem(player, key);
                }
                catch (const std::exception& e)
                {
                    LogWarning("Offer preview: " + key + " builds no reward: " + e.what());
                    // One failing item is left out and the others go ahead at the full price.
                    continue;
                }
                rewards.push_back(std::move(reward));
            }
        if (rewards.empty())
        {
            LogWarning("Offer preview: none of the items has a definition; nothing is paid");
            OnPurchaseCompleted(nullptr, 3);
            return;
        }
        // Spending is an Add with a negative amount. A price of 0 or below skips it, since
        // negating it would add gems.
        if (price > 0)
            CurrencyOps::Add(player, kPreviewGems, 0, std::string(), CurrencyContext{}, -price);
        App::RewardPresenter::ShowRewardsFor(*player, rewards, true);
        OnPurchaseCompleted(nullptr, ShopOffer::kCompleted);
        return;
    }
    // Asked again at the click, because the enabled state dates from when the entry was shown.
    if (m_Offer && m_Offer->CanBuy())
    {
        // Keeps the offer alive through its own purchase even if a callback shows other content
        // and replaces m_Offer.
        const OrvanEngine::Ref<ShopOffer> offer = m_Offer;
        offer->Buy(1);
    }
}

// Reached from the offer's callback with its entry, or straight from Buy with null for an item
// list.
void OfferPreview::OnPurchaseCompleted(const ContentDefinition* entry, int32_t result)
{
    Log("Offer preview: " + (entry ? entry->Id : std::string("the items")) + " ended with " + std::to_string(result));
    if (result != ShopOffer::kCompleted)
        return;
    // Only a completed result gets this far, so a cancelled or failed purchase does not use up the
    // promotion.
    if (m_Promotion)
        PromotionMenuBase::RecordUse(*m_Promotion, PromotionMenuBase::kBought);
}
} // namespace Game
