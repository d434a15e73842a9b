/*
 * Keeps the mediation state in memory and delivers each callback to its subscribers synchronously.
 * Every callback value indexes its own list, where a token's address identifies the subscriber.
 * The readiness setters store their flag first and then go through Fire, so a handler that queries
 * the object already sees the new state.
 */
#include "Platform/AdMediation/AdMediation.h"

namespace admediation
{
Mediation& Mediation::Shared()
{
    // Never destroyed: callbacks may be asked for while the process exits.
    static Mediation* mediation = new Mediation();
    return *mediation;
}

void Mediation::Initialize(const std::string& appKey)
{
    m_AppKey = appKey;
    m_Initialized = true;
    ++m_InitializeCount;
}

void Mediation::Subscribe(Callback callback, const void* token, Handler handler)
{
    std::vector<Subscriber>& list = m_Subscribers[static_cast<int32_t>(callback)];
    // The first handler wins: a repeated token leaves the list untouched and the new handler is
    // dropped.
    for (const Subscriber& s : list)
        if (s.token == token)
            return;
    list.push_back({token, std::move(handler)});
}

void Mediation::Unsubscribe(Callback callback, const void* token)
{
    std::vector<Subscriber>& list = m_Subscribers[static_cast<int32_t>(callback)];
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].token == token)
        {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            // Subscribe keeps tokens unique within a list, so the first match is the only one; an
            // unknown token changes nothing.
            return;
        }
}

size_t Mediation::SubscriberCount(Callback callback) const { return m_Subscribers[static_cast<int32_t>(callback)].size(); }

void Mediation::SetRewardedReady(bool ready)
{
    m_RewardedReady = ready;
    Fire(Callback::RewardedAvailabilityChanged, {{"available", ready ? "true" : "false"}});
}

void Mediation::SetSecondReady(bool ready)
{
    m_SecondReady = ready;
    Fire(Callback::SecondAvailabilityChanged, {{"available", ready ? "true" : "false"}});
}

void Mediation::Fire(Callback callback, const Values& values)
{
    // A copy: a handler may subscribe or unsubscribe while the callback runs.
    const std::vector<Subscriber> list = m_Subscribers[static_cast<int32_t>(callback)];
    // A handler removed during this loop is still called this round, so what it captured must
    // outlive the loop; one added now first hears the next Fire.
    for (const Subscriber& s : list)
        s.handler(values);
}

void Mediation::Reset() { *this = Mediation(); }
} // namespace admediation
