/*
 * Hands out scene tests from a map of each open group to the children it still has to run. The
 * constructor sorts the tests, enters each with its chain of parents, and descends to the first
 * group to run. NextTest takes a test out of the current group but leaves m_Current alone;
 * CompleteTest then moves it on, so the two calls alternate. An emptied group loses its entry, and
 * the run is over when no entry is left.
 */
#include "Game/Utilities/Testing/TestTree.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "ScriptApi/Debug.h"

namespace Game
{
namespace
{
[[noreturn]] void ThrowTreeError(const std::string& message)
{
    OrvanEngine::ThrowScriptException(OrvanEngine::NewExceptionObject(OrvanEngine::GetCoreScriptClass(OrvanEngine::kCoreException), message));
}
} // namespace

TestTree::TestTree(const std::vector<TestNodeRef>& tests) : m_Tests(tests)
{
    std::vector<TestNodeRef> sorted = tests;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TestNodeRef& a, const TestNodeRef& b) { return AsTestNode(SortKey(a)).CompareTo(SortKey(b)) < 0; });
    for (const TestNodeRef& t : sorted)
    {
        if (AsTestNode(t).HasChildTests())
            ThrowTreeError(AsTestNode(t).GetName() + kGroupGivenText);
        Register(t);
    }
    // A scene without tests has an empty tree: nothing remains, and the run ends at once.
    if (m_Current.IsNullReference() && !m_Children.empty())
        m_Current = Descend(TestNodeRef(NullSceneTestCase::Shared().Get()));
}

TestTree::Entry* TestTree::Find(const TestNodeRef& node)
{
    for (Entry& e : m_Children)
        if (e.first.Get() == node.Get())
            return &e;
    return nullptr;
}

// The reference points into m_Children, so it holds only until an entry is added or erased.
std::vector<TestNodeRef>& TestTree::SetOf(const TestNodeRef& node)
{
    if (node.IsNullReference())
        ThrowArgumentNull("key");
    Entry* e = Find(node);
    if (!e)
        ThrowKeyNotFound("The given key was not present in the dictionary.");
    return e->second;
}

// Climbs from a test to the placeholder at the root, entering each node under its parent. Tests A1
// and A2 of group A give A: [A1, A2] and placeholder: [A]; the climb from A2 meets A again, and
// the duplicate check keeps it single.
void TestTree::Register(TestNodeRef node)
{
    const TestNodeRef placeholder(NullSceneTestCase::Shared().Get());
    for (;;)
    {
        TestNodeRef parent = AsTestNode(node).GetParentGroup();
        // A test whose parent object holds no test has no group: the map refuses a null key.
        if (parent.IsNullReference())
            ThrowArgumentNull("key");
        Entry* e = Find(parent);
        if (!e)
        {
            m_Children.emplace_back(parent, std::vector<TestNodeRef>{});
            e = &m_Children.back();
        }
        if (std::find_if(e->second.begin(), e->second.end(), [&](const TestNodeRef& n) { return n.Get() == node.Get(); }) == e->second.end())
            e->second.push_back(node);
        if (parent.Get() == placeholder.Get())
            return;
        node = parent;
    }
}

// A child group goes before the tests beside it, even where those sort earlier. The group returned
// therefore has only tests left, and NextTest relies on that.
TestNodeRef TestTree::Descend(const TestNodeRef& node)
{
    TestNodeRef current = node;
    for (;;)
    {
        TestNodeRef group;
        for (const TestNodeRef& child : SetOf(current))
            if (AsTestNode(child).HasChildTests())
            {
                group = child;
                break;
            }
        if (group.IsNullReference())
            return current;
        AsTestNode(group).SetTestActive(true);
        current = group;
    }
}

TestNodeRef TestTree::NextTest()
{
    std::vector<TestNodeRef>& set = SetOf(m_Current);
    if (set.empty())
        ThrowInvalidOperation("Sequence contains no elements");
    TestNodeRef test = set.front();
    set.erase(set.begin());
    AsTestNode(test).SetTestActive(true);
    return test;
}

// Closes emptied groups upwards until one still has children, then goes down from there. With A:
// [] and placeholder: [A, B], the entry of A goes, B stays, and the descent enters group B.
TestNodeRef TestTree::Advance(TestNodeRef node)
{
    for (;;)
    {
        if (node.IsNullReference())
            ThrowTreeError(kNoGroupText);
        if (!SetOf(node).empty())
            break;
        m_Children.erase(std::find_if(m_Children.begin(), m_Children.end(), [&](const Entry& e) { return e.first.Get() == node.Get(); }));
        AsTestNode(node).SetTestActive(false);
        TestNodeRef parent = AsTestNode(node).GetParentGroup();
        if (parent.IsNullReference())
            return nullptr;
        std::vector<TestNodeRef>& siblings = SetOf(parent);
        // Without this the parent would never empty, and Descend would pick the closed group again
        // and fail on its erased entry.
        siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [&](const TestNodeRef& n) { return n.Get() == node.Get(); }), siblings.end());
        node = parent;
    }
    AsTestNode(node).SetTestActive(true);
    return Descend(node);
}

// On an invalid operation the error is logged and m_Current keeps its old value; other error types
// reach the caller.
void TestTree::CompleteTest(const TestNodeRef& test)
{
    AsTestNode(test).SetTestActive(false);
    try
    {
        m_Current = Advance(m_Current);
    }
    catch (const OrvanEngine::InvalidOperationException& e)
    {
        OrvanEngine::Debug::LogException(e);
    }
}

std::vector<TestNodeRef> TestTree::GetOpenGroups() const
{
    std::vector<TestNodeRef> keys;
    for (const Entry& e : m_Children)
        keys.push_back(e.first);
    return keys;
}
} // namespace Game
