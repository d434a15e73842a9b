/*
 * Runs the art of one floor on the map: it tints graphics for a locked floor and sends the path's
 * steps off sideways when the floor unlocks. Awake records the steps and their rest places once,
 * and the methods that change the art call it first, so they work in any order. AnimateElementsOut
 * moves and fades the steps, and ResetElements undoes that from the recorded places, which lets a
 * piece be used again. The tint runs separately in its own coroutine, and IsAnimating covers both.
 */
#include "Game/Hud/FloorMap/DungeonLevelMapPiece.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Game/Menus/MenuHelper.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Random.h"
#include "UILibrary/Graphics/Graphic.h"

namespace Game
{
void DungeonLevelMapPiece::Awake()
{
    // A second run would list the steps twice and could record places in mid-slide as their rest
    // places.
    if (m_Awake)
        return;
    m_Awake = true;
    if (PathRoot)
    {
        for (int32_t i = 0; i < PathRoot->get_childCount(); ++i)
        {
            const auto rect = PathRoot->GetChild(i).As<OrvanEngine::RectTransform>();
            if (!rect)
                continue;
            const OrvanEngine::Ref<OrvanEngine::GameObject> go = rect->get_gameObject();
            Element e;
            e.rect = rect;
            e.rest = rect->get_anchoredPosition();
            e.sequencer = go->GetComponent<TweenSequencer>();
            if (!e.sequencer)
                e.sequencer = go->AddComponent<TweenSequencer>();
            e.fader = go->GetComponent<MenuImageFader>();
            if (!e.fader)
                e.fader = go->AddComponent<MenuImageFader>();
            // A graphic set in the prefab is kept. A step without an Image may end up with none,
            // so later code tests Graphic before fading.
            if (!e.fader->Graphic)
                e.fader->Graphic = go->GetComponent<OrvanEngine::UI::Image>();
            m_Elements.push_back(e);
        }
        // Made after the steps were read, so it is never one of them.
        const auto side = OrvanEngine::New<OrvanEngine::GameObject>(kSideAnchorName);
        m_SideAnchor = side->AddComponent<OrvanEngine::RectTransform>();
        m_SideAnchor->SetParent(PathRoot, false);
        m_SideAnchor->set_sizeDelta(OrvanEngine::Vector2(0, 0));
    }
    m_Tint.Clear();
    if (Backdrop)
        m_Tint.Add(Backdrop);
    if (TintedRoot)
        for (const OrvanEngine::Ref<OrvanEngine::UI::Graphic>& g : TintedRoot->GetComponentsInChildren<OrvanEngine::UI::Graphic>())
            m_Tint.Add(g);
}

void DungeonLevelMapPiece::ResetElements()
{
    Awake();
    for (Element& e : m_Elements)
    {
        // Motion and fade are stopped before the place is restored; a tween left in the queue
        // would carry the step away again.
        if (e.sequencer)
            e.sequencer->Clear();
        if (e.fader)
            e.fader->Stop();
        e.rect->set_anchoredPosition(e.rest);
        if (e.fader && e.fader->Graphic)
            e.fader->SetHidden(false);
    }
}

void DungeonLevelMapPiece::SetLockedTint(bool locked, float duration)
{
    Awake();
    if (m_TintRoutine)
    {
        StopCoroutine(m_TintRoutine);
        m_TintRoutine = nullptr;
        // The fade's state lives in m_Tint, so stopping the coroutine is not enough and the fader
        // is told as well.
        m_Tint.Cancel();
    }
    // Zero, negative, NaN and infinite durations apply the tint at once, as does an inactive
    // piece, on which a coroutine could not run.
    if (!(duration > 0.0f) || !std::isfinite(duration) || !get_gameObject()->get_activeInHierarchy())
    {
        m_Tint.SetAll(locked);
        return;
    }
    m_TintRoutine = StartCoroutine(TintRoutine(duration, locked));
}

OrvanEngine::Enumerator DungeonLevelMapPiece::TintRoutine(float duration, bool locked)
{
    // The fade is stepped by hand, once a frame, so that the handle can be cleared when it ends
    // and IsAnimating stops reporting it.
    const OrvanEngine::Enumerator fade = m_Tint.FadeRoutine(duration, locked);
    while (fade->MoveNext())
        co_yield nullptr;
    m_TintRoutine = nullptr;
}

OrvanEngine::Vector2 DungeonLevelMapPiece::SlideEnd(float stepX, float stepY, float pieceWidth, float stepWidth)
{
    // A step on the left half (or on the middle) leaves by the left edge, the others by the right.
    const float sign = stepX <= 0.0f ? -1.0f : 1.0f;
    // Half the piece plus half the step: with a piece 400 wide and a step 60 wide at x -50, the
    // end is -200 - 30 = -230, so the step's right edge meets the piece's left edge.
    return OrvanEngine::Vector2(sign * 0.5f * pieceWidth + sign * 0.5f * stepWidth, stepY);
}

void DungeonLevelMapPiece::AnimateElementsOut(float duration)
{
    Awake();
    // NaN and infinity become 0, as do negative values; the steps then still take their random
    // delay.
    const float d = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
    const auto own = get_transform().As<OrvanEngine::RectTransform>();
    const float width = own ? own->get_rect().get_width() : 0.0f;
    for (Element& e : m_Elements)
    {
        const OrvanEngine::Vector2 at = e.rect->get_anchoredPosition();
        const OrvanEngine::Vector2 size = e.rect->get_rect().get_size();
        if (m_SideAnchor)
        {
            // One anchor serves all the steps in turn. It turns an anchored position into the
            // local position MoveTo needs, so that must be read before the next step moves the
            // anchor.
            m_SideAnchor->set_sizeDelta(size);
            m_SideAnchor->set_anchoredPosition(SlideEnd(at.x, at.y, width, size.x));
        }
        const float delay = OrvanEngine::Random::Range(0.0f, kMaxStepDelay);
        if (e.sequencer && m_SideAnchor && e.rect->get_gameObject()->get_activeInHierarchy())
        {
            // Real time, as the map may stand over a paused game.
            auto tween = std::make_shared<Tween>(e.rect, 2, delay + d, 0.0f);
            const OrvanEngine::Vector3 to = m_SideAnchor->get_localPosition();
            tween->MoveTo(true, kStepEase, to.x, to.y, to.z);
            e.sequencer->Enqueue(tween);
        }
        // The delay lengthens both times: with d 1 and delay 0.2 the fade is given 1.0 and the
        // slide 1.2, so a step has faded before it arrives.
        if (e.fader && e.fader->Graphic && e.fader->get_gameObject()->get_activeInHierarchy())
            e.fader->FadeTo(kStepEase, 0.8f * d + delay, 0.0f);
    }
}

bool DungeonLevelMapPiece::IsAnimating()
{
    if (m_TintRoutine)
        return true;
    for (Element& e : m_Elements)
        if ((e.sequencer && e.sequencer->get_IsPlaying()) || (e.fader && e.fader->get_IsFading()))
            return true;
    return false;
}

bool DungeonLevelMapPiece::IsPieceName(const std::string& name)
{
    // A name of 64 characters passes and one of 65 does not.
    if (name.empty() || name.size() > 64)
        return false;
    // Plain character ranges do not depend on the locale, and bytes of accented letters fail them:
    // "floor_3" passes, "a/b" and "a.b" do not.
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}
} // namespace Game
