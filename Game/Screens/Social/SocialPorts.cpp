#include "Game/Screens/Social/SocialPorts.h"

#include <algorithm>

#include "Game/AppServices/Social/SocialProfiles.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/MarketingKits.h"

namespace Game
{
std::shared_ptr<IRankingSource>& IRankingSource::Current()
{
    static std::shared_ptr<IRankingSource> s_Source;
    if (!s_Source)
        s_Source = std::make_shared<BuiltInRankingSource>();
    return s_Source;
}

std::shared_ptr<ISocialConnection>& ISocialConnection::Current()
{
    static std::shared_ptr<ISocialConnection> s_Connection;
    if (!s_Connection)
        s_Connection = std::make_shared<StandInSocialConnection>();
    return s_Connection;
}

std::vector<RankedEntryRef> BuiltInRankingSource::Build(const Player* player)
{
    std::vector<RankedEntryRef> rows;
    rows.reserve(RankingDefaults::RivalEntries().size() + 1);
    for (const RankingEntry& rival : RankingDefaults::RivalEntries())
    {
        auto row = std::make_shared<RankedEntry>();
        row->Entry = rival;
        row->Score = rival.Level;
        rows.push_back(std::move(row));
    }
    if (player)
    {
        auto own = std::make_shared<RankedEntry>();
        own->Entry.Id = "player";
        own->Entry.Level = player->level;
        own->Entry.NameIsKey = player->profile.displayText.empty();
        own->Entry.Name = own->Entry.NameIsKey ? std::string(Player::kDefaultNameKey) : player->profile.displayText;
        own->Entry.SetDefaultAvatar();
        own->Score = player->level;
        own->Highlighted = true;
        rows.push_back(std::move(own));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const RankedEntryRef& a, const RankedEntryRef& b) {
        if (a->Score != b->Score)
            return a->Score > b->Score;
        return !a->Highlighted && b->Highlighted;
    });
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->Entry.Rank = static_cast<int32_t>(i) + 1;
    return rows;
}

const std::vector<RankedEntryRef>& BuiltInRankingSource::GetEntries(int32_t)
{
    if (!m_Built)
        Reload();
    return m_Entries;
}

int32_t BuiltInRankingSource::GetPlayerIndex(int32_t tab, Player*)
{
    const std::vector<RankedEntryRef>& rows = GetEntries(tab);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->Highlighted)
            return static_cast<int32_t>(i);
    return -1;
}

void BuiltInRankingSource::Reload()
{
    IGameModel* game = ServiceRegistry::get_Game();
    m_Entries = Build(game ? game->get_Player() : nullptr);
    m_Built = true;
    Log("Rankings: the built-in ranking holds " + std::to_string(m_Entries.size()) + " rows");
}

void StandInSocialConnection::LoadPictures(const std::vector<OrvanEngine::Ref<AvatarImage>>& avatars, const std::vector<RankedEntryRef>&)
{
    ++PictureRequests;
    Log("Social: " + std::to_string(avatars.size()) + " pictures asked for; the stand-in has none");
}

std::vector<OrvanEngine::Ref<Core::SocialProfile>> StandInSocialConnection::GetFriendProfiles()
{
    return m_Connected && m_Profiles ? m_Profiles->FriendProfiles() : std::vector<OrvanEngine::Ref<Core::SocialProfile>>();
}

OrvanEngine::Ref<Core::SocialProfile> StandInSocialConnection::GetOwnProfile()
{
    return m_Connected && m_Profiles ? m_Profiles->OwnProfile : nullptr;
}

void StandInSocialConnection::LoadProfiles()
{
    if (!m_Profiles)
        m_Profiles = std::make_shared<App::SocialProfiles>();
    m_Profiles->Load(OrvanEngine::SocialKit::Shared());
}

void StandInSocialConnection::LoadFriendPictures(const std::vector<OrvanEngine::Ref<AvatarImage>>& avatars,
                                                 const std::vector<OrvanEngine::Ref<Core::SocialProfile>>&)
{
    ++FriendPictureRequests;
    FriendPicturesAsked += static_cast<int32_t>(avatars.size());
    Log("Social: " + std::to_string(avatars.size()) + " friends' pictures asked for; the stand-in has none");
}

void StandInSocialConnection::SetFriends(const std::vector<std::string>& names)
{
    JsonValue::Array list;
    for (size_t i = 0; i < names.size(); ++i)
    {
        JsonValue::Object profile;
        profile.Set(App::SocialProfiles::kIdKey, JsonValue("friend-" + std::to_string(i + 1)));
        profile.Set(App::SocialProfiles::kNameKey, JsonValue(names[i]));
        list.push_back(JsonValue(std::move(profile)));
    }
    JsonValue::Object answer;
    answer.Set(App::SocialProfiles::kDataKey, JsonValue(std::move(list)));
    SetGraphAnswer(OrvanEngine::SocialKit::kFriendsPath, JsonWrite(JsonValue(std::move(answer))));
}

void StandInSocialConnection::SetGraphAnswer(const std::string& path, std::string raw)
{
    OrvanEngine::SocialKit::GraphResult result;
    result.raw = std::move(raw);
    OrvanEngine::SocialKit::Shared().SetGraphAnswer(path, std::move(result));
    if (m_Connected)
        LoadProfiles();
}

void StandInSocialConnection::Connect(const std::string& source, ResultCallback onResult)
{
    if (NextLoginSucceeds)
        m_Connected = true;
    Log("Social: the log-in from " + source + (m_Connected ? " connected" : " failed"));
    if (m_Connected)
        LoadProfiles();
    // The stand-in has its friends' records at once.
    if (m_Connected)
        if (const std::shared_ptr<App::AppEventHub>& hub = App::ServiceRegistry::Events())
            hub->FriendRecordsLoaded.Raise(true);
    // What the caller learns is whether an account is connected now, not that the routine ran.
    if (onResult)
        onResult(m_Connected);
}
} // namespace Game
