#include "Game/Heroes/AbilityRevealWindow.h"

#include <memory>
#include <string>

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace ability_reveal_detail
{
constexpr int32_t kBackOut = 14;
constexpr int32_t kBounceOut = 15;
constexpr int32_t kBackIn = 16;

OrvanEngine::Ref<OrvanEngine::Transform> TransformOf(const OrvanEngine::Ref<OrvanEngine::GameObject>& go) { return go ? go->get_transform() : nullptr; }

void SetScale(const OrvanEngine::Ref<OrvanEngine::Transform>& t, float x, float y, float z)
{
    if (t)
        t->set_localScale(OrvanEngine::Vector3(x, y, z));
}
} // namespace ability_reveal_detail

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
        Icon->set_sprite(sprite);
        Icon->set_enabled(static_cast<bool>(sprite));
    }
    m_Parts.ScaleAll(0.0f);
    if (Backdrop)
        Backdrop->FadeTo(0, 0.0f, 0.0f);
    Log(std::string(kLogPrefix) + name);
    m_RevealRoutine = StartCoroutine(PlayReveal());
    co_return;
}

OrvanEngine::Enumerator AbilityRevealWindow::PlayReveal()
{
    using namespace ability_reveal_detail;
    if (Backdrop)
        Backdrop->FadeTo(0, kBackdropFadeIn, kBackdropAlpha);
    GAME_RUN_TO_END(WaitSeconds::Create(0.6f));
    SetScale(ElementA, 0.0f, 0.5f, 1.0f);
    co_yield nullptr;
    m_Parts.Pop(ElementA, 0.345f, kBounceOut);
    GAME_RUN_TO_END(WaitSeconds::Create(0.6f));
    SetScale(ElementB, 0.0f, 0.0f, 0.0f);
    co_yield nullptr;
    m_Parts.Pop(ElementB, 0.24f, kBackOut);
    GAME_RUN_TO_END(WaitSeconds::Create(0.6f));
    SetScale(TransformOf(ElementC), 5.0f, 5.0f, 5.0f);
    co_yield nullptr;
    m_Parts.Pop(TransformOf(ElementC), 0.3f, kBounceOut);
    SetScale(ElementD, 0.0f, 0.0f, 0.0f);
    co_yield nullptr;
    m_Parts.Pop(ElementD, 0.525f, kBackOut);
    SetScale(ElementE, 0.0f, 0.0f, 0.0f);
    co_yield nullptr;
    m_Parts.Pop(ElementE, 0.525f, kBackOut);
    GAME_RUN_TO_END(WaitSeconds::Create(1.35f));
    SetScale(TransformOf(ElementF), 0.0f, 0.0f, 0.0f);
    co_yield nullptr;
    m_Parts.Pop(TransformOf(ElementF), 0.3f, kBackOut);
    m_RevealRoutine = nullptr;
    Log(std::string(kLogPrefix) + "revealed");
}

OrvanEngine::Enumerator AbilityRevealWindow::CloseRoutine(bool immediate)
{
    using namespace ability_reveal_detail;
    if (m_RevealRoutine)
    {
        StopCoroutine(m_RevealRoutine);
        m_RevealRoutine = nullptr;
    }
    if (immediate)
    {
        // The parts stay as they are; only the backdrop goes at once.
        if (Backdrop)
            Backdrop->SetHidden(true);
        co_return;
    }
    if (Backdrop)
        Backdrop->FadeTo(0, kHideDuration, 0.0f);
    m_Parts.ShrinkAll(kHideDuration, kBackIn);
    while (Backdrop && Backdrop->get_IsFading())
        co_yield nullptr;
}

void AbilityRevealWindow::OnCloseTapped()
{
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
