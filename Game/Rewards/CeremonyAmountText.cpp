/*
 * Builds the amount text a reward ceremony shows, choosing by the definition's type where the
 * number comes from: the reward, the player, the active character or the definition itself. Most
 * branches fill in an amount that gets the common prefix at the end; type 16 and the default
 * return early without it.
 */
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Rewards/RewardCell.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
Player& AmountTextPlayer()
{
    // Looked up only by the branches that need a player; a missing game and a missing player both
    // end as a null passed to Deref.
    IGameModel* model = ServiceRegistry::get_Game();
    return Deref(model ? model->get_Player() : nullptr);
}

std::string CeremonyCountText(double value) { return std::string(CeremonyPresenter::kCountFormat) + ToText(value); }
} // namespace

std::string CeremonyPresenter::GetAmountText(const ContentDefinition& d, const Reward* reward)
{
    std::string amount;
    switch (d.Type)
    {
    case 0:
        // A reward at hand supplies its own total; without one the sum is worked out over the
        // player's characters.
        amount = MenuHelper::FormatNumber(reward ? reward->GetKind1Total() : RewardBuilder::SumPowerOverCharacters(AmountTextPlayer(), d.Id, 1));
        break;
    case 1:
    {
        // A lookup with find leaves the definition unchanged, and a missing currency counts as 0.
        const auto gems = d.Contents.find(static_cast<CurrencyKind>(2));
        amount = CeremonyCountText(gems == d.Contents.end() ? 0.0 : gems->second);
        break;
    }
    case 5: amount = MenuHelper::FormatNumber(RewardBuilder::GetCurrency4Amount(AmountTextPlayer(), d.Id)); break;
    case 10:
    {
        Player& player = AmountTextPlayer();
        Character* hero = Deref(CharacterSeams::Owners().get()).GetActiveCharacter(player);
        amount = MenuHelper::FormatNumber(RewardBuilder::GetCurrency6Amount(Deref(hero), d.Id));
        break;
    }
    case 11: amount = MenuHelper::FormatNumber(RewardBuilder::GetCurrency2Amount(AmountTextPlayer(), d.Id)); break;
    case 8: amount = CeremonyCountText(RewardBuilder::GetType8Amount(d.Id)); break;
    case 9: amount = CeremonyCountText(RewardBuilder::GetType9Amount(d.Id)); break;
    case 13: amount = CeremonyCountText(RewardBuilder::GetType13Amount(d.Id)); break;
    case 19: amount = CeremonyCountText(RewardBuilder::GetType19Amount(d.Id)); break;
    case 12: amount = LocalizedText::Get(kSkinAmountKey); break;
    case 16: return std::string();
    // A definition without a text key uses the name prefix followed by its id as the key.
    default: return ToUpperInvariant(LocalizedText::Get(d.Text.empty() ? kDefinitionNamePrefix + d.Id : d.Text));
    }
    return RewardIcons::kAmountPrefix + amount;
}
} // namespace Game
