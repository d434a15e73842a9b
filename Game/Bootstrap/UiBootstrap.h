#pragma once
// The menu-side bootstrap: a set-up of 30 steps, one a frame, that makes every
// menu-side service and stores it in the menu-side registry (the hub, the sprite
// cache, the input, the pools on the first start only, the directory, the menu
// manager, the HUD, ...). Services a later subsystem builds come from the factory
// table below; until it fills them each step makes a small stand-in, so no
// property a later step reads is none.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Game/Bootstrap/GameHubListening.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Generic/ObjectPool.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Vector2.h"

namespace Game
{
class FloorState;
class FloorViewBinder;
class PlayerStartBinder;
}

namespace Game::Ui
{
// What the bootstrap asks of the HUD.
class IHudView
{
public:
    virtual ~IHudView() = default;
    virtual void Initialize(const OrvanEngine::Ref<OrvanEngine::Camera>& uiCamera) = 0;
    virtual void OnFloorEntered(FloorState* floor) = 0;
    virtual void RefreshProgress() = 0;
    // Where a reward's icon flying in from the scene lands (a screen point, pixels), what it lands
    // at, and what the HUD does as it lands; a HUD without such a place answers the screen's centre.
    virtual OrvanEngine::Vector2 GetRewardTargetPoint(int32_t rewardType);
    virtual std::string GetRewardTargetName(int32_t) { return "the HUD"; }
    virtual void PlayRewardArrival(int32_t, bool) {}
};

// A service component of a later subsystem, until that subsystem builds it.
class StandInService : public OrvanEngine::MonoBehaviour
{
};

// The HUD until the HUD is built: it answers the bootstrap's three calls and counts them.
class HudStandIn : public OrvanEngine::MonoBehaviour, public IHudView
{
public:
    OrvanEngine::Ref<OrvanEngine::Camera> UiCamera;
    int32_t FloorsEntered = 0;
    int32_t ProgressRefreshes = 0;
    void Initialize(const OrvanEngine::Ref<OrvanEngine::Camera>& uiCamera) override { UiCamera = uiCamera; }
    void OnFloorEntered(FloorState*) override { ++FloorsEntered; }
    void RefreshProgress() override { ++ProgressRefreshes; }
};

// The cell of every pool until the screens give each its own.
class StubCell : public OrvanEngine::MonoBehaviour
{
};

using CellPool = ObjectPool<OrvanEngine::Ref<OrvanEngine::GameObject>>;

// Cells from a prefab path (an empty object without one), under the persistent root.
class CellPoolFactory final : public IPoolFactory<OrvanEngine::Ref<OrvanEngine::GameObject>>
{
public:
    CellPoolFactory(std::string path, int32_t layer) : m_Path(std::move(path)), m_Layer(layer) {}
    OrvanEngine::Ref<OrvanEngine::GameObject> Create() override;
    void ReleaseResources() override { m_Prefab = nullptr; }
    void Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& item) override;
    void Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& item) override;

private:
    std::string m_Path;
    int32_t m_Layer;
    OrvanEngine::Ref<OrvanEngine::GameObject> m_Prefab;
    int32_t m_Made = 0;
};

struct UiServiceFactories
{
    using ComponentFactory = std::function<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)>;
    using SharedFactory = std::function<std::shared_ptr<void>()>;
    using PoolFactory = std::function<std::shared_ptr<CellPool>(UiService property, int32_t size, bool prewarm)>;
    // A component service of the property (a stand-in child by default; the HUD: the stub HUD prefab).
    static ComponentFactory& Component(UiService property);
    // A plain-object service of the property (a stand-in object by default).
    static SharedFactory& Shared(UiService property);
    // Every pool (over the stub cell prefab by default).
    static PoolFactory& Pool();
    // The right-to-left text fixer of the app services, started with the object it watches.
    static std::function<void(const std::string& watchedObject)>& RightToLeftFixer();
    static void Reset();
};

class UiBootstrap : public Core::CoroutineHost
{
public:
    static constexpr int32_t kStepCount = 30;
    // A restart's set-up: steps 0 to 3, the directory in step 4, then 19 to 29.
    static constexpr int32_t kRestartStepCount = 16;
    static constexpr const char* kHudPath = "Ui/Hud";
    static constexpr const char* kCellPath = "Ui/Cells/StubCell";
    static constexpr const char* kDirectoryName = "MenuDirectory";
    static constexpr const char* kDisabledMaterialPath = "Materials/UiDisabled";
    static constexpr const char* kOverlayMaterialPath = "Materials/UiOverlay";
    // The menu manager's object, named by its script class.
    static constexpr const char* kRightToLeftWatched = "Game.MenuManager";

    OrvanEngine::Enumerator SetupRoutine(bool firstStart) override;
    // The step the running set-up is at (-1 before and after it).
    int32_t get_Step() const { return m_Step; }

    void OnEnable();
    void OnDisable();
    void OnGameReady();
    void OnFloorEntered(FloorState* floor);
    void OnFloorExited(FloorState* floor);

protected:
    void OnTeardown() override;

private:
    void MakePool(UiService property, int32_t size, bool prewarm);
    void PublishMenuServices();
    // Its own handlers and the start binder on the game hub in place, once (a restart may put a
    // new one in place while the bootstrap stays enabled).
    void JoinGameHub();
    void LeaveGameHub();
    int32_t m_Step = -1;
    Game::GameHubListening m_GameHub;
    // Made by step 29 on every start, over the hub of that start.
    std::shared_ptr<FloorViewBinder> m_FloorView;
    // Made as the bootstrap is enabled, beside its own listening to the game's start.
    std::shared_ptr<PlayerStartBinder> m_PlayerStart;
};

// The script classes of the set-up's own components.
void RegisterUiBootstrapClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Ui
