// The GI kit on its own: its blocks' readers against its writers and damaged
// bytes, the solver's arithmetic, and the update manager's commands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/GIKit/GIKit.h"

namespace
{
// Shared by the tests in this file, so whatever one test collects stays here until a KitLog
// empties it.
std::vector<std::string> s_Reports;
void CollectReport(int, const char* message) { s_Reports.push_back(message); }

// Routes the kit's reports into s_Reports for as long as it lives. A test that compares reports
// declares one first, so the list starts empty and holds that test's messages alone.
struct KitLog
{
    KitLog()
    {
        s_Reports.clear();
        Geo::SetLogHandler(&CollectReport);
    }
    // The handler is taken off again even when an ASSERT leaves the test early, so later tests do
    // not log into this list.
    ~KitLog() { Geo::SetLogHandler(nullptr); }
};

// The smallest workspace with two distinguishable points: a 2 x 1 output with one point per texel.
// The second point differs from the first in position and texel, which lets a reader mistake show
// up.
Enlighten::InputWorkspaceDescription TwoPointWorkspace()
{
    Enlighten::InputWorkspaceDescription d;
    d.systemId = Geo::GeoGuid{7, 9};
    d.outputWidth = 2;
    d.outputHeight = 1;
    d.points.push_back(Enlighten::InputPoint{{0, 0, 0}, {0, 1, 0}, 0, 0});
    d.points.push_back(Enlighten::InputPoint{{1, 0, 0}, {0, 1, 0}, 1, 0});
    return d;
}

TEST(GIKitBlocks, WhatTheWritersWriteTheReadersReadBack)
{
    Geo::MemoryStream s;
    Enlighten::WriteInputWorkspace(s, TwoPointWorkspace());
    // Reading goes through a second stream built from the written bytes, so it starts at the front
    // and shares no position with the writer.
    Geo::MemoryStream in(s.Bytes());
    Enlighten::InputWorkspace* ws = Enlighten::ReadInputWorkspace(in, 0xFFFFFFFFu);
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->systemId, (Geo::GeoGuid{7, 9}));
    ASSERT_EQ(ws->numPoints, 2);
    // The second point is checked because its values are not zero; a reader that left the block
    // zeroed or stopped after one point would fail here.
    EXPECT_EQ(ws->points[1].position[0], 1.0f);
    EXPECT_EQ(ws->points[1].texelX, 1);
    // The reader hands over a block the caller owns, and GeoFree gives it back.
    Geo::GeoFree(ws);

    Geo::MemoryStream core;
    Enlighten::RadSystemCore c;
    c.systemId = Geo::GeoGuid{1, 2};
    c.outputWidth = 4, c.outputHeight = 2, c.albedoWidth = 4, c.albedoHeight = 2;
    Enlighten::WriteRadSystemCore(core, c);
    Geo::MemoryStream coreIn(core.Bytes());
    Enlighten::RadSystemCore* read = Enlighten::ReadRadSystemCore(coreIn, 4);
    ASSERT_NE(read, nullptr);
    // The GUID is the block's first 16 bytes.
    Geo::GeoGuid first;
    // Copying raw bytes checks the layout itself; comparing read->systemId would pass wherever the
    // field sat.
    std::memcpy(static_cast<void*>(&first), read, 16);
    EXPECT_EQ(first, (Geo::GeoGuid{1, 2}));
    EXPECT_EQ(read->albedoWidth, 4);
    Geo::GeoFree(read);
}

TEST(GIKitBlocks, ForeignShortAndOversizedBlocksAreRefusedWithTheKitsReports)
{
    KitLog log;
    Geo::MemoryStream good;
    Enlighten::WriteInputWorkspace(good, TwoPointWorkspace());
    std::vector<uint8_t> bytes = good.Bytes();

    std::vector<uint8_t> foreign = bytes;
    // XOR with 0xFF flips each bit, so the first byte is sure to differ from what was written.
    foreign[0] ^= 0xFF;
    Geo::MemoryStream a(foreign);
    EXPECT_EQ(Enlighten::ReadInputWorkspace(a, ~0u), nullptr);

    // The start of the data is intact, so this gets past the format check and fails as corrupt
    // data instead.
    std::vector<uint8_t> shortened(bytes.begin(), bytes.end() - 5);
    Geo::MemoryStream b(shortened);
    EXPECT_EQ(Enlighten::ReadInputWorkspace(b, ~0u), nullptr);

    // A point count far past the bytes: refused before anything that size is allocated.
    std::vector<uint8_t> huge = bytes;
    const int32_t count = 0x7FFFFFFF;
    std::memcpy(huge.data() + 32, &count, 4);
    Geo::MemoryStream c(huge);
    EXPECT_EQ(Enlighten::ReadInputWorkspace(c, ~0u), nullptr);

    Geo::MemoryStream rgb(std::vector<uint8_t>(16, 0));
    Enlighten::GeoRGBXTexture* t = Enlighten::GeoRGBXTexture::Create();
    EXPECT_FALSE(t->Read(rgb, ~0u));
    t->Release();

    // Comparing the whole list also proves that each refusal reports exactly once and in this
    // order.
    EXPECT_EQ(s_Reports, (std::vector<std::string>{"ReadInputWorkspace failed : invalid data format", "ReadInputWorkspace failed : corrupt data",
                                                   "ReadInputWorkspace failed : corrupt data", "Stream is not a GeoRGBXTexture object"}));
}

TEST(GIKitSolver, DirectLightAndEnvironmentFollowTheirFormulas)
{
    std::map<Geo::GeoGuid, Enlighten::LightRecord> lights;
    Enlighten::LightRecord sun;
    sun.kind = 2;
    // The direction is the way the light travels: straight down onto the up normal gives a cosine
    // of 1, so the colour arrives unscaled.
    sun.direction[0] = 0, sun.direction[1] = -1, sun.direction[2] = 0;
    sun.colour[0] = 0.5f, sun.colour[1] = 0.25f, sun.colour[2] = 1.0f;
    sun.key = Geo::GeoGuid{1, 1};
    lights[sun.key] = sun;
    // The tilted normal has unit length (0.36 + 0.64 = 1), and its cosine with up is 0.6.
    const float p[3] = {0, 0, 0}, up[3] = {0, 1, 0}, tilted[3] = {0, 0.6f, 0.8f};
    float out[3];
    Enlighten::ComputeDirectLight(lights, p, up, out);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    Enlighten::ComputeDirectLight(lights, p, tilted, out);
    EXPECT_FLOAT_EQ(out[0], 0.5f * 0.6f);

    // A point light at distance 1 with range 2: s = 0.25, attenuation 1 / (1 + 25 s).
    lights.clear();
    Enlighten::LightRecord point;
    point.kind = 1;
    point.position[1] = 1;
    point.colour[0] = point.colour[1] = point.colour[2] = 1;
    point.range = 2;
    lights[point.key] = point;
    Enlighten::ComputeDirectLight(lights, p, up, out);
    // With s = (1 / 2) squared = 0.25 the expected value is 1 / 7.25, about 0.138; the light is
    // straight above, so the cosine adds no factor.
    EXPECT_NEAR(out[0], 1.0f / (1.0f + 25.0f * 0.25f), 1e-6f);

    // Faces +X, -X, +Y, -Y, +Z, -Z of one texel each; a normal between +Y and +Z
    // sees the two faces weighted by the cosines.
    std::vector<float> env(6 * 4, 0.0f);
    // Each texel takes four floats, so the index is face * 4 + channel: face 2, channel 0 is
    // element 8.
    env[2 * 4 + 0] = 1.0f;   // +Y red
    env[4 * 4 + 1] = 1.0f;   // +Z green
    Enlighten::ComputeEnvironmentLight(env, 1, tilted, out);
    // The weights are divided by their sum, 0.6 + 0.8 = 1.4, giving about 0.429 red and 0.571
    // green, which add up to 1.
    EXPECT_NEAR(out[0], 0.6f / 1.4f, 1e-6f);
    EXPECT_NEAR(out[1], 0.8f / 1.4f, 1e-6f);
}

TEST(GIKitSolver, RGBMEncodingRoundTripsWithinOneStep)
{
    // Zero, a fraction, one and a value above one are tried; 3.7 would fail if the encoding
    // clamped at 1.
    for (float v : {0.0f, 0.2140f, 1.0f, 3.7f})
    {
        const float rgb[3] = {v, v * 0.5f, 0};
        float back[3];
        Enlighten::DecodeRGBM(Enlighten::EncodeRGBM(rgb), back);
        // The tolerance is 5 / 255, about 0.0196, and the streamed value names the failing input.
        EXPECT_NEAR(back[0], rgb[0], 5.0f / 255.0f) << v;
        EXPECT_NEAR(back[1], rgb[1], 5.0f / 255.0f) << v;
    }
}

TEST(GIKitUpdateManager, CommandsRunAtOnceWithoutAWorkerAndPropertiesWithANonPositiveSixthValueAreRefused)
{
    Enlighten::UpdateManagerProperties props;
    // With no worker thread a command finishes inside the call that enqueues it, so the counts
    // below can be read without a flush.
    props.workerThread = false;
    Enlighten::MultithreadCpuUpdateManager manager(props);
    Enlighten::LightRecord light;
    light.key = Geo::GeoGuid{3, 4};
    manager.GetWorker().Enqueue(Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>{light});
    EXPECT_EQ(manager.GetLightCount(), 1u);
    manager.EnqueueRemoveLight(light.key);
    EXPECT_EQ(manager.GetLightCount(), 0u);

    Enlighten::UpdateManagerWorkerProperties bad;
    bad.sixth = 0;
    EXPECT_FALSE(manager.EnqueueSetWorkerProperties(bad));
    // One is accepted where zero was refused, and the new bounceScale shows that the accepted set
    // took effect.
    bad.sixth = 1;
    bad.bounceScale = 0.5f;
    EXPECT_TRUE(manager.EnqueueSetWorkerProperties(bad));
    EXPECT_EQ(manager.GetWorkerProperties().bounceScale, 0.5f);
}

TEST(GIKitUpdateManager, AHeldWorkerMakesTheManagerBusyAfterTheAllowedSteps)
{
    Enlighten::UpdateManagerProperties props;
    Enlighten::MultithreadCpuUpdateManager manager(props);
    Enlighten::UpdateManagerWorkerProperties two;
    two.maxUpdatesInFlight = 2;
    manager.EnqueueSetWorkerProperties(two);
    // The new limit has to be in force before the worker is held, or the steps below would be
    // counted against the default one.
    manager.FlushCommands();
    manager.HoldWorker(true);
    manager.Update();
    // One step is in flight and two are allowed, so there is still room; the next Update fills it.
    EXPECT_FALSE(manager.IsBusy());
    manager.Update();
    EXPECT_TRUE(manager.IsBusy());
    manager.Update();   // no third step while busy
    // The worker is let go before the flush so that the two waiting steps can run and the busy
    // state can clear.
    manager.HoldWorker(false);
    manager.FlushCommands();
    EXPECT_FALSE(manager.IsBusy());
    // Three updates were asked for but two solves ran, so the one made while busy was dropped, not
    // postponed.
    EXPECT_EQ(manager.GetSolveCount(), 2u);
}
} // namespace
