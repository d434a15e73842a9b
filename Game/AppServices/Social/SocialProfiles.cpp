#include "Game/AppServices/Social/SocialProfiles.h"

#include <algorithm>
#include <exception>

#include "Game/Base/GameLog.h"
#include "Game/Generic/JsonHelper.h"

namespace Game::App
{
namespace
{
bool HasControlCharacter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

bool StartsWithNoCase(const std::string& text, const char* start)
{
    size_t i = 0;
    for (; start[i]; ++i)
        if (i >= text.size() || (text[i] | 0x20) != start[i])
            return false;
    return true;
}
} // namespace

bool SocialProfiles::IsUsableId(const std::string& id)
{
    return !id.empty() && id.size() <= kMaxIdLength && !HasControlCharacter(id);
}

bool SocialProfiles::IsFetchableUrl(const std::string& url)
{
    // The address is the network's to name but the game's to fetch: web addresses only, no other scheme.
    if (url.size() > kMaxUrlLength || HasControlCharacter(url) || url.find(' ') != std::string::npos)
        return false;
    const size_t hostAt = StartsWithNoCase(url, "https://") ? 8 : StartsWithNoCase(url, "http://") ? 7 : 0;
    return hostAt && url.size() > hostAt && url[hostAt] != '/';
}

SocialProfiles::ProfileRef SocialProfiles::ParseProfile(const JsonValue::Object& dictionary, ProfileRef profile, size_t* refusedPictures)
{
    if (!profile)
        profile = OrvanEngine::New<Core::SocialProfile>();
    const std::string id = FacebookManager::GetValueAtPath<std::string>(dictionary, {kIdKey});
    profile->Id = IsUsableId(id) ? id : std::string();
    profile->Name = FacebookManager::GetValueAtPath<std::string>(dictionary, {kNameKey});
    profile->PictureUrl.clear();
    if (FacebookManager::GetValueAtPath<bool>(dictionary, {kPictureKey, kDataKey, kSilhouetteKey}))
        return profile;
    const std::string url = FacebookManager::GetValueAtPath<std::string>(dictionary, {kPictureKey, kDataKey, kUrlKey});
    if (IsFetchableUrl(url))
        profile->PictureUrl = url;
    else if (!url.empty())
    {
        if (refusedPictures)
            ++*refusedPictures;
        else
            LogWarning(std::string(kLogPrefix) + "a profile's picture address was refused: only http and https addresses of at most 2048 characters");
    }
    return profile;
}

std::optional<JsonValue> SocialProfiles::ReadResult(const GraphResult& result, const char* what)
{
    const std::string name = std::string(kLogPrefix) + "the " + what + " answer";
    if (result.cancelled)
    {
        Log(name + " was cancelled");
        return std::nullopt;
    }
    if (result.error)
    {
        Log(name + " failed: " + result.error->substr(0, 200));
        return std::nullopt;
    }
    if (result.raw.size() > kMaxAnswerBytes)
    {
        LogWarning(name + " was refused: " + std::to_string(result.raw.size()) + " bytes, at most 1048576 are read");
        return std::nullopt;
    }
    try
    {
        JsonValue value = JsonRead<JsonValue>(result.raw);
        if (value.IsObject())
            return value;
    }
    catch (const std::exception&)
    {
    }
    LogWarning(name + " was refused: it is no JSON object");
    return std::nullopt;
}

bool SocialProfiles::OnOwnProfile(const GraphResult& result)
{
    ProfileState = false;
    const std::optional<JsonValue> answer = ReadResult(result, "own profile");
    if (!answer)
        return false;
    ProfileRef own = ParseProfile(answer->AsObject(), nullptr);
    if (own->Id.empty())
    {
        LogWarning(std::string(kLogPrefix) + "the own profile answer was refused: its id needs 1 to 64 characters");
        return false;
    }
    own->IsFriend = false;
    if (OwnProfile && OwnProfile->Id != own->Id)
        Profiles.Remove(OwnProfile->Id);
    OwnProfile = own;
    Profiles.Set(own->Id, own);
    ProfileState = true;
    return true;
}

bool SocialProfiles::OnFriends(const GraphResult& result)
{
    FriendsState = false;
    const std::optional<JsonValue> answer = ReadResult(result, "friends");
    if (!answer)
        return false;
    const JsonValue* list = FacebookManager::Walk(answer->AsObject(), {kDataKey});
    if (!list || !list->IsArray())
    {
        LogWarning(std::string(kLogPrefix) + "the friends answer was refused: its data is no list");
        return false;
    }
    size_t friends = 0, notProfiles = 0, noId = 0, own = 0, past = 0, refusedPictures = 0;
    for (const JsonValue& element : list->AsArray())
    {
        if (!element.IsObject())
        {
            ++notProfiles;
            continue;
        }
        const std::string id = FacebookManager::GetValueAtPath<std::string>(element.AsObject(), {kIdKey});
        if (!IsUsableId(id))
        {
            ++noId;
            continue;
        }
        if (OwnProfile && id == OwnProfile->Id)
        {
            ++own;
            continue;
        }
        ProfileRef* known = Profiles.TryGet(id);
        if (!known && friends >= kMaxFriends)
        {
            ++past;
            continue;
        }
        ProfileRef profile = ParseProfile(element.AsObject(), known ? *known : nullptr, &refusedPictures);
        profile->IsFriend = true;
        if (!known)
        {
            Profiles.Set(id, profile);
            ++friends;
        }
    }
    // One line for each kind, however long the list.
    const auto left = [](size_t count, const char* why) {
        if (count)
            LogWarning(std::string(kLogPrefix) + std::to_string(count) + " of the friends answer's entries left out: " + why);
    };
    left(notProfiles, "no profile object");
    left(noId, "an id needs 1 to 64 characters");
    left(own, "the player's own id");
    left(past, "at most 100 friends are kept");
    if (refusedPictures)
        LogWarning(std::string(kLogPrefix) + std::to_string(refusedPictures) +
                   " friends' picture addresses refused: only http and https addresses of at most 2048 characters");
    Log(std::string(kLogPrefix) + "the friends answer holds " + std::to_string(friends) + " friends");
    FriendsState = true;
    return true;
}

bool SocialProfiles::Load(OrvanEngine::SocialKit& kit)
{
    // Each load answers afresh: a friend the new answer leaves out is no friend any more.
    Reset();
    ProfileState.reset();
    FriendsState.reset();
    const bool own = OnOwnProfile(kit.Graph(kOwnProfileQuery));
    const bool friends = OnFriends(kit.Graph(kFriendsQuery));
    if (own && friends)
        return true;
    Log(std::string(kLogPrefix) + "the social data did not load; no friends are kept");
    Reset();
    return false;
}

void SocialProfiles::Reset()
{
    Profiles.Clear();
    OwnProfile = nullptr;
}

std::vector<SocialProfiles::ProfileRef> SocialProfiles::FriendProfiles() const
{
    std::vector<ProfileRef> friends;
    friends.reserve(Profiles.size());
    for (const auto& [id, profile] : Profiles)
        if (!OwnProfile || id != OwnProfile->Id)
            friends.push_back(profile);
    return friends;
}

std::vector<OrvanEngine::SocialKit::Friend> SocialProfiles::AskableFriends() const
{
    std::vector<OrvanEngine::SocialKit::Friend> friends;
    friends.reserve(Profiles.size());
    for (const auto& [id, profile] : Profiles)
        if (!OwnProfile || id != OwnProfile->Id)
            friends.push_back({id, profile->Name});
    return friends;
}
} // namespace Game::App
