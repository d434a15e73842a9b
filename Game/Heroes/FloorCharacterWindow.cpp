/*
 * Shows the name of the character that belongs to the current floor, and lets a HUD button open
 * the window that does so. A tap reaches OpenForCurrentFloor, which looks the character up first
 * and asks the menu manager for the window only if there is one. OpenRoutine then repeats the
 * lookup from the game model, because the request carries no character. Requests to open or close
 * are dropped while the menu manager is busy.
 */
#include "Game/Heroes/FloorCharacterWindow.h"

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
void FloorCharacterWindow::OnAwake()
{
    // A second call would add both listeners again, and one tap would then run its handler twice.
    if (m_Bound)
        return;
    m_Bound = true;
    if (NameButton)
        NameButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &FloorCharacterWindow::LogClick));
    if (CloseControl)
        CloseControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &FloorCharacterWindow::Close));
}

std::string FloorCharacterWindow::CharacterKey(const FloorState& floor)
{
    return floor.get_HasName() ? floor.name : floor.bossKey;
}

const CharacterPrototype* FloorCharacterWindow::FindCharacter(const FloorState* floor)
{
    if (!floor)
        return nullptr;
    const std::string key = CharacterKey(*floor);
    const CharacterPrototypeRegistry* prototypes = ServiceRegistry::get_CharacterPrototypes();
    // A missing registry, an empty key and an unknown key all end as a null pointer, so callers
    // have one failure to test.
    const CharacterPrototypeRef* prototype = prototypes && !key.empty() ? prototypes->Items().TryGet(key) : nullptr;
    return prototype && *prototype ? prototype->get() : nullptr;
}

std::string FloorCharacterWindow::NameText(const CharacterPrototype* character)
{
    if (!character)
        return std::string();
    return MenuHelper::ColorizeIndexed(character->Index, LocalizedText::Get(character->DisplayName), 1.0f);
}

namespace
{
FloorState* CurrentFloor()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_CurrentFloor() : nullptr;
}
} // namespace

OrvanEngine::Enumerator FloorCharacterWindow::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    if (Backdrop)
        Backdrop->FadeTo(0, kFadeSeconds, kBackdropAlpha);
    const FloorState* floor = CurrentFloor();
    const CharacterPrototype* character = FindCharacter(floor);
    const std::string text = NameText(character);
    if (NameLabel)
        NameLabel->set_text(OrvanEngine::String::New(text));
    Log(std::string(kLogPrefix) + (character ? "window 7 names " + character->Id + " as \"" + text + "\"" : std::string("window 7 has no character to name")));
    // Nothing is awaited before this, so the routine ends without waiting for the fade.
    co_return;
}

OrvanEngine::Enumerator FloorCharacterWindow::CloseRoutine(bool immediate)
{
    // An immediate close passes a zero duration instead of kFadeSeconds.
    if (Backdrop)
        Backdrop->FadeTo(0, immediate ? 0.0f : kFadeSeconds, 0.0f);
    co_return;
}

void FloorCharacterWindow::LogClick()
{
    Log(kClickLine);
}

void FloorCharacterWindow::Close()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && !manager->get_IsBusy())
        manager->CloseMenu(true);
}

bool FloorCharacterWindow::OpenForCurrentFloor()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return false;
    const FloorState* floor = CurrentFloor();
    if (!FindCharacter(floor))
    {
        // The quoted key tells a floor without any key from one whose key has no prototype; with
        // no floor at all it is left out.
        Log(std::string(kLogPrefix) + "the floor has no character of its own" + (floor ? " (key \"" + CharacterKey(*floor) + "\")" : std::string()));
        return false;
    }
    manager->OpenMenu(kMenuId);
    return true;
}

void FloorCharacterOpener::Awake()
{
    // Without a button m_Bound stays false, so a later call can still bind.
    if (m_Bound || !Button)
        return;
    m_Bound = true;
    Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &FloorCharacterOpener::Open));
}

void FloorCharacterOpener::Open()
{
    FloorCharacterWindow::OpenForCurrentFloor();
}
} // namespace Game
