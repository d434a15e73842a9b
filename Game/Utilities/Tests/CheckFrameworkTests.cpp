// The in-scene test framework's checks: member paths read through the class
// table with their cached road, the check base's run, failure text, copies and
// settings text, and the comparisons' edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Testing/Comparisons.h"
#include "Game/Utilities/Testing/MemberPath.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// A reference-type member and the value inside it.
class PathInner : public OrvanEngine::ScriptObject
{
public:
    int32_t value = 1;
    // Registered as a method and not as a field, so a path can reach it only through the get_
    // prefix, under the name Doubled.
    int32_t get_Doubled() const { return value * 2; }
};
// Gives the paths a plain value to end on (health) and a reference to pass through (inner), which
// a test can replace or set to null.
class PathProbe : public OrvanEngine::MonoBehaviour
{
public:
    int32_t health = 7;
    Ref<PathInner> inner;
    Ref<OrvanEngine::String> label;
};
// A check with a game-object setting of its own.
class AimedCheck : public IntComparison
{
public:
    // Neither target nor otherTarget, so the copy test can see what happens to a game object the
    // check merely refers to.
    Ref<OrvanEngine::GameObject> extra;
};

// Gives each test a fresh "Probe" object carrying a PathProbe with its inner object set, and
// destroys what the test made afterwards.
class CheckWorld : public GameWorld
{
protected:
    void SetUp() override
    {
        GameWorld::SetUp();
        // SetUp runs before each test, but the script image may be registered only once in the
        // process, hence the static flag.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("CheckFrameworkTest.dll");
            img.Class<PathInner>("Game.Test", "PathInner").Field("value", &PathInner::value).Method("get_Doubled", &PathInner::get_Doubled);
            img.Class<PathProbe>("Game.Test", "PathProbe")
                .Base<OrvanEngine::MonoBehaviour>()
                .Field("health", &PathProbe::health)
                .Field("inner", &PathProbe::inner)
                .Field("label", &PathProbe::label);
            // Only the added field is listed; the inherited ones come with the base class.
            img.Class<AimedCheck>("Game.Test", "AimedCheck").Base<IntComparison>().Field("extra", &AimedCheck::extra);
        }
        go = OrvanEngine::New<OrvanEngine::GameObject>("Probe");
        probe = go->AddComponent<PathProbe>();
        ASSERT_TRUE(probe);
        probe->inner = OrvanEngine::New<PathInner>();
    }
    // Script objects go first, while the world below them is still up.
    void TearDown() override
    {
        OrvanEngine::Object::DestroyImmediate(go);
        for (const auto& o : made)
            OrvanEngine::Object::DestroyImmediate(o);
        GameWorld::TearDown();
    }
    // Creates a check as a scriptable object and notes it in made, so a test need not destroy it,
    // even when an assertion ends the test early.
    template <class T>
    Ref<T> Make()
    {
        Ref<T> t = OrvanEngine::ScriptableObject::CreateInstance<T>();
        made.push_back(Ref<OrvanEngine::Object>(t.Get()));
        return t;
    }
    // The cast is unchecked: use it only on a box known to hold an int32_t.
    static int32_t IntOf(const Boxed& b) { return *static_cast<const int32_t*>(OrvanEngine::Unbox(b.Get())); }

    Ref<OrvanEngine::GameObject> go;
    Ref<PathProbe> probe;
    // Objects created without Make, such as extra game objects and copies, have to be added by
    // hand.
    std::vector<Ref<OrvanEngine::Object>> made;
};

TEST_F(CheckWorld, MemberPathsReadComponentsFieldsAndProperties)
{
    // Blanks around a path are trimmed, so three spaces count as the empty path.
    MemberPath empty(go, "   ");
    EXPECT_EQ(empty.Resolve(false).Get(), go.Get()) << "the empty path is the game object";
    EXPECT_EQ(empty.GetValueType(), OrvanEngine::ScriptClassOf<OrvanEngine::GameObject>());

    MemberPath component(go, "  PathProbe ");
    EXPECT_EQ(component.GetPath(), "PathProbe");
    EXPECT_EQ(component.Resolve(false).Get(), probe.Get());

    // With value 4 the property below gives 4 * 2 = 8, which also shows that the getter was run
    // and not a field read.
    probe->inner->value = 4;
    EXPECT_EQ(IntOf(MemberPath(go, "PathProbe.health").Resolve(false)), 7);
    EXPECT_EQ(IntOf(MemberPath(go, "PathProbe.inner.Doubled").Resolve(false)), 8) << "a get_ method reads as a property";
    EXPECT_EQ(MemberPath(go, "PathProbe.inner.value").GetValueType(), OrvanEngine::GetCoreScriptClass(OrvanEngine::kCoreInt32));

    // The missing object stands in the middle of the path, where value would be read from it; the
    // result is a null box, not an error.
    probe->inner = nullptr;
    EXPECT_TRUE(MemberPath(go, "PathProbe.inner.value").Resolve(false).IsNullReference()) << "a missing intermediate value ends the read";
}

TEST_F(CheckWorld, MemberPathsReachIntoEngineValues)
{
    Ref<OrvanEngine::Transform> t = go->get_transform();
    t->set_position(OrvanEngine::Vector3(1.0f, 2.0f, 3.0f));
    // The object has no parent and no rotation, so its world scale equals this local one (z is 6)
    // and its rotation is the identity, with w = 1.
    t->set_localScale(OrvanEngine::Vector3(2.0f, 4.0f, 6.0f));
    auto floatOf = [](const Boxed& b) { return *static_cast<const float*>(OrvanEngine::Unbox(b.Get())); };
    // Kept for two reads, unlike the temporary paths below it, so that the second Resolve(true)
    // can use what the first one stored.
    MemberPath y(go, "Transform.position.y");
    EXPECT_EQ(floatOf(y.Resolve(true)), 2.0f);
    EXPECT_EQ(floatOf(MemberPath(go, "Transform.lossyScale.z").Resolve(false)), 6.0f);
    EXPECT_EQ(floatOf(MemberPath(go, "Transform.rotation.w").Resolve(false)), 1.0f);
    EXPECT_EQ(MemberPath(go, "Transform.position").GetValueType(), OrvanEngine::ScriptClassOf<OrvanEngine::Vector3>());
    // Position is a value, so a copy of it kept from the first read would still give 2 here.
    t->set_position(OrvanEngine::Vector3(1.0f, 5.0f, 3.0f));
    EXPECT_EQ(floatOf(y.Resolve(true)), 5.0f) << "the cached road reads the moved transform again";

    // A check holding an engine value as its constant, read through such a path.
    Ref<Vector3MagnitudeComparison> length = Make<Vector3MagnitudeComparison>();
    length->target = go;
    length->path = OrvanEngine::String::New("Transform.localScale");
    length->operandMode = ComparisonOperand::Constant;
    // The components differ from the scale (2, 4, 6), but both vectors have the squared length 4 +
    // 16 + 36 = 56, and the check compares lengths only.
    length->constant = OrvanEngine::Vector3(6.0f, 4.0f, 2.0f);
    EXPECT_TRUE(length->Run());
    Ref<FloatComparison> extent = Make<FloatComparison>();
    extent->target = go;
    // The unknown member surfaces as an error out of Run, not as a failed check.
    extent->path = OrvanEngine::String::New("Transform.localScale.w");
    EXPECT_THROW(extent->Run(), MemberPathError) << "a Vector3 has no w";
}

TEST_F(CheckWorld, MalformedPathsAndUnknownMembersAreReported)
{
    // A leading dot, a trailing dot, an empty middle segment and a blank inside a segment.
    // Constructing the path is enough to raise the error; nothing is resolved.
    for (const char* bad : {".PathProbe", "PathProbe.", "PathProbe..health", "PathProbe.he alth"})
        EXPECT_THROW(MemberPath(go, bad), MemberPathError) << bad;

    try
    {
        MemberPath(go, "PathProbe.stamina").Resolve(false);
        // Reached only when nothing was thrown; without it a silent success would pass the test.
        ADD_FAILURE() << "no error";
    }
    catch (const MemberPathError& e)
    {
        // The message names the missing segment alone, not the whole path.
        EXPECT_EQ(e.Object()->GetMessage(), std::string(MemberPathException::kPrefix) + "stamina");
    }
    // Starts out filled, so that the null found after the failed call shows the call cleared it.
    Boxed value = OrvanEngine::BoxValue<int32_t>(1);
    EXPECT_FALSE(MemberPath::TryGetValue(go, "PathProbe.stamina", value));
    EXPECT_TRUE(value.IsNullReference());
    // Not a component: the first segment is the game object's own member (it has none here).
    EXPECT_FALSE(MemberPath::TryGetValue(go, "health", value));
    const OrvanEngine::ScriptClass* type = nullptr;
    EXPECT_TRUE(MemberPath::TryGetValueType(go, "PathProbe.health", type));
    // A missing target is not a path error: it passes the try-operations.
    EXPECT_THROW(MemberPath::TryGetValue(nullptr, "PathProbe.health", value), OrvanEngine::NullReferenceException);
}

TEST_F(CheckWorld, CachedReadsStartAtTheLastReferenceObject)
{
    // One path object is used throughout, because the stored road belongs to it. The road keeps
    // the PathInner found by the last full resolve, and a cached read starts from that object.
    MemberPath path(go, "PathProbe.inner.value");
    Ref<PathInner> first = probe->inner;
    first->value = 3;
    EXPECT_EQ(IntOf(path.Resolve(true)), 3);
    first->value = 5;
    EXPECT_EQ(IntOf(path.Resolve(true)), 5) << "a value member of the cached object is read again";
    // From here the probe holds the object with 9 while the road still leads to the one with 5.
    // The cached read gives 5, the full one 9, and the cached one after it 9 as well.
    Ref<PathInner> second = OrvanEngine::New<PathInner>();
    second->value = 9;
    probe->inner = second;
    EXPECT_EQ(IntOf(path.Resolve(true)), 5) << "the replaced object is not seen on the cached road";
    EXPECT_EQ(IntOf(path.Resolve(false)), 9);
    EXPECT_EQ(IntOf(path.Resolve(true)), 9) << "a full resolve refreshes the road";
}

TEST_F(CheckWorld, AFullResolveThatStoppedEarlyIsNotReadByTheCache)
{
    // Resolve(true) has nothing stored on its first call and resolves in full. Had it kept the
    // road that ended at null, the second call would give null again and not 6.
    MemberPath path(go, "PathProbe.inner.value");
    probe->inner = nullptr;
    EXPECT_TRUE(path.Resolve(true).IsNullReference());
    probe->inner = OrvanEngine::New<PathInner>();
    probe->inner->value = 6;
    EXPECT_EQ(IntOf(path.Resolve(true)), 6) << "no chain was stored, so the cached read resolves again";
}

TEST_F(CheckWorld, ChecksBindTheirPathOnceAndChooseTheirOperand)
{
    Ref<IntComparison> check = Make<IntComparison>();
    check->target = go;
    check->path = OrvanEngine::String::New("PathProbe.health");
    check->operandMode = ComparisonOperand::Constant;
    check->constant = 7;
    EXPECT_TRUE(check->Run());
    // This object has no PathProbe, so a check that bound its path anew would fail with a path
    // error. The second Run passes only because it still reads health 7 from the first target.
    Ref<OrvanEngine::GameObject> other = OrvanEngine::New<OrvanEngine::GameObject>("Other");
    made.push_back(Ref<OrvanEngine::Object>(other.Get()));
    check->target = other;
    EXPECT_TRUE(check->Run()) << "the path stays bound to the first target";

    Ref<ObjectComparison> same = Make<ObjectComparison>();
    same->target = go;
    same->path = OrvanEngine::String::New("PathProbe.inner");
    same->operandMode = ComparisonOperand::OtherMember;
    // A leftover from an imagined earlier run: the null expected below shows that Run replaces the
    // operand even when there is nothing to read.
    same->otherValue = OrvanEngine::BoxValue<int32_t>(1);
    EXPECT_FALSE(same->Run()) << "no other target: the operand is nothing";
    EXPECT_TRUE(same->otherValue.IsNullReference());
    // Without another target no path to the other member is built; it is bound once the target is
    // set below.
    EXPECT_FALSE(same->otherMemberPath);
    same->otherTarget = go;
    same->otherPath = OrvanEngine::String::New("PathProbe.inner");
    EXPECT_TRUE(same->Run());
    // A mode outside the enum, as stored settings could hold, must not leave the check without an
    // operand.
    same->operandMode = static_cast<ComparisonOperand>(7);
    EXPECT_TRUE(same->Run()) << "an unknown mode reads the other member";
    // The member holds an object, so comparing it with nothing fails, and the operand read by the
    // run before is cleared.
    same->operandMode = ComparisonOperand::Null;
    EXPECT_FALSE(same->Run());
    EXPECT_TRUE(same->otherValue.IsNullReference());
}

TEST_F(CheckWorld, FailureTextsNameTheCheckItsMemberAndBothValues)
{
    Ref<IntComparison> check = Make<IntComparison>();
    check->target = go;
    check->path = OrvanEngine::String::New("PathProbe.health");
    check->operandMode = ComparisonOperand::Constant;
    check->constant = 3;
    // Run has to come first: it stores the two values that the text prints after the semicolon.
    EXPECT_FALSE(check->Run());
    // The parts are the class, the target's name with the path, the operand mode, the operand, and
    // the two values read.
    EXPECT_EQ(check->GetFailureText(), "Game.IntComparison failed: Probe.PathProbe.health, Constant, 3; other 3, value 7");
    // A mode without a name is printed as its number, 7. The value read by the earlier Run is
    // still kept, so only the cleared operand turns blank.
    check->operandMode = static_cast<ComparisonOperand>(7);
    check->otherValue = nullptr;
    EXPECT_EQ(check->GetFailureText(), "Game.IntComparison failed: Probe.PathProbe.health, 7; other , value 7") << "no operand part";
    check->target = nullptr;
    EXPECT_THROW(check->GetFailureText(), OrvanEngine::NullReferenceException) << "the comparison text needs the target's name";

    Ref<ValueUnchangedCheck> unchanged = Make<ValueUnchangedCheck>();
    // Target, path and value are all missing here and each leaves an empty place, which explains
    // the doubled and trailing blanks.
    EXPECT_EQ(unchanged->GetFailureText(), "Game.ValueUnchangedCheck failed:  at  read ") << "the plain text accepts a missing target";
}

TEST_F(CheckWorld, CopiesAreAimedAtTheNewObjectAndSettingsTextListsOwnFields)
{
    Ref<OrvanEngine::GameObject> next = OrvanEngine::New<OrvanEngine::GameObject>("Next");
    Ref<OrvanEngine::GameObject> third = OrvanEngine::New<OrvanEngine::GameObject>("Third");
    made.push_back(Ref<OrvanEngine::Object>(next.Get()));
    made.push_back(Ref<OrvanEngine::Object>(third.Get()));
    Ref<AimedCheck> source = Make<AimedCheck>();
    // Both targets are the object being copied from, and extra is not. References to the old
    // object are turned to the new one and others are left, so extra stays on "Third".
    source->target = go;
    source->otherTarget = go;
    source->extra = third;
    source->path = OrvanEngine::String::New("PathProbe.health");
    source->constant = 12;
    source->mode = 3;
    // Set so that the null expected in the copy means something: the value was left out, not
    // merely absent in the source.
    source->lastValue = OrvanEngine::BoxValue<int32_t>(1);
    Ref<MemberCheck> copy = MemberCheck::CreateCopyFor(Ref<MemberCheck>(source.Get()), go, next);
    // The copy was not created through Make, so it is noted here for TearDown.
    made.push_back(Ref<OrvanEngine::Object>(copy.Get()));
    Ref<AimedCheck> c(static_cast<AimedCheck*>(copy.Get()));
    // Confirms the script class, on which the unchecked cast above depends.
    EXPECT_EQ(c->GetScriptClass(), source->GetScriptClass());
    EXPECT_EQ(c->target.Get(), next.Get());
    EXPECT_EQ(c->otherTarget.Get(), next.Get());
    EXPECT_EQ(c->extra.Get(), third.Get()) << "a third object stays";
    EXPECT_EQ(c->PathText(), "PathProbe.health");
    EXPECT_EQ(c->constant, 12);
    EXPECT_EQ(c->mode, 3);
    EXPECT_TRUE(c->lastValue.IsNullReference()) << "caches start empty";

    // Each field is followed by its separator, so the text ends in a comma and a blank, and a
    // check without fields gives an empty text.
    EXPECT_EQ(Make<IntComparison>()->GetSettingsText(), "0, 0, ");
    EXPECT_EQ(Make<ValueUnchangedCheck>()->GetSettingsText(), "") << "no public field of its own";
    // The last number is what a float of 0.0001 becomes when widened to double.
    EXPECT_EQ(Make<FloatComparison>()->GetSettingsText(), "0, 0, 9.999999747378752E-05, ");
}

// The checks live on the stack and their CompareTyped is called directly, so no target, path or
// operand mode plays a part.
TEST(Comparisons, EdgeCasesOfTheBuiltInTests)
{
    EnsureGameTestWorld();
    FloatComparison f;
    // 1.5 - 1.0 is exactly 0.5 in binary floating point, so the difference hits the tolerance
    // without rounding.
    f.tolerance = 0.5;
    // Both modes give false for the same input, so mode 1 is not simply the opposite of mode 0.
    for (int mode : {0, 1})
    {
        f.mode = mode;
        EXPECT_FALSE(f.CompareTyped(1.5f, 1.0f)) << "a difference equal to the tolerance fails mode " << mode;
        EXPECT_FALSE(f.CompareTyped(std::numeric_limits<float>::quiet_NaN(), 1.0f)) << "NaN fails mode " << mode;
    }
    f.mode = 4;
    EXPECT_THROW(f.CompareTyped(1.0f, 1.0f), OrvanEngine::ScriptException);

    IntComparison i;
    struct Case
    {
        int32_t mode, v, o;
        bool result;
    };
    // The equal pair 2, 2 passes modes 0, 3 and 5 and fails 1 and 4, so modes 3 and 5 include
    // equality. Mode 2 is tried with 3 against 2.
    for (const Case& c : std::vector<Case>{{0, 2, 2, true}, {1, 2, 2, false}, {2, 3, 2, true}, {3, 2, 2, true}, {4, 2, 2, false}, {5, 2, 2, true}})
    {
        i.mode = c.mode;
        EXPECT_EQ(i.CompareTyped(c.v, c.o), c.result) << "mode " << c.mode;
    }
    i.mode = 6;
    EXPECT_THROW(i.CompareTyped(1, 1), OrvanEngine::ScriptException) << "mode 6 is the plain error";

    BoundsComparison b;
    // Bounds take a centre and a size: on x this one spans -1 to 1, touching spans 1 to 3, and
    // apart starts at 1.01, just clear of it.
    const OrvanEngine::Bounds left(OrvanEngine::Vector3(0, 0, 0), OrvanEngine::Vector3(2, 2, 2));
    const OrvanEngine::Bounds touching(OrvanEngine::Vector3(2, 0, 0), OrvanEngine::Vector3(2, 2, 2));
    const OrvanEngine::Bounds apart(OrvanEngine::Vector3(2.01f, 0, 0), OrvanEngine::Vector3(2, 2, 2));
    EXPECT_TRUE(b.CompareTyped(left, touching)) << "a shared face intersects";
    EXPECT_FALSE(b.CompareTyped(left, apart));
    // Mode 1 turns the test round, so the boxes that failed to intersect now pass.
    b.mode = 1;
    EXPECT_TRUE(b.CompareTyped(left, apart));

    BoolComparison flag;
    EXPECT_TRUE(flag.CompareTyped(true, true));
    EXPECT_FALSE(flag.CompareTyped(true, false));

    TextComparison t;
    const Ref<OrvanEngine::String> lower = OrvanEngine::String::New("abc"), upper = OrvanEngine::String::New("ABC");
    EXPECT_FALSE(t.CompareTyped(lower, upper)) << "ordinal by default";
    // Mode 1 passes when the texts differ, and by ordinal comparison the case alone makes them
    // differ.
    t.mode = 1;
    EXPECT_TRUE(t.CompareTyped(lower, upper));
    t.mode = 0;
    t.ignoreCase = true;
    EXPECT_TRUE(t.CompareTyped(lower, upper));
    t.ignoreCase = false;
    // Mode 2 passes when the first text sorts before the second; 'A' is code unit 65 and 'a' is
    // 97.
    t.mode = 2;
    EXPECT_TRUE(t.CompareTyped(upper, lower)) << "'A' sorts before 'a' by code unit";
    EXPECT_TRUE(t.CompareTyped(nullptr, lower)) << "a missing text sorts first";
    // An undefined comparison rule is an argument error, apart from the error for an unknown mode.
    t.comparisonMode = 6;
    EXPECT_THROW(t.CompareTyped(lower, upper), OrvanEngine::ArgumentException);

    Vector4MagnitudeComparison v4;
    // The difference is 0, and 0 is not less than a tolerance of 0, so even identical vectors
    // fail.
    EXPECT_FALSE(v4.CompareTyped(OrvanEngine::Vector4(1, 2, 3, 4), OrvanEngine::Vector4(1, 2, 3, 4))) << "tolerance 0 is never approximately equal";
    Vector2MagnitudeComparison v2;
    // Both vectors have length 5, since 9 + 16 = 25.
    EXPECT_TRUE(v2.CompareTyped(OrvanEngine::Vector2(3, 4), OrvanEngine::Vector2(0, 5)));
    v2.mode = 1;
    EXPECT_FALSE(v2.CompareTyped(OrvanEngine::Vector2(3, 4), OrvanEngine::Vector2(0, 5)));
    EXPECT_EQ(Vector2MagnitudeComparison().GetHintNumber(), 3);
    EXPECT_EQ(Vector3MagnitudeComparison().GetHintNumber(), 2);
}

TEST_F(CheckWorld, ObjectAndUnchangedChecksUseTheValuesOwnEquality)
{
    ObjectComparison o;
    // Two separate boxes are equal when type and content agree: int 3 equals int 3 but not float
    // 3, and two string objects with the same text are equal.
    EXPECT_TRUE(o.Compare(OrvanEngine::BoxValue<int32_t>(3), OrvanEngine::BoxValue<int32_t>(3)));
    EXPECT_FALSE(o.Compare(OrvanEngine::BoxValue<int32_t>(3), OrvanEngine::BoxValue<float>(3.0f)));
    EXPECT_TRUE(o.Compare(Boxed(OrvanEngine::String::New("a").Get()), Boxed(OrvanEngine::String::New("a").Get())));
    // The first value is asked for its own equality, so there must be one, even when both are
    // null.
    EXPECT_THROW(o.Compare(nullptr, nullptr), OrvanEngine::NullReferenceException);
    // Mode 1 passes on inequality; a component is not equal to the game object it sits on.
    o.mode = 1;
    EXPECT_TRUE(o.Compare(Boxed(go.Get()), Boxed(probe.Get())));

    Ref<ValueUnchangedCheck> unchanged = Make<ValueUnchangedCheck>();
    unchanged->target = go;
    unchanged->path = OrvanEngine::String::New("PathProbe.health");
    // The first Run has nothing to compare with and records 7. The second finds 7 again, and the
    // third finds 8 and fails.
    EXPECT_TRUE(unchanged->Run()) << "the first value always passes";
    EXPECT_TRUE(unchanged->Run());
    probe->health = 8;
    EXPECT_FALSE(unchanged->Run());
    EXPECT_THROW(ValueUnchangedCheck().Evaluate(nullptr), OrvanEngine::NullReferenceException);
}

// Uses no fixture, so the world and the rendering bindings are set up here and the objects are
// destroyed by hand at the end.
TEST(Comparisons, RendererVisibilityTestsTheWorldBoundsAgainstTheCamerasFrustum)
{
    EnsureGameTestWorld();
    OrvanEngine::scripttest::EnsureRenderingFacingBindings();
    Ref<OrvanEngine::GameObject> eye = OrvanEngine::New<OrvanEngine::GameObject>(std::string_view("Eye"));
    Ref<OrvanEngine::Camera> camera = eye->AddComponent<OrvanEngine::Camera>(); // at the origin, looking along +z
    Ref<OrvanEngine::GameObject> box = OrvanEngine::New<OrvanEngine::GameObject>(std::string_view("Box"));
    Ref<OrvanEngine::MeshRenderer> renderer = box->AddComponent<OrvanEngine::MeshRenderer>();
    Ref<OrvanEngine::Mesh> mesh = OrvanEngine::New<OrvanEngine::Mesh>();
    // The first two vertices are opposite corners, so the mesh spans a cube of side 1 around the
    // box's position.
    mesh->set_vertices(OrvanEngine::Array<OrvanEngine::Vector3>::From({OrvanEngine::Vector3(-0.5f, -0.5f, -0.5f), OrvanEngine::Vector3(0.5f, 0.5f, 0.5f), OrvanEngine::Vector3(0.5f, -0.5f, 0.5f)}));
    box->AddComponent<OrvanEngine::MeshFilter>()->set_sharedMesh(mesh);
    struct Case
    {
        float z;
        int32_t mode;
        bool result;
    };
    RendererVisibleComparison c;
    // At z 5 the cube is in front of the camera, at z -5 behind it; mode 1 passes when the
    // renderer is not visible.
    for (const Case& k : std::vector<Case>{{5, 0, true}, {5, 1, false}, {-5, 0, false}, {-5, 1, true}})
    {
        box->get_transform()->set_position(OrvanEngine::Vector3(0, 0, k.z));
        c.mode = k.mode;
        EXPECT_EQ(c.CompareTyped(Ref<OrvanEngine::Renderer>(renderer.Get()), camera), k.result) << "z " << k.z << " mode " << k.mode;
    }
    EXPECT_THROW(c.CompareTyped(Ref<OrvanEngine::Renderer>(renderer.Get()), nullptr), OrvanEngine::NullReferenceException) << "no camera";
    EXPECT_THROW(c.CompareTyped(nullptr, camera), OrvanEngine::NullReferenceException) << "no renderer";
    c.mode = 2;
    EXPECT_THROW(c.CompareTyped(Ref<OrvanEngine::Renderer>(renderer.Get()), camera), OrvanEngine::ScriptException);
    OrvanEngine::Object::DestroyImmediate(box);
    OrvanEngine::Object::DestroyImmediate(eye);
    // The mesh is an object of its own and is not destroyed with the box that shows it.
    OrvanEngine::Object::DestroyImmediate(mesh);
}
} // namespace
} // namespace Game::test
