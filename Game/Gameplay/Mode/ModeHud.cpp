/*
 * Turns the state of a survival run into the texts and numbers of its HUD widget, and warms up
 * character views for the chapter being played. Data goes one way: the builder reads the run and
 * the stage table into a shared view data struct, then the presenter copies that struct to the
 * widget. So each refresh must build before it shows. The holder class owns the struct, the
 * builder and the presenter, which refer to each other by raw pointer. The preloader stands apart
 * and shares just the run and the table with them.
 */
#include "Game/Gameplay/Mode/ModeHud.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
std::string ModeHudTexts::CountText(int32_t n)
{
    if (n == 1)
        return LocalizedText::Get(kCountOne);
    if (n <= 0)
        return LocalizedText::Get(kCountNone);
    return LocalizedText::Get(kCountMany, TextContext().Set("count", n));
}

void ModeHudViewBuilder::UpdateTitle()
{
    // The run counts cycles from 0 and the player sees them from 1, so cycle 0 reads as 1.
    m_Data->title = TextUtils::ToUpper(LocalizedText::Get(ModeHudTexts::kCycleTitle, TextContext().Set("cycle", m_Run->cycle + 1)));
}

void ModeHudViewBuilder::UpdateItems()
{
    // The list is rebuilt from empty, or repeated refreshes would pile up items.
    m_Data->items.clear();
    const int32_t n = m_Run->get_TotalSections();
    const int32_t start = m_Run->get_AbsoluteSection();
    for (int32_t i = start; i < start + 3; ++i)
    {
        // The lookup wraps round the table while the label does not: with 10 sections and a start
        // of 9, the items are sections 9, 0 and 1 with the labels 10, 11 and 12. A total of 0
        // skips the remainder, which would divide by zero.
        const ModeSection& section = m_Table->GetSectionAt(n > 0 ? i % n : i);
        const ModeChapter& chapter = Deref(m_Table->GetChapter(section.chapter));
        // The marker compares a size with an index from 0: in a chapter of 4 sections, the one
        // with index 3 is marked.
        m_Data->items.push_back({std::to_string(i + 1), static_cast<int32_t>(chapter.sections.size()) == section.indexInChapter + 1});
    }
}

void ModeHudViewBuilder::UpdateProgress()
{
    const ModeRun& run = *m_Run;
    // A section without a total has nothing to count, so its counter is hidden and its progress
    // stays 0, which also keeps the completion effect from playing.
    m_Data->counterVisible = run.sectionTotal > 0;
    m_Data->counterText = ModeHudTexts::CountText(run.sectionRemaining);
    // Share of the defeats already made: 2 remaining of 8 gives 0.75. The clamp holds the bar
    // between 0 and 1 when the remaining count is below 0 or above the total.
    m_Data->progress = run.sectionTotal < 1 ? 0.0f
                                            : std::clamp(1.0f - static_cast<float>(run.sectionRemaining) / static_cast<float>(run.sectionTotal), 0.0f, 1.0f);
}

ModeHudPresenter::ModeHudPresenter(std::shared_ptr<ModeRun> run, ModeHudViewData* data, ModeHudViewBuilder* builder, IModeHudView* view,
                                   IUiEvents* uiEvents, std::shared_ptr<ModeController> controller)
    : m_Run(std::move(run)), m_Data(data), m_Builder(builder), m_View(view), m_UiEvents(uiEvents), m_Controller(std::move(controller))
{
    // The handlers are bound to the raw this pointer, so they must be removed before the presenter
    // goes away; the destructor does that through Dispose.
    Deref(m_Controller.get()).ActiveChanged += Delegate<void(bool)>::BindRaw<&ModeHudPresenter::OnActiveChanged>(this);
    if (m_UiEvents)
        m_UiEvents->add_ModeTrigger(UiEvent034Handler::BindRaw<&ModeHudPresenter::Refresh>(this));
    m_Run->CountChanged += Delegate<void()>::BindRaw<&ModeHudPresenter::RefreshProgress>(this);
    m_Subscribed = true;
    // Fills the widget at once, since the subscriptions bring nothing until their next event.
    Refresh();
}

ModeHudPresenter::~ModeHudPresenter() { Dispose(); }

void ModeHudPresenter::Dispose()
{
    if (!m_Subscribed)
        return;
    // Cleared first, so the destructor's call after an explicit Dispose does nothing. The
    // delegates below are bound anew and must name the same methods and object as those added in
    // the constructor.
    m_Subscribed = false;
    m_Controller->ActiveChanged -= Delegate<void(bool)>::BindRaw<&ModeHudPresenter::OnActiveChanged>(this);
    if (m_UiEvents)
        m_UiEvents->remove_ModeTrigger(UiEvent034Handler::BindRaw<&ModeHudPresenter::Refresh>(this));
    m_Run->CountChanged -= Delegate<void()>::BindRaw<&ModeHudPresenter::RefreshProgress>(this);
}

void ModeHudPresenter::Refresh()
{
    m_Builder->UpdateTitle();
    m_Builder->UpdateItems();
    m_Builder->UpdateProgress();
    ShowTitle();
    ShowItems();
    ShowProgress();
}

// Runs on each change of the count and leaves title and items alone. The completion check sits
// here and not in the full refresh, so reopening the HUD on a full bar does not play the effect
// again.
void ModeHudPresenter::RefreshProgress()
{
    m_Builder->UpdateProgress();
    ShowProgress();
    CheckComplete();
}

void ModeHudPresenter::ShowTitle() { Deref(m_View).SetTitle(m_Data->title); }

void ModeHudPresenter::ShowItems()
{
    IModeHudView& view = Deref(m_View);
    // The widget's slot count sets the loop, not the data: with 5 slots and 3 items the last two
    // slots are hidden, and with 2 slots the third item is not shown.
    for (int32_t i = 0; i < view.ItemCount(); ++i)
    {
        IModeHudItemView& itemView = view.GetItem(i);
        const bool present = i < static_cast<int32_t>(m_Data->items.size());
        itemView.SetVisible(present);
        if (present)
        {
            itemView.SetMarker(m_Data->items[static_cast<size_t>(i)].lastInChapter);
            itemView.SetText(m_Data->items[static_cast<size_t>(i)].text);
        }
    }
}

void ModeHudPresenter::ShowProgress()
{
    IModeProgressBar& bar = Deref(m_View).GetProgressBar();
    bar.SetVisible(m_Data->counterVisible);
    bar.SetCounterText(m_Data->counterText);
    bar.SetProgress(m_Data->progress);
}

void ModeHudPresenter::CheckComplete()
{
    // Reached when a section with a total has 0 or fewer defeats remaining.
    if (m_Data->progress >= 1.0f)
        Deref(m_View).GetProgressBar().PlayComplete();
}

ModeProgressHud::ModeProgressHud(std::shared_ptr<ModeRun> run, std::shared_ptr<ModeStageTable> table, IModeHudView* view, IUiEvents* uiEvents,
                                 std::shared_ptr<ModeController> controller)
    : m_Data(std::make_unique<ModeHudViewData>())
{
    // The builder takes a copy of the run because the next line moves it into the presenter;
    // swapping the two would hand the builder an empty pointer.
    m_Builder = std::make_unique<ModeHudViewBuilder>(run, std::move(table), m_Data.get());
    m_Presenter = std::make_unique<ModeHudPresenter>(std::move(run), m_Data.get(), m_Builder.get(), view, uiEvents, std::move(controller));
}

void ModeProgressHud::Dispose()
{
    // The presenter goes before the builder it points to. The view data stays, so get_Data remains
    // valid afterwards.
    if (m_Presenter)
        m_Presenter->Dispose();
    m_Presenter = nullptr;
    m_Builder = nullptr;
}

void ModeAssetPreloader::Subscribe()
{
    if (m_Subscribed)
        return;
    m_Subscribed = true;
    Deref(m_Events).add_FloorEntered(GameEvent001Handler::BindRaw<&ModeAssetPreloader::OnFloorEntered>(this));
    if (m_UiEvents)
        m_UiEvents->add_MainScreenStepReached(UiEvent033Handler::BindRaw<&ModeAssetPreloader::Preload>(this));
}

void ModeAssetPreloader::Unsubscribe()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    // The registry is asked first whether it still holds the same events object; if it was
    // replaced or withdrawn, the stored pointer is not used.
    if (m_Events && ServiceRegistry::get_Events() == m_Events)
        m_Events->remove_FloorEntered(GameEvent001Handler::BindRaw<&ModeAssetPreloader::OnFloorEntered>(this));
    if (m_UiEvents)
        m_UiEvents->remove_MainScreenStepReached(UiEvent033Handler::BindRaw<&ModeAssetPreloader::Preload>(this));
}

void ModeAssetPreloader::Dispose()
{
    // Must come before the pointers are cleared, as removing the handlers needs them.
    Unsubscribe();
    m_Run = nullptr;
    m_Table = nullptr;
    m_Events = nullptr;
    m_UiEvents = nullptr;
}

std::vector<std::string> ModeAssetPreloader::CollectIds() const
{
    // Every entry's ids in order: an id named again is prepared again.
    std::vector<std::string> ids;
    const auto add = [&](const std::string& id) { ids.push_back(id); };
    const ModeChapter& chapter = Deref(m_Table->GetChapter(m_Run->get_ChapterIndex()));
    const CharacterPrototypeRegistry& prototypes = Deref(ServiceRegistry::get_CharacterPrototypes());
    for (const ModeSectionRef& section : chapter.sections)
        for (const ModeStageEntryRef& entry : section->entries)
        {
            // Both tiers are read for each enemy kind, and a kind missing from a tier adds
            // nothing. A kind with 3 prototypes in tier 1 and 2 in tier 2, plus one boss, gives 6
            // ids.
            for (const CharacterCategory kind : entry->enemyKinds)
                for (int32_t tier : {1, 2})
                    if (const std::vector<std::string>* list = prototypes.GetCategoryTable(tier).TryGet(kind))
                        for (const std::string& id : *list)
                            add(id);
            for (const std::string& id : entry->bossIds)
                add(id);
        }
    return ids;
}

void ModeAssetPreloader::Preload()
{
    if (!m_Prepare)
        return;
    // The whole list is collected before the first view is prepared, so an error during the lookup
    // leaves none prepared. The logged number is the list's length and counts repeated ids again.
    const std::vector<std::string> ids = CollectIds();
    for (const std::string& id : ids)
        m_Prepare(id);
    Log("Mode preloader: " + std::to_string(ids.size()) + " characters of chapter " + std::to_string(m_Run->get_ChapterIndex()) + " prepared");
}
} // namespace Game
