/*
 * Puts the rating question on screen and turns each way of leaving it into one recorded answer.
 * OnOpened fills the texts and draws an icon, and OnOpenRoutine then refreshes the window and
 * starts the glow. The three buttons, the back key and the close control end in Answer, which
 * hands the result to the rating prompt, saves the player and closes the menu, in that order. Rate
 * opens the store page before it goes there.
 */
#include "Game/Screens/Settings/RatingMenu.h"

#include <cstdio>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/RatingPrompt.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Settings/LinkHandler.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
void RatingSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

// One helper for the three buttons: the member pointer selects the handler, and a button the
// prefab does not carry is skipped.
void RatingListen(const OrvanEngine::Ref<OrvanEngine::UI::Button>& button, RatingMenu* menu, void (RatingMenu::*action)())
{
    if (button)
        button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(menu), action));
}
} // namespace

void RatingMenu::OnAwake()
{
    RatingListen(RateButton, this, &RatingMenu::OnRateClicked);
    RatingListen(LaterButton, this, &RatingMenu::OnLaterClicked);
    RatingListen(NeverButton, this, &RatingMenu::OnNeverClicked);
}

void RatingMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    RatingSetText(TitleLabel, ToUpperInvariant(LocalizedText::Get(kTitleKey)));
    RatingSetText(MessageLabel, LocalizedText::Get(kMessageKey));
    Log("Rating: the rating window is open");
    ShowPickedIcon();
}

void RatingMenu::ShowPickedIcon()
{
    if (!Icon || !IconPicker)
        return;
    // A pick that is no sprite (none, or another kind of object) keeps the icon the prefab shows.
    const OrvanEngine::Ref<OrvanEngine::Object> picked = IconPicker->Pick();
    // The cast also covers an empty pick, so one check below handles both cases.
    const OrvanEngine::Ref<OrvanEngine::Sprite> sprite = picked.As<OrvanEngine::Sprite>();
    if (!sprite)
        return;
    Icon->set_sprite(sprite);
    char draw[24];
    // Read after Pick, so the log shows the draw that belongs to this icon.
    std::snprintf(draw, sizeof draw, "%.4f", static_cast<double>(IconPicker->get_LastDraw()));
    Log("Rating: the icon is " + sprite->get_name()->ToUTF8() + " (draw " + draw + ")");
}

void RatingMenu::PlayGlow()
{
    // Played once the content is shown: an inactive object runs no routine.
    if (!IconGlow || !get_isActiveAndEnabled())
        return;
    const float start = OrvanEngine::Time::get_realtimeSinceStartup();
    // The callback is set before Play, so it is in place when the pulse starts. It captures only
    // the start time, by value, and so does not depend on the menu still existing.
    IconGlow->set_Completed([start](GraphicFlash&) {
        char line[96];
        std::snprintf(line, sizeof line, "Rating: the icon's glow is over, %.3f s after it was played",
                      static_cast<double>(OrvanEngine::Time::get_realtimeSinceStartup() - start));
        Log(line);
    });
    IconGlow->Play(1, 1, 0, 0.4f, 0.2f);
}

OrvanEngine::Enumerator RatingMenu::OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    // The menu is passed as a parameter, not captured: a coroutine copies its parameters into its
    // frame, while captures would vanish with the temporary lambda. The reference also keeps the
    // menu alive until the routine ends.
    return [](OrvanEngine::Ref<RatingMenu> self) -> OrvanEngine::Enumerator {
        self->Refresh();
        self->PlayGlow();
        co_return;
    }(OrvanEngine::RefTo(this));
}

void RatingMenu::OnRefresh()
{
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
        window->SetTitle(std::string(), std::string(), std::string());
}

// The busy check comes before any effect, so a refused answer leaves no record and no save and can
// be given again. Without a prompt, a player or a manager only the step that needs it is skipped,
// and the result is still true.
bool RatingMenu::Answer(int32_t result)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && manager->get_IsBusy())
        return false;
    if (Ui::RatingPrompt* prompt = Ui::ServiceRegistry::get_RatingPrompt())
        prompt->OnResult(result);
    // The answer outlives a crash: "never" must not ask again after a restart.
    if (IGameModel* model = ServiceRegistry::get_Game(); model && model->get_Player())
        SaveOps::Save(model->get_Player());
    if (manager)
        manager->CloseMenu(true);
    return true;
}

bool RatingMenu::Later() { return Answer(Ui::RatingPrompt::kResultLater); }
bool RatingMenu::Never() { return Answer(Ui::RatingPrompt::kResultNever); }

bool RatingMenu::Rate()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // Answer makes the same check, but only after the store page would have opened; checking here
    // keeps a refused press from opening it.
    if (manager && manager->get_IsBusy())
        return false;
    // The store page before the answer is recorded; only a web address is opened.
    LinkHandler::Follow(Core::ServiceRegistry::get_Balance().LinkText7);
    return Answer(Ui::RatingPrompt::kResultRate);
}
} // namespace Game
