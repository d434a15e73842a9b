/*
 * Fills block slots with weighted random copies of prefabs and takes those copies away again. A
 * fill removes earlier copies and the placeholder, asks the run's shared pool for the weights of
 * one set and block type, draws a prefab, and parents a renamed copy under the slot. The pool
 * resolves a prefab's path when it first meets the entry and keeps the result there, so later
 * draws skip the load. Scenery comes after the fill, since its markers are looked up inside the
 * placed copy.
 */
#include "Game/Gameplay/Floors/DungeonBlocks.h"

#include <string_view>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Text.h"
#include "Game/Generic/CollectionUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// Quarter turns in degrees. Fill picks one by a random index whose range is written out there, so
// a change in the number of entries has to be made in both places.
const int32_t kRotations[] = {0, 90, 180, 270};

void Remove(const OrvanEngine::Ref<OrvanEngine::Object>& object)
{
    // Deferred while playing; at edit time at once.
    if (OrvanEngine::Application::get_isPlaying())
        OrvanEngine::Object::Destroy(object);
    else
        OrvanEngine::Object::DestroyImmediate(object);
}

// On the name's own units: the suffix is ASCII, so this is the UTF-8 text's test
// without converting every name the walk meets.
bool EndsWithPlacedSuffix(const OrvanEngine::Ref<OrvanEngine::String>& name)
{
    constexpr std::string_view suffix = DungeonBlockSlot::kPlacedSuffix;
    if (!name)
        return false;
    const std::u16string& units = name->Units();
    // The sizes are unsigned, so without this test a shorter name would make the subtraction below
    // wrap to a huge index. "Wall [block]" has 12 units and the suffix 8, so the comparison starts
    // at unit 4.
    if (units.size() < suffix.size())
        return false;
    const size_t start = units.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i)
        if (units[start + i] != static_cast<char16_t>(suffix[i]))
            return false;
    return true;
}

// One shared empty list stands in for a set that was not found, so the search for a type can go on
// without a null test. Nothing may be added to it, or the additions would turn up in later failed
// searches. The pointer is not deleted, so no destructor runs at exit.
OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<DungeonBlockTypeEntry>>>& NoTypes()
{
    static auto* none = new OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<DungeonBlockTypeEntry>>>(
        OrvanEngine::New<OrvanEngine::List<OrvanEngine::Ref<DungeonBlockTypeEntry>>>());
    return *none;
}
OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<DungeonBlockEntry>>>& NoBlocks()
{
    static auto* none = new OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<DungeonBlockEntry>>>(
        OrvanEngine::New<OrvanEngine::List<OrvanEngine::Ref<DungeonBlockEntry>>>());
    return *none;
}
} // namespace

// A missing resource is not remembered: the pointer stays null and the next call looks again. The
// result is a reference to the shared pointer itself, so assigning to it changes the pool for
// later callers.
OrvanEngine::Ref<DungeonBlockPool>& DungeonBlockPool::Current()
{
    static auto* pool = new OrvanEngine::Ref<DungeonBlockPool>();
    if (!*pool && ResourceUtil::Exists(kResourcePath))
        *pool = ResourceUtil::LoadCopy<DungeonBlockPool>(kResourcePath);
    return *pool;
}

OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<DungeonBlockTypeEntry>>> DungeonBlockPool::FindSet(int32_t setId) const
{
    const auto& sets = Deref(Sets);
    for (int32_t i = 0; i < sets.Count(); ++i)
        if (Deref(sets[i]).Id == setId)
            return sets[i]->Types;
    LogError("The block pool has no block set " + std::to_string(setId));
    // GetWeightedBlocks then searches the empty list for the block type, so an unknown set logs
    // two errors, one for the set and one for the type, and yields an empty table.
    return NoTypes();
}

OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<DungeonBlockEntry>>> DungeonBlockPool::FindType(
    int32_t blockType, const OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<DungeonBlockTypeEntry>>>& types)
{
    const auto& list = Deref(types);
    for (int32_t i = 0; i < list.Count(); ++i)
        if (Deref(list[i]).BlockType == blockType)
            return list[i]->Blocks;
    LogError("The block set has no block type " + std::to_string(blockType));
    return NoBlocks();
}

OrderedDict<OrvanEngine::Ref<DungeonBlockInfo>, int32_t> DungeonBlockPool::GetWeightedBlocks(int32_t setId, int32_t blockType) const
{
    const auto& blocks = Deref(FindType(blockType, FindSet(setId)));
    OrderedDict<OrvanEngine::Ref<DungeonBlockInfo>, int32_t> weights;
    for (int32_t i = 0; i < blocks.Count(); ++i)
    {
        DungeonBlockEntry& entry = Deref(blocks[i]);
        // The entry itself is the cache, which is why a const method can fill it: the entries are
        // reached through references and are not part of the pool object.
        if (!entry.Prefab)
        {
            std::string path = entry.Path ? entry.Path->ToUTF8() : std::string();
            // "Assets/Resources/Blocks/Wall.prefab" becomes "Blocks/Wall", since resources are
            // loaded by a path below the resources folder and without the extension.
            path = ReplaceAll(path, kResourcesPrefix, "");
            path = ReplaceAll(path, kPrefabExtension, "");
            OrvanEngine::Ref<OrvanEngine::GameObject> prefab = SoftCast<OrvanEngine::GameObject>(OrvanEngine::Resources::Load(path));
            entry.Prefab = prefab ? prefab->GetComponent<DungeonBlockInfo>() : nullptr;
        }
        // Without this stop a null prefab would become a key and could be drawn like a block. One
        // entry that does not load therefore fails the whole table, not just itself.
        if (!entry.Prefab)
            ThrowArgumentNull("key");
        weights.Add(entry.Prefab, entry.Weight);
    }
    return weights;
}

void DungeonBlockSlot::Awake()
{
    CachedTransform = get_transform();
    CachedComponentA = OrvanEngine::Ref<OrvanEngine::Component>(get_gameObject()->GetComponent<OrvanEngine::Renderer>().Get());
    CachedComponentB = OrvanEngine::Ref<OrvanEngine::Component>(get_gameObject()->GetComponent<DungeonBlockInfo>().Get());
    // Nothing has set Instance on a newly loaded slot, so copies saved with the scene are found by
    // their name suffix.
    RemovePlacedBlocks();
}

void DungeonBlockSlot::RemovePlacedBlocks()
{
    OrvanEngine::Ref<OrvanEngine::GameObject> self = get_gameObject();
    if (!self)
        return;
    // While playing the removal waits for the frame's end, so the walk below meets
    // the copy again: it is not removed twice.
    const OrvanEngine::Ref<OrvanEngine::GameObject> removed = Instance;
    if (Instance)
    {
        Remove(Instance);
        Instance = nullptr;
    }
    // Matches are gathered first and removed after the walk: at edit time a removal acts at once
    // and could destroy objects the walk has yet to read. Inactive objects are included. Names
    // ending in " [prop]", the suffix of decoration points, do not match.
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> placed;
    OrvanEngine::ObjectArray<OrvanEngine::Transform> all = self->GetComponentsInChildren<OrvanEngine::Transform>(true);
    for (int32_t i = all.Length(); i-- > 0;)
    {
        // A transform's name is its object's: the object is asked for only on a match.
        if (!EndsWithPlacedSuffix(all[i]->get_name()))
            continue;
        OrvanEngine::Ref<OrvanEngine::GameObject> go = all[i]->get_gameObject();
        if (go.Get() != removed.Get())
            placed.push_back(go);
    }
    for (const auto& go : placed)
        Remove(go);
}

// While playing, the placeholder's components and children are destroyed for good. At edit time
// its renderers are only switched off, so that ShowPlaceholder can bring them back.
void DungeonBlockSlot::ClearPlaceholder()
{
    if (KeepContent)
        return;
    OrvanEngine::Ref<OrvanEngine::GameObject> self = get_gameObject();
    if (OrvanEngine::Application::get_isPlaying())
    {
        OrvanEngine::ObjectArray<OrvanEngine::Component> components = self->GetComponents<OrvanEngine::Component>();
        for (int32_t i = components.Length(); i-- > 0;)
        {
            OrvanEngine::Ref<OrvanEngine::Component> c = components[i];
            // The transform cannot be taken off its object, and the slot has to survive to hold
            // the block.
            if (c.Get() != get_transform().Get() && c.Get() != static_cast<OrvanEngine::Component*>(this))
                OrvanEngine::Object::Destroy(c);
        }
        OrvanEngine::Ref<OrvanEngine::Transform> t = get_transform();
        for (int32_t i = t->get_childCount(); i-- > 0;)
            OrvanEngine::Object::Destroy(t->GetChild(i)->get_gameObject());
    }
    else
        for (const OrvanEngine::Ref<OrvanEngine::Renderer>& r : self->GetComponentsInChildren<OrvanEngine::Renderer>(false))
            r->set_enabled(false);
    KeepContent = false;
}

void DungeonBlockSlot::ShowPlaceholder()
{
    if (OrvanEngine::Application::get_isPlaying())
        return;
    for (const OrvanEngine::Ref<OrvanEngine::Renderer>& r : get_gameObject()->GetComponentsInChildren<OrvanEngine::Renderer>(true))
        r->set_enabled(true);
}

// The order matters: clearing destroys the slot's children or switches off their renderers, so it
// has to run before the new copy is parented here, or the copy would be cleared as well.
void DungeonBlockSlot::Fill(int32_t setId, bool excludeRestricted)
{
    RemovePlacedBlocks();
    if (!KeepContent)
        ClearPlaceholder();
    // Type 0 marks a slot without a block; it has been emptied by now and stays so.
    if (BlockType == 0)
        return;
    const DungeonBlockPool& pool = Deref(DungeonBlockPool::Current());
    OrvanEngine::Ref<DungeonBlockInfo> candidate = CollectionUtil::PickWeighted(pool.GetWeightedBlocks(setId, BlockType));
    if (excludeRestricted)
    {
        // Draws are independent, so a table holding nothing but restricted blocks would keep this
        // loop going without end. The count ends it at 1000 redraws, and the slot is then left
        // empty. The marker is looked for on the prefab's root, not on its children.
        int32_t redraws = 0;
        while (candidate && candidate->get_gameObject()->GetComponent<RestrictedBlockMarker>() && redraws <= kRedrawLimit - 1)
        {
            candidate = CollectionUtil::PickWeighted(pool.GetWeightedBlocks(setId, BlockType));
            ++redraws;
        }
        if (redraws >= kRedrawLimit)
        {
            LogError(kRestrictedMessage);
            return;
        }
    }
    // An empty table draws nothing: the slot stays empty.
    if (!candidate)
        return;
    OrvanEngine::Ref<OrvanEngine::GameObject> copy =
        OrvanEngine::Object::Instantiate<OrvanEngine::GameObject>(candidate->get_gameObject());
    // The suffix is what RemovePlacedBlocks searches for; a copy without it could be found only
    // through Instance.
    copy->set_name(candidate->get_gameObject()->get_name()->ToUTF8() + kPlacedSuffix);
    OrvanEngine::Ref<OrvanEngine::Transform> t = copy->get_transform();
    t->SetParent(get_transform(), false);
    t->set_localPosition(OrvanEngine::Vector3(0, 0, 0));
    t->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    t->set_localRotation(OrvanEngine::Quaternion::get_identity());
    Instance = copy;
    if (OrvanEngine::Ref<DungeonBlockInfo> info = copy->GetComponent<DungeonBlockInfo>())
    {
        // The flags are copied to the slot before the component goes, because at edit time it is
        // destroyed at once.
        FixedRotation = info->FixedRotation;
        SecondFlag = info->SecondFlag;
        Remove(info);
        if (!FixedRotation)
        {
            // The upper bound equals the table's length and has to leave the index within 0 to 3.
            // Index 3, for example, turns the block by 270 degrees about the world's up axis,
            // starting from the slot's own orientation.
            const int32_t angle = kRotations[GameRandom::RangeInt(0, 4)];
            t->Rotate(OrvanEngine::Vector3(0, 1, 0), static_cast<float>(angle), OrvanEngine::Space::World);
        }
    }
}

// Does nothing until Fill has placed a block. Markers on inactive objects spawn too, and each is
// handed the slot's object along with the floor's key and settings.
void DungeonBlockSlot::SpawnScenery(const std::string& floorKey, const OrvanEngine::Ref<ScenerySettings>& settings)
{
    if (!Instance)
        return;
    for (const OrvanEngine::Ref<SpawnPointMarker>& marker : Instance->GetComponentsInChildren<SpawnPointMarker>(true))
        marker->Spawn(floorKey, settings, OrvanEngine::Ref<OrvanEngine::Object>(get_gameObject().Get()));
}

void RegisterDungeonBlockClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<DungeonBlockInfo>("Game", "DungeonBlockInfo")
        .Base<MonoBehaviour>()
        .Field("Variant", &DungeonBlockInfo::Variant)
        .Field("FixedRotation", &DungeonBlockInfo::FixedRotation)
        .Field("SecondFlag", &DungeonBlockInfo::SecondFlag);
    img.Class<RestrictedBlockMarker>("Game", "RestrictedBlockMarker").Base<MonoBehaviour>();
    // Of the slot's fields only BlockType is registered; Instance and the rotation flags are set
    // by Fill as it runs.
    img.Class<DungeonBlockSlot>("Game", "DungeonBlockSlot").Base<DecorationSpot>().Field("BlockType", &DungeonBlockSlot::BlockType).Method("Awake", &DungeonBlockSlot::Awake);
    img.Class<DungeonBlockEntry>("Game", "DungeonBlockEntry", OrvanEngine::kScriptClassSerializable)
        .Field("Path", &DungeonBlockEntry::Path)
        .Field("Weight", &DungeonBlockEntry::Weight);
    img.Class<DungeonBlockTypeEntry>("Game", "DungeonBlockTypeEntry", OrvanEngine::kScriptClassSerializable)
        .Field("BlockType", &DungeonBlockTypeEntry::BlockType)
        .Field("Blocks", &DungeonBlockTypeEntry::Blocks);
    img.Class<DungeonBlockSetEntry>("Game", "DungeonBlockSetEntry", OrvanEngine::kScriptClassSerializable)
        .Field("Id", &DungeonBlockSetEntry::Id)
        .Field("Types", &DungeonBlockSetEntry::Types);
    img.Class<DungeonBlockPool>("Game", "DungeonBlockPool").Base<OrvanEngine::ScriptableObject>().Field("Sets", &DungeonBlockPool::Sets);
}
} // namespace Game
