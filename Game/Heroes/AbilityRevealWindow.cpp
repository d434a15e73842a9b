/*
 * Shows one ability over the window in front and brings it in part by part. Reveal opens the
 * window with the ability id, OnAwake gathers the six parts and hooks the close control, and
 * OpenRoutine fills in name and icon, zeroes the parts and starts PlayReveal. Opening does not
 * wait for the reveal, while CloseRoutine runs the hiding to its end. m_Parts serves all of these
 * and must be filled before it is scaled or played.
 */
#include "Game/Heroes/AbilityRevealWindow.h"

#include <memory>
#include <string>

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace ability_reveal_detail
{
OrvanEngine::Ref<OrvanEngine::Transform> TransformOf(const OrvanEngine::Ref<OrvanEngine::GameObject>& go) { return go ? go->get_transform() : nullptr; }
} // namespace ability_reveal_detail

// The "-" stands for zero, negative and undefined ids. OpenRoutine compares against the same text
// to decide whether to look for an icon, so the two must change together.
std::string AbilityRevealWindow::NameOf(int32_t ability)
{
    const EnumTable& table = EnumTableOf<SkillKind>();
    if (ability <= 0 || !table.IsDefined(ability))
        return "-";
    return TextUtils::ToUpper(EnumText(static_cast<SkillKind>(ability)));
}

void AbilityRevealWindow::OnAwake()
{
    using namespace ability_reveal_detail;
    // Filled and hooked once, guarded by the empty test here and m_Bound below, so a second call
    // adds neither a part nor a listener twice.
    if (m_Parts.empty())
        for (const OrvanEngine::Ref<OrvanEngine::Transform>& part : {ElementA, TransformOf(ElementF), ElementD, ElementE, ElementB, TransformOf(ElementC)})
            m_Parts.Add(part, true);
    m_Parts.ScaleAll(0.0f);
    if (!m_Bound && CloseControl)
    {
        m_Bound = true;
        CloseControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &AbilityRevealWindow::OnCloseTapped));
    }
}

OrvanEngine::Enumerator AbilityRevealWindow::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    // Cleared first so that opening without parameters does not show the ability of the last
    // opening.
    m_AbilityId = 0;
    if (parameters)
    {
        auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
        if (!boxed)
            ThrowInvalidCast("Specified cast is not valid.");
        m_AbilityId = boxed->AbilityId;
    }
    // Opened without an ability (the menu check does): the placeholder name and no icon.
    const std::string name = NameOf(m_AbilityId);
    if (NameText)
        NameText->set_text(OrvanEngine::String::New(name));
    if (Icon)
    {
        OrvanEngine::Ref<OrvanEngine::Sprite> sprite;
        const std::shared_ptr<SkillTable>& table = TuningConfig::Definitions();
        if (name != "-" && table && table->ContainsKey(static_cast<SkillKind>(m_AbilityId)))
            if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
            {
                if (!cache->IsSheetLoaded(kIconSheet))
                    cache->LoadSheet(kIconSheet);
                sprite = cache->GetLoadedSprite(kIconSheet, table->Get(static_cast<SkillKind>(m_AbilityId)).Text4);
            }
        // Set even when null, which drops the icon of an earlier ability; the image is then
        // switched off as well.
        Icon->set_sprite(sprite);
        Icon->set_enabled(static_cast<bool>(sprite));
    }
    // Back to the starting state, whatever the last showing left behind, before the steps scale
    // the parts up.
    m_Parts.ScaleAll(0.0f);
    if (Backdrop)
        Backdrop->FadeTo(0, 0.0f, 0.0f);
    Log(std::string(kLogPrefix) + name);
    PlayReveal();
    co_return;
}

// Rows run in the order written, which is not the order of the list in OnAwake, but both name the
// same six parts. The last number of a row is the hold after it: the 1.35 of ElementE is the wait
// before ElementF.
void AbilityRevealWindow::PlayReveal()
{
    using namespace ability_reveal_detail;
    using P = RevealParts;
    const OrvanEngine::Vector3 none(0.0f, 0.0f, 0.0f);
    // As the item reveal with other parts, and a longer hold before the last.
    m_Parts.StartReveal(*this, Backdrop,
                        {{ElementA, OrvanEngine::Vector3(0.0f, 0.5f, 1.0f), 0.345f, P::kBounceOut, 0.6f},
                         {ElementB, none, 0.24f, P::kBackOut, 0.6f},
                         {TransformOf(ElementC), OrvanEngine::Vector3(5.0f, 5.0f, 5.0f), 0.3f, P::kBounceOut, 0.0f},
                         {ElementD, none, 0.525f, P::kBackOut, 0.0f},
                         {ElementE, none, 0.525f, P::kBackOut, 1.35f},
                         {TransformOf(ElementF), none, 0.3f, P::kBackOut, 0.0f}},
                        std::string(kLogPrefix) + "revealed");
}

OrvanEngine::Enumerator AbilityRevealWindow::CloseRoutine(bool immediate)
{
    GAME_RUN_TO_END(m_Parts.Hide(*this, Backdrop, immediate));
}

void AbilityRevealWindow::OnCloseTapped()
{
    // A tap while the manager is busy is dropped, not queued.
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    Log(std::string(kLogPrefix) + "closed");
    manager->CloseMenu(true);
}

void AbilityRevealWindow::Reveal(int32_t ability)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
        return;
    auto parameters = OrvanEngine::New<InputParameters>();
    parameters->AbilityId = ability;
    // Not "when free": that waits for a base screen, and the slots window stays in front.
    manager->OpenMenu(kMenuId, 0, parameters);
}
} // namespace Game
