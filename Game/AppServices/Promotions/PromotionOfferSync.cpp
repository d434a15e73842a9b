/*
 * Keeps a table of offers by id, made from the event promotions, and brings the player's offer
 * events in line with it. Load fills the table from the offers file, while Rebuild makes it anew
 * from the promotion service, writes the file and then calls SyncPlayer. AppEvent11, which the
 * feed raises after a download, runs SyncPlayer alone, so it works with the offers already held;
 * newly downloaded promotions enter the table through Rebuild.
 */
#include "Game/AppServices/Promotions/PromotionOfferSync.h"

#include <algorithm>
#include <utility>

#include "Game/AppServices/AccountLogin.h"
#include "Game/AppServices/Promotions/OnlineContent.h"
#include "Game/AppServices/Promotions/PromotionContent.h"
#include "Game/AppServices/Promotions/PromotionService.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Delegate.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/BuildConfig.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Operations/OfferOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Utilities/Storage/FileStore.h"

namespace Game::App
{
namespace
{
constexpr const char* kOfferSyncLog = "Offer sync: ";

std::string OfferSyncText(const NullableText& text) { return text ? *text : std::string(); }

// Prefers the promotion service's clock, so offers are dated by the service's time whenever it has
// one set, and falls back to the general clock otherwise.
int64_t OfferSyncNow()
{
    const std::shared_ptr<PromotionService>& service = OnlineContent::Promotions();
    return service && service->Now ? service->Now() : ServiceRegistry::Clock().GetUnixTime();
}
} // namespace

// Returned by reference so that the owner can set or clear the instance through it; it is null
// until then, and callers have to check.
std::shared_ptr<PromotionOfferSync>& PromotionOfferSync::Current()
{
    static std::shared_ptr<PromotionOfferSync> sync;
    return sync;
}

// Accepts the file as a whole or not at all: one bad entry throws, and Load then drops everything
// read. An offer that ends in the very second it starts still passes.
OrderedDict<std::string, BundleOfferConfig> PromotionOfferSync::ReadOffers(const std::string& text)
{
    auto offers = JsonRead<OrderedDict<std::string, BundleOfferConfig>>(text, false);
    if (offers.size() > BundleOfferConfig::kMaxOffers)
        ThrowFormat("the offers file holds " + std::to_string(offers.size()) + " offers, more than " + std::to_string(BundleOfferConfig::kMaxOffers));
    for (const auto& [id, offer] : offers)
    {
        if (id.empty() || id.size() > BundleOfferConfig::kMaxIdLength)
            ThrowFormat("an offer id of " + std::to_string(id.size()) + " characters");
        if (offer.End < offer.Start || offer.DurationSeconds < 0)
            ThrowFormat("the offer " + id + " ends before it starts or lasts less than nothing");
    }
    return offers;
}

void PromotionOfferSync::Load()
{
    Offers = {};
    try
    {
        if (const NullableText text = FileStore::ReadText(kOffersFile))
            Offers = ReadOffers(*text);
    }
    catch (const std::exception& e)
    {
        // A broken file is as good as none: the next floor rebuilds it.
        Offers = {};
        LogWarning(std::string(kOfferSyncLog) + "the offers file was not read: " + e.what());
    }
    // The player's entry for the built-in offer is removed before KeepBuiltIn puts the offer in
    // the table, so the next SyncPlayer finds it missing and adds it afresh instead of refreshing
    // the old one.
    if (const std::shared_ptr<Player> player = CurrentGamePlayer())
        OfferOps::RemoveEvent(player.get(), BundleOfferConfig::kBuiltInKey, true);
    KeepBuiltIn();
    Log(std::string(kOfferSyncLog) + "loaded " + std::to_string(Offers.size()) + " offers");
}

// An entry already under the built-in key is left alone, so repeated calls do not give it a new
// creation time.
void PromotionOfferSync::KeepBuiltIn()
{
    if (BundleOfferConfig::BuiltInEnabled() && !Offers.ContainsKey(BundleOfferConfig::kBuiltInKey))
        Offers.Set(BundleOfferConfig::kBuiltInKey, BundleOfferConfig::BuiltIn(OfferSyncNow()));
}

// Gathers an offer from three optional parts of the promotion: its window, its event content and
// its texts. Whatever is missing leaves the offer's defaults in place.
BundleOfferConfig PromotionOfferSync::FromPromotion(const Promotion& promotion)
{
    BundleOfferConfig offer;
    offer.Id = promotion.Id;
    offer.CreatedAt = OfferSyncNow();
    if (promotion.Window)
    {
        offer.Start = promotion.Window->Start;
        // A window from 200 to 150 becomes 200 to 200. Left as it was, ReadOffers would refuse it
        // on the next load, and every other offer in the file with it.
        offer.End = std::max(promotion.Window->Start, promotion.Window->End);
    }
    // Null when the promotion has no content or content of another kind; the mode, goal, duration
    // and items are then left out.
    const auto* content = dynamic_cast<const EventContent*>(promotion.Content.get());
    if (content)
    {
        offer.ModeName = content->ModeName;
        offer.GoalName = content->GoalName;
        offer.NoCountdown = content->NoCountdown;
        offer.DurationSeconds = BundleOfferConfig::DurationOf(content->DurationHours);
    }
    if (const std::shared_ptr<PromotionTexts>& texts = promotion.Texts)
    {
        offer.Title = OfferSyncText(texts->Text1);
        offer.Subtitle = OfferSyncText(texts->Text2);
        offer.Footer = OfferSyncText(texts->Text5);
        offer.Note = OfferSyncText(texts->Text6);
        offer.Pairs = texts->Pairs;
        // The third text lists the items, one for each of the content's pairs, in order.
        if (content && texts->Text3)
        {
            // The shorter list decides: "Sword; Shield; Ring" with the pairs (a, 1) and (b, 2)
            // gives the items Sword, a, 1 and Shield, b, 2, and Ring is dropped. The names are
            // trimmed, so spaces after the semicolons do no harm.
            const std::vector<std::string> names = Split(*texts->Text3, ';');
            for (size_t i = 0; i < names.size() && i < content->PairList.size(); ++i)
                offer.Items.push_back({std::string(Trim(names[i])), content->PairList[i].First, content->PairList[i].Second});
        }
    }
    return offer;
}

// Starts from empty lists, so an offer whose promotion has gone disappears from the table and the
// file alike.
void PromotionOfferSync::Rebuild()
{
    Offers = {};
    EventPromotions.clear();
    if (const std::shared_ptr<PromotionService>& service = OnlineContent::Promotions())
        service->Collect(EventPromotions, PromotionKind::Event);
    // Only what the offers file may hold is kept, so the file always reads back.
    for (const PromotionRef& promotion : EventPromotions)
    {
        if (!promotion)
            continue;
        // The table is checked before the insert, so it can reach kMaxOffers but not pass it,
        // which is the most ReadOffers accepts. The id is cut in the warning because its length
        // may be the reason for the refusal.
        if (promotion->Id.empty() || promotion->Id.size() > BundleOfferConfig::kMaxIdLength || Offers.size() >= BundleOfferConfig::kMaxOffers)
            LogWarning(std::string(kOfferSyncLog) + "the event promotion " + promotion->Id.substr(0, BundleOfferConfig::kMaxIdLength) + " is not offered");
        else
            Offers.Set(promotion->Id, FromPromotion(*promotion));
    }
    // A failed write is only logged: this session goes on with the table in memory, and the file
    // matters again at the next Load.
    if (!FileStore::WriteText(JsonWrite(Offers), kOffersFile, BuildConfig::EncryptLocalFiles, true))
        LogError(std::string(kOfferSyncLog) + "the offers file could not be written");
    // Comes after the write, so this step never puts the built-in offer into the file, and before
    // SyncPlayer, which would otherwise treat the player's entry for it as ended.
    KeepBuiltIn();
    Log(std::string(kOfferSyncLog) + "rebuilt " + std::to_string(Offers.size()) + " offers from " + std::to_string(EventPromotions.size()) +
        " event promotions");
    SyncPlayer();
}

// With offers A and B in the table and the player in B and C, A is added, B refreshed and C
// removed. One time is read up front, so all offers added in a pass share it.
void PromotionOfferSync::SyncPlayer()
{
    const std::shared_ptr<Player> player = CurrentGamePlayer();
    if (!player)
        return;
    const int64_t now = OfferSyncNow();
    for (const auto& [id, offer] : Offers)
    {
        if (player->offerEvents.ContainsKey(id))
            OfferOps::RefreshEvent(player.get(), id);
        else
            OfferOps::AddEvent(player.get(), id, now);
    }
    // The ended ids are collected first and removed in a second loop, because removing them here
    // would change the container while it is being walked.
    EndedIds.clear();
    for (const auto& [id, state] : player->offerEvents)
        if (!Offers.ContainsKey(id))
            EndedIds.push_back(id);
    for (const std::string& id : EndedIds)
        OfferOps::RemoveEvent(player.get(), id, false);
    Log(Describe());
}

// Gives one line such as "Offer sync: 1 offers | summer 2 items, 3600 s; the player takes part in
// summer". Without a player the part after the semicolon is left out.
std::string PromotionOfferSync::Describe() const
{
    std::string line = std::string(kOfferSyncLog) + std::to_string(Offers.size()) + " offers";
    for (const auto& [id, offer] : Offers)
        line += " | " + id + " " + std::to_string(offer.Items.size()) + " items, " + std::to_string(offer.DurationSeconds) + " s";
    if (const std::shared_ptr<Player> player = CurrentGamePlayer())
    {
        line += "; the player takes part in";
        for (const auto& [id, state] : player->offerEvents)
            line += " " + id;
        if (player->offerEvents.empty())
            line += " none";
    }
    return line;
}

// The two hubs are tracked separately, by m_GameHub and m_Subscribed, so that a call after a
// restart can join the new game hub without adding SyncPlayer to the app hub a second time. Both
// hubs must exist, or nothing is subscribed.
void PromotionOfferSync::Subscribe()
{
    const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events();
    if (!hub || !Game::ServiceRegistry::get_Events())
        return;
    // The app hub stays through a restart; the game hub is a new one after it.
    if (m_GameHub.Join())
    {
        IGameEvents* events = Game::ServiceRegistry::get_Events();
        events->add_GameReady(GameEvent000Handler::BindRaw<&PromotionOfferSync::OnGameReady>(this));
        events->add_FloorEntered(GameEvent001Handler::BindRaw<&PromotionOfferSync::OnFloorEntered>(this));
    }
    // The exchange sets the flag and returns its old value, so only the first call adds the
    // handler.
    if (!std::exchange(m_Subscribed, true))
        hub->AppEvent11 += Delegate<void()>::BindRaw<&PromotionOfferSync::SyncPlayer>(this);
}

// Each hub is left only if it was joined, so a second call, or one without a Subscribe before it,
// removes nothing.
void PromotionOfferSync::Unsubscribe()
{
    if (m_GameHub.Leave())
    {
        IGameEvents* events = Game::ServiceRegistry::get_Events();
        events->remove_GameReady(GameEvent000Handler::BindRaw<&PromotionOfferSync::OnGameReady>(this));
        events->remove_FloorEntered(GameEvent001Handler::BindRaw<&PromotionOfferSync::OnFloorEntered>(this));
    }
    if (!std::exchange(m_Subscribed, false))
        return;
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
        hub->AppEvent11 -= Delegate<void()>::BindRaw<&PromotionOfferSync::SyncPlayer>(this);
}
} // namespace Game::App
