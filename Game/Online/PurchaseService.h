#pragma once
// Store purchases: the one way the game reaches the platform store. A purchase
// of a product of the store catalogue (Config/StoreCatalogue) waits for the
// store's answer; a completed one grants the product's contents and saves
// before it reports. Result codes: 1 bought, 2 pending with the store (granted
// when it completes), 3 failed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class Player;
}

namespace Game::Online
{
class IPurchaseService
{
public:
    static constexpr int32_t kBought = 1;
    static constexpr int32_t kPending = 2;
    static constexpr int32_t kFailed = 3;
    using Completion = std::function<void(int32_t code)>;

    virtual ~IPurchaseService() = default;
    // The placement names where the purchase was started (for the reports).
    virtual void Purchase(const std::string& productId, const std::string& placement, Completion done) = 0;
    // Has the store complete its pending purchases: 1 when all were granted, 3 when none was pending.
    virtual void CompletePending(Completion done) = 0;
    virtual int32_t get_PendingCount() const = 0;
    virtual void SetOption(bool value) = 0;

    // The service of the run (made by the services bootstrap); none in tests that set none.
    static std::shared_ptr<IPurchaseService>& Current();
};

// A product of the store catalogue and what it grants.
struct StoreProduct
{
    std::string Id;
    std::string Price;
    double Gems = 0;
    double Coins = 0;
    static void Describe(JsonFields<StoreProduct>& f)
    {
        f("Id", &StoreProduct::Id)("Price", &StoreProduct::Price)("Gems", &StoreProduct::Gems)("Coins", &StoreProduct::Coins);
    }
};
struct StoreCatalogue
{
    static constexpr const char* kResourcePath = "Config/StoreCatalogue";
    std::vector<StoreProduct> Products;
    static void Describe(JsonFields<StoreCatalogue>& f) { f("Products", &StoreCatalogue::Products); }
    const StoreProduct* Find(const std::string& id) const;
    // The build's catalogue (none: empty, with a warning).
    static StoreCatalogue LoadResource();
};

class PurchaseService final : public IPurchaseService
{
public:
    static constexpr const char* kSource = "purchase";

    explicit PurchaseService(StoreCatalogue catalogue);
    ~PurchaseService() override;
    void Purchase(const std::string& productId, const std::string& placement, Completion done) override;
    void CompletePending(Completion done) override;
    int32_t get_PendingCount() const override;
    void SetOption(bool value) override { m_Option = value; }
    bool get_Option() const { return m_Option; }
    const StoreCatalogue& get_Catalogue() const { return m_Catalogue; }

    // Grants a product's contents to the player and saves; tests give their own.
    std::function<void(const StoreProduct&)> Grant;

private:
    void OnStoreAnswer(const std::string& productId, int32_t outcome);
    void GrantAndSave(const StoreProduct& product);
    // A granted purchase, to the marketing analytics.
    static void TrackPurchase(const StoreProduct& product);
    StoreCatalogue m_Catalogue;
    Completion m_Waiting;
    Completion m_PendingDone;
    bool m_Option = false;
};

// The object the store's native side sends its answers to, by name: the
// message text is "completed", "failed" or "pending".
class StoreMessageReceiver : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kObjectName = "StoreMessages";
    void OnStoreMessage(OrvanEngine::Ref<OrvanEngine::String> message);
    // "store buy ID", "store pending", "store state".
    static void RegisterConsoleWord();
    static std::string StateLine();
};
} // namespace Game::Online
