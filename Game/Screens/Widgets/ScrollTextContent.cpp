/*
 * Shows a text in a popup window and lines the popup's anchor up with its target once the window
 * has finished its show. Opening stores the text and starts a coroutine on the window; that
 * coroutine polls a flag which the window's call to the open routine sets. The coroutine and its
 * host are stored and cleared as a pair, because stopping needs both. Reopening and closing both
 * go through the same stop.
 */
#include "Game/Screens/Widgets/ScrollTextContent.h"

#include <cstdio>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Windows/ScrollListMenu.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
std::string ScrollTextPoint(OrvanEngine::Vector2 p)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", static_cast<double>(p.x), static_cast<double>(p.y));
    return text;
}

} // namespace

void ScrollTextContent::OnAwake()
{
    // Taken once and passed to every alignment, so a reopened popup hands over this position and
    // not one left by an earlier alignment.
    if (Anchor)
        m_AnchorStart = Anchor->get_localPosition();
}

void ScrollTextContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    StopRoutine();
    // Cleared before the new routine starts: a flag left from the last opening would let it align
    // while the window is still moving.
    m_WindowShown = false;
    const OrvanEngine::String* text = nullptr;
    if (parameters)
    {
        text = dynamic_cast<const OrvanEngine::String*>(parameters.Get());
        if (!text)
            ThrowInvalidCast("Specified cast is not valid.");
    }
    m_Text = text ? text->ToUTF8() : std::string();
    if (TextLabel)
        TextLabel->set_text(OrvanEngine::String::New(m_Text));
    // Without a text (the menu check's opening) nothing is brought into view.
    if (!text)
        return;
    auto* window = dynamic_cast<ScrollListMenu*>(Opener.Get());
    if (!window)
        ThrowInvalidCast("Specified cast is not valid.");
    // The content is still inactive while its window loads it: the window runs the routine.
    m_RoutineHost = OrvanEngine::RefTo(window);
    m_Routine = window->StartCoroutine(
        ScrollRoutine(OrvanEngine::WeakRef<ScrollTextContent>(OrvanEngine::RefTo(this)), OrvanEngine::WeakRef<ScrollListMenu>(OrvanEngine::RefTo(window))));
}

OrvanEngine::Enumerator ScrollTextContent::ScrollRoutine(OrvanEngine::WeakRef<ScrollTextContent> self, OrvanEngine::WeakRef<ScrollListMenu> window)
{
    // The window places and scales its content while it opens and runs the content's show at the
    // end: only then is a point over its target final.
    for (;;)
    {
        // Both objects are locked again after each resume, and the routine ends when either is
        // gone.
        const OrvanEngine::Ref<ScrollTextContent> menu = self.Lock();
        if (!window.Lock() || !menu)
            co_return;
        if (menu->m_WindowShown)
            break;
        co_yield nullptr;
    }
    {
        const OrvanEngine::Ref<ScrollTextContent> menu = self.Lock();
        const OrvanEngine::Ref<ScrollListMenu> host = window.Lock();
        // Without an anchor nothing is aligned or counted, but the routine still runs on to its
        // cleanup.
        if (menu && host && menu->Anchor)
        {
            host->AlignToAnchor(menu->Anchor, menu->m_AnchorStart);
            ++menu->m_Scrolls;
            if (const OrvanEngine::Ref<OrvanEngine::Transform>& target = host->get_CenterOn())
                Log(std::string(kLogPrefix) + "the anchor is at " + ScrollTextPoint(MenuScreenPoint(menu->Anchor)) + " on screen, over its target at " +
                    ScrollTextPoint(MenuScreenPoint(target)));
        }
    }
    // The handles are dropped only after this yield, so get_IsScrolling stays true until the next
    // resume after the alignment.
    co_yield nullptr;
    if (const OrvanEngine::Ref<ScrollTextContent> menu = self.Lock())
    {
        menu->m_Routine = nullptr;
        menu->m_RoutineHost = nullptr;
    }
}

OrvanEngine::Enumerator ScrollTextContent::OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    // Only raises the flag; the waiting routine does the alignment when it next resumes.
    m_WindowShown = true;
    return FinishedRoutine();
}

OrvanEngine::Enumerator ScrollTextContent::OnCloseRoutine()
{
    StopRoutine();
    return FinishedRoutine();
}

void ScrollTextContent::StopRoutine()
{
    // The stop goes to the window that started the routine, not to this object. With both handles
    // cleared afterwards, the second call on closing, from OnClosed, does nothing.
    if (m_Routine && m_RoutineHost)
        m_RoutineHost->StopCoroutine(m_Routine);
    m_Routine = nullptr;
    m_RoutineHost = nullptr;
}

bool ScrollTextContent::OpenBeside(const OrvanEngine::Ref<OrvanEngine::Transform>& anchor, const std::string& text)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return false;
    auto window = OrvanEngine::New<ScrollListMenu::InputParameters>();
    window->CenterOnTm = anchor;
    // A String is the one type OnOpened accepts besides null. An empty text is still an object, so
    // it is aligned too, unlike null parameters.
    window->ContentParams = OrvanEngine::Ref<OrvanEngine::ScriptObject>(OrvanEngine::String::New(text).Get());
    manager->OpenMenu(kWindowId, kMenuId, window, false, true, 0.0f);
    return true;
}
} // namespace Game
