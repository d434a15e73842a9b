#include "Game/Hud/MainScreen/PlayerLevelContent.h"

#include <cmath>

#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Progress/LevelTables.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
PlayerLevelContent::Progress PlayerLevelContent::ProgressOf(const LevelThresholdTable& table, int32_t level, double experience)
{
    return Progress{table.GetExcess(level, experience), table.GetSpan(level, level + 1)};
}

std::string PlayerLevelContent::AmountText(double amount)
{
    if (!std::isfinite(amount))
        return "0";
    // Beyond 2^53 a double holds only whole numbers; the cast needs the range.
    const double whole = std::floor(amount);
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
    Progress progress;
    if (const auto* table = ServiceRegistry::GetObjectAs<LevelThresholdTable>(GameService::LevelData))
        progress = ProgressOf(*table, level, experience);
    if (LevelText)
        LevelText->set_text(OrvanEngine::String::New(
            ToUpperInvariant(MenuHelper::Replace(LocalizedText::Get(kLevelKey), "$level$", std::to_string(level)))));
    if (ExperienceText)
    {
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
