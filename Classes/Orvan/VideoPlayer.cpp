/*
 * Plays a video through the platform's media framework, either into a view or frame by frame into
 * a texture for the engine. LoadVideo starts an asynchronous load, PrepareAsset builds the item
 * and player on the main queue, and the delegate hears of readiness once both the item and the
 * asset's values have arrived. For texture playback a separate reader decodes the same asset while
 * the player acts as the clock: CurFrameTexture reads samples until they pass the player's time.
 * Callbacks hold a weak handle to the player object, so those arriving after its destruction do
 * nothing.
 */
#include "Classes/Orvan/VideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Classes/Orvan/CVTextureCache.h"
#include "Classes/OrvanAppController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/GL/GLES.h"
#include "Platform/Shell/RunLoop.h"

namespace gl = pal::gles;

namespace
{
// Shared by all players: a route change seen by one is visible to each of them until
// ResetRouteChangedMark.
bool s_RouteChanged = false;
constexpr uint32_t kPixelFormatBGRA = 1111970369u;   // 'BGRA'
const char* const kVideoSamplingFile = "Classes/Orvan/CMVideoSampling";

void CheckVideoGLError(int line)
{
    const gl::Enum e = gl::GetError();
    if (e != gl::NO_ERROR_)
        std::printf("OpenGLES error 0x%04X in %s:%i\n", e, kVideoSamplingFile, line);
}
// The do/while makes the call and its check a single statement, so it also works under an unbraced
// if. __LINE__ expands where the macro is used, so the log gives the line of the wrapped call.
#define VIDEO_GL_CHK(x) do { x; CheckVideoGLError(__LINE__); } while (0)

bool IsGLESAPI(int api) { return api == 2 || api == 3; }
} // namespace

// ---- Sampling -------------------------------------------------------------------------

void InitVideoSampling(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling();
    sampling->cvTextureCache = CreateCVTextureCache();
}

// Can be called repeatedly, as each handle is nulled once released. The texture goes before the
// cache it was created from.
void ReleaseVideoSampling(CMVideoSampling* sampling)
{
    sampling->cvImageBuffer.reset();
    if (sampling->cvTextureCacheTexture)
    {
        ReleaseCVTextureCacheTexture(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
    }
    if (sampling->cvTextureCache)
    {
        ReleaseCVTextureCache(sampling->cvTextureCache);
        sampling->cvTextureCache = nullptr;
    }
}

// Replaces the previous frame's texture with one for this frame and returns its native handle, or
// 0 if there is no frame, cache or texture. Width and height are written even when 0 is returned;
// a null frame gives 0 by 0. The frame is held in the sampling state until the next call or
// release.
intptr_t SampleVideoFrame(CMVideoSampling* sampling, const pal::VideoFramePtr& frame, int* width, int* height)
{
    sampling->cvImageBuffer = frame;
    const int w = frame ? frame->width : 0, h = frame ? frame->height : 0;
    if (width)
        *width = w;
    if (height)
        *height = h;
    // The old texture is released before the flush, so that the cache can let go of it before the
    // next one is created.
    if (sampling->cvTextureCacheTexture)
    {
        ReleaseCVTextureCacheTexture(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
        FlushCVTextureCache(sampling->cvTextureCache);
    }
    if (!frame || !sampling->cvTextureCache)
        return 0;
    sampling->cvTextureCacheTexture = CreateTextureFromCVTextureCache(sampling->cvTextureCache, *frame, w, h);
    if (!sampling->cvTextureCacheTexture)
        return 0;
    const intptr_t texture = GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
    // GL's default minifying filter expects mipmaps, and a texture without them would be
    // incomplete and sample as black. ES 2 also requires edge clamping for sizes that are not
    // powers of two. The caller's 2D binding is put back afterwards, since the engine may be in
    // the middle of its own GL work.
    if (IsGLESAPI(OrvanSelectedRenderingAPI()))
    {
        int previous = 0;
        VIDEO_GL_CHK(gl::GetIntegerv(gl::TEXTURE_BINDING_2D, &previous));
        VIDEO_GL_CHK(gl::BindTexture(gl::TEXTURE_2D, static_cast<gl::Uint>(texture)));
        VIDEO_GL_CHK(gl::TexParameteri(gl::TEXTURE_2D, gl::TEXTURE_MIN_FILTER, static_cast<int>(gl::LINEAR)));
        VIDEO_GL_CHK(gl::TexParameteri(gl::TEXTURE_2D, gl::TEXTURE_MAG_FILTER, static_cast<int>(gl::LINEAR)));
        VIDEO_GL_CHK(gl::TexParameteri(gl::TEXTURE_2D, gl::TEXTURE_WRAP_S, static_cast<int>(gl::CLAMP_TO_EDGE)));
        VIDEO_GL_CHK(gl::TexParameteri(gl::TEXTURE_2D, gl::TEXTURE_WRAP_T, static_cast<int>(gl::CLAMP_TO_EDGE)));
        VIDEO_GL_CHK(gl::BindTexture(gl::TEXTURE_2D, static_cast<gl::Uint>(previous)));
    }
    return texture;
}

intptr_t LastSampledVideoTexture(const CMVideoSampling* sampling)
{
    return GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
}

// ---- Player -----------------------------------------------------------------------------

VideoPlayer::VideoPlayer(VideoPlayerDelegate* d) : delegate(d), m_Self(std::make_shared<VideoPlayer*>(this)) {}

// The handle goes first: callbacks still queued on the main loop then fail to lock it and never
// touch the object being destroyed.
VideoPlayer::~VideoPlayer()
{
    m_Self.reset();
    UnloadPlayer();
}

bool VideoPlayer::RouteChangedMark() { return s_RouteChanged; }
void VideoPlayer::ResetRouteChangedMark() { s_RouteChanged = false; }

// The prefix must stand at the very start and in lower case; searching from position 0 keeps rfind
// from matching further along.
bool VideoPlayer::CanPlayToTexture(const std::string& url) { return url.rfind("file://", 0) == 0; }

// Compares the video's size with itself scaled by the ratio of the two aspects, rounded up. A
// 1280x720 video on a 1024x768 screen has 1.778 / 1.333 = 1.333, so the width becomes 1707 instead
// of 1280 and the answer is false. Zero heights are turned away before they divide.
bool VideoPlayer::CheckScalingModeAspectFill(pal::Size video, pal::Size screen)
{
    const float w = static_cast<float>(video.width), h = static_cast<float>(video.height);
    const float sw = static_cast<float>(screen.width), sh = static_cast<float>(screen.height);
    if (h == 0 || sh == 0)
        return false;
    const float v = w / h, s = sw / sh;
    return w == std::ceil(w * v / s) && h == std::ceil(h * v / s);
}

float VideoPlayer::DurationSeconds() const { return m_Duration.IsValid() ? static_cast<float>(m_Duration.Seconds()) : 0.0f; }

// True means only that loading has begun. Later failures arrive through the delegate's
// onPlayerError, while a missing framework or asset gives false here without calling the delegate.
bool VideoPlayer::LoadVideo(const std::string& url)
{
    pal::MediaFramework* framework = pal::LoadMediaFramework();
    pal::MediaAssetPtr asset = framework ? framework->CreateURLAsset(url) : nullptr;
    if (!asset)
        return false;
    const std::vector<std::string> keys = {"tracks", "playable"};
    std::weak_ptr<VideoPlayer*> self = m_Self;
    // The platform's thread finishes the load; preparing happens on the main queue.
    asset->LoadValuesAsynchronously(keys, [self, asset, keys] {
        pal::RunLoop::Main().Post([self, asset, keys] {
            if (std::shared_ptr<VideoPlayer*> s = self.lock())
                (*s)->PrepareAsset(asset, keys);
        });
    });
    return true;
}

void VideoPlayer::StopObservingItem()
{
    if (m_PlayerItem)
    {
        m_PlayerItem->onStatus = nullptr;
        m_PlayerItem->onDidPlayToEnd = nullptr;
    }
}

// Runs on the main queue after the load. The first failed key or an unplayable asset is reported
// and ends the work before any member changes, so an earlier video stays in place.
void VideoPlayer::PrepareAsset(const pal::MediaAssetPtr& asset, const std::vector<std::string>& keys)
{
    pal::MediaFramework* framework = pal::LoadMediaFramework();
    if (!framework)
        return;
    for (const std::string& key : keys)
    {
        pal::MediaErrorPtr error;
        if (asset->StatusOfValue(key, &error) == pal::MediaAsset::kKeyFailed)
        {
            ReportError(error, "prepareAsset");
            return;
        }
    }
    if (!asset->Playable())
    {
        ReportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    m_Asset = asset;
    // The old item may outlive this member, for instance inside the player, so its callbacks are
    // removed before the pointer is replaced.
    StopObservingItem();
    m_PlayerItem = framework->CreatePlayerItem(asset);
    std::weak_ptr<VideoPlayer*> self = m_Self;
    m_PlayerItem->onDidPlayToEnd = [self] {
        if (std::shared_ptr<VideoPlayer*> s = self.lock())
            if ((*s)->delegate && (*s)->delegate->onPlayerDidFinishPlayingVideo)
                (*s)->delegate->onPlayerDidFinishPlayingVideo();
    };
    // Observed before the item is handed to a player, so that a status change caused by the
    // hand-over is not missed.
    m_PlayerItem->ObserveStatus([self](int status) {
        if (std::shared_ptr<VideoPlayer*> s = self.lock())
            (*s)->ItemStatus(status);
    });
    // The player, its observers and the audio session are set up once and reused for later videos
    // until UnloadPlayer.
    if (!m_Player)
    {
        m_Player = framework->CreatePlayer(m_PlayerItem);
        m_Player->ObserveCurrentItem([self](const pal::MediaPlayerItemPtr& item) {
            if (std::shared_ptr<VideoPlayer*> s = self.lock())
                if (item)
                {
                    (*s)->m_ItemReady = true;
                    (*s)->CheckReady();
                }
        });
        m_Player->allowsExternalPlayback = false;
        pal::ActivateAudioSession();
        // The observer captures nothing; `this` serves as the key by which UnloadPlayer removes
        // it.
        pal::NotificationCenter::Default().AddObserver(
            pal::kAudioSessionRouteChangeNotification, nullptr, [](const pal::Notification&) { s_RouteChanged = true; }, this);
        m_ObservingRoute = true;
    }
    // A player just created already holds the item and is only moved to the start; a reused one
    // still holds the previous item and needs the swap.
    if (m_Player->CurrentItem() != m_PlayerItem)
        m_Player->ReplaceCurrentItem(m_PlayerItem);
    else
        m_Player->Seek(pal::MediaTime::Make(0, 1));
}

void VideoPlayer::ItemStatus(int status)
{
    if (status == pal::MediaPlayerItem::kStatusReadyToPlay)
    {
        // An asset without a video track size leaves m_VideoSize as it was.
        if (std::optional<std::pair<double, double>> size = m_Asset ? m_Asset->VideoTrackSize() : std::nullopt)
            m_VideoSize = pal::Size{size->first, size->second};
        m_Duration = m_PlayerItem->Duration();
        m_AssetReady = true;
        CheckReady();
    }
    else if (status == pal::MediaPlayerItem::kStatusFailed)
        ReportError(m_PlayerItem->Error(), "prepareAsset");
}

// The item and the asset can become ready in either order, so both paths call this and the second
// one passes. m_PlayerReady then stays set until UnloadPlayer, which keeps repeated status changes
// from notifying the delegate again.
void VideoPlayer::CheckReady()
{
    if (m_PlayerReady || !m_ItemReady || !m_AssetReady)
        return;
    m_PlayerReady = true;
    if (delegate && delegate->onPlayerReady)
        delegate->onPlayerReady();
}

// Common path of the three play methods. `prepare` runs only on a ready player and can veto
// playback by returning false. The frame times are cleared before Play, so stamps from an earlier
// run do not hold back the first frames.
bool VideoPlayer::Start(const std::function<bool()>& prepare)
{
    if (!m_PlayerReady || !prepare())
        return false;
    m_CurFrameTimestamp = m_LastFrameTimestamp = pal::MediaTime();
    m_Player->Play();
    return true;
}

// A null view is accepted: the video plays without being attached to one.
bool VideoPlayer::PlayToView(VideoPlayerView* view)
{
    return Start([&] {
        if (view)
            view->player = m_Player;
        return true;
    });
}

bool VideoPlayer::PlayToTexture()
{
    return Start([&] { return PrepareReader(); });
}

bool VideoPlayer::PlayVideoPlayer()
{
    return Start([] { return true; });
}

bool VideoPlayer::IsPlaying() const { return m_PlayerReady && m_Player && m_Player->Rate() != 0.0f; }

void VideoPlayer::Pause()
{
    if (m_PlayerReady && m_Player->Rate() != 0.0f)
        m_Player->Pause();
}

void VideoPlayer::Resume()
{
    if (m_PlayerReady && m_Player->Rate() == 0.0f)
        m_Player->Play();
}

void VideoPlayer::Rewind() { SeekToTimestamp(pal::MediaTime::Make(0, 1)); }

void VideoPlayer::SeekTo(float seconds)
{
    // Timescale 1: whole seconds only. A time that is no number names no time.
    if (!std::isfinite(seconds))
        return;
    // The limit lies below the int64_t maximum of about 9.22e18, because casting a larger float
    // would be undefined. Fractions drop toward zero: 12.7 seeks to 12 and -0.5 to 0.
    const float whole = std::trunc(std::clamp(seconds, -9.0e18f, 9.0e18f));
    SeekToTimestamp(pal::MediaTime::Make(static_cast<int64_t>(whole), 1));
}

void VideoPlayer::SeekToTimestamp(pal::MediaTime time)
{
    if (m_Player)
        m_Player->Seek(time);
    m_CurFrameTimestamp = m_LastFrameTimestamp = time;
}

// Builds a fresh reader over the whole duration, starting at zero. Each failure leaves m_Reader
// empty, which CurFrameTexture takes as having no texture.
bool VideoPlayer::PrepareReader()
{
    if (!m_PlayerReady)
        return false;
    if (m_Reader)
        m_Reader->CancelReading();
    m_Reader.reset();
    if (!m_Asset || !m_Asset->IsFileURL())
    {
        ReportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    pal::MediaErrorPtr error;
    m_Reader = m_Asset->CreateReader(&error);
    // An error alone is reported but does not stop the work; only a missing reader does.
    if (error)
        ReportError(error, "prepareReader");
    if (!m_Reader)
        return false;
    m_Reader->SetTimeRange(pal::MediaTime::Make(0, 1), m_Duration);
    if (!m_Reader->CanAddVideoOutput(kPixelFormatBGRA))
    {
        ReportErrorWithString("canAddOutput returned false", "prepareReader");
        m_Reader.reset();
        return false;
    }
    m_Reader->AddVideoOutput(kPixelFormatBGRA);
    if (!m_Reader->StartReading())
    {
        ReportError(m_Reader->Error(), "prepareReader");
        m_Reader.reset();
        return false;
    }
    // InitVideoSampling overwrites the whole structure, so the old texture and cache have to be
    // released first or their handles would be lost.
    ReleaseVideoSampling(&m_VideoSampling);
    InitVideoSampling(&m_VideoSampling);
    return true;
}

// Returns the texture for the player's current time, decoding only when that time has moved and
// the reader is still reading. Otherwise the last sampled texture is returned again.
intptr_t VideoPlayer::CurFrameTexture()
{
    if (!m_Reader)
        return 0;
    intptr_t result = LastSampledVideoTexture(&m_VideoSampling);
    const pal::MediaTime time = m_Player ? m_Player->CurrentTime() : pal::MediaTime();
    if (s_RouteChanged && m_Player && m_Player->Rate() == 0.0f)
        m_Player->SetRate(1.0f);
    if (time == m_CurTime || m_Reader->GetStatus() != pal::MediaReader::kReading)
        return result;
    m_CurTime = time;
    // Reads on to the first sample later than the player's time, passing over those already due.
    // With samples at 0.033 and 0.067 s and the clock at 0.050, the one at 0.067 is kept. At 0.060
    // nothing is read, and the stamp check below returns the same texture.
    while (m_Reader->GetStatus() == pal::MediaReader::kReading && m_CurFrameTimestamp.Compare(m_CurTime) <= 0)
    {
        m_CMSampleBuffer.reset();
        m_CMSampleBuffer = m_Reader->CopyNextSample();
        // No further sample, at the end or on failure: the texture is given up, and handles
        // returned earlier must no longer be used.
        if (!m_CMSampleBuffer)
        {
            ReleaseVideoSampling(&m_VideoSampling);
            return 0;
        }
        m_CurFrameTimestamp = m_CMSampleBuffer->presentationTime;
    }
    if (m_LastFrameTimestamp.Compare(m_CurFrameTimestamp) >= 0)
        return result;
    m_LastFrameTimestamp = m_CurFrameTimestamp;
    int w = 0, h = 0;
    result = SampleVideoFrame(&m_VideoSampling, m_CMSampleBuffer, &w, &h);
    m_VideoSize = pal::Size{static_cast<double>(w), static_cast<double>(h)};
    return result;
}

// The mix takes one volume per audio track, so two tracks at 0.5 give {0.5, 0.5}; without tracks
// the list is empty.
bool VideoPlayer::SetAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    const int tracks = m_Asset ? m_Asset->AudioTrackCount() : 0;
    m_PlayerItem->SetAudioMix(std::vector<float>(static_cast<size_t>(tracks > 0 ? tracks : 0), volume));
    return true;
}

// The error may be null: an empty text is printed and the delegate still gets the null.
void VideoPlayer::ReportError(const pal::MediaErrorPtr& error, const char* category)
{
    std::printf("[%s]Error: %s\n", category, error ? error->localizedDescription.c_str() : "");
    if (error && !error->localizedFailureReason.empty())
        std::printf("%s\n", error->localizedFailureReason.c_str());
    std::fflush(stdout);
    if (delegate && delegate->onPlayerError)
        delegate->onPlayerError(error);
}

// The text reaches only the log; the delegate receives a null error.
void VideoPlayer::ReportErrorWithString(const char* text, const char* category)
{
    std::printf("[%s]Error: %s\n", category, text);
    std::fflush(stdout);
    if (delegate && delegate->onPlayerError)
        delegate->onPlayerError(nullptr);
}

// Returns the object to its state before LoadVideo, so it can load again; m_Self is left alone for
// that reason. Callbacks are removed before the player is paused and released, so that tearing it
// down does not call back into half-cleared state. It may run with nothing loaded, as the
// destructor does after an explicit unload.
void VideoPlayer::UnloadPlayer()
{
    ReleaseVideoSampling(&m_VideoSampling);
    m_CMSampleBuffer.reset();
    if (m_Reader)
        m_Reader->CancelReading();
    m_Reader.reset();
    if (m_Player)
    {
        if (m_ObservingRoute)
            pal::NotificationCenter::Default().RemoveObserver(this);
        m_ObservingRoute = false;
        if (m_PlayerItem)
            m_PlayerItem->onStatus = nullptr;
        m_Player->onCurrentItem = nullptr;
        m_Player->Pause();
        m_Player.reset();
    }
    if (m_PlayerItem)
    {
        m_PlayerItem->onDidPlayToEnd = nullptr;
        m_PlayerItem.reset();
    }
    m_Asset.reset();
    m_VideoSize = pal::Size();
    m_Duration = m_CurTime = m_CurFrameTimestamp = m_LastFrameTimestamp = pal::MediaTime();
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
}
