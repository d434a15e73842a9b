#pragma once
// Three scene components that let a designer look at the survival mode's
// screens in a scene of their own, without playing: the results with made-up
// summaries, the stage banner with a counter, and the HUD's progress widget
// over the stage table. The Left and Right arrow keys step through variants.
// No game code creates them.
#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Game/Gameplay/Mode/ModeScreens.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class IModeHud;
class ModeProgressHud;
class ModeRun;
class ModeStageTable;

// The content menu a preview shows: the menu framework's open (with its
// parameters) and close. The scene's menu component implements it beside its view.
class IModePreviewMenu
{
public:
    virtual ~IModePreviewMenu() = default;
    virtual void Open(std::any parameters) = 0;
    virtual void Close() = 0;
};

struct ArrowKeyInput
{
    static constexpr OrvanEngine::KeyCode kLeft = OrvanEngine::KeyCode::LeftArrow;    // 276
    static constexpr OrvanEngine::KeyCode kRight = OrvanEngine::KeyCode::RightArrow;  // 275
    // -1 when Left went down in this frame, else 1 for Right, else 0 (Left wins).
    static int32_t Read();
    // The engine's key-down query unless a test sets another.
    static std::function<bool(OrvanEngine::KeyCode)>& KeyDown();
};

// Made-up results, one at a time.
class PreviewSampleCursor final : public IModeResultsData
{
public:
    explicit PreviewSampleCursor(std::vector<ModeResultsSummary> samples) : m_Samples(std::move(samples)) {}
    const ModeResultsSummary& get_Current() const { return m_Samples.at(static_cast<size_t>(m_Index)); }
    int32_t get_Index() const { return m_Index; }
    // The index moved by k, wrapped into the samples.
    void Move(int32_t k);
    ModeResultsSummary Build() override { return get_Current(); }

private:
    std::vector<ModeResultsSummary> m_Samples;
    int32_t m_Index = 0;
};

// The results menu (set in the scene: a component that is the results view and a preview menu).
class MenuPreviewStepper : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> menu;

    static std::vector<ModeResultsSummary> Samples();
    void Start();
    void Update();
    void OnDestroy();
    const PreviewSampleCursor* get_Source() const { return m_Source.get(); }

private:
    std::unique_ptr<PreviewSampleCursor> m_Source;
    std::unique_ptr<ModeResultsPresenter> m_Presenter;
};

// The stage banner (set in the scene: a component that is the banner view and a preview menu).
class MenuPreviewCounter : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> menu;
    int32_t counter = 0;

    void Start();
    void Update();
    void OnDestroy();
    // Opens the banner for the counter.
    void Show();

private:
    std::unique_ptr<StageBannerPresenter> m_Presenter;
};

// The HUD (set in the scene: a component that is the HUD controller's mode switches)
// with its own controller, table and run that only jump.
class ModeHudPreview : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> hud;

    ModeHudPreview();
    ~ModeHudPreview() override;
    void Start();
    void Update();
    void OnDestroy();
    // To the section k after the current one, counted over cycles, never below
    // the first; the HUD is told to refresh (the UI's event 34).
    void Step(int32_t k);
    const std::shared_ptr<ModeRun>& get_Run() const { return m_Run; }
    // The stage table resource unless a test sets another source.
    static std::function<std::shared_ptr<ModeStageTable>()>& TableSource();

private:
    std::shared_ptr<ModeStageTable> m_Table;
    std::shared_ptr<ModeRun> m_Run;
    std::shared_ptr<IModeHud> m_Published;
    std::unique_ptr<ModeProgressHud> m_ProgressHud;
};
} // namespace Game
