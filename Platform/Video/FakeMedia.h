#pragma once
// A media framework of fake assets: each URL the test describes has a playable
// flag, key-loading answers, a video track of some size (or none), a duration and
// a list of frames; the player's clock is set by the test. Loads complete when the
// test says so.
#include <map>

#include "Platform/Video/Media.h"

namespace pal
{
    struct FakeAssetDescription
    {
        bool playable = true;
        bool fileURL = true;
        std::map<std::string, std::string> failedKeys;   // key -> error text
        std::optional<std::pair<double, double>> videoSize = std::make_pair(64.0, 32.0);
        int audioTracks = 1;
        MediaTime duration = MediaTime::Make(3, 1);
        std::vector<double> frameTimes = {0.0, 1.0, 2.0};   // seconds; frames are 2 x 2
        bool itemFails = false;                              // the item's status turns failed
        bool readerFails = false;                            // no reader can be made
        bool outputRefused = false;
        bool startFails = false;
    };

    class FakeMediaFramework : public MediaFramework
    {
    public:
        std::map<std::string, FakeAssetDescription> assets;   // by URL; others give no asset
        bool playerViewController = false, moviePlayer = false;

        // Completes the asset loads that are waiting (the platform's thread finishing).
        void FinishLoads();
        size_t PendingLoads() const { return m_Pending.size(); }
        // The clock of every player made (seconds, timescale 600).
        void SetPlayerTime(double seconds);
        // The item of the last player reaches its end.
        void PlayToEnd();

        std::vector<std::weak_ptr<MediaPlayer>> players;
        std::vector<std::vector<float>> audioMixes;
        std::vector<MediaTime> seeks;

        MediaAssetPtr CreateURLAsset(const std::string& url) override;
        MediaPlayerItemPtr CreatePlayerItem(const MediaAssetPtr& asset) override;
        MediaPlayerPtr CreatePlayer(const MediaPlayerItemPtr& item) override;
        bool HasPlayerViewController() const override { return playerViewController; }
        bool HasMoviePlayer() const override { return moviePlayer; }

        std::vector<std::function<void()>> m_Pending;
        MediaTime m_Time = MediaTime::Make(0, 600);
    };
}
