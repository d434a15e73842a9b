#pragma once
// A floor scene is laid out with block slots: placeholders marked with a block
// type, each filled when the floor loads with a copy of a block prefab drawn by
// weight from the block pool for the floor's block set. Every placed copy
// carries a name suffix, so that it is found and removed again, also from a
// saved scene.
#include <cstdint>
#include <string>

#include "Game/Base/OrderedDict.h"
#include "Game/Gameplay/Floors/FloorSceneLoading.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"

namespace Game
{
// On the root of every block prefab; the placed copy loses it.
class DungeonBlockInfo : public OrvanEngine::MonoBehaviour
{
public:
    int32_t Variant = 0;
    bool FixedRotation = false;
    bool SecondFlag = false;
};
// Blocks with it are not placed on standard floors.
class RestrictedBlockMarker : public OrvanEngine::MonoBehaviour
{
};

class DungeonBlockEntry : public OrvanEngine::ScriptObject
{
public:
    OrvanEngine::Ref<OrvanEngine::String> Path;
    int32_t Weight = 0;
    // Loaded on first use and kept for the run.
    OrvanEngine::Ref<DungeonBlockInfo> Prefab;
};
class DungeonBlockTypeEntry : public OrvanEngine::ScriptObject
{
public:
    int32_t BlockType = 0;
    OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<DungeonBlockEntry>>> Blocks;
};
class DungeonBlockSetEntry : public OrvanEngine::ScriptObject
{
public:
    int32_t Id = 0;
    OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<DungeonBlockTypeEntry>>> Types;
};

class DungeonBlockPool : public OrvanEngine::ScriptableObject
{
public:
    static constexpr const char* kResourcePath = "Config/DungeonBlockPool";
    static constexpr const char* kResourcesPrefix = "Assets/Resources/";
    static constexpr const char* kPrefabExtension = ".prefab";

    OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<DungeonBlockSetEntry>>> Sets;

    // The run's pool: a named copy of the resource, loaded on first use (none
    // in the bundle: none).
    static OrvanEngine::Ref<DungeonBlockPool>& Current();

    // Loaded prefab to weight, in entry order (two entries of one prefab, or a
    // path that loads nothing: the argument error).
    OrderedDict<OrvanEngine::Ref<DungeonBlockInfo>, int32_t> GetWeightedBlocks(int32_t setId, int32_t blockType) const;
    // The first set of the id; none: an error logged and no types.
    OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<DungeonBlockTypeEntry>>> FindSet(int32_t setId) const;
    static OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<DungeonBlockEntry>>> FindType(
        int32_t blockType, const OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<DungeonBlockTypeEntry>>>& types);
};

class DungeonBlockSlot : public DecorationSpot
{
public:
    static constexpr const char* kPlacedSuffix = " [block]";
    static constexpr int32_t kRedrawLimit = 1000;
    static constexpr const char* kRestrictedMessage = "Every block drawn for the slot is restricted on a standard floor; the slot stays empty";

    int32_t BlockType = 0;
    bool FixedRotation = false;
    bool SecondFlag = false;
    OrvanEngine::Ref<OrvanEngine::Transform> CachedTransform;
    OrvanEngine::Ref<OrvanEngine::Component> CachedComponentA;
    OrvanEngine::Ref<OrvanEngine::Component> CachedComponentB;
    OrvanEngine::Ref<OrvanEngine::GameObject> Instance;
    bool KeepContent = false;

    void Awake();
    // What was placed goes; then one block of the set and the slot's type.
    void Fill(int32_t setId, bool excludeRestricted);
    // Each marker of the placed block places its scenery of the floor.
    void SpawnScenery(const std::string& floorKey, const OrvanEngine::Ref<ScenerySettings>& settings);
    void RemovePlacedBlocks();
    void ClearPlaceholder();
    void ShowPlaceholder();
};

void RegisterDungeonBlockClasses(OrvanEngine::ScriptImageBuilder& image);
} // namespace Game
