/*
 * Shows the offer to revive in a popup window and carries out the answer. Opening reads the forced
 * flag, hooks the host window's button to Revive and refreshes, which picks between tokens and the
 * gem price for the button's text. A press either starts the runner's revive and closes the menu,
 * or opens the shortage popup, whose callback comes back through OnReviveResult; back and close
 * both lead to Decline. Player, hero and floor are read afresh for each refresh and press instead
 * of being stored.
 */
#include "Game/Tutorials/RevivePopupContent.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Tutorials/FloorRoutines.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Time.h"
#include "UILibrary/Controls/Button.h"

namespace Game
{
namespace revive_popup_detail
{
constexpr const char* kLogPrefix = "Revive popup: ";
constexpr const char* kPriceSheet = "Shop";
constexpr const char* kPriceSprite = "currency_2";

// A reading for one call: player and hero are borrowed pointers and either may be null, as may the
// floor.
struct ReviveScene
{
    Player* player = nullptr;
    Character* hero = nullptr;
    std::shared_ptr<FloorState> floor;
};

ReviveScene CurrentReviveScene()
{
    ReviveScene scene;
    IGameModel* model = ServiceRegistry::get_Game();
    if (!model)
        return scene;
    scene.player = model->get_Player();
    if (auto* game = dynamic_cast<GameModel*>(model))
        scene.floor = game->currentFloor;
    // The index is checked first, so a bad one leaves the hero null: with two characters 0 and 1
    // pass, -1 and 2 do not.
    if (scene.player && scene.player->activeCharacterIndex >= 0 && scene.player->activeCharacterIndex < static_cast<int32_t>(scene.player->characters.size()))
        scene.hero = scene.player->get_ActiveCharacter();
    return scene;
}

// No hero counts as no tokens, which sends the popup to the gem price.
int32_t TokensOf(const Character* hero) { return hero ? CharacterOps::GetValue(*hero, TutorialRoutines::kReviveTokenCounter) : 0; }
} // namespace revive_popup_detail

ContentPopupMenu* RevivePopupContent::Host() const { return dynamic_cast<ContentPopupMenu*>(Opener.Get()); }

void RevivePopupContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Cleared first because an opening without parameters must not inherit the flag of an earlier
    // one.
    m_Forced = false;
    if (parameters)
    {
        auto* given = dynamic_cast<InputParameters*>(parameters.Get());
        if (!given)
            ThrowInvalidCast("Specified cast is not valid.");
        m_Forced = given->Forced;
    }
    Bind(true);
    Refresh();
}

void RevivePopupContent::OnClosed() { Bind(false); }

void RevivePopupContent::Bind(bool on)
{
    ContentPopupMenu* host = Host();
    // The bound flag keeps a single listener if binding is asked for twice; a second would run
    // Revive twice for one click. Without a host or button the flag stays as it was.
    if (!host || !host->ActionButton || on == m_Bound)
        return;
    const OrvanEngine::ScriptAction<> action(OrvanEngine::RefTo(this), &RevivePopupContent::Revive);
    if (on)
        host->ActionButton->get_onClick()->AddListener(action);
    else
        host->ActionButton->get_onClick()->RemoveListener(action);
    m_Bound = on;
}

void RevivePopupContent::OnRefresh()
{
    using namespace revive_popup_detail;
    const ReviveScene scene = CurrentReviveScene();
    PopupContentDefinition definition;
    definition.TitleKey = kTitleKey;
    definition.BodyKey = kBodyKey;
    definition.HidesCloseControl = m_Forced;
    OrvanEngine::Ref<OrvanEngine::Sprite> sprite;
    const int32_t tokens = TokensOf(scene.hero);
    if (tokens <= 0)
    {
        // Without a floor there is no ledger to price from, so the base price is shown.
        m_ButtonText = MenuHelper::FormatNumber(scene.floor ? TutorialRoutines::RevivePrice(TutorialRoutines::ReviveLedgerFor(scene.floor)) : TutorialRoutines::kRevivePriceBase);
        if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
            sprite = cache->GetLoadedSprite(kPriceSheet, kPriceSprite);
    }
    else
        m_ButtonText = ToUpperInvariant(LocalizedText::Get(kTokensKey, TextContext().Set("count", std::to_string(tokens))));
    if (ContentPopupMenu* host = Host())
        host->SetContent(definition, true, nullptr, m_ButtonText, sprite, std::string());
    Log(std::string(kLogPrefix) + (tokens <= 0 ? "the revive costs " + m_ButtonText + " gems" : "the revive takes one of " + std::to_string(tokens) + " tokens") +
        (m_Forced ? ", forced" : "") + ", shown at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}

bool RevivePopupContent::Decline()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // While the menus are busy the press is swallowed: true is returned but nothing closes or
    // restarts.
    if (!manager || manager->get_IsBusy())
        return true;
    Log(std::string(revive_popup_detail::kLogPrefix) + "declined" + (m_Forced ? "" : "; the floor restarts"));
    manager->CloseMenu(true);
    if (!m_Forced)
        if (TutorialRunner* runner = TutorialRunner::Current())
            runner->StartFloorRestart();
    return true;
}

void RevivePopupContent::Revive()
{
    using namespace revive_popup_detail;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    const ReviveScene scene = CurrentReviveScene();
    // Checked only when no token can pay and both player and floor are known. A balance equal to
    // the price is enough: at a price of 50, 50 gems go on and 49 open the shortage popup.
    if (TokensOf(scene.hero) <= 0 && scene.player && scene.floor &&
        TutorialRoutines::RevivePrice(TutorialRoutines::ReviveLedgerFor(scene.floor)) > scene.player->GetCurrency(static_cast<CurrencyKind>(TutorialRoutines::kReviveCurrency)))
    {
        // Short of gems: the shortage popup offers them, and reports back how it went.
        Log(std::string(kLogPrefix) + "not enough gems; the shortage popup opens");
        auto parameters = OrvanEngine::New<ContentPopupMenu::InputParameters>();
        parameters->Kind = TutorialRoutines::kReviveCurrency;
        // The callback runs later, so it keeps a Ref and tests it rather than capturing a bare
        // this.
        const OrvanEngine::Ref<RevivePopupContent> self = OrvanEngine::RefTo(this);
        parameters->Callback = [self]() {
            if (self)
                self->OnReviveResult(0);
        };
        manager->OpenMenu(TutorialRoutines::kRevivePopupWindow, TutorialRoutines::kReviveShortContent, parameters, true, true, 0);
        return;
    }
    Log(std::string(kLogPrefix) + "revive");
    if (TutorialRunner* runner = TutorialRunner::Current())
        runner->StartRevive(0, TutorialRoutines::kReviveStrength);
    manager->CloseMenu(true);
}

void RevivePopupContent::OnReviveResult(int32_t code)
{
    // Code 4 starts the revive with 1 as its first argument, where the button passes 0.
    if (code == 4)
    {
        if (TutorialRunner* runner = TutorialRunner::Current())
            runner->StartRevive(1, TutorialRoutines::kReviveStrength);
        return;
    }
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        manager->OpenMenuWhenFree(TutorialRoutines::kRevivePopupWindow, TutorialRoutines::kRevivePopupContent, nullptr);
}
} // namespace Game
