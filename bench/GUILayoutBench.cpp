// bench-deps: OrvanIMGUI OrvanScriptingBindings OrvanCamera OrvanText OrvanCanvas GTest::gtest
// One automatic-layout pass of 300 controls (100 rows of a label, a button and a
// toggle inside a scroll view): the layout event and the repaint the engine's GUI
// module dispatches, against a plain loop that computes the same rectangles and
// draws the same faces and texts through the GUI texture draw and the text
// generator. One run, in the script API's headless test world: there is no
// graphics device, so both sides stop short of the device (the faces' geometry
// and the texts' generation are measured, the GPU is not).
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Text/TextMeshCache.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIAutoLayout.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/TypeOf.h"
#include "bench/BenchPair.h"
#include "ScriptApi/Tests/GUISourceSkin.h"

namespace
{
constexpr int kGUIBenchRows = 100;

class GUIBenchPanel : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Vector2 scroll{0, 0};
    bool toggles[kGUIBenchRows] = {};
    int64_t clicks = 0;
    std::vector<std::string> labels;
    void OnGUI()
    {
        using OrvanEngine::GUIAutoLayout;
        scroll = GUIAutoLayout::BeginScrollView(scroll);
        for (int i = 0; i < kGUIBenchRows; ++i)
        {
            GUIAutoLayout::BeginHorizontal();
            GUIAutoLayout::Label(labels[static_cast<size_t>(i)]);
            if (GUIAutoLayout::Button("Go"))
                ++clicks;
            toggles[i] = GUIAutoLayout::Toggle(toggles[i], "On");
            GUIAutoLayout::EndHorizontal();
        }
        GUIAutoLayout::EndScrollView();
    }
};

struct GUIBenchWorld : OrvanEngine::scripttest::ScriptWorld
{
    void TestBody() override {}
};

void GUIAutoLayoutPassAgainstAPlainLoop(benchmark::State& state)
{
    static const bool started = [] {
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        return true;
    }();
    (void)started;
    GUIBenchWorld world;
    world.SetUp();
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        OrvanEngine::RegisterScriptImage("GUIBench.dll").Class<GUIBenchPanel>("Bench", "GUIBenchPanel").Base<OrvanEngine::MonoBehaviour>().Method("OnGUI", &GUIBenchPanel::OnGUI);
    }
    RegisterDebugBindings();
    RegisterRectBindings();
    InstallIMGUIModule();
    UseSourceGUISkin();
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Screen::get_width", +[]() -> int32_t { return 1136; });
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Screen::get_height", +[]() -> int32_t { return 640; });
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Panel");
    OrvanEngine::Ref<GUIBenchPanel> panel = go->AddComponent(OrvanEngine::TypeOf<GUIBenchPanel>()).As<GUIBenchPanel>();
    std::vector<std::u16string> texts;
    for (int i = 0; i < kGUIBenchRows; ++i)
    {
        panel->labels.push_back("Row " + std::to_string(i + 1));
        texts.push_back(OrvanEngine::String::New(panel->labels.back())->Units());
    }
    const std::u16string go16 = u"Go", on16 = u"On";
    Texture2D* white = GetBuiltinWhiteTexture();
    IMGUIModule& gui = GetIMGUIModule();
    gui.RepaintGUIForDisplay(0);
    int64_t drawn = 0;
    auto text = [&](const std::u16string& t) {
        auto* g = TextRenderingPrivate::GetTextMeshGenerator(reinterpret_cast<const uint16_t*>(t.data()), static_cast<int>(t.size()), nullptr, 0, 3, true, true,
                                                             ColorRGBA32(235, 235, 235, 255), 0, 0.0f, 16.0f, 1.0f, 1.0f, 0);
        return g ? g->bounds.width : 0.0f;
    };
    benchpair::RunPair(
        state, 20, [&] { gui.RepaintGUIForDisplay(0); },
        [&] {
            // The same rectangles: each row a label, a button and a toggle measured and placed, then drawn.
            float y = 0;
            for (int i = 0; i < kGUIBenchRows; ++i)
            {
                float x = 0;
                const float label = text(texts[static_cast<size_t>(i)]) + 4, button = text(go16) + 12, toggle = text(on16) + 12;
                for (float w : {label, button, toggle})
                {
                    const Rectf r(x, y, w, 22);
                    if (white && w != label)
                        DrawGUITexture(r, white, 1, 1, 1, 1, ColorRGBA32(64, 64, 64, 255));
                    benchmark::DoNotOptimize(r);
                    x += w + 4;
                    ++drawn;
                }
                for (const std::u16string* t : {static_cast<const std::u16string*>(&texts[static_cast<size_t>(i)]), &go16, &on16})
                    benchmark::DoNotOptimize(text(*t));
                y += 26;
            }
        });
    benchmark::DoNotOptimize(drawn);
    state.counters["controls"] = 3 * kGUIBenchRows;
    OrvanEngine::Object::DestroyImmediate(go);
    world.TearDown();
}
BENCHMARK(GUIAutoLayoutPassAgainstAPlainLoop)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
