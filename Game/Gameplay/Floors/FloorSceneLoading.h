#pragma once
// Making a floor's scene ready for play: what the previous floor left is
// cleared, one of the floor's scenes is loaded (its base name before the first
// "_" names the engine scene, the whole name its settings), the battlefield is
// built from the marked objects of the scene, the decoration spots dressed, the
// scene batched and its shaders warmed up, and event 5 raised with the
// battlefield. Progress goes 0, 0.1 ... 1.0; reusing the loaded scene it goes 0,
// 0.1, 0.2, 0.3, 1.0 and only the anchors are read again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorMarkers.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class FloorState;

// A direct child of the scene root that is an anchor of the battlefield.
class AnchorMarker : public OrvanEngine::MonoBehaviour
{
public:
    uint8_t flag = 0;
};
// Sets a marker's flag (a destroyed or missing marker is the null-reference error).
void SetAnchorFlagNow(OrvanEngine::Ref<AnchorMarker> marker, int32_t value);
using SetAnchorFlagOperation = ImmediateOperation<&SetAnchorFlagNow, OrvanEngine::Ref<AnchorMarker>, int32_t>;
// A waypoint of the floor under the level root: the spawn points are
// assigned to their nearest one.
class WaypointMarker : public OrvanEngine::MonoBehaviour
{
};
// An object under the level root that belongs to its nearest spawn point.
class BattlefieldObject : public OrvanEngine::MonoBehaviour
{
};
// A spot under the level root that the floor's environment dresses.
class DecorationSpot : public OrvanEngine::MonoBehaviour
{
};
// An area of the floor under the level root, at its position: each of its
// direct children is a content slot that the scene already fills with it.
class BattlefieldAreaMarker : public OrvanEngine::MonoBehaviour
{
};
// The scene root's per-scene settings.
class FloorSceneSettings : public OrvanEngine::MonoBehaviour
{
public:
    std::string sceneName;
    // The party starts at a random anchor instead of the first.
    bool randomStart = false;
    // The scene camera keeps its authored yaw at a floor's start instead of a random one.
    bool fixedView = false;
};


// The engine services and later subsystems the load goes through. The engine
// form calls the engine; services the engine does not have yet (static
// batching, shader warm-up, pathfinding) and the battlefield preparation are
// steps that do nothing until their owners fill them.
class IFloorSceneServices
{
public:
    virtual ~IFloorSceneServices() = default;
    virtual void CollectGarbage() = 0;
    // The engine scene of that name in single mode; the routine waits on what this gives.
    virtual OrvanEngine::Ref<OrvanEngine::ScriptObject> LoadScene(const std::string& baseName) = 0;
    virtual OrvanEngine::Ref<OrvanEngine::GameObject> Find(const std::string& name) = 0;
    virtual void SetFogAndAmbient() = 0;
    // The environment effect's resource of a kind (0 to 3); empty for none.
    virtual std::string EnvironmentEffectPath(int32_t kind) = 0;
    virtual OrvanEngine::Ref<OrvanEngine::GameObject> Instantiate(const std::string& path) = 0;
    // Tears the previous floor's battlefield down (kept, with reuse).
    virtual GameOperationRef ClearBattlefield(const std::shared_ptr<Battlefield>& battlefield, bool reuse) = 0;
    virtual void LoadSceneSettings(FloorSceneSettings& settings) = 0;
    virtual void PreparePathfinding(Battlefield& battlefield) = 0;
    virtual void ScanPathfinding(Battlefield& battlefield) = 0;
    virtual void GroupByNearestSpawnPoint(Battlefield& battlefield) = 0;
    virtual void Decorate(DecorationSpot& spot, int32_t environmentKind, bool standardFloor) = 0;
    virtual int32_t DeviceTier() = 0;
    virtual void PrepareNow(Battlefield& battlefield) = 0;
    virtual OrvanEngine::Enumerator PrepareStepwise(Battlefield& battlefield) = 0;
    virtual void CombineStatic(const OrvanEngine::Ref<OrvanEngine::GameObject>& levelRoot) = 0;
    virtual void WarmUpShaders() = 0;

    // The engine form unless a test or a later subsystem sets another.
    static std::shared_ptr<IFloorSceneServices>& Current();
};

class LoadFloorSceneOperation final : public IGameOperation
{
public:
    static constexpr const char* kSceneRootName = "FloorRoot";
    static constexpr const char* kLevelRootName = "LevelRoot";
    static constexpr int32_t kLowTierBatch = 75;

    LoadFloorSceneOperation(bool reuse, FloorLoadProgressHandler progress) : m_Reuse(reuse), m_Progress(std::move(progress)) {}
    OrvanEngine::Enumerator Run() override;

    // Dresses the spots in order; a tier-1 device waits a frame after every 76.
    static OrvanEngine::Enumerator DecorateSpotsRoutine(std::vector<OrvanEngine::Ref<DecorationSpot>> spots, int32_t kind, bool standardFloor);

private:
    bool m_Reuse;
    FloorLoadProgressHandler m_Progress;
};

void RegisterFloorSceneClasses(OrvanEngine::ScriptImageBuilder& image);
} // namespace Game
