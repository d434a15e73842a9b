#pragma once
// The promotion windows of window 27: content 63 sells a triggered promotion's
// shop entry once, content 62 shows a gift, link or announcement with an
// optional price in game currency. Both show the promotion's texts and either its
// delivered picture (whose aspect sets the content's height) or its rewards as
// rows, record the promotion as used and report what the player did.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/AppServices/Promotions/Promotion.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Shop/ShopOffer.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Texture.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/RawImage.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Player;
class Reward;

// One reward of a promotion as a line of text.
class PromotionRewardRow : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    // "120 Coins, 3 Gems, 2 items": the currency totals in kind order, then the item count.
    static std::string ShortText(const Reward& reward);
};

class PromotionMenuBase : public MenuBase
{
public:
    static constexpr float kMinHeight = 200, kMaxHeight = 1880;
    // The report's action names.
    static constexpr const char* kBought = "bought";
    static constexpr const char* kBoughtWithCurrency = "bought.currency";
    static constexpr const char* kLinkFollowed = "link";
    static constexpr const char* kDismissed = "dismissed";

    OrvanEngine::Ref<OrvanEngine::RectTransform> RewardContainer;

    // Children in order: a row takes the next reward, a child without a row is shown, rows past the rewards are hidden.
    void ShowRewards(const std::vector<std::shared_ptr<Reward>>& rewards);
    void ShowRewardTexts(const std::vector<std::string>& texts);
    // The content's height for a picture: its width over the picture's aspect within 200 .. 1880; none for an empty picture.
    static std::optional<float> ImageHeight(float width, int32_t textureWidth, int32_t textureHeight);
    // The picture of the delivered bytes; none, with a warning naming the promotion, for bytes that are no picture
    // or over the bounds.
    static constexpr size_t kMaxPictureBytes = 4 << 20;
    static constexpr int32_t kMaxPictureSide = 2048;
    static OrvanEngine::Ref<OrvanEngine::Texture2D> LoadPicture(const std::vector<uint8_t>& bytes, const std::string& id);
    const OrvanEngine::Ref<OrvanEngine::Texture2D>& get_Picture() const { return m_Picture; }
    float get_InitialHeight() const { return m_InitialHeight; }
    float get_InitialWidth() const { return m_InitialWidth; }

    void OnClosed() override;
    // Closes the promotion for good and reports the action to the server.
    static void RecordUse(App::Promotion& promotion, const char* action);

protected:
    // Takes the picture (or none) and sets the content's height by it; the raw image is on exactly with a picture.
    void ShowPicture(const OrvanEngine::Ref<OrvanEngine::UI::RawImage>& image, OrvanEngine::Ref<OrvanEngine::Texture2D> picture);
    void RememberSize();
    static void SetShownText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const NullableText& value, bool upper);

    OrvanEngine::Ref<OrvanEngine::UI::RawImage> m_PictureImage;

private:
    OrvanEngine::Ref<OrvanEngine::Texture2D> m_Picture;
    float m_InitialHeight = 0, m_InitialWidth = 0;
    bool m_SizeKnown = false;
};

// Content 63: a triggered promotion's offer, bought once.
class PromotionOfferMenu : public PromotionMenuBase
{
public:
    static constexpr int32_t kMenuId = 63;
    static constexpr const char* kBuyKey = "promotion.offer.buy";
    static constexpr const char* kUnavailableKey = "promotion.offer.unavailable";

    OrvanEngine::Ref<OrvanEngine::UI::Text> Title;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Subtitle;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Price;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Body;
    OrvanEngine::Ref<OrvanEngine::UI::RawImage> Image;
    OrvanEngine::Ref<OrvanEngine::UI::Button> BuyButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> BuyLabel;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnBuy();
    void OnPurchaseCompleted(const ContentDefinition* entry, int32_t result);
    const OrvanEngine::Ref<ShopOffer>& get_Offer() const { return m_Offer; }
    const std::string& get_OfferKey() const { return m_OfferKey; }

    // One line per reward a purchase of the entry grants, as the rows show them.
    static std::vector<std::string> PreviewTexts(Player* player, const ContentDefinition& entry);
    // The shop entry an offer key names: a definition or product of that id; none for an empty or unknown key.
    static const ContentDefinition* FindEntry(const std::string& offerKey);

private:
    OrvanEngine::Ref<ShopOffer> m_Offer;
    App::PromotionRef m_Promotion;
    std::string m_OfferKey;
};

// Content 62: a gift, link or announcement; a price in game currency is paid, a link followed.
class PromotionMenu : public PromotionMenuBase
{
public:
    static constexpr int32_t kMenuId = 62;
    static constexpr const char* kFollowKey = "promotion.link.follow";
    static constexpr const char* kClaimKey = "promotion.gift.claim";
    static constexpr const char* kPriceKey = "price";
    static constexpr const char* kCurrencyKey = "currency";

    OrvanEngine::Ref<OrvanEngine::UI::Text> Title;
    OrvanEngine::Ref<OrvanEngine::GameObject> SubtitleGroup;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Subtitle;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Body;
    OrvanEngine::Ref<OrvanEngine::UI::RawImage> Image;
    OrvanEngine::Ref<OrvanEngine::GameObject> PriceRow;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PriceText;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ActionButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ActionLabel;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnAction();
    void Buy();
    void FollowLink();
    // The window's close control: an announcement is recorded as used and its dismissal reported.
    bool OnClosePressed() override;

    // Currency kinds 1, 2 and 4 by their names; any other name is kind 2.
    static CurrencyKind CurrencyKindOf(const std::string& name);
    // A price as shown: rounded to the nearest whole number, halves to the even one.
    static std::string FormatPrice(double price);
    double get_Price() const { return m_Price; }
    CurrencyKind get_Currency() const { return m_Currency; }

private:
    App::PromotionRef m_Promotion;
    NullableText m_Link;
    double m_Price = 0;
    CurrencyKind m_Currency = static_cast<CurrencyKind>(2);
};
} // namespace Game
