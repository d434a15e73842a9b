#include "Game/Gameplay/Player/PlayerRecordClasses.h"

#include "Game/Generic/GameObjectUtil.h"
#include "Game/Gameplay/Operations/SlotOps.h"
#include "Game/Gameplay/Player/DealRefresher.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Gameplay/Services/CurrencyRegenService.h"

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
    img.Class<CurrencyRegenService>("Game", "CurrencyRegenService")
        .Base<MonoBehaviour>()
        .Method("Awake", &CurrencyRegenService::Awake)
        .Method("Update", &CurrencyRegenService::Update)
        .Method("OnEnable", &CurrencyRegenService::OnEnable)
        .Method("OnDisable", &CurrencyRegenService::OnDisable);
}

void CreatePlayerRecordComponents(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    SlotOps::Publish();
    GameObjectUtil::CreatePersistentChild<PlayerSlotsWatcher>(parent);
    GameObjectUtil::CreatePersistentChild<DealRefresher>(parent);
    GameObjectUtil::CreatePersistentChild<CurrencyRegenService>(parent);
}
} // namespace Game
