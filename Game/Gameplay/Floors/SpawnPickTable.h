#pragma once
// The decoration prefab paths of each block set and decoration kind, collected
// once a set (from the folder Decorations/<set>/<kind>) and kept for the run
// unless removed; the state is shared by every instance, and one prefab path
// of a pair is drawn at random.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/OrderedDict.h"

namespace Game
{
#define GAME_DECORATION_KIND(X) X(Floor, 0) X(Wall, 1) X(Corner, 2) X(Hanging, 3)
GAME_ENUM(DecorationKind, "Game.DecorationKind", false, GAME_DECORATION_KIND)

class SpawnPickTable
{
public:
    static constexpr const char* kRootFolder = "Decorations";
    static constexpr const char* kSeparator = "/";

    // Root, block set name, kind name (and for a path, the prefab's name).
    static std::string FolderOf(int32_t blockSet, int32_t kind);
    static bool IsBuilt(int32_t blockSet);
    static void Build(int32_t blockSet);
    // A set never built or a kind without a list: the missing-key error; an empty list: the out-of-range error.
    static const std::string& PickPath(int32_t blockSet, int32_t kind);
    static void Remove(int32_t blockSet);
    // The collected paths of a pair (none: empty).
    static std::vector<std::string> PathsOf(int32_t blockSet, int32_t kind);

private:
    using KindPaths = OrderedDict<int32_t, std::vector<std::string>>;
    static OrderedDict<int32_t, KindPaths>& PathsBySet();
    static std::vector<int32_t>& BuiltSets();
};

} // namespace Game
