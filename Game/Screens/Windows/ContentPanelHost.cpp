/*
 * Keeps a stack of contents inside one window and moves between them either at once or with a
 * cross-fade. Both kinds of push go through LoadInto, which opens the content and grows the
 * content stack and the header stack together; both kinds of pop shrink them together through
 * RestoreHeader. The animated forms run as coroutines between container A and its clone, and
 * m_Current changes as their fade ends. The stored coroutine handles mark a transition in
 * progress, and animated calls are ignored while one is held. Awake has to run first, since it
 * creates the second container.
 */
#include "Game/Screens/Windows/ContentPanelHost.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Screens/SpriteCache.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
void ContentPanelHost::Awake()
{
    OrvanEngine::Transform& a = Deref(ContainerA);
    m_SavedPosition = a.get_localPosition();
    // The group is put on A before the copy is made, so the clone carries one with the same
    // settings.
    OrvanEngine::Ref<OrvanEngine::CanvasGroup> group = GameObjectUtil::GetOrAddComponent<OrvanEngine::CanvasGroup>(a.get_gameObject());
    group->set_interactable(true);
    group->set_blocksRaycasts(true);
    OrvanEngine::Ref<OrvanEngine::GameObject> clone = OrvanEngine::Object::Instantiate<OrvanEngine::GameObject>(a.get_gameObject());
    clone->set_name(OrvanEngine::ToUTF8(a.get_gameObject()->get_name()) + kCloneSuffix);
    m_ContainerB = clone->get_transform();
    m_ContainerB->SetParent(a.get_parent(), false);
    // B comes directly after A among the siblings, so nothing else of the parent gets between the
    // two during a fade.
    m_ContainerB->SetSiblingIndex(a.GetSiblingIndex() + 1);
    clone->SetActive(false);
    m_Current = ContainerA;
}

OrvanEngine::Ref<OrvanEngine::CanvasGroup> ContentPanelHost::GroupOf(const OrvanEngine::Ref<OrvanEngine::Transform>& container)
{
    return GameObjectUtil::GetOrAddComponent<OrvanEngine::CanvasGroup>(Deref(container).get_gameObject());
}

// Gives back null with both stacks untouched when there is no directory, no object for the id, or
// no MenuBase on it. Otherwise the content is opened first and becomes the top afterwards, so
// during its Open get_Top still answers with the previous content.
OrvanEngine::Ref<MenuBase> ContentPanelHost::LoadInto(int32_t contentId, const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters,
                                                      const OrvanEngine::Ref<OrvanEngine::Transform>& container)
{
    const OrvanEngine::Ref<MenuDirectory>& directory = Ui::ServiceRegistry::get_MenuDirectory();
    OrvanEngine::Ref<OrvanEngine::GameObject> go = directory ? directory->GetPrefab(contentId) : nullptr;
    OrvanEngine::Ref<MenuBase> content = go ? go->GetComponent<MenuBase>() : nullptr;
    if (!content)
    {
        // The directory named a missing id; an object without a content is refused here.
        if (go)
            LogWarning("Menus: the object of content " + std::to_string(contentId) + " holds no content");
        return nullptr;
    }
    go->get_transform()->SetParent(container, false);
    // The header is the content's own: one that sets none shows none, not the last content's.
    const Header before = m_Header;
    if (m_Owner)
        m_Owner->SetTitle(std::string(), std::string(), std::string());
    content->Open(OrvanEngine::RefTo<OrvanEngine::Component>(m_Owner.Get()), parameters);
    m_Headers.push_back(before);
    m_Stack.push_back(content);
    go->SetActive(true);
    return content;
}

void ContentPanelHost::Push(int32_t contentId, const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters, bool immediately)
{
    // The depth before the push is how the code below learns whether the load worked: a failed
    // load leaves it unchanged.
    const size_t before = m_Stack.size();
    if (immediately)
    {
        StopPush();
        PushImmediate(contentId, parameters);
    }
    else
    {
        if (get_IsTransitioning())
            return;
        // The number marks this start. If StopPush runs while the first step is still inside
        // StartCoroutine, for example from a content's Open, the numbers differ and the handle of
        // a stopped routine is not stored. The size check likewise keeps out a routine that loaded
        // nothing, whose handle would leave the host in transition for good. It relies on the load
        // happening in that first step.
        const int32_t generation = ++m_PushGeneration;
        OrvanEngine::Ref<OrvanEngine::Coroutine> handle = StartCoroutine(PushRoutine(contentId, parameters));
        if (generation == m_PushGeneration && m_Stack.size() > before)
            m_PushRoutine = handle;
    }
    // One handler for each level above the first: a push to depth 1 registers none, a push to
    // depth 2 registers one, a failed load at depth 2 adds nothing. Pop takes them off by the same
    // rule, so the two conditions must change together.
    if (m_Stack.size() > before && m_Stack.size() >= 2)
        if (Ui::InputController* input = Ui::ServiceRegistry::get_Input())
            input->PushBackHandler([self = OrvanEngine::RefTo(this)]() { self->Back(); });
}

void ContentPanelHost::Pop(bool immediately)
{
    if (m_Stack.empty())
        return;
    if (immediately)
    {
        // Tested while the top is still on the stack: going from 3 to 2 removes one handler and
        // leaves one, going from 1 to 0 removes none.
        if (m_Stack.size() > 1)
            if (Ui::InputController* input = Ui::ServiceRegistry::get_Input())
                input->PopBackHandler();
        StopPop();
        PopImmediate();
        return;
    }
    // Left before the handler is touched, so a refused pop does not use up the handler of a level
    // that stays.
    if (get_IsTransitioning())
        return;
    if (m_Stack.size() > 1)
        if (Ui::InputController* input = Ui::ServiceRegistry::get_Input())
            input->PopBackHandler();
    // An animated pop needs a content beneath; the only one goes at once.
    if (m_Stack.size() == 1)
    {
        PopImmediate();
        return;
    }
    const int32_t generation = ++m_PopGeneration;
    OrvanEngine::Ref<OrvanEngine::Coroutine> handle = StartCoroutine(PopRoutine());
    if (generation == m_PopGeneration)
        m_PopRoutine = handle;
}

void ContentPanelHost::Back()
{
    if (!get_IsTransitioning())
        Pop(false);
}

void ContentPanelHost::Clear()
{
    // The depth is read once, so the loop ends even if closing a content pushes another. Each
    // Pop(true) also takes off its own back handler.
    for (size_t n = m_Stack.size(); n > 0; --n)
        Pop(true);
    // Pop(true) ends a running pop but not a running push, so a push still fading is stopped here.
    StopPush();
    StopPop();
}

void ContentPanelHost::SetOwner(const OrvanEngine::Ref<CanvasMenuBase>& owner)
{
    // Cleared while the old owner is still set, since the pops write the restored headers to
    // m_Owner. With the stack empty, SelectTab(0) then changes the tab sprites without a content
    // to tell.
    Clear();
    m_Owner = owner;
    SelectTab(0);
}

void ContentPanelHost::StopPush()
{
    // Raised even with no handle stored, which tells a Push still inside StartCoroutine that its
    // routine was called off.
    ++m_PushGeneration;
    if (m_PushRoutine)
        StopCoroutine(m_PushRoutine);
    m_PushRoutine = nullptr;
}

void ContentPanelHost::StopPop()
{
    ++m_PopGeneration;
    if (m_PopRoutine)
        StopCoroutine(m_PopRoutine);
    m_PopRoutine = nullptr;
}

void ContentPanelHost::PushImmediate(int32_t contentId, const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    if (!m_Stack.empty())
        m_Stack.back()->get_gameObject()->SetActive(false);
    // A stopped push never reached its change of m_Current, so this can be the container that was
    // fading out, left at alpha 0.5 if stopped halfway. Showing it, full alpha and the saved
    // position undo that.
    m_Current->get_gameObject()->SetActive(true);
    GroupOf(m_Current)->set_alpha(1.0f);
    m_Current->set_localPosition(m_SavedPosition);
    const OrvanEngine::Ref<MenuBase> content = LoadInto(contentId, parameters, m_Current);
    // Steps the content's routine to its end within this call, with no frame in between. A routine
    // that waits for something only a later frame brings would never finish here.
    if (content)
        for (OrvanEngine::Enumerator show = content->OpenRoutine(parameters); show && show->MoveNext();)
        {
        }
    RefreshChrome();
}

// The parameters are taken by value because the coroutine outlives the call that started it; a
// reference could dangle after the first yield.
OrvanEngine::Enumerator ContentPanelHost::PushRoutine(int32_t contentId, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    const int32_t generation = m_PushGeneration;
    // Read before LoadInto, which makes the new content the top.
    const OrvanEngine::Ref<MenuBase> previous = get_Top();
    const OrvanEngine::Ref<OrvanEngine::Transform> target = Other();
    const OrvanEngine::Ref<OrvanEngine::Transform> old = m_Current;
    const OrvanEngine::Ref<OrvanEngine::CanvasGroup> outgoing = GroupOf(old);
    const OrvanEngine::Ref<OrvanEngine::CanvasGroup> incoming = GroupOf(target);
    target->get_gameObject()->SetActive(true);
    target->set_localPosition(m_SavedPosition);
    const OrvanEngine::Ref<MenuBase> content = LoadInto(contentId, parameters, target);
    if (!content)
        co_return;
    co_yield nullptr;
    GAME_RUN_TO_END(content->OpenRoutine(parameters));
    // Done before the fade, so the back button and tabs already fit the content that is coming in.
    RefreshChrome();
    GAME_RUN_TO_END(CrossFade(outgoing, incoming));
    // The previous content stays active until the fade is over, or it would vanish at the start
    // instead of fading out.
    if (previous)
        previous->get_gameObject()->SetActive(false);
    if (old != target)
        old->get_gameObject()->SetActive(false);
    m_Current = target;
    // A later start or stop has changed the number, and then the handle is no longer this
    // routine's to clear.
    if (generation == m_PushGeneration)
        m_PushRoutine = nullptr;
}

// Both fades start together but have different lengths: at 0.1125 s the outgoing container is gone
// while the incoming one has used three quarters of its 0.15 s.
OrvanEngine::Enumerator ContentPanelHost::CrossFade(OrvanEngine::Ref<OrvanEngine::CanvasGroup> outgoing, OrvanEngine::Ref<OrvanEngine::CanvasGroup> incoming)
{
    CountdownTimer fadeOut(kFadeOutSeconds);
    CountdownTimer fadeIn(kFadeInSeconds);
    while (!fadeOut.get_IsFinished() || !fadeIn.get_IsFinished())
    {
        outgoing->set_alpha(1.0f - fadeOut.get_Progress());
        incoming->set_alpha(fadeIn.get_Progress());
        const float dt = ScreenFrameTime();
        fadeOut.Tick(dt);
        fadeIn.Tick(dt);
        co_yield nullptr;
    }
    // The loop sets the alphas before it ticks the timers, so its last pass leaves values from
    // just short of the end; these lines set the exact ones.
    outgoing->set_alpha(0.0f);
    incoming->set_alpha(1.0f);
}

void ContentPanelHost::PopImmediate()
{
    if (!m_Stack.empty())
    {
        const OrvanEngine::Ref<MenuBase> top = m_Stack.back();
        m_Stack.pop_back();
        top->Close();
        top->get_gameObject()->SetActive(false);
        RestoreHeader();
    }
    if (m_Stack.empty())
    {
        RefreshChrome();
        return;
    }
    const OrvanEngine::Ref<MenuBase> top = m_Stack.back();
    // The new top may sit in the container a stopped cross-fade left faded.
    const OrvanEngine::Ref<OrvanEngine::Transform> parent = top->get_transform()->get_parent();
    if (parent)
    {
        parent->get_gameObject()->SetActive(true);
        GroupOf(parent)->set_alpha(1.0f);
    }
    top->get_gameObject()->SetActive(true);
    top->Refresh();
    RefreshChrome();
}

OrvanEngine::Enumerator ContentPanelHost::PopRoutine()
{
    const int32_t generation = m_PopGeneration;
    const OrvanEngine::Ref<OrvanEngine::Transform> target = Other();
    const OrvanEngine::Ref<OrvanEngine::Transform> old = m_Current;
    const OrvanEngine::Ref<OrvanEngine::CanvasGroup> outgoing = GroupOf(old);
    const OrvanEngine::Ref<OrvanEngine::CanvasGroup> incoming = GroupOf(target);
    // Needs at least two contents, one to close and one to show; Pop sends a single content to
    // PopImmediate instead.
    const OrvanEngine::Ref<MenuBase> closing = m_Stack.back();
    // Off the stack before the fade, so get_Top, the header and the back button describe the
    // content beneath while the closing one is still seen.
    m_Stack.pop_back();
    RestoreHeader();
    const OrvanEngine::Ref<MenuBase> top = m_Stack.back();
    RefreshChrome();
    target->get_gameObject()->SetActive(true);
    target->set_localPosition(m_SavedPosition);
    // The content beneath may sit in the container that is fading out: two contents pushed at once
    // both land in A. Moving it to the other container lets it fade in by itself.
    top->get_transform()->SetParent(target, false);
    top->get_gameObject()->SetActive(true);
    top->Refresh();
    GAME_RUN_TO_END(CrossFade(outgoing, incoming));
    if (old != target)
        old->get_gameObject()->SetActive(false);
    m_Current = target;
    closing->Close();
    closing->get_gameObject()->SetActive(false);
    if (generation == m_PopGeneration)
        m_PopRoutine = nullptr;
}

void ContentPanelHost::RestoreHeader()
{
    if (m_Headers.empty())
        return;
    // A copy, because pop_back destroys the element.
    const Header header = m_Headers.back();
    m_Headers.pop_back();
    if (m_Owner)
        m_Owner->SetTitle(header[0], header[1], header[2]);
    // Set here as well, since without an owner no SetTitle reports the header back.
    m_Header = header;
}

// An index out of range, or a button or background that is not set, is ignored. Without a sprite
// cache the background's sprite becomes null.
void ContentPanelHost::SetTabSprite(int32_t index, const char* sprite)
{
    if (index < 0 || index >= static_cast<int32_t>(TabButtons.size()) || !TabButtons[index] || !TabButtons[index]->Background)
        return;
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    TabButtons[index]->Background->set_sprite(cache ? cache->GetLoadedSprite(SpriteCache::IconSheetName, sprite) : nullptr);
}

void ContentPanelHost::SelectTab(int32_t index)
{
    // Choosing the selected tab again skips the sprites but still tells the top content, unlike
    // OnTabClicked, which ignores such a click. The value -1 means no tab was selected yet, so
    // there is no old sprite to reset.
    if (index != m_SelectedTab)
    {
        if (m_SelectedTab != -1)
            SetTabSprite(m_SelectedTab, kTabSprite);
        m_SelectedTab = index;
        SetTabSprite(index, kSelectedTabSprite);
    }
    if (const OrvanEngine::Ref<MenuBase> top = get_Top(); top && top->UsesTabs())
        top->OnTabSelected(index);
}

void ContentPanelHost::OnTabClicked(int32_t index)
{
    if (index == m_SelectedTab)
        return;
    ScreenSounds::PlayFromGroup(kTabSoundGroup, 0);
    SelectTab(index);
}

void ContentPanelHost::RefreshChrome()
{
    if (BackButton)
        BackButton->SetActive(m_Stack.size() > 1);
    const OrvanEngine::Ref<MenuBase> top = get_Top();
    const bool hasTabs = top && top->UsesTabs();
    if (TabBar)
        TabBar->SetActive(hasTabs);
    // The buttons keep their last texts under the hidden bar; they are filled again for the next
    // content with tabs.
    if (!hasTabs)
        return;
    for (size_t i = 0; i < TabButtons.size(); ++i)
    {
        const OrvanEngine::Ref<ContentTabButton>& button = TabButtons[i];
        if (!button)
            continue;
        // The content decides how many tabs show through its titles: with three buttons and the
        // titles "One", "Two" and "", the third button is hidden.
        const std::string title = top->TabTitle(static_cast<int32_t>(i));
        if (button->Label)
            button->Label->set_text(OrvanEngine::String::New(title));
        button->get_gameObject()->SetActive(!title.empty());
    }
}
} // namespace Game
