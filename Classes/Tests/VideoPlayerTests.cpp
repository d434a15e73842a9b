// The video player and the full-screen playbacks: without a video framework
// (this platform) nothing is created; over fake assets, the player's states, its
// frame textures and its error categories.
#include <gtest/gtest.h>

#include <limits>

#include "Classes/Orvan/FullScreenVideo.h"
#include "Classes/Orvan/VideoPlayer.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/GL/GLContext.h"
#include "Platform/Shell/RunLoop.h"
#include "Platform/Video/FakeMedia.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/ShellInterface.h"

namespace
{
std::vector<std::string> g_VideoLog;
// Takes the place of the engine's message broadcast. A null argument logs the bare name; otherwise
// the value is read during the call and added, as in "OnApplicationPause true".
void RecordVideoMessage(const char* message, const bool* argument)
{
    g_VideoLog.push_back(std::string(message) + (argument ? (*argument ? " true" : " false") : ""));
}

// Starts without a video framework; a test that wants one calls UseFake and describes its assets
// in media. Player callbacks land in events and engine messages in g_VideoLog, so a test can check
// both order and number.
class Video : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_VideoLog.clear();
        GetPlayerEngineServices().sendMessageToEveryone = &RecordVideoMessage;
        AVKitVideoPlayback::ResetLookupForTesting();
        VideoPlayer::ResetRouteChangedMark();
        delegate.onPlayerReady = [this] { events.push_back("ready"); };
        delegate.onPlayerDidFinishPlayingVideo = [this] { events.push_back("end"); };
        // An error object adds its description, while a null one gives the bare word. The failure
        // table below relies on that difference.
        delegate.onPlayerError = [this](const pal::MediaErrorPtr& e) { events.push_back(e ? "error " + e->localizedDescription : "error"); };
    }
    void TearDown() override
    {
        StopFullScreenMovie();
        // Work still queued on the main loop runs while the fake framework is installed; the next
        // line takes that framework away.
        pal::RunLoop::Main().RunPending();
        pal::SetMediaFrameworkForTesting(nullptr);
        AVKitVideoPlayback::ResetLookupForTesting();
        GetPlayerEngineServices().sendMessageToEveryone = nullptr;
        SetPlayerPauseState(0);
    }
    void UseFake() { pal::SetMediaFrameworkForTesting(&media); }
    // The platform's load finishes, then the main queue runs the preparation.
    void FinishLoading()
    {
        media.FinishLoads();
        pal::RunLoop::Main().RunPending();
    }

    pal::FakeMediaFramework media;
    VideoPlayerDelegate delegate;
    std::vector<std::string> events;
};
} // namespace

TEST_F(Video, WithoutAVideoFrameworkNothingIsCreatedAndTheEngineRunsOn)
{
    EXPECT_FALSE(AVKitVideoPlayback::IsSupported());
    EXPECT_FALSE(PlayFullScreenMovie("file:///movie.mp4", RGBAColor(), 0, 1));
    EXPECT_EQ(CurrentAVKitVideoPlayback(), nullptr);
    EXPECT_EQ(CurrentMPVideoPlayback(), nullptr);
    EXPECT_TRUE(g_VideoLog.empty());   // never paused
    VideoPlayer player(&delegate);
    EXPECT_FALSE(player.LoadVideo("file:///movie.mp4"));
    EXPECT_FALSE(player.PlayVideoPlayer());

    // A movie player asked for directly, with nothing to show it, gives the engine back.
    SetPlayerPauseState(2);
    {
        MPVideoPlayback playback("file:///movie.mp4", RGBAColor(), 1);
        pal::RunLoop::Main().RunPending();
        EXPECT_FALSE(playback.Started());
        playback.Finish();
    }
    // One pair only: neither the explicit Finish nor the end of the playback's scope reports a
    // second resume.
    EXPECT_EQ(g_VideoLog, std::vector<std::string>({"OnApplicationPause true", "OnApplicationPause false"}));
}

TEST_F(Video, APlayerGoesFromLoadingToReadyAndPlays)
{
    UseFake();
    media.assets["file:///movie.mp4"] = pal::FakeAssetDescription();
    VideoPlayer player(&delegate);
    ASSERT_TRUE(player.LoadVideo("file:///movie.mp4"));
    // No asset is registered under this address, so the load is refused. The first load stays
    // under way, as the single "ready" below shows.
    EXPECT_FALSE(player.LoadVideo("file:///missing.mp4"));
    EXPECT_FALSE(player.ReadyToPlay());
    EXPECT_EQ(player.DurationSeconds(), 0.0f);
    EXPECT_FALSE(player.PlayVideoPlayer());   // refused before readiness
    FinishLoading();
    ASSERT_TRUE(player.ReadyToPlay());
    EXPECT_EQ(events, std::vector<std::string>({"ready"}));
    EXPECT_EQ(player.VideoSize(), (pal::Size{64, 32}));
    EXPECT_EQ(player.DurationSeconds(), 3.0f);

    ASSERT_TRUE(player.PlayVideoPlayer());
    EXPECT_TRUE(player.IsPlaying());
    player.Pause();
    EXPECT_FALSE(player.IsPlaying());
    player.Resume();
    EXPECT_TRUE(player.IsPlaying());
    // The fraction is cut off, not rounded: 2.7 becomes the time 2 / 1, two seconds.
    player.SeekTo(2.7f);   // whole seconds
    ASSERT_FALSE(media.seeks.empty());
    EXPECT_EQ(media.seeks.back().value, 2);
    EXPECT_EQ(media.seeks.back().timescale, 1);
    // No time of its own: nothing to seek to.
    const size_t seeks = media.seeks.size();
    // Neither value can be turned into a whole number of seconds, so the request ends before it
    // reaches the framework and the count of seeks stays the same.
    player.SeekTo(std::numeric_limits<float>::quiet_NaN());
    player.SeekTo(std::numeric_limits<float>::infinity());
    EXPECT_EQ(media.seeks.size(), seeks);
    EXPECT_TRUE(player.SetAudioVolume(0.25f));
    ASSERT_EQ(media.audioMixes.size(), 1u);
    EXPECT_EQ(media.audioMixes[0], std::vector<float>({0.25f}));
    media.PlayToEnd();
    EXPECT_EQ(events.back(), "end");

    VideoPlayerView view;
    EXPECT_TRUE(player.PlayToView(&view));
    EXPECT_EQ(view.player, player.Player());
    // Unloading takes the player back to its empty state: not ready, size zero, and volume changes
    // refused. The same object can then load another movie.
    player.UnloadPlayer();
    EXPECT_FALSE(player.ReadyToPlay());
    EXPECT_EQ(player.VideoSize(), (pal::Size{0, 0}));
    EXPECT_FALSE(player.SetAudioVolume(1));

    // A movie without a video track is ready with size zero.
    pal::FakeAssetDescription sound;
    sound.videoSize.reset();
    media.assets["file:///sound.m4a"] = sound;
    ASSERT_TRUE(player.LoadVideo("file:///sound.m4a"));
    FinishLoading();
    EXPECT_TRUE(player.ReadyToPlay());
    EXPECT_EQ(player.VideoSize(), (pal::Size{0, 0}));
}

TEST_F(Video, EveryFailureIsReportedOnceWithItsCategory)
{
    UseFake();
    // Each description breaks a different step: a key that fails to load, an asset that is not
    // playable, an item that fails, an address that is not a file, an output that is refused, and
    // a reader that does not start.
    pal::FakeAssetDescription failedKey, unplayable, failingItem, web, refused, unreadable;
    failedKey.failedKeys["playable"] = "The file is damaged.";
    unplayable.playable = false;
    failingItem.itemFails = true;
    web.fileURL = false;
    refused.outputRefused = true;
    unreadable.startFails = true;
    media.assets = {{"file:///a", failedKey}, {"file:///b", unplayable}, {"file:///c", failingItem},
                    {"https://d", web}, {"file:///e", refused}, {"file:///f", unreadable}};
    // The printed text names the stage that failed. The event carries a description where an error
    // object exists and is the bare "error" where the player itself decided. For the failing item
    // the printed text also holds the reason, but the event has the description alone.
    const struct
    {
        const char* url;
        bool toTexture;
        const char* printed;
        const char* event;
    } cases[] = {
        {"file:///a", false, "[prepareAsset]Error: The file is damaged.\n", "error The file is damaged."},
        {"file:///b", false, "[prepareAsset]Error: Item cannot be played\n", "error"},
        {"file:///c", false, "[prepareAsset]Error: The item failed.\nThe data is damaged.\n", "error The item failed."},
        {"https://d", true, "[prepareReader]Error: non-file url. no video to texture.\n", "error"},
        {"file:///e", true, "[prepareReader]Error: canAddOutput returned false\n", "error"},
        {"file:///f", true, "[prepareReader]Error: The reader could not start.\n", "error The reader could not start."},
    };
    for (const auto& c : cases)
    {
        events.clear();
        VideoPlayer player(&delegate);
        ASSERT_TRUE(player.LoadVideo(c.url));
        // Capture starts after LoadVideo, so the comparison covers the output of preparation and
        // of the reader.
        testing::internal::CaptureStdout();
        FinishLoading();
        // These movies prepare without trouble and become ready; the failure comes only when a
        // texture is asked for. Their events are therefore "ready" followed by the error, which is
        // why the last entry is the one compared.
        if (c.toTexture)
        {
            ASSERT_TRUE(player.ReadyToPlay()) << c.url;
            EXPECT_FALSE(player.PlayToTexture()) << c.url;
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.url;
        ASSERT_FALSE(events.empty()) << c.url;
        EXPECT_EQ(events.back(), c.event) << c.url;
        // Checks for a single report, since the last entry alone would not show a repeated one.
        EXPECT_EQ(std::count(events.begin(), events.end(), std::string(c.event)), 1) << c.url;
    }
    // The web movie still plays into a view.
    VideoPlayer player(&delegate);
    ASSERT_TRUE(player.LoadVideo("https://d"));
    FinishLoading();
    VideoPlayerView view;
    EXPECT_TRUE(player.PlayToView(&view));
}

TEST_F(Video, FrameTexturesFollowThePlayersClock)
{
    if (!pal::IsGLAvailable())
        GTEST_SKIP() << "no OpenGL ES driver";
    std::shared_ptr<pal::GLContext> context = pal::GLContext::Create(3);
    ASSERT_TRUE(context);
    ASSERT_TRUE(pal::GLContext::SetCurrent(context.get()));
    UseFake();
    media.assets["file:///movie.mp4"] = pal::FakeAssetDescription();   // frames at 0, 1, 2 s
    {
        VideoPlayer player(&delegate);
        ASSERT_TRUE(player.LoadVideo("file:///movie.mp4"));
        FinishLoading();
        EXPECT_EQ(player.CurFrameTexture(), 0);   // not playing into a texture
        ASSERT_TRUE(player.PlayToTexture());
        // At 0.5 s the frame from 0 s is the one due, and at 1.5 s the frame from 1 s.
        media.SetPlayerTime(0.5);
        const intptr_t first = player.CurFrameTexture();
        EXPECT_NE(first, 0);
        // The size now follows the decoded frame, 2 x 2, and no longer the 64 x 32 that the asset
        // describes.
        EXPECT_EQ(player.VideoSize(), (pal::Size{2, 2}));
        // Asked again at the same time: the same texture, none made.
        EXPECT_EQ(player.CurFrameTexture(), first);
        media.SetPlayerTime(1.5);
        const intptr_t second = player.CurFrameTexture();
        EXPECT_NE(second, 0);
        // The route-changed mark restarts a stopped player.
        player.Pause();
        pal::NotificationCenter::Default().Post(pal::kAudioSessionRouteChangeNotification, nullptr);
        EXPECT_TRUE(VideoPlayer::RouteChangedMark());
        // The post only sets the mark. This call finds it and starts the paused player again, so
        // the restart depends on textures being asked for each frame.
        player.CurFrameTexture();
        EXPECT_TRUE(player.IsPlaying());
        // Past the last frame: no more frames, no texture.
        media.SetPlayerTime(5);
        // The last frame is at 2 s, so at 5 s the frames have run out and the result is 0.
        EXPECT_EQ(player.CurFrameTexture(), 0);
    }
    pal::GLContext::SetCurrent(nullptr);
}

TEST_F(Video, AspectCheckAndCancelOnTouch)
{
    // True when both sizes have the same aspect: 1280 / 720 and 640 / 360 are both 1.78, and the
    // next pair are both 1.33. In the third case 1.78 meets 480 / 320 = 1.5.
    EXPECT_TRUE(VideoPlayer::CheckScalingModeAspectFill({1280, 720}, {640, 360}));
    EXPECT_TRUE(VideoPlayer::CheckScalingModeAspectFill({640, 480}, {1024, 768}));
    EXPECT_FALSE(VideoPlayer::CheckScalingModeAspectFill({1280, 720}, {480, 320}));   // wider: keeps aspect fit
    // A size of zero has no aspect to compare and gives false.
    EXPECT_FALSE(VideoPlayer::CheckScalingModeAspectFill({0, 0}, {480, 320}));

    int touches = 0;
    CancelOnTouchView view([&] { ++touches; });
    view.TouchesBegan({}, {});
    view.TouchesMoved({}, {});
    view.TouchesCancelled({}, {});
    EXPECT_EQ(touches, 0);
    // The action waits for the finger to lift; a touch that is cancelled does not count.
    view.TouchesEnded({}, {});
    EXPECT_EQ(touches, 1);
}

TEST_F(Video, APlayerScreenThatCannotLoadFinishesOnceAndGivesTheEngineBack)
{
    UseFake();
    // Support for this playback depends on the framework offering a player view controller, which
    // the fake does only when told to.
    media.playerViewController = true;
    ASSERT_TRUE(AVKitVideoPlayback::IsSupported());
    SetPlayerPauseState(2);
    // Returns true although the asset is missing: the start is queued on the main loop, and the
    // failure shows only when that loop runs.
    ASSERT_TRUE(PlayFullScreenMovie("file:///missing.mp4", RGBAColor(), 1, 1));
    AVKitVideoPlayback* playback = CurrentAVKitVideoPlayback();
    ASSERT_NE(playback, nullptr);
    pal::RunLoop::Main().RunPending();   // starts: no asset, finished
    EXPECT_EQ(CurrentAVKitVideoPlayback(), nullptr);
    playback->Finish();   // again: nothing more
    EXPECT_EQ(g_VideoLog, std::vector<std::string>({"OnApplicationPause true", "OnApplicationPause false"}));
}
