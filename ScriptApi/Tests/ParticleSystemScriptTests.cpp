// Particle systems from script code, over a particle module that keeps its systems
// in a table: the walk over children that have systems, the alive answer that every
// system it reaches adds to, the particle records both ways, the emission module's
// rate curves and its errors, the start colour's byte conversion and the trigger lists.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/Particles/ParticleSystemModule.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Scripting/Bindings/ParticleSystemBindings.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/ParticleSystem.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace
{
// The particle module's component, as far as the bindings see it.
class TestNativeParticleSystem : public Orvan::Component
{
    // Declared under the name ParticleSystem, the class whose ID the table below ties to this
    // stand-alone component.
    ORVAN_DECLARE_OBJECT_AS(TestNativeParticleSystem, Orvan::Component, ParticleSystem)
public:
    TestNativeParticleSystem(MemoryLabel label, ObjectCreationMode mode) : Orvan::Component(label, mode) {}

protected:
    ~TestNativeParticleSystem() override {}
};

const ClassImplementation kTestParticleClasses[] = {
    {ClassID(ParticleSystem), &RegisterClassDescriptor<TestNativeParticleSystem>, nullptr, nullptr, nullptr},
};
// The count passed here must match the length of the table above, so a second row needs a 2. The
// static entry below holds this callback, so no test has to add the classes itself.
void AddTestParticleClassesAtStart(void*) { AddClassImplementations(kTestParticleClasses, 1); }
StaticInitCleanupEntry s_TestParticleClasses(&AddTestParticleClassesAtStart, nullptr, 0);

// Systems by game object name; every call is logged as "<call> <name>".
class TestParticleModule : public IParticleSystemModule
{
public:
    // A fresh state is neither playing nor stopped, which IsAlive reports as alive; a test that
    // wants a dead system must stop it or set stopped by hand.
    struct State
    {
        bool playing = false, stopped = false, emission = true;
        std::vector<ParticleRecord> particles;
        std::vector<ParticleRecord> triggered[4];   // each trigger list's particles
        std::vector<std::pair<int32_t, int32_t>> triggerWrites;   // (count, offset) of each write
        ColorRGBA32 startColor{0, 0, 0, 0};
        ParticleRateCurve rate;
    };
    // The operator[] lookups create an entry on first use, and two game objects with the same name
    // share one state, so names within a test must differ. Map entries do not move when others are
    // added, which lets tests hold references to a state or its rate.
    std::map<std::string, State> systems;
    std::vector<std::string> log;
    int syncs = 0;

    // The cast is unchecked, so the object must be a component. The name is read afresh on each
    // call; renaming a game object would switch it to another state.
    static std::string NameOf(Object& o) { return static_cast<Orvan::Component&>(o).GetGameObject().GetName(); }
    State& Of(Object& o) { return systems[NameOf(o)]; }
    void Log(const char* call, Object& o) { log.push_back(std::string(call) + " " + NameOf(o)); }

    void SyncJobs() override { ++syncs; }
    void SetStartDelay(Object&, float) override {}
    bool IsPlaying(Object& o) override { return Of(o).playing; }
    bool GetLoop(Object&) override { return false; }
    void SetLoop(Object&, bool) override {}
    void SetPlayOnAwake(Object&, bool) override {}
    float GetTime(Object&) override { return 0; }
    float GetDuration(Object&) override { return 0; }
    float GetStartSize(Object&) override { return 0; }
    void SetStartSize(Object&, float) override {}
    ColorRGBA32 GetStartColor(Object& o) override { return Of(o).startColor; }
    void SetStartColor(Object& o, ColorRGBA32 c) override { Of(o).startColor = c; }
    float GetStartRotation(Object&) override { return 0; }
    void SetStartRotation(Object&, float) override {}
    void SetGravityModifier(Object&, float) override {}
    // Not zero, so that a limit read through this module differs from the zero expected once no
    // module is set.
    int32_t GetMaxParticles(Object&) override { return 1000; }
    int32_t GetParticleCount(Object& o) override { return static_cast<int32_t>(Of(o).particles.size()); }
    void SetParticles(Object& o, const ParticleRecord* r, int32_t n) override { Of(o).particles.assign(r, r + n); }
    // There is no bound here: n must not exceed the number of stored particles, so the caller has
    // to limit it to the live count as well as to its array.
    void GetParticles(Object& o, ParticleRecord* r, int32_t n) override { std::copy_n(Of(o).particles.begin(), n, r); }
    int32_t GetTriggerParticles(Object& o, int32_t type, ParticleRecord* r, int32_t n) override
    {
        // The type indexes a four-element array unchecked, so values outside 0 to 3 must be
        // refused before this call. With 3 particles listed and room for 2, the minimum below
        // gives 2.
        const std::vector<ParticleRecord>& list = Of(o).triggered[type];
        const int32_t count = std::min(n, static_cast<int32_t>(list.size()));
        std::copy_n(list.begin(), count, r);
        return count;
    }
    void SetTriggerParticles(Object& o, int32_t type, const ParticleRecord* r, int32_t n, int32_t offset) override
    {
        State& s = Of(o);
        // Logged before anything is stored, so a test sees the requested count and offset even
        // when the list is too short. The loop drops records past the list's end: writing 3 to an
        // empty list stores nothing but still logs (3, 0).
        s.triggerWrites.emplace_back(n, offset);
        for (int32_t i = 0; i < n && offset + i < static_cast<int32_t>(s.triggered[type].size()); ++i)
            s.triggered[type][static_cast<size_t>(offset + i)] = r[i];
    }
    void Simulate(Object& o, float t, bool restart, bool fixed) override
    {
        // Time is logged in whole tenths to keep float formatting out of the expected text: 0.5
        // becomes 5 and 1.5 becomes 15. Flags are added only when set.
        log.push_back("Simulate " + NameOf(o) + " " + std::to_string(static_cast<int>(t * 10)) + (restart ? " restart" : "") + (fixed ? " fixed" : ""));
    }
    void Play(Object& o) override { Log("Play", o), Of(o).playing = true; }
    // Playing and stopped are separate flags: Stop leaves particles in place, so a stopped system
    // with particles left is still alive.
    void Stop(Object& o) override { Log("Stop", o), Of(o).playing = false, Of(o).stopped = true; }
    void Clear(Object& o) override { Log("Clear", o), Of(o).particles.clear(); }
    bool IsAlive(Object& o) override
    {
        Log("IsAlive", o);
        const State& s = Of(o);
        // Dead means all three at once: not playing, stopped and without particles. The call is
        // logged first, so tests can read from the log which systems were asked and in what order.
        return s.playing || !s.stopped || !s.particles.empty();
    }
    bool GetEmissionEnabled(Object& o) override { return Of(o).emission; }
    void SetEmissionEnabled(Object& o, bool v) override { Of(o).emission = v; }
    void SetEmissionRate(Object& o, const ParticleRateCurve& rate) override { Of(o).rate = rate; }
};
} // namespace

namespace OrvanEngine::scripttest
{
namespace
{
// Runs each test in a script world whose particle module is the fixture's own table, so a test can
// drive systems through script calls and then inspect or alter the native side directly in
// module.systems.
struct ScriptParticles : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterParticleSystemBindings();
        RegisterTransformBindings();
        RegisterCurveBindings();
        // The bindings get a pointer to a fixture member, so TearDown must take it back before the
        // fixture goes away.
        SetParticleSystemModule(&module);
    }
    void TearDown() override
    {
        SetParticleSystemModule(nullptr);
        // The list holds children as well as roots, so some wrappers may already be dead when
        // their turn comes, as may objects a test destroyed itself; destroying a dead wrapper does
        // nothing.
        for (const Ref<GameObject>& go : made)
            Object::DestroyImmediate(go);
        ScriptWorld::TearDown();
    }
    // A game object under the parent, with a particle system when asked.
    Ref<GameObject> Make(const char* name, const Ref<GameObject>& parent, bool withSystem = true)
    {
        Ref<GameObject> go = New<GameObject>(name);
        made.push_back(go);
        if (parent)
            go->get_transform()->SetParent(parent->get_transform());
        if (withSystem)
        {
            EXPECT_TRUE(go->AddComponent<ParticleSystem>());
        }
        return go;
    }
    Ref<ParticleSystem> SystemOf(const Ref<GameObject>& go) { return go->GetComponent<ParticleSystem>(); }
    // Empties the log as it returns it, so each expectation covers only the calls made since the
    // last take. Called for its effect alone, it discards entries.
    std::vector<std::string> TakeLog() { return std::exchange(module.log, {}); }

    TestParticleModule module;
    std::vector<Ref<GameObject>> made;
};

// Fields not set here stay zero. Lifetime may exceed startLifetime on purpose, to exercise the cap
// applied when particles are written.
ParticleSystem::Particle Particle(float x, float lifetime, float startLifetime)
{
    ParticleSystem::Particle p{};
    p.m_Position = Vector3(x, 0, 0);
    p.m_Lifetime = lifetime;
    p.m_StartLifetime = startLifetime;
    return p;
}
} // namespace

// Root (system) > A (system) > A1 (system); root > B (none) > B1 (system).
TEST_F(ScriptParticles, TheWalkReachesChildrenOnlyThroughChildrenThatHaveSystems)
{
    Ref<GameObject> root = Make("Root", nullptr);
    Ref<GameObject> a = Make("A", root);
    Make("A1", a);
    Ref<GameObject> b = Make("B", root, false);
    Make("B1", b);
    Ref<ParticleSystem> system = SystemOf(root);

    // Without an argument the call includes children. A1 is reached through A, while B1 stays
    // silent because its parent B has no system.
    system->Play();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Play Root", "Play A", "Play A1"}));
    system->Stop(false);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Stop Root"}));
    system->Clear(true);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Clear Root", "Clear A", "Clear A1"}));
    // Each simulate call carries its own time and flags to every system it reaches.
    system->Simulate(0.5f, true, false);
    // The arguments after the time are children, restart and fixed step. The call above leaves out
    // the last and gets fixed; this one turns it off, asks for a restart and stays on the root.
    system->Simulate(1.5f, false, true, false);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Simulate Root 5 fixed", "Simulate A 5 fixed", "Simulate A1 5 fixed", "Simulate Root 15 restart"}));
    EXPECT_GT(module.syncs, 0) << "every binding waits for the particle jobs first";
}

// Root > A > A1 > A11, root > B (none) > B1, root > C; all systems.
TEST_F(ScriptParticles, AliveCountsEverySystemTheWalkReachesAtAnyDepth)
{
    Ref<GameObject> root = Make("Root", nullptr);
    Ref<GameObject> a = Make("A", root);
    Ref<GameObject> a1 = Make("A1", a);
    Make("A11", a1);
    Make("B1", Make("B", root, false));
    Make("C", root);
    // Every system starts out stopped, since a fresh state would count as alive and hide the
    // result under test. B is left out because it has no system.
    for (const char* name : {"Root", "A", "A1", "A11", "B1", "C"})
        module.systems[name].stopped = true;
    Ref<ParticleSystem> system = SystemOf(root);

    EXPECT_FALSE(system->IsAlive());
    TakeLog();
    // A live great-grandchild keeps the root alive and ends the walk before C.
    module.systems["A11"].playing = true;
    EXPECT_TRUE(system->IsAlive());
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"IsAlive Root", "IsAlive A", "IsAlive A1", "IsAlive A11"}));
    // Leaving the children out asks the root alone, which is stopped and empty, so the playing A11
    // no longer matters.
    EXPECT_FALSE(system->IsAlive(false));
    module.systems["A11"].playing = false;
    // A system below a child without one is not reached.
    module.systems["B1"].playing = true;
    EXPECT_FALSE(system->IsAlive());
    module.systems["B1"].playing = false;
    // One remaining particle is enough to be alive, though C is stopped and not playing. C comes
    // after B, so the walk must get past the child without a system.
    module.systems["C"].particles.resize(1);
    EXPECT_TRUE(system->IsAlive());
    // A true answer ends the walk at once.
    TakeLog();
    module.systems["C"].particles.clear();
    module.systems["A"].particles.resize(1);
    // The root now answers true itself, yet A is still asked: the root's own answer does not end
    // the walk. A's does, so neither A1 nor C appears in the log.
    module.systems["Root"].playing = true;
    EXPECT_TRUE(system->IsAlive());
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"IsAlive Root", "IsAlive A"}));
}

TEST_F(ScriptParticles, ParticlesTravelAsRecordsWithTheirCountsAndLifetimes)
{
    Ref<ParticleSystem> system = SystemOf(Make("Sparks", nullptr));
    Ref<Array<ParticleSystem::Particle>> three = Array<ParticleSystem::Particle>::From({Particle(1, 5, 2), Particle(2, 1, 3), Particle(3, 1, 1)});

    struct Case
    {
        int32_t size;
        size_t kept;
    };
    // A negative size or one beyond the array means the whole array, so -1 and 7 both keep 3; 2
    // keeps the first two and 0 empties the system.
    for (const Case c : {Case{-1, 3}, Case{7, 3}, Case{2, 2}, Case{0, 0}})
    {
        system->SetParticles(three, c.size);
        EXPECT_EQ(module.systems["Sparks"].particles.size(), c.kept) << "size " << c.size;
    }
    // The last case left the system empty, so the particles are written again before they are
    // indexed. The first has lifetime 5 and start lifetime 2, and is stored with 2; the second has
    // 1 of 3 and keeps 1.
    system->SetParticles(three, -1);
    EXPECT_EQ(module.systems["Sparks"].particles[0].lifetime, 2.0f) << "no more life left than it started with";
    EXPECT_EQ(module.systems["Sparks"].particles[1].lifetime, 1.0f);
    EXPECT_EQ((*three)[0].m_Lifetime, 5.0f) << "the caller's array is left alone";

    // Growing keeps the three particles already stored, which is why entry 1 still reads x = 2.
    // With 25 live and room for 10, the read returns 10.
    module.systems["Sparks"].particles.resize(25);
    Ref<Array<ParticleSystem::Particle>> ten = New<Array<ParticleSystem::Particle>>(10);
    EXPECT_EQ(system->GetParticles(ten), 10);
    EXPECT_EQ((*ten)[1].m_Position.x, 2.0f);
    // Now fewer particles live than the array holds. The 9 set at index 5 is a marker that would
    // be lost if the read overwrote more than the 2 live records.
    module.systems["Sparks"].particles.resize(2);
    (*ten)[5].m_Position.x = 9.0f;
    EXPECT_EQ(system->GetParticles(ten), 2);
    EXPECT_EQ((*ten)[5].m_Position.x, 9.0f) << "records past the live count stay untouched";
    // A missing array reads as zero particles here, whereas the trigger list read raises an error
    // for it.
    EXPECT_EQ(system->GetParticles(nullptr), 0);
}

// The trigger lists: read as many as fit, written back from an offset with the life capped;
// a bad type, a missing array or a range outside the array raise before the module is asked.
TEST_F(ScriptParticles, TriggerListsAreReadAndWrittenByTypeWithTheirRangesChecked)
{
    Ref<ParticleSystem> system = SystemOf(Make("Gate", nullptr));
    Ref<Array<ParticleSystem::Particle>> three = Array<ParticleSystem::Particle>::From({Particle(1, 5, 2), Particle(2, 1, 3), Particle(3, 1, 1)});
    auto& state = module.systems["Gate"];
    // Index 2 is the Enter list. Its positions 10, 11 and 12 differ from the script array's 1, 2
    // and 3, so each later check shows which side an entry came from.
    state.triggered[2].resize(3);
    for (int i = 0; i < 3; ++i)
        state.triggered[2][static_cast<size_t>(i)].position[0] = 10.0f + static_cast<float>(i);
    Ref<Array<ParticleSystem::Particle>> two = New<Array<ParticleSystem::Particle>>(2);
    EXPECT_EQ(system->GetTriggerParticles(ParticleSystemTriggerEventType::Enter, two), 2);
    EXPECT_EQ((*two)[1].m_Position.x, 11.0f);
    EXPECT_EQ(system->GetTriggerParticles(ParticleSystemTriggerEventType::Inside, two), 0);

    // Array entry i goes onto list entry i.
    system->SetTriggerParticles(ParticleSystemTriggerEventType::Enter, three, 0, 2);
    EXPECT_EQ(state.triggered[2][0].position[0], 1.0f);
    EXPECT_EQ(state.triggered[2][0].lifetime, 2.0f) << "no more life left than it started with";
    EXPECT_EQ(state.triggered[2][1].position[0], 2.0f);
    EXPECT_EQ(state.triggered[2][2].position[0], 12.0f);
    // The offset applies to both sides: array entry 2, with x = 3, lands on list entry 2.
    system->SetTriggerParticles(ParticleSystemTriggerEventType::Enter, three, 2, 1);
    EXPECT_EQ(state.triggered[2][2].position[0], 3.0f);
    EXPECT_EQ(state.triggered[2][1].position[0], 2.0f) << "entries before the offset are left alone";
    // The Exit list is empty, so nothing is stored; the logged write (3, 0) is what shows the
    // default offset and count.
    system->SetTriggerParticles(ParticleSystemTriggerEventType::Exit, three);
    EXPECT_EQ(state.triggerWrites, (std::vector<std::pair<int32_t, int32_t>>{{2, 0}, {1, 2}, {3, 0}})) << "the whole array by default";

    // The cast makes values that the enumeration does not name, one just past each end of the
    // valid range 0 to 3.
    const auto type = [](int32_t t) { return static_cast<ParticleSystemTriggerEventType>(t); };
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { system->GetTriggerParticles(type(4), two); }),
              "4 is not a trigger event type (0 inside, 1 outside, 2 enter, 3 exit).");
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { system->SetTriggerParticles(type(-1), three); }),
              "-1 is not a trigger event type (0 inside, 1 outside, 2 enter, 3 exit).");
    struct Range
    {
        int32_t offset, count;
    };
    // Covers a negative offset, an end past the array (2 + 2 > 3), an offset past the end even
    // with nothing to write, a count that is too large, and a count whose sum with the offset
    // would overflow 32 bits.
    for (const Range r : {Range{-1, 1}, Range{2, 2}, Range{4, 0}, Range{0, 4}, Range{1, 2147483647}})
        EXPECT_EQ(RaisedMessage<ArgumentException>([&] { system->SetTriggerParticles(ParticleSystemTriggerEventType::Enter, three, r.offset, r.count); }),
                  "offset " + std::to_string(r.offset) + " and count " + std::to_string(r.count) + " do not lie within the 3 particles given.");
    EXPECT_EQ(state.triggerWrites.size(), 3u) << "a refused write reaches no module";
    EXPECT_NE(RaisedMessage<ArgumentNullException>([&] { system->GetTriggerParticles(ParticleSystemTriggerEventType::Enter, nullptr); }), "");
}

TEST_F(ScriptParticles, TheEmissionRateCurveIsConvertedByItsMode)
{
    Ref<ParticleSystem> system = SystemOf(Make("Smoke", nullptr));
    ParticleSystem::EmissionModule emission = system->get_emission();
    // A reference into the module's table: each set_rate call replaces the stored curve in place,
    // so the checks below see the latest one.
    const ParticleRateCurve& rate = module.systems["Smoke"].rate;

    emission.set_rate(3.0f);   // a float is a constant curve
    EXPECT_EQ(rate.state, 0);
    EXPECT_EQ(rate.scalar, 3.0f);
    // The rate is the scalar times the curve, so a constant 3 travels as scalar 3 with a single
    // key of 1.
    ASSERT_EQ(rate.maxCurve.GetKeyCount(), 1);
    EXPECT_EQ(rate.maxCurve.GetKey(0).value, 1.0f);

    ParticleSystem::MinMaxCurve twoConstants;
    twoConstants.m_Mode = ParticleSystemCurveMode::TwoConstants;
    emission.set_rate(twoConstants);
    // Both constants are still zero. The scalar gets a small floor while the keys stay 0, so the
    // resulting rate is still 0.
    EXPECT_EQ(rate.scalar, 0.001f) << "the scalar is never below 0.001";
    EXPECT_EQ(rate.maxCurve.GetKey(0).value, 0.0f);
    EXPECT_EQ(rate.minCurve.GetKey(0).value, 0.0f);
    twoConstants.m_ConstantMin = 2.0f;
    twoConstants.m_ConstantMax = 8.0f;
    emission.set_rate(twoConstants);
    // The larger constant becomes the scalar and both keys are fractions of it: 8 / 8 = 1 and 2 /
    // 8 = 0.25.
    EXPECT_EQ(rate.scalar, 8.0f);
    EXPECT_EQ(rate.maxCurve.GetKey(0).value, 1.0f);
    EXPECT_EQ(rate.minCurve.GetKey(0).value, 0.25f);

    ParticleSystem::MinMaxCurve curve;
    curve.m_Mode = ParticleSystemCurveMode::Curve;
    // In the curve modes the multiplier takes the scalar's place.
    curve.m_CurveMultiplier = 4.0f;
    emission.set_rate(curve);
    EXPECT_EQ(rate.scalar, 4.0f);
    ASSERT_EQ(rate.maxCurve.GetKeyCount(), 1) << "a missing curve is a single key of 1";
    EXPECT_EQ(rate.maxCurve.GetKey(0).value, 1.0f);
    curve.m_Mode = ParticleSystemCurveMode::TwoCurves;
    curve.m_CurveMin = AnimationCurve::Linear(0, 0, 1, 2);
    emission.set_rate(curve);
    ASSERT_EQ(rate.minCurve.GetKeyCount(), 2);
    // Keys of a given curve pass through unscaled: the line from 0 to 2 keeps its end value of 2,
    // even with the multiplier at 4.
    EXPECT_EQ(rate.minCurve.GetKey(1).value, 2.0f);

    emission.set_enabled(false);
    EXPECT_FALSE(emission.get_enabled());
}

TEST_F(ScriptParticles, AModuleOfAGoneSystemRaisesItsOwnMessageAndReadsDisabled)
{
    Ref<GameObject> go = Make("Gone", nullptr);
    // The module is taken while the system lives and keeps its reference to it, so it outlasts the
    // game object destroyed next.
    ParticleSystem::EmissionModule emission = SystemOf(go)->get_emission();
    Object::DestroyImmediate(go);
    const std::string message = "Do not create your own module instances, get them from a ParticleSystem instance";
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { emission.set_rate(1.0f); }), message);
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { emission.set_enabled(true); }), message);
    // Reading the flag answers false instead of raising, unlike the two setters above.
    EXPECT_FALSE(emission.get_enabled());
    // A module made without any system gives the same message as one whose system was destroyed.
    EXPECT_EQ(RaisedMessage<NullReferenceException>([] { ParticleSystem::EmissionModule{}.set_enabled(true); }), message);
    // Calling the dead system directly raises the plain null-reference error with no text, so the
    // longer message belongs to the emission module.
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { emission.m_ParticleSystem->get_isPlaying(); }), "");
}

TEST_F(ScriptParticles, TheStartColourIsStoredAsRoundedBytes)
{
    Ref<ParticleSystem> system = SystemOf(Make("Glow", nullptr));
    system->set_startColor(Color(1.5f, 0.5f, -1.0f, 0.2f));
    const ColorRGBA32 stored = module.systems["Glow"].startColor;
    // Channels are clamped to 0..1, scaled by 255 and rounded: 1.5 gives 255, 0.5 gives 127.5 and
    // so 128, -1 gives 0, and 0.2 gives 51.
    EXPECT_EQ(stored, ColorRGBA32(255, 128, 0, 51));
    const Color read = system->get_startColor();
    // Reading divides the bytes by 255, so the 0.5 that was set comes back as 128 / 255, about
    // 0.502.
    EXPECT_EQ(read, Color(1.0f, 128 / 255.0f, 0.0f, 51 / 255.0f));
}

TEST_F(ScriptParticles, WithoutAParticleModuleSystemsAnswerZeroValues)
{
    Ref<ParticleSystem> system = SystemOf(Make("Quiet", nullptr));
    // Detached only after the system exists, so the calls below go through a live wrapper and find
    // no module behind it.
    SetParticleSystemModule(nullptr);
    system->Play();
    // With the table attached this fresh system would count as alive, so false shows that the
    // answer does not come from it.
    EXPECT_FALSE(system->IsAlive());
    EXPECT_EQ(system->get_maxParticles(), 0);
    EXPECT_EQ(system->GetParticles(New<Array<ParticleSystem::Particle>>(4)), 0);
}
} // namespace OrvanEngine::scripttest
