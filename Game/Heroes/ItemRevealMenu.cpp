#include "Game/Heroes/ItemRevealMenu.h"

#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace item_reveal_detail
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

void SetLabel(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}
} // namespace item_reveal_detail

void ItemRevealMenu::OnAwake()
{
    using namespace item_reveal_detail;
    // A part carrying a sequencer of its own already is left to it.
    if (m_Parts.empty())
        for (const OrvanEngine::Ref<OrvanEngine::Transform>& part : {PartA, TransformOf(PartB), PartC, PartD, PartE, TransformOf(PartF)})
            m_Parts.Add(part, false);
    m_Parts.ScaleAll(0.0f);
    if (!m_Bound && CloseControl)
    {
        m_Bound = true;
        CloseControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ItemRevealMenu::Close));
    }
}

void ItemRevealMenu::Show(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    using namespace item_reveal_detail;
    m_Stack = nullptr;
    if (parameters)
    {
        auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
        if (!boxed)
            ThrowInvalidCast("Specified cast is not valid.");
        m_Stack = boxed->Stack;
    }
    // Opened without a stack (the menu check does): the placeholder.
    const Item* item = m_Stack ? m_Stack->get_Item().get() : nullptr;
    const std::string name = item ? TextUtils::ToUpper(LocalizedText::Get(item->Name)) : std::string(kPlaceholder);
    SetLabel(NameText, name);
    SetLabel(MarkerText, TextUtils::ToUpper(LocalizedText::Get(kMarkerKey)));
    m_Parts.ScaleAll(0.0f);
    Log(std::string(kLogPrefix) + (item ? name : std::string("no stack")));
}

OrvanEngine::Enumerator ItemRevealMenu::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    Show(parameters);
    if (Backdrop)
        Backdrop->FadeTo(0, 0.0f, 0.0f);
    m_RevealRoutine = StartCoroutine(PlayReveal());
    co_return;
}

OrvanEngine::Enumerator ItemRevealMenu::PlayReveal()
{
    using namespace item_reveal_detail;
    if (Backdrop)
        Backdrop->FadeTo(0, kBackdropFadeIn, kBackdropAlpha);
    GAME_RUN_TO_END(WaitSeconds::Create(0.6f));
    SetScale(PartA, 0.0f, 0.5f, 1.0f);
    co_yield nullptr;
    m_Parts.Pop(PartA, 0.345f, kBounceOut);
    GAME_RUN_TO_END(WaitSeconds::Create(0.6f));
    SetScale(PartE, 0.0f, 0.0f, 0.0f);
    co_yield nullptr;
    m_Parts.Pop(PartE, 0.24f, kBackOut);
    GAME_RUN_TO_END(WaitSeconds::Create(0.6f));
    SetScale(TransformOf(PartF), 5.0f, 5.0f, 5.0f);
    co_yield nullptr;
    m_Parts.Pop(TransformOf(PartF), 0.3f, kBounceOut);
    SetScale(PartC, 0.0f, 0.0f, 0.0f);
    co_yield nullptr;
    m_Parts.Pop(PartC, 0.525f, kBackOut);
    SetScale(PartD, 0.0f, 0.0f, 0.0f);
    co_yield nullptr;
    m_Parts.Pop(PartD, 0.525f, kBackOut);
    GAME_RUN_TO_END(WaitSeconds::Create(0.3f));
    SetScale(TransformOf(PartB), 0.0f, 0.0f, 0.0f);
    co_yield nullptr;
    m_Parts.Pop(TransformOf(PartB), 0.3f, kBackOut);
    m_RevealRoutine = nullptr;
    Log(std::string(kLogPrefix) + "revealed");
}

OrvanEngine::Enumerator ItemRevealMenu::CloseRoutine(bool immediate)
{
    using namespace item_reveal_detail;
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
    // Queued behind whatever the reveal left running on each part.
    m_Parts.ShrinkAll(kHideDuration, kBackIn);
    while (Backdrop && Backdrop->get_IsFading())
        co_yield nullptr;
}

void ItemRevealMenu::Close()
{
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        manager->CloseMenu(true);
}

void ItemRevealMenu::RevealWhenFree(const ItemStackRef& stack)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || !stack)
        return;
    auto parameters = OrvanEngine::New<InputParameters>();
    parameters->Stack = stack;
    manager->OpenMenuWhenFree(kMenuId, 0, parameters);
}
} // namespace Game
