// bench-deps: OrvanGame OrvanScriptingBindings OrvanPhysics OrvanCamera OrvanText OrvanCanvas GTest::gtest
// Two social screens, in the game's headless test world:
// - content 29 (the ranking list) built with 100 entries by its time-sliced routine on a
//   standing clock, until its rows are active and its view scrolled to the player's row, then
//   closed (rows given back to the pool); against the same 100 pooled rows taken, filled
//   directly, laid out by one pass and scrolled by hand, then given back;
// - window 27 over content 54 (a server message with a 4:1 banner and two actions) opened
//   through the menu manager and its popup transition until idle, then closed at once; against
//   the same content's texts, buttons, banner and height set by hand, shown over as many
//   frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Game/AppServices/Messages/ServerMessages.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Social/RankingList.h"
#include "Game/Screens/Social/ServerMessageContent.h"
#include "Game/AppServices/Social/SocialManager.h"
#include "Game/Screens/Social/SocialPorts.h"
#include "Game/Screens/Windows/ContentWindows.h"
#include "Game/Screens/Windows/WindowBuilder.h"
#include "Game/Tests/GameTestWorld.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Time.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/Layout/Fitters.h"
#include "UILibrary/Layout/LayoutGroup.h"
#include "bench/BenchPair.h"

namespace
{
using OrvanEngine::Ref;
// The source makes this many entries and the built list is checked against it. The text given when
// the check fails says 100 in words, so change the two together.
constexpr int kEntries = 100;
// Zero-based: the player is row 50 of 100. A row near the middle keeps the scroll position away
// from both ends, which the check after the runs asks for.
constexpr int32_t kOwnIndex = 49;
// Seconds of unscaled time the test device reports for a frame. The number of frames a timed
// transition takes depends on it.
constexpr float kFrameStep = 0.025f;

// Two reads differ by 0, so a time budget measured with this clock does not run out.
float StandingClock() { return 100.0f; }

// A GoogleTest fixture is abstract until TestBody is defined. The empty body lets the benchmark
// create the world itself and call SetUp and TearDown by hand.
struct SocialBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

// The started runtime and world the game's tests run in.
struct SocialBenchSetUp
{
    SocialBenchWorld world;
    SocialBenchSetUp()
    {
        // The benchmark library may call a benchmark function several times to settle its
        // iteration count. The static keeps this part to one run per process, while the world
        // below is set up anew for every call.
        static const bool started = [] {
            Thread::SetCurrentThreadAsMainThread();
            ExecuteStaticInitializers();
            return true;
        }();
        (void)started;
        world.SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        Game::test::TestDevice::UnscaledDeltaTime() = kFrameStep;
    }
    // Runs on early returns too. The benchmarks declare their set-up first, so it is destroyed
    // last and their references to objects are dropped while the world still stands.
    ~SocialBenchSetUp() { world.TearDown(); }
};

// Makes a child object under the parent and returns its new T component. Passing false to
// SetParent keeps the child's local values instead of its place in the world.
template <class T>
Ref<T> Part(const char* name, const Ref<OrvanEngine::GameObject>& parent)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    go->AddComponent<OrvanEngine::RectTransform>();
    go->get_transform()->SetParent(parent->get_transform(), false);
    return go->AddComponent<T>();
}

// Ranking rows as the row prefab holds them: background, size element, three labels, an avatar.
class BenchRowFactory final : public Game::IPoolFactory<Ref<OrvanEngine::GameObject>>
{
public:
    // Hands out a finished row, inactive, which is also the state Recycle leaves one in. A user
    // therefore has to activate a row whether it is new or reused.
    Ref<OrvanEngine::GameObject> Create() override
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Row");
        go->AddComponent<OrvanEngine::RectTransform>();
        Ref<Game::RankingCell> cell = go->AddComponent<Game::RankingCell>();
        cell->SizeElement = go->AddComponent<OrvanEngine::UI::LayoutElement>();
        cell->Background = go->AddComponent<OrvanEngine::UI::Image>();
        // The labels and the avatar are children of the row, so moving or hiding the row takes
        // them along.
        cell->RankLabel = Part<OrvanEngine::UI::Text>("Rank", go);
        cell->NameLabel = Part<OrvanEngine::UI::Text>("Name", go);
        cell->ScoreLabel = Part<OrvanEngine::UI::Text>("Score", go);
        cell->Avatar = Part<Game::AvatarImage>("Avatar", go);
        go->SetActive(false);
        return go;
    }
    void ReleaseResources() override {}
    // As the game's pool does: a row given back stays where it was, inactive.
    void Recycle(const Ref<OrvanEngine::GameObject>& item) override { item->SetActive(false); }
    void Destroy(const Ref<OrvanEngine::GameObject>& item) override { OrvanEngine::Object::Destroy(item); }
};

class BenchRankingSource final : public Game::IRankingSource
{
public:
    // Filled once in the constructor and handed out by reference, so both sides of the pair read
    // the same entries and no copying is timed.
    std::vector<Game::RankedEntryRef> entries;
    BenchRankingSource()
    {
        for (int i = 0; i < kEntries; ++i)
        {
            auto row = std::make_shared<Game::RankedEntry>();
            row->Entry.Name = "Climber " + std::to_string(i + 1);
            row->Entry.Avatar = "avatar.rival1";
            // Scores fall from 5000 to 4901, so the entries already stand in ranking order. The
            // player's entry, index 49, is "Climber 50" with 4951.
            row->Score = 5000 - i;
            entries.push_back(std::move(row));
        }
    }
    bool IsReady() override { return true; }
    // The tab is ignored: whichever one is asked for, the same 100 entries come back.
    const std::vector<Game::RankedEntryRef>& GetEntries(int32_t) override { return entries; }
    int32_t GetPlayerIndex(int32_t, Game::Player*) override { return kOwnIndex; }
    void Reload() override {}
};

// Both timed sides fill the same column from the same pool and give their rows back before they
// end, so either can follow the other. Each leaves its scroll position in a variable, and the two
// are compared after the runs.
void RankingListBuildAgainstFillingThePooledRowsDirectly(benchmark::State& state)
{
    SocialBenchSetUp setUp;
    // The fill's time slices read the engine's real time: standing still, one pass makes every row.
    const OrvanEngine::scripttest::ScopedStandIn clock("OrvanEngine.Time::get_realtimeSinceStartup", &StandingClock);
    // Current() gives access to a process-wide slot. The old values are kept here and put back at
    // the end, so that a later benchmark does not find this one's source.
    const std::shared_ptr<Game::IRankingSource> savedSource = Game::IRankingSource::Current();
    const std::shared_ptr<Game::ISocialConnection> savedSocial = Game::ISocialConnection::Current();
    const auto source = std::make_shared<BenchRankingSource>();
    Game::IRankingSource::Current() = source;
    Game::ISocialConnection::Current() = std::make_shared<Game::SocialManager>();
    const auto pool = std::make_shared<Game::Ui::CellPool>(std::make_shared<BenchRowFactory>(), Game::RankingList::kMaxRows,
                                                           Game::PoolGrowth::AddOne, false);
    // The list is not handed the pool directly; it is shared under this service name, so this has
    // to come before the list is opened. The direct side takes its rows from the same object.
    Game::Ui::ServiceRegistry::SetShared(Game::Ui::UiService::RankingRowPool, pool);

    // The list's parts as its prefab has them: a canvas, a scroll view over a viewport and
    // a column that a vertical group lays out and a size fitter sizes.
    Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Rankings");
    root->AddComponent<OrvanEngine::RectTransform>()->set_sizeDelta(OrvanEngine::Vector2(640, 1136));
    root->AddComponent<OrvanEngine::Canvas>();
    Ref<OrvanEngine::UI::ScrollRect> scroll = Part<OrvanEngine::UI::ScrollRect>("Scroll", root);
    Ref<OrvanEngine::RectTransform> scrollRect = scroll->get_gameObject()->GetComponent<OrvanEngine::RectTransform>();
    scrollRect->set_sizeDelta(OrvanEngine::Vector2(600, 900));
    Ref<OrvanEngine::GameObject> viewportObject = OrvanEngine::New<OrvanEngine::GameObject>("Viewport");
    Ref<OrvanEngine::RectTransform> viewport = viewportObject->AddComponent<OrvanEngine::RectTransform>();
    viewportObject->get_transform()->SetParent(scroll->get_transform(), false);
    // Anchored to both corners with no extra size, the viewport covers the whole scroll view, 600
    // x 900.
    viewport->set_anchorMin(OrvanEngine::Vector2(0, 0));
    viewport->set_anchorMax(OrvanEngine::Vector2(1, 1));
    viewport->set_sizeDelta(OrvanEngine::Vector2(0, 0));
    Ref<OrvanEngine::GameObject> column = OrvanEngine::New<OrvanEngine::GameObject>("Rows");
    Ref<OrvanEngine::RectTransform> columnRect = column->AddComponent<OrvanEngine::RectTransform>();
    column->get_transform()->SetParent(viewport, false);
    // Anchored along the top edge with its pivot there, the column grows downwards as rows are
    // added. A row's local y is then negative, and its negation is the distance from the top,
    // which the direct side uses to scroll.
    columnRect->set_anchorMin(OrvanEngine::Vector2(0, 1));
    columnRect->set_anchorMax(OrvanEngine::Vector2(1, 1));
    columnRect->set_pivot(OrvanEngine::Vector2(0.5f, 1));
    columnRect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
    Ref<OrvanEngine::UI::VerticalLayoutGroup> layout = column->AddComponent<OrvanEngine::UI::VerticalLayoutGroup>();
    // Rows keep their preferred height instead of sharing out spare space.
    layout->set_childForceExpandHeight(false);
    // Makes the column as high as its rows together. The scrollable range is worked out from this
    // height, so without the fitter it would stay at the zero set above.
    column->AddComponent<OrvanEngine::UI::ContentSizeFitter>()->set_verticalFit(OrvanEngine::UI::ContentSizeFitter::FitMode::PreferredSize);
    scroll->set_viewport(viewport);
    scroll->set_content(columnRect);
    Ref<OrvanEngine::GameObject> footer = OrvanEngine::New<OrvanEngine::GameObject>("Footer");
    footer->get_transform()->SetParent(root->get_transform(), false);
    Ref<Game::RankingList> list = root->AddComponent<Game::RankingList>();
    // The parts are connected before Awake is called, so it can already use them.
    list->ScrollView = scroll;
    list->Viewport = viewport;
    list->Content = column->get_transform();
    list->ConnectFooter = footer;
    list->Awake();
    Ref<Game::RankingList::Parameters> parameters = OrvanEngine::New<Game::RankingList::Parameters>();
    // Tab 1: the whole ranking, no pictures to ask for.
    parameters->Tab = 1;

    bool ok = true;
    int frames = 0;
    // Two different impossible positions, so the comparison fails if neither side has written its
    // own.
    float oursPosition = -1.0f, referencePosition = -2.0f;
    std::vector<Ref<OrvanEngine::GameObject>> taken;
    // Room for all rows in advance, so that growing the vector does not count against the direct
    // side.
    taken.reserve(kEntries);
    benchpair::RunPair(
        state, 5,
        [&] {
            list->Open(nullptr, parameters);
            // Drives the routine to its end at once, without a frame between its steps. The
            // routine may be null, in which case the loop does nothing.
            for (OrvanEngine::Enumerator show = list->OpenRoutine(parameters); show && show->MoveNext();)
            {
            }
            int f = 0;
            // The limit of 20 frames turns a build that does not finish into a failed check below
            // instead of an endless loop.
            for (; f < 20 && list->get_IsBuilding(); ++f)
                Game::test::GameWorld::Frame();
            // Keeps the largest count over all runs for the "frames" counter.
            frames = std::max(frames, f);
            // Rows and position have to be read before Close gives the rows back. The size is
            // tested first, so back() is not called on an empty list. The last row being active
            // stands for the whole list being shown.
            const std::vector<Ref<Game::RankingCell>>& rows = list->get_Rows();
            if (!(rows.size() == static_cast<size_t>(kEntries) && rows.back()->get_gameObject()->get_activeSelf()))
            {
                ok = false;
                std::fprintf(stderr, "SocialScreensBench: %zu rows\n", rows.size());
            }
            oursPosition = scroll->get_verticalNormalizedPosition();
            // Closing is timed as well, as the direct side also releases its rows inside its timed
            // part.
            list->Close();
        },
        [&] {
            const std::vector<Game::RankedEntryRef>& entries = source->GetEntries(1);
            Ref<OrvanEngine::RectTransform> own;
            for (int i = 0; i < kEntries; ++i)
            {
                const Ref<OrvanEngine::GameObject> go = pool->Get();
                const Ref<Game::RankingCell> row = go->GetComponent<Game::RankingCell>();
                const Game::RankedEntry& e = *entries[static_cast<size_t>(i)];
                go->get_transform()->SetParent(column->get_transform(), false);
                // Pooled rows come back in any order: each taken row goes below the ones before it.
                go->get_transform()->SetAsLastSibling();
                // Even indices get the darker shade and odd ones the lighter, beginning with the
                // darker at the top.
                row->Background->set_color(i % 2 == 1 ? OrvanEngine::Color(53 / 255.0f, 57 / 255.0f, 98 / 255.0f, 0.2f)
                                                      : OrvanEngine::Color(34 / 255.0f, 36 / 255.0f, 64 / 255.0f, 0.2f));
                // The row height decides the column's height and the player's offset. It has to be
                // the list's own constant, because the two scroll positions are compared for exact
                // equality.
                row->SizeElement->set_preferredHeight(Game::RankingList::kRowHeightWithoutAvatars);
                // A name is shown as typed: markup in it is not interpreted.
                row->NameLabel->set_supportRichText(false);
                row->NameLabel->set_text(OrvanEngine::String::New(e.Entry.DisplayName()));
                // Ranks are shown from 1, so index 49 reads "50.".
                row->RankLabel->set_text(OrvanEngine::String::New(std::to_string(i + 1) + "."));
                row->ScoreLabel->set_text(OrvanEngine::String::New(std::to_string(e.Score)));
                // With the avatar hidden, the name is moved to the x position meant for rows
                // without one.
                row->Avatar->get_gameObject()->SetActive(false);
                row->NameLabel->get_rectTransform()->set_anchoredPosition(OrvanEngine::Vector2(Game::RankingCell::kNameXWithoutAvatar, 0));
                go->SetActive(true);
                // Kept for the scroll step, which needs this row's position after layout.
                if (i == kOwnIndex)
                    own = go->get_transform().As<OrvanEngine::RectTransform>();
                taken.push_back(go);
            }
            // Layout is otherwise put off until the canvases update. Without this call the
            // position and heights read next would not yet reflect the rows just added.
            OrvanEngine::Canvas::ForceUpdateCanvases();
            const float offset = -own->get_localPosition().y;
            const float range = columnRect->get_rect().height - viewport->get_rect().height;
            // Puts the player's row in the middle of the view, as far as the ends allow. Say the
            // column is 8000 high, the view 900 and the row 3960 down: the range is 7100, and
            // (3960 - 450) / 7100 gives about 0.494. A row less than half a view from the top
            // gives 0, and so does a column no higher than the view.
            const float t = range > 0.0f ? std::clamp(std::max(0.0f, offset - viewport->get_rect().height / 2.0f) / range, 0.0f, 1.0f) : 0.0f;
            // The normalized position counts from the bottom, 1 being the top, so 0.494 down from
            // the top is set as about 0.506.
            scroll->set_verticalNormalizedPosition(1.0f - t);
            // Read back through the same getter as the other side's value, so that any rounding on
            // the way in and out affects both alike.
            referencePosition = scroll->get_verticalNormalizedPosition();
            for (const Ref<OrvanEngine::GameObject>& go : taken)
                pool->Release(go);
            // Drops the references but keeps the capacity for the next run.
            taken.clear();
        });
    // Both sides scroll to the same place, somewhere between the ends.
    ok = ok && oursPosition == referencePosition && oursPosition > 0.0f && oursPosition < 1.0f;
    // There is no return here: a failed run goes on to the clean-up below, which puts the shared
    // services back.
    if (!ok)
    {
        const std::string why = "the list did not show its 100 rows scrolled to the player's row as the direct fill does (rows " +
                                std::to_string(list->get_Rows().size()) + ", positions " + std::to_string(oursPosition) + " and " +
                                std::to_string(referencePosition) + ")";
        state.SkipWithError(why.c_str());
    }
    state.counters["rows"] = kEntries;
    state.counters["frames"] = frames;
    state.counters["position"] = oursPosition;
    state.counters["position_by_hand"] = referencePosition;
    // The registry outlives this function, so the pool is taken out before it goes out of scope.
    Game::Ui::ServiceRegistry::SetShared(Game::Ui::UiService::RankingRowPool, nullptr);
    Game::IRankingSource::Current() = savedSource;
    Game::ISocialConnection::Current() = savedSocial;
    // Takes the column with it, and with that the rows that were recycled in place under it.
    OrvanEngine::Object::Destroy(root);
}
BENCHMARK(RankingListBuildAgainstFillingThePooledRowsDirectly)->Unit(benchmark::kMicrosecond);

// A delivered message: a banner of 400 x 100 and two labelled actions; its reports go nowhere.
class BenchMessage final : public Game::App::IServerMessage
{
public:
    // Set by the benchmark once the texture exists; the window and the direct fill read the same
    // one.
    Ref<OrvanEngine::Texture> Banner;
    std::string GetTitle() const override { return "Season news"; }
    std::string GetSubtitle() const override { return "This week"; }
    std::string GetBody() const override { return "The tower opens a new floor for everyone who climbed past the tenth."; }
    Ref<OrvanEngine::Texture> GetIcon() const override { return nullptr; }
    Ref<OrvanEngine::Texture> GetBanner() const override { return Banner; }
    // Two actions, so that both of the content's buttons and their labels are in use.
    int32_t GetActionCount() const override { return 2; }
    std::string GetActionLabel(int32_t index) const override { return index == 0 ? "Read" : "Later"; }
    std::string GetActionLink(int32_t) const override { return {}; }
    void ReleaseImages() override {}
    void MarkShown() override {}
    void MarkActionTaken(int32_t) override {}
    void Dismiss() override {}
};

// Opens and closes the window once through the manager to learn its frame counts and height, then
// times the same cycle against a fill by hand. The direct side leaves the content under its old
// parent and inactive, so that the manager can open it again in the next run.
void MessageWindowOpenAgainstFillingTheContentDirectly(benchmark::State& state)
{
    SocialBenchSetUp setUp;
    // The script class has to be registered before the message is created further down, and once
    // per process is enough, however often the library calls this function.
    static const bool registered = [] {
        OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameSocialBench.dll");
        img.Class<BenchMessage>("Game.Bench", "BenchMessage");
        return true;
    }();
    (void)registered;
    Ref<Game::MenuDirectory> directory = OrvanEngine::New<OrvanEngine::GameObject>("Directory")->AddComponent<Game::MenuDirectory>();
    Game::Ui::ServiceRegistry::set_MenuDirectory(directory);
    // Content 54 as its prefab has it: title, sub-title group, body, banner and two buttons.
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Message");
    // The width of 1000 is what the banner is scaled to. The direct side passes the same number to
    // BannerHeight, so change both together.
    go->AddComponent<OrvanEngine::RectTransform>()->set_sizeDelta(OrvanEngine::Vector2(1000, 700));
    Ref<Game::ServerMessageContent> content = go->AddComponent<Game::ServerMessageContent>();
    content->TitleLabel = Part<OrvanEngine::UI::Text>("Title", go);
    content->SubtitleLabel = Part<OrvanEngine::UI::Text>("Subtitle", go);
    // The group is the label's own object here, so activating the group shows the sub-title.
    content->SubtitleGroup = content->SubtitleLabel->get_gameObject();
    content->BodyLabel = Part<OrvanEngine::UI::Text>("Body", go);
    content->BannerImage = Part<OrvanEngine::UI::RawImage>("Banner", go);
    content->FirstButton = Part<OrvanEngine::UI::Button>("First", go);
    content->FirstLabel = Part<OrvanEngine::UI::Text>("Label", content->FirstButton->get_gameObject());
    content->SecondButton = Part<OrvanEngine::UI::Button>("Second", go);
    content->SecondLabel = Part<OrvanEngine::UI::Text>("Label", content->SecondButton->get_gameObject());
    content->Awake();
    // Files the content under its menu id, the id the OpenMenu calls below ask for.
    directory->AddContent(Game::ServerMessageContent::kMenuId, go);
    Ref<Game::MenuManager> manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<Game::MenuManager>();
    Game::Ui::ServiceRegistry::set_MenuManager(manager);
    Ref<Game::CanvasMenuBase> window = Game::WindowBuilder::Build(Game::ServerMessageContent::kWindowId);
    manager->AddMenu(window);
    // One frame passes before anything opens, so that what new components do in their first frame
    // is not counted as part of opening.
    Game::test::GameWorld::Frame();
    const Ref<BenchMessage> message = OrvanEngine::New<BenchMessage>();
    message->Banner = OrvanEngine::New<OrvanEngine::Texture2D>(400, 100);
    // The cast gives null if the builder returned another kind of window. The direct side needs
    // ContentRoot as the parent for the content, so nothing can be compared without it.
    const Ref<Game::FadingContentWindow> fading(dynamic_cast<Game::FadingContentWindow*>(window.Get()));
    if (!fading || !fading->ContentRoot)
    {
        state.SkipWithError("window 27 is not the fading content window");
        return;
    }
    // Runs frames until the manager has nothing under way and returns how many it took: 0 if it
    // was idle already, 100 if it was still busy at the limit.
    const auto untilIdle = [&] {
        int frames = 0;
        for (; frames < 100 && manager->get_IsBusy(); ++frames)
            Game::test::GameWorld::Frame();
        return frames;
    };
    // The frames the manager's open and close take, counted once so both sides run as many.
    manager->OpenMenu(Game::ServerMessageContent::kWindowId, Game::ServerMessageContent::kMenuId, message);
    const int openFrames = untilIdle();
    // Read while the window is open. The content started 700 high, so 250 here shows that opening
    // it fitted the height to the banner.
    const float openedHeight = content->get_RectTransform()->get_rect().height;
    manager->CloseMenu(true);
    const int closeFrames = untilIdle();
    // Taken after the close, so this is where the manager keeps the content while it is not shown.
    const Ref<OrvanEngine::Transform> home = go->get_transform()->get_parent();
    const Ref<OrvanEngine::Canvas> canvas = window->get_Canvas();
    // A count above 0 shows that a transition really ran. The height follows from the banner's
    // shape: 1000 wide at 400 x 100 gives 1000 * 100 / 400 = 250.
    bool ok = openFrames > 0 && openedHeight == 250.0f;
    float referenceHeight = 0.0f;
    benchpair::RunPair(
        state, 5,
        [&] {
            manager->OpenMenu(Game::ServerMessageContent::kWindowId, Game::ServerMessageContent::kMenuId, message);
            // Each run has to take exactly the frames counted beforehand, or the two sides would
            // not cover the same work. After one mismatch ok stays false, and the waiting is then
            // skipped as well.
            ok = ok && untilIdle() == openFrames && manager->GetTopMenuId() == Game::ServerMessageContent::kWindowId;
            manager->CloseMenu(true);
            // A top menu id of 0 means that no menu is left open.
            ok = ok && untilIdle() == closeFrames && manager->GetTopMenuId() == 0;
        },
        [&] {
            // The manager takes no part in this side, so the window's canvas is switched on and
            // off by hand.
            if (canvas)
                canvas->set_enabled(true);
            go->get_transform()->SetParent(fading->ContentRoot, false);
            go->SetActive(true);
            // Message texts are shown literally, with markup switched off, like the names in the
            // ranking.
            const auto set = [](const Ref<OrvanEngine::UI::Text>& label, const std::string& text) {
                label->set_supportRichText(false);
                label->set_text(OrvanEngine::String::New(text));
            };
            set(content->TitleLabel, Game::TextUtils::ToUpper(message->GetTitle()));
            content->SubtitleGroup->SetActive(true);
            set(content->SubtitleLabel, Game::TextUtils::ToUpper(message->GetSubtitle()));
            content->BodyLabel->set_enabled(true);
            set(content->BodyLabel, message->GetBody());
            content->FirstButton->get_gameObject()->SetActive(true);
            set(content->FirstLabel, Game::TextUtils::ToUpper(message->GetActionLabel(0)));
            content->SecondButton->get_gameObject()->SetActive(true);
            set(content->SecondLabel, Game::TextUtils::ToUpper(message->GetActionLabel(1)));
            content->BannerImage->set_enabled(true);
            content->BannerImage->set_texture(message->Banner);
            // Changes the height alone and leaves the anchors as they are. The result has to match
            // the height measured after the manager's open.
            content->get_RectTransform()->SetSizeWithCurrentAnchors(OrvanEngine::RectTransform::Axis::Vertical,
                                                                    Game::ServerMessageContent::BannerHeight(1000.0f, 400, 100));
            referenceHeight = content->get_RectTransform()->get_rect().height;
            // The frames themselves cost time. Running as many here leaves the manager's own work
            // and its transition as the difference between the sides.
            for (int i = 0; i < openFrames; ++i)
                Game::test::GameWorld::Frame();
            go->SetActive(false);
            // Back to the parent noted earlier, so the next open through the manager starts from
            // the state its own close leaves.
            go->get_transform()->SetParent(home, false);
            if (canvas)
                canvas->set_enabled(false);
            for (int i = 0; i < closeFrames; ++i)
                Game::test::GameWorld::Frame();
        });
    ok = ok && referenceHeight == openedHeight;
    if (!ok)
        state.SkipWithError("the manager did not open window 27 over the message, 250 high, and close it in the frames counted");
    state.counters["open_frames"] = openFrames;
    state.counters["close_frames"] = closeFrames;
    // The registry is process-wide, so both entries are cleared before the world they belong to is
    // torn down by the set-up object.
    Game::Ui::ServiceRegistry::set_MenuManager(nullptr);
    Game::Ui::ServiceRegistry::set_MenuDirectory(nullptr);
}
BENCHMARK(MessageWindowOpenAgainstFillingTheContentDirectly)->Unit(benchmark::kMicrosecond);
} // namespace

// The library's own main is enough, because each benchmark starts the runtime through its set-up
// object.
BENCHMARK_MAIN();
