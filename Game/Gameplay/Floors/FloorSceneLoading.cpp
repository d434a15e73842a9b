/*
 * Takes a floor from its old battlefield to a playable one in a coroutine that yields between
 * steps, so the load spreads over frames. LoadFloorSceneOperation drives the steps and reaches the
 * engine through the IFloorSceneServices it fetched at the start. The floor owns its battlefield,
 * which points back to it; a full load detaches the old one and builds another, while reuse keeps
 * the same object and rereads its anchors. Order matters: clear, load the scene, gather the
 * markers, dress the spots, scan the graph, add the party, and raise the loaded event last.
 */
#include "Game/Gameplay/Floors/FloorSceneLoading.h"
#include "Game/Gameplay/Floors/WalkableGraph.h"

#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/DeviceTier.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/DecorationProps.h"
#include "Game/Gameplay/Floors/DungeonBlocks.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorSceneSetup.h"
#include "Game/Gameplay/Floors/FloorSpawner.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Events/EffectSwitches.h"
#include "Game/Gameplay/Combat/AreaEffect.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Generic/CollectionUtil.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/SceneManager.h"
#include "ScriptApi/StaticBatching.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
// The floor's leftovers go first (projectiles, area effects, the effects'
// switch); then, unless the scene is kept, the battlefield is emptied, its
// graph destroyed and it is taken off its floor.
class ClearBattlefieldOperation final : public IGameOperation
{
public:
    ClearBattlefieldOperation(std::shared_ptr<Battlefield> battlefield, bool keep) : m_Battlefield(std::move(battlefield)), m_Keep(keep) {}
    OrvanEngine::Enumerator Run() override
    {
        // The lambda captures nothing: its arguments are copied into the coroutine's frame, so the
        // routine can go on after this operation object is gone, and its own shared_ptr keeps the
        // battlefield alive.
        return [](std::shared_ptr<Battlefield> battlefield, bool keep) -> OrvanEngine::Enumerator {
            Battlefield& field = Deref(battlefield.get());
            field.DespawnAll();
            if (FloorState* floor = field.floorState)
            {
                // Copies, last first: an ending effect takes itself off the list.
                const std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>> effects = floor->areaEffects;
                for (auto it = effects.rbegin(); it != effects.rend(); ++it)
                    if (auto* effect = dynamic_cast<AreaEffect*>(it->Get()))
                        effect->End();
            }
            // The resets below wait until play is no longer state-blocked; the question is put
            // again after each yield, with no limit on the wait.
            while (Deref(IFloorPlayFacts::Current().get()).IsStateBlocked())
                co_yield nullptr;
            if (IEffectSwitches* switches = IEffectSwitches::Of(Deref(ServiceRegistry::get_EffectService())))
            {
                switches->SwitchEffects(true, true);
                // Re-asked each frame: the service may be replaced while the clearing waits.
                while ((switches = IEffectSwitches::Of(Deref(ServiceRegistry::get_EffectService()))) && !switches->IsSwitchDone())
                    co_yield nullptr;
            }
            field.finished = 0;
            field.groupCount = 0;
            field.specialId.clear();
            field.lastKillPosition = OrvanEngine::Vector3();
            field.startIndex = 0;
            // A kept field returns here with its characters, spawn points, scene references, graph
            // and link to the floor untouched; the load relies on them when it reuses the scene.
            if (keep)
            {
                Log("Floor clear: the field of " + field.sceneName + " is kept");
                co_yield nullptr;
                co_return;
            }
            // The party leaves the field; whatever else stands on it goes with the battlefield.
            if (GameModel* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game()))
                for (const CharacterRef& c : model->characters)
                    std::erase(field.characters, c);
            field.groupedObjects.clear();
            field.spawnPointGroups.clear();
            field.decorationSpots.clear();
            field.spawnPoints.clear();
            field.waypoints.clear();
            field.markers.clear();
            field.waypointAssignments.clear();
            field.sceneName.clear();
            field.sceneSettings = nullptr;
            field.sceneSetup = nullptr;
            field.sceneRoot = nullptr;
            field.levelRoot = nullptr;
            const bool hadGraph = static_cast<bool>(field.pathfinding);
            if (hadGraph)
                OrvanEngine::Object::Destroy(field.pathfinding->get_gameObject());
            field.pathfinding = nullptr;
            Log("Floor clear: the field is emptied, " + std::to_string(field.characters.size()) + " non-party characters left on it, " +
                (hadGraph ? "its graph destroyed" : "no graph"));
            // The floor lets go only if it still holds this very battlefield; one that already has
            // another keeps it. After the reset the routine's own shared_ptr still holds the
            // object, so the next write lands on a live field.
            if (field.floorState && field.floorState->battlefield == battlefield)
                field.floorState->battlefield.reset();
            field.floorState = nullptr;
            co_yield nullptr;
        }(m_Battlefield, m_Keep);
    }

private:
    std::shared_ptr<Battlefield> m_Battlefield;
    bool m_Keep;
};

class EngineFloorSceneServices final : public IFloorSceneServices
{
public:
    void CollectGarbage() override {}   // the script heap is counted, not collected
    OrvanEngine::Ref<OrvanEngine::ScriptObject> LoadScene(const std::string& baseName) override
    {
        return OrvanEngine::Ref<OrvanEngine::ScriptObject>(
            OrvanEngine::SceneManagement::SceneManager::LoadSceneAsync(baseName, OrvanEngine::SceneManagement::LoadSceneMode::Single).Get());
    }
    OrvanEngine::Ref<OrvanEngine::GameObject> Find(const std::string& name) override
    {
        return OrvanEngine::GameObject::Find(OrvanEngine::String::New(name));
    }
    void SetFogAndAmbient() override
    {
        OrvanEngine::RenderSettings::set_fog(true);
        OrvanEngine::RenderSettings::set_ambientIntensity(1.0f);
    }
    // Kind 2 gives Effects/Environment2; -1 or 4 is out of range and gives an empty string, which
    // the load takes as no effect.
    std::string EnvironmentEffectPath(int32_t kind) override { return kind >= 0 && kind <= 3 ? "Effects/Environment" + std::to_string(kind) : ""; }
    OrvanEngine::Ref<OrvanEngine::GameObject> Instantiate(const std::string& path) override
    {
        // A path without a resource gives a null reference instead of an attempt to load it, so a
        // floor whose effect is absent can still be loaded.
        return ResourceUtil::Exists(path) ? ResourceUtil::LoadCopy<OrvanEngine::GameObject>(path) : nullptr;
    }
    GameOperationRef ClearBattlefield(const std::shared_ptr<Battlefield>& battlefield, bool reuse) override
    {
        return std::make_shared<ClearBattlefieldOperation>(battlefield, reuse);
    }
    void LoadSceneSettings(FloorSceneSettings&) override {}
    void PreparePathfinding(Battlefield& field) override { WalkableGraph::Prepare(field); }
    void ScanPathfinding(Battlefield& field) override { WalkableGraph::Scan(field); }
    void GroupByNearestSpawnPoint(Battlefield& field) override { field.GroupByNearestSpawnPoint(); }
    // A block slot is filled from the floor's block set, a decoration point (the scene lists them after the slots) gets a prop of it.
    void Decorate(DecorationSpot& spot, int32_t kind, bool standardFloor) override
    {
        if (auto* slot = dynamic_cast<DungeonBlockSlot*>(&spot))
        {
            slot->Fill(kind, standardFloor);
            // A definition of another type gives the slot an empty id, while a decoration point
            // below needs a FloorDefinition and raises the null-reference error without one.
            const auto* floor = dynamic_cast<const FloorDefinition*>(Deref(Deref(ServiceRegistry::get_Game()).get_CurrentFloor()).definition.get());
            slot->SpawnScenery(floor ? floor->get_Id() : std::string(), nullptr);
        }
        else if (auto* point = dynamic_cast<DecorationPoint*>(&spot))
            point->Place(Deref(dynamic_cast<const FloorDefinition*>(Deref(Deref(ServiceRegistry::get_Game()).get_CurrentFloor()).definition.get())));
    }
    int32_t DeviceTier() override { return Game::DeviceTier::Get(); }
    void PrepareNow(Battlefield&) override {}
    // The co_return makes this a coroutine, so the caller gets an enumerator that ends without a
    // single yield.
    OrvanEngine::Enumerator PrepareStepwise(Battlefield&) override { co_return; }
    void CombineStatic(const OrvanEngine::Ref<OrvanEngine::GameObject>& levelRoot) override { OrvanEngine::StaticBatchingUtility::Combine(levelRoot); }
    void WarmUpShaders() override {}
};

// Copies a transform's pose into plain numbers, so an anchor does not follow an object that moves
// later. Real anchors pass their marker's flag; spawn points and waypoints pass 0.
BattlefieldAnchor AnchorOf(const OrvanEngine::Ref<OrvanEngine::Transform>& t, uint8_t flag)
{
    const OrvanEngine::Vector3 p = t->get_position();
    const OrvanEngine::Quaternion r = t->get_rotation();
    return BattlefieldAnchor{p.x, p.y, p.z, r.x, r.y, r.z, r.w, flag};
}

void ReportProgress(const FloorLoadProgressHandler& progress, float value)
{
    if (progress)
        progress(value);
}
} // namespace

std::shared_ptr<IFloorSceneServices>& IFloorSceneServices::Current()
{
    // Made on the first call and not deleted, so it stays valid even while other statics are
    // destroyed at exit. The returned reference lets a caller swap the services; a load that is
    // already running keeps the copy it took.
    static auto* services = new std::shared_ptr<IFloorSceneServices>(std::make_shared<EngineFloorSceneServices>());
    return *services;
}

// The list is taken by value because the coroutine's frame must own it across the yields, whatever
// the caller does with its own.
OrvanEngine::Enumerator LoadFloorSceneOperation::DecorateSpotsRoutine(std::vector<OrvanEngine::Ref<DecorationSpot>> spots, int32_t kind, bool standardFloor)
{
    std::shared_ptr<IFloorSceneServices> services = IFloorSceneServices::Current();
    // On other tiers the limit is the largest int32_t, out of reach for a real list of spots, so
    // the whole list is dressed in one go.
    const int32_t batch = services->DeviceTier() == 1 ? kLowTierBatch : std::numeric_limits<int32_t>::max();
    int32_t counter = 0;
    for (const OrvanEngine::Ref<DecorationSpot>& spot : spots)
    {
        services->Decorate(Deref(spot), kind, standardFloor);
        // Tested before the increment: the 75th spot sees counter 74 and goes on, the 76th sees 75
        // and is full. The counter restarts at 0, so the next wait comes after spot 152. A list of
        // 75 ends without a wait.
        const bool full = counter >= batch;
        ++counter;
        if (full)
        {
            counter = 0;
            co_yield nullptr;
        }
    }
}

// An error raised in any step ends the routine before the loaded event, and leaves the battlefield
// as far as it was built.
OrvanEngine::Enumerator LoadFloorSceneOperation::Run()
{
    return [](bool reuse, FloorLoadProgressHandler progress) -> OrvanEngine::Enumerator {
        std::shared_ptr<IFloorSceneServices> services = IFloorSceneServices::Current();
        // Step 1: the previous floor's battlefield is cleared first.
        ReportProgress(progress, 0.0f);
        IGameModel& model = Deref(ServiceRegistry::get_Game());
        FloorState& floor = Deref(model.get_CurrentFloor());
        // Held for the whole load: another entry may replace the model's floor while this one waits.
        GameModel* owner = dynamic_cast<GameModel*>(&model);
        // Not read again: this copy of the shared_ptr is there to keep the floor, and what is
        // reached through it, valid across the yields. It is taken only when the model is a
        // GameModel whose currentFloor is this very object.
        const std::shared_ptr<FloorState> held = owner && owner->currentFloor.get() == &floor ? owner->currentFloor : nullptr;
        if (floor.battlefield)
        {
            // Yielding the coroutine waits until the clearing is through. Without reuse it leaves
            // floor.battlefield empty, so step 4 makes a new one; with reuse the same object
            // carries on.
            OrvanEngine::Ref<OrvanEngine::Coroutine> teardown = Deref(ServiceRegistry::get_Coroutines()).RunDelayed(services->ClearBattlefield(floor.battlefield, reuse), 0.0f);
            co_yield teardown;
            co_yield nullptr;
        }
        // Step 2.
        ReportProgress(progress, 0.1f);
        if (!reuse)
        {
            services->CollectGarbage();
            co_yield nullptr;
        }
        // Step 3: one of the floor's scenes.
        ReportProgress(progress, 0.2f);
        const IFloorDefinition& definition = Deref(floor.definition.get());
        const std::vector<std::string>& names = definition.get_SceneNames();
        if (names.empty())
            ThrowIndexOutOfRange();
        const std::string sceneName = CollectionUtil::PickRandom(names);
        // Cave_Night_2 gives the engine scene Cave. Without an underscore find returns npos, and
        // substr then takes the whole name.
        const std::string baseName = sceneName.substr(0, sceneName.find('_'));
        if (!reuse)
        {
            co_yield services->LoadScene(baseName);
            co_yield nullptr;
        }
        // Step 4: the battlefield and the scene's roots and settings.
        ReportProgress(progress, 0.3f);
        if (!floor.battlefield)
            floor.battlefield = std::make_shared<Battlefield>();
        std::shared_ptr<Battlefield> field = floor.battlefield;
        // A plain pointer back: the floor already owns the battlefield through a shared_ptr, and a
        // second owning link would keep both alive for good.
        field->floorState = &floor;
        if (!reuse)
        {
            field->sceneRoot = services->Find(kSceneRootName);
            OrvanEngine::Ref<FloorSceneSettings> settings = Deref(field->sceneRoot).GetComponent<FloorSceneSettings>();
            // A scene root without settings gets a component with the defaults, so a full load
            // passes the settings check below. A missing root has already raised the
            // null-reference error in the line above.
            if (!settings)
                settings = field->sceneRoot->AddComponent<FloorSceneSettings>();
            field->sceneSettings = OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(settings.Get());
            field->levelRoot = services->Find(kLevelRootName);
        }
        field->sceneName = sceneName;
        // Reuse without an earlier load has no settings: the null-reference error.
        Deref(field->sceneSettings);
        OrvanEngine::Ref<FloorSceneSettings> settings = CastTo<FloorSceneSettings>(field->sceneSettings, "FloorSceneSettings");
        settings->sceneName = sceneName;
        services->LoadSceneSettings(*settings);
        services->SetFogAndAmbient();
        // Step 5: the environment effect, kept on reuse.
        const std::string effect = services->EnvironmentEffectPath(definition.get_EnvironmentKind());
        // A full load creates the effect again; on reuse it is created only if the field has none
        // yet. An empty path leaves environmentEffect as it was.
        if (!effect.empty() && (!field->environmentEffect || !reuse))
            field->environmentEffect = services->Instantiate(effect);
        // Step 6: the anchors, marked direct children of the scene root in child order.
        field->anchors.clear();
        OrvanEngine::Ref<OrvanEngine::Transform> root = Deref(field->sceneRoot).get_transform();
        // The order of the children in the scene decides the anchors' indices. With three children
        // that are marked, unmarked and marked, the first becomes anchor 0 and the third anchor 1.
        for (int32_t i = 0; i < root->get_childCount(); ++i)
        {
            OrvanEngine::Ref<OrvanEngine::Transform> child = root->GetChild(i);
            if (OrvanEngine::Ref<AnchorMarker> marker = child->GetComponent<AnchorMarker>())
                field->anchors.push_back(AnchorOf(child, marker->flag));
        }
        if (field->anchors.empty())
            ThrowIndexOutOfRange();   // a scene without anchors cannot be played
        // The first anchor sets the ground height, so moving another marked child to the front of
        // the scene root can change it.
        field->groundHeight = field->anchors.front().PositionY;
        // Reuse stops gathering here: spawn points, waypoints, areas, spots and characters are
        // still those of the earlier load.
        if (reuse)
        {
            // Step 7.
            ReportProgress(progress, 1.0f);
            co_yield nullptr;
        }
        else
        {
            // Steps 8 and 9: pathfinding, spawn points, grouped objects, areas, decoration spots.
            OrvanEngine::Ref<OrvanEngine::GameObject> level = field->levelRoot;
            Deref(level);
            services->PreparePathfinding(*field);
            field->spawnPoints.clear();
            for (const OrvanEngine::Ref<SpawnPointMarker>& m : level->GetComponentsInChildren<SpawnPointMarker>(false))
                field->spawnPoints.push_back(AnchorOf(m->get_transform(), 0));
            field->groupedObjects.clear();
            for (const OrvanEngine::Ref<BattlefieldObject>& o : level->GetComponentsInChildren<BattlefieldObject>(false))
                field->groupedObjects.push_back(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(o.Get()));
            // Has to follow the two lists above, as it matches the grouped objects with the spawn
            // points.
            services->GroupByNearestSpawnPoint(*field);
            // The waypoints, and the spawn points as the markers assigned to them.
            field->waypoints.clear();
            for (const OrvanEngine::Ref<WaypointMarker>& m : level->GetComponentsInChildren<WaypointMarker>(false))
                field->waypoints.push_back(AnchorOf(m->get_transform(), 0));
            field->markers.clear();
            for (const OrvanEngine::Ref<SpawnPointMarker>& m : level->GetComponentsInChildren<SpawnPointMarker>(false))
                field->markers.push_back(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(m.Get()));
            field->AssignMarkersToWaypoints();
            // A scene with a set-up places its layout file's prefabs.
            OrvanEngine::Ref<FloorSceneSetup> setup = Deref(field->sceneRoot).GetComponent<FloorSceneSetup>();
            field->sceneSetup = OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(setup.Get());
            if (setup)
            {
                // Load uses the key as layout name and as file name, so it has to be set first; it
                // is the whole scene name, suffix included. The prefabs arrive after spawn points,
                // grouped objects and waypoints were gathered, so markers inside them do not enter
                // those lists.
                setup->sceneKey = sceneName;
                setup->Load();
            }
            if (!field->waypoints.empty())
                Log("Floor scene " + sceneName + ": " + std::to_string(field->markers.size()) + " markers assigned to " + std::to_string(field->waypoints.size()) +
                    " waypoints");
            field->areas.clear();
            for (const OrvanEngine::Ref<BattlefieldAreaMarker>& m : level->GetComponentsInChildren<BattlefieldAreaMarker>(false))
            {
                auto area = std::make_shared<BattlefieldArea>();
                OrvanEngine::Ref<OrvanEngine::Transform> t = m->get_transform();
                area->position = t->get_position();
                for (int32_t i = 0; i < t->get_childCount(); ++i)
                {
                    auto slot = std::make_shared<AreaSlot>();
                    // The scene already holds the content, so a slot starts as done. A marker with
                    // three children gives one area with three done slots; one without children
                    // gives an area with no slots.
                    slot->done = true;
                    slot->instance = OrvanEngine::Ref<OrvanEngine::Component>(t->GetChild(i).Get());
                    area->slots.push_back(slot);
                }
                field->areas.push_back(area);
            }
            field->decorationSpots.clear();
            std::vector<OrvanEngine::Ref<DecorationSpot>> spots;
            for (const OrvanEngine::Ref<DecorationSpot>& s : level->GetComponentsInChildren<DecorationSpot>(false))
            {
                spots.push_back(s);
                field->decorationSpots.push_back(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(s.Get()));
            }
            // Step 10.
            OrvanEngine::Enumerator decorate = DecorateSpotsRoutine(spots, definition.get_EnvironmentKind(), FloorState::IsStandardFloor(floor));
            // The nested routine is stepped by hand and its yields are passed on, so its waits
            // between batches become waits of this load. If it yields nothing, the loop is over
            // after one MoveNext.
            while (decorate->MoveNext())
                co_yield decorate->get_Current();
            {
                int32_t slots = 0, filled = 0;
                for (const OrvanEngine::Ref<DecorationSpot>& s : spots)
                    if (auto* slot = dynamic_cast<DungeonBlockSlot*>(s.Get()); slot && slot->BlockType != 0)
                    {
                        ++slots;
                        filled += slot->Instance ? 1 : 0;
                    }
                if (slots > 0)
                    Log("Floor scene " + sceneName + ": " + std::to_string(filled) + " of " + std::to_string(slots) + " block slots filled");
            }
            co_yield nullptr;
            // Step 11: the battlefield's preparation, stepwise on a low-end device.
            ReportProgress(progress, 0.4f);
            const int32_t tier = services->DeviceTier();
            if (tier == 1)
            {
                OrvanEngine::Enumerator prepare = services->PrepareStepwise(*field);
                while (prepare && prepare->MoveNext())
                    co_yield prepare->get_Current();
            }
            else
                services->PrepareNow(*field);
            co_yield nullptr;
            // Step 12.
            ReportProgress(progress, 0.5f);
            // A tier-1 device skips the combining and its extra frame. The step comes after the
            // dressing, so that what the spots placed under the level root is there to be
            // combined.
            if (tier != 1)
            {
                services->CombineStatic(level);
                co_yield nullptr;
            }
            // Step 13.
            ReportProgress(progress, 0.6f);
            co_yield nullptr;
            // The scan waits until layout prefabs and decorations are placed; made earlier, it
            // could not take them into account.
            services->ScanPathfinding(*field);
            // Step 14: the characters of the model join the field; shaders warm up.
            ReportProgress(progress, 0.7f);
            // Only a full load adds the party. On reuse the clearing left it in the list, so
            // adding it again would list those characters twice.
            if (GameModel* concrete = dynamic_cast<GameModel*>(&model))
                for (const CharacterRef& c : concrete->characters)
                    field->characters.push_back(c);
            services->WarmUpShaders();
            co_yield nullptr;
            ReportProgress(progress, 0.8f);
            services->CollectGarbage();
            ReportProgress(progress, 0.9f);
            ReportProgress(progress, 1.0f);
            co_yield nullptr;
        }
        // Step 15.
        Deref(ServiceRegistry::get_Events()).RaiseFloorSceneLoaded(field.get());
    }(m_Reuse, m_Progress);
}

// A change reaches the battlefield only when the anchors are read again, because each anchor holds
// a copy of the flag.
void SetAnchorFlagNow(OrvanEngine::Ref<AnchorMarker> marker, int32_t value)
{
    if (!marker)
        ThrowNullReference("The anchor marker is missing or destroyed.");
    // The cast keeps the low eight bits: 255 stays 255, 256 becomes 0 and -1 becomes 255.
    marker->flag = static_cast<uint8_t>(value);
}

// Registers the components the load looks up in the scene, some through helpers of their own. The
// settings' sceneName is not registered as a field; the load writes it.
void RegisterFloorSceneClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<AnchorMarker>("Game", "AnchorMarker").Base<OrvanEngine::MonoBehaviour>().Field("flag", &AnchorMarker::flag);
    RegisterFloorMarkerClasses(img);
    img.Class<WaypointMarker>("Game", "WaypointMarker").Base<OrvanEngine::MonoBehaviour>();
    img.Class<BattlefieldObject>("Game", "BattlefieldObject").Base<OrvanEngine::MonoBehaviour>();
    img.Class<DecorationSpot>("Game", "DecorationSpot").Base<OrvanEngine::MonoBehaviour>();
    img.Class<BattlefieldAreaMarker>("Game", "BattlefieldAreaMarker").Base<OrvanEngine::MonoBehaviour>();
    RegisterFloorSceneSetupClasses(img);
    img.Class<FloorSceneSettings>("Game", "FloorSceneSettings").Base<OrvanEngine::MonoBehaviour>().Field("randomStart", &FloorSceneSettings::randomStart).Field("fixedView", &FloorSceneSettings::fixedView);
}
} // namespace Game
