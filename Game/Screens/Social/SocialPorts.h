#pragma once
// What the social screens ask of the online side: the ranking source (entries
// by tab, the player's place, a reload) and the social-network connection
// (connected or not, the friends' pictures, the log-in). Until the online
// services provide them, stand-ins over the built-in rivals answer and log.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Config/RankingTables.h"
#include "Game/CoreServices/CoreRecords.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Texture.h"

namespace Game::App
{
class SocialProfiles;
}

namespace Game
{
class Player;

class AvatarImage;

// One ranked row: the entry, its score, whether it is the player's own, and the
// downloaded picture (none until loaded).
struct RankedEntry
{
    RankingEntry Entry;
    int32_t Score = 1;
    bool Highlighted = false;
    OrvanEngine::Ref<OrvanEngine::Texture> Picture;
};
using RankedEntryRef = std::shared_ptr<RankedEntry>;

class IRankingSource
{
public:
    virtual ~IRankingSource() = default;
    virtual bool IsReady() = 0;
    // Tab 0: the friends' ranking (with pictures); tab 1: everyone's.
    virtual const std::vector<RankedEntryRef>& GetEntries(int32_t tab) = 0;
    // -1 when the player is not ranked on the tab.
    virtual int32_t GetPlayerIndex(int32_t tab, Player* player) = 0;
    virtual void Reload() = 0;
    // The source the screens read; the built-in one until another is set.
    static std::shared_ptr<IRankingSource>& Current();
};

class ISocialConnection
{
public:
    using ResultCallback = std::function<void(bool connected)>;
    virtual ~ISocialConnection() = default;
    // True while no social-network account is connected.
    virtual bool IsDisconnected() = 0;
    // Loads the entries' pictures into the images, pair by pair.
    virtual void LoadPictures(const std::vector<OrvanEngine::Ref<AvatarImage>>& avatars, const std::vector<RankedEntryRef>& entries) = 0;
    // The log-in; the callback is told whether an account is connected after it.
    virtual void Connect(const std::string& source, ResultCallback onResult) = 0;
    // The connected account's friends, in the network's order (none while disconnected).
    virtual std::vector<OrvanEngine::Ref<Core::SocialProfile>> GetFriendProfiles() = 0;
    // Loads the friends' pictures into the images, pair by pair.
    virtual void LoadFriendPictures(const std::vector<OrvanEngine::Ref<AvatarImage>>& avatars,
                                    const std::vector<OrvanEngine::Ref<Core::SocialProfile>>& friends) = 0;
    // The connected account's own profile (none while disconnected).
    virtual OrvanEngine::Ref<Core::SocialProfile> GetOwnProfile() { return nullptr; }
    static std::shared_ptr<ISocialConnection>& Current();
};

// The nine built-in rivals and the player, by level, on both tabs.
class BuiltInRankingSource final : public IRankingSource
{
public:
    bool IsReady() override { return true; }
    const std::vector<RankedEntryRef>& GetEntries(int32_t tab) override;
    int32_t GetPlayerIndex(int32_t tab, Player* player) override;
    void Reload() override;
    // The rows of a player (none: the rivals alone), highest level first, the
    // player after a rival of the same level.
    static std::vector<RankedEntryRef> Build(const Player* player);

private:
    std::vector<RankedEntryRef> m_Entries;
    bool m_Built = false;
};

// Disconnected until a log-in, which the scripted outcome decides (success by
// default); connected, it reads the own profile and the friends from the social
// kit's graph answers (scripted by names or as raw answers), then asks the game
// server which of them play (their records) and fetches their pictures, one
// routine each on the app-services routine host.
class StandInSocialConnection final : public ISocialConnection
{
public:
    bool IsDisconnected() override { return !m_Connected; }
    void LoadPictures(const std::vector<OrvanEngine::Ref<AvatarImage>>& avatars, const std::vector<RankedEntryRef>& entries) override;
    void Connect(const std::string& source, ResultCallback onResult) override;
    std::vector<OrvanEngine::Ref<Core::SocialProfile>> GetFriendProfiles() override;
    void LoadFriendPictures(const std::vector<OrvanEngine::Ref<AvatarImage>>& avatars,
                            const std::vector<OrvanEngine::Ref<Core::SocialProfile>>& friends) override;
    OrvanEngine::Ref<Core::SocialProfile> GetOwnProfile() override;
    // Scripted friends: the kit's friends answer of one profile a name, ids "friend-1", "friend-2", ...
    void SetFriends(const std::vector<std::string>& names);
    // Scripts the kit's raw answer of a graph path; read again at once while connected.
    void SetGraphAnswer(const std::string& path, std::string raw);
    bool NextLoginSucceeds = true;
    int32_t PictureRequests = 0;
    int32_t FriendPictureRequests = 0;
    int32_t FriendPicturesAsked = 0;

private:
    bool LoadProfiles();
    void StartRecords();
    void StartPictures(std::vector<OrvanEngine::Ref<Core::SocialProfile>> profiles,
                       std::function<void(size_t, const OrvanEngine::Ref<OrvanEngine::Texture2D>&)> shown);
    template <typename Row>
    static std::vector<int32_t> Versions(const std::vector<std::pair<OrvanEngine::Ref<AvatarImage>, Row>>& rows);
    bool m_Connected = false;
    std::shared_ptr<App::SocialProfiles> m_Profiles;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_RecordsRoutine, m_PictureRoutine;
};
} // namespace Game
