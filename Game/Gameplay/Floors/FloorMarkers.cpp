/*
 * Puts one piece of scenery at a marker. Spawn first clears what the marker held, builds the
 * floor's path table from the shared configuration if that floor has none yet, and then either
 * takes the marker's own Key as the path or goes through the chance, the spot test and a random
 * pick. Instantiate turns the path into a configured object standing at the marker. The table, the
 * configuration and the loader are process-wide, so markers share them, and a built floor keeps
 * its paths until it is built again or the table is cleared.
 */
#include "Game/Gameplay/Floors/FloorMarkers.h"

#include <limits>
#include <map>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/Layers.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
void RemoveObject(const OrvanEngine::Ref<OrvanEngine::Object>& object)
{
    if (OrvanEngine::Application::get_isPlaying())
        OrvanEngine::Object::Destroy(object);
    else
        OrvanEngine::Object::DestroyImmediate(object);
}

// A null string reads as empty, so an unset Key and a blank configuration field meet the same
// empty() tests below.
std::string TextOf(const OrvanEngine::Ref<OrvanEngine::String>& text) { return text ? text->ToUTF8() : std::string(); }

// Floor key to kind to paths, in the configuration's order.
std::map<std::string, std::map<int32_t, std::vector<std::string>>>& Tables()
{
    // Allocated on first use and never deleted, so the table stays valid even while other statics
    // are being destroyed at exit.
    static auto* tables = new std::map<std::string, std::map<int32_t, std::vector<std::string>>>();
    return *tables;
}
} // namespace

void SceneryObject::Configure(OrvanEngine::Color colour, float value)
{
    Colour = colour;
    Value = value;
}
void SceneryObject::Initialize() { Initialized = true; }
void SceneryObject::Bind(const OrvanEngine::Ref<OrvanEngine::Object>& binding) { Binding = binding; }

OrvanEngine::Ref<SpawnConfig>& SpawnConfig::Shared()
{
    static auto* config = new OrvanEngine::Ref<SpawnConfig>();
    // While the reference is null each call looks for the asset again; once it is set, nothing is
    // reloaded. The caller gets the reference itself and can replace the asset through it.
    if (!*config && ResourceUtil::Exists(kResourcePath))
        *config = ResourceUtil::LoadCopy<SpawnConfig>(kResourcePath);
    return *config;
}

float SpawnConfig::GetChance(int32_t kind) const
{
    // The first entry of the kind wins and null entries are skipped: with (3, 0.2) before (3,
    // 0.9), kind 3 gets 0.2.
    if (Chances)
        for (int32_t i = 0; i < Chances->Count(); ++i)
            if (const OrvanEngine::Ref<SceneryChanceEntry>& entry = (*Chances)[i]; entry && entry->Kind == kind)
                return entry->Chance;
    return 0.0f;
}

// Tests for the key, not for paths, so a floor that was built without any scenery still counts as
// built.
bool SpawnTable::IsBuilt(const std::string& floorKey) { return Tables().count(floorKey) != 0; }

void SpawnTable::Build(const std::string& floorKey)
{
    // Indexing creates the floor's entry before the configuration is read, so a floor without
    // prefabs is not scanned again on each spawn. Clearing it makes a second build replace the
    // paths instead of appending to them.
    std::map<int32_t, std::vector<std::string>>& kinds = Tables()[floorKey];
    kinds.clear();
    const SpawnConfig& config = Deref(SpawnConfig::Shared());
    if (!config.Prefabs)
        return;
    for (int32_t i = 0; i < config.Prefabs->Count(); ++i)
    {
        const SceneryPrefabEntry& entry = Deref((*config.Prefabs)[i]);
        // Repeated entries are kept and weigh the draw: paths A, A, B give A two chances in three.
        if (TextOf(entry.Floor) == floorKey && !TextOf(entry.Path).empty())
            kinds[entry.Kind].push_back(TextOf(entry.Path));
    }
}

std::string SpawnTable::PickPrefab(const std::string& floorKey, int32_t kind)
{
    // Looked up with find, since indexing would insert an empty floor and make IsBuilt report it
    // as built.
    auto floor = Tables().find(floorKey);
    if (floor == Tables().end())
        return {};
    auto paths = floor->second.find(kind);
    if (paths == floor->second.end() || paths->second.empty())
        return {};
    // Relies on RangeInt leaving out its upper bound: three paths pass (0, 3) and may yield 0, 1
    // or 2. The empty list was turned away above, so the range holds at least one index.
    return paths->second[static_cast<size_t>(GameRandom::RangeInt(0, static_cast<int32_t>(paths->second.size())))];
}

// Floors are built again on their next Spawn, from whatever configuration Shared() then holds;
// that reference is not dropped here.
void SpawnTable::Clear() { Tables().clear(); }

std::function<OrvanEngine::Ref<OrvanEngine::GameObject>(const std::string&)>& SpawnPointMarker::Loader()
{
    static auto* loader = new std::function<OrvanEngine::Ref<OrvanEngine::GameObject>(const std::string&)>();
    return *loader;
}

// Awake calls this last, so values these four fields had before are overwritten.
void SpawnPointMarker::ApplyDefaults()
{
    ShapeKind = 2;
    Colour = OrvanEngine::Color(1, 0, 1, 1);
    Visible = true;
    Size = 0.35f;
}

void SpawnPointMarker::Awake()
{
    // Must be set before Despawn, which outside play reaches the marker's children through it.
    m_Parent = get_transform();
    Despawn();
    // In play Despawn removes just the tracked instance, so children saved with the prefab, such
    // as an editor preview, are removed here.
    if (OrvanEngine::Application::get_isPlaying())
        for (int32_t i = m_Parent->get_childCount() - 1; i >= 0; --i)
            OrvanEngine::Object::Destroy(m_Parent->GetChild(i)->get_gameObject());
    ApplyDefaults();
}

void SpawnPointMarker::Despawn()
{
    if (m_Instance)
    {
        RemoveObject(m_Instance->get_gameObject());
        m_Instance = nullptr;
    }
    // Outside play the scenery stays a child of the marker, so clearing the children also catches
    // copies that m_Instance no longer refers to. Counting down keeps the remaining indices valid
    // as children disappear.
    if (!OrvanEngine::Application::get_isPlaying() && m_Parent)
        for (int32_t i = m_Parent->get_childCount() - 1; i >= 0; --i)
            OrvanEngine::Object::DestroyImmediate(m_Parent->GetChild(i)->get_gameObject());
    m_Spawned = false;
}

bool SpawnPointMarker::IsSpotFree() const
{
    // Starts 999 above the marker and goes down without a limit, so blocks above the marker count
    // as well as those below: a marker at height 2 is tested from 1001.
    const OrvanEngine::Vector3 origin = Deref(m_Parent).get_position() + OrvanEngine::Vector3::get_up() * kRayHeight;
    const int32_t ground = Core::Layers::Bit(Core::Layers::Layer03);
    // All hits are needed, because a block may lie beneath another collider of the same layer.
    const auto hits = OrvanEngine::Physics::RaycastAll(origin, OrvanEngine::Vector3::get_down(), std::numeric_limits<float>::max(), ground);
    if (hits)
        for (int32_t i = 0; i < hits->Length(); ++i)
        {
            const OrvanEngine::Ref<OrvanEngine::RaycastHit>& hit = (*hits)[i];
            if (!hit || !hit->get_collider())
                continue;
            // The component is looked for on the collider's own object, and one with Blocking
            // switched off does not hold the spot.
            if (OrvanEngine::Ref<SceneryBlock> block = hit->get_collider()->get_gameObject()->GetComponent<SceneryBlock>(); block && block->Blocking)
                return false;
        }
    return true;
}

void SpawnPointMarker::Spawn(const std::string& floorKey, const OrvanEngine::Ref<ScenerySettings>& settings, const OrvanEngine::Ref<OrvanEngine::Object>& binding)
{
    // Spawn may be called before Awake has set the parent, and Despawn, IsSpotFree and Instantiate
    // all use it.
    if (!m_Parent)
        m_Parent = get_transform();
    Despawn();
    if (Kind == 0)
        return;
    if (!SpawnTable::IsBuilt(floorKey))
        SpawnTable::Build(floorKey);
    std::string path = TextOf(Key);
    // A marker with its own Key skips the chance, the spot test and the gate.
    if (path.empty())
    {
        // The chance is drawn in play only; outside play the spot goes straight to the next test.
        // With a chance of 0.25, a draw of 0.6 leaves it empty and 0.1 goes on.
        if (OrvanEngine::Application::get_isPlaying() && GameRandom::Range(0.0f, 1.0f) > Deref(SpawnConfig::Shared()).GetChance(Kind))
        {
            LogEmpty("its chance did not come up");
            // A lost draw counts as spawned although m_Instance stays null, so get_IsSpawned does
            // not prove that an object exists. The blocked and gated exits leave it false.
            m_Spawned = true;
            return;
        }
        if (!IsSpotFree())
        {
            LogEmpty("its spot is blocked");
            return;
        }
        // The gate closes only when settings are given with a value of 0 or less; null settings
        // let the kind through.
        if (settings && settings->Value <= 0 && Kind == kGatedKind)
            return;
        path = SpawnTable::PickPrefab(floorKey, Kind);
    }
    Instantiate(path, settings, binding);
    m_Spawned = true;
}

void SpawnPointMarker::LogEmpty(const char* why) const
{
    Log("Floor scenery: " + get_gameObject()->get_name()->ToUTF8() + " (kind " + std::to_string(Kind) + ") stays empty: " + why);
}

void SpawnPointMarker::Instantiate(const std::string& path, const OrvanEngine::Ref<ScenerySettings>& settings, const OrvanEngine::Ref<OrvanEngine::Object>& binding)
{
    // A floor without scenery of the kind places nothing.
    if (path.empty())
        return;
    const bool playing = OrvanEngine::Application::get_isPlaying();
    OrvanEngine::Ref<OrvanEngine::GameObject> copy = Loader() ? Loader()(path) : ResourceUtil::LoadCopy<OrvanEngine::GameObject>(path);
    // The SceneryObject has to sit on the copy's root object, as its children are not searched.
    m_Instance = copy ? copy->GetComponent<SceneryObject>() : nullptr;
    SceneryObject& instance = Deref(m_Instance);
    if (playing && settings)
        instance.Configure(settings->Colour, settings->Value);
    instance.Initialize();
    instance.Bind(binding);
    OrvanEngine::Ref<OrvanEngine::Transform> t = instance.get_transform();
    // Hung on the marker first so that a zero local position puts it exactly on the spot; the move
    // under the scene root below then keeps that world position.
    t->SetParent(m_Parent, false);
    t->set_localPosition(OrvanEngine::Vector3::get_zero());
    instance.get_gameObject()->SetActive(true);
    if (playing)
    {
        // In play this needs a current floor with a battlefield and a scene root. Afterwards the
        // scenery is no longer the marker's child, and m_Instance is what Despawn finds it by.
        const FloorState& floor = Deref(Deref(ServiceRegistry::get_Game()).get_CurrentFloor());
        t->SetParent(Deref(Deref(floor.battlefield).sceneRoot).get_transform(), true);
    }
    const OrvanEngine::Vector3 at = t->get_position();
    Log("Floor scenery: " + instance.get_gameObject()->get_name()->ToUTF8() + " stands at " + get_gameObject()->get_name()->ToUTF8() + " (kind " +
        std::to_string(Kind) + ", " + ToText(at.x) + ", " + ToText(at.z) + ")");
}

// Awake is the one marker method registered; Spawn and Despawn are left to C++ callers.
// Initialized and Binding are not registered either, so they exist only on the C++ side.
void RegisterFloorMarkerClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<SpawnMarkerBase>("Game", "SpawnMarkerBase")
        .Base<MonoBehaviour>()
        .Field("ShapeKind", &SpawnMarkerBase::ShapeKind)
        .Field("Colour", &SpawnMarkerBase::Colour)
        .Field("Visible", &SpawnMarkerBase::Visible)
        .Field("Size", &SpawnMarkerBase::Size);
    img.Class<SpawnPointMarker>("Game", "SpawnPointMarker")
        .Base<SpawnMarkerBase>()
        .Field("Kind", &SpawnPointMarker::Kind)
        .Field("Key", &SpawnPointMarker::Key)
        .Method("Awake", &SpawnPointMarker::Awake);
    img.Class<SceneryObject>("Game", "SceneryObject").Base<MonoBehaviour>().Field("Colour", &SceneryObject::Colour).Field("Value", &SceneryObject::Value);
    img.Class<SceneryBlock>("Game", "SceneryBlock").Base<MonoBehaviour>().Field("Blocking", &SceneryBlock::Blocking);
    img.Class<ScenerySettings>("Game", "ScenerySettings");
    img.Class<SceneryChanceEntry>("Game", "SceneryChanceEntry", OrvanEngine::kScriptClassSerializable)
        .Field("Kind", &SceneryChanceEntry::Kind)
        .Field("Chance", &SceneryChanceEntry::Chance);
    img.Class<SceneryPrefabEntry>("Game", "SceneryPrefabEntry", OrvanEngine::kScriptClassSerializable)
        .Field("Floor", &SceneryPrefabEntry::Floor)
        .Field("Kind", &SceneryPrefabEntry::Kind)
        .Field("Path", &SceneryPrefabEntry::Path);
    img.Class<SpawnConfig>("Game", "SpawnConfig")
        .Base<OrvanEngine::ScriptableObject>()
        .Field("Chances", &SpawnConfig::Chances)
        .Field("Prefabs", &SpawnConfig::Prefabs);
}
} // namespace Game
