// The debug helpers and the presets: box edges in drawing order, the elapsed-time
// log restarting its watch, and the preset table's shape.
#include <gtest/gtest.h>

#include <string>

#include "Game/Config/DebugHelpers.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// Adds nothing to GameWorld; it gives these tests a suite name of their own on top of the shared
// set-up.
struct DebugHelpers : GameWorld
{
};
// Compares exactly, without a tolerance, which works because the expected corners are small whole
// numbers that a float holds without rounding.
bool SameVector(const OrvanEngine::Vector3& a, const OrvanEngine::Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
} // namespace

TEST_F(DebugHelpers, BoxEdgesRunTheCornersInDrawingOrder)
{
    using OrvanEngine::Vector3;
    // The second argument is the full size, so the box runs half of it each way from the centre: x
    // 0 to 2, y 0 to 4, z 0 to 6.
    const OrvanEngine::Bounds box(Vector3(1, 2, 3), Vector3(2, 4, 6));   // extents 1, 2, 3
    // The order matters as well as the set of edges: edge 0 runs c0 to c1, edge 1 goes on to c3
    // and edge 3 closes the loop at c0. Edge 5 repeats edge 1 four places later, on the z = 6
    // face.
    const auto edges = DebugTiming::BoundsEdges(box);
    // c0 = (0, 4, 0), c1 = (2, 4, 0), c3 = (2, 0, 0), c2 = (0, 0, 0); c4..c7 at z = 6.
    EXPECT_TRUE(SameVector(edges[0].first, Vector3(0, 4, 0)) && SameVector(edges[0].second, Vector3(2, 4, 0)));
    EXPECT_TRUE(SameVector(edges[1].second, Vector3(2, 0, 0))) << "c1 to c3";
    EXPECT_TRUE(SameVector(edges[3].first, Vector3(0, 0, 0)) && SameVector(edges[3].second, Vector3(0, 4, 0))) << "c2 to c0";
    EXPECT_TRUE(SameVector(edges[5].first, Vector3(2, 4, 6)) && SameVector(edges[5].second, Vector3(2, 0, 6))) << "c5 to c7";
    EXPECT_TRUE(SameVector(edges[11].first, Vector3(0, 0, 0)) && SameVector(edges[11].second, Vector3(0, 0, 6))) << "c2 to c6 last";
    for (const auto& [a, b] : DebugTiming::BoundsEdges(OrvanEngine::Bounds(Vector3(5, 5, 5), Vector3(0, 0, 0))))
        EXPECT_TRUE(SameVector(a, Vector3(5, 5, 5)) && SameVector(b, Vector3(5, 5, 5))) << "zero extents: twelve points at the centre";
    EXPECT_THROW(DebugTiming::DrawBounds(nullptr, box, 1, OrvanEngine::Color(1, 1, 1, 1)), OrvanEngine::NullReferenceException);
}

TEST_F(DebugHelpers, TheElapsedLogNamesItsLabelAndRestartsTheWatch)
{
    // The capture has to exist before the call below, or the message would be gone before anything
    // listened.
    ScriptLogCapture log;
    DebugTiming::LogElapsed("start-up");
    // Logging leaves the shared watch running, so a later call has a fresh start to measure from.
    EXPECT_TRUE(DebugTiming::Watch().IsRunning());
    const std::vector<std::string> lines = MessagesWith(log, "Timing: start-up: ");
    ASSERT_EQ(lines.size(), 1u);
    // Just the unit is compared, because the number before it changes from run to run. The matched
    // label already makes the line longer than three characters, so the subtraction cannot wrap.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 3), " ms");
    Stopwatch w = DebugTiming::StartNew();
    EXPECT_TRUE(w.IsRunning());
    w.Stop();
    const double stopped = w.ElapsedMilliseconds();
    EXPECT_EQ(w.ElapsedMilliseconds(), stopped) << "a stopped watch holds its time";
}

TEST_F(DebugHelpers, PresetsHaveTheirSharedKeysFlagsAndButtons)
{
    EXPECT_TRUE(CeremonyPresets::Get(1).TitleKey.empty());
    // Nothing is expressed in two ways: a title is text that may be empty, while a button key may
    // be absent altogether. The dereferences below therefore need presets that have one.
    EXPECT_FALSE(CeremonyPresets::Get(2).ButtonKey);
    EXPECT_EQ(*CeremonyPresets::Get(4).ButtonKey, CeremonyPresets::kButtonB);
    EXPECT_EQ(*CeremonyPresets::Get(17).ButtonKey, CeremonyPresets::kButtonB);
    EXPECT_EQ(CeremonyPresets::Get(6).TitleKey, CeremonyPresets::Get(9).TitleKey);
    EXPECT_NE(*CeremonyPresets::Get(6).ExtraKey, *CeremonyPresets::Get(7).ExtraKey);
    EXPECT_EQ(*CeremonyPresets::Get(24).ExtraKey, *CeremonyPresets::Get(25).ExtraKey);
    EXPECT_TRUE(CeremonyPresets::Preset13().Flag);
    EXPECT_FALSE(CeremonyPresets::Get(12).Flag);
    EXPECT_FALSE(CeremonyPresets::Get(13).ExtraKey);
    int flagged = 0;
    // Presets count from 1 up to and including kCount, and each Flag adds 0 or 1, so the expected
    // total is 18.
    for (int32_t n = 1; n <= CeremonyPresets::kCount; ++n)
        flagged += CeremonyPresets::Get(n).Flag;
    EXPECT_EQ(flagged, 4 + 2 + 2 + 6 + 2 + 2);
    // A number past the table throws instead of giving a default preset; adding a preset 28 would
    // change this expectation and possibly the flag total above.
    EXPECT_THROW(CeremonyPresets::Get(28), OrvanEngine::ArgumentOutOfRangeException);

    EXPECT_TRUE(PopupPresets::Get(1).Flag);
    EXPECT_FALSE(PopupPresets::Get(1).ButtonKey);
    EXPECT_FALSE(PopupPresets::Get(3).ButtonKey);
    EXPECT_TRUE(PopupPresets::Get(6).TitleKey.empty());
    // Both images must be present before the next lines dereference them, hence an assert that
    // ends the test.
    ASSERT_TRUE(PopupPresets::Get(5).Image && PopupPresets::Get(6).Image);
    EXPECT_EQ(*PopupPresets::Get(5).Image, *PopupPresets::Get(6).Image);
    EXPECT_EQ(PopupPresets::Get(5).Image->Sheet(), SpriteRef::kMainSheet);
    EXPECT_FALSE(PopupPresets::Get(9).Flag);
}
} // namespace Game::test
