/*
 * Drives the iPhone screen manager through its public calls and checks its getters alongside the
 * global screen state it writes to. The fixture resets that global state around the life of the
 * manager, so a test sees only its own requests. The tests follow a view report into size and
 * orientation, a resolution request up to the end of the frame, and the settings for orientation,
 * sleep and fullscreen. The last one traces the blit texture from first use through destruction to
 * the manager's release.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Player/LowerResBlitTexture.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
    class ScreenManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The state is a global that outlives the manager, so it goes back to defaults before
            // init; otherwise the orientation or size of the previous test would leak into this
            // one.
            GetIPhoneScreenState() = IPhoneScreenState();
            InitScreenManager();
        }
        void TearDown() override
        {
            ReleaseScreenManager();
            GetIPhoneScreenState() = IPhoneScreenState();
        }
    };
}

TEST_F(ScreenManagerTest, ReportedSizeCorrectsTheOrientationForTheAspect)
{
    ScreenManagerIPhone& s = GetScreenManager();
    struct Case { int w, h, o, expected; };
    // Orientations 1 and 2 belong to a tall view, 3 and 4 to a wide one. A mismatch moves one step
    // along 1, 3, 2, 4 and back to 1: a wide 2048x1536 reported with 1 gives 3. The last case
    // already fits and stays 1.
    for (Case c : {Case{2048, 1536, 1, 3}, Case{1536, 2048, 4, 1}, Case{1536, 2048, 3, 2}, Case{2048, 1536, 2, 4}, Case{640, 1136, 1, 1}})
    {
        EXPECT_EQ(s.ReportViewSizeAndOrientation(c.w, c.h, c.o), c.expected) << c.w << "x" << c.h << " " << c.o;
        // The reported size is kept as given; the correction touches the orientation alone, and
        // the request follows it.
        EXPECT_EQ(s.GetWidth(), c.w);
        EXPECT_EQ(GetIPhoneScreenState().requestedOrientation, c.expected);
    }
    // Orientation 0 stores size and orientation only.
    EXPECT_EQ(s.ReportViewSizeAndOrientation(10, 20, 0), 0);
    EXPECT_EQ(GetIPhoneScreenState().systemWidth, 10);
    // 640 is still the width of the loop's last case: the reported 10 reached systemWidth but not
    // the manager.
    EXPECT_EQ(s.GetWidth(), 640);
    // Auto-rotation stays requested.
    s.SetRequestedOrientation(kAutoRotation);
    // A wide view with orientation 1 would be corrected to 3, as in the loop, but that must not
    // overwrite the auto-rotation request.
    s.ReportViewSizeAndOrientation(2048, 1536, 1);
    EXPECT_TRUE(s.IsAutorotationRequested());
}

TEST_F(ScreenManagerTest, RequestedResolutionFollowsTheTargetOrientation)
{
    ScreenManagerIPhone& s = GetScreenManager();
    s.SetRequestedOrientation(kPortrait);
    // The request is wide and the target upright, so the sides are swapped to 768x1024 when
    // stored.
    s.RequestResolution(1024, 768, true, 60);
    EXPECT_EQ(GetIPhoneScreenState().requestedWidth, 768);
    EXPECT_EQ(GetIPhoneScreenState().requestedHeight, 1024);
    // Changing the target turns a request that is already stored, without a new RequestResolution
    // call.
    s.SetRequestedOrientation(kLandscapeLeft);
    EXPECT_EQ(GetIPhoneScreenState().requestedWidth, 1024);
    s.RequestResolution(0, 768, true, 60);   // unset sizes stay as given
    // Taken as a real size, 0x768 would count as tall and be swapped to 768x0 for this landscape
    // target.
    EXPECT_EQ(GetIPhoneScreenState().requestedWidth, 0);
    s.ReportViewSizeAndOrientation(1136, 640, 3);
    EXPECT_EQ(s.GetWidth(), 1136);

    // Applying at the end of the frame clears the request once.
    EXPECT_TRUE(s.ApplyRequestedResolution());
    EXPECT_FALSE(s.ApplyRequestedResolution());
    EXPECT_EQ(s.GetCurrentResolution().refreshRate, 60);
    EXPECT_TRUE(s.GetResolutions().empty());
}

TEST_F(ScreenManagerTest, SleepTimeoutMapsToTheIdleTimer)
{
    ScreenManagerIPhone& s = GetScreenManager();
    s.SetSleepTimeout(-1);
    EXPECT_EQ(s.GetSleepTimeout(), -1);
    s.SetSleepTimeout(30);
    // The getter does not echo the setter: 30 reads back as 15, while -1 comes back unchanged.
    EXPECT_EQ(s.GetSleepTimeout(), 15);
}

TEST_F(ScreenManagerTest, OrientationSettingsAndFullscreenRequests)
{
    ScreenManagerIPhone& s = GetScreenManager();
    // The flags are not in the order of the checks below: the third one is false, yet
    // kLandscapeLeft, checked third, is enabled.
    s.EnableOrientationsFromPlayerSettings(true, false, false, true);
    EXPECT_TRUE(s.IsOrientationEnabled(kPortrait));
    EXPECT_FALSE(s.IsOrientationEnabled(kPortraitUpsideDown));
    EXPECT_TRUE(s.IsOrientationEnabled(kLandscapeLeft));
    EXPECT_FALSE(s.IsOrientationEnabled(kLandscapeRight));
    // Player settings have their own numbering: 2 selects a landscape here, while a reported
    // orientation of 2 goes with a tall view.
    s.SetRequestedOrientationFromPlayerSetting(2);
    EXPECT_EQ(s.GetRequestedOrientation(), kLandscapeRight);
    // A value outside the settings' range leaves the earlier request in place.
    s.SetRequestedOrientationFromPlayerSetting(7);
    EXPECT_EQ(s.GetRequestedOrientation(), kLandscapeRight);

    s.SetFullscreenFromScript(false);   // already the current state
    // -1 means that no fullscreen change is requested, which keeps it apart from a request for 0
    // or 1.
    EXPECT_EQ(s.GetRequestedFullscreen(), -1);
    s.SetFullscreenFromScript(true);
    EXPECT_EQ(s.GetRequestedFullscreen(), 1);

    testing::internal::CaptureStdout();
    s.SetScreenOrientation(2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

TEST_F(ScreenManagerTest, TheBlitTextureIsMadeOnceHiddenAndNamesOnlyTheTargetItWasLastGiven)
{
    // The map has to exist before SetTarget enters an ID, and it is destroyed only after the
    // manager's release, because destroying a blit texture also updates it.
    Texture::CreateTextureIDMap();
    ScreenManagerIPhone& s = GetScreenManager();
    // Find only looks and may return null; Get creates the texture on first use and then returns
    // the same one.
    EXPECT_EQ(s.FindLowerResBlitTexture(), nullptr);
    LowerResBlitTexture* blit = s.GetLowerResBlitTexture();
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(s.GetLowerResBlitTexture(), blit);
    EXPECT_NE(blit->GetInstanceID(), 0);
    EXPECT_EQ(FindObjectByInstanceID(blit->GetInstanceID()), blit);
    EXPECT_EQ(blit->GetHideFlags(), 61u);
    EXPECT_EQ(blit->GetClassID(), ClassID(Texture));
    EXPECT_EQ(blit->GetDimension(), 2);
    EXPECT_EQ(blit->GetTextureID(), 0);

    blit->SetTarget(1001, 568, 320);
    EXPECT_EQ(blit->GetTextureID(), 1001);
    EXPECT_EQ(blit->GetDataWidth(), 568);
    EXPECT_EQ(blit->GetDataHeight(), 320);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeX(), 1.0f / 568);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeY(), 1.0f / 320);
    EXPECT_EQ(Texture::FindTextureByID(1001), blit);
    // A new target takes the old one's place in the texture map.
    blit->SetTarget(1002, 284, 160);
    EXPECT_EQ(Texture::FindTextureByID(1001), nullptr);
    EXPECT_EQ(Texture::FindTextureByID(1002), blit);

    // Destroyed by the object clean-up: the map forgets it and the next use makes another.
    const InstanceID first = blit->GetInstanceID();
    // The pointer is dead after this call, which is why the instance ID was saved first.
    DestroyObject(blit);
    EXPECT_EQ(Texture::FindTextureByID(1002), nullptr);
    EXPECT_EQ(s.FindLowerResBlitTexture(), nullptr);
    LowerResBlitTexture* again = s.GetLowerResBlitTexture();
    ASSERT_NE(again, nullptr);
    // IDs are compared rather than pointers, as the allocator may hand out the same address again.
    EXPECT_NE(again->GetInstanceID(), first);
    // The screen manager's release takes it along.
    const InstanceID second = again->GetInstanceID();
    // TearDown releases once more, so ReleaseScreenManager has to accept a manager that is already
    // gone.
    ReleaseScreenManager();
    EXPECT_EQ(FindObjectByInstanceID(second), nullptr);
    Texture::DestroyTextureIDMap();
}
