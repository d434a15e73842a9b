#pragma once
// The process-wide seams the app start-up and the gameplay set-up publish. A
// fixture that runs either keeps them as they were before the case and puts them
// back after it, so the next case in the process sees what it would alone.
#include <functional>
#include <vector>

#include "Game/Bootstrap/GameBootstrap.h"
#include "Game/Config/LevelTables.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/PresentationSeams.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Characters/UpgradeCostCalculator.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Floors/FloorRollContext.h"
#include "Game/Gameplay/Operations/LootOps.h"
#include "Game/Gameplay/Player/AwayTimeTracker.h"
#include "Game/Gameplay/Player/DealList.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Tests/SavedTextTable.h"

namespace Game::test
{
class PublishedSeams
{
public:
    PublishedSeams()
    {
        Keep(GameplaySeams::Perks());
        Keep(GameplaySeams::StatDescriptors());
        Keep(GameplaySeams::Rewards());
        Keep(GameplaySeams::StatFacts());
        Keep(GameplaySeams::Players());
        Keep(GameplaySeams::Balance());
        Keep(GameplaySeams::AppServices());
        Keep(GameplaySeams::FloorLevels());
        Keep(PresentationSeams::RewardFrames());
        Keep(GameplayConstants::EncounterFacts());
        Keep(PerkCatalog::CharacterFacts());
        Keep(PerkCatalog::RollFacts());
        Keep(ItemStack::RollModifier());
        Keep(Player::RewardGrant());
        Keep(CurrencyOps::LevelUpStep());
        Keep(AwayTimeTracker::OfflineCollection());
        Keep(ILootFacts::Current());
        Keep(IFloorRollFacts::Current());
        Keep(CharacterSeams::Owners());
        Keep(CostCalculator::Current());
        Keep(CharacterSpawnWeights::PerCategory());
        Keep(GameplayHostSeams::IsGameReady());
        Keep(GameplayHostSeams::PersistentRoot());
        // The record parts' balance values and operations the player install takes.
        Keep(SlotSettings::Definitions());
        Keep(SlotSettings::DefaultPause());
        Keep(SlotSettings::ConditionCheck());
        Keep(SlotSettings::AddOperation());
        Keep(SlotSettings::ResetOperation());
        Keep(SlotSettings::ActivateOperation());
        Keep(SlotSettings::CompleteOperation());
        Keep(AwayTimeCounter::MinimumGap());
        Keep(DealSettings::Current());
        Keep(PlayerDeals::RefreshOperation());
        Keep(GoalConfig::Current());
    }
    PublishedSeams(const PublishedSeams&) = delete;
    PublishedSeams& operator=(const PublishedSeams&) = delete;
    ~PublishedSeams() { Restore(); }

    void Restore()
    {
        m_Texts.Restore();
        for (auto it = m_Restore.rbegin(); it != m_Restore.rend(); ++it)
            (*it)();
        m_Restore.clear();
    }

private:
    template <typename T>
    void Keep(T& global)
    {
        m_Restore.push_back([&global, saved = global]() mutable { global = std::move(saved); });
    }
    std::vector<std::function<void()>> m_Restore;
    // The start-up loads a language into the active text table.
    SavedTextTable m_Texts;
};
} // namespace Game::test
