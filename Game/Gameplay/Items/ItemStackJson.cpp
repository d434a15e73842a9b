/*
 * Converts stacks and their modifier entries to and from JSON, using one table of names and
 * members per type for both directions, so reading and writing cannot disagree on a name. Reading
 * first resets the target to its defaults and then overwrites the members found; a null leaves the
 * defaults. A stack that has been read holds only an empty item until ResolveItem is called.
 */
#include "Game/Gameplay/Items/ItemStackJson.h"

namespace Game
{
namespace
{
template <class T>
void ReadFields(const JsonIn& in, T& v, const JsonFields<T>& fields)
{
    if (in.GetKind() != JsonIn::Kind::Object)
        in.RaiseKind("an object");
    // The table drives the loop, not the input: a missing member leaves its field as it was, and
    // an unknown one is ignored.
    for (const auto& f : fields.Fields())
    {
        JsonIn member(nullptr, in.AllowNull());
        if (in.FindMember(f.name, member))
            f.read(member, v);
    }
}
template <class T>
void WriteFields(JsonOut& out, const T& v, const JsonFields<T>& fields)
{
    out.StartObject();
    // Every field is written in table order, even one that holds its default.
    for (const auto& f : fields.Fields())
    {
        out.Key(f.name);
        f.write(out, v);
    }
    out.EndObject();
}
const JsonFields<IdValuePair>& PairFields()
{
    static const JsonFields<IdValuePair> fields = [] {
        JsonFields<IdValuePair> f;
        f("id", &IdValuePair::id)("value", &IdValuePair::value);
        return f;
    }();
    return fields;
}
const JsonFields<ItemStack>& StackFields()
{
    static const JsonFields<ItemStack> fields = [] {
        JsonFields<ItemStack> f;
        // These names are the stored format. After a rename, data saved under the old name is no
        // longer found and the field keeps its default.
        f("upgradeLevel", &ItemStack::UpgradeLevel)("itemId", &ItemStack::ItemId)("count", &ItemStack::Count)(
            "bonusCount", &ItemStack::BonusCount)("floorLevel", &ItemStack::FloorLevel)("equipped", &ItemStack::Equipped)(
            "modifiers", &ItemStack::RolledModifiers)("flag2", &ItemStack::Flag2)("tag", &ItemStack::Tag)("value", &ItemStack::Value)(
            "itemLevel", &ItemStack::ItemLevel);
        return f;
    }();
    return fields;
}
} // namespace

void JsonCodec<IdValuePair>::Read(const JsonIn& in, IdValuePair& v)
{
    v = IdValuePair();
    if (!in.IsNull())
        ReadFields(in, v, PairFields());
}
void JsonCodec<IdValuePair>::Write(JsonOut& out, const IdValuePair& v) { WriteFields(out, v, PairFields()); }

void JsonCodec<ModifierSet>::Read(const JsonIn& in, ModifierSet& v) { JsonCodec<std::vector<IdValuePair>>::Read(in, v.Entries); }
void JsonCodec<ModifierSet>::Write(JsonOut& out, const ModifierSet& v) { JsonCodec<std::vector<IdValuePair>>::Write(out, v.Entries); }

void JsonCodec<ItemStack>::Read(const JsonIn& in, ItemStack& v)
{
    // The reset keeps values of a reused stack from showing through: input with only a count of 3
    // gives Count 3 and UpgradeLevel 0, whatever v held before.
    v = ItemStack();
    if (!in.IsNull())
        ReadFields(in, v, StackFields());
}
void JsonCodec<ItemStack>::Write(JsonOut& out, const ItemStack& v) { WriteFields(out, v, StackFields()); }
} // namespace Game
