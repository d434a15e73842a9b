/*
 * Turns the player's level and experience into the two upper-cased texts of the level content.
 * Refresh, run at each opening, reads the model and the balance, ProgressOf bounds the figures and
 * AmountText prints them. Without a player the texts are still filled, as level 1 with 0 of 0.
 * Nothing here listens for changes, so an open content keeps its figures until Refresh runs again.
 */
#include "Game/Hud/MainScreen/PlayerLevelContent.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
PlayerLevelContent::Progress PlayerLevelContent::ProgressOf(double experience, double price)
{
    Progress progress;
    // Tested before the clamp below, whose upper bound must not be negative. With a price of
    // 120.5, experience 80.9 gives 80 of 120 and 300 gives 120 of 120.
    if (!std::isfinite(price) || price <= 0)
        return progress;
    progress.needed = std::floor(price);
    progress.within = std::isfinite(experience) ? std::clamp(std::floor(experience), 0.0, progress.needed) : 0.0;
    return progress;
}

std::string PlayerLevelContent::AmountText(double amount)
{
    if (!std::isfinite(amount))
        return "0";
    // Beyond 2^53 a double holds only whole numbers; the cast needs the range.
    const double whole = std::floor(amount);
    // 9.0e15 lies just under 2^53, so whatever passes fits int64_t exactly; a cast out of range
    // would be undefined. 1234.9 gives "1234" and -0.5 gives "-1".
    if (whole > 9.0e15 || whole < -9.0e15)
        return amount > 0 ? "9000000000000000" : "-9000000000000000";
    return std::to_string(static_cast<int64_t>(whole));
}

void PlayerLevelContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&) { Refresh(); }

void PlayerLevelContent::Refresh()
{
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    const int32_t level = player ? player->level : 1;
    double experience = 0;
    if (player)
        if (const double* xp = player->GetCurrencyTable(true).TryGet(EnumText(CurrencyOps::kExperience)))
            experience = *xp;
    const Progress progress = ProgressOf(experience, player ? Core::ServiceRegistry::get_Balance().GetExponentialValue(level) : 0.0);
    if (LevelText)
        LevelText->set_text(OrvanEngine::String::New(
            ToUpperInvariant(MenuHelper::Replace(LocalizedText::Get(kLevelKey), "$level$", std::to_string(level)))));
    if (ExperienceText)
    {
        // Placeholders are filled before the upper-casing, which would turn "$within$" into
        // "$WITHIN$".
        std::string text = MenuHelper::Replace(LocalizedText::Get(kExperienceKey), "$within$", AmountText(progress.within));
        ExperienceText->set_text(OrvanEngine::String::New(ToUpperInvariant(MenuHelper::Replace(text, "$needed$", AmountText(progress.needed)))));
    }
}

void PlayerLevelContent::Show()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && !manager->get_IsBusy())
        manager->OpenMenu(kWindowId, kMenuId);
}
} // namespace Game
