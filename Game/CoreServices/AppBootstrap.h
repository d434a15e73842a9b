#pragma once
// The one game component of the first scene. Its start checks a live build,
// builds the static tables, applies the device tier's frame rates, registers the
// core services, shows the loading view and runs the start-up: the other
// bootstraps one after another (each set-up run to its end before the next is
// made), the player's load and first operations, and the end of start-up for
// every bootstrap, with the loading progress moving. The same start-up, with its
// first-start flag clear, is the second half of a restart.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/CoreServices/LoadingView.h"
#include "Game/Utilities/CoroutineHelper.h"
#include "ScriptApi/Random.h"

namespace Game
{
class FloorState;
}

namespace Game::Core
{
class IStartupPlayer;

// The quit confirmation the back key opens when no menu can close.
class QuitConfirmation
{
public:
    explicit QuitConfirmation(IAppBootstrap* owner) : m_Owner(owner) {}
    void Show();

private:
    IAppBootstrap* m_Owner;
};

class AppBootstrap : public CoroutineHost, public IAppBootstrap, public ICoroutineRunner
{
public:
    static constexpr const char* kLowTierKey = "orvan.lowTierForced";
    // The program's status when its start-up could not complete.
    static constexpr int32_t kStartupFailedStatus = 3;
    static constexpr const char* kLoadingViewPath = "Ui/LoadingView";
    static constexpr const char* kPersistentRootName = "PersistentRoot";
    static constexpr const char* kTransientRootName = "TransientRoot";
    static constexpr const char* kStartupTimingLabel = "startup";
    static constexpr int32_t kSoakRestarts = 10;

    // The bootstraps the start-up created, in creation order; kept for the whole run.
    std::vector<OrvanEngine::Ref<CoroutineHost>> CreatedHosts;
    CoroutineHelper::Handle RestartHandle;
    // Unix seconds of the start and of the last pause while restartable.
    int64_t BackgroundTime = 0;
    // The tier whose frame rates were last applied; 0 before the first.
    int32_t AppliedTier = 0;
    std::unique_ptr<QuitConfirmation> QuitDialog;

    // A live build is checked first: a failed check logs its message and starts nothing.
    void Start();
    bool CheckLiveBuild();
    void OnApplicationPause(bool paused);
    void OnApplicationFocus(bool focused);
    // Tier 1 (or the low tier forced): 30 frames a second, steps of 0.04 s and at
    // most 0.3 s; any other tier 60, 0.02 s, 0.2 s. Nothing when the tier is the applied one.
    void ApplyFrameRateSettings();
    static bool IsLowTierForced();
    void SetLowTierForced(bool forced);
    bool get_SkipServiceCalls() const override { return false; }
    bool IsStartingUp() const override { return m_StartingUp; }
    const OrvanEngine::Ref<LoadingView>& get_LoadingView() const { return m_LoadingView; }
    void set_LoadingView(const OrvanEngine::Ref<LoadingView>& view)
    {
        m_LoadingView = view;
        m_HasLoadingView = static_cast<bool>(view);
    }
    // Fills the core registry: the perks, this bootstrap, the build information,
    // the two roots, the core hub, the asset loader, the localiser and the device clock.
    void RegisterServices();
    // The loading view is set, no restart runs, the app services are not busy,
    // the notification set-up is not waiting, and a floor state other than 0 is current.
    bool IsRestartable() override;
    void Restart(std::shared_ptr<IStartupPlayer> player);
    // The same, running beforeLoad once the old services are set up again, just before the
    // start-up loads the player (what the restart word uses to put a save in place).
    void Restart(std::shared_ptr<IStartupPlayer> player, std::function<void()> beforeLoad);
    // The random state the first start loaded the player with (none before): the restart word
    // rolls from it again, so its game meets the draws a first start on its save meets.
    const std::optional<OrvanEngine::Random::State>& FirstLoadRolls() const { return m_FirstLoadRolls; }
    OrvanEngine::Enumerator StartupRoutine(bool firstStart, std::shared_ptr<IStartupPlayer> player);
    OrvanEngine::Enumerator RestartRoutine(std::shared_ptr<IStartupPlayer> player, std::function<void()> beforeLoad = nullptr);
    // The optional service (when enabled) and the platform game service, at once.
    OrvanEngine::Enumerator SetupRoutine(bool firstStart) override;
    // Subscribes the floor entry, the back request, the back key and the app
    // services' launch event, each removing an earlier subscription first, so
    // that repeated calls leave one each.
    void OnStartupComplete() override;
    void HideLoadingView() override;
    void RefreshTables(FloorState* floor);
    // The core hub's back request becomes the menu side's back key.
    void ForwardBackRequest();
    // The back key: nothing while the menu manager is busy; closes the top menu
    // when one is open and input is enabled; else the quit confirmation.
    void HandleBackRequest();
    void CompleteLaunch();
    void StartRestartSoakTest();
    static void TuneGarbageCollector();
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunCoroutine(const OrvanEngine::Enumerator& routine) override { return StartCoroutine(routine); }
    void StopRunning() override { StopAllCoroutines(); }

    // The soak test's lines, as logged.
    const std::vector<std::string>& SoakReports() const { return m_SoakReports; }

private:
    // The loading view's progress, logged as the start-up reaches it.
    void ShowProgress(float value);
    // The loading view, checked at each use and made again under the bootstrap
    // when it is gone: no step trusts a view it saw before a frame or a scene load.
    LoadingView& CurrentLoadingView();
    // Creates T at the scene root, steps its initialise routine inside the
    // calling coroutine, then keeps it.
    template <class T>
    OrvanEngine::Enumerator CreateHost();
    OrvanEngine::Enumerator StepInside(OrvanEngine::Enumerator routine);
    OrvanEngine::Enumerator RestartSoakRoutine();
    OrvanEngine::Ref<LoadingView> m_LoadingView;
    bool m_HasLoadingView = false;   // the start put up its view
    bool m_StartingUp = false;
    // Counts the restarts begun: a restart replaced by a newer one must not clear the newer one's handle.
    uint32_t m_RestartRuns = 0;
    std::function<void()> m_BeforeLoad;
    std::optional<OrvanEngine::Random::State> m_FirstLoadRolls;
    bool m_PauseSeen = false;
    bool m_FocusSeen = false;
    std::vector<std::string> m_SoakReports;
};
} // namespace Game::Core
