#pragma once
// Small scene components and records of the utilities layer: a box-shaped area
// marker, a catalogue asset looked up by kind, a component that removes its own
// object, a component that moves a named child once, one that faces back along
// its way, and the event entries the online operations collect in batches.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/OrderedDict.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class BoxArea : public OrvanEngine::MonoBehaviour
{
public:
    float angle = 90.0f;
    float spacing = 0.009f;
    int32_t layers = -1;
    // The axis-aligned world bounds of the object's own scaled, turned unit box.
    OrvanEngine::Bounds GetWorldBounds() const;
    // The editor's gizmo pass: that box as a wire cube.
    void DrawGizmo();
};

class KindValueCatalog : public OrvanEngine::ScriptableObject
{
public:
    struct Entry
    {
        int32_t kind = 0;
        int32_t value = 0;
    };
    OrvanEngine::Ref<OrvanEngine::Array<Entry>> entries;
    static constexpr const char* kMissingFormat = "No catalogue entry of kind {0}";
    // The first entry of the kind; none (and one logged error) without one.
    std::optional<Entry> Find(int32_t kind) const;
};

class SelfDestroyer : public OrvanEngine::MonoBehaviour
{
public:
    void DestroySelf();
};

class ChildOffsetPlacer : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Vector2 offset{0.0f, 0.0f};
    bool applied = false;
    static constexpr const char* kChildSuffix = "Content";
    void Apply();
    void Start() { Apply(); }
};

class MotionFacing : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Vector3 lastPosition{0.0f, 0.0f, 0.0f};
    void Start();
    void Update();
};

using EventParameters = OrderedDict<std::string, std::string>;

struct EventEntry
{
    int32_t kind = 0;
    EventParameters parameters;
    std::string name;
    const std::string& get_Name() const { return name; }
    void set_Name(const std::string& value) { name = value; }
};

struct EventEntryBatch
{
    // Set by nothing here.
    std::shared_ptr<void> first;
    std::shared_ptr<void> second;
    std::vector<EventEntry> entries;
};
} // namespace Game
