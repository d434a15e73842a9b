/*
 * Keeps at most one purchase waiting: Buy sets it, Answer clears it and passes the outcome to the
 * handler, and a pending one is also listed until CompletePending reports it completed. State is
 * updated before the handler runs, so a handler may call Buy again from inside its callback.
 */
#include "Platform/Store/Store.h"

#include <utility>

namespace store
{
std::optional<Outcome> ParseOutcome(const std::string& text)
{
    if (text == "completed")
        return Outcome::Completed;
    if (text == "failed")
        return Outcome::Failed;
    if (text == "pending")
        return Outcome::Pending;
    return std::nullopt;
}

Store& Store::Shared()
{
    // Never destroyed: an answer may arrive while the process exits.
    static Store* shared = new Store();
    return *shared;
}

bool Store::HasProduct(const std::string& id) const
{
    for (const Product& p : m_Catalogue)
        if (p.id == id)
            return true;
    return false;
}

bool Store::Buy(const std::string& productId)
{
    // Recorded before the checks, so refused purchases are in the calls too.
    m_Calls.push_back("buy " + productId);
    if (m_Waiting || !HasProduct(productId))
        return false;
    m_Waiting = productId;
    return true;
}

void Store::Deliver(const std::string& id, Outcome outcome)
{
    // Copied: the handler may set another.
    const Handler handler = m_Handler;
    if (handler)
        handler(id, outcome);
}

bool Store::Answer(Outcome outcome)
{
    if (!m_Waiting)
        return false;
    const std::string id = std::move(*m_Waiting);
    // Emptied before Deliver, or a Buy from the handler would be refused.
    m_Waiting.reset();
    // Indexed by the enum's value, so the order must match Outcome.
    static const char* const names[] = {"completed", "failed", "pending"};
    m_Calls.push_back(std::string("answer ") + names[static_cast<int32_t>(outcome)] + " " + id);
    if (outcome == Outcome::Pending)
        m_Pending.push_back(id);
    Deliver(id, outcome);
    return true;
}

int32_t Store::CompletePending()
{
    // The list is taken out first: an id the handler leaves pending during the loop waits for the
    // next call.
    const std::vector<std::string> pending = std::move(m_Pending);
    m_Pending.clear();
    for (const std::string& id : pending)
    {
        m_Calls.push_back("complete " + id);
        Deliver(id, Outcome::Completed);
    }
    return static_cast<int32_t>(pending.size());
}

void Store::Reset()
{
    m_Catalogue.clear();
    m_Pending.clear();
    m_Waiting.reset();
    m_Calls.clear();
    m_Handler = nullptr;
}
} // namespace store
