/*
 * Runs three scene previews that arrow keys step through. On start each casts its scene component
 * to the interfaces it needs and builds a presenter or widget over it. The two menu previews show
 * a step by closing and reopening the menu, so the presenter must exist before the first open. The
 * HUD preview instead publishes its HUD and controller, jumps a run of its own and raises a UI
 * event.
 */
#include "Game/Gameplay/Mode/ModePreviews.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Mode/ModeHud.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Mode/ModeStageTable.h"

namespace Game
{
namespace
{
// Casts across from the scene's component to one of its interfaces. An unset reference or a
// component without that interface gives null, which Deref turns into an error.
template <class T>
T& MenuPart(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& menu)
{
    return Deref(dynamic_cast<T*>(menu.Get()));
}
} // namespace

std::function<bool(OrvanEngine::KeyCode)>& ArrowKeyInput::KeyDown()
{
    // Allocated once and never freed, so the query stays usable while other statics are destroyed.
    static auto* query = new std::function<bool(OrvanEngine::KeyCode)>();
    return *query;
}

int32_t ArrowKeyInput::Read()
{
    const std::function<bool(OrvanEngine::KeyCode)>& query = KeyDown();
    auto down = [&](OrvanEngine::KeyCode key) { return query ? query(key) : OrvanEngine::Input::GetKeyDown(key); };
    if (down(kLeft))
        return -1;
    return down(kRight) ? 1 : 0;
}

void PreviewSampleCursor::Move(int32_t k)
{
    const int32_t n = static_cast<int32_t>(m_Samples.size());
    if (n == 0)
        return;
    // The remainder keeps the sign of the dividend, so a step below zero needs n added: with 3
    // samples, index 0 and k -1 give -1, then 2; index 2 and k 1 give 0.
    const int32_t moved = (m_Index + k) % n;
    m_Index = moved < 0 ? moved + n : moved;
}

std::vector<ModeResultsSummary> MenuPreviewStepper::Samples()
{
    return {ModeResultsSummary{10, true, 8, true}, ModeResultsSummary{2, false, 20, true}, ModeResultsSummary{2, true, 0, false}};
}

void MenuPreviewStepper::Start()
{
    m_Source = std::make_unique<PreviewSampleCursor>(Samples());
    // The presenter gets a raw pointer to the cursor, so the cursor is created first and, being
    // declared first, destroyed last.
    m_Presenter = std::make_unique<ModeResultsPresenter>(m_Source.get(), &MenuPart<IModeResultsView>(menu), ModePorts::Current().menus.get());
    MenuPart<IModePreviewMenu>(menu).Open(std::any());
}

void MenuPreviewStepper::Update()
{
    const int32_t k = ArrowKeyInput::Read();
    if (k == 0 || !m_Source)
        return;
    m_Source->Move(k);
    IModePreviewMenu& m = MenuPart<IModePreviewMenu>(menu);
    m.Close();
    m.Open(std::any());
}

void MenuPreviewStepper::OnDestroy()
{
    if (m_Presenter)
        m_Presenter->Dispose();
    m_Presenter = nullptr;
}

void MenuPreviewCounter::Start()
{
    m_Presenter = std::make_unique<StageBannerPresenter>(&MenuPart<IStageBannerView>(menu));
    Show();
}

void MenuPreviewCounter::Show() { MenuPart<IModePreviewMenu>(menu).Open(std::any(StageBannerArgs{counter})); }

void MenuPreviewCounter::Update()
{
    const int32_t k = ArrowKeyInput::Read();
    if (k == 0)
        return;
    counter += k;
    MenuPart<IModePreviewMenu>(menu).Close();
    Show();
}

void MenuPreviewCounter::OnDestroy()
{
    if (m_Presenter)
        m_Presenter->Dispose();
    m_Presenter = nullptr;
}

std::function<std::shared_ptr<ModeStageTable>()>& ModeHudPreview::TableSource()
{
    static auto* source = new std::function<std::shared_ptr<ModeStageTable>()>();
    return *source;
}

ModeHudPreview::ModeHudPreview() = default;
ModeHudPreview::~ModeHudPreview() = default;

void ModeHudPreview::Start()
{
    IModeHud& h = MenuPart<IModeHud>(hud);
    // The HUD as the mode's port while the preview lives (the scene owns the component).
    m_Published = std::shared_ptr<IModeHud>(std::shared_ptr<void>(), &h);
    ModePorts::Current().hud = m_Published;
    auto controller = std::make_shared<ModeController>();
    Mode::ServiceRegistry::set_Controller(controller);
    const auto& source = TableSource();
    m_Table = source ? source() : std::make_shared<ModeStageTable>();
    m_Run = std::make_shared<ModeRun>(m_Table);
    m_ProgressHud = std::make_unique<ModeProgressHud>(m_Run, m_Table, h.ModeWidget(), Ui::ServiceRegistry::get_Events(), controller);
    h.ShowModeWidgets(true);
}

void ModeHudPreview::Update()
{
    // Left first, as the key reading orders them.
    if (const int32_t k = ArrowKeyInput::Read(); k != 0)
        Step(k);
}

void ModeHudPreview::Step(int32_t k)
{
    ModeRun& run = Deref(m_Run.get());
    // Counts sections across cycles: section number 2 in cycle 1 of 5 sections with k 1 jumps to 1
    // + 2 + 5 = 8. A step back from 0 stays at 0.
    run.JumpToSection(std::max(0, k + run.get_SectionNumber() + run.cycle * run.get_TotalSections()));
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
        ui->RaiseModeTrigger();
}

void ModeHudPreview::OnDestroy()
{
    if (m_ProgressHud)
        m_ProgressHud->Dispose();
    m_ProgressHud = nullptr;
    // Withdraws the HUD only while the port still holds this one, so a HUD published later by
    // someone else stays.
    if (m_Published && ModePorts::Current().hud == m_Published)
        ModePorts::Current().hud = nullptr;
    m_Published = nullptr;
}
} // namespace Game
