/*
 * Grants rewards and shows them, picks a floor's first-run value and resets the HUD's abilities
 * for a floor. The menu opener and the HUD are process-wide slots filled from outside, so both
 * must be set before the code that uses them runs.
 */
#include "Game/Gameplay/Operations/RewardCeremony.h"

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
std::function<void(int32_t, int32_t, const CeremonyParameters&)>& RewardCeremony::OpenMenu()
{
    static auto* open = new std::function<void(int32_t, int32_t, const CeremonyParameters&)>();
    return *open;
}

void RewardCeremony::GrantAndShow(Player* player, Reward* reward) const
{
    RewardOps::Grant(player, reward, true, std::string(), nullptr);
    // Saved before the menu is opened, so the error for a missing opener leaves the reward already
    // granted and stored.
    SaveOps::Save(player);
    CeremonyParameters parameters;
    parameters.title = TextUtils::ToUpper(LocalizedText::Get(titleKey));
    parameters.text = LocalizedText::Get(textKey);
    parameters.flag = flag;
    // A bare pointer without ownership: the reward must stay alive for as long as the menu reads
    // it.
    parameters.reward = reward;
    const auto& open = OpenMenu();
    if (!open)
        ThrowNullReference("No menu manager opens the reward ceremony.");
    open(kCeremonyMenu, 0, parameters);
}

double FirstRunValue::Get(const FloorDefinition& floor, const Player& player, double fallback)
{
    if (!PlayerRules::HasNoLevelProgress(player))
        return fallback;
    // Checked only for a player without level progress; others have already received the fallback,
    // even on a floor with no list.
    if (!floor.Modifiers)
        ThrowNullReference("The floor has no first-run list.");
    // The first match wins: two entries with id 177 and values 2 and 3 give 2.
    for (const IdValuePair& entry : *floor.Modifiers)
        if (entry.id == kEntryId)
            return entry.value;
    return fallback;
}

std::shared_ptr<IHudAbilityView>& HudAbilityReset::Hud()
{
    static auto* hud = new std::shared_ptr<IHudAbilityView>();
    return *hud;
}

void HudAbilityReset::Run(int32_t floorNumber)
{
    // Held for the call: a refresh may replace the registered HUD.
    const std::shared_ptr<IHudAbilityView> hud = Hud();
    IHudAbilityView& view = Deref(hud.get());
    for (const std::string& key : view.GetAbilityButtonKeys())
        view.ClearButtonCooldown(key);
    // A copy: refreshing an entry may change the HUD's list.
    const std::vector<int32_t> entries = view.GetAbilityEntries();
    for (const int32_t entry : entries)
        view.RefreshAbilityEntry(entry);
    GameModel& model = Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game()));
    const std::shared_ptr<Player> player = model.player;
    auto reward = std::make_shared<Reward>();
    // Filled before it joins the player's floor rewards, so an error while populating adds no
    // half-made reward.
    FloorOps::Populate(floorNumber, player.get(), false, reward.get(), nullptr);
    Deref(player.get()).floorRewards.push_back(reward);
    // The layouts are refreshed last, once the cooldowns, the entries and the new floor reward are
    // in place.
    view.RefreshLayout();
    view.RefreshSecondLayout();
}
} // namespace Game
