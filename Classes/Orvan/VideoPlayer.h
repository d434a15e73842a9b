#pragma once
// The shell's video player over the platform's media playback: loads a movie
// asynchronously, tells its delegate when it is ready, ends and fails, and plays
// into a view, into textures the engine can draw, or plainly.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Shell/View.h"
#include "Platform/Video/Media.h"

struct VideoPlayerDelegate
{
    std::function<void()> onPlayerReady;
    std::function<void()> onPlayerDidFinishPlayingVideo;
    // The error, or null for a failure the player describes itself.
    std::function<void(const pal::MediaErrorPtr&)> onPlayerError;
};

// The sampling state: the texture cache, the cache texture of the shown frame and its image.
struct CMVideoSampling
{
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr;
    pal::VideoFramePtr cvImageBuffer;
};
void InitVideoSampling(CMVideoSampling* sampling);
void ReleaseVideoSampling(CMVideoSampling* sampling);
// The texture of the frame (engine handle, 0 when none); its size into width and height.
intptr_t SampleVideoFrame(CMVideoSampling* sampling, const pal::VideoFramePtr& frame, int* width, int* height);
intptr_t LastSampledVideoTexture(const CMVideoSampling* sampling);

// A view that shows a player.
class VideoPlayerView : public pal::View
{
public:
    ~VideoPlayerView() override { player.reset(); }
    pal::MediaPlayerPtr player;
};

class VideoPlayer
{
public:
    explicit VideoPlayer(VideoPlayerDelegate* delegate = nullptr);
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // False when no asset can be made for the URL.
    bool LoadVideo(const std::string& url);
    bool ReadyToPlay() const { return m_PlayerReady; }
    pal::Size VideoSize() const { return m_VideoSize; }
    pal::MediaTime Duration() const { return m_Duration; }
    float DurationSeconds() const;

    bool PlayToView(VideoPlayerView* view);
    bool PlayToTexture();
    bool PlayVideoPlayer();
    bool IsPlaying() const;
    void Pause();
    void Resume();
    void Rewind();
    // To whole seconds (timescale 1).
    void SeekTo(float seconds);
    void SeekToTimestamp(pal::MediaTime time);
    // The texture of the frame due now (asked once per drawn frame); 0 when none.
    intptr_t CurFrameTexture();
    bool SetAudioVolume(float volume);
    void UnloadPlayer();

    const pal::MediaPlayerPtr& Player() const { return m_Player; }
    VideoPlayerDelegate* delegate;

    static bool CanPlayToTexture(const std::string& url);
    static bool CheckScalingModeAspectFill(pal::Size video, pal::Size screen);
    // Set by every audio route change of any player; never cleared.
    static bool RouteChangedMark();
    static void ResetRouteChangedMark();

private:
    void PrepareAsset(const pal::MediaAssetPtr& asset, const std::vector<std::string>& keys);
    bool PrepareReader();
    bool Start(const std::function<bool()>& prepare);
    void ItemStatus(int status);
    void CheckReady();
    void ReportError(const pal::MediaErrorPtr& error, const char* category);
    void ReportErrorWithString(const char* text, const char* category);
    void StopObservingItem();

    pal::MediaAssetPtr m_Asset;
    pal::MediaPlayerItemPtr m_PlayerItem;
    pal::MediaPlayerPtr m_Player;
    std::shared_ptr<pal::MediaReader> m_Reader;
    pal::VideoFramePtr m_CMSampleBuffer;
    CMVideoSampling m_VideoSampling;
    pal::MediaTime m_Duration, m_CurTime, m_CurFrameTimestamp, m_LastFrameTimestamp;
    pal::Size m_VideoSize;
    bool m_PlayerReady = false, m_AssetReady = false, m_ItemReady = false;
    bool m_ObservingRoute = false;
    // Work posted to the main queue finds the player through this, or not at all.
    std::shared_ptr<VideoPlayer*> m_Self;
};
