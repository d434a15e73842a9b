#pragma once
// The platform store as the game calls it, with no store behind it: a purchase
// waits until the store answers (a test, or a plugin message in a player run)
// "completed", "failed" or "pending"; a pending one joins the pending list
// until it is completed later. Every call is recorded. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace store
{
enum class Outcome : int32_t
{
    Completed = 0,
    Failed = 1,
    Pending = 2,
};

// "completed", "failed" or "pending"; none for any other text.
std::optional<Outcome> ParseOutcome(const std::string& text);

struct Product
{
    std::string id;
    std::string price;
};

class Store
{
public:
    // The store's answer for one product.
    using Handler = std::function<void(const std::string& productId, Outcome outcome)>;

    static Store& Shared();

    void SetCatalogue(std::vector<Product> products) { m_Catalogue = std::move(products); }
    const std::vector<Product>& Catalogue() const { return m_Catalogue; }
    bool HasProduct(const std::string& id) const;

    // One handler, the game's purchase service.
    void SetHandler(Handler handler) { m_Handler = std::move(handler); }
    // False for a product the catalogue lacks or while another purchase waits.
    bool Buy(const std::string& productId);
    // The store's answer to the waiting purchase (none waiting: false).
    bool Answer(Outcome outcome);
    // Completes every pending purchase: each is answered completed.
    int32_t CompletePending();
    const std::vector<std::string>& Pending() const { return m_Pending; }
    const std::optional<std::string>& Waiting() const { return m_Waiting; }
    // "buy ID", "answer completed|failed|pending ID", "complete ID".
    const std::vector<std::string>& Calls() const { return m_Calls; }
    void Reset();

private:
    void Deliver(const std::string& id, Outcome outcome);
    std::vector<Product> m_Catalogue;
    std::vector<std::string> m_Pending;
    std::optional<std::string> m_Waiting;
    std::vector<std::string> m_Calls;
    Handler m_Handler;
};
} // namespace store
