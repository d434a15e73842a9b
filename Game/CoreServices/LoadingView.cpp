/*
 * Runs the loading screen: its fades, progress bar, random tip and the list the user picks an
 * entry from. A single coroutine handle stands for the fade under way, and each new show or hide
 * stops the old fade before it sets its own state. A pick travels through shared state: a row's
 * click writes the list's selection, and the waiting routine sees it on a later frame, hands it to
 * the target and closes the panel.
 */
#include "Game/CoreServices/LoadingView.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/DeviceTier.h"
#include "Game/Config/UiStyle.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/TypedLookups.h"

namespace Game::Core
{
namespace
{
OrvanEngine::WeakRef<ChoiceList>& CurrentList()
{
    // Allocated once and never freed, so the weak reference stays usable while other statics are
    // destroyed at exit.
    static auto* list = new OrvanEngine::WeakRef<ChoiceList>();
    return *list;
}
} // namespace

void ChoiceListRow::OnClick()
{
    // The reference is weak: once the list is gone, a click does nothing.
    if (OrvanEngine::Ref<ChoiceList> list = ChoiceList::Current())
        list->Selected = Identifier;
}

OrvanEngine::Ref<ChoiceList> ChoiceList::Current() { return CurrentList().Lock(); }

void ChoiceList::Awake()
{
    CurrentList() = OrvanEngine::WeakRef<ChoiceList>(this);
    Rows.clear();
    // The template itself serves as row 0, which is why the loop starts at 1.
    Rows.push_back(Deref(RowTemplate).GetComponent<ChoiceListRow>());
    for (int32_t i = 1; i < kRows; ++i)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> copy = OrvanEngine::Object::Instantiate<OrvanEngine::GameObject>(RowTemplate);
        copy->get_transform()->SetParent(RowParent, false);
        Rows.push_back(copy->GetComponent<ChoiceListRow>());
    }
    for (const OrvanEngine::Ref<ChoiceListRow>& row : Rows)
        Deref(row).get_gameObject()->SetActive(false);
}

void ChoiceList::Show(const std::vector<ChoiceEntry>& entries)
{
    // With 3 entries rows 0 to 2 are filled and 3 to 9 hidden; with 12 the last two entries are
    // not shown.
    const size_t shown = std::min(entries.size(), Rows.size());
    for (size_t i = 0; i < shown; ++i)
    {
        ChoiceListRow& row = Deref(Rows[i]);
        row.get_gameObject()->SetActive(true);
        Deref(row.Background).set_color(i % 2 == 0 ? UiStyle::EvenRowColor : UiStyle::OddRowColor);
        Deref(row.Text1).set_text(OrvanEngine::String::New(entries[i].Text2));
        Deref(row.Text2).set_text(OrvanEngine::String::New(entries[i].Text1));
        Deref(row.Text3).set_text(OrvanEngine::String::New(entries[i].Text3));
        row.Identifier = entries[i].Identifier;
    }
    for (size_t i = shown; i < Rows.size(); ++i)
        Deref(Rows[i]).get_gameObject()->SetActive(false);
    // A pick left from an earlier list would end the wait in ShowChoices at once.
    Selected.reset();
}

// True also means that the sprite cache exists, so callers use it without a null test of their
// own.
bool LoadingView::SheetManaged() { return DeviceTier::Get() <= 1 && Ui::ServiceRegistry::get_SpriteCache(); }

void LoadingView::Start()
{
    if (Blocker)
        Blocker->set_enabled(false);
    // The fallback keys serve when the asset is absent and also when its list is null or empty.
    const ListDataAsset::List& keys = Tips && Tips->list && Tips->list->Length() > 0 ? Tips->list : TipKeys;
    if (!keys || keys->Length() == 0)
        return;
    const OrvanEngine::Ref<OrvanEngine::String>& key = (*keys)[GameRandom::RangeInt(0, keys->Length())];
    const std::string tip = LocalizedText::Get(key ? key->ToUTF8() : std::string());
    Deref(TipText).set_text(OrvanEngine::String::New(tip));
    Log("Loading view: the tip \"" + tip + "\"");
}

void LoadingView::StopFade()
{
    if (m_Fade)
        StopCoroutine(m_Fade);
    m_Fade = nullptr;
}

void LoadingView::Show()
{
    // Made active before the routine is started on it. The fade lasts 2 * 0.25 = 0.5 s.
    get_gameObject()->SetActive(true);
    StopFade();
    m_Fade = StartCoroutine(FadeRoutine(true, 2.0f * kFadeTiming));
}

void LoadingView::Hide()
{
    StopFade();
    // With the object already inactive there is nothing to fade, so the hidden state is set
    // directly, which also unloads the sheet.
    if (!get_gameObject()->get_activeSelf())
    {
        SetVisible(false);
        return;
    }
    Log("Loading view: fading out at progress " + ToText(Deref(ProgressBar).get_Value()));
    m_Fade = StartCoroutine(FadeRoutine(false, 2.0f * kFadeTiming));
}

void LoadingView::SetVisible(bool visible)
{
    if (visible)
        Deref(ProgressBar).SetValue(0.0f);
    // A fade-out left running would deactivate the object later, even after it was shown again
    // here.
    StopFade();
    Deref(Fader).SetHidden(!visible);
    get_gameObject()->SetActive(visible);
    if (!SheetManaged())
        return;
    Ui::ISpriteCache& sheets = *Ui::ServiceRegistry::get_SpriteCache();
    if (visible && !sheets.IsSheetLoaded(kSheetName))
        sheets.LoadSheet(kSheetName);
    else if (!visible && sheets.IsSheetLoaded(kSheetName))
        sheets.UnloadSheet(kSheetName, false);
}

void LoadingView::SetProgress(float value)
{
    // Told only when the bar gets there: a newer step takes over a move under way.
    Deref(ProgressBar).AnimateTo(std::nullopt, [value](const OrvanEngine::Ref<AnimatedSlider>&) { Log("Loading view: the bar rests at " + ToText(value)); },
                                 value, kProgressSeconds, 0.0f);
}

OrvanEngine::Enumerator LoadingView::FadeRoutine(bool show, float duration)
{
    // The sheet is requested before the fade-in starts, not once the view is already showing.
    if (show && SheetManaged() && !Ui::ServiceRegistry::get_SpriteCache()->IsSheetLoaded(kSheetName))
        Ui::ServiceRegistry::get_SpriteCache()->LoadSheet(kSheetName);
    CanvasFader& fader = Deref(Fader);
    // The fader runs the fade on itself, in real time; no handle when it ended at once.
    OrvanEngine::Ref<OrvanEngine::Coroutine> fade = show ? fader.FadeIn(duration, 0.0f) : fader.FadeOut(duration, 0.0f);
    if (fade)
        co_yield fade;
    m_Fade = nullptr;
    if (!show)
    {
        get_gameObject()->SetActive(false);
        // Cases that shoot the scene under the view wait for this line.
        Log("Loading view: hidden");
    }
    // Unloaded only after the fade has ended and the object is inactive, so the images keep their
    // sheet while they can still be seen.
    if (!show && SheetManaged() && Ui::ServiceRegistry::get_SpriteCache()->IsSheetLoaded(kSheetName))
        Ui::ServiceRegistry::get_SpriteCache()->UnloadSheet(kSheetName, false);
}

OrvanEngine::Enumerator LoadingView::ShowChoices(std::shared_ptr<IChoiceTarget> target, std::vector<ChoiceEntry> entries)
{
    // Kept so that KeepCurrentChoice can ask the target for its identifier during the wait;
    // cleared once the pick is handed over.
    m_Target = target;
    Deref(Choices).Show(entries);
    Deref(ChoicePanel).SetActive(true);
    for (;;)
    {
        // Looked up again each frame: the list may have gone with the panel.
        ChoiceList& list = Deref(Choices);
        // Tests for a value, not for text: an empty identifier counts as a pick and ends the wait.
        if (!list.Selected)
        {
            co_yield nullptr;
            continue;
        }
        Deref(target.get()).SetChosenIdentifier(*list.Selected);
        Deref(ChoicePanel).SetActive(false);
        m_Target = nullptr;
        co_return;
    }
}

void LoadingView::KeepCurrentChoice()
{
    if (!m_Target)
        return;
    const NullableText current = m_Target->GetChosenIdentifier();
    // Goes the same way as a row's click: the waiting routine picks it up. A target without an
    // identifier gives the empty one, so the wait still ends.
    Deref(Choices).Selected = current.value_or(std::string());
}

void LoadingView::HideChoicePanel() { Deref(ChoicePanel).SetActive(false); }
} // namespace Game::Core
