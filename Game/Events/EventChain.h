#pragma once
// The handler types and chains of the gameplay, menu-side, core and choice-menu events.
// Each event has a handler type of its own (the tag tells them apart), so a
// handler of one event cannot be added to another even where the argument
// lists agree. The chain is the game's multicast delegate: add appends, remove
// takes out the most recent equal run (no match: unchanged), a raise walks the
// chain it read when it started, oldest first, and a handler's error ends the
// raise and reaches the raiser.
#include <cstdint>
#include <utility>
#include <vector>

#include "Game/Base/Delegate.h"

namespace Game
{
template <class Tag, class... A>
class EventHandler : public Delegate<void(A...)>
{
public:
    using Base = Delegate<void(A...)>;
    EventHandler() = default;
    explicit EventHandler(const Base& d) : Base(d) {}

    template <auto Method, class T>
    static EventHandler Bind(const OrvanEngine::Ref<T>& target) { return EventHandler(Base::template Bind<Method>(target)); }
    template <auto Method, class T>
    static EventHandler BindRaw(T* target) { return EventHandler(Base::template BindRaw<Method>(target)); }
    template <auto Function>
    static EventHandler From() { return EventHandler(Base::template From<Function>()); }
    template <class F>
    static EventHandler Lambda(F&& f) { return EventHandler(Base::Lambda(std::forward<F>(f))); }
};

template <class Tag, class... A>
class EventField
{
public:
    using Handler = EventHandler<Tag, A...>;
    using Chain = MulticastDelegate<void(A...)>;

    void Add(const Handler& h) { Replace(Chain::Combine(m_Chain, Chain(static_cast<const typename Handler::Base&>(h)))); }
    void Remove(const Handler& h) { Replace(Chain::Remove(m_Chain, Chain(static_cast<const typename Handler::Base&>(h)))); }
    // Reads the chain once; subscriptions made meanwhile apply from the next raise.
    // The walk borrows the list rather than sharing it (a raise is the hub's hot
    // path): a list replaced while a raise walks it is kept until the outermost raise ends.
    void Raise(A... a) const
    {
        const typename Chain::List* list = m_Chain.PeekList();
        if (!list)
            return;
        const RaiseScope scope(*this);
        for (const auto& d : *list)
            d.Invoke(a...);
    }
    int32_t Count() const noexcept { return m_Chain.Count(); }
    // Lists kept alive for raises under way (none outside a raise).
    size_t RetiredCount() const noexcept { return m_Retired.size(); }

private:
    struct RaiseScope
    {
        explicit RaiseScope(const EventField& f) : field(f) { ++field.m_Raising; }
        ~RaiseScope()
        {
            if (--field.m_Raising == 0 && !field.m_Retired.empty())
                field.m_Retired.clear();
        }
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;
        const EventField& field;
    };
    void Replace(Chain next)
    {
        if (m_Raising > 0 && next.PeekList() != m_Chain.PeekList())
            m_Retired.push_back(std::move(m_Chain));
        m_Chain = std::move(next);
    }

    Chain m_Chain;
    mutable int32_t m_Raising = 0;
    mutable std::vector<Chain> m_Retired;
};

// Event K of a hub.
template <class Hub, int K>
struct HubEventTag
{
    static constexpr int Index = K;
};
} // namespace Game

#define GAME_HUB_EVENT_TAIL(...) __VA_OPT__(, ) __VA_ARGS__
