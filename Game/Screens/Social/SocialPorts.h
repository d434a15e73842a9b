#pragma once
// What the social screens ask of the online side: the ranking source (entries
// by tab, the player's place, a reload) and the social-network connection
// (connected or not, the friends' pictures, the log-in). The ranking source is
// the built-in rivals until the online rankings set theirs; the connection is the
// app services' SocialManager.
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
    virtual void ShowAvatars(const std::vector<OrvanEngine::Ref<AvatarImage>>& avatars, const std::vector<RankedEntryRef>& entries) = 0;
    // The log-in; the callback is told whether an account is connected after it.
    virtual void Connect(const std::string& source, ResultCallback onResult) = 0;
    // The connected account's friends, in the network's order (none while disconnected).
    virtual std::vector<OrvanEngine::Ref<Core::SocialProfile>> GetFriendProfiles() = 0;
    // Loads the friends' pictures into the images, pair by pair.
    virtual void ShowAvatars(const std::vector<OrvanEngine::Ref<AvatarImage>>& avatars,
                             const std::vector<OrvanEngine::Ref<Core::SocialProfile>>& friends) = 0;
    // The connected account's own profile (none while disconnected).
    virtual OrvanEngine::Ref<Core::SocialProfile> GetOwnProfile() { return nullptr; }
    // The social manager of the app services' registry (a fresh one until they make theirs).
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

} // namespace Game
