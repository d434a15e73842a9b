/*
 * Collects the prefab paths under a block set's kind folders when Build is first asked for the
 * set, and hands out one at random. The lists and the record of finished sets are function-local
 * statics that every caller shares. PickPath needs a Build of the set before it, while PathsOf
 * accepts a set never built. Remove drops both the lists and the record, so a later Build collects
 * the set anew.
 */
#include "Game/Gameplay/Floors/SpawnPickTable.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameRandom.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/System.h"

namespace Game
{
OrderedDict<int32_t, SpawnPickTable::KindPaths>& SpawnPickTable::PathsBySet()
{
    // Allocated once and never deleted, so the reference stays valid even while other statics are
    // destroyed at exit.
    static auto* paths = new OrderedDict<int32_t, KindPaths>();
    return *paths;
}

std::vector<int32_t>& SpawnPickTable::BuiltSets()
{
    static auto* sets = [] {
        auto* v = new std::vector<int32_t>();
        v->reserve(EnumValuesDeclared<BlockSet>().size());
        return v;
    }();
    return *sets;
}

std::string SpawnPickTable::FolderOf(int32_t blockSet, int32_t kind)
{
    return std::string(kRootFolder) + kSeparator + EnumText(static_cast<BlockSet>(blockSet)) + kSeparator + EnumText(static_cast<DecorationKind>(kind));
}

bool SpawnPickTable::IsBuilt(int32_t blockSet)
{
    const std::vector<int32_t>& built = BuiltSets();
    return std::find(built.begin(), built.end(), blockSet) != built.end();
}

void SpawnPickTable::Build(int32_t blockSet)
{
    if (IsBuilt(blockSet))
        return;
    KindPaths& kinds = PathsBySet()[blockSet];
    for (DecorationKind kind : EnumValuesDeclared<DecorationKind>())
    {
        std::vector<std::string>& paths = kinds[static_cast<int32_t>(kind)];
        // A build that threw midway leaves lists here but no record in BuiltSets; without the
        // clear, the next attempt would add the same paths twice.
        paths.clear();
        const std::string folder = FolderOf(blockSet, static_cast<int32_t>(kind));
        for (const OrvanEngine::Ref<OrvanEngine::Object>& asset : ResourceUtil::LoadAll(folder))
            paths.push_back(folder + kSeparator + Deref(asset.Get()).get_name()->ToUTF8());
    }
    BuiltSets().push_back(blockSet);
}

const std::string& SpawnPickTable::PickPath(int32_t blockSet, int32_t kind)
{
    const std::vector<std::string>& paths = PathsBySet().Get(blockSet).Get(kind);
    if (paths.empty())
        ThrowArgumentOutOfRange("Index was out of range. Must be non-negative and less than the size of the collection.");
    // Relies on RangeInt leaving out its upper bound: three paths give index 0, 1 or 2. The
    // returned reference points into the table and must not be kept past Remove.
    return paths[static_cast<size_t>(GameRandom::RangeInt(0, static_cast<int32_t>(paths.size())))];
}

std::vector<std::string> SpawnPickTable::PathsOf(int32_t blockSet, int32_t kind)
{
    const KindPaths* kinds = PathsBySet().TryGet(blockSet);
    const std::vector<std::string>* paths = kinds ? kinds->TryGet(kind) : nullptr;
    return paths ? *paths : std::vector<std::string>{};
}

void SpawnPickTable::Remove(int32_t blockSet)
{
    if (!IsBuilt(blockSet))
        return;
    PathsBySet().Remove(blockSet);
    std::vector<int32_t>& built = BuiltSets();
    built.erase(std::find(built.begin(), built.end(), blockSet));
}

} // namespace Game
