/*
 * Runs the popup that offers one ability to the active hero, from the tap that opens it to the
 * saved swap. OpenFor packs the ability id and the touched element into parameters, OnOpened
 * unpacks them, fills the host window and hooks its button, and OnRefresh moves the pointer under
 * the touched element. A press reaches OnConfirm, which hands an AbilityEquipOperation to the
 * coroutine service and closes the window, so the hero is changed by the operation and not by the
 * popup. OnClosed unhooks the button again.
 */
#include "Game/Heroes/AbilityEquipPopup.h"

#include <string>
#include <utility>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/SpriteRef.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Heroes/SkillListMenu.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "UILibrary/Controls/Button.h"

namespace Game
{
namespace
{
constexpr const char* kIconSheet = "HudSheet";
constexpr const char* kButtonKey = "abilities.equip.button";

// Null when the table is not there or lacks the ability, which OnOpened and OnConfirm use as the
// test for an ability that can be offered. The pointer leads into the table's own entry, so it is
// for use at once and not for keeping.
const SkillDefinition* EquipDefinition(int32_t ability)
{
    const std::shared_ptr<SkillTable>& table = TuningConfig::Definitions();
    if (!table || !table->ContainsKey(static_cast<SkillKind>(ability)))
        return nullptr;
    return &table->Get(static_cast<SkillKind>(ability));
}

std::string EquipName(int32_t ability)
{
    const SkillDefinition* definition = EquipDefinition(ability);
    return definition ? TextUtils::ToUpper(LocalizedText::Get(definition->Text1)) : std::to_string(ability);
}

// The menu camera for an element: none on an overlay canvas, whose world is the screen's pixels.
OrvanEngine::Ref<OrvanEngine::Camera> MenuCameraFor(const OrvanEngine::Ref<OrvanEngine::Transform>& element)
{
    const OrvanEngine::Ref<OrvanEngine::Canvas> canvas = element ? element->GetComponentInParent<OrvanEngine::Canvas>() : nullptr;
    // The render mode is read from the root canvas, so an element on a nested canvas gets its
    // answer from the outermost one.
    if (!canvas || canvas->get_rootCanvas()->get_renderMode() == OrvanEngine::RenderMode::ScreenSpaceOverlay)
        return nullptr;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    return manager ? manager->get_UiCamera() : nullptr;
}

// Borrows the player and copies the ability id, so it needs the player alive until it has run but
// nothing of the popup that made it.
class AbilityEquipOperation final : public IGameOperation
{
public:
    AbilityEquipOperation(Player* player, int32_t ability) : m_Player(player), m_Ability(ability) {}

    OrvanEngine::Enumerator Run() override
    {
        // The hero is the one active when the request runs, not when it was made.
        Player& player = Deref(m_Player);
        Character& hero = Deref(player.get_ActiveCharacter());
        int32_t partner = 0;
        // Finds the other half of the ability's pair: with a pair (3, 4), ability 4 gets partner 3
        // and ability 3 gets partner 4. An ability in no pair keeps partner 0.
        for (const auto& [first, second] : SkillListMenu::AbilityPairs())
            if (first == m_Ability || second == m_Ability)
                partner = first == m_Ability ? second : first;
        // Asked before the swap, while the hero still holds the old ability. Below zero means the
        // ability is equipped already and nothing is changed or saved, zero means no ability gives
        // way, and any other value is the id of the one that does.
        const int32_t replaced = SkillListMenu::ReplacedBy(hero, m_Ability, partner);
        if (replaced < 0)
            Log(std::string(AbilityEquipPopup::kLogPrefix) + EquipName(m_Ability) + " is in use already");
        else
        {
            Log(std::string(AbilityEquipPopup::kLogPrefix) + EquipName(m_Ability) + " in place of " + (replaced ? EquipName(replaced) : std::string("nothing")));
            SkillListMenu::EquipInPlaceOf(hero, m_Ability, partner);
            SaveOps::Save(&player);
        }
        // Nothing is awaited above, so the check, the swap and the save pass in a single step of
        // the routine.
        co_return;
    }

private:
    Player* m_Player;
    int32_t m_Ability;
};
} // namespace

GameOperationRef AbilityEquipPopup::EquipRequest(Player* player, int32_t ability) { return std::make_shared<AbilityEquipOperation>(player, ability); }

void AbilityEquipPopup::OpenFor(int32_t ability, const OrvanEngine::Ref<OrvanEngine::GameObject>& touched)
{
    const OrvanEngine::Ref<AbilityEquipPopup::InputParameters> parameters = OrvanEngine::New<AbilityEquipPopup::InputParameters>();
    parameters->AbilityId = ability;
    parameters->Touched = touched;
    const OrvanEngine::Ref<ContentPopupMenu::InputParameters> window = OrvanEngine::New<ContentPopupMenu::InputParameters>();
    window->MenuContentParams = parameters;
    Deref(Ui::ServiceRegistry::get_MenuManager().Get()).OpenMenu(kWindowId, kMenuId, window);
}

ContentPopupMenu* AbilityEquipPopup::Host() const { return dynamic_cast<ContentPopupMenu*>(Opener.Get()); }

void AbilityEquipPopup::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Opened without an ability (the menu check does): nothing is offered and the button stays dead.
    auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
    // Missing parameters are accepted, but parameters of another type are an error rather than an
    // empty offer.
    if (parameters && !boxed)
        ThrowInvalidCast("Specified cast is not valid.");
    m_AbilityId = boxed ? boxed->AbilityId : 0;
    m_Touched = boxed ? boxed->Touched : nullptr;
    if (!m_Touched)
    {
        const Ui::InputController* input = Ui::ServiceRegistry::get_Input();
        const OrvanEngine::Ref<OrvanEngine::RectTransform> touched = input ? input->GetUiObjectUnderPointer() : nullptr;
        m_Touched = touched ? touched->get_gameObject() : nullptr;
    }
    if (ContentPopupMenu* host = Host())
    {
        PopupContentDefinition definition;
        definition.ButtonLabelKey = kButtonKey;
        const SkillDefinition* ability = EquipDefinition(m_AbilityId);
        if (ability)
        {
            definition.TitleKey = ability->Text1;
            definition.BodyKey = ability->Text2;
            if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache(); cache && !cache->IsSheetLoaded(kIconSheet))
                cache->LoadSheet(kIconSheet);
            definition.Icon = SpriteRef(kIconSheet, ability->Text4);
        }
        // The body is the ability's own description with the hero's values in it.
        std::string body;
        if (ability)
        {
            RunestoneCellData basic;
            basic.AbilityId = m_AbilityId;
            IGameModel* game = ServiceRegistry::get_Game();
            Player* player = game ? game->get_Player() : nullptr;
            body = SkillListMenu::DescriptionFor(basic, player ? SkillListMenu::HeroOf(*player) : nullptr);
        }
        // An ability the table lacks is offered by nothing: its button stays dead.
        host->SetContent(definition, ability != nullptr, nullptr, std::string(), nullptr, body);
    }
    Bind(true);
    Log(std::string(kLogPrefix) + "offers " + EquipName(m_AbilityId));
    Refresh();
}

void AbilityEquipPopup::OnRefresh()
{
    // Opened without an ability (the menu check): nothing was tapped, nothing to point at.
    if (m_AbilityId == 0)
        return;
    if (!m_Touched)
    {
        LogWarning(std::string(kLogPrefix) + "nothing was touched; the pointer stays");
        return;
    }
    if (!Pointer)
        return;
    // The touched element and the popup may sit on canvases with different cameras, so the
    // position goes through screen pixels: out with the element's camera, back in with the popup's
    // own.
    const OrvanEngine::Vector2 screen =
        OrvanEngine::RectTransformUtility::WorldToScreenPoint(MenuCameraFor(m_Touched->get_transform()), m_Touched->get_transform()->get_position());
    const auto own = SoftCast<OrvanEngine::RectTransform>(get_transform());
    OrvanEngine::Vector3 world;
    if (!own || !OrvanEngine::RectTransformUtility::ScreenPointToWorldPointInRectangle(own, screen, MenuCameraFor(get_transform()), world))
        return;
    const OrvanEngine::Vector3 at = Pointer->get_position();
    // Only x follows the touched element: with the pointer at (2, -3, 0) and a hit at (5, 1, 0) it
    // ends at (5, -3, 0).
    Pointer->set_position(OrvanEngine::Vector3(world.x, at.y, at.z));
}

void AbilityEquipPopup::OnClosed() { Bind(false); }

// Adds or removes the confirm listener on the host's button. m_Bound makes a repeated call with
// the same value do nothing, so one press cannot confirm twice through a doubled listener. Removal
// builds the action from the same object and method as the adding did.
void AbilityEquipPopup::Bind(bool on)
{
    ContentPopupMenu* host = Host();
    if (!host || !host->ActionButton || on == m_Bound)
        return;
    const OrvanEngine::ScriptAction<> action(OrvanEngine::RefTo(this), &AbilityEquipPopup::ConfirmFromButton);
    if (on)
        host->ActionButton->get_onClick()->AddListener(action);
    else
        host->ActionButton->get_onClick()->RemoveListener(action);
    m_Bound = on;
}

bool AbilityEquipPopup::Cancel()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return false;
    manager->CloseMenu(true);
    return true;
}

bool AbilityEquipPopup::OnConfirm()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return false;
    // Looked up again since OnConfirm is public and set_AbilityId can change the id after the
    // popup was filled.
    if (!EquipDefinition(m_AbilityId))
    {
        LogWarning(std::string(kLogPrefix) + "ability " + std::to_string(m_AbilityId) + " has no definition; nothing is equipped");
        return false;
    }
    // The operation gets its own copy of the id, so closing the popup on the next line does not
    // disturb it. True therefore means the request was handed on, not that the hero took the
    // ability: the operation may still find it in use.
    Deref(ServiceRegistry::get_Coroutines()).RunDelayed(EquipRequest(Deref(ServiceRegistry::get_Game()).get_Player(), m_AbilityId), 0.0f);
    manager->CloseMenu(false);
    return true;
}
} // namespace Game
