#include "Game/Gameplay/Player/PlayerRecordClasses.h"

#include "Game/Generic/GameObjectUtil.h"
#include "Game/Gameplay/Player/DealRefresher.h"

namespace Game
{
void RegisterPlayerRecordClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using namespace OrvanEngine;
    img.Class<DealRefresher>("Game", "DealRefresher")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &DealRefresher::OnEnable)
        .Method("OnDisable", &DealRefresher::OnDisable);
}

void CreatePlayerRecordComponents(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    GameObjectUtil::CreatePersistentChild<DealRefresher>(parent);
}
} // namespace Game
