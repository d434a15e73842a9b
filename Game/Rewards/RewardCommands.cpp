/*
 * Runs the console words that show, claim or preview rewards. The claim command parses its words
 * once in the constructor, which sets the field of one form or throws the usage text, and Run then
 * starts the coroutine that matches that field. The coroutines look up the player and the menus
 * themselves when they run, and log a warning and stop if something they need is absent.
 * RegisterAll ties the words to the commands.
 */
#include "Game/Rewards/RewardCommands.h"

#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Rewards/CardOffers.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Rewards/ClaimAllStrategy.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Rewards/CurrencyGrantContents.h"
#include "Game/Rewards/RewardOpeningMenu.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/GameObject.h"
#include "Game/Rewards/RewardCell.h"
#include "Game/Rewards/ShieldMenu.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"
#include "Game/Rewards/PendingRewardPresenter.h"
#include "Game/Base/Text.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"

namespace Game
{
namespace
{
// The preview is tracked by this object name alone: the preview form gives it to the window, and
// both preview and restart search for it.
constexpr const char* kReelPreviewName = "RewardOpeningPreview";
}

OrvanEngine::Enumerator RewardStandingCommand::Run()
{
    return []() -> OrvanEngine::Enumerator {
        const std::shared_ptr<Player> player = OperationModelPlayer();
        if (!player)
        {
            LogWarning(std::string(kLogPrefix) + "no player");
            co_return;
        }
        Log(std::string(kLogPrefix) + "the player holds " + ToText(player->GetCurrency(CurrencyKind::Coins)) + " coins, " +
            ToText(player->GetCurrency(CurrencyKind::Gems)) + " gems, " + ToText(player->GetCurrency(CurrencyKind::Keys)) + " keys, " +
            ToText(player->GetCurrency(CurrencyKind::Souls)) + " souls and " + std::to_string(player->rewards.size()) + " pending");
    }();
}

// Accepts exactly one form and leaves the other fields at their defaults. A wrong word count or an
// unknown word falls through to the last check and throws, so a command that was constructed
// always has something valid to run. "claim gift" without an ID, for example, fails there because
// "gift" is not a one-word form.
ClaimRewardsCommand::ClaimRewardsCommand(const std::vector<std::string>& words)
{
    if (words.size() == 2 && words[0] == "gift" && !words[1].empty())
    {
        m_Gift = words[1];
        return;
    }
    if (words.size() == 2 && words[0] == "shield")
    {
        // A count from the console line: a number, at least 0 (ParseInt32 refuses overflow and junk).
        m_Shield = ConsoleWords::Int(words, 1);
        // Negative counts must be refused because -1 is the field's mark for "not a shield claim";
        // 0 is a valid amount.
        if (m_Shield < 0)
            ThrowArgument(kUsage);
        return;
    }
    if (words.size() == 1 && (words[0] == "preview" || words[0] == "restart"))
    {
        m_Preview = words[0] == "preview";
        m_Restart = !m_Preview;
        return;
    }
    if (words.size() == 1 && (words[0] == "reel" || words[0] == "cards"))
    {
        m_Reel = words[0] == "reel";
        m_Cards = !m_Reel;
        return;
    }
    // The count is tested first, so words[0] is not read when the list is empty.
    if (words.size() != 1 || (words[0] != "all" && words[0] != "chests"))
        ThrowArgument(kUsage);
    // "all" sets no field: Run reaches the claim-all when no other form matches, and this mark
    // then chooses between chests and everything.
    m_Chests = words[0] == "chests";
}

// At most one form is set, so the order of the tests does not change the outcome. Values are
// handed to the lambdas as parameters, not captures: the lambda object is gone once the return
// statement ends, while a coroutine keeps its parameters in its own frame. A capture would dangle
// when the coroutine resumes.
OrvanEngine::Enumerator ClaimRewardsCommand::Run()
{
    if (!m_Gift.empty())
        return [](std::string gift) -> OrvanEngine::Enumerator {
            const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
            if (!manager)
            {
                LogWarning("Claims: no menus");
                co_return;
            }
            manager->OpenMenu(kGiftHost, IdRewardContent::kMenuId, OrvanEngine::String::New(gift));
        }(m_Gift);
    if (m_Shield >= 0)
        return [](int32_t amount) -> OrvanEngine::Enumerator {
            const std::shared_ptr<Player> player = OperationModelPlayer();
            const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
            if (!player || !manager)
            {
                LogWarning("Claims: no player or no menus");
                co_return;
            }
            OrvanEngine::Ref<ShieldMenu::InputParameters> box = OrvanEngine::New<ShieldMenu::InputParameters>();
            if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
            {
                if (!cache->IsSheetLoaded(RewardIcons::kSheet))
                    cache->LoadSheet(RewardIcons::kSheet);
                // The popup's picture is the nested-reward sprite ("chest") of the rewards sheet.
                // With no sprite cache the field is left unset and the popup opens all the same.
                box->Shield = cache->GetLoadedSprite(RewardIcons::kSheet, RewardIcons::kNested);
            }
            box->Amount = amount;
            box->Title = TextUtils::ToUpper(LocalizedText::Get(kShieldTitleKey));
            box->Description = LocalizedText::Get(kShieldTextKey);
            box->MilestoneFloor = player->GetFloorNumber(true);
            manager->OpenMenu(kGiftHost, ShieldMenu::kMenuId, box);
        }(m_Shield);
    if (m_Preview || m_Restart)
        return [](bool restart) -> OrvanEngine::Enumerator {
            // Both forms need the search: restart acts on the window found, and preview refuses to
            // start a second one beside it.
            const OrvanEngine::Ref<OrvanEngine::GameObject> found = OrvanEngine::GameObject::Find(OrvanEngine::String::New(kReelPreviewName));
            const OrvanEngine::Ref<RewardOpeningMenu> shown = found ? found->GetComponent<RewardOpeningMenu>() : nullptr;
            if (restart)
            {
                if (shown)
                    shown->RestartOpening();
                else
                    LogWarning("Claims: no reward opening preview runs");
                co_return;
            }
            if (shown)
            {
                LogWarning("Claims: a reward opening preview runs already");
                co_return;
            }
            // The window is loaded directly and not through the menu manager, so the preview needs
            // neither menus nor a player. For window 18 the path is "Menus/Window18".
            const std::string path = "Menus/Window" + std::to_string(RewardOpeningMenu::kMenuId);
            const OrvanEngine::Ref<OrvanEngine::GameObject> window = ResourceUtil::LoadCopy<OrvanEngine::GameObject>(path);
            const OrvanEngine::Ref<RewardOpeningMenu> menu = window ? window->GetComponent<RewardOpeningMenu>() : nullptr;
            if (!menu)
            {
                LogError("Claims: " + path + " makes no reward opening window");
                // A copy without the menu component is destroyed, so a failed start leaves no
                // stray window behind.
                if (window)
                    OrvanEngine::Object::Destroy(window);
                co_return;
            }
            // Without this name a later restart would not find the window, and a second preview
            // could start beside it.
            window->set_name(OrvanEngine::String::New(kReelPreviewName));
            menu->RunPreview();
        }(m_Restart);
    if (m_Reel)
        return []() -> OrvanEngine::Enumerator {
            const std::shared_ptr<Player> player = OperationModelPlayer();
            const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
            if (!player || !manager || player->rewards.empty())
            {
                LogWarning(std::string("Claims: ") + (player && manager ? "nothing pending to open" : "no player or no menus"));
                co_return;
            }
            OrvanEngine::Ref<RewardOpeningMenu::Input> box = OrvanEngine::New<RewardOpeningMenu::Input>();
            // The last entry is the newest. It is only shared with the window here; nothing in
            // this command takes it off the pending list.
            box->OfferedReward = player->rewards.back();
            manager->OpenMenu(RewardOpeningMenu::kMenuId, 0, box);
        }();
    if (m_Cards)
        return []() -> OrvanEngine::Enumerator {
            const std::shared_ptr<Player> player = OperationModelPlayer();
            const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
            std::shared_ptr<Reward> offer;
            // Walks from the newest entry to the oldest, skips null entries and stops at the first
            // card offer. With pending types 27, 5, 27, 5 it takes the third.
            if (player)
                for (auto it = player->rewards.rbegin(); it != player->rewards.rend() && !offer; ++it)
                    if (*it && (*it)->type == CardOffer::kRewardType)
                        offer = *it;
            if (!player || !manager || !offer)
            {
                LogWarning(std::string("Claims: ") + (player && manager ? "no card offer pending" : "no player or no menus"));
                co_return;
            }
            // An offer that already has cards keeps them, so repeating the command does not draw a
            // new hand.
            if (!offer->modifierChoice || offer->modifierChoice->entries.empty())
            {
                // An offer without a choice record is drawn at level 0; one with an empty record
                // keeps its level.
                const int32_t level = offer->modifierChoice ? offer->modifierChoice->level : 0;
                if (RewardModifierChoiceRef drawn = CardTable::Current().DrawOffer(level))
                {
                    offer->modifierChoice = std::move(drawn);
                    // Saved at once, so the drawn cards are part of the stored offer before the
                    // window shows them. If the draw gives nothing, the offer is unchanged and
                    // nothing is saved.
                    SaveOps::Save(player.get());
                }
            }
            OrvanEngine::Ref<CeremonyInput> box = OrvanEngine::New<CeremonyInput>();
            box->value.Title = TextUtils::ToUpper(LocalizedText::Get(kCardsTitleKey));
            box->value.SingleReward = offer;
            // Nothing has been paid or removed at this point, so the window is told both to grant
            // the reward and to take it off the pending list.
            box->value.GrantRewards = true;
            box->value.TakeFromPending = true;
            manager->OpenMenu(CeremonyMenu::kMenuId, 0, box);
        }();
    return [](bool chests) -> OrvanEngine::Enumerator {
        const std::shared_ptr<Player> player = OperationModelPlayer();
        if (!player)
        {
            LogWarning("Claims: no player");
            co_return;
        }
        // The cast gives both branches a common base type, so the reference binds to the chosen
        // strategy itself and not to a copy.
        ClaimAllStrategy& claims = chests ? static_cast<ClaimAllStrategy&>(PendingRewardClaims::Chests()) : PendingRewardClaims::All();
        claims.Claim(*player);
    }(m_Chests);
}

// Each registration hands over a factory that builds the command from the typed words. Bad claim
// words therefore throw while the command is being built, before Run.
void RewardCommands::RegisterAll()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("claim"), "ClaimRewardsCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<ClaimRewardsCommand>(words); });
    ConsoleCommands::Register(ConsoleCommandAttribute("rewards"), "RewardStandingCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<RewardStandingCommand>(words); });
    RegisterBadgeCommands();
}
} // namespace Game
