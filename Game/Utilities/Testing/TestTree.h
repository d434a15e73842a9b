#pragma once
// The queue the scene test runner takes its tests from: the leaf tests grouped
// under their test groups, handed out depth first in the order of their
// smallest test, a group switched on while its tests run and off after its last.
#include <utility>
#include <vector>

#include "Game/Utilities/Testing/SceneTestCase.h"

namespace Game
{
class TestTree
{
public:
    explicit TestTree(const std::vector<TestNodeRef>& tests);

    TestNodeRef NextTest();
    void CompleteTest(const TestNodeRef& test);
    bool HasRemaining() const { return !m_Children.empty(); }
    std::vector<TestNodeRef> GetOpenGroups() const;
    const TestNodeRef& GetCurrent() const { return m_Current; }
    static const TestNodeRef& SortKey(const TestNodeRef& node) { return node; }

    static constexpr const char* kGroupGivenText = " is a test group, not a test";
    static constexpr const char* kNoGroupText = "The test tree has no open group";

private:
    using Entry = std::pair<TestNodeRef, std::vector<TestNodeRef>>;
    Entry* Find(const TestNodeRef& node);
    std::vector<TestNodeRef>& SetOf(const TestNodeRef& node);
    void Register(TestNodeRef node);
    TestNodeRef Descend(const TestNodeRef& node);
    TestNodeRef Advance(TestNodeRef node);

    // Open groups and the placeholder, in the order their entries were made.
    std::vector<Entry> m_Children;
    TestNodeRef m_Current;
    std::vector<TestNodeRef> m_Tests;
};
} // namespace Game
