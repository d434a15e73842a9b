/*
 * Checks that C++ classes registered with the script runtime can be found, read and called by
 * name. The fixture registers a shared set of classes in the image Test.dll, and later tests add
 * their own to the same image behind a static flag, because the registry outlives a single test.
 * The tests look up a class, field or method, use it through its offset or InvokeScriptMethod, and
 * then compare the result with the C++ object itself.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

using namespace OrvanEngine;

namespace
{
// Must stay trivially copyable: the type map accepts a struct by value only then, and the
// registrations using it would otherwise not compile.
struct TestVector
{
    float x, y, z;
};

// Registers legs and Speak on itself alone, so finding them through Dog shows that look-up goes on
// to the base class.
class Animal : public ScriptObject
{
public:
    int32_t legs = 4;
    void Speak() { ++spoken; }
    int32_t spoken = 0;
};

// The fields cover different type codes: a primitive, a string, an array, a list, a struct and a
// static. The methods cover overloads, mixed argument types, a by-reference argument, static calls
// and three ways of throwing.
class Dog : public Animal
{
public:
    float speed = 1.5f;
    Ref<String> title;
    Ref<Array<int32_t>> scores;
    Ref<List<Ref<Dog>>> friends;
    TestVector where{};
    static int32_t population;

    void Update() { ++updates; }
    void Update(int32_t n) { updates += n; }
    float Scale(float f, double d) const { return f * static_cast<float>(d); }
    Ref<String> Describe(Ref<String> prefix) { return String::New(ToUTF8(prefix) + "dog"); }
    void Move(TestVector* v) { v->x += 1; }
    void Fail() { RaiseInvalidOperationException("no %s", "walk"); }
    void FailNative() { throw std::runtime_error("native trouble"); }
    // An int carries no text, unlike the std::runtime_error above, so the message the test expects
    // has to come from the invoker.
    void FailUnknown() { throw 42; }
    static int32_t Count(int32_t a) { return a * 2; }
    int32_t updates = 0;

    class Inner : public ScriptObject
    {
    };
};
int32_t Dog::population = 0;

// SetUp calls this before each test of the fixture, so the flag keeps the classes from being
// registered again in the same process.
void RegisterTestClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ScriptImageBuilder img = RegisterScriptImage("Test.dll");
    img.ValueType<TestVector>("Test", "TestVector");
    img.Class<Animal>("Test", "Animal").Field("legs", &Animal::legs).Method("Speak", &Animal::Speak);
    // The casts choose between the two Update overloads, whose bare name would be ambiguous.
    // Generic is registered twice with the same target, once marked as a generic definition, so
    // that look-up has a definition to pass over. MethodLookUpFollowsFilterCountAndBaseClasses
    // depends on these names and parameter counts.
    img.Class<Dog>("Test", "Dog")
        .Base<Animal>()
        .Field("speed", &Dog::speed)
        .Field("title", &Dog::title, kScriptFieldPrivate)
        .Field("scores", &Dog::scores)
        .Field("friends", &Dog::friends)
        .Field("where", &Dog::where)
        .StaticField("population", &Dog::population)
        .Method("Update", static_cast<void (Dog::*)()>(&Dog::Update))
        .Method("Update", static_cast<void (Dog::*)(int32_t)>(&Dog::Update))
        .Method("Scale", &Dog::Scale)
        .Method("Describe", &Dog::Describe)
        .Method("Move", &Dog::Move)
        .Method("Fail", &Dog::Fail)
        .Method("FailNative", &Dog::FailNative)
        .Method("FailUnknown", &Dog::FailUnknown)
        .StaticMethod("Count", &Dog::Count)
        .StaticMethod("Generic", &Dog::Count)
        .GenericDefinition()
        .StaticMethod("Generic", &Dog::Count);
    img.NestedClass<Dog::Inner, Dog>("Inner");
}

class ScriptClassTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterTestClasses(); }
    const ScriptClass* dog() { return ScriptClassOf<Dog>(); }
};
} // namespace

TEST_F(ScriptClassTest, RegisteredClassesAreFoundByImageNamespaceAndName)
{
    const ScriptImage* image = FindScriptImage("Test.dll");
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(dog(), FindClassInImage(image, "Test", "Dog"));
    EXPECT_EQ(nullptr, FindClassInImage(image, "Other", "Dog"));
    EXPECT_EQ(nullptr, FindClassInImage(image, "Test", "Inner")) << "nested classes are not top-level";
    ASSERT_EQ(1u, dog()->nested.size());
    EXPECT_EQ("Test.Dog/Inner", ScriptClassFullName(dog()->nested[0]));
    EXPECT_EQ(ScriptClassOf<Animal>(), dog()->parent);
    // Animal names no base when registered, so its parent is the core object class.
    EXPECT_EQ(GetCoreScriptClass(kCoreObject), ScriptClassOf<Animal>()->parent);
    EXPECT_TRUE(ScriptClassHasParent(dog(), GetCoreScriptClass(kCoreObject)));
    EXPECT_FALSE(ScriptClassHasParent(ScriptClassOf<Animal>(), dog()));
    Ref<Dog> d = New<Dog>();
    EXPECT_EQ(dog(), d->GetScriptClass());
    // The factory is called through the class record, without naming the C++ type, and must still
    // yield a Dog.
    Ref<ScriptObject> made(dog()->create());
    EXPECT_EQ(dog(), made->GetScriptClass());
}

TEST_F(ScriptClassTest, FieldsCarryTypeCodesOffsetsAndAccess)
{
    struct Row
    {
        const char* name;
        int32_t code;
        const char* typeName;
        bool isPublic;
    };
    const Row rows[] = {
        {"legs", kScriptTypeI4, "System.Int32", true},
        {"speed", kScriptTypeR4, "System.Single", true},
        {"title", kScriptTypeString, "System.String", false},
        {"scores", kScriptTypeSZArray, "System.Int32[]", true},
        {"friends", kScriptTypeGenericInst, "System.Collections.Generic.List`1[Test.Dog]", true},
        {"where", kScriptTypeValueType, "Test.TestVector", true},
        {"population", kScriptTypeI4, "System.Int32", true},
    };
    for (const Row& r : rows)
    {
        // The search starts at Dog for each row, including legs, which is declared on Animal.
        const ScriptField* f = FindScriptField(dog(), r.name);
        ASSERT_NE(nullptr, f) << r.name;
        EXPECT_EQ(r.code, f->type->code) << r.name;
        EXPECT_EQ(r.typeName, ScriptTypeName(f->type)) << r.name;
        // The access value sits in the low four bits of the flags, and the test takes 6 as public.
        // The title row, registered as private, must hold something else.
        EXPECT_EQ(r.isPublic, (f->flags & 0xF) == 6) << r.name;
    }
    Ref<Dog> d = New<Dog>();
    d->speed = 7.0f;
    d->where.y = 3.0f;
    // Adds the registered offset to the start of the object, the way untyped code reaches a field.
    // The writes above go through C++ members, so a wrong offset would read some other value.
    auto at = [&](const char* name) { return reinterpret_cast<char*>(d.Get()) + FindScriptField(dog(), name)->offset; };
    EXPECT_EQ(7.0f, *reinterpret_cast<float*>(at("speed")));
    EXPECT_EQ(3.0f, reinterpret_cast<TestVector*>(at("where"))->y);
    EXPECT_EQ(4, *reinterpret_cast<int32_t*>(at("legs"))) << "a base class's field";
    // A static field is reached by its own address, not by an offset into an object.
    EXPECT_EQ(&Dog::population, FindScriptField(dog(), "population")->staticAddress);
    EXPECT_EQ(nullptr, FindScriptField(dog(), "missing"));
}

// Filter bits 1/2/4/8, the count -1 and generic definitions.
TEST_F(ScriptClassTest, MethodLookUpFollowsFilterCountAndBaseClasses)
{
    struct Row
    {
        const char* name;
        int32_t count;
        int32_t filter;
        const char* expectClass; // null: not found
        int32_t expectParams;
    };
    // A count of -1 accepts any number of parameters, so Update with -1 is expected to give the
    // overload without parameters, while a count of 1 gives the other. Speak is found from Dog
    // until the search is limited to its own class. Count is static, so the instance filter hides
    // it, and the static filter hides Update in turn.
    const Row rows[] = {
        {"Speak", 0, 0, "Animal", 0},
        {"Speak", 0, kMethodOwnClassOnly, nullptr, 0},
        {"Update", -1, 0, "Dog", 0},
        {"Update", 1, 0, "Dog", 1},
        {"Update", -1, kMethodNoParameters, "Dog", 0},
        {"Count", 1, kMethodInstanceOnly, nullptr, 0},
        {"Count", 1, kMethodStaticOnly, "Dog", 1},
        {"Update", 0, kMethodStaticOnly, nullptr, 0},
        {"Generic", -1, 0, "Dog", 1},
        {"Missing", -1, 0, nullptr, 0},
    };
    for (const Row& r : rows)
    {
        ScriptMethodEntry e = FindScriptMethod(dog(), r.name, r.count, r.filter);
        if (!r.expectClass)
        {
            EXPECT_FALSE(e) << r.name << " filter " << r.filter;
            continue;
        }
        ASSERT_TRUE(e) << r.name << " filter " << r.filter;
        EXPECT_EQ(r.expectClass, e.method->klass->name) << r.name;
        EXPECT_EQ(r.expectParams, e.method->GetArgumentCount()) << r.name;
        EXPECT_EQ(0, e.extra);
        EXPECT_FALSE(e.method->isGenericDefinition) << r.name;
    }
}

TEST_F(ScriptClassTest, RawAndConvertingInvokeCallTheMethod)
{
    Ref<Dog> d = New<Dog>();
    const ScriptMethod* update1 = FindScriptMethod(dog(), "Update", 1, 0).method;
    // Without conversion, a value argument is passed as the address of the value. updates starts
    // at 0, so the call leaves it at 5.
    int32_t n = 5;
    void* args[] = {&n};
    Ref<ExceptionObject> ex;
    EXPECT_TRUE(InvokeScriptMethod(update1, d.Get(), args, &ex).IsNullReference());
    EXPECT_EQ(5, d->updates);
    EXPECT_TRUE(ex.IsNullReference());

    // Boxed arguments, boxed result.
    Ref<ScriptObject> f = BoxValue(2.0f), g = BoxValue(1.5);
    // Here the slots hold boxed objects, and the final true asks the invoker to convert them.
    // Scale receives 2.0 as float and 1.5 as double and returns 3.0, boxed as System.Single.
    void* boxed[] = {f.Get(), g.Get()};
    Ref<ScriptObject> r = InvokeScriptMethod(FindScriptMethod(dog(), "Scale", 2, 0).method, d.Get(), boxed, &ex, true);
    ASSERT_NE(nullptr, Unbox(r.Get()));
    EXPECT_EQ(3.0f, *static_cast<float*>(Unbox(r.Get())));
    EXPECT_EQ(GetCoreScriptClass(kCoreSingle), r->GetScriptClass());

    Ref<String> prefix = String::New("good ");
    // A reference argument is the object pointer itself, not the address of a Ref.
    void* sargs[] = {prefix.Get()};
    r = InvokeScriptMethod(FindScriptMethod(dog(), "Describe", 1, 0).method, d.Get(), sargs, &ex);
    EXPECT_EQ("good dog", ToUTF8(r.As<String>()));

    TestVector v{1, 2, 3};
    void* vargs[] = {&v};
    InvokeScriptMethod(FindScriptMethod(dog(), "Move", 1, 0).method, d.Get(), vargs, &ex);
    EXPECT_EQ(2.0f, v.x) << "a by-reference argument is written through";

    int32_t a = 21;
    void* cargs[] = {&a};
    // A static method needs no target, so null is accepted here.
    r = InvokeScriptMethod(FindScriptMethod(dog(), "Count", 1, 0).method, nullptr, cargs, &ex);
    EXPECT_EQ(42, *static_cast<int32_t*>(Unbox(r.Get())));
}

// Every exception stops at the invocation: script ones as they are, C++ ones wrapped.
TEST_F(ScriptClassTest, InvokeCatchesEveryExceptionAtTheBoundary)
{
    struct Row
    {
        const char* method;
        const char* expectClass;
        const char* expectMessage;
    };
    const Row rows[] = {
        {"Fail", "InvalidOperationException", "no walk"},
        {"FailNative", "Exception", "native trouble"},
        {"FailUnknown", "Exception", "unknown native exception"},
    };
    Ref<Dog> d = New<Dog>();
    for (const Row& r : rows)
    {
        // Declared inside the loop so that an exception from the row before cannot satisfy the
        // checks.
        Ref<ExceptionObject> ex;
        Ref<ScriptObject> result = InvokeScriptMethod(FindScriptMethod(dog(), r.method, 0, 0).method, d.Get(), nullptr, &ex);
        EXPECT_TRUE(result.IsNullReference());
        ASSERT_FALSE(ex.IsNullReference()) << r.method;
        EXPECT_EQ(r.expectClass, ex->GetScriptClass()->name) << r.method;
        EXPECT_EQ(r.expectMessage, ex->GetMessage()) << r.method;
    }
    // A raise inside the call captured the call's frame.
    Ref<ExceptionObject> ex;
    InvokeScriptMethod(FindScriptMethod(dog(), "Fail", 0, 0).method, d.Get(), nullptr, &ex);
    EXPECT_EQ("Test.Dog:Fail ()\n", ex->GetStackTrace());
    // The frame pushed for the call must also be popped when the call ends in an exception, or the
    // depth would stay above zero.
    EXPECT_EQ(0, CurrentScriptFrameDepth());
    // An instance method without a target raises instead of calling through null.
    InvokeScriptMethod(FindScriptMethod(dog(), "Speak", 0, 0).method, nullptr, nullptr, &ex);
    // ex still held the exception from Fail before this call, so the check also shows that it was
    // replaced.
    EXPECT_EQ("NullReferenceException", ex->GetScriptClass()->name);
}

namespace
{
// Drops the last outside reference to an object while one of its methods is running. The results
// go to static members because the object may be gone by the time the test reads them.
class SelfDestroyer : public ScriptObject
{
public:
    static inline Ref<SelfDestroyer> holder;
    static inline int afterwards = 0;
    static inline int destroyed = 0;
    int32_t value = 7;
    ~SelfDestroyer() override { ++destroyed; }
    // Drops the last reference inside a nested call on the same object.
    void DropInNestedCall()
    {
        // When this returns, the inner invocation has given up its hold, and only the outer one
        // keeps the object alive. The next line then gives 7 + 0 * 100 = 7; had the destructor
        // already run, destroyed would no longer be 0.
        InvokeScriptMethod(FindScriptMethod(GetScriptClass(), "DropMyself", 0, 0).method, this, nullptr, nullptr);
        afterwards = value + destroyed * 100; // still alive: the outer call pins it too
    }
    void DropAndTakeBack()
    {
        // Clearing first leaves the invocation as the sole owner for a moment, so the new
        // reference is taken on an object with no outside owner.
        holder = nullptr;
        holder = RefTo(this); // a new reference before the call ends keeps it
    }
    void DropMyself()
    {
        holder = nullptr; // the last outside reference
        afterwards = value; // still our own memory: the invocation holds us
    }
    void DropArgument(Ref<SelfDestroyer> other)
    {
        holder = nullptr;
        afterwards = other->value;
    }
};
} // namespace

TEST_F(ScriptClassTest, InvocationKeepsTargetAndArgumentsAliveForTheCall)
{
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        RegisterScriptImage("Test.dll").Class<SelfDestroyer>("Test", "SelfDestroyer").Method("DropMyself", &SelfDestroyer::DropMyself).Method("DropArgument", &SelfDestroyer::DropArgument).Method("DropInNestedCall", &SelfDestroyer::DropInNestedCall).Method("DropAndTakeBack", &SelfDestroyer::DropAndTakeBack);
    }
    const ScriptClass* k = ScriptClassOf<SelfDestroyer>();
    SelfDestroyer::holder = New<SelfDestroyer>();
    // A raw pointer, because a Ref held by the test would keep the object alive and hide an early
    // release.
    SelfDestroyer* raw = SelfDestroyer::holder.Get();
    Ref<ExceptionObject> ex;
    InvokeScriptMethod(FindScriptMethod(k, "DropMyself", 0, 0).method, raw, nullptr, &ex);
    EXPECT_EQ(7, SelfDestroyer::afterwards);
    EXPECT_TRUE(SelfDestroyer::holder.IsNullReference());

    // The target has its own reference until the test ends, so only the argument loses its outside
    // owner. The value 9 tells the argument apart from the target, which keeps 7.
    Ref<SelfDestroyer> target = New<SelfDestroyer>();
    SelfDestroyer::holder = New<SelfDestroyer>();
    SelfDestroyer::holder->value = 9;
    void* args[] = {SelfDestroyer::holder.Get()};
    SelfDestroyer::afterwards = 0;
    InvokeScriptMethod(FindScriptMethod(k, "DropArgument", 1, 0).method, target.Get(), args, &ex);
    EXPECT_EQ(9, SelfDestroyer::afterwards);
    EXPECT_TRUE(ex.IsNullReference());

    // Freed when the last call that pins it ends, not before, and exactly once.
    SelfDestroyer::destroyed = 0;
    SelfDestroyer::holder = New<SelfDestroyer>();
    InvokeScriptMethod(FindScriptMethod(k, "DropInNestedCall", 0, 0).method, SelfDestroyer::holder.Get(), nullptr, &ex);
    EXPECT_EQ(7, SelfDestroyer::afterwards);
    EXPECT_EQ(1, SelfDestroyer::destroyed);
    SelfDestroyer::holder = New<SelfDestroyer>();
    InvokeScriptMethod(FindScriptMethod(k, "DropAndTakeBack", 0, 0).method, SelfDestroyer::holder.Get(), nullptr, &ex);
    EXPECT_EQ(1, SelfDestroyer::destroyed);
    ASSERT_FALSE(SelfDestroyer::holder.IsNullReference());
    // The invocation has released its own hold by now, so holder's reference is the only one left.
    EXPECT_EQ(1, SelfDestroyer::holder->GetRefCount());
    SelfDestroyer::holder = nullptr;
    EXPECT_EQ(2, SelfDestroyer::destroyed);
}

namespace
{
// Each object keeps its own log, so the text shows which version of Step ran on it.
class Walker : public ScriptObject
{
public:
    virtual void Step() { log += "walk "; }
    void Rest() const {}
    std::string log;
};
// Registered with a base but no methods, so Step is known to the runtime only through Walker.
class Runner : public Walker
{
public:
    void Step() override { log += "run "; }
};
} // namespace

TEST_F(ScriptClassTest, ParameterlessMemberOfABaseDispatchesToTheOverride)
{
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        ScriptImageBuilder img = RegisterScriptImage("Test.dll");
        img.Class<Walker>("Test", "Walker").Method("Step", &Walker::Step).Method("Rest", &Walker::Rest);
        img.Class<Runner>("Test", "Runner").Base<Walker>();
    }
    // The entry comes from Walker but is also invoked on a Runner. A call through a pointer to a
    // virtual member picks the override, so the two logs must differ.
    const ScriptMethod* step = FindScriptMethod(ScriptClassOf<Walker>(), "Step", 0, 0).method;
    const ScriptMethod* rest = FindScriptMethod(ScriptClassOf<Walker>(), "Rest", 0, 0).method;
    ASSERT_NE(nullptr, step);
    EXPECT_NE(nullptr, step->voidMember); // the invoker's straight path
    EXPECT_EQ(nullptr, rest->voidMember); // a const member keeps the thunk
    Ref<Runner> r = New<Runner>();
    Ref<Walker> w = New<Walker>();
    Ref<ExceptionObject> ex;
    InvokeScriptMethod(step, r.Get(), nullptr, &ex);
    InvokeScriptMethod(step, w.Get(), nullptr, &ex);
    // Rest writes nothing; calling it shows that the thunk route also completes without an
    // exception.
    InvokeScriptMethod(rest, w.Get(), nullptr, &ex);
    EXPECT_TRUE(ex.IsNullReference());
    EXPECT_EQ("run ", r->log);
    EXPECT_EQ("walk ", w->log);
    // Without a target the straight path is not taken: the thunk raises.
    InvokeScriptMethod(step, nullptr, nullptr, &ex);
    ASSERT_FALSE(ex.IsNullReference());
    EXPECT_EQ("NullReferenceException", ex->GetScriptClass()->name);
    // Both the successful calls and the one that raised must leave no frame behind.
    EXPECT_EQ(0, CurrentScriptFrameDepth());
}

namespace
{
// A polymorphic C++ base ahead of the script base pushes ScriptObject off the
// object's start.
struct Tagged
{
    // The virtual destructor makes Tagged polymorphic, so it takes up room in the object instead
    // of vanishing as an empty base.
    virtual ~Tagged() = default;
    int32_t tag = 0;
};
class MisplacedBase : public Tagged, public ScriptObject
{
public:
    int32_t hp = 9;
};
// Has the same bases as MisplacedBase in the other order, which leaves ScriptObject at the start.
class TaggedAfter : public ScriptObject, public Tagged
{
public:
    int32_t hp = 9;
};
} // namespace

// Field offsets are applied to a ScriptObject pointer, so they lead to the right member only if
// that base starts the object. Registration must refuse a class with fields that breaks this rule.
TEST_F(ScriptClassTest, AClassWithFieldsMustStartWithItsScriptBase)
{
    EXPECT_TRUE(detail::ScriptBaseStartsObject<Dog>());
    EXPECT_TRUE(detail::ScriptBaseStartsObject<TaggedAfter>());
    EXPECT_FALSE(detail::ScriptBaseStartsObject<MisplacedBase>());

    static bool registered = false;
    if (!registered)
    {
        registered = true;
        RegisterScriptImage("Test.dll").Class<TaggedAfter>("Test", "TaggedAfter").Field("hp", &TaggedAfter::hp);
        // Without fields nothing is read at an offset, so the class is kept.
        RegisterScriptImage("Test.dll").Class<MisplacedBase>("Test", "MisplacedBase");
    }
    Ref<TaggedAfter> t = New<TaggedAfter>();
    const ScriptField* hp = FindScriptField(ScriptClassOf<TaggedAfter>(), "hp");
    ASSERT_NE(nullptr, hp);
    // The cast to ScriptObject comes before the one to char, so the offset is added to the script
    // base's own address.
    EXPECT_EQ(9, *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(static_cast<ScriptObject*>(t.Get())) + hp->offset));

    // In this style the death test runs the test again in a new process, so the static flag is
    // false there and the registrations above are repeated. The failed registration of
    // MisplacedBase2 ends that process and leaves this one's registry untouched. The pattern is a
    // regular expression, hence the escaped parentheses.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(RegisterScriptImage("Test.dll").Class<MisplacedBase>("Test", "MisplacedBase2").Field("hp", &MisplacedBase::hp),
                 "Script class registration: a class with fields must derive from its script base first.*\\(MisplacedBase2\\)");
}
