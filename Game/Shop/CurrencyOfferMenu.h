#pragma once
// Content 53 in window 27: the featured store entry of the offers screen on its
// own, with its price and how much of currency kinds 4 and 2 it gives. Its button
// buys it through a shop offer; a completed purchase closes every menu.
#include <cstdint>
#include <string>
#include <utility>

#include "Game/Config/ContentDefinitions.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Shop/ShopOffer.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class CurrencyOfferMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 53;
    static constexpr int32_t kWindow = 27;
    static constexpr const char* kTitleKey = "shop.featured.title";
    static constexpr const char* kSubtitleKey = "shop.featured.subtitle";
    static constexpr const char* kBodyKey = "shop.featured.body";
    static constexpr const char* kBuyKey = "shop.featured.buy";
    static constexpr const char* kKind4Key = "shop.featured.kind4";
    static constexpr const char* kKind2Key = "shop.featured.kind2";

    OrvanEngine::Ref<OrvanEngine::UI::Text> Subtitle;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Amount4;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Amount2;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Price;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Body;
    OrvanEngine::Ref<OrvanEngine::UI::Button> BuyButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> BuyLabel;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnBuy();
    void OnPurchaseCompleted(const ContentDefinition* entry, int32_t result);
    const OrvanEngine::Ref<ShopOffer>& get_Offer() const { return m_Offer; }

    // The entry this content sells: the first featured entry that is a store pack; none without one.
    static const ContentDefinition* FeaturedStoreEntry();
    // The amounts of currency kinds 4 and 2 the entry gives (0 for a kind it lacks).
    static std::pair<double, double> CurrencyAmounts(const ContentDefinition& entry);

private:
    OrvanEngine::Ref<ShopOffer> m_Offer;
};
} // namespace Game
