/*
 * Scripted, in-memory playback: the framework turns the description registered for a URL into an
 * asset, and the asset into a reader or, through an item, a player. Nothing is decoded and no
 * thread runs: loads finish in FinishLoads, the clock moves by SetPlayerTime or a seek, and
 * PlayToEnd raises the end of play. Assets, items and players hold a plain reference to the
 * framework, which keeps the clock, the pending loads and the records of seeks and mixes, so it
 * must outlive them.
 */
#include "Platform/Video/FakeMedia.h"

namespace pal
{
    namespace
    {
        MediaErrorPtr MakeMediaError(const std::string& text) { return std::make_shared<MediaError>(MediaError{text, ""}); }

        // Hands out samples only while its status is reading. It works on its own copy of the
        // description and its own index, so each new reader starts at the first frame.
        class FakeReader : public MediaReader
        {
        public:
            FakeReader(const FakeAssetDescription& d) : m_Description(d) {}
            void SetTimeRange(MediaTime start, MediaTime duration) override
            {
                m_Start = start;
                m_Duration = duration;
            }
            bool CanAddVideoOutput(uint32_t pixelFormat) override { return !m_Description.outputRefused && m_Description.videoSize && pixelFormat == 1111970369u; }
            void AddVideoOutput(uint32_t) override { m_HasOutput = true; }
            bool StartReading() override
            {
                // An output has to be added before the start, otherwise it fails just as if the
                // description asked for it.
                if (m_Description.startFails || !m_HasOutput)
                {
                    m_Status = kFailed;
                    m_Error = MakeMediaError("The reader could not start.");
                    return false;
                }
                m_Status = kReading;
                return true;
            }
            int GetStatus() const override { return m_Status; }
            MediaErrorPtr Error() const override { return m_Error; }
            VideoFramePtr CopyNextSample() override
            {
                if (m_Status != kReading)
                    return nullptr;
                while (m_Next < m_Description.frameTimes.size())
                {
                    const MediaTime t = MediaTime::FromSeconds(m_Description.frameTimes[m_Next++], 600);
                    // The duration is an exclusive end: with 2/1 set and frames at 0, 1 and 2
                    // seconds, the third becomes 1200/600, compares equal and completes the
                    // reading. An invalid duration sets no limit.
                    if (m_Duration.IsValid() && t.Compare(m_Duration) >= 0)
                        break;
                    auto f = std::make_shared<VideoFrame>();
                    f->presentationTime = t;
                    f->width = 2;
                    f->height = 2;
                    // m_Next has already advanced, so the first three frames get blue levels 40,
                    // 80 and 120 and can be told apart; the seventh wraps from 280 to 24.
                    const uint8_t level = static_cast<uint8_t>(m_Next * 40);
                    for (int i = 0; i < 4; ++i)
                        f->bgra.insert(f->bgra.end(), {level, 0, 0, 255});
                    return f;
                }
                m_Status = kCompleted;
                return nullptr;
            }
            void CancelReading() override { m_Status = kCancelled; }

        private:
            FakeAssetDescription m_Description;
            MediaTime m_Start, m_Duration;
            bool m_HasOutput = false;
            int m_Status = kUnknown;
            MediaErrorPtr m_Error;
            size_t m_Next = 0;
        };

        // Answers from a copy of the description, so editing the framework's map later does not
        // change an asset already made.
        class FakeAsset : public MediaAsset
        {
        public:
            FakeAsset(FakeMediaFramework& owner, std::string url, const FakeAssetDescription& d) : m_Owner(owner), m_URL(std::move(url)), m_Description(d) {}
            const std::string& URL() const override { return m_URL; }
            bool IsFileURL() const override { return m_Description.fileURL; }
            void LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion) override
            {
                m_Requested = keys;
                // Only queued here, and run by FinishLoads. The closure holds a bare pointer, so
                // the asset has to stay alive until then. The flag is set before the completion,
                // which can therefore query key statuses at once.
                m_Owner.m_Pending.push_back([this, completion] {
                    m_Loaded = true;
                    completion();
                });
            }
            int StatusOfValue(const std::string& key, MediaErrorPtr* error) const override
            {
                // Before a load has run, any key reports loading; afterwards a key counts as
                // loaded unless listed as failing, whether or not it was requested.
                if (!m_Loaded)
                    return kKeyLoading;
                auto it = m_Description.failedKeys.find(key);
                if (it == m_Description.failedKeys.end())
                    return kKeyLoaded;
                if (error)
                    *error = MakeMediaError(it->second);
                return kKeyFailed;
            }
            bool Playable() const override { return m_Description.playable; }
            std::optional<std::pair<double, double>> VideoTrackSize() const override { return m_Description.videoSize; }
            int AudioTrackCount() const override { return m_Description.audioTracks; }
            std::shared_ptr<MediaReader> CreateReader(MediaErrorPtr* error) override
            {
                if (m_Description.readerFails)
                {
                    if (error)
                        *error = MakeMediaError("The asset cannot be read.");
                    return nullptr;
                }
                return std::make_shared<FakeReader>(m_Description);
            }
            const FakeAssetDescription& Description() const { return m_Description; }

        private:
            FakeMediaFramework& m_Owner;
            std::string m_URL;
            FakeAssetDescription m_Description;
            std::vector<std::string> m_Requested;
            bool m_Loaded = false;
        };

        class FakeItem : public MediaPlayerItem
        {
        public:
            FakeItem(FakeMediaFramework& owner, MediaAssetPtr asset) : m_Owner(owner), m_Asset(std::move(asset)) {}
            const MediaAssetPtr& Asset() const override { return m_Asset; }
            int GetStatus() const override { return m_Status; }
            MediaErrorPtr Error() const override { return m_Error; }
            MediaTime Duration() const override
            {
                // Until the item is ready this is an invalid time, which reads as 0 seconds. The
                // cast is unchecked: the asset must be a FakeAsset.
                return m_Status == kStatusReadyToPlay ? static_cast<const FakeAsset&>(*m_Asset).Description().duration : MediaTime();
            }
            void SetAudioMix(const std::vector<float>& volumes) override { m_Owner.audioMixes.push_back(volumes); }
            // Attached to a player: the item becomes ready (or fails) and says so.
            void Prepare()
            {
                const FakeAssetDescription& d = static_cast<const FakeAsset&>(*m_Asset).Description();
                m_Status = d.itemFails ? kStatusFailed : kStatusReadyToPlay;
                if (d.itemFails)
                    m_Error = pal::MediaErrorPtr(std::make_shared<MediaError>(MediaError{"The item failed.", "The data is damaged."}));
                // Status and error are stored first, so the observer can read Error or Duration
                // from inside the call.
                if (onStatus)
                    onStatus(m_Status);
            }

        private:
            FakeMediaFramework& m_Owner;
            MediaAssetPtr m_Asset;
            int m_Status = kStatusUnknown;
            MediaErrorPtr m_Error;
        };

        class FakePlayer : public MediaPlayer
        {
        public:
            explicit FakePlayer(FakeMediaFramework& owner) : m_Owner(owner) {}
            MediaPlayerItemPtr CurrentItem() const override { return m_Item; }
            void ReplaceCurrentItem(const MediaPlayerItemPtr& item) override
            {
                // Stored before the observer is told, so CurrentItem already gives the new item
                // there. Preparation comes last, so the item's status is reported after the change
                // of item. A null item fails the cast and just clears the player.
                m_Item = item;
                if (onCurrentItem)
                    onCurrentItem(item);
                if (auto* f = dynamic_cast<FakeItem*>(item.get()))
                    f->Prepare();
            }
            // The clock belongs to the framework, so a seek on one player moves them all.
            MediaTime CurrentTime() const override { return m_Owner.m_Time; }
            void Seek(MediaTime time) override
            {
                m_Owner.seeks.push_back(time);
                m_Owner.m_Time = time;
            }
            float Rate() const override { return m_Rate; }
            void SetRate(float rate) override { m_Rate = rate; }

        private:
            FakeMediaFramework& m_Owner;
            MediaPlayerItemPtr m_Item;
            float m_Rate = 0;
        };
    }

    MediaAssetPtr FakeMediaFramework::CreateURLAsset(const std::string& url)
    {
        auto it = assets.find(url);
        if (it == assets.end())
            return nullptr;
        return std::make_shared<FakeAsset>(*this, url, it->second);
    }

    MediaPlayerItemPtr FakeMediaFramework::CreatePlayerItem(const MediaAssetPtr& asset) { return std::make_shared<FakeItem>(*this, asset); }

    MediaPlayerPtr FakeMediaFramework::CreatePlayer(const MediaPlayerItemPtr& item)
    {
        auto p = std::make_shared<FakePlayer>(*this);
        players.push_back(p);
        // Prepares the item before returning: a status observer already on the item is told during
        // this call, a later one by ObserveStatus.
        p->ReplaceCurrentItem(item);
        return p;
    }

    void FakeMediaFramework::FinishLoads()
    {
        // Moved out first because a completion may request another load: that one lands in the
        // emptied m_Pending and waits for the next FinishLoads, leaving the vector being iterated
        // alone.
        std::vector<std::function<void()>> pending = std::move(m_Pending);
        m_Pending.clear();
        for (auto& f : pending)
            f();
    }

    void FakeMediaFramework::SetPlayerTime(double seconds) { m_Time = MediaTime::FromSeconds(seconds, 600); }

    void FakeMediaFramework::PlayToEnd()
    {
        // Goes from the newest player back past destroyed ones and stops at the first still alive,
        // even if it has no item or handler.
        for (auto it = players.rbegin(); it != players.rend(); ++it)
            if (MediaPlayerPtr p = it->lock())
            {
                if (MediaPlayerItemPtr item = p->CurrentItem(); item && item->onDidPlayToEnd)
                    item->onDidPlayToEnd();
                return;
            }
    }
}
