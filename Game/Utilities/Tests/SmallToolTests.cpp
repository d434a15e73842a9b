// The small scene components and debug tools: box bounds, the orbit camera's
// limits under injected mouse input, the blur's intermediate size, the native
// message lines, the kind catalogue's lookup, the offset placer, motion facing,
// the event sink, the reward line, the home-screen calls, the count-scaled value
// and the log overlay's lines through a recording immediate-mode GUI.
#include <cstdio>

#include <gtest/gtest.h>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/PresentationSeams.h"
#include "Game/Tests/CoreServicesTestDevice.h"
#include "ScriptApi/Tests/GUIFacingWorld.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/TypedLookups.h"

#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Debug/DebugTools.h"
#include "Game/Bootstrap/RatingPrompt.h"
#include "Game/Utilities/SmallComponents.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

// Fixture whose objects outlive no case: whatever Object() makes, and whatever a case pushes into
// the list by hand, is destroyed in TearDown.
struct SmallToolWorld : GameWorld
{
    void TearDown() override
    {
        // Newest first, so a child registered after its parent goes before it: PanelContent before
        // Panel, the relay before Host.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            OrvanEngine::Object::DestroyImmediate(*it);
        // Both input hooks are static and shared by the whole process. Without putting the
        // engine's functions back, a later case would still read the injected input.
        OrbitCamera::mouseButton = &OrvanEngine::Input::GetMouseButton;
        OrbitCamera::axis = &OrvanEngine::Input::GetAxis;
        // The base goes down last, so the objects above are destroyed while the game world still
        // stands.
        GameWorld::TearDown();
    }
    Ref<OrvanEngine::GameObject> Object(const char* name)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        // Held as the base Object type, so the list can also take things that are not game
        // objects, such as the kind catalogue.
        objects.push_back(Ref<OrvanEngine::Object>(go.Get()));
        return go;
    }
    std::vector<Ref<OrvanEngine::Object>> objects;
};

// Compares each component within 1e-4, since turned vectors carry float rounding and would miss an
// exact match.
void ExpectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(SmallToolWorld, ABoxsWorldBoundsFollowItsTurn)
{
    Ref<OrvanEngine::GameObject> go = Object("Box");
    Ref<BoxArea> box = go->AddComponent<BoxArea>();
    // The box keeps its default size of one unit a side, so the scale alone gives the size 2 x 4 x
    // 6.
    go->get_transform()->set_localScale(Vector3(2, 4, 6));
    go->get_transform()->set_position(Vector3(1, 2, 3));
    ExpectNear(box->GetWorldBounds().get_size(), Vector3(2, 4, 6));
    // A quarter turn about y swaps the x and z extents: (2, 4, 6) becomes (6, 4, 2). The height
    // and the centre stay, because the box turns about its own position.
    go->get_transform()->set_rotation(OrvanEngine::Quaternion::Euler(0, 90, 0));
    ExpectNear(box->GetWorldBounds().get_size(), Vector3(6, 4, 2));
    ExpectNear(box->GetWorldBounds().get_center(), Vector3(1, 2, 3));
}

// Injected input shared by both orbit camera cases. The first case sets this to false and must put
// it back to true at its end, since the second one drags without setting it.
bool g_Pressed = true;
float g_Vertical = 0.0f;
bool Pressed(int32_t) { return g_Pressed; }
float g_Scroll = 0.0f;
// Stands in for the engine's axis reading. An axis other than scroll and vertical reads 0, so the
// yaw gets no input from the horizontal axis.
float Axis(std::string_view name)
{
    if (name == OrbitCamera::kScrollAxis)
        return g_Scroll;
    return name == OrbitCamera::kVerticalAxis ? g_Vertical : 0.0f;
}

TEST_F(SmallToolWorld, TheOrbitCamerasDefaultsAndResets)
{
    // With no button held, the later UpdateView calls see no drag, and what still changes comes
    // from the limits and the scroll axis.
    g_Pressed = false;
    OrbitCamera::mouseButton = &Pressed;
    OrbitCamera::axis = &Axis;
    Ref<OrvanEngine::GameObject> target = Object("Target");
    Ref<OrvanEngine::GameObject> go = Object("Camera");
    Ref<OrbitCamera> camera = go->AddComponent<OrbitCamera>();
    // Paired by index with the expected values below, fifteen on each side. A field added here
    // needs its value at the same place there, and a failure names the index.
    const float defaults[] = {camera->distance, camera->minDistance, camera->maxDistance, camera->yawSpeed, camera->pitchSpeed, camera->zoomSpeed,
                              camera->pitchMin, camera->pitchMax, camera->zoomSmoothTime, camera->horizontalSmoothTime, camera->verticalSmoothTime,
                              camera->yaw, camera->pitch, camera->startDistance, camera->wantedDistance};
    const float expected[] = {10, 5, 15, 5, 5, 5, 15, 70, 0.025f, 0.05f, 0.1f, 0, 0, 0, 0};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_FLOAT_EQ(defaults[i], expected[i]) << "field " << i;

    // No target: the error, and every field as it was.
    camera->yaw = 33.0f;
    // The 33 set just before differs from the 0 that a finished reset writes, so finding it again
    // shows that the error came before the first write to the yaw.
    EXPECT_THROW(camera->ResetToTarget(), OrvanEngine::NullReferenceException);
    EXPECT_EQ(camera->yaw, 33.0f);
    EXPECT_EQ(camera->distance, 10.0f);

    camera->target = target->get_transform();
    // The target stands at the origin, so the measured distance equals "away". At 20 the distance
    // passes the default maximum of 15 and the maximum is raised to 20. At 3 the distance stays
    // below the minimum of 5 without being lifted, and the maximum is still the 20 of the first
    // row, so the order of the rows matters.
    struct
    {
        float away, distance, maxDistance;
    } table[] = {{20.0f, 20.0f, 20.0f}, {3.0f, 3.0f, 20.0f}};
    for (const auto& c : table)
    {
        go->get_transform()->set_position(Vector3(0, 0, -c.away));
        // A pitch other than 0 goes in before each reset, so the zero checked below must come from
        // the reset itself.
        camera->pitch = 40.0f;
        camera->ResetToTarget();
        EXPECT_FLOAT_EQ(camera->distance, c.distance);
        EXPECT_FLOAT_EQ(camera->startDistance, c.distance);
        EXPECT_FLOAT_EQ(camera->wantedDistance, c.distance);
        EXPECT_FLOAT_EQ(camera->maxDistance, c.maxDistance);
        EXPECT_EQ(camera->yaw, 0.0f);
        EXPECT_EQ(camera->pitch, 0.0f);
        EXPECT_FLOAT_EQ(camera->minDistance, 5.0f);
    }
    // The next step lifts the elevation to its minimum, held or not.
    g_Vertical = 0.0f;
    // The reset left the pitch at 0, below pitchMin. UpdateView applies the limits even without a
    // drag, so the pitch becomes 15.
    camera->UpdateView();
    EXPECT_FLOAT_EQ(camera->pitch, 15.0f);

    // A zoom reading of exactly 0.01 sets no goal; 0.011 does.
    struct
    {
        // The limit is strict and works on the size of the reading, so -0.01 is ignored just like
        // 0.01.
        float zoom;
        bool moves;
    } zooms[] = {{0.01f, false}, {-0.01f, false}, {0.011f, true}};
    for (const auto& z : zooms)
    {
        // Each row starts from a fresh reset and reads its goal after it, so a goal moved by an
        // earlier row cannot be taken for a change in this one.
        camera->ResetToTarget();
        const float goal = camera->wantedDistance;
        g_Scroll = z.zoom;
        camera->UpdateView();
        EXPECT_EQ(camera->wantedDistance != goal, z.moves) << z.zoom;
    }
    g_Scroll = 0.0f;

    // The view reset: zero angles, the measured distance at once; the smoothing keeps its state.
    camera->yaw = 50.0f;
    camera->pitch = 60.0f;
    // Angles and distance are all set away from their reset values first, so that ResetView has to
    // write each of them.
    camera->distance = 9.0f;
    // ResetView must leave the smoothing state alone, so these copies are compared exactly,
    // without a tolerance. The next steps then ease on from where the camera was.
    const float velocity = camera->velocityX;
    const Vector3 smoothed = camera->smoothedPosition;
    camera->ResetView();
    EXPECT_EQ(camera->yaw, 0.0f);
    EXPECT_EQ(camera->pitch, 0.0f);
    EXPECT_FLOAT_EQ(camera->distance, camera->startDistance);
    EXPECT_FLOAT_EQ(camera->wantedDistance, camera->startDistance);
    EXPECT_EQ(camera->velocityX, velocity);
    EXPECT_TRUE(camera->smoothedPosition == smoothed);
    // Back to the held state in which the next orbit case expects to find it.
    g_Pressed = true;
}

TEST_F(SmallToolWorld, TheOrbitCameraKeepsItsPitchWithinItsLimits)
{
    OrbitCamera::mouseButton = &Pressed;
    OrbitCamera::axis = &Axis;
    Ref<OrvanEngine::GameObject> target = Object("Target");
    Ref<OrvanEngine::GameObject> go = Object("Camera");
    go->get_transform()->set_position(Vector3(0, 0, -10));
    Ref<OrbitCamera> camera = go->AddComponent<OrbitCamera>();
    camera->target = target->get_transform();
    camera->Begin();
    EXPECT_FLOAT_EQ(camera->distance, 10.0f);

    // Dragging up and down: never outside 15..70.
    const struct
    {
        // The pitch changes by minus the reading times pitchSpeed, which is 5, and each row goes
        // on from the last pitch. At 70 a reading of -1 asks for 75 and stays at 70. At 15 a
        // reading of -2 adds 10 and gives 25. A reading of 80 then asks for 25 - 400 = -375, which
        // comes back by a turn to -15 and ends at the limit of 15.
        float vertical;
        float pitch;
    } steps[] = {{-100.0f, 70.0f}, {-1.0f, 70.0f}, {100.0f, 15.0f}, {-2.0f, 25.0f}, {80.0f, 15.0f}};
    for (const auto& s : steps)
    {
        g_Vertical = s.vertical;
        camera->UpdateView();
        EXPECT_FLOAT_EQ(camera->pitch, s.pitch) << s.vertical;
    }
    // A wound-up angle comes back by whole turns first: -400 is -40, then the limit.
    EXPECT_FLOAT_EQ(OrbitCamera::ClampAngle(-400.0f, -90.0f, 90.0f), -40.0f);
    EXPECT_FLOAT_EQ(OrbitCamera::ClampAngle(-400.0f, 15.0f, 70.0f), 15.0f);
    // The transform moved toward the orbit and looks at the target.
    EXPECT_NE(go->get_transform()->get_position().z, -10.0f);
}

// What the overlay drew in one repaint of the engine GUI, one line a label.
std::vector<std::string> OverlayLines(const std::vector<OrvanEngine::scripttest::GUIFacingDraw>& draws)
{
    std::vector<std::string> lines;
    for (const OrvanEngine::scripttest::GUIFacingDraw& d : draws)
    {
        // The colours are matched exactly. A slightly different tint reads as "other" and fails
        // the comparison.
        const char* colour = d.textColor == OrvanEngine::Color(1.0f, 0.1f, 0.1f, 1.0f)   ? "red"
                             : d.textColor == OrvanEngine::Color(1.0f, 1.0f, 0.0f, 1.0f) ? "yellow"
                                                                                         : "other";
        // Room for eight %g numbers of at most 13 characters and 10 characters between them, 114
        // in all. The text is joined on afterwards as a string, so its length does not count here.
        char box[160];
        std::snprintf(box, sizeof box, "%g,%g %gx%g in %g,%g %gx%g", d.screen.x, d.screen.y, d.screen.width, d.screen.height, d.clip.x, d.clip.y,
                      d.clip.width, d.clip.height);
        lines.push_back(std::string(colour) + " " + std::to_string(d.fontSize) + " " + box + " " + d.text);
    }
    return lines;
}

TEST_F(SmallToolWorld, TheLogOverlayListsErrorsThenWarningsOneLineEachWhileEnabled)
{
    // The device is shared state, so the case resets it both before it starts and after it has
    // switched the editor flag on.
    CoreTestDevice::Reset();
    // The screen size fixes every number in the expected lines. From a height of 800 come the font
    // 20, the top 152 and the view height 512. From a width of 1000 comes a view of 980, with 10
    // left free at each side.
    TestDevice::ScreenWidth() = 1000;
    TestDevice::ScreenHeight() = 800;
    OrvanEngine::scripttest::InstallGUIFacingWorld();
    // Sends a message the way the engine reports its own, through the log callback, so the overlay
    // has to be listening to see it.
    auto engineLog = [](const char* message, const char* stack, OrvanEngine::LogType type) {
        OrvanEngine::Application::CallLogCallback(OrvanEngine::String::New(message), OrvanEngine::String::New(stack), type, true);
    };
    // The overlay has to exist before the first message, because it shows what it heard while
    // enabled.
    Ref<DebugLogOverlay> overlay = Object("Overlay")->AddComponent<DebugLogOverlay>();
    // Nothing to show: nothing drawn, and plain lines never count.
    engineLog("plain", "", OrvanEngine::LogType::Log);
    EXPECT_TRUE(OrvanEngine::scripttest::GUIFacingRepaint().empty());

    // A warning alone shows; the font is 2.5 % of the height, the view 64 % of it from 19 %.
    engineLog("careful", "at A()", OrvanEngine::LogType::Warning);
    EXPECT_EQ(OverlayLines(OrvanEngine::scripttest::GUIFacingRepaint()),
              (std::vector<std::string>{"yellow 20 10,152 990x20 in 10,152 980x512 careful @ at A()"}));

    // Errors, asserts and exceptions come first whatever their order; each is one line.
    engineLog("bad\nworse", "at B()\nat C()", OrvanEngine::LogType::Exception);
    engineLog("asserted", "", OrvanEngine::LogType::Assert);
    // A message sent while the overlay is disabled is lost for good: "unseen" does not turn up
    // once it is enabled again, while the entries from before are kept.
    overlay->set_enabled(false);
    engineLog("unseen", "", OrvanEngine::LogType::Error);
    overlay->set_enabled(true);
    engineLog("failed", "at D()", OrvanEngine::LogType::Error);
    // The lines are 20 apart, at 152, 172, 192 and 212. The warning was logged first and still
    // comes last, below the three red ones, which keep their own order.
    EXPECT_EQ(OverlayLines(OrvanEngine::scripttest::GUIFacingRepaint()),
              (std::vector<std::string>{"red 20 10,152 990x20 in 10,152 980x512 bad | worse @ at B() | at C()", "red 20 10,172 990x20 in 10,152 980x512 asserted @ ",
                                        "red 20 10,192 990x20 in 10,152 980x512 failed @ at D()",
                                        "yellow 20 10,212 990x20 in 10,152 980x512 careful @ at A()"}));
    // The lines fit: the wheel over the view leaves it where it is.
    OrvanEngine::scripttest::GUIFacingPointer(OrvanEngine::EventType::ScrollWheel, OrvanEngine::Vector2(500, 300), 3.0f);
    OrvanEngine::scripttest::GUIFacingRepaint();
    EXPECT_EQ(overlay->scrollPosition.y, 0.0f);

    // In the editor it draws nothing.
    CoreTestDevice::Get().editor = true;
    EXPECT_TRUE(OrvanEngine::scripttest::GUIFacingRepaint().empty());
    CoreTestDevice::Reset();
}

TEST(QuarterBlur, IntermediatesAreAQuarterRoundedDown)
{
    int32_t w = 0, h = 0;
    // The sizes are chosen to tell rounding down from rounding to nearest: 1022 / 4 = 255.5 gives
    // 255 and 766 / 4 = 191.5 gives 191.
    QuarterBlurEffect::IntermediateSize(1022, 766, w, h);
    EXPECT_EQ(w, 255);
    EXPECT_EQ(h, 191);
    // A side shorter than 4 gives 0. The function sets no lower limit of 1, so a caller with a
    // tiny source has to expect an empty size.
    QuarterBlurEffect::IntermediateSize(3, 4, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 1);
}

TEST_F(SmallToolWorld, NativeMessagesAreLoggedAsLines)
{
    Ref<NativeMessageReceiver> receiver = Object("NativeMessages")->AddComponent<NativeMessageReceiver>();
    ScriptLogCapture log;
    // This one name is turned into a sentence of its own. Other text, such as "paused" below, is
    // passed through after the prefix.
    receiver->OnNativeMessage(OrvanEngine::String::New("memoryWarning"));
    receiver->OnNativeMessage(OrvanEngine::String::New("paused"));
    EXPECT_TRUE(log.ExpectMessages({"Native message: the device is low on memory", "Native message: paused"}));
}

TEST_F(SmallToolWorld, TheKindCatalogueFindsTheFirstEntryOfAKindAndLogsAMiss)
{
    Ref<KindValueCatalog> catalog = OrvanEngine::ScriptableObject::CreateInstance<KindValueCatalog>();
    // Object() makes only game objects, so the catalogue is registered by hand to be destroyed
    // with the rest.
    objects.push_back(Ref<OrvanEngine::Object>(catalog.Get()));
    // Kind 0 is a real kind, not "no entry"; kind 3 appears twice.
    catalog->entries = OrvanEngine::Array<KindValueCatalog::Entry>::From({{0, 10}, {3, 30}, {-2, 20}, {3, 31}});
    ScriptLogCapture log;
    // Kind 3 has to give 30, from the earlier of its two entries, and not 31. Negative kinds are
    // looked up like the others.
    const struct
    {
        int32_t kind;
        int32_t value;
    } hits[] = {{0, 10}, {3, 30}, {-2, 20}};
    for (const auto& hit : hits)
    {
        const std::optional<KindValueCatalog::Entry> found = catalog->Find(hit.kind);
        ASSERT_TRUE(found.has_value()) << "kind " << hit.kind;
        EXPECT_EQ(found->kind, hit.kind);
        EXPECT_EQ(found->value, hit.value) << "kind " << hit.kind;
    }
    // Checked before the miss below, so that it proves the hits alone log nothing.
    EXPECT_TRUE(log.ExpectNothing());
    EXPECT_FALSE(catalog->Find(7).has_value());
    EXPECT_TRUE(log.ExpectRecords({{"No catalogue entry of kind 7", OrvanEngine::LogType::Error}}));

    log.Clear();
    // An empty list is an ordinary miss: no value and one log record. A null list is an error and
    // raises instead, as the last lines show.
    catalog->entries = OrvanEngine::New<OrvanEngine::Array<KindValueCatalog::Entry>>(0);
    EXPECT_FALSE(catalog->Find(0).has_value());
    EXPECT_EQ(log.Count(), 1u);
    catalog->entries = nullptr;
    EXPECT_THROW(catalog->Find(0), OrvanEngine::NullReferenceException);
}

TEST_F(SmallToolWorld, TheOffsetPlacerMovesItsNamedChildOnceAndFailsWithoutOne)
{
    Ref<OrvanEngine::GameObject> panel = Object("Panel");
    Ref<OrvanEngine::GameObject> content = Object("PanelContent");
    Ref<OrvanEngine::RectTransform> rect = content->AddComponent(OrvanEngine::TypeOf<OrvanEngine::RectTransform>()).As<OrvanEngine::RectTransform>();
    ASSERT_TRUE(rect);
    rect->SetParent(panel->get_transform());
    // Starting away from zero shows that the offset is added to the position and does not replace
    // it.
    rect->set_anchoredPosition(OrvanEngine::Vector2(1.0f, 2.0f));
    Ref<ChildOffsetPlacer> placer = panel->AddComponent<ChildOffsetPlacer>();
    placer->offset = OrvanEngine::Vector2(10.0f, -4.0f);
    placer->Apply();
    // The second call must change nothing. (1, 2) + (10, -4) = (11, -2), while applying the offset
    // twice would give (21, -6).
    placer->Apply();
    EXPECT_EQ(rect->get_anchoredPosition(), OrvanEngine::Vector2(11.0f, -2.0f));
    EXPECT_TRUE(placer->applied);

    Ref<ChildOffsetPlacer> lonely = Object("Lonely")->AddComponent<ChildOffsetPlacer>();
    EXPECT_THROW(lonely->Apply(), OrvanEngine::NullReferenceException);
    // The flag is set only when the move worked, so a failed call does not count as the one
    // allowed move.
    EXPECT_FALSE(lonely->applied);
}

TEST_F(SmallToolWorld, MotionFacingPointsBackAlongTheWayAndStandsStillWhenStill)
{
    Ref<OrvanEngine::GameObject> go = Object("Walker");
    Ref<MotionFacing> facing = go->AddComponent<MotionFacing>();
    Ref<OrvanEngine::Transform> t = go->get_transform();
    t->set_forward(Vector3(0.0f, 0.0f, 1.0f));
    // Start has to run before the first Update, so that a walker that has not moved yet finds no
    // step and keeps its forward direction.
    facing->Start();
    facing->Update();
    ExpectNear(t->get_forward(), Vector3(0.0f, 0.0f, 1.0f));
    // The new forward is the last position minus the current one: (0, 0, 0) - (1, 0, 0) = (-1, 0,
    // 0), against the direction of travel.
    t->set_position(Vector3(1.0f, 0.0f, 0.0f));
    facing->Update();
    ExpectNear(t->get_forward(), Vector3(-1.0f, 0.0f, 0.0f));
    ExpectNear(facing->lastPosition, Vector3(1.0f, 0.0f, 0.0f));
    // A step below the normalisation's floor is standing still.
    t->set_position(Vector3(1.0f, 0.0f, 5e-6f));
    facing->Update();
    ExpectNear(t->get_forward(), Vector3(-1.0f, 0.0f, 0.0f));
    ExpectNear(facing->lastPosition, Vector3(1.0f, 0.0f, 0.0f));
}

TEST_F(SmallToolWorld, TheEventSinkMakesItsRelayChildAndSubscribesOnlyWhereAHubIs)
{
    Ref<OrvanEngine::GameObject> host = Object("Host");
    Ref<EventSinkService> sink = host->AddComponent<EventSinkService>();
    IEventSinkService& service = *sink;
    // No hub is registered yet, and Subscribe raises instead of quietly doing nothing.
    EXPECT_THROW(service.Subscribe(), OrvanEngine::NullReferenceException);

    OrvanEngine::Enumerator routine = service.Initialize();
    // The routine finishes in its first step, so one MoveNext is enough to have the relay made.
    EXPECT_FALSE(routine->MoveNext());
    ASSERT_TRUE(sink->get_Relay());
    // The sink made this object itself, so it is registered by hand. It has to be taken here,
    // because Shutdown clears the sink's reference to it.
    objects.push_back(Ref<OrvanEngine::Object>(sink->get_Relay()->get_gameObject().Get()));
    EXPECT_EQ(sink->get_Relay()->get_gameObject()->get_name()->ToUTF8(), "Game.EventSinkRelay");
    EXPECT_TRUE(sink->get_Relay()->get_transform()->get_parent() == host->get_transform());

    // The hub sits in a registry shared with other cases, so it is cleared again below.
    ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    service.Subscribe();
    IGameEvents& hub = *ServiceRegistry::get_Events();
    // Both events carry null characters. The subscribed handlers must cope with that, as an
    // exception here would fail the case.
    hub.RaiseCharacterHealed(nullptr, 5.0, false);
    hub.RaiseAttackFinished(nullptr, nullptr, Vector3(0.0f, 0.0f, 0.0f), 2);
    service.Unsubscribe();
    // Removing what is no longer there does nothing.
    service.Unsubscribe();
    ServiceRegistry::ClearEvents();

    // A source is set first, so that the empty one after Shutdown shows that Shutdown cleared it.
    sink->set_Source(Ref<OrvanEngine::Object>(host.Get()));
    service.Shutdown();
    EXPECT_FALSE(sink->get_Source());
    EXPECT_FALSE(sink->get_Relay());
}

// Stands in for the sprite lookup: it notes each reference asked for and answers with the same
// sprite whatever it was.
struct RecordingSprites : ILoadedSprites
{
    std::vector<SpriteRef> asked;
    Ref<OrvanEngine::Object> sprite;
    Ref<OrvanEngine::Object> GetLoadedSpriteByRef(const SpriteRef& ref) override
    {
        asked.push_back(ref);
        return sprite;
    }
};

TEST_F(SmallToolWorld, ARewardLineShowsTheItemsSpriteAndItsPreviewUpperCased)
{
    auto sprites = std::make_shared<RecordingSprites>();
    sprites->sprite = Ref<OrvanEngine::Object>(Object("GemSprite").Get());
    // The seam is static and has to be emptied at the end, or later cases would go on asking this
    // recorder.
    PresentationSeams::Sprites() = sprites;
    Ref<OrvanEngine::GameObject> go = Object("Line");
    Ref<RewardItemView> view = go->AddComponent<RewardItemView>();
    view->icon = go->AddComponent<SpriteImage>();
    view->label = go->AddComponent<TextLine>();
    Game::Item item;
    item.Name = "Gold gem";
    item.SpriteName = "gem";
    view->Show(&item);
    // One lookup and no more, on the main sheet, with the item's SpriteName and not its Name.
    EXPECT_EQ(sprites->asked, (std::vector<SpriteRef>{SpriteRef(SpriteRef::kMainSheet, "gem")}));
    EXPECT_TRUE(view->icon->sprite == sprites->sprite);
    EXPECT_EQ(view->label->text->ToUTF8(), "GOLD GEM");
    EXPECT_THROW(view->Show(nullptr), OrvanEngine::NullReferenceException);
    PresentationSeams::Sprites() = nullptr;
}

// -1 is never passed as a badge number here, so it stands for "not called".
int32_t g_Badge = -1;
int32_t g_ReviewRequests = 0;
void RecordBadge(int32_t number) { g_Badge = number; }
void RecordReviewRequest() { ++g_ReviewRequests; }
bool ReviewAvailable() { return true; }
bool ReviewUnavailable() { return false; }
void NoReviewRequest() {}

// Under the game world: run alone, the case needs the engine bindings it sets up.
struct HomeScreenCalls : GameWorld
{
};

TEST_F(HomeScreenCalls, ReachTheNativeFunctionsWhenTheBuildHasThem)
{
    // Before the build's functions exist: nothing happens and the prompt is not offered.
    // (An earlier run in this process registered them; the registry outlives cases.)
    for (const char* call : {AppIconBadge::kSetNumberCall, StoreReview::kRequestCall, StoreReview::kAvailableCall})
        OrvanEngine::UnregisterInternalCall(call);
    g_Badge = -1;
    g_ReviewRequests = 0;
    // A call without a registered function is silently dropped, so callers need no check of their
    // own before setting the badge.
    AppIconBadge::SetNumber(3);
    StoreReview::Request();
    EXPECT_FALSE(StoreReview::IsSupported());
    EXPECT_EQ(g_Badge, -1);
    // Without the system's request the rating prompt shows nothing for any reason.
    Ui::RatingPrompt without;
    without.Initialize();
    EXPECT_FALSE(without.IsNative());
    EXPECT_FALSE(without.TryShow(Ui::RatingPrompt::kReasonReward));
    // A refused ask leaves no reason behind; -1 means that none is pending.
    EXPECT_EQ(without.get_Reason(), -1);

    OrvanEngine::RegisterInternalCall(AppIconBadge::kSetNumberCall, &RecordBadge);
    OrvanEngine::RegisterInternalCall(StoreReview::kRequestCall, &RecordReviewRequest);
    OrvanEngine::RegisterInternalCall(StoreReview::kAvailableCall, &ReviewAvailable);
    AppIconBadge::SetNumber(4);
    EXPECT_EQ(g_Badge, 4);
    AppIconBadge::SetBadge(9);
    EXPECT_EQ(g_Badge, 9);
    // The static call and the one through an object end in the same native function, so the count
    // goes up by one for each, to 2.
    StoreReview review;
    StoreReview::Request();
    review.RequestPrompt();
    EXPECT_EQ(g_ReviewRequests, 2);
    EXPECT_TRUE(StoreReview::IsSupported());
    EXPECT_TRUE(review.IsPromptSupported());

    // With it, every ask reaches the system, whatever the reason; the native pair
    // reports no result, so the reason stays until the next ask or a real result.
    Ui::RatingPrompt prompt;
    prompt.Initialize();
    EXPECT_TRUE(prompt.IsNative());
    // 7 is none of the named reasons used here and is accepted all the same. Three asks on top of
    // the two before make 5 requests.
    for (int32_t reason : {Ui::RatingPrompt::kReasonHud, 7, Ui::RatingPrompt::kReasonOffer})
        EXPECT_TRUE(prompt.TryShow(reason)) << reason;
    EXPECT_EQ(g_ReviewRequests, 5);
    EXPECT_EQ(prompt.get_Reason(), Ui::RatingPrompt::kReasonOffer);
    // A result outside the known range is ignored and the reason stays pending. A known result
    // clears it to -1.
    prompt.OnResult(3);
    EXPECT_EQ(prompt.get_Reason(), Ui::RatingPrompt::kReasonOffer) << "no result above 2";
    prompt.OnResult(Ui::RatingPrompt::kResultRate);
    EXPECT_EQ(prompt.get_Reason(), -1);
    prompt.Shutdown();
    // After Shutdown the prompt refuses before it reaches the system, so the count stays at 5.
    EXPECT_FALSE(prompt.TryShow(Ui::RatingPrompt::kReasonHud));
    EXPECT_EQ(g_ReviewRequests, 5);
    // Calls stay registered for the process: later cases find a device without the system's review again.
    OrvanEngine::RegisterInternalCall(StoreReview::kRequestCall, &NoReviewRequest);
    OrvanEngine::RegisterInternalCall(StoreReview::kAvailableCall, &ReviewUnavailable);
}

TEST_F(SmallToolWorld, ACountScaledValueIsTheBasePlusOneStepACount)
{
    auto config = std::make_shared<GameConfig>();
    // The provider shares this object with the case, so the edits in the loop are seen by the next
    // Get() without setting the config again.
    ConfigProvider::Current().SetConfig(config);
    const struct
    {
        int32_t base, step, count;
        double value;
    } cases[] = {{5, 3, 0, 5.0}, {5, 3, 4, 17.0}, {-2, 7, 1, 5.0}, {2147483647, 2147483647, 2, 6442450941.0}};
    for (const auto& c : cases)
    {
        config->Balance.CountBaseValue = c.base;
        config->Balance.CountStepValue = c.step;
        EXPECT_EQ((CountScaledValue{c.count}.Get()), c.value) << c.base << " + " << c.step << " x " << c.count;
    }
    // The provider is shared too, and later cases should not find this config in it.
    ConfigProvider::Current().SetConfig(nullptr);
}
} // namespace
} // namespace Game::test
