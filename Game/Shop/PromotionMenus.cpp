/*
 * Shows two kinds of promotion content and carries out what their buttons do. Both openings take a
 * PromotionWindowInput and set the texts, then the picture, then the rewards; the order matters
 * because reward rows appear only when no picture was loaded. PromotionOfferMenu sells a shop
 * entry through a ShopOffer and learns the outcome by callback, while PromotionMenu takes the
 * currency itself or follows a link. Either way RecordUse closes the promotion with the service
 * and reports the action. The shared base owns the loaded texture and the content's first measured
 * size, to which it returns when there is no picture.
 */
#include "Game/Shop/PromotionMenus.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/Promotions/OnlineContent.h"
#include "Game/AppServices/Promotions/PromotionService.h"
#include "Game/AppServices/Promotions/RewardPresenter.h"
#include "Game/AppServices/Social/SocialProfiles.h"
#include "Game/Base/Enum.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/DeviceTier.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Settings/TextureRescaler.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Screens/Windows/WindowFrame.h"
#include "Game/Shop/TopUpSuggestionMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Utilities/RectTransformUtil.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
void PromoSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const std::string& value)
{
    if (text)
        text->set_text(OrvanEngine::String::New(value));
}

// No manager counts as busy, so a handler that has passed this test can use the manager without
// testing it again, as Buy does.
bool MenusBusy()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    return !manager || manager->get_IsBusy();
}

std::string PromotionId(const App::PromotionRef& promotion) { return promotion ? promotion->Id : std::string("a promotion"); }
} // namespace

// Joins the positive currency totals and the number of items with commas, for example "500", the
// currency's name, then "2 items". A reward with neither gives an empty string, which PreviewTexts
// relies on to leave it out.
std::string PromotionRewardRow::ShortText(const Reward& reward)
{
    std::string text;
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    const std::pair<int32_t, double> totals[] = {{1, reward.GetKind1Total()}, {2, reward.GetKind2Total()}, {4, reward.GetKind4Total()},
                                                 {5, reward.GetKind5Total()}, {6, reward.GetKind6Total()}};
    for (const auto& [kind, amount] : totals)
        if (amount > 0)
            add(MenuHelper::FormatNumber(amount) + " " + std::string(EnumText(static_cast<CurrencyKind>(kind))));
    // Counts item lines and stacks, not pieces: one stack adds 1 whatever its size.
    const int32_t items = reward.GetTotalItemLineCount() + static_cast<int32_t>(reward.itemStacks.size());
    if (items > 0)
        add(std::to_string(items) + (items == 1 ? " item" : " items"));
    return text;
}


void PromotionMenuBase::ShowRewards(const std::vector<std::shared_ptr<Reward>>& rewards)
{
    std::vector<std::string> texts;
    texts.reserve(rewards.size());
    // A null reward keeps its place as an empty text, so it still takes up a row.
    for (const std::shared_ptr<Reward>& reward : rewards)
        texts.push_back(reward ? PromotionRewardRow::ShortText(*reward) : std::string());
    ShowRewardTexts(texts);
}

// Fills the container's existing children in order and creates none. Texts beyond the available
// rows are dropped with a warning.
void PromotionMenuBase::ShowRewardTexts(const std::vector<std::string>& texts)
{
    if (!RewardContainer)
        return;
    // Counts the texts placed, apart from the child index, because a child without a row component
    // uses up none. With a heading, two rows and one text, the heading stays shown, the first row
    // gets the text and the second is hidden.
    size_t next = 0;
    const int32_t count = RewardContainer->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::Transform> child = RewardContainer->GetChild(i);
        // Once the texts are used up every further child is hidden, including those that are no
        // rows.
        if (next >= texts.size())
        {
            child->get_gameObject()->SetActive(false);
            continue;
        }
        child->get_gameObject()->SetActive(true);
        if (const OrvanEngine::Ref<PromotionRewardRow> row = child->GetComponent<PromotionRewardRow>())
        {
            PromoSetText(row->Label, texts[next]);
            ++next;
        }
    }
    if (next < texts.size())
        LogWarning("Promotions: " + std::to_string(texts.size()) + " rewards and " + std::to_string(next) + " rows; the rest are not listed");
}

std::vector<std::string> PromotionOfferMenu::PreviewTexts(Player* player, const ContentDefinition& entry)
{
    std::vector<std::string> texts;
    // An item offer draws its item when bought: the preview names it without drawing one.
    if (entry.Type == 4)
        return {"1 item"};
    // Only the item offer above can be named without a player; the other entries build their
    // rewards for one.
    if (!player)
        return texts;
    std::vector<std::shared_ptr<Reward>> rewards;
    // The preview is a convenience: if the rewards cannot be built, the offer still opens and
    // sells, just without rows.
    try
    {
        if (!ShopOffer::BuildRewards(*player, entry, 1, 0, std::nullopt, rewards))
            return texts;
    }
    catch (const std::exception& e)
    {
        LogWarning("Promotion offer: the rewards of " + entry.Id + " cannot be listed: " + e.what());
        return texts;
    }
    // Rewards that are null or have no text are left out, so the preview has no blank rows.
    for (const std::shared_ptr<Reward>& reward : rewards)
        if (reward)
            if (std::string text = PromotionRewardRow::ShortText(*reward); !text.empty())
                texts.push_back(std::move(text));
    return texts;
}

// Scales the picture to the content's width and keeps its shape: 600 wide with a 1024 x 512
// picture gives 300, before the limits apply. No value means the size cannot be worked out, and
// ShowPicture then keeps the first height.
std::optional<float> PromotionMenuBase::ImageHeight(float width, int32_t textureWidth, int32_t textureHeight)
{
    // Written as !(width > 0) so that NaN is refused too; the texture sides are tested because one
    // of them is the divisor.
    if (textureWidth <= 0 || textureHeight <= 0 || !(width > 0) || !std::isfinite(width))
        return std::nullopt;
    // In double: a 1 x 100 000 picture's aspect is far below a float's step at these sizes.
    const double height = static_cast<double>(width) * textureHeight / textureWidth;
    // Very tall or very flat pictures are held within the limits, so from there on the content no
    // longer follows the picture's shape.
    return static_cast<float>(std::clamp(height, static_cast<double>(kMinHeight), static_cast<double>(kMaxHeight)));
}

OrvanEngine::Ref<OrvanEngine::Texture2D> PromotionMenuBase::LoadPicture(const std::vector<uint8_t>& bytes, const std::string& id)
{
    // Having no bytes simply means no picture was sent, so it is not logged, unlike a picture that
    // is refused below.
    if (bytes.empty())
        return nullptr;
    std::string why;
    auto texture = App::SocialProfiles::ReadBoundedPicture(bytes, kMaxPictureBytes, kMaxPictureSide, why);
    if (!texture)
    {
        LogWarning("Promotions: the picture of " + id + " is not shown: " + why);
        return nullptr;
    }
    // The weakest devices keep a smaller copy: 35 % each way, truncated, never below one pixel.
    if (DeviceTier::Get() <= 1)
    {
        // A 101 x 2 picture gives 35.35 and 0.7, which truncate to 35 and 0; max then makes it 35
        // x 1.
        const int32_t width = std::max(1, static_cast<int32_t>(texture->get_width() * 0.35));
        const int32_t height = std::max(1, static_cast<int32_t>(texture->get_height() * 0.35));
        TextureRescaler::Bilinear(texture, width, height);
    }
    return texture;
}

// Measures once, before ShowPicture first changes the height. Measuring again at a later opening
// would take a picture's height for the content's own.
void PromotionMenuBase::RememberSize()
{
    // The content is sized by its window once it is placed there, not when its prefab wakes.
    if (m_SizeKnown || !get_RectTransform())
        return;
    m_SizeKnown = true;
    m_InitialWidth = RectTransformUtil::GetWidth(get_RectTransform());
    m_InitialHeight = RectTransformUtil::GetHeight(get_RectTransform());
}

// Takes over the texture: it is destroyed when another one, or none, replaces it, or in OnClosed.
// Passing null removes the picture and gives the content its first height back.
void PromotionMenuBase::ShowPicture(const OrvanEngine::Ref<OrvanEngine::UI::RawImage>& image, OrvanEngine::Ref<OrvanEngine::Texture2D> picture)
{
    RememberSize();
    // The comparison keeps a texture that is passed in again from being destroyed just before it
    // is shown.
    if (m_Picture && m_Picture != picture)
        OrvanEngine::Object::Destroy(m_Picture);
    m_Picture = std::move(picture);
    m_PictureImage = image;
    // Stays in force without a picture, which undoes the height an earlier picture set.
    float height = m_InitialHeight;
    if (m_Picture)
        if (const std::optional<float> h = ImageHeight(m_InitialWidth, m_Picture->get_width(), m_Picture->get_height()))
            height = *h;
    if (image)
    {
        image->set_texture(m_Picture);
        image->set_enabled(m_Picture != nullptr);
    }
    // Without a known size m_InitialHeight was never measured, so the height is left alone.
    if (get_RectTransform() && m_SizeKnown)
        RectTransformUtil::SetHeight(get_RectTransform(), height);
    if (m_Picture)
        Log("Promotions: a picture of " + std::to_string(m_Picture->get_width()) + " x " + std::to_string(m_Picture->get_height()) +
            ", the content " + MenuHelper::FormatNumber(std::round(height)) + " high");
}

void PromotionMenuBase::OnClosed()
{
    if (!m_Picture)
        return;
    // The image lets go of the texture before it is destroyed, so that it does not go on referring
    // to a dead one.
    if (m_PictureImage)
        m_PictureImage->set_texture(nullptr);
    OrvanEngine::Object::Destroy(m_Picture);
    // Cleared so that a second close does nothing and get_Picture does not report a destroyed
    // texture.
    m_Picture = nullptr;
    if (DeviceTier::Get() == 1)
        OrvanEngine::Resources::UnloadUnusedAssets();
}

// Closes first and reports second. Service and hub are each optional, so the use is still reported
// without the service and still closed without the hub. The promotion is passed by reference, and
// the caller must keep it alive throughout.
void PromotionMenuBase::RecordUse(App::Promotion& promotion, const char* action)
{
    if (const std::shared_ptr<App::PromotionService>& service = App::OnlineContent::Promotions())
        service->Close(promotion, false);
    if (const std::shared_ptr<App::AppEventHub>& hub = App::ServiceRegistry::Events())
        hub->PromotionReported.Raise(promotion.Id, action);
    Log("Promotions: " + promotion.Id + " used (" + action + ")");
}

// A missing or empty value switches the text off instead of blanking it; the old string stays in
// the component, unseen, until a later opening sets a new one.
void PromotionMenuBase::SetShownText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const NullableText& value, bool upper)
{
    if (!text)
        return;
    const bool shown = value && !value->empty();
    text->set_enabled(shown);
    if (shown)
        text->set_text(OrvanEngine::String::New(upper ? TextUtils::ToUpper(*value) : *value));
}

// ---- Content 63

const ContentDefinition* PromotionOfferMenu::FindEntry(const std::string& offerKey)
{
    if (offerKey.empty())
        return nullptr;
    return RewardBuilder::FindDefinition(offerKey);
}

void PromotionOfferMenu::OnAwake()
{
    const OrvanEngine::Ref<PromotionOfferMenu> self = OrvanEngine::RefTo(this);
    // Added here and not in OnOpened, which runs at each opening: there every reopening would add
    // another listener, and one tap would then call OnBuy several times.
    if (BuyButton)
        BuyButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &PromotionOfferMenu::OnBuy));
}

void PromotionOfferMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    const OrvanEngine::Ref<App::PromotionWindowInput> input = OrvanEngine::RefTo(dynamic_cast<App::PromotionWindowInput*>(parameters.Get()));
    // Null parameters are allowed and open the content empty; an object of another type is a
    // caller's mistake and throws.
    if (parameters && !input)
        ThrowInvalidCast("Specified cast is not valid.");
    m_Promotion = input ? input->Promotion : nullptr;
    if (auto* host = dynamic_cast<WindowFrame*>(Opener.Get()))
        host->SetTitle(std::string(), std::string(), std::string());
    SetShownText(Title, input ? input->Text1 : std::nullopt, true);
    SetShownText(Subtitle, input ? input->Text2 : std::nullopt, true);
    SetShownText(Body, input ? input->Text3 : std::nullopt, false);
    // Must come before the reward part below, which asks get_Picture whether rows are wanted.
    ShowPicture(Image, input ? LoadPicture(input->Image, PromotionId(m_Promotion)) : nullptr);
    PromoSetText(BuyLabel, TextUtils::ToUpper(LocalizedText::Get(kBuyKey)));

    // An earlier opening's offer is never sold under this promotion's texts.
    m_Offer = nullptr;
    m_OfferKey.clear();
    if (input && input->TriggerName)
    {
        const std::shared_ptr<App::PromotionService>& service = App::OnlineContent::Promotions();
        // The trigger name is passed through the service's substitution to get the shop entry's
        // key; without a service it is used as it stands.
        m_OfferKey = service ? service->Substitute(*input->TriggerName) : *input->TriggerName;
    }
    const ContentDefinition* entry = FindEntry(m_OfferKey);
    // Set at each opening, in both directions, because an earlier opening may have left the button
    // disabled.
    if (BuyButton)
        BuyButton->set_interactable(entry != nullptr);
    if (!entry)
    {
        // With no entry the price field carries the unavailable text and m_Offer stays null, so
        // OnBuy does nothing even if it is called.
        PromoSetText(Price, LocalizedText::Get(kUnavailableKey));
        if (RewardContainer)
            RewardContainer->get_gameObject()->SetActive(false);
        // Opened with no promotion (the menus' own check does so): nothing to warn about.
        if (input)
            LogWarning("Promotion offer: " + PromotionId(m_Promotion) + " names no shop entry (\"" + m_OfferKey + "\"); nothing is sold, shown at frame " +
                       std::to_string(OrvanEngine::Time::get_frameCount()));
        return;
    }
    const OrvanEngine::Ref<PromotionOfferMenu> self = OrvanEngine::RefTo(this);
    // The callback captures a reference to the menu and not a bare this, as the purchase may end
    // some time after OnBuy has returned.
    m_Offer = OrvanEngine::New<ShopOffer>(entry, nullptr, 0, nullptr,
                                          [self](const ContentDefinition* e, int32_t result) { self->OnPurchaseCompleted(e, result); });
    // Refreshed before the text is read, so that the label is made from the offer's refreshed
    // price.
    m_Offer->RefreshPrice();
    const std::string price = m_Offer->GetPriceText(1);
    PromoSetText(Price, price);
    std::size_t rows = 0;
    if (RewardContainer)
    {
        // Picture and rows exclude each other. The call also turns the container back on after an
        // opening that had no entry.
        RewardContainer->get_gameObject()->SetActive(get_Picture() == nullptr);
        if (!get_Picture())
        {
            const std::vector<std::string> texts = PreviewTexts(ShopOffer::CurrentPlayer(), *entry);
            rows = texts.size();
            ShowRewardTexts(texts);
        }
    }
    Log("Promotion offer: " + PromotionId(m_Promotion) + " sells " + entry->Id + " for " + price + (get_Picture() ? ", with its picture" : "") +
        (rows > 0 ? ", " + std::to_string(rows) + " reward rows" : "") + ", shown at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}

void PromotionOfferMenu::OnBuy()
{
    if (MenusBusy() || !m_Offer || !m_Offer->CanBuy())
        return;
    // The purchase itself closes the menus for its ceremony, or stacks the top-up on this content.
    const OrvanEngine::Ref<ShopOffer> offer = m_Offer;
    // Buys through the local reference, which keeps the offer alive should an opening replace
    // m_Offer during the call.
    offer->Buy(1);
}

void PromotionOfferMenu::OnPurchaseCompleted(const ContentDefinition* entry, int32_t result)
{
    Log("Promotion offer: " + (entry ? entry->Id : std::string("an entry")) + " ended with " + std::to_string(result));
    // Only a completed purchase uses the promotion up; after any other result it is neither closed
    // nor reported, and the player can try again.
    if (result != ShopOffer::kCompleted || !m_Promotion)
        return;
    RecordUse(*m_Promotion, kBought);
}

// ---- Content 62

CurrencyKind PromotionMenu::CurrencyKindOf(const std::string& name)
{
    // The match is exact, case included. A name that fits none of the three kinds falls back to
    // kind 2, the same default OnOpened sets when no currency is given.
    for (const int32_t kind : {1, 2, 4})
        if (name == EnumText(static_cast<CurrencyKind>(kind)))
            return static_cast<CurrencyKind>(kind);
    return static_cast<CurrencyKind>(2);
}

// Rounds just as Buy does, so the number shown is the number charged. In the default rounding mode
// halves go to the even neighbour: 2.5 shows as 2 and 3.5 as 4. Change the two together.
std::string PromotionMenu::FormatPrice(double price) { return MenuHelper::FormatNumber(std::nearbyint(price)); }

void PromotionMenu::OnAwake()
{
    const OrvanEngine::Ref<PromotionMenu> self = OrvanEngine::RefTo(this);
    if (ActionButton)
        ActionButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &PromotionMenu::OnAction));
}

void PromotionMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    const OrvanEngine::Ref<App::PromotionWindowInput> input = OrvanEngine::RefTo(dynamic_cast<App::PromotionWindowInput*>(parameters.Get()));
    if (parameters && !input)
        ThrowInvalidCast("Specified cast is not valid.");
    m_Promotion = input ? input->Promotion : nullptr;
    m_Link = input ? input->Link : std::nullopt;
    // Price and currency are reset first, so that a promotion without these values does not
    // inherit those of an earlier opening.
    m_Price = 0;
    m_Currency = static_cast<CurrencyKind>(2);
    if (m_Promotion && m_Promotion->Data)
    {
        if (const JsonValue* value = m_Promotion->Data->TryGet(kPriceKey))
        {
            const std::string text = App::PromotionValueText(*value);
            char* end = nullptr;
            // The whole text has to be a number: end must have moved and must stand at the
            // terminator. "250" is taken, while "250x" and an empty text are refused, and so is
            // "inf" by the finiteness test.
            const double price = std::strtod(text.c_str(), &end);
            // A price that is no finite positive number asks for nothing.
            if (end != text.c_str() && *end == '\0' && std::isfinite(price) && price > 0)
                m_Price = price;
            else
                LogWarning("Promotions: " + m_Promotion->Id + " has a price that is no positive number; it is shown without one");
        }
        if (const JsonValue* value = m_Promotion->Data->TryGet(kCurrencyKey))
            m_Currency = CurrencyKindOf(App::PromotionValueText(*value));
    }
    if (auto* host = dynamic_cast<WindowFrame*>(Opener.Get()))
        host->SetTitle(std::string(), std::string(), std::string());
    SetShownText(Title, input ? input->Text1 : std::nullopt, true);
    const NullableText subtitle = input ? input->Text2 : std::nullopt;
    // The group is switched along with its text, so that no empty frame remains around a missing
    // subtitle.
    if (SubtitleGroup)
        SubtitleGroup->SetActive(subtitle && !subtitle->empty());
    SetShownText(Subtitle, subtitle, true);
    SetShownText(Body, input ? input->Text3 : std::nullopt, false);

    const App::PromotionKind kind = m_Promotion ? m_Promotion->Kind : App::PromotionKind::None;
    const std::string label = TextUtils::ToUpper(LocalizedText::Get(kind == App::PromotionKind::Gift ? kClaimKey : kFollowKey));
    PromoSetText(ActionLabel, label);
    // A gift can always be claimed, link or not. For every other kind the button only follows the
    // link, so it is hidden when there is none.
    if (ActionButton)
        ActionButton->get_gameObject()->SetActive(kind == App::PromotionKind::Gift || (m_Link && !m_Link->empty()));
    if (m_Price > 0)
    {
        if (PriceRow)
            PriceRow->SetActive(true);
        PromoSetText(PriceText, FormatPrice(m_Price));
        if (Icon)
        {
            Icon->set_enabled(true);
            Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
            // The sprite is named by the kind's number, so kind 2 uses "currency_2".
            if (cache)
                Icon->set_sprite(cache->GetLoadedSprite(ShopOffer::kSheet, "currency_" + std::to_string(static_cast<int32_t>(m_Currency))));
        }
    }
    else if (PriceRow)
        PriceRow->SetActive(false);

    ShowPicture(Image, input ? LoadPicture(input->Image, PromotionId(m_Promotion)) : nullptr);
    std::size_t rows = 0;
    if (RewardContainer)
    {
        const std::shared_ptr<App::PromotionService>& service = App::OnlineContent::Promotions();
        // Rewards are asked for only when they would be listed. The picture must be settled by
        // now, which is why ShowPicture runs above.
        const auto rewards = (!get_Picture() && service && m_Promotion) ? service->GetRewards(*m_Promotion) : std::nullopt;
        const bool shown = rewards && !rewards->empty();
        // An absent or empty list hides the container, including rows left from an earlier
        // promotion.
        RewardContainer->get_gameObject()->SetActive(shown);
        if (shown)
        {
            rows = rewards->size();
            ShowRewards(*rewards);
        }
    }
    Log("Promotion: " + PromotionId(m_Promotion) + " shown" + (m_Price > 0 ? " for " + FormatPrice(m_Price) + " of currency kind " +
                                                                                  std::to_string(static_cast<int32_t>(m_Currency))
                                                                            : std::string()) +
        (get_Picture() ? ", with its picture" : "") + (rows > 0 ? ", " + std::to_string(rows) + " reward rows" : "") + ", shown at frame " +
        std::to_string(OrvanEngine::Time::get_frameCount()));
}

void PromotionMenu::OnAction()
{
    if (m_Promotion && m_Promotion->Kind == App::PromotionKind::Gift)
        Buy();
    else
        FollowLink();
}

// Checks everything that can stop the purchase first, then pays, records the use and shows the
// rewards in one run. From the payment on there is no way out, so any new condition belongs above
// it.
void PromotionMenu::Buy()
{
    if (MenusBusy() || !m_Promotion)
        return;
    if (m_Promotion->Kind == App::PromotionKind::Link)
    {
        FollowLink();
        return;
    }
    Player* player = ShopOffer::CurrentPlayer();
    const std::shared_ptr<App::PromotionService>& service = App::OnlineContent::Promotions();
    if (!player || !service)
        return;
    // Not null here: MenusBusy has already returned true if there was no manager.
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // The shown whole number is what is paid: balances are whole and the payment floors a fraction.
    const double price = std::nearbyint(m_Price);
    // With a price of 250 and a balance of 180, 70 is missing and the top-up opens for 70. A price
    // of 0.4 rounds to 0 and skips both this check and the payment.
    const double missing = price - player->GetCurrency(m_Currency);
    if (price > 0 && missing > 0)
    {
        Log("Promotions: " + m_Promotion->Id + " needs " + MenuHelper::FormatNumber(missing) + " more of currency kind " +
            std::to_string(static_cast<int32_t>(m_Currency)) + "; the top-up opens and nothing is paid");
        // The top-up content travels inside the popup window's own parameters: the window gets the
        // outer object and hands on the inner one as its content's input.
        auto content = OrvanEngine::New<TopUpSuggestionMenu::InputParameters>();
        content->RequiredAmount = missing;
        auto window = OrvanEngine::New<ContentPopupMenu::InputParameters>();
        window->MenuContentParams = content;
        manager->OpenMenu(ShopOffer::kTopUpWindow, ShopOffer::kTopUpContent, window, true, true);
        // The purchase ends here and is not resumed by this method; after topping up the player
        // has to tap again.
        return;
    }
    // Nothing is paid for a gift that gives nothing.
    const auto rewards = service->GetRewards(*m_Promotion);
    if (!rewards || rewards->empty())
    {
        LogWarning("Promotions: " + m_Promotion->Id + " gives nothing; nothing is paid");
        return;
    }
    // A reference of its own, so that recording the use does not depend on m_Promotion staying the
    // same during the payment.
    const App::PromotionRef promotion = m_Promotion;
    // The price goes in as a negative amount; a free gift skips the booking altogether.
    if (price > 0)
        CurrencyOps::Add(player, m_Currency, 0, "promotion", CurrencyContext{}, -price);
    RecordUse(*promotion, price > 0 ? kBoughtWithCurrency : kBought);
    // The reward window replaces this one once the rewards are granted and saved.
    App::RewardPresenter::ShowRewardsFor(*player, *rewards, true);
}

void PromotionMenu::FollowLink()
{
    if (MenusBusy() || !m_Promotion)
        return;
    // Promotion and link are copied before anything is closed, because closing the menus may
    // change the members they come from.
    const App::PromotionRef promotion = m_Promotion;
    const std::string link = m_Link ? *m_Link : std::string();
    // The use is recorded before the menus close and the link is followed last, so leaving for the
    // link's target cannot lose the record.
    RecordUse(*promotion, kLinkFollowed);
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        manager->CloseAllAndOpenMenu(0, 0, nullptr);
    if (!link.empty())
        App::LinkHandler::Follow(link);
}

// Only an announcement is used up by being closed; a gift or link promotion is not recorded here
// and stays open for later. While the menus are busy it returns true before recording anything, so
// repeated presses during that time do not report a dismissal.
bool PromotionMenu::OnClosePressed()
{
    if (MenusBusy())
        return true;
    if (m_Promotion && m_Promotion->Kind == App::PromotionKind::Announcement)
        RecordUse(*m_Promotion, kDismissed);
    return false;
}
} // namespace Game
