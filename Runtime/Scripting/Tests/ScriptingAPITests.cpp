/*
 * Tests the plain-function layer through which native code handles script objects: null inputs,
 * type and field lookups, thread attachment, ownership of new objects, and the tie between a
 * native object and its script wrapper. New objects come back as raw pointers, and the tests put
 * them into a Ref to own them. The last test follows wrappers through their whole life: connected
 * to native objects, reported by a liveness walk, then cut off when the native objects are
 * destroyed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "Platform/ScriptRuntime/EngineObject.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

using namespace OrvanEngine;

TEST(ScriptingAPI, NullSafeFormsAndBounds)
{
    EXPECT_EQ(nullptr, ScriptingObjectGetCachedNative(nullptr));
    EXPECT_EQ("", std::string(ScriptingStringObjectToUTF8(nullptr).c_str()));
    EXPECT_EQ(0, ScriptingStringArgLength(nullptr));
    // 0xDBFF is the first half of a surrogate pair with no second half. It must still become three
    // bytes rather than be dropped or cut the text short.
    Ref<String> lone = String::NewUTF16(std::u16string(1, char16_t(0xDBFF)));
    EXPECT_EQ(3u, ScriptingStringObjectToUTF8(lone.Get()).size());
    const ScriptMethod* m = FindScriptMethod(ScriptClassOf<ScriptTest::Recorder>(), "TakeInt", 1, 0).method;
    EXPECT_NE(nullptr, ScriptingMethodGetParameterType(m, 0));
    EXPECT_EQ(nullptr, ScriptingMethodGetParameterType(m, 1)) << "an index equal to the count";
    EXPECT_EQ(nullptr, ScriptingClassFromType(nullptr));
    EXPECT_EQ(nullptr, ScriptingClassGetTypeObject(nullptr));
    // One type object per class, and back.
    ScriptingObjectPtr type = ScriptingClassGetTypeObject(ScriptClassOf<ScriptTest::Recorder>());
    // Asking twice gives the same object, so type objects can be compared by address.
    EXPECT_EQ(type, ScriptingClassGetTypeObject(ScriptClassOf<ScriptTest::Recorder>()));
    EXPECT_EQ(ScriptClassOf<ScriptTest::Recorder>(), ScriptingClassFromType(type));
    // The list's items field, and only for lists.
    const ScriptClass* list = GetListClassFor(ScriptTypeOf<float>());
    ASSERT_NE(nullptr, ScriptingGenericListItemsField(list));
    EXPECT_STREQ("_items", ScriptingFieldGetName(ScriptingGenericListItemsField(list)));
    EXPECT_EQ(nullptr, ScriptingGenericListItemsField(ScriptClassOf<ScriptTest::Recorder>()));
    // The name belongs to the caller and has to be given back through FreeScriptingTypeName. A
    // list of float keeps its items in a float array, hence "System.Single[]".
    char* name = ScriptingTypeGetName(ScriptingFieldGetType(ScriptingGenericListItemsField(list)));
    EXPECT_STREQ("System.Single[]", name);
    FreeScriptingTypeName(name);
    EXPECT_TRUE(ScriptingFieldIsPublic(ScriptingFieldGetFlags(FindScriptField(ScriptClassOf<ScriptTest::Recorder>(), "value"))));
    // Threads: attached only when they ask.
    EXPECT_NE(nullptr, ScriptingThreadCurrent());
    // A new thread starts unattached and becomes current only by attaching. It detaches before it
    // ends, so no attachment outlives the thread.
    std::thread([] {
        EXPECT_EQ(nullptr, ScriptingThreadCurrent());
        ScriptingThread* t = ScriptingThreadAttach(ScriptingGetDomain());
        EXPECT_EQ(t, ScriptingThreadCurrent());
        ScriptingThreadDetach(t);
        EXPECT_EQ(nullptr, ScriptingThreadCurrent());
    }).join();
}

// Objects made from their class carry no count: the Ref that takes them is their only owner.
TEST(ScriptingAPI, ObjectsMadeFromAClassAreOwnedByTheirFirstReferenceAlone)
{
    const ScriptClass* value = ScriptTypeOf<float>()->GetClass();
    ASSERT_TRUE(value && value->IsValueType());
    // Covers both a boxed value type and an ordinary class, since each must follow the same
    // ownership rule.
    for (const ScriptClass* klass : {value, ScriptClassOf<ScriptTest::Recorder>()})
    {
        SCOPED_TRACE(klass->name);
        Ref<ScriptObject> made(ScriptingObjectNew(klass));
        ASSERT_FALSE(made.IsNullReference());
        // The Ref adds one count, so a total of 1 means that the raw object arrived with none. A
        // result never put into a Ref would have no owner to free it.
        EXPECT_EQ(made->GetRefCount(), 1);
        Ref<ExceptionObject> exception;
        Ref<ScriptObject> initialised(ScriptingObjectNewAndInit(klass, &exception));
        ASSERT_FALSE(initialised.IsNullReference());
        EXPECT_EQ(initialised->GetRefCount(), 1);
    }
    const float zero = 0.0f;
    Ref<ScriptObject> boxed(ScriptingObjectNew(value));
    // Compares bytes, not values: a new boxed value must start with its storage zeroed, which for
    // a float is 0.0.
    EXPECT_EQ(std::memcmp(Unbox(boxed.Get()), &zero, sizeof zero), 0);
}

namespace
{
enum class Wide : int64_t
{
    A
};
struct WithEnum : ScriptObject
{
    Wide mode = Wide::A;
};
} // namespace

TEST(ScriptingAPI, UnsupportedEnumMessageNamesTypeFieldAndClass)
{
    ScriptImageBuilder img = RegisterScriptImage("TestGame.dll");
    img.ValueType<Wide>("Game", "Wide");
    img.Class<WithEnum>("Game", "WithEnum").Field("mode", &WithEnum::mode);
    const ScriptField* f = FindScriptField(ScriptClassOf<WithEnum>(), "mode");
    ASSERT_NE(nullptr, f);
    // The enum is declared over int64_t, and this eight-byte base is what the message below calls
    // unsupported.
    EXPECT_EQ(kScriptTypeI8, ScriptClassOf<Wide>()->enumBaseCode);
    EXPECT_EQ("Unsupported enum type 'Game.Wide' used for field 'mode' in class 'WithEnum'", std::string(FormatUnsupportedEnumMessage(*f).c_str()));
}

TEST(ScriptingAPI, ConnectKeepsOneWrapperAndTheWalkReportsReferencedOnesInBatches)
{
    // Chosen to cross a batch limit: 65 of the 70 wrappers stay referenced, one more than the 64
    // that fit in a batch, so the walk must deliver 64 and then 1.
    constexpr int kObjects = 70;
    std::vector<::Object*> natives;
    std::vector<Ref<OrvanEngine::Object>> held;
    for (int i = 0; i < kObjects; ++i)
    {
        ::Object* native = CreateObjectFromCode(ClassID(TextAsset));
        natives.push_back(native);
        Ref<OrvanEngine::Object> wrapper = New<OrvanEngine::Object>();
        // Connect returns the wrapper that the native object ends up with; for a first connection
        // that is the one passed in.
        EXPECT_EQ(wrapper.Get(), ScriptingObjectConnect(wrapper.Get(), native));
        EXPECT_EQ(native, wrapper->GetCachedPtr());
        if (i < 65)
            held.push_back(wrapper); // referenced from script memory
    }
    // A second wrapper for a connected object is not connected: the first one is the answer.
    Ref<OrvanEngine::Object> late = New<OrvanEngine::Object>();
    EXPECT_EQ(held[0].Get(), ScriptingObjectConnect(late.Get(), natives[0]));
    // The refused wrapper must stay unconnected, or two wrappers would point to one native object.
    EXPECT_EQ(nullptr, late->GetCachedPtr());

    struct Seen
    {
        std::vector<size_t> batches;
        size_t total = 0;
        bool begun = false, ended = false;
    } seen;
    ScriptingLivenessState* walk = ScriptingLivenessBegin(
        ScriptClassOf<OrvanEngine::Object>(), 10,
        [](ScriptingObjectPtr*, size_t count, void* user) {
            static_cast<Seen*>(user)->batches.push_back(count);
            static_cast<Seen*>(user)->total += count;
        },
        &seen, [](void* user) { static_cast<Seen*>(user)->ended = true; }, [](void* user) { static_cast<Seen*>(user)->begun = true; });
    EXPECT_TRUE(seen.begun);
    ScriptingLivenessFromStatics(walk);
    // The repeated walk and the extra root reach wrappers that were already reported. The total
    // must stay at 65, so a walk has to remember what it has seen.
    ScriptingLivenessFromStatics(walk);
    ScriptingLivenessFromRoot(held[3].Get(), walk);
    ScriptingLivenessEnd(walk);
    EXPECT_TRUE(seen.ended);
    EXPECT_EQ(65u, seen.total) << "each referenced wrapper once";
    EXPECT_EQ((std::vector<size_t>{64, 1}), seen.batches);

    // Destroying the native object clears the cell: the wrapper now equals null.
    Ref<OrvanEngine::Object> first = held[0];
    // The natives go while script references to their wrappers remain, so the wrappers outlive
    // them and have to notice the loss.
    for (::Object* o : natives)
        DestroyObject(o);
    EXPECT_TRUE(first == nullptr);
    // The wrapper itself still exists. Comparison with null looks at the lost native object, while
    // ReferenceEquals looks only at the reference.
    EXPECT_FALSE(ReferenceEquals(first, nullptr));
    EXPECT_EQ(nullptr, first->GetCachedPtr());
    // The two counts left are held[0] and first.
    EXPECT_EQ(2, first->GetRefCount()) << "the native object's handle was freed";
}
