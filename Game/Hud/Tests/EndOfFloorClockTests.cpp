// When each step of the two end-of-floor flows happens on the clock, under several time
// scales: the victory sequence's waits and the walk-off's own waits count real time, so
// slow motion, fast motion and a paused game leave them where they are; only the walk-off's
// two closing waits (after the next floor is loaded) are the engine's scaled ones.
// One frame is 0.02 s of real time; the delayed calls follow the scaled clock, as in the player.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorEntry.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Hud/MainScreen/EndOfFloorFlow.h"
#include "Game/Hud/MainScreen/FloorCompletionSequence.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/StubMenus.h"
#include "Game/Tests/CoroutineTestHost.h"
#include "Game/Tests/CountedSaveFiles.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/KeyedFloors.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Time.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Layout/CanvasScaler.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// The flows' operations are only noted, each taking the frame it is handed over in.
class NotingCoroutines final : public ICoroutineService
{
public:
    explicit NotingCoroutines(std::function<void(const std::string&)> note) : m_Note(std::move(note)) {}
    Ref<OrvanEngine::Coroutine> RunDelayed(GameOperationRef operation, float) override
    {
        if (const auto* phase = dynamic_cast<const KindValueArgs*>(operation.get()))
            m_Note(phase->get_Phase() == FloorPhase::Outro ? "outro" : phase->get_Phase() == FloorPhase::Skip ? "skip" : "phase");
        else if (dynamic_cast<const ObjectKindArgs*>(operation.get()))
            m_Note("leave");
        else if (dynamic_cast<const EnterFloorOperation*>(operation.get()))
            m_Note("enter");
        return nullptr;
    }
    Ref<OrvanEngine::Coroutine> RunDelayedOn(Character&, GameOperationRef operation, float delay) override { return RunDelayed(std::move(operation), delay); }
    void StopAndClear(const Ref<OrvanEngine::MonoBehaviour>&, Ref<OrvanEngine::Coroutine>& handle) override { handle = nullptr; }

private:
    std::function<void(const std::string&)> m_Note;
};

struct FloorEndClockWorld : GameWorld
{
    std::unique_ptr<OrvanEngine::scripttest::ScopedTestTimeManager> time;
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<CountedSaveFiles> saves = std::make_shared<CountedSaveFiles>();
    std::shared_ptr<ISaveFiles> keptSaves;
    Ref<MenuManager> menus;
    Ref<CoroutineTestHost> host;
    int32_t frame = 0;
    // "frame step", in the order they happened.
    std::vector<std::string> steps;

    void Note(const std::string& step) { steps.push_back(std::to_string(frame) + " " + step); }

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Texture2D::get_whiteTexture", &OrvanEngine::scripttest::TestWhiteTexture);
        OrvanEngine::UI::RegisterUIScriptClasses();
        time = std::make_unique<OrvanEngine::scripttest::ScopedTestTimeManager>(true);
        OrvanEngine::scripttest::UseTimeManagerClockForDelayedCalls();
        TestDevice::UnscaledDeltaTime() = 0.02f;
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        keptSaves = ISaveFiles::Current();
        ISaveFiles::Current() = saves;

        model->player = std::make_shared<Player>();
        model->player->floorIndex = 1;
        model->player->modeIntroSeen = true;
        model->currentFloor = std::make_shared<FloorState>();
        model->currentFloor->floorNumber = 2;
        ServiceRegistry::set_Game(model);
        auto levels = std::make_shared<DungeonLevelRegistry>();
        AddKeyedFloors(*levels, 3);
        ServiceRegistry::set_DungeonLevels(levels);
        ServiceRegistry::set_Coroutines(std::make_shared<NotingCoroutines>([this](const std::string& s) { Note(s); }));
        auto hub = std::make_shared<GameSignalHub>();
        hub->add_HeroCue(GameEvent015Handler::Lambda([this](Character*) { Note("event 15"); }));
        hub->add_ModeSequenceFinished(GameEvent132Handler::Lambda([this]() { Note("event 132"); }));
        ServiceRegistry::set_Events(hub);
        auto ui = std::make_shared<UiEventHub>();
        ui->add_MenuChanging(MenuChangedHandler::Lambda([this](MenuId from, MenuId to) {
            Note("menus " + std::to_string(int32_t(from)) + ">" + std::to_string(int32_t(to)));
        }));
        Ui::ServiceRegistry::set_Events(ui);
        menus = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
        Ui::ServiceRegistry::set_MenuManager(menus);
        host = AddCoroutineTestHost(OrvanEngine::New<OrvanEngine::GameObject>("Runner"));
        // The loading window: a plain frame, so that the closes between the closing waits show.
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window31");
        go->AddComponent<OrvanEngine::RectTransform>();
        go->AddComponent<OrvanEngine::Canvas>();
        go->AddComponent<OrvanEngine::UI::CanvasScaler>();
        go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
        const Ref<StubWindow> window = go->AddComponent<StubWindow>();
        window->Id = EndOfFloorFlow::kLoadingWindow;
        menus->AddMenu(window);
    }
    void TearDown() override
    {
        OrvanEngine::Time::set_timeScale(1.0f);
        host = nullptr;
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        Ui::ServiceRegistry::set_Events(nullptr);
        menus = nullptr;
        ISaveFiles::Current() = keptSaves;
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        ConfigProvider::Current().Reset();
        time.reset();
        GameWorld::TearDown();
    }

    // No window open, nothing noted, the clock at its own pace.
    void Reset()
    {
        OrvanEngine::Time::set_timeScale(1.0f);
        if (menus->GetTopMenuId() != 0)
            menus->CloseAllMenusAtOnce();
        for (int32_t i = 0; i < 5; ++i)
            Frame();
        steps.clear();
    }
    // Runs the flow at the scale for `frames` frames, the scale turned to `after` from frame `turn` on.
    void Play(IEndOfFloorFlow& flow, float scale, int32_t frames, int32_t turn = -1, float after = 1.0f)
    {
        OrvanEngine::Time::set_timeScale(scale);
        ScriptLogCapture log;
        size_t seen = 0;
        // The victory's inner moments, from its log (noted after the frame's other steps).
        auto stampLog = [&] {
            const std::vector<std::string> lines = log.Messages();
            for (; seen < lines.size(); ++seen)
                for (const auto& [part, step] : {std::pair{"the hero celebrates", "cheer"}, {"the white fade starts", "white fade"}, {"the storm ends", "storm end"}})
                    if (lines[seen].find(part) != std::string::npos)
                        Note(step);
        };
        frame = 0;
        host->StartCoroutine(flow.Run());
        stampLog();
        for (frame = 1; frame <= frames; ++frame)
        {
            if (frame == turn)
                OrvanEngine::Time::set_timeScale(after);
            Frame();
            stampLog();
        }
        host->StopAllCoroutines();
    }
};

// Each row plays one flow from its start: the frame each step happens in, 0.02 s of real time a frame.
// The walk-off: 1.3 s of its own waits (65 frames) and the menus' frames before the loading window;
// after the next floor's load, a scaled 0.4 s (20 frames at scale 1) before the menus close and
// another before events 15 and 132. The victory: 1 s before the notice, 0.4 s before the cheer,
// the 1.5 s cheer, 0.5 + 0.6 + 0.4 s before the storm, 2.5 s of storm (its white fade from three
// quarters), then 0.4 s before the close and 0.4 s before the events, all of them real time.
TEST_F(FloorEndClockWorld, EachStepComesWhenItsWaitsClockSaysUnderEveryTimeScale)
{
    struct Row
    {
        const char* flow;
        float scale;
        // The scale turned to 1 at this frame (-1: never).
        int32_t turn;
        std::vector<std::string> steps;
    };
    const std::vector<std::string> walkOff = {"0 outro", "67 menus 0>31", "67 leave", "68 enter"};
    auto closing = [&walkOff](int32_t close, int32_t events) {
        std::vector<std::string> all = walkOff;
        for (const std::string& s : {std::to_string(close) + " menus 31>0", std::to_string(events) + " event 15", std::to_string(events) + " event 132"})
            all.push_back(s);
        return all;
    };
    const std::vector<std::string> victory = {"0 skip",     "52 menus 0>28",  "72 cheer",     "318 white fade", "350 menus 0>31", "350 leave",
                                              "350 storm end", "351 enter",      "372 menus 31>0", "392 event 15",  "392 event 132"};
    const Row rows[] = {
        {"walk-off", 1.0f, -1, closing(70 + 20, 90 + 1 + 20)},
        {"walk-off", 0.5f, -1, closing(70 + 40, 110 + 1 + 40)},   // slow motion: the closing waits last twice as long
        {"walk-off", 2.0f, -1, closing(70 + 10, 80 + 1 + 10)},
        {"walk-off", 0.0f, -1, walkOff},                          // paused: held behind the loading window
        {"walk-off", 0.0f, 200, closing(200 + 20, 220 + 1 + 20)}, // and going on once the game does
        {"victory", 1.0f, -1, victory},
        {"victory", 0.5f, -1, victory},
        {"victory", 2.0f, -1, victory},
        {"victory", 0.0f, -1, victory},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.flow) + " at time scale " + std::to_string(row.scale) + (row.turn >= 0 ? ", then 1" : ""));
        Reset();
        model->currentFloor = std::make_shared<FloorState>();
        model->currentFloor->floorNumber = 2;
        std::shared_ptr<IEndOfFloorFlow> flow;
        if (std::string(row.flow) == "victory")
            flow = FloorCompletionSequence::Create("On");
        else
            flow = EndOfFloorFlow::CreateForMainFloor(model->currentFloor, "On");
        Play(*flow, row.scale, 500, row.turn);
        EXPECT_EQ(steps, row.steps);
    }
}
} // namespace
} // namespace Game::test
