#include "Game/Gameplay/Operations/PlayerStartupOps.h"

#include <algorithm>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CharacterSpawner.h"
#include "Game/Gameplay/Operations/CollectionOps.h"
#include "Game/Gameplay/Operations/UnlockableOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerRecordClasses.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
// The ability slots of the skills settings, in their order (none without the settings).
std::vector<int32_t> SettingsSlots()
{
    std::vector<int32_t> slots;
    if (const OrvanEngine::Ref<ConfigSkillsData>& settings = TuningConfig::Settings(); settings && settings->skillOrder)
        for (int32_t i = 0; i < settings->skillOrder->Count(); ++i)
            slots.push_back((*settings->skillOrder)[i]);
    return slots;
}
} // namespace

void RefreshPlayerOperation::Refresh(Player& player)
{
    const int64_t now = App::ServiceRegistry::Clock().GetUnixTime();
    player.version = Player::kCurrentVersion;
    // Unlockables the level reached while the table grew are granted once.
    player.runestones.set_Owner(&player);
    UnlockableOps::GrantReached(player);
    const std::vector<int32_t> slots = SettingsSlots();
    const std::shared_ptr<SkillTable>& table = TuningConfig::Definitions();
    // The record is repaired when it is installed, after this, and the installation makes its first character the
    // active one: a saved index beyond the characters threw here and cut the refresh short. Without a first
    // character (the installation brings the template's) the slots wait for the next start.
    player.activeCharacterIndex = 0;
    const bool hasHero = !player.characters.empty() && player.characters.front();
    for (int32_t slot : slots)
    {
        const auto kind = static_cast<SkillKind>(slot);
        if (!hasHero || !table || !table->ContainsKey(kind) || player.level < table->Get(kind).UnlockThreshold)
            continue;
        const bool pending = std::find(player.pendingUnlockIds.begin(), player.pendingUnlockIds.end(), slot) != player.pendingUnlockIds.end();
        const bool unlocked = std::find(player.unlockIds.begin(), player.unlockIds.end(), slot) != player.unlockIds.end();
        if (!pending && !unlocked)
            AbilityOps::UnlockSlot(&player, slot, true);
    }
    for (const CharacterRef& character : player.characters)
        for (int32_t slot : slots)
            if (character && std::find(player.unlockIds.begin(), player.unlockIds.end(), slot) != player.unlockIds.end() &&
                !character->GetAbilityBySlot(slot))
                character->Abilities.push_back(std::make_shared<AbilityEntry>(AbilityEntry{slot, 1, false}));
    if (player.progressStartTime <= 0)
        player.progressStartTime = now;
    if (player.modeState.firstStartTime <= 0)
        player.modeState.firstStartTime = now;
    player.modeChangeTime = now;
}

OrvanEngine::Enumerator RefreshPlayerOperation::Run()
{
    return [](std::shared_ptr<Player> player) -> OrvanEngine::Enumerator {
        Refresh(Deref(player.get()));
        co_return;
    }(m_Player);
}

OrvanEngine::Enumerator SetPlayerOperation::Run()
{
    return [](SetPlayerOperation* self) -> OrvanEngine::Enumerator {
        // The model's player, repaired and wired.
        GameModel& model = Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game()));
        Player& player = Deref(self->m_Player.get());
        model.player = self->m_Player;
        TakePlayerRecordSettings(Core::ServiceRegistry::get_Balance());
        player.InitializeAfterLoad();
        PlayerGoalState::Publish();
        // The player's own goal list keeps its three slots.
        player.goals.Refresh();
        // The active hero as a party character in place of its loaded record.
        if (!Deref(Core::ServiceRegistry::get_AppBootstrap()).get_SkipServiceCalls())
        {
            SpawningData data = CharacterSpawner::CreateSpawningDataFor(Deref(player.get_ActiveCharacter()));
            self->m_Spawned = CharacterSpawner::Spawn(data);
            At(player.characters, player.activeCharacterIndex) = self->m_Spawned;
        }
        std::string names;
        for (const CharacterRef& c : model.characters)
            names += (names.empty() ? "" : ", ") + Deref(c.get()).Name;
        const size_t count = model.characters.size();
        Log("Player start-up: the player is installed with " + std::to_string(count) + (count == 1 ? " character" : " characters") +
            " in the party (" + names + ")");
        // The game is ready.
        Deref(ServiceRegistry::get_Events()).RaiseGameReady();
        co_return;
    }(this);
}

int64_t DayOps::StartOfDay(int64_t unixSeconds)
{
    constexpr int64_t kDay = 86400;
    // Floored, so times before 1970 fall in their own day too.
    int64_t days = unixSeconds / kDay;
    if (unixSeconds % kDay < 0)
        --days;
    return days * kDay;
}

void PlayerOps::StartNewDay(Player* player)
{
    Player& p = Deref(player);
    Log("A new day starts: the daily counter is reset");
    p.dailyTotal = 0;
    p.dailyResetTime = DayOps::StartOfDay(App::ServiceRegistry::Clock().GetUnixTime());
}

void StartNewDayNow(std::shared_ptr<Player> player) { PlayerOps::StartNewDay(player.get()); }

void InputOps::Toggle()
{
    GameplayInput& input = Deref(ServiceRegistry::get_Input());
    input.set_Enabled(!input.get_Enabled());
}
void PlayerOps::Rename(Player* player, const std::string& name)
{
    PlayerProfile& profile = Deref(player).profile;
    if (profile.displayText != name)
        ++profile.renameCount;
    profile.displayText = name;
    profile.customName = true;
    profile.differsFromDefault = name != LocalizedText::Get(Player::kDefaultNameKey);
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->RaisePlayerNameChanged(player);
}

void RenameNow(std::shared_ptr<Player> player, std::string name) { PlayerOps::Rename(player.get(), name); }
} // namespace Game
