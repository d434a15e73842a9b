#pragma once
// Routines the screens run around the tutorial: a menu opened as a task (the shop panel opens on
// its tab through one), a close that waits for the menus to be free, a view of two images, and
// the binder that turns the camera and HUD to a floor's own view preset as it is entered, and the
// one that hands the started game's player to the screen-side support.
#include <cstdint>
#include <functional>
#include <memory>

#include "Game/Bootstrap/GameHubListening.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
// Opens a menu with an option and parameters, once the menus are free: nothing when it is on top
// showing that option already, else every menu closed first.
class OpenMenuTask final : public PayloadTask
{
public:
    OpenMenuTask() = default;
    OpenMenuTask(int32_t menuId, int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
        : MenuId(menuId), Option(option), Parameters(std::move(parameters))
    {
    }
    int32_t MenuId = 0;
    int32_t Option = 0;
    // Set by code only.
    OrvanEngine::Ref<OrvanEngine::ScriptObject> Parameters;

    OrvanEngine::Enumerator Execute() override;
};

struct ScreenSupport
{
    static constexpr int32_t kShopMenu = 34;
    // Menu 34 opened through an OpenMenuTask with the parameters (the shop's tab among them).
    static OrvanEngine::Enumerator ShopPanelRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters);
    // Waits while the menus are busy, then closes the top menu (its overlay first).
    static OrvanEngine::Enumerator CloseWhenFree();
};

class CanvasFader;

// A view that teases what is to come (the survival card shows the mode to a player who has seen its
// introduction): it leaves by fading its canvas out over its duration, then counts as finished.
class TeaserView : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<CanvasFader> Fader;
    float Duration = 0.25f;
    bool get_Finished() const { return m_Finished; }
    // The teaser fade routine: the fade out, a frame at a time while it runs, then finished.
    OrvanEngine::Enumerator FadeRoutine();

private:
    bool m_Finished = false;
};

// A button and nothing more: the taps of a panel that has no look of its own to change.
class PlainButton : public OrvanEngine::UI::Button
{
};

class DualImageView : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Image> First;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Second;

    void Awake();
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_RectTransform() const { return m_RectTransform; }
    void set_RectTransform(OrvanEngine::Ref<OrvanEngine::RectTransform> value) { m_RectTransform = std::move(value); }
    // Both images lose their sprites.
    void Clear();

private:
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_RectTransform;
};

class IGameEvents;
class FloorState;
class Player;

// The player the screens around the tutorial work for, once the game has one, and what runs as it
// is set. Not owned: the binder that fills it goes with the set-up before the model's player does.
struct PlayerHolder
{
    Player* player = nullptr;
    std::function<void(Player*)> onSet;
    void Set(Player* value)
    {
        player = value;
        if (onSet)
            onSet(value);
    }
};

// What the screen-side support keeps: the menu-side registry's root object and the player.
struct ScreenSupportState
{
    OrvanEngine::WeakRef<OrvanEngine::GameObject> root;
    std::shared_ptr<PlayerHolder> holder;
    Player* player = nullptr;
};

// Watches floor entries (gameplay event 1) while the player has not started yet: the first one
// sets the player's start flag.
class StartFlagWatcher
{
public:
    static constexpr const char* kLogPrefix = "Player start: ";
    explicit StartFlagWatcher(std::shared_ptr<PlayerHolder> holder) : m_Holder(std::move(holder)) {}
    ~StartFlagWatcher() { Stop(); }
    StartFlagWatcher(const StartFlagWatcher&) = delete;
    StartFlagWatcher& operator=(const StartFlagWatcher&) = delete;
    // Listens to the current game hub while the player's start flag is clear, not once it is set.
    void Bind(Player& player);
    void Stop();
    // A replaced hub went with its handlers: the watcher then listens to none.
    bool get_IsListening() const { return m_Hub.On(); }
    void OnFloorEntered(FloorState* floor);

private:
    std::shared_ptr<PlayerHolder> m_Holder;
    GameHubListening m_Hub;
};

// The registry's face of the start binder: the support state with the player holder.
struct PlayerStartLink
{
    std::shared_ptr<ScreenSupportState> support;
    std::shared_ptr<PlayerHolder> holder;
};

// Hands the player to the screen-side support once the game has started with it (gameplay event 0,
// the first only) and publishes the link in the menu-side registry until it is disposed.
class PlayerStartBinder
{
public:
    // Joins the current game hub.
    explicit PlayerStartBinder(OrvanEngine::Ref<OrvanEngine::GameObject> root);
    ~PlayerStartBinder() { Dispose(); }
    PlayerStartBinder(const PlayerStartBinder&) = delete;
    PlayerStartBinder& operator=(const PlayerStartBinder&) = delete;
    void Dispose();
    void OnGameReady();
    // A restart put a new game hub in place: the player it handed over belonged to the old game,
    // so the holder and the support let it go and the next game start on the new hub hands one
    // over again. True where the hub was another.
    bool Rejoin();
    const std::shared_ptr<PlayerHolder>& get_Holder() const { return m_Holder; }
    const std::shared_ptr<ScreenSupportState>& get_Support() const { return m_Support; }
    StartFlagWatcher& get_Watcher() { return *m_Watcher; }

private:
    void StopListening();
    std::shared_ptr<PlayerHolder> m_Holder = std::make_shared<PlayerHolder>();
    std::shared_ptr<ScreenSupportState> m_Support = std::make_shared<ScreenSupportState>();
    std::unique_ptr<StartFlagWatcher> m_Watcher;
    std::shared_ptr<PlayerStartLink> m_Link;
    // The hub whose game it serves, and its listening there for the game's start (left once the player is handed over).
    GameHubListening m_Hub, m_Start;
    bool m_Disposed = false;
};
namespace Hud
{
class ViewPresetController;
}

// Each floor entered (gameplay event 1) is shown in its own view preset: a floor entered again
// (its intro done) only has the preset's effects applied, the camera and HUD already stand there.
// Mode floors (kind 2) keep the mode's presets.
class FloorViewBinder
{
public:
    static constexpr const char* kLogPrefix = "Floor view: ";
    static constexpr int32_t kModeFloorKind = 2;
    // Listens to the registry's current game hub.
    explicit FloorViewBinder(std::shared_ptr<Hud::ViewPresetController> controller);
    ~FloorViewBinder() { Dispose(); }
    FloorViewBinder(const FloorViewBinder&) = delete;
    FloorViewBinder& operator=(const FloorViewBinder&) = delete;
    void Dispose();
    void OnFloorEntered(FloorState* floor);

private:
    std::shared_ptr<Hud::ViewPresetController> m_Controller;
    // Told apart by the registry's count of hubs: a new hub may sit at a freed one's address.
    GameHubListening m_Hub;
};

void RegisterScreenSupportClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
