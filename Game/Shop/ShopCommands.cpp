/*
 * Turns the words of the shop console command into one of three actions: shifting the game's
 * clock, opening the offers screen or opening the tab screen. Parse checks the words and fills a
 * Parsed record, and the command's Run acts on it, trying the clock first, then the offers, then
 * the tabs. RegisterAll ties the word to a factory that makes a new command from each call's
 * words.
 */
#include "Game/Shop/ShopCommands.h"

#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "Game/Shop/BundleOfferMenu.h"
#include "Game/Shop/EventCatalogRules.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
class ShopCommand final : public IGameOperation
{
public:
    // Parsing happens here, so wrong words throw while the command is being made and Run never
    // starts.
    explicit ShopCommand(const std::vector<std::string>& words) : m_Parsed(ShopCommands::Parse(words)) {}

    OrvanEngine::Enumerator Run() override
    {
        if (m_Parsed.ClockAt)
        {
            // The shift is taken from the device's time without the shift before.
            App::ServerClock& clock = App::ServiceRegistry::Clock();
            // With the device time reading 1500 under an offset of 500, the unshifted time is
            // 1000, so a request for 4000 sets the offset to 3000.
            clock.Offset = *m_Parsed.ClockAt - (clock.GetDeviceUnixTime() - clock.Offset);
            Log("Shop: the clock reads " + std::to_string(clock.GetDeviceUnixTime()) + ", shifted by " + std::to_string(clock.Offset) + " s");
            co_return;
        }
        const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
        if (!manager)
            ThrowInvalidOperation("Shop: there is no menu manager yet");
        if (m_Parsed.Offers)
        {
            manager->OpenMenu(BundleOfferMenu::kWindow, BundleOfferMenu::kMenuId);
            co_return;
        }
        auto parameters = OrvanEngine::New<AugmentTabMenu::InputParameters>();
        parameters->OverrideOpenTabIndex = m_Parsed.MainTab;
        parameters->OverrideSubTabIndex = m_Parsed.SubTab;
        manager->OpenMenu(AugmentTabMenu::kMenuId, 0, parameters);
        co_return;
    }

private:
    ShopCommands::Parsed m_Parsed;
};
} // namespace

ShopCommands::Parsed ShopCommands::Parse(const std::vector<std::string>& words)
{
    const std::string& verb = ConsoleWords::At(words, 0);
    if (verb == "offers" && words.size() == 1)
    {
        Parsed offers;
        offers.Offers = true;
        return offers;
    }
    if (verb == "clock" && words.size() == 2)
    {
        // Console words are outside input: a time the countdowns cannot add to is refused.
        int64_t at = 0;
        if (!TryParseInt64(words[1], at) || at < 0 || at > EventCatalogRules::kMaxTime)
            ThrowArgument("Shop: the clock takes Unix seconds from 0 to " + std::to_string(EventCatalogRules::kMaxTime) + ", not " + words[1]);
        Parsed clock;
        clock.ClockAt = at;
        return clock;
    }
    // An offers or clock call with the wrong number of words ends here as well, so it gets the
    // usage error.
    if (verb != "open" || words.size() > 3)
        ThrowArgument(kUsage + verb);
    // The words open 2 1 give MainTab 2 and SubTab 1, while open alone leaves both tabs empty.
    Parsed parsed;
    if (words.size() > 1)
        parsed.MainTab = ConsoleWords::Int(words, 1);
    if (words.size() > 2)
        parsed.SubTab = ConsoleWords::Int(words, 2);
    return parsed;
}

void ShopCommands::RegisterAll()
{
    ConsoleCommands::Register(ConsoleCommandAttribute(kWord), "ShopCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<ShopCommand>(words); });
}
} // namespace Game
