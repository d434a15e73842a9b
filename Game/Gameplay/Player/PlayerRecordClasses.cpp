#include "Game/Gameplay/Player/PlayerRecordClasses.h"

#include "Game/Generic/GameObjectUtil.h"
#include "Game/Gameplay/Operations/SlotOps.h"
#include "Game/Gameplay/Player/DealRefresher.h"
#include "Game/Gameplay/Player/PlayerSlots.h"

namespace Game
{
void RegisterPlayerRecordClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using namespace OrvanEngine;
    img.Class<PlayerSlotsWatcher>("Game", "PlayerSlotsWatcher")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &PlayerSlotsWatcher::OnEnable)
        .Method("OnDisable", &PlayerSlotsWatcher::OnDisable);
    img.Class<DealRefresher>("Game", "DealRefresher")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &DealRefresher::OnEnable)
        .Method("OnDisable", &DealRefresher::OnDisable);
}

void CreatePlayerRecordComponents(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    SlotOps::Publish();
    GameObjectUtil::CreatePersistentChild<PlayerSlotsWatcher>(parent);
    GameObjectUtil::CreatePersistentChild<DealRefresher>(parent);
}
} // namespace Game
