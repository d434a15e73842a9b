#pragma once
// Keeps the player's offer map in step with the running event promotions: each
// becomes a bundle-offer configuration, the set is written to a local file (read
// back at start, so the offers survive without the network), and the player's
// map is told which offers are new, which still run and which ended. Rebuilt
// when a floor is entered; pushed to the map again when the promotions change.
#include <memory>
#include <string>
#include <vector>

#include "Game/AppServices/Promotions/Promotion.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Bootstrap/GameHubListening.h"
#include "Game/Config/BundleOfferConfig.h"

namespace Game
{
class FloorState;
class Player;
}

namespace Game::App
{
class PromotionService;

class PromotionOfferSync
{
public:
    static constexpr const char* kOffersFile = "Promotions/Offers.json";

    std::vector<std::string> EndedIds;
    std::vector<PromotionRef> EventPromotions;
    OrderedDict<std::string, BundleOfferConfig> Offers;

    static std::shared_ptr<PromotionOfferSync>& Current();
    const BundleOfferConfig* GetOffer(const std::string& id) const { return Offers.TryGet(id); }
    // The file read (a broken one leaves no offers, with a warning); the built-in offer per its switch.
    void Load();
    void Rebuild();
    void SyncPlayer();
    void Subscribe();
    void Unsubscribe();
    void OnFloorEntered(FloorState*) { Rebuild(); }
    void OnGameReady() { Load(); }
    // What the offers file held is checked as it enters: ids, count and times.
    static OrderedDict<std::string, BundleOfferConfig> ReadOffers(const std::string& text);
    static BundleOfferConfig FromPromotion(const Promotion& promotion);
    std::string Describe() const;

private:
    void KeepBuiltIn();
    bool m_Subscribed = false;   // on the app hub
    Game::GameHubListening m_GameHub;
};
} // namespace Game::App
