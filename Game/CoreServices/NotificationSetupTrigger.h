#pragma once
// The local notifications' one-shot set-up: run as soon as the player holds the
// set-up flag (at construction, or when the gameplay reports that flag), holding
// the menu input briefly while it runs. Also a small list of objects.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Delegate.h"
#include "ScriptApi/Coroutine.h"

namespace Game
{
class Player;
}

namespace Game::Core
{
class NotificationSetupTrigger : public std::enable_shared_from_this<NotificationSetupTrigger>
{
public:
    static constexpr const char* kSetupFlag = "tutorial.notifications";
    static constexpr float kHoldSeconds = 2.0f;
    // The menu input's override slot the set-up holds.
    static constexpr int32_t kInputSlot = 1;

    bool Done = false;
    bool Waiting = false;

    // Subscribes to the gameplay's flag signal (never removed), then checks the player.
    NotificationSetupTrigger();
    ~NotificationSetupTrigger();
    void CheckPlayer();
    // A restart makes the gameplay hub anew: listen on the current one (once) and check the player again.
    void Rejoin();
    void OnSignal(Player* player, const std::string& flag);
    void Run(bool holdInput);

    // The input hold's release: one frame, then a countdown by the frame time.
    static OrvanEngine::Enumerator ReleaseRoutine(std::weak_ptr<NotificationSetupTrigger> trigger);

private:
    bool m_Subscribed = false;
};

class ObjectList
{
public:
    static constexpr size_t kInitialCapacity = 8;
    // None until the first add.
    std::optional<std::vector<OrvanEngine::Ref<OrvanEngine::ScriptObject>>> Items;
    void Add(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& item);
    // Every element equal to the item, walked from the last; nothing before the first add.
    void Remove(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& item);
    void Clear();
};
} // namespace Game::Core
