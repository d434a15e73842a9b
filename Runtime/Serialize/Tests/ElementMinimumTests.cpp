#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

// Counts read from data are bounded by the fewest bytes one element takes: a record's
// declared minimum in a binary stream, the stored element's layout in a tree-read one.
namespace
{
// Three numbers and a list count: 16 bytes at least.
struct Cell
{
    int32_t a = 0, b = 0, c = 0;
    std::vector<int32_t> list;
    static const char* GetTypeString() { return "Cell"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 16;
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(a, "a");
        t.Transfer(b, "b");
        t.Transfer(c, "c");
        t.Transfer(list, "list");
    }
};

// Cells, and rows of them.
template <class C>
struct GridOf
{
    std::vector<C> cells;
    std::vector<std::vector<C>> rows;
    static const char* GetTypeString() { return "Grid"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(cells, "cells");
        t.Transfer(rows, "rows");
    }
};
using Grid = GridOf<Cell>;

// An older cell: one number and the list, 8 bytes at least.
struct OldCell
{
    int32_t a = 0;
    std::vector<int32_t> list;
    static const char* GetTypeString() { return "Cell"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(a, "a");
        t.Transfer(list, "list");
    }
};

using OldGrid = GridOf<OldCell>;

// The words given, then `zeros` zero bytes.
dynamic_array<uint8_t> Words(std::initializer_list<int32_t> words, size_t zeros)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    for (int32_t w : words)
    {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&w);
        data.insert(data.end(), b, b + 4);
    }
    for (size_t i = 0; i < zeros; ++i)
        data.push_back(0);
    return data;
}

bool ReadBinary(Grid& grid, const dynamic_array<uint8_t>& data)
{
    MemoryCacheReader source(data);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(source, 0, static_cast<int64_t>(data.size()));
    grid.Transfer(read);
    return !read.GetCachedReader().HasError();
}

struct Case
{
    const char* what;
    dynamic_array<uint8_t> data;
    bool ok;
    size_t cells;
    size_t rowCells;   // cells of the first row
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    // Four zero cells fill 64 bytes; an empty row list follows.
    cases.push_back({"four cells in their bytes", Words({4}, 64 + 4), true, 4, 0});
    cases.push_back({"64 cells claimed in 64 bytes", Words({64}, 64), false, 0, 0});
    cases.push_back({"five cells claimed in four cells' bytes", Words({5}, 64), false, 0, 0});
    // No cells, one row of two cells.
    cases.push_back({"a row of two cells", Words({0, 1, 2}, 32), true, 0, 2});
    cases.push_back({"a row claiming 40 cells in 40 bytes", Words({0, 1, 40}, 40), false, 0, 0});
    return cases;
}
} // namespace

TEST(ElementMinimum, ABinaryCountBeyondWhatTheElementsMinimumCouldFillIsRefusedBeforeSizing)
{
    static_assert(MinEncodedSize<Cell>() == 16);
    for (const Case& c : Cases())
    {
        Grid grid;
        LogCapture log;
        EXPECT_EQ(ReadBinary(grid, c.data), c.ok) << c.what;
        EXPECT_EQ(grid.cells.size(), c.cells) << c.what;
        EXPECT_LE(grid.cells.capacity(), c.cells) << c.what;
        if (c.ok)
        {
            ASSERT_EQ(grid.rows.size(), c.rowCells ? 1u : 0u) << c.what;
            if (c.rowCells)
            {
                EXPECT_EQ(grid.rows[0].size(), c.rowCells) << c.what;
            }
            EXPECT_EQ(log.Count(), 0u) << c.what;
        }
        else
        {
            // Nothing sized for the claim: the damaged list is left empty.
            for (const auto& row : grid.rows)
            {
                EXPECT_EQ(row.capacity(), 0u) << c.what;
            }
            ASSERT_GE(log.Count(), 1u) << c.what;
            EXPECT_NE(log.Messages().front().find("Position out of bounds"), std::string::npos) << c.what;
        }
    }
}

TEST(ElementMinimum, ATreeReadCountIsBoundedByTheStoredElementsLayout)
{
    Grid sample;
    sample.cells.resize(1);
    sample.rows.resize(1);
    sample.rows[0].resize(1);
    TypeTree tree;
    BuildTree(sample, "Grid", tree);
    for (const Case& c : Cases())
    {
        Grid grid;
        LogCapture log;
        EXPECT_EQ(ReadByTree(grid, "Grid", c.data, tree), c.ok) << c.what;
        EXPECT_EQ(grid.cells.size(), c.cells) << c.what;
        EXPECT_LE(grid.cells.capacity(), c.cells) << c.what;
        if (c.ok && c.rowCells)
        {
            EXPECT_EQ(grid.rows.at(0).size(), c.rowCells) << c.what;
        }
        if (!c.ok)
        {
            for (const auto& row : grid.rows)
            {
                EXPECT_EQ(row.capacity(), 0u) << c.what;
            }
        }
    }
}

TEST(ElementMinimum, ATreeReadOfSmallerStoredElementsKeepsEveryElement)
{
    // Eight old cells fill 64 bytes, under the current cell's 16 each.
    OldGrid old;
    old.cells.resize(8);
    for (size_t i = 0; i < 8; ++i)
        old.cells[i].a = static_cast<int32_t>(i) + 1;
    old.rows.resize(1);
    old.rows[0].resize(1);
    TypeTree tree;
    BuildTree(old, "Grid", tree);
    dynamic_array<uint8_t> data = WriteBytes(old);
    Grid grid;
    LogCapture log;
    EXPECT_TRUE(ReadByTree(grid, "Grid", data, tree));
    ASSERT_EQ(grid.cells.size(), 8u);
    EXPECT_EQ(grid.cells[7].a, 8);
    ASSERT_EQ(grid.rows.size(), 1u);
    EXPECT_EQ(grid.rows[0].size(), 1u);
    EXPECT_EQ(log.Count(), 0u);
}

TEST(ElementMinimum, TheStoredMinimumIsTheFixedSizeTheCountOrTheSumOfTheChildren)
{
    Grid sample;
    TypeTree tree;
    BuildTree(sample, "Grid", tree);
    struct Expect
    {
        const char* type;
        uint32_t size;
    };
    // The first node of each type: Cell is three ints and the list's count; vector and
    // Array nodes take their count.
    const Expect expected[] = {{"Grid", 8}, {"Cell", 16}, {"vector", 4}, {"Array", 4}, {"int", 4}};
    for (const Expect& e : expected)
    {
        size_t node = tree.GetNodeCount();
        for (size_t i = 0; i < tree.GetNodeCount() && node == tree.GetNodeCount(); ++i)
            if (std::strcmp(tree.GetTypeName(i), e.type) == 0)
                node = i;
        ASSERT_LT(node, tree.GetNodeCount()) << e.type;
        EXPECT_EQ(MinStoredByteSize(TypeTreeIterator(&tree, node)), e.size) << e.type;
    }
    EXPECT_EQ(MinStoredByteSize(TypeTreeIterator()), 0u);
}

TEST(ElementMinimum, DeclaredMinimaOfTheCoreRecordsNeverExceedWhatTheyWrite)
{
    Gradient gradient;
    ColorRGBA32 colour(1, 2, 3, 4);
    EXPECT_EQ(FewestBytesWritten(gradient), MinEncodedSize<Gradient>());
    EXPECT_EQ(FewestBytesWritten(colour), MinEncodedSize<ColorRGBA32>());
}
