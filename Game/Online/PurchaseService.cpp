/*
 * Sells catalogue products through the platform store and grants what they contain. Purchase hands
 * an id to the shared store and keeps the caller's callback; the answer comes back through the
 * handler set in the constructor, where OnStoreAnswer grants, saves and tracks before it reports a
 * code. On the platform side StoreMessageReceiver turns a message text into that answer. Purchases
 * the store left pending are granted on the same path, but their caller is told by
 * CompletePending. A console word drives the same service.
 */
#include "Game/Online/PurchaseService.h"

#include <cmath>
#include <cstdlib>

#include "Game/AppServices/AccountLogin.h"
#include "Game/AppServices/Analytics/AnalyticsDispatcher.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Store.h"

namespace Game::Online
{
// Returns a reference to the one shared slot, so the caller that makes the service assigns through
// it. The slot is empty until then, and readers have to test it.
std::shared_ptr<IPurchaseService>& IPurchaseService::Current()
{
    static std::shared_ptr<IPurchaseService> current;
    return current;
}

// The pointer leads into Products and holds only while that vector is unchanged. Of products with
// the same id the first is found; an unknown id gives null.
const StoreProduct* StoreCatalogue::Find(const std::string& id) const
{
    for (const StoreProduct& p : Products)
        if (p.Id == id)
            return &p;
    return nullptr;
}

// Never lets a read error out: a missing resource and unreadable text both give an empty
// catalogue. Find then returns null for every id, so each purchase is answered with kFailed.
StoreCatalogue StoreCatalogue::LoadResource()
{
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = SoftCast<OrvanEngine::TextAsset>(ResourceUtil::LoadAny(kResourcePath));
    if (!asset)
    {
        LogWarning(std::string("Store: the catalogue '") + kResourcePath + "' is not a resource of this build");
        return {};
    }
    const OrvanEngine::Ref<OrvanEngine::Array<uint8_t>> bytes = asset->get_bytes();
    const std::string text = bytes.IsNullReference() ? std::string() : std::string(reinterpret_cast<const char*>(bytes->begin()), static_cast<size_t>(bytes->Length()));
    try
    {
        return JsonRead<StoreCatalogue>(text, true);
    }
    catch (const std::exception& e)
    {
        LogError(std::string("Store: the catalogue could not be read: ") + ErrorMessage(e));
        return {};
    }
}

// The parameter has been moved from by the time the body runs, so the loop reads m_Catalogue. The
// store gets only ids and prices; the contents to grant stay here.
PurchaseService::PurchaseService(StoreCatalogue catalogue) : m_Catalogue(std::move(catalogue))
{
    std::vector<store::Product> products;
    for (const StoreProduct& p : m_Catalogue.Products)
        products.push_back({p.Id, p.Price});
    store::Store& s = store::Store::Shared();
    s.SetCatalogue(std::move(products));
    // The outcome crosses as a number because OnStoreAnswer is declared without the store's enum;
    // the method casts it back.
    s.SetHandler([this](const std::string& id, store::Outcome outcome) { OnStoreAnswer(id, static_cast<int32_t>(outcome)); });
}

// The handler holds a bare this pointer while the store outlives the service, so it has to be
// taken out here.
PurchaseService::~PurchaseService() { store::Store::Shared().SetHandler(nullptr); }

// Buy stands last in the condition, so the store is not asked while another callback waits or when
// the id is unknown. A refusal calls done with kFailed before this returns, and leaves an earlier
// waiting callback in place.
void PurchaseService::Purchase(const std::string& productId, const std::string& placement, Completion done)
{
    Log("Store: buying " + productId + " at " + placement);
    if (m_Waiting || !m_Catalogue.Find(productId) || !store::Store::Shared().Buy(productId))
    {
        Log("Store: " + productId + " cannot be bought now");
        if (done)
            done(kFailed);
        return;
    }
    m_Waiting = std::move(done);
}

void PurchaseService::CompletePending(Completion done)
{
    if (store::Store::Shared().Pending().empty())
    {
        if (done)
            done(kFailed);
        return;
    }
    m_PendingDone = std::move(done);
    store::Store::Shared().CompletePending();
    // Taken before the call: the callback may start another.
    Completion finished = std::move(m_PendingDone);
    m_PendingDone = nullptr;
    if (finished)
        finished(kBought);
}

int32_t PurchaseService::get_PendingCount() const { return static_cast<int32_t>(store::Store::Shared().Pending().size()); }

// A set Grant replaces the whole step, player lookup and save included. Otherwise amounts of zero
// or less are skipped, and one save follows both currencies: 100 gems and 0 coins make one
// addition and one save.
void PurchaseService::GrantAndSave(const StoreProduct& product)
{
    if (Grant)
    {
        Grant(product);
        return;
    }
    const std::shared_ptr<Player> player = App::CurrentGamePlayer();
    if (!player)
    {
        LogError("Store: no player to grant " + product.Id + " to");
        return;
    }
    if (product.Gems > 0)
        CurrencyOps::Add(player.get(), CurrencyKind::Gems, 0, kSource, {}, product.Gems);
    if (product.Coins > 0)
        CurrencyOps::Add(player.get(), CurrencyKind::Coins, 0, kSource, {}, product.Coins);
    SaveOps::Save(player.get());
    Log("Store: granted " + product.Id);
}

// The price is read as far as it is a number: "4.99 EUR" gives 4.99 and "free" gives 0. Without
// analytics nothing is sent, and the grant is not affected.
void PurchaseService::TrackPurchase(const StoreProduct& product)
{
    const std::shared_ptr<App::AnalyticsDispatcher>& analytics = App::Registry::Analytics();
    if (!analytics)
        return;
    // The catalogue's price text as an amount; one that is no finite number counts as 0.
    const float price = std::strtof(product.Price.c_str(), nullptr);
    const App::PurchaseRecord record{product.Id, std::string(), 1, std::isfinite(price) ? price : 0.0f, std::string()};
    analytics->TrackPurchase(&record);
}

// Runs for each answer of the store. The grant comes first, so a callback told kBought already
// finds the goods on the player.
void PurchaseService::OnStoreAnswer(const std::string& productId, int32_t outcome)
{
    const auto kind = static_cast<store::Outcome>(outcome);
    const StoreProduct* product = m_Catalogue.Find(productId);
    if (kind == store::Outcome::Completed && product)
    {
        GrantAndSave(*product);
        TrackPurchase(*product);
    }
    // A completion of a pending purchase reports through CompletePending.
    if (!m_Waiting)
        return;
    // The slot is emptied before the callback runs, since Purchase refuses while it is filled and
    // the callback may want to buy again.
    Completion done = std::move(m_Waiting);
    m_Waiting = nullptr;
    // A completed answer for an id outside the catalogue granted nothing, so it reports 3 and not
    // 1.
    const int32_t code = kind == store::Outcome::Completed && product ? kBought : kind == store::Outcome::Pending ? kPending : kFailed;
    Log("Store: " + productId + " answered " + std::to_string(code));
    if (done)
        done(code);
}

// A null message is read as empty text. Text that names no outcome is logged, cut to 32 bytes, and
// changes nothing.
void StoreMessageReceiver::OnStoreMessage(OrvanEngine::Ref<OrvanEngine::String> message)
{
    const std::string text = message ? message->ToUTF8() : std::string();
    const std::optional<store::Outcome> outcome = store::ParseOutcome(text);
    if (!outcome)
    {
        LogWarning("Store: an answer the store does not give: " + text.substr(0, 32));
        return;
    }
    if (!store::Store::Shared().Answer(*outcome))
        Log("Store: an answer with no purchase waiting");
}

// Works at any time: without a service the pending count is 0, without a player or a gems entry
// the gems are 0. The cast drops fractions, so 12.7 prints as 12.
std::string StoreMessageReceiver::StateLine()
{
    const std::shared_ptr<IPurchaseService>& service = IPurchaseService::Current();
    const std::shared_ptr<Player> player = App::CurrentGamePlayer();
    const std::optional<std::string>& waiting = store::Store::Shared().Waiting();
    double gems = 0;
    if (player)
        if (const double* value = player->currencies.TryGet(EnumText(CurrencyKind::Gems)))
            gems = *value;
    return "Store: waiting " + (waiting ? *waiting : std::string("none")) + " pending " + std::to_string(service ? service->get_PendingCount() : 0) +
           " gems " + std::to_string(static_cast<int64_t>(gems));
}

namespace
{
// The constructor throws on unknown words and on buy without exactly one id, so Run only meets the
// three known verbs.
class StoreCommand final : public IGameOperation
{
public:
    explicit StoreCommand(const std::vector<std::string>& words)
    {
        m_Verb = words.empty() ? std::string() : words[0];
        if (m_Verb == "buy" && words.size() == 2)
            m_Product = words[1];
        else if (m_Verb != "pending" && m_Verb != "state")
            ThrowArgument("Store: the words are buy ID, pending and state");
    }
    OrvanEngine::Enumerator Run() override
    {
        // The local copy keeps the service alive for the whole run. With no service each verb
        // falls back to printing the state.
        const std::shared_ptr<IPurchaseService> service = IPurchaseService::Current();
        if (m_Verb == "state" || !service)
            Log(StoreMessageReceiver::StateLine());
        else if (m_Verb == "buy")
            service->Purchase(m_Product, "console", [](int32_t code) { Log("Store: result " + std::to_string(code)); });
        else
            service->CompletePending([](int32_t code) { Log("Store: pending result " + std::to_string(code)); });
        co_return;
    }

private:
    std::string m_Verb;
    std::string m_Product;
};
} // namespace

// A fresh command is made for every call, so the words of one call cannot reach the next.
void StoreMessageReceiver::RegisterConsoleWord()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("store"), "StoreCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<StoreCommand>(words); });
}
} // namespace Game::Online
