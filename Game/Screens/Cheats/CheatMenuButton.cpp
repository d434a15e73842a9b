/*
 * Draws the debug button, counts its presses and registers the console word, two ways that meet in
 * OpenCheatMenu. Each GUI pass draws the button and passes a click to Press, which calls
 * OpenCheatMenu on the second counted press; the bare word calls it at once. The word's other
 * forms skip the menu and go to CheatMenu::ApplyProfileNamed or to CheatRecipes.
 * AppSettings::CheatMenuEnabled is read at each draw, press and opening, so changing it takes
 * effect without making the button again.
 */
#include "Game/Screens/Cheats/CheatMenuButton.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Cheats/CheatMenu.h"
#include "Game/Screens/Cheats/CheatRecipes.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Screen.h"

namespace Game
{
namespace
{
void CheatWordOpen() { CheatMenuButton::OpenCheatMenu(); }

void CheatWordProfile(std::string name)
{
    // One warning covers every refusal: an unknown name, no free player, or a recipe that could
    // not be applied.
    if (!CheatMenu::ApplyProfileNamed(name))
        LogWarning("Cheats: profile " + name + " was not applied");
}

void CheatWordMore(int32_t kind)
{
    // The false lets this run during a tutorial, though not while a menu moves; without a free
    // player nothing is granted or logged.
    if (Player* player = CheatMenu::FreePlayer(false))
        CheatRecipes::MoreOf(*player, kind);
}

void CheatWordOnce()
{
    // The log line means that the key was already claimed; when no player is free, nothing is
    // logged.
    if (Player* player = CheatMenu::FreePlayer(false))
        if (!CheatRecipes::GrantOnce(*player))
            Log("Cheats: the one-time grant was given before");
}

using CheatOpenOp = ImmediateOperation<&CheatWordOpen>;
using CheatProfileOp = ImmediateOperation<&CheatWordProfile, std::string>;
using CheatMoreOp = ImmediateOperation<&CheatWordMore, int32_t>;
using CheatOnceOp = ImmediateOperation<&CheatWordOnce>;

constexpr const char* kCheatUsage = "cheats [profile NAME | more 2|4 | once]";
} // namespace

// The search is by name and then by component, so a child of that name without the component does
// not count and a new object is made. With a null parent there is nowhere to search, and each call
// makes another button.
OrvanEngine::Ref<CheatMenuButton> CheatMenuButton::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    if (parent)
        if (const OrvanEngine::Ref<OrvanEngine::Transform> existing = parent->Find(kObjectName))
            if (OrvanEngine::Ref<CheatMenuButton> button = existing->GetComponent<CheatMenuButton>())
                return button;
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(kObjectName);
    if (parent)
        go->get_transform()->SetParent(parent, false);
    Log("Cheats: the debug button is made");
    return go->AddComponent<CheatMenuButton>();
}

// At 2208 by 1242 the scale is 1, giving x = 2208 - 20 - 200 = 1988, y = 20 and a size of 200 by
// 80; at half that height each length halves. On a screen narrower than the button the width is
// cut to the screen's and x is held at 0.
OrvanEngine::Rect CheatMenuButton::ButtonRect(int32_t screenWidth, int32_t screenHeight)
{
    const float s = static_cast<float>(screenHeight) / kReferenceHeight;
    const float w = std::min(200.0f * s, static_cast<float>(screenWidth));
    return OrvanEngine::Rect(std::max(0.0f, static_cast<float>(screenWidth) - 20.0f * s - w), 20.0f * s, w, 80.0f * s);
}

// The guards are repeated here because the console word calls this without passing through Press.
// True means that the manager was asked to open the window.
bool CheatMenuButton::OpenCheatMenu()
{
    if (!AppSettings::CheatMenuEnabled)
        return false;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return false;
    if (TutorialRunner* runner = TutorialRunner::Current(); runner && runner->get_IsRunning())
        return false;
    Log("Cheats: opening the menu");
    manager->OpenMenu(kWindow, CheatMenu::kContentId, nullptr, false, true, 0.0f);
    return true;
}

void CheatMenuButton::Press()
{
    if (!AppSettings::CheatMenuEnabled)
        return;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if ((manager && manager->get_IsBusy()))
        return;
    if (TutorialRunner* runner = TutorialRunner::Current(); runner && runner->get_IsRunning())
        return;
    // Counted after the guards, so a press made while a menu moves or a tutorial runs does not
    // become the first of a pair.
    if (++m_Presses < 2)
        return;
    // Cleared before the opening is tried: if OpenCheatMenu refuses, two new presses are needed.
    m_Presses = 0;
    OpenCheatMenu();
}

void CheatMenuButton::OnGUI()
{
    if (!AppSettings::CheatMenuEnabled)
        return;
    // The style is made on the first draw and kept; without a skin a plain one serves.
    if (!m_Style)
    {
        const OrvanEngine::Ref<OrvanEngine::GUISkin> skin = OrvanEngine::GUI::get_skin();
        const OrvanEngine::Ref<OrvanEngine::GUIStyle> button = skin ? skin->get_button() : nullptr;
        // A copy: the skin's style is every GUI user's.
        m_Style = button ? OrvanEngine::New<OrvanEngine::GUIStyle>(*button) : OrvanEngine::New<OrvanEngine::GUIStyle>();
    }
    const OrvanEngine::Rect rect = ButtonRect(OrvanEngine::Screen::get_width(), OrvanEngine::Screen::get_height());
    // Set at each draw because the screen may change size: a height of 80 gives 36, and a tiny
    // screen still gets at least 1.
    m_Style->set_fontSize(std::max(1, static_cast<int32_t>(rect.height * 0.45f)));
    if (OrvanEngine::GUI::Button(rect, kLabel, m_Style))
        Press();
}

void CheatMenuButton::RegisterConsoleWord()
{
    // The words here are those after "cheats". The function just chooses the operation; the checks
    // for a moving menu or a tutorial stand in the functions that the operations wrap.
    ConsoleCommands::Register(ConsoleCommandAttribute("cheats"), "CheatMenuCommand", [](const std::vector<std::string>& words) -> GameOperationRef {
        if (words.empty())
            return std::make_shared<CheatOpenOp>();
        const std::string& verb = words[0];
        if (verb == "profile" && words.size() == 2)
            return std::make_shared<CheatProfileOp>(words[1]);
        if (verb == "more" && words.size() == 2)
        {
            // Checked here because MoreOf itself would take any defined kind that the player
            // holds.
            const int32_t kind = ConsoleWords::Int(words, 1);
            if (kind != 2 && kind != 4)
                ThrowArgument(kCheatUsage);
            return std::make_shared<CheatMoreOp>(kind);
        }
        if (verb == "once" && words.size() == 1)
            return std::make_shared<CheatOnceOp>();
        // Reached by an unknown verb and by a known one with the wrong number of words, such as
        // "profile" alone.
        ThrowArgument(kCheatUsage);
    });
}
} // namespace Game
