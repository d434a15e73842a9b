#pragma once
// What the event hub tests share: the enumerations the events carry (their
// members live with their own subsystems), a distinct sample value of every
// argument type, and a raise of one event checked against its own handler.
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Game/Base/Delegate.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/PresentationTables.h"
#include "Game/Events/GameEventList.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Menus/MenuIds.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
enum class CounterKind : int32_t {};
enum class UnlockListKind : int32_t {};
enum class HitKind : int32_t {};
enum class HitSource : int32_t {};

enum class EffectId : int32_t {};
} // namespace Game

namespace Game::test
{
// A distinct value of each argument type, from the argument's position.
template <class T>
std::remove_cvref_t<T> SampleValue(int i)
{
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_pointer_v<V>)
        return reinterpret_cast<V>(static_cast<uintptr_t>(0x1000 + 16 * i));
    else if constexpr (std::is_same_v<V, bool>)
        return i % 2 == 1;
    else if constexpr (std::is_enum_v<V>)
        return static_cast<V>(40 + i);
    else if constexpr (std::is_arithmetic_v<V>)
        return static_cast<V>(i * 3 + 1) / static_cast<V>(2);
    else if constexpr (std::is_same_v<V, std::string>)
        return "text " + std::to_string(i);
    else if constexpr (std::is_same_v<V, OrvanEngine::Vector3>)
        return OrvanEngine::Vector3{float(i), 2.0f, -float(i)};
    else if constexpr (std::is_same_v<V, OrvanEngine::Vector2>)
        return OrvanEngine::Vector2{float(i) + 0.5f, -3.0f};
    else if constexpr (std::is_same_v<V, CurrencyContext>)
        return CurrencyContext{SampleValue<AnyObject>(i), SampleValue<AnyObject>(i + 7)};
    else
        static_assert(sizeof(V) == 0, "no sample for this argument type");
}

template <class... A, size_t... I>
std::tuple<std::remove_cvref_t<A>...> SampleValues(std::index_sequence<I...>)
{
    return {SampleValue<A>(static_cast<int>(I))...};
}

struct Seen
{
    std::vector<int> events;
    int payloadMismatches = 0;
};

template <class D>
struct HubEventArgs;
template <class... A>
struct HubEventArgs<Delegate<void(A...)>>
{
    template <class H, class Add, class Raise>
    static void Run(int index, Seen& seen, Add add, Raise raise)
    {
        const auto expected = SampleValues<A...>(std::index_sequence_for<A...>{});
        add(H::Lambda([&seen, expected, index](A... a) {
            seen.events.push_back(index);
            if (std::tuple<std::remove_cvref_t<A>...>(a...) != expected)
                ++seen.payloadMismatches;
        }));
        std::apply(raise, expected);
    }
};

// Subscribes a handler of type H, raises its event with the samples and notes what arrived.
template <class H, class Add, class Raise>
void RaiseHubEvent(int index, Seen& seen, Add add, Raise raise)
{
    HubEventArgs<typename H::Base>::template Run<H>(index, seen, add, raise);
}
} // namespace Game::test
