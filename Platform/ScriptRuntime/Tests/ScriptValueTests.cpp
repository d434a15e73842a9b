#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

using namespace OrvanEngine;

TEST(ScriptString, LengthsCountUTF16UnitsAndConversionIsLenient)
{
    struct Row
    {
        const char* name;
        std::u16string units;
        std::string utf8;
    };
    const Row rows[] = {
        {"ascii", u"abc", "abc"},
        {"two-byte", u"\u00e9", "\xc3\xa9"},
        {"pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
        {"lone high surrogate", std::u16string(1, char16_t(0xD800)), "\xed\xa0\x80"},
        {"lone low then letter", std::u16string{char16_t(0xDC01), u'x'}, "\xed\xb0\x81x"},
        // Long ASCII runs go eight units at a time: a wider character at every
        // place of a block, a pair split across two blocks, a 0x80-0xFF unit.
        {"ascii run", u"abcdefghijklmnopq", "abcdefghijklmnopq"},
        {"wide first in block", u"abcdefgh\u00e9bcdefghij", "abcdefgh\xc3\xa9" "bcdefghij"},
        {"wide last in block", u"abcdefghabcdefg\u20acx", "abcdefghabcdefg\xe2\x82\xac" "x"},
        {"pair across blocks", u"abcdefg\U0001F600abcdefgh", "abcdefg\xf0\x9f\x98\x80" "abcdefgh"},
        {"latin-1 unit", u"abcdefg\u00ffabcdefgh", "abcdefg\xc3\xbf" "abcdefgh"},
        // UTF-8 is read sixteen bytes at a time: a sequence right after a block,
        // and one across the end of a block.
        {"wide after sixteen", u"abcdefghijklmnop\u00e9", "abcdefghijklmnop\xc3\xa9"},
        {"sequence across sixteen", u"abcdefghijklmno\u20acabcdefghijklmnop", "abcdefghijklmno\xe2\x82\xac" "abcdefghijklmnop"},
    };
    for (const Row& r : rows)
    {
        Ref<String> s = String::NewUTF16(r.units);
        EXPECT_EQ(static_cast<int32_t>(r.units.size()), s->Length()) << r.name;
        EXPECT_EQ(r.utf8, s->ToUTF8()) << r.name;
        EXPECT_EQ(r.units, String::New(r.utf8)->Units()) << r.name << " reads back";
    }
    EXPECT_EQ(u"\uFFFDa", UTF8ToUTF16("\xff" "a")) << "an ill-formed byte";
    EXPECT_EQ(u"abcdefghijklmnopq\uFFFD\uFFFD\uFFFDr", UTF8ToUTF16("abcdefghijklmnopq\xff\xe2\x82r")) << "ill-formed bytes after a run";
    EXPECT_EQ("", ToUTF8(Ref<String>()));
    EXPECT_EQ(u'b', (*String::New("abc"))[1]);
    EXPECT_THROW((*String::New("abc"))[3], IndexOutOfRangeException);
    EXPECT_EQ(GetCoreScriptClass(kCoreString), String::New("x")->GetScriptClass());
}

TEST(ScriptArray, ElementsAreCheckedAndReferenceSlotsHoldCounts)
{
    Ref<Array<int32_t>> ints = Array<int32_t>::From({1, 2, 3});
    EXPECT_EQ(3, ints->Length());
    EXPECT_EQ("System.Int32[]", ScriptClassFullName(ints->GetScriptClass()));
    EXPECT_THROW((*ints)[3], IndexOutOfRangeException);
    EXPECT_THROW((*ints)[-1], IndexOutOfRangeException);
    EXPECT_EQ(sizeof(int32_t), ints->ElementSize());

    Ref<String> s = String::New("kept");
    Ref<Array<Ref<String>>> strings = New<Array<Ref<String>>>(2);
    (*strings)[0] = s;
    EXPECT_EQ(2, s->GetRefCount());
    strings->SetObject(1, s.Get());
    EXPECT_EQ(3, s->GetRefCount());
    strings = nullptr;
    EXPECT_EQ(1, s->GetRefCount()) << "the array released its elements";

    // Engine-made arrays from a class: value elements by size, references by word.
    Ref<ArrayBase> grid = NewArray2D(GetCoreScriptClass(kCoreDouble), 2, 3);
    EXPECT_EQ(6, grid->Length());
    EXPECT_EQ(2, grid->Rank());
    EXPECT_EQ(3, grid->GetLength(1));
    EXPECT_EQ("System.Double[,]", ScriptClassFullName(grid->GetScriptClass()));
    Ref<ArrayBase> objects = NewArray(GetCoreScriptClass(kCoreString), 4);
    EXPECT_EQ(sizeof(void*), objects->ElementSize());
    EXPECT_THROW(NewArray(GetCoreScriptClass(kCoreInt32), -1), ScriptException);
}

TEST(ScriptList, ItemArrayIsFieldOneAndChangesBumpTheVersion)
{
    Ref<List<int32_t>> list = New<List<int32_t>>();
    const ScriptClass* k = list->GetScriptClass();
    ASSERT_NE(nullptr, k);
    EXPECT_EQ("System.Collections.Generic.List`1[System.Int32]", ScriptClassFullName(k));
    EXPECT_EQ(GetCoreScriptClass(kCoreListDefinition), k->genericDefinition);
    ASSERT_GE(k->fields.size(), 2u);
    EXPECT_EQ("_items", k->fields[1].name);
    for (int i = 0; i < 10; ++i)
        list->Add(i);
    list->Insert(0, -1);
    list->RemoveAt(5);
    EXPECT_EQ(10, list->Count());
    EXPECT_EQ(-1, (*list)[0]);
    EXPECT_EQ(5, (*list)[5]);
    EXPECT_EQ(12, list->_version);
    EXPECT_EQ(list->_items.Get(), *reinterpret_cast<ArrayBase**>(reinterpret_cast<char*>(list.Get()) + k->fields[1].offset));
    EXPECT_THROW((*list)[10], IndexOutOfRangeException);
    EXPECT_TRUE(list->Remove(9));
    EXPECT_FALSE(list->Contains(9));
}

TEST(ScriptException, RaisesCarryClassMessageAndCppType)
{
    struct Row
    {
        void (*raise)();
        const char* nameSpace;
        const char* name;
        const char* message;
    };
    const Row rows[] = {
        {[] { RaiseOrvanException("Tag: %s is not defined.", "Nope"); }, "OrvanEngine", "OrvanException", "Tag: Nope is not defined."},
        {[] { RaiseOutOfRangeException("index %d", 4); }, "System", "IndexOutOfRangeException", "index 4"},
        {[] { RaiseNullException("%s", "100% sure"); }, "System", "NullReferenceException", "100% sure"},
        {[] { RaiseArgumentException("bad"); }, "System", "ArgumentException", "bad"},
        {[] { RaiseInvalidOperationException("now"); }, "System", "InvalidOperationException", "now"},
        {[] { RaiseInvalidCastException("cast"); }, "System", "InvalidCastException", "cast"},
        {[] { RaiseSecurityException("no"); }, "System.Security", "SecurityException", "no"},
        {[] { RaiseNullExceptionForDeadObject(nullptr); }, "System", "NullReferenceException", ""},
        {[] { ScriptingRequireNonNull(static_cast<int*>(nullptr)); }, "System", "NullReferenceException", "(null)"},
        {[] { RaiseMissingMethodException("A.B::C()"); }, "System", "MissingMethodException", "A.B::C()"},
    };
    for (const Row& r : rows)
    {
        try
        {
            r.raise();
            ADD_FAILURE() << r.name << " returned";
        }
        catch (const ScriptException& e)
        {
            ASSERT_NE(nullptr, e.GetScriptClass());
            EXPECT_EQ(r.nameSpace, e.GetScriptClass()->nameSpace);
            EXPECT_EQ(r.name, e.GetScriptClass()->name);
            EXPECT_EQ(r.message, e.Object()->GetMessage()) << r.name;
            EXPECT_STREQ(r.message, e.what());
        }
    }
    // Catch by C++ type along the class hierarchy.
    EXPECT_THROW(RaiseArgumentNullException("target"), ArgumentException);
    try
    {
        RaiseArgumentNullException("target");
    }
    catch (const ArgumentNullException& e)
    {
        EXPECT_EQ("target", e.Object()->GetParamName());
        EXPECT_EQ("Value cannot be null.", e.Object()->GetMessage());
    }
    int x = 3;
    EXPECT_EQ(&x, ScriptingRequireNonNull(&x));
    EXPECT_EQ(5u, ScriptingRequireNonNullWord(5));
}

TEST(ScriptException, LongMessagesAreCutAt5119BytesOnACharacterBoundary)
{
    const std::string ascii(6000, 'a');
    try
    {
        RaiseArgumentException("%s", ascii.c_str());
    }
    catch (const ScriptException& e)
    {
        EXPECT_EQ(5119u, e.Object()->GetMessage().size());
    }
    // 5,118 bytes then a 3-byte character: the character is dropped whole.
    const std::string tail = std::string(5118, 'b') + "\xe2\x82\xac" + "more";
    try
    {
        RaiseArgumentException("%s", tail.c_str());
    }
    catch (const ScriptException& e)
    {
        EXPECT_EQ(std::string(5118, 'b'), e.Object()->GetMessage());
    }
}

namespace
{
// Atomic: the threaded case below calls AddOne from several threads at once.
std::atomic<int32_t> s_Calls{0};
int32_t AddOne(int32_t v)
{
    ++s_Calls;
    return v + 1;
}
int32_t AddTwo(int32_t v)
{
    return v + 2;
}
float WrongType(float v)
{
    return v;
}
} // namespace

TEST(InternalCall, ResolvesByFullSignatureThenByNameBeforeTheParenthesis)
{
    RegisterInternalCall("Test.Calls::AddOne", &AddOne);
    EXPECT_EQ(reinterpret_cast<InternalCallFunction>(&AddOne), ResolveInternalCall("Test.Calls::AddOne(System.Int32)")->function);
    EXPECT_EQ(reinterpret_cast<InternalCallFunction>(&AddOne), ResolveInternalCall("Test.Calls::AddOne")->function);
    EXPECT_EQ(nullptr, ResolveInternalCall("Test.Calls::AddOneMore"));
    EXPECT_EQ(nullptr, ResolveInternalCall("Test.Calls::Add")) << "no prefix match";

    // A registration under the full signature is found first.
    RegisterInternalCall("Test.Calls::AddOne(System.Int64)", &AddTwo);
    EXPECT_EQ(reinterpret_cast<InternalCallFunction>(&AddTwo), ResolveInternalCall("Test.Calls::AddOne(System.Int64)")->function);

    // A second registration replaces the first.
    RegisterInternalCall("Test.Calls::Replaced", &AddOne);
    RegisterInternalCall("Test.Calls::Replaced", &AddTwo);
    EXPECT_EQ(reinterpret_cast<InternalCallFunction>(&AddTwo), ResolveInternalCall("Test.Calls::Replaced()")->function);
}

TEST(InternalCall, WrapperKeepsItsFunctionAndFailsWithTheSignatureEachTime)
{
    // An earlier run in this process left the full signature, which comes first.
    UnregisterInternalCall("Test.Wrapper::Inc(System.Int32)");
    RegisterInternalCall("Test.Wrapper::Inc", &AddOne);
    static InternalCall<int32_t(int32_t)> inc{"Test.Wrapper::Inc(System.Int32)"};
    s_Calls = 0;
    EXPECT_EQ(2, inc(1));
    const uint64_t lookups = GetInternalCallLookupCount();
    EXPECT_EQ(3, inc(2));
    EXPECT_EQ(lookups, GetInternalCallLookupCount()) << "later calls do not look up";
    EXPECT_EQ(2, s_Calls.load());
    // The same function registered again keeps the site; a stand-in replaced by another is
    // called from then on, and so is the full signature once it is registered.
    RegisterInternalCall("Test.Wrapper::Inc", &AddOne);
    EXPECT_EQ(4, inc(3));
    EXPECT_EQ(lookups, GetInternalCallLookupCount());
    RegisterInternalCall("Test.Wrapper::Inc", &AddTwo);
    EXPECT_EQ(5, inc(3));
    EXPECT_EQ(6, inc(4));
    EXPECT_EQ(lookups + 1, GetInternalCallLookupCount()) << "one look-up after the change";
    RegisterInternalCall("Test.Wrapper::Inc(System.Int32)", &AddOne);
    EXPECT_EQ(4, inc(3));
    RegisterInternalCall("Test.Wrapper::Inc", &AddOne);
    EXPECT_EQ(4, inc(3)) << "the full signature still comes first";

    static InternalCall<bool()> missing{"OrvanEngine.Behaviour::get_enabledTest()"};
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            missing();
            ADD_FAILURE() << "a missing call returned";
        }
        catch (const MissingMethodException& e)
        {
            EXPECT_STREQ("OrvanEngine.Behaviour::get_enabledTest()", e.what());
        }
        EXPECT_FALSE(missing.IsResolved()) << "nothing is kept for a failed look-up";
    }
}

TEST(InternalCall, FunctionOfAnotherTypeIsRefusedNotCalled)
{
    static std::string reported;
    SetInternalCallMismatchReporter([](std::string_view sig, const char*, const char*) { reported = sig; });
    RegisterInternalCall("Test.Wrapper::Typed", &WrongType);
    // A site of this run's own: one kept from an earlier run would still hold that run's function.
    InternalCall<int32_t(int32_t)> typed{"Test.Wrapper::Typed(System.Int32)"};
    EXPECT_THROW(typed(1), MissingMethodException);
    EXPECT_FALSE(typed.IsResolved());
    EXPECT_EQ("Test.Wrapper::Typed(System.Int32)", reported);
    SetInternalCallMismatchReporter(nullptr);
    // Registered again with the right type, the same call site resolves.
    RegisterInternalCall("Test.Wrapper::Typed", &AddTwo);
    EXPECT_EQ(3, typed(1));
}

// Taken out, a name's function is not called from a site that held it, and the site says it holds
// nothing; an entry handed out before stays readable and is not rewritten by what replaces it.
TEST(InternalCall, ASiteLetsGoOfAFunctionTakenOutOrReplacedByAnotherType)
{
    RegisterInternalCall("Test.Stale::Inc", &AddOne);
    InternalCall<int32_t(int32_t)> inc{"Test.Stale::Inc(System.Int32)"};
    EXPECT_EQ(2, inc(1));
    EXPECT_TRUE(inc.IsResolved());
    const InternalCallEntry* seen = ResolveInternalCall("Test.Stale::Inc");
    ASSERT_NE(seen, nullptr);

    ASSERT_TRUE(UnregisterInternalCall("Test.Stale::Inc"));
    EXPECT_FALSE(inc.IsResolved()) << "what it held was taken out";
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_THROW(inc(1), MissingMethodException) << "attempt " << attempt;
        EXPECT_FALSE(inc.IsResolved());
    }
    EXPECT_EQ(reinterpret_cast<InternalCallFunction>(&AddOne), seen->function) << "an entry handed out stays readable";

    // Registered again under the same name: the site calls the new function.
    RegisterInternalCall("Test.Stale::Inc", &AddTwo);
    EXPECT_EQ(3, inc(1));
    EXPECT_EQ(reinterpret_cast<InternalCallFunction>(&AddOne), seen->function) << "not rewritten by its replacement";

    // Replaced by a function of another type: refused, and the site drops the one it held.
    RegisterInternalCall("Test.Stale::Inc", &WrongType);
    EXPECT_THROW(inc(1), MissingMethodException);
    EXPECT_FALSE(inc.IsResolved());
    RegisterInternalCall("Test.Stale::Inc", &AddOne);
    EXPECT_EQ(2, inc(1));
    EXPECT_TRUE(UnregisterInternalCall("Test.Stale::Inc"));
    EXPECT_FALSE(UnregisterInternalCall("Test.Stale::Inc"));
}

namespace
{
int32_t AddThree(int32_t v)
{
    return v + 3;
}
} // namespace

// Sites resolving on several threads while the name's function is replaced over and over all end
// on the last registration (run under ThreadSanitizer in CI).
TEST(InternalCallThreads, SitesCalledWhileTheFunctionIsReplacedEndOnTheLastRegistration)
{
    RegisterInternalCall("Test.Threads::Inc", &AddOne);
    static InternalCall<int32_t(int32_t)> inc{"Test.Threads::Inc(System.Int32)"};
    std::atomic<bool> stop{false};
    std::atomic<int32_t> odd{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            while (!stop.load())
            {
                const int32_t got = inc(0);
                if (got != 1 && got != 2 && got != 3)
                    odd.fetch_add(1);
            }
        });
    for (int i = 0; i < 2000; ++i)
        RegisterInternalCall("Test.Threads::Inc", (i % 2) ? &AddOne : &AddTwo);
    RegisterInternalCall("Test.Threads::Inc", &AddThree);
    // The callers go on past the last registration, so each resolves after it at least once.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(3, inc(0));
    stop.store(true);
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(0, odd.load());
    EXPECT_EQ(3, inc(0));
    EXPECT_TRUE(inc.IsResolved());
    UnregisterInternalCall("Test.Threads::Inc");
}

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptException.h"

TEST(ScriptCollections, HashtableKeysMatchByTextOrValueAndKeepTheirOrder)
{
    Ref<Hashtable> t = New<Hashtable>();
    t->Add(String::New("b"), BoxValue<int32_t>(1));
    t->Add(String::New("a"), BoxValue<int32_t>(2));
    t->Add(BoxValue<int32_t>(7), String::New("seven"));
    // Another string object with the same text, another box of the same value: the same keys.
    EXPECT_THROW(t->Add(String::New("b"), Ref<ScriptObject>()), ArgumentException);
    EXPECT_TRUE(t->ContainsKey(BoxValue<int32_t>(7)));
    EXPECT_FALSE(t->ContainsKey(BoxValue<int64_t>(7)));   // another class
    EXPECT_EQ(t->get_Item(String::New("zzz")), nullptr);
    EXPECT_THROW(t->Add(Ref<ScriptObject>(), Ref<ScriptObject>()), ArgumentNullException);
    t->set_Item(String::New("a"), BoxValue<int32_t>(3));
    ASSERT_EQ(t->get_Count(), 3);
    EXPECT_TRUE(static_cast<String*>(t->Entries()[0].first.Get())->Equals("b"));
    EXPECT_EQ(*static_cast<int32_t*>(Unbox(t->get_Item(String::New("a")).Get())), 3);
    t->Remove(String::New("b"));
    EXPECT_EQ(t->get_Count(), 2);
    EXPECT_NE(ScriptClassOf<Hashtable>(), nullptr);
    EXPECT_NE(ScriptClassOf<DateTime>(), nullptr);

    Ref<ArrayList> l = New<ArrayList>();
    EXPECT_EQ(l->Add(String::New("x")), 0);
    EXPECT_EQ(l->Add(Ref<ScriptObject>()), 1);
    EXPECT_EQ(l->get_Item(1), nullptr);
    EXPECT_THROW(l->get_Item(2), IndexOutOfRangeException);
}
