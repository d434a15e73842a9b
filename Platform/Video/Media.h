#pragma once
// The platform's media playback: assets loaded from a URL, player items, a player
// with its clock, asset readers that hand out decoded frames, and the players'
// full-screen view controllers. This platform has no video framework, so the
// lookup finds none and every caller takes its "not supported" path; a test
// installs a framework of its own (FakeMedia.h) before the first lookup.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pal
{
    // value / timescale seconds; flags bit 0: valid.
    struct MediaTime
    {
        int64_t value = 0;
        int32_t timescale = 0;
        uint32_t flags = 0;
        int64_t epoch = 0;

        static MediaTime Make(int64_t value, int32_t timescale) { return MediaTime{value, timescale, 1u, 0}; }
        static MediaTime FromSeconds(double seconds, int32_t timescale);
        bool IsValid() const { return (flags & 1u) != 0 && timescale > 0; }
        double Seconds() const { return IsValid() ? static_cast<double>(value) / timescale : 0.0; }
        // Invalid times compare as zero.
        int Compare(const MediaTime& o) const;
        bool operator==(const MediaTime& o) const { return value == o.value && timescale == o.timescale && flags == o.flags && epoch == o.epoch; }
    };

    struct MediaError
    {
        std::string localizedDescription;
        std::string localizedFailureReason;   // empty: none
    };
    using MediaErrorPtr = std::shared_ptr<const MediaError>;

    // One decoded frame: 32-bit BGRA rows, tightly packed.
    struct VideoFrame
    {
        MediaTime presentationTime;
        int width = 0, height = 0;
        std::vector<uint8_t> bgra;
    };
    using VideoFramePtr = std::shared_ptr<const VideoFrame>;

    // Reads the decoded frames of an asset's first video track in order.
    class MediaReader
    {
    public:
        enum Status { kUnknown = 0, kReading = 1, kCompleted = 2, kFailed = 3, kCancelled = 4 };
        virtual ~MediaReader() = default;
        virtual void SetTimeRange(MediaTime start, MediaTime duration) = 0;
        // A track output of 32-bit BGRA frames for the first video track.
        virtual bool CanAddVideoOutput(uint32_t pixelFormat) = 0;
        virtual void AddVideoOutput(uint32_t pixelFormat) = 0;
        virtual bool StartReading() = 0;
        virtual int GetStatus() const = 0;
        virtual MediaErrorPtr Error() const = 0;
        // Null when the output has no more frames.
        virtual VideoFramePtr CopyNextSample() = 0;
        virtual void CancelReading() = 0;
    };

    class MediaAsset
    {
    public:
        enum KeyStatus { kKeyUnknown = 0, kKeyLoading = 1, kKeyLoaded = 2, kKeyFailed = 3, kKeyCancelled = 4 };
        virtual ~MediaAsset() = default;
        virtual const std::string& URL() const = 0;
        virtual bool IsFileURL() const = 0;
        // Loads the values of the keys; the completion may run on another thread.
        virtual void LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion) = 0;
        virtual int StatusOfValue(const std::string& key, MediaErrorPtr* error) const = 0;
        virtual bool Playable() const = 0;
        // The natural size of the first video track; none without one.
        virtual std::optional<std::pair<double, double>> VideoTrackSize() const = 0;
        virtual int AudioTrackCount() const = 0;
        // Null with the error when the asset cannot be read.
        virtual std::shared_ptr<MediaReader> CreateReader(MediaErrorPtr* error) = 0;
    };
    using MediaAssetPtr = std::shared_ptr<MediaAsset>;

    class MediaPlayerItem
    {
    public:
        enum Status { kStatusUnknown = 0, kStatusReadyToPlay = 1, kStatusFailed = 2 };
        virtual ~MediaPlayerItem() = default;
        virtual const MediaAssetPtr& Asset() const = 0;
        virtual int GetStatus() const = 0;
        virtual MediaErrorPtr Error() const = 0;
        virtual MediaTime Duration() const = 0;
        // Volumes per audio track from time zero.
        virtual void SetAudioMix(const std::vector<float>& trackVolumes) = 0;
        // Observation of the status: told the current value at once, then each change.
        void ObserveStatus(std::function<void(int status)> observer)
        {
            onStatus = std::move(observer);
            if (onStatus)
                onStatus(GetStatus());
        }
        std::function<void(int status)> onStatus;
        // The end-of-play notification. Empty: none.
        std::function<void()> onDidPlayToEnd;
    };
    using MediaPlayerItemPtr = std::shared_ptr<MediaPlayerItem>;

    class MediaPlayer
    {
    public:
        virtual ~MediaPlayer() = default;
        virtual MediaPlayerItemPtr CurrentItem() const = 0;
        virtual void ReplaceCurrentItem(const MediaPlayerItemPtr& item) = 0;
        virtual MediaTime CurrentTime() const = 0;
        virtual void Seek(MediaTime time) = 0;
        virtual float Rate() const = 0;
        virtual void SetRate(float rate) = 0;
        void Play() { SetRate(1.0f); }
        void Pause() { SetRate(0.0f); }
        bool allowsExternalPlayback = true;
        // Observation of the current item: told the current one at once, then each change.
        void ObserveCurrentItem(std::function<void(const MediaPlayerItemPtr&)> observer)
        {
            onCurrentItem = std::move(observer);
            if (onCurrentItem)
                onCurrentItem(CurrentItem());
        }
        std::function<void(const MediaPlayerItemPtr&)> onCurrentItem;
    };
    using MediaPlayerPtr = std::shared_ptr<MediaPlayer>;

    class MediaFramework
    {
    public:
        virtual ~MediaFramework() = default;
        // Null when no asset can be made for the URL.
        virtual MediaAssetPtr CreateURLAsset(const std::string& url) = 0;
        virtual MediaPlayerItemPtr CreatePlayerItem(const MediaAssetPtr& asset) = 0;
        // A player whose current item is the item.
        virtual MediaPlayerPtr CreatePlayer(const MediaPlayerItemPtr& item) = 0;
        // The full-screen players' classes: absent unless the framework has them.
        virtual bool HasPlayerViewController() const { return false; }
        virtual bool HasMoviePlayer() const { return false; }
    };

    // The framework, looked up on each call: null on this platform unless installed.
    MediaFramework* LoadMediaFramework();
    void SetMediaFrameworkForTesting(MediaFramework* framework);

    // The audio session's route-change notification (any sender).
    extern const char* const kAudioSessionRouteChangeNotification;
    // Makes the shared audio session active (no effect here).
    void ActivateAudioSession();
}
