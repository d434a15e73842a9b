#pragma once
// Markers placed in the scene and in the block prefabs. A spawn point marker of
// a kind other than 0 stands for a piece of scenery: when its block is placed,
// it draws the kind's chance and, when it comes up and the spot below is not
// blocked, places one of the floor's scenery prefabs of that kind in its spot.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
// What the editor draws for a marker.
class SpawnMarkerBase : public OrvanEngine::MonoBehaviour
{
public:
    int32_t ShapeKind = 0;
    OrvanEngine::Color Colour{1, 1, 1, 1};
    bool Visible = false;
    float Size = 1.0f;
};

// The placed scenery's own component: the colour and value its spot gives it,
// and the object it belongs to.
class SceneryObject : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Color Colour{1, 1, 1, 1};
    float Value = 0;
    bool Initialized = false;
    OrvanEngine::Ref<OrvanEngine::Object> Binding;

    void Configure(OrvanEngine::Color colour, float value);
    void Initialize();
    void Bind(const OrvanEngine::Ref<OrvanEngine::Object>& binding);
};

// Given by the one who fills a floor: colour and value for the scenery placed.
class ScenerySettings : public OrvanEngine::ScriptObject
{
public:
    OrvanEngine::Color Colour{1, 1, 1, 1};
    float Value = 1;
};

// Lies under a spot that must stay free of scenery while Blocking is set.
class SceneryBlock : public OrvanEngine::MonoBehaviour
{
public:
    bool Blocking = true;
};

class SceneryChanceEntry : public OrvanEngine::ScriptObject
{
public:
    int32_t Kind = 0;
    float Chance = 0;
};
// One scenery prefab of a floor and kind.
class SceneryPrefabEntry : public OrvanEngine::ScriptObject
{
public:
    OrvanEngine::Ref<OrvanEngine::String> Floor;
    int32_t Kind = 0;
    OrvanEngine::Ref<OrvanEngine::String> Path;
};

// The scenery's configuration asset: the chance of each kind and the prefabs of each floor.
class SpawnConfig : public OrvanEngine::ScriptableObject
{
public:
    static constexpr const char* kResourcePath = "Config/SpawnConfig";

    OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<SceneryChanceEntry>>> Chances;
    OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<SceneryPrefabEntry>>> Prefabs;

    // The run's shared asset, loaded on first use (none in the bundle: none).
    static OrvanEngine::Ref<SpawnConfig>& Shared();
    // A kind the table does not name never comes up.
    float GetChance(int32_t kind) const;
};

// The scenery prefab paths of each floor by kind, built from the configuration once per floor key.
struct SpawnTable
{
    static bool IsBuilt(const std::string& floorKey);
    static void Build(const std::string& floorKey);
    // One of the floor's paths of the kind, uniformly at random; empty when it has none.
    static std::string PickPrefab(const std::string& floorKey, int32_t kind);
    static void Clear();
};

// A point under the level root where characters are spawned; in a block
// prefab, with a kind, a spot for scenery.
class SpawnPointMarker : public SpawnMarkerBase
{
public:
    static constexpr int32_t kGatedKind = 11;
    static constexpr float kRayHeight = 999.0f;

    int32_t Kind = 0;
    OrvanEngine::Ref<OrvanEngine::String> Key;

    void Awake();
    void Spawn(const std::string& floorKey, const OrvanEngine::Ref<ScenerySettings>& settings, const OrvanEngine::Ref<OrvanEngine::Object>& binding);
    void Despawn();
    void ApplyDefaults();

    // The named copy of a scenery resource; the resources' own unless a test sets another.
    static std::function<OrvanEngine::Ref<OrvanEngine::GameObject>(const std::string&)>& Loader();

    const OrvanEngine::Ref<OrvanEngine::Transform>& get_ParentTransform() const { return m_Parent; }
    bool get_IsSpawned() const { return m_Spawned; }
    const OrvanEngine::Ref<SceneryObject>& get_SpawnedInstance() const { return m_Instance; }

private:
    bool IsSpotFree() const;
    void LogEmpty(const char* why) const;
    void Instantiate(const std::string& path, const OrvanEngine::Ref<ScenerySettings>& settings, const OrvanEngine::Ref<OrvanEngine::Object>& binding);

    OrvanEngine::Ref<OrvanEngine::Transform> m_Parent;
    bool m_Spawned = false;
    OrvanEngine::Ref<SceneryObject> m_Instance;
};

void RegisterFloorMarkerClasses(OrvanEngine::ScriptImageBuilder& image);
} // namespace Game
