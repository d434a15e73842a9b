#include "Game/Screens/Social/SocialPorts.h"

#include <algorithm>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/Social/SocialProfiles.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Screens/Social/RankingList.h"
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

void StandInSocialConnection::LoadPictures(const std::vector<OrvanEngine::Ref<AvatarImage>>& avatars, const std::vector<RankedEntryRef>& entries)
{
    ++PictureRequests;
    // Each row with a friend's profile; rows of rivals and strangers have no picture to fetch.
    std::vector<OrvanEngine::Ref<Core::SocialProfile>> profiles;
    std::vector<std::pair<OrvanEngine::Ref<AvatarImage>, RankedEntryRef>> rows;
    for (size_t i = 0; i < avatars.size() && i < entries.size(); ++i)
    {
        const App::SocialProfiles::ProfileRef* profile = m_Connected && m_Profiles && entries[i] ? m_Profiles->Profiles.TryGet(entries[i]->Entry.Id) : nullptr;
        if (!profile || !avatars[i])
            continue;
        profiles.push_back(*profile);
        rows.emplace_back(avatars[i], entries[i]);
    }
    Log("Social: pictures asked for " + std::to_string(avatars.size()) + " rows, " + std::to_string(profiles.size()) + " of them friends'");
    std::vector<int32_t> versions = Versions(rows);
    StartPictures(std::move(profiles), [rows = std::move(rows), versions = std::move(versions)](size_t i, const OrvanEngine::Ref<OrvanEngine::Texture2D>& picture) {
        rows[i].second->Picture = picture;
        if (rows[i].first && rows[i].first->get_Version() == versions[i])
            rows[i].first->Show(rows[i].second->Entry.Avatar, picture);
    });
}

void StandInSocialConnection::LoadFriendPictures(const std::vector<OrvanEngine::Ref<AvatarImage>>& avatars,
                                                 const std::vector<OrvanEngine::Ref<Core::SocialProfile>>& friends)
{
    ++FriendPictureRequests;
    FriendPicturesAsked += static_cast<int32_t>(avatars.size());
    std::vector<OrvanEngine::Ref<Core::SocialProfile>> profiles;
    std::vector<std::pair<OrvanEngine::Ref<AvatarImage>, int32_t>> views;
    for (size_t i = 0; i < avatars.size() && i < friends.size(); ++i)
        if (avatars[i] && friends[i])
        {
            profiles.push_back(friends[i]);
            views.emplace_back(avatars[i], avatars[i]->get_Version());
        }
    Log("Social: " + std::to_string(avatars.size()) + " friends' pictures asked for");
    StartPictures(std::move(profiles), [views = std::move(views)](size_t i, const OrvanEngine::Ref<OrvanEngine::Texture2D>& picture) {
        if (views[i].first && views[i].first->get_Version() == views[i].second)
            views[i].first->Show(std::string(), picture);
    });
}

template <typename Row>
std::vector<int32_t> StandInSocialConnection::Versions(const std::vector<std::pair<OrvanEngine::Ref<AvatarImage>, Row>>& rows)
{
    std::vector<int32_t> versions;
    versions.reserve(rows.size());
    for (const auto& row : rows)
        versions.push_back(row.first ? row.first->get_Version() : -1);
    return versions;
}

void StandInSocialConnection::StartPictures(std::vector<OrvanEngine::Ref<Core::SocialProfile>> profiles, App::SocialProfiles::PictureShown shown)
{
    // One picture routine at a time: a new request stops the one before.
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = App::Registry::Coroutines();
    if (m_PictureRoutine && host)
        host->StopCoroutine(m_PictureRoutine);
    m_PictureRoutine = nullptr;
    if (profiles.empty())
        return;
    if (!host)
    {
        Log("Social: no routine host; the pictures are not fetched");
        return;
    }
    m_PictureRoutine = host->RunCoroutine(App::SocialProfiles::CreatePictureRoutine(std::move(profiles), std::move(shown)));
}

std::vector<OrvanEngine::Ref<Core::SocialProfile>> StandInSocialConnection::GetFriendProfiles()
{
    return m_Connected && m_Profiles ? m_Profiles->FriendProfiles() : std::vector<OrvanEngine::Ref<Core::SocialProfile>>();
}

OrvanEngine::Ref<Core::SocialProfile> StandInSocialConnection::GetOwnProfile()
{
    return m_Connected && m_Profiles ? m_Profiles->OwnProfile : nullptr;
}

bool StandInSocialConnection::LoadProfiles()
{
    if (!m_Profiles)
        m_Profiles = std::make_shared<App::SocialProfiles>();
    return m_Profiles->Load(OrvanEngine::SocialKit::Shared());
}

void StandInSocialConnection::StartRecords()
{
    // The server is asked which of them play; an earlier ask is for profiles read before.
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = App::Registry::Coroutines();
    if (m_RecordsRoutine && host)
        host->StopCoroutine(m_RecordsRoutine);
    m_RecordsRoutine = nullptr;
    if (!host)
    {
        Log("Social: no routine host; the friends' records are not fetched");
        return;
    }
    m_RecordsRoutine = host->RunCoroutine(App::SocialProfiles::CreateRecordsRoutine(m_Profiles));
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
    if (m_Connected && LoadProfiles())
        StartRecords();
}

void StandInSocialConnection::Connect(const std::string& source, ResultCallback onResult)
{
    if (NextLoginSucceeds)
        m_Connected = true;
    Log("Social: the log-in from " + source + (m_Connected ? " connected" : " failed"));
    if (m_Connected && LoadProfiles())
        StartRecords();
    // What the caller learns is whether an account is connected now, not that the routine ran.
    if (onResult)
        onResult(m_Connected);
}
} // namespace Game
