#pragma once
// What generic game code needs of the app services' cooldown stores and
// availability checks (which that side implements once it exists): the smallest
// forms they take, and the checked calls generic code makes on them.
#include <concepts>

#include "Game/Base/Errors.h"
#include "ScriptApi/Time.h"

namespace Game
{
// A service object that starts a cooldown of its own.
template <class T>
concept CooldownStore = requires(T& t) {
    { t.StartCooldown() } -> std::same_as<void>;
};
// A service object that answers whether it is available now.
template <class T>
concept AvailabilityCheck = requires(T& t) {
    { t.IsAvailable() } -> std::convertible_to<bool>;
};

// The cooldown a store keeps: started, it ends this long after the game time.
struct CooldownEnd
{
    static constexpr float kSeconds = 3.0f;
    float endTime = 0.0f;
    void Start() { endTime = OrvanEngine::Time::get_time() + kSeconds; }
};

// A pointer or Ref to the object: a missing one (or a dead engine object) raises
// the null-reference error and calls nothing.
template <class P>
    requires CooldownStore<std::remove_reference_t<decltype(*std::declval<P&>())>>
void StartCooldownOf(const P& store)
{
    Deref(store).StartCooldown();
}

template <class P>
    requires AvailabilityCheck<std::remove_reference_t<decltype(*std::declval<P&>())>>
bool IsAvailableOf(const P& check)
{
    return static_cast<bool>(Deref(check).IsAvailable());
}
} // namespace Game
