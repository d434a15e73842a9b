/*
 * Fills the console's word table. Each registration pairs a typed word with an operation name and
 * a factory that builds a new operation from the words typed after it. A few operations are
 * registered here directly; the rest of the function hands over to the other parts, which register
 * their own words. A factory only builds the operation and returns it, so a word that cannot be
 * read fails while the object is being made, before there is anything to run.
 */
#include "Game/Gameplay/Operations/OperationCommands.h"

#include "Game/AppServices/ServicesCommands.h"
#include "Game/Online/NotificationCommands.h"
#include "Game/Online/PurchaseService.h"
#include "Game/Online/RewardedVideoService.h"
#include "Game/Gameplay/Ai/FightCommands.h"
#include "Game/Bootstrap/RatingPrompt.h"
#include "Game/Menus/MenuCommands.h"
#include "Game/Heroes/HeroScriptClasses.h"
#include "Game/Screens/Social/SocialScriptClasses.h"

#include "Game/Gameplay/Combat/CombatCommands.h"
#include "Game/Gameplay/Floors/FloorCommands.h"
#include "Game/Gameplay/Mode/ModeCommands.h"
#include "Game/Gameplay/Operations/AscensionOps.h"
#include "Game/Gameplay/Effects/FloorEffects.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/MissionOps.h"
#include "Game/Gameplay/Operations/PromotionOps.h"
#include "Game/Gameplay/Operations/RestartCommand.h"
#include "Game/Gameplay/Operations/SettingsOps.h"
#include "Game/Gameplay/Operations/SpawnCommand.h"
#include "Game/Gameplay/Operations/StartupConsole.h"
#include "Game/Gameplay/Player/CollectionCatalogue.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Menus/TutorialMessages/TutorialAutoPlayer.h"
#include "Game/Presentation/PresentationCommands.h"
#include "Game/Screens/Cheats/CheatMenuButton.h"
#include "Game/Screens/Settings/SoundSetting.h"
#include "Game/Rewards/RewardCommands.h"
#include "Game/Shop/ShopCommands.h"
#include "Game/Hud/MainScreen/FloorCompletionSequence.h"
#include "Game/Hud/MainScreen/HeaderMenu.h"
#include "Game/Hud/MainScreen/ResultNotice.h"

namespace Game
{
void OperationCommands::RegisterAll()
{
    // The flag lives as long as the process, so a second call adds no word twice. It is a plain
    // bool without a lock, so calls must not come from two threads at once.
    static bool registered = false;
    if (registered)
        return;
    // Set before the first registration: a call made from inside one of the parts below returns at
    // once instead of starting over. It also means that a registration that throws is not tried
    // again by a later call.
    registered = true;
    ConsoleCommands::Register(ConsoleCommandAttribute("gain"), "AddCurrencyOperation",
                              [](const std::vector<std::string>& words) { return std::make_shared<AddCurrencyOperation>(words); });
    ConsoleCommands::Register(ConsoleCommandAttribute("vendor"), "GrantProductOp",
                              [](const std::vector<std::string>& words) { return std::make_shared<GrantProductOp>(words); });
    ConsoleCommands::Register(ConsoleCommandAttribute("spawn"), "SpawnCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<SpawnCommand>(words); });
    // "ascension [start floor]": the player starts again, from its own start floor unless one is typed.
    ConsoleCommands::Register(ConsoleCommandAttribute("ascension"), "AscendOperation",
                              [](const std::vector<std::string>& words) { return std::make_shared<AscendOperation>(words); });
    // "debug N": the cheat screen's toggle of a debug switch. A line of it the program
    // starts with runs before the game's parts are built, which read the switches.
    ConsoleCommands::Register(ConsoleCommandAttribute(StartupConsole::kDebugSwitchWord), "ToggleDebugSwitchOp", [](const std::vector<std::string>& words) {
        // The words leave out the command itself: for "debug 3" index 0 holds "3". With "debug"
        // alone, At throws the index error and no operation is made.
        const int32_t n = SettingsOps::DebugSwitchNumber(ConsoleWords::At(words, 0));
        return std::make_shared<ToggleDebugSwitchOp>(n);
    });
    // From here on each part registers its own words under the same once-only flag. A new part
    // with console words needs its call added to this list.
    FloorCommands::RegisterAll();
    CombatCommands::RegisterAll();
    FightCommands::RegisterAll();
    RewardCommands::RegisterAll();
    FloorEffects::RegisterConsoleWord();
    ModeCommands::RegisterAll();
    CollectionCatalogue::RegisterConsoleWord();
    Ui::RatingPrompt::RegisterConsoleWord();
    MenuCommands::RegisterAll();
    RestartCommand::RegisterConsoleWord();
    SoundSetting::RegisterConsoleWord();
    CheatMenuButton::RegisterConsoleWord();
    TutorialAutoPlayer::RegisterConsoleWord();
    HeroCommands::RegisterAll();
    ShopCommands::RegisterAll();
    ResultNotice::RegisterConsoleWord();
    HeaderMenu::RegisterConsoleWord();
    FloorCompletionSequence::RegisterConsoleWord();
    SocialCommands::RegisterAll();
    PresentationCommands::RegisterAll();
    MissionOps::RegisterCommand();
    PromotionOps::RegisterCommand();
    App::ServicesCommands::RegisterAll();
    Online::StoreMessageReceiver::RegisterConsoleWord();
    Online::AdMediationReceiver::RegisterConsoleWord();
    Online::NotificationCommands::RegisterAll();
}
} // namespace Game
