#pragma once
// A plain record of two typed public fields. Pairs are held by reference
// (std::shared_ptr in lists) and have no value equality of their own.
#include "Game/Base/Json.h"

namespace Game
{
template <class T1, class T2>
class TypedPair
{
public:
    TypedPair() = default;
    TypedPair(T1 first, T2 second) : First(std::move(first)), Second(std::move(second)) {}
    T1 First{};
    T2 Second{};

    static void Describe(JsonFields<TypedPair>& f) { f("First", &TypedPair::First)("Second", &TypedPair::Second); }
    bool operator==(const TypedPair&) const = delete;
};
} // namespace Game
