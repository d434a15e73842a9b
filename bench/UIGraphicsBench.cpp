// bench-deps: OrvanUI OrvanCanvas OrvanText OrvanCamera OrvanScriptingBindings OrvanScriptApi
// The UI library's per-frame work against plain loops over the same data, in the
// same run: rebuilding 500 images and 500 texts of one canvas in one update (the
// rebuild registry, the vertex helper, the worker mesh and the canvas renderers)
// against writing the same quads straight into one vertex array; and the layout of
// a vertical group of 1,000 children against a loop computing the same positions
// and sizes.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <malloc.h>
#include <vector>

#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "Runtime/Scripting/Bindings/MeshBindings.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/ShaderBindings.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Scripting/EngineScriptLibrary.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextBindings.h"
#include "Runtime/Text/TextClasses.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/UI/UIClasses.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/TypeOf.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"
#include "UILibrary/Layout/LayoutGroup.h"
#include "UILibrary/Layout/LayoutRebuilder.h"
#include "UILibrary/Layout/LayoutUtility.h"
#include "bench/BenchPair.h"

using namespace OrvanEngine;

namespace
{
// The first 500 entries of World::graphics are images and the next 500 are texts, and the
// reference loops split the list at kImages. A change to either count moves the grid and the index
// ranges together.
constexpr int kImages = 500;
constexpr int kTexts = 500;
constexpr int kChildren = 1000;
const char* const kFontFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

::Texture2D* g_White = nullptr;
// Looks g_White up at call time, so the texture may be created after this function is defined but
// has to exist before an image asks for the white texture through the registered call.
Ref<ScriptObject> WhiteTexture() { return GetScriptingObjectFor(g_White); }

// Adds the RectTransform before parenting, so the object already has its rectangle when it joins
// the hierarchy. A null parent leaves it at the top, as for the canvas root.
Ref<OrvanEngine::GameObject> UIObject(const char* name, const Ref<OrvanEngine::GameObject>& parent)
{
    Ref<OrvanEngine::GameObject> go = New<OrvanEngine::GameObject>(name);
    go->AddComponent(TypeOf<RectTransform>());
    if (parent)
        go->get_transform()->SetParent(parent->get_transform(), false);
    return go;
}

// Relies on UIObject having given the object a RectTransform; the cast is the only step, and
// callers use the result without a null check.
Ref<RectTransform> RectOf(const Ref<OrvanEngine::GameObject>& go) { return go->get_transform().As<RectTransform>(); }

// The scene both benchmarks share. The constructor first brings up the engine (main thread, class
// tables, managers, hooks, bindings, UI script classes) and then builds the objects, which depend
// on all of that.
struct World
{
    Ref<OrvanEngine::Canvas> canvas;
    // Order matters: indices 0 to 499 are Image, 500 to 999 are Text. The reference casts the
    // second half to Text on the strength of this.
    std::vector<Ref<UI::Graphic>> graphics;
    // Parent of the 1,000 layout rows. It hangs under the same canvas, but its rows are not in
    // graphics, so the rebuild benchmark does not mark them.
    Ref<OrvanEngine::GameObject> column;

    World()
    {
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        // As start-up does: trimming pinned so that the order of the cases does not matter.
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        InitializeObjectsModuleClasses();
        InitializeGraphicsModuleClasses();
        InitializeShadersModuleClasses();
        InitializeUIModuleClasses();
        InitializeTextModuleClasses();
        SetManager(kTagManager, CreateObjectFromCode<TagManager>());
        SetManager(kDelayedCallManager, CreateObjectFromCode<DelayedCallManager>());
        RegisterEngineScriptLibraryClasses();
        RegisterOrvanEngineScriptClasses();
        GetCoreScriptingClasses();
        InstallBindingObjectHooks();
        InstallScriptBehaviourHooks();
        SetScriptingObjectForNativeProvider(&GetScriptingObjectFor);
        RegisterBehaviourBindings();
        RegisterTimeBindings();   // coroutine waits read the clocks
        RegisterComponentBindings();
        RegisterGameObjectBindings();
        RegisterObjectBindings();
        RegisterTransformBindings();
        RegisterRectBindings();
        RegisterDebugBindings();
        RegisterCanvasBindings();
        RegisterTextBindings();
        RegisterMeshBindings();
        RegisterShaderBindings();
        RegisterMaterialBindings();
        // The built-in white texture needs a graphics device; the same 4 x 4 texture stands in.
        g_White = CreateObjectFromCode<::Texture2D>();
        // Only the size and format are set here, no pixels are written. This and the registration
        // below come before any Image is added, so the white texture is there when images are
        // built.
        g_White->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1);
        RegisterInternalCall("OrvanEngine.Texture2D::get_whiteTexture", &WhiteTexture);
        UI::RegisterUIScriptClasses();

        const Ref<OrvanEngine::GameObject> root = UIObject("Canvas", nullptr);
        canvas = root->AddComponent<OrvanEngine::Canvas>();
        canvas->set_renderMode(RenderMode::ScreenSpaceOverlay);
        // One font serves all 500 texts, so their glyphs share one atlas texture and the font file
        // is read once.
        const Ref<OrvanEngine::Font> font = MakeFont();
        for (int i = 0; i < kImages + kTexts; ++i)
        {
            const Ref<OrvanEngine::GameObject> go = UIObject("Element", root);
            const Ref<RectTransform> rt = RectOf(go);
            rt->set_sizeDelta(Vector2(60, 20));
            // Lays the elements out 20 to a row in 60 by 20 cells, the same size as each element,
            // so neighbours touch without overlapping. Element 523 is column 3, row 26: x = 180 -
            // 600 = -420, y = 520 - 500 = 20.
            rt->set_anchoredPosition(Vector2(float(i % 20) * 60.0f - 600.0f, float(i / 20) * 20.0f - 500.0f));
            if (i < kImages)
                graphics.push_back(go->AddComponent<UI::Image>());
            else
            {
                const Ref<UI::Text> text = go->AddComponent<UI::Text>();
                text->set_font(font);
                // Numbers run from 500 to 999, so every label has eight characters and the texts
                // differ only in their digits.
                text->set_text(String::New("Item " + std::to_string(i)));
                graphics.push_back(text);
            }
        }
        // A first full build before any timing. The rebuild reference later copies the texts'
        // generated vertices, and those have to exist by then.
        OrvanEngine::Canvas::ForceUpdateCanvases();

        column = UIObject("Column", root);
        // Must agree with columnWidth and columnHeight in the layout benchmark. The height of
        // 30,000 exceeds the rows' preferred total of 24,995, so no row is squeezed below its
        // preferred height.
        RectOf(column)->set_sizeDelta(Vector2(200, 30000));
        const Ref<UI::VerticalLayoutGroup> group = column->AddComponent<UI::VerticalLayoutGroup>();
        group->set_spacing(2);
        // The 5,005 units left over are not to be shared out among the rows; the reference loop
        // has no step for that, so both sides would differ if this were on.
        group->set_childForceExpandHeight(false);
        for (int i = 0; i < kChildren; ++i)
        {
            const Ref<UI::LayoutElement> e = UIObject("Row", column)->AddComponent<UI::LayoutElement>();
            e->set_minHeight(10);
            // Heights cycle through 20 to 26, so row tops are not a plain multiple of the index.
            // The reference repeats this formula and the minimum of 10, so change them together.
            e->set_preferredHeight(float(20 + i % 7));
        }
    }

    // Builds a dynamic font by hand from the file's bytes and returns its script-side object. The
    // fields are filled in first and AwakeAfterLoad runs last, so it sees the font data, size and
    // texture.
    static Ref<OrvanEngine::Font> MakeFont()
    {
        std::ifstream in(kFontFile, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto* texture = static_cast<::Texture2D*>(CreateObjectFromCode(ClassID(Texture2D)));
        texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 1);
        auto* font = static_cast<TextRenderingPrivate::Font*>(CreateObjectFromCode(ClassID(Font)));
        font->m_ConvertCase = TextRenderingPrivate::Font::kDynamicFont;
        font->m_FontSize = 16;
        font->m_FontNames.push_back(core::string("Liberation Sans"));
        font->m_FontData.assign(bytes.begin(), bytes.end());
        font->m_Texture = texture;
        font->AwakeAfterLoad(4);
        return GetScriptingObjectFor(font).As<OrvanEngine::Font>();
    }

    // Builds the world on the first call and hands out the same one afterwards. It is held by a
    // pointer that is not deleted, so no engine object is torn down during static destruction at
    // exit. Google Benchmark may enter a benchmark function several times, and this keeps the
    // set-up from repeating.
    static World& Get()
    {
        static World* const world = new World();
        return *world;
    }
};

void UIRebuild1000GraphicsAgainstPlainQuadsIntoOneArray(benchmark::State& state)
{
    World& w = World::Get();
    auto ours = [&]
    {
        // Marks all 1,000 graphics first, so that the single update below rebuilds them in one
        // pass instead of one update per graphic.
        for (const Ref<UI::Graphic>& g : w.graphics)
            g->SetVerticesDirty();
        OrvanEngine::Canvas::ForceUpdateCanvases();
    };
    {
        // The same quads (the images' rectangles, the texts' glyph quads from their
        // generators) written straight into one vertex array.
        World& w = World::Get();
        std::vector<Rect> rects;
        std::vector<UIVertex> glyphs;
        // Rectangles are gathered before timing, so the reference pays only for writing vertices,
        // not for reading the transforms.
        for (int i = 0; i < kImages; ++i)
            rects.push_back(w.graphics[static_cast<size_t>(i)]->get_rectTransform()->get_rect());
        for (int i = kImages; i < kImages + kTexts; ++i)
        {
            const Ref<List<UIVertex>> v = w.graphics[static_cast<size_t>(i)].As<UI::Text>()->cachedTextGenerator()->get_verts();
            // Stops four short of the end, leaving out the last quad of the generator's list. With
            // 36 vertices, k runs from 0 to 31 and eight quads are copied; a list of four or fewer
            // gives none. Each text must add a multiple of four, since the loop over glyphs below
            // reads whole quads.
            for (int32_t k = 0; k + 4 < v->Count(); ++k)
                glyphs.push_back((*v)[k]);
        }
        // Both arrays live outside the lambda: clear() keeps their capacity, so after the first
        // run the reference writes without allocating.
        std::vector<UIVertex> out;
        std::vector<int32_t> indices;
        auto reference = [&]
        {
            out.clear();
            indices.clear();
            const Color32 white(255, 255, 255, 255);
            for (const Rect& r : rects)
            {
                // Taken before the four pushes, so it is the index of this quad's first vertex.
                // The second image starts at 4 and gets indices 4, 5, 6, 6, 7, 4.
                const int32_t s = static_cast<int32_t>(out.size());
                UIVertex v = UIVertex::simpleVert;
                v.color = white;
                // Corners go in the order (x, y), then up, across and back down. A rectangle at 0,
                // 0 of 60 by 20 gives (0,0), (0,20), (60,20), (60,0), and the index pattern
                // depends on that order: two triangles sharing the diagonal from corner 0 to
                // corner 2.
                v.position = Vector3(r.x, r.y, 0);
                out.push_back(v);
                v.position = Vector3(r.x, r.y + r.height, 0);
                out.push_back(v);
                v.position = Vector3(r.x + r.width, r.y + r.height, 0);
                out.push_back(v);
                v.position = Vector3(r.x + r.width, r.y, 0);
                out.push_back(v);
                for (int32_t k : {0, 1, 2, 2, 3, 0})
                    indices.push_back(s + k);
            }
            for (size_t k = 0; k < glyphs.size(); k += 4)
            {
                const int32_t s = static_cast<int32_t>(out.size());
                for (size_t q = 0; q < 4; ++q)
                    out.push_back(glyphs[k + q]);
                for (int32_t t : {0, 1, 2, 2, 3, 0})
                    indices.push_back(s + t);
            }
            // Passing the pointers out makes the compiler treat the arrays as read, so the writes
            // are not optimised away.
            benchmark::DoNotOptimize(out.data());
            benchmark::DoNotOptimize(indices.data());
        };
        benchpair::RunPair(state, 1, ours, reference);
        // Size left by the last reference run: 2,000 vertices from the images plus four for each
        // glyph quad.
        state.counters["ref_vertices"] = static_cast<double>(out.size());
    }
}
BENCHMARK(UIRebuild1000GraphicsAgainstPlainQuadsIntoOneArray)->Unit(benchmark::kMicrosecond);

void UILayoutVerticalGroup1000AgainstAPlainColumnLoop(benchmark::State& state)
{
    World& w = World::Get();
    const Ref<RectTransform> rt = RectOf(w.column);
    auto ours = [&]
    {
        // The inputs do not change between runs, so each pass computes the same layout again.
        UI::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
    };
    {
        // The same positions and sizes from the same inputs: the heights summed with the
        // spacing, each row's top the running total.
        std::vector<float> minimum(kChildren, 10.0f), preferred(kChildren);
        for (int i = 0; i < kChildren; ++i)
            preferred[static_cast<size_t>(i)] = float(20 + i % 7);
        std::vector<float> top(kChildren), height(kChildren), width(kChildren);
        // Copies of the group's spacing and the column's size as set in World; the two sides only
        // compare like with like while these match.
        const float spacing = 2.0f, columnWidth = 200.0f, columnHeight = 30000.0f;
        auto reference = [&]
        {
            float totalMin = 0, totalPreferred = 0;
            for (int i = 0; i < kChildren; ++i)
            {
                totalMin += minimum[static_cast<size_t>(i)] + spacing;
                totalPreferred += preferred[static_cast<size_t>(i)] + spacing;
            }
            // The loop added a gap after every row, but 1,000 rows have 999 gaps, so the last one
            // comes off. The totals become 11,998 minimum and 24,995 preferred.
            totalMin -= spacing;
            totalPreferred -= spacing;
            // Share of the way from minimum to preferred height that the column can afford, held
            // between 0 and 1. Here (30,000 - 11,998) / (24,995 - 11,998) is about 1.39, so t is 1
            // and rows get their preferred height. Equal totals are handled first to avoid
            // dividing by zero.
            const float t = totalPreferred == totalMin ? 0.0f : std::min(1.0f, std::max(0.0f, (columnHeight - totalMin) / (totalPreferred - totalMin)));
            float pos = 0;
            for (int i = 0; i < kChildren; ++i)
            {
                const size_t k = static_cast<size_t>(i);
                height[k] = minimum[k] + (preferred[k] - minimum[k]) * t;
                width[k] = columnWidth;
                // The top is stored before pos moves on. Row 0 has top 0 and height 20, row 1
                // starts at 22 with height 21, row 2 at 45.
                top[k] = pos;
                pos += height[k] + spacing;
            }
            benchmark::DoNotOptimize(top.data());
            benchmark::DoNotOptimize(height.data());
            benchmark::DoNotOptimize(width.data());
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}
BENCHMARK(UILayoutVerticalGroup1000AgainstAPlainColumnLoop)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
