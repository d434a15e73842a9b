// bench-deps: OrvanShell OrvanShaderBlob GTest::gtest
// Window 9 opened with the hero screen (content 23: its 38 stat rows, the gear cards, the turning
// preview drawn by the preview camera) through the menu manager, frame by frame until the manager
// is idle, against instantiating the same content prefab (its rows made from the row prefab) under
// a canvas, filling its labels and rows by direct field writes with the texts the screen showed,
// turning the preview on and drawing one frame. One run of the real start-up on the built sample
// bundle (the data builder beside this program), headless, on the virtual clock (each frame is
// 1/60 s of game time) and with llvmpipe on the calling thread; times are the process's CPU time.
// The close of the window and the copy's destruction are not timed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/EndToEnd/PlayerEndToEnd.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Heroes/HeroDetailsMenu.h"
#include "Game/Menus/CharacterPreviewCamera.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/RawImage.h"
#include "UILibrary/Graphics/Text.h"
#include "bench/BenchPair.h"
#include "bench/PlayerRunHarness.h"
#include "bench/SampleBundleGame.h"

namespace
{
constexpr int32_t kHeroWindow = 9;

void SetLabel(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

std::string LabelOf(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label)
{
    return label ? OrvanEngine::ToUTF8(label->get_text()) : std::string();
}

void HeroScreenOpenAgainstTheFilledPrefab(benchmark::State& state)
{
    if (!samplegame::Start(state))
        return;
    const OrvanEngine::Ref<Game::MenuManager> manager = Game::Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
    {
        state.SkipWithError("the started game has no menu manager");
        return;
    }
    manager->CloseAllMenus();
    if (!samplegame::FramesUntilIdle(*manager))
    {
        state.SkipWithError("the menus did not come to rest");
        return;
    }

    // One opening first: the texts the screen shows are what the direct side writes.
    manager->OpenMenu(kHeroWindow, Game::HeroDetailsMenu::kMenuId);
    const OrvanEngine::Ref<Game::CanvasMenuBase> window = manager->GetMenu(kHeroWindow);
    if (!samplegame::FramesUntilIdle(*manager) || !window || manager->GetTopMenuId() != kHeroWindow || window->ShownContentId() != Game::HeroDetailsMenu::kMenuId)
    {
        state.SkipWithError("window 9 did not show the hero screen");
        return;
    }
    // The window's own instance, not the directory's prefab: the direct side must write what was on screen.
    const OrvanEngine::Ref<Game::MenuBase> content = window->CurrentContent();
    const OrvanEngine::Ref<Game::HeroDetailsMenu> shown = content ? content->get_gameObject()->GetComponent<Game::HeroDetailsMenu>() : nullptr;
    if (!shown || shown->get_Rows().size() != Game::HeroDetailsMenu::RowCount())
    {
        state.SkipWithError("the hero screen has not its stat rows");
        return;
    }
    struct RowFill
    {
        std::vector<std::string> texts;
        bool striped;
    };
    std::vector<RowFill> rows;
    for (size_t i = 0; i < shown->get_Rows().size(); ++i)
        rows.push_back({Game::HeroDetailsMenu::RowTexts(*shown->get_Rows()[i]), i % 2 == 1});
    const std::string name = LabelOf(shown->NameLabel), level = LabelOf(shown->LevelLabel);
    const std::string headlines[] = {LabelOf(shown->HeadlineA), LabelOf(shown->HeadlineB), LabelOf(shown->HeadlineC)};
    manager->CloseMenu(true);
    samplegame::FramesUntilIdle(*manager);

    const OrvanEngine::Ref<Game::CharacterPreviewCamera> preview = manager->get_CharacterPreview();
    const OrvanEngine::Ref<Game::PreviewSubject> subject = manager->get_CharacterPreviewSubject();
    if (!preview || !preview->get_Camera() || !subject || !subject->get_CharacterView())
    {
        state.SkipWithError("the menus have no character preview");
        return;
    }
    const OrvanEngine::Ref<OrvanEngine::GameObject> canvas = OrvanEngine::New<OrvanEngine::GameObject>("HeroScreenBenchCanvas");
    canvas->AddComponent<OrvanEngine::RectTransform>();
    canvas->AddComponent<OrvanEngine::Canvas>()->set_renderMode(OrvanEngine::RenderMode::ScreenSpaceOverlay);

    bool ok = true;
    int64_t openFrames = 0, openings = 0;
    benchpair::RunTimedPair(
        state, 2,
        [&](benchpair::Stopwatch& watch) {
            watch.Start();
            manager->OpenMenu(kHeroWindow, Game::HeroDetailsMenu::kMenuId);
            int frames = 0;
            while (frames < samplegame::kMaxFrames && (frames == 0 || manager->get_IsBusy()))
            {
                samplegame::Frames(1);
                ++frames;
            }
            watch.Stop();
            ok = ok && manager->GetTopMenuId() == kHeroWindow && window->ShownContentId() == Game::HeroDetailsMenu::kMenuId;
            openFrames += frames;
            ++openings;
            manager->CloseMenu(true);
            ok = samplegame::FramesUntilIdle(*manager) && ok;
        },
        [&](benchpair::Stopwatch& watch) {
            watch.Start();
            const OrvanEngine::Ref<OrvanEngine::GameObject> copy = Game::ResourceUtil::LoadCopy<OrvanEngine::GameObject>("Menus/Content23");
            const OrvanEngine::Ref<Game::HeroDetailsMenu> screen = copy ? copy->GetComponent<Game::HeroDetailsMenu>() : nullptr;
            if (!screen)
            {
                watch.Stop();
                if (copy)
                    OrvanEngine::Object::DestroyImmediate(copy);
                ok = false;
                return;
            }
            copy->get_transform()->SetParent(canvas->get_transform(), false);
            SetLabel(screen->NameLabel, name);
            SetLabel(screen->LevelLabel, level);
            SetLabel(screen->HeadlineA, headlines[0]);
            SetLabel(screen->HeadlineB, headlines[1]);
            SetLabel(screen->HeadlineC, headlines[2]);
            const std::vector<OrvanEngine::Ref<Game::StatRow>>& made = screen->get_Rows();
            for (size_t i = 0; i < made.size() && i < rows.size(); ++i)
            {
                const RowFill& fill = rows[i];
                made[i]->get_gameObject()->SetActive(true);
                if (fill.texts.size() == 3)
                    made[i]->SetTriple(fill.texts[0], fill.texts[1], fill.texts[2], fill.striped);
                else if (fill.texts.size() == 2)
                    made[i]->SetPair(fill.texts[0], fill.texts[1], fill.striped);
                else
                    made[i]->SetHidden(fill.striped);
            }
            preview->set_Subject(subject);
            subject->get_CharacterView()->get_gameObject()->SetActive(true);
            preview->get_Camera()->set_enabled(true);
            screen->PreviewImage->set_texture(preview->get_Texture());
            screen->PreviewImage->set_enabled(true);
            samplegame::Frames(1);
            watch.Stop();
            ok = ok && made.size() == rows.size();
            preview->get_Camera()->set_enabled(false);
            subject->get_CharacterView()->get_gameObject()->SetActive(false);
            OrvanEngine::Object::DestroyImmediate(copy);
        },
        benchpair::Timing::ProcessCpu);
    OrvanEngine::Object::DestroyImmediate(canvas);
    // The opening draws every frame of its transition, the copy one: the ratio for each frame drawn.
    if (openings > 0 && openFrames > 0 && state.counters.count("ratio"))
    {
        state.counters["open_frames"] = double(openFrames) / double(openings);
        state.counters["ratio_a_frame"] = state.counters["ratio"] * double(openings) / double(openFrames);
    }
    if (!ok)
        state.SkipWithError("an opening did not show the hero screen, or the copy did not load or had not its rows");
}
BENCHMARK(HeroScreenOpenAgainstTheFilledPrefab)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) { return samplegame::RunBenchmarksThenEnd(argc, argv); }
