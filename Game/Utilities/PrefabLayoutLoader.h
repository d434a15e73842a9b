#pragma once
// A behaviour that fills its object with prefab copies laid out by a JSON layout
// resource: each entry names a prefab resource, its local position, rotation and
// scale, and one value handed to the copy's layout item.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Game/Generic/JsonHelper.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
struct PrefabLayoutEntry
{
    std::string prefab;
    OrvanEngine::Vector3 position{0.0f, 0.0f, 0.0f};
    OrvanEngine::Quaternion rotation = OrvanEngine::Quaternion::get_identity();
    OrvanEngine::Vector3 scale{1.0f, 1.0f, 1.0f};
    int32_t value = 0;
    static void Describe(JsonFields<PrefabLayoutEntry>& f)
    {
        f("prefab", &PrefabLayoutEntry::prefab)("position", &PrefabLayoutEntry::position)("rotation", &PrefabLayoutEntry::rotation)(
            "scale", &PrefabLayoutEntry::scale)("value", &PrefabLayoutEntry::value);
    }
};

struct PrefabLayout
{
    std::vector<PrefabLayoutEntry> entries;
    static void Describe(JsonFields<PrefabLayout>& f) { f("entries", &PrefabLayout::entries); }
};

// The component of a placed copy that receives its entry's value.
class PrefabLayoutItem : public OrvanEngine::MonoBehaviour
{
public:
    int32_t value = 0;
};

class PrefabLayoutLoader : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::String> folder = OrvanEngine::String::New("");
    OrvanEngine::Ref<OrvanEngine::String> layoutName = OrvanEngine::String::New("");
    std::optional<PrefabLayout> layout;
    OrvanEngine::Ref<OrvanEngine::Transform> cachedTransform;

    static constexpr const char* kFolderSeparator = "/";
    static constexpr const char* kMissingLayoutText = "No prefab layout at ";

    void Awake() { cachedTransform = get_transform(); }
    // Empties the object, then builds the given layout or, without one, the layout named by layoutName.
    void Rebuild(const std::optional<PrefabLayout>& given = std::nullopt);
    void Clear();
    bool LoadLayout(const std::string& name);
    // Only while playing: a copy of each entry's prefab under this object; missing prefabs are skipped.
    void Build();

private:
    void DestroyChildren();
};

void RegisterPrefabLayoutClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
