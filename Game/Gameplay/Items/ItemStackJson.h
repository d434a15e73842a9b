#pragma once
// The stored form of an item stack: its own counts, levels, marks and rolled
// modifiers. The catalogue item is not stored; ResolveItem finds it again after
// loading.
#include "Game/Base/Json.h"
#include "Game/Gameplay/Items/ItemStack.h"

namespace Game
{
template <>
struct JsonCodec<IdValuePair>
{
    static void Read(const JsonIn& in, IdValuePair& v);
    static void Write(JsonOut& out, const IdValuePair& v);
};
template <>
struct JsonCodec<ModifierSet>
{
    // An array of entries.
    static void Read(const JsonIn& in, ModifierSet& v);
    static void Write(JsonOut& out, const ModifierSet& v);
};
template <>
struct JsonCodec<ItemStack>
{
    static void Read(const JsonIn& in, ItemStack& v);
    static void Write(JsonOut& out, const ItemStack& v);
};
} // namespace Game
