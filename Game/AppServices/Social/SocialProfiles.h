#pragma once
// The social network's answers about people, as the game reads them: the player's own
// profile and the friends who play, from the kit's graph queries. Both answers are outside
// data and are checked where they enter: an object of at most 1 MB, an id of 1 to 64
// characters without control characters (a number or anything else is no id), a name as
// text, a picture only at an http or https address of at most 2048 characters and only
// when the network says it is no silhouette, at most 100 friends, the player's own id
// never a friend's. A friend the answer names twice keeps its first place, filled again.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Game/AppServices/PlayerSync.h"
#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/CoreServices/CoreRecords.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MarketingKits.h"
#include "ScriptApi/Texture.h"

namespace Game::App
{
class SocialProfiles
{
public:
    static constexpr const char* kIdKey = "id";
    static constexpr const char* kNameKey = "name";
    static constexpr const char* kPictureKey = "picture";
    static constexpr const char* kDataKey = "data";
    static constexpr const char* kSilhouetteKey = "is_silhouette";
    static constexpr const char* kUrlKey = "url";
    static constexpr const char* kOwnProfileQuery = "me?fields=id,name,picture";
    static constexpr const char* kFriendsQuery = "me/friends?fields=id,name,picture&limit=100";
    static constexpr size_t kMaxAnswerBytes = 1 << 20, kMaxIdLength = 64, kMaxUrlLength = 2048, kMaxFriends = 100;
    // A name past this many characters is cut on a character's boundary (the screens show 32 of them).
    static constexpr size_t kMaxNameCharacters = 64;
    static constexpr const char* kLogPrefix = "Social: ";

    using ProfileRef = OrvanEngine::Ref<Core::SocialProfile>;
    using GraphResult = OrvanEngine::SocialKit::GraphResult;

    // The own profile (none until loaded) and it with the friends' profiles, by id, in the answers' order.
    ProfileRef OwnProfile;
    OrderedDict<std::string, ProfileRef> Profiles;
    // None while asked, true when its answer was read, false when it failed.
    std::optional<bool> ProfileState, FriendsState;
    // The server's records answered for these profiles (cleared with them).
    bool RecordsLoaded = false;

    // Fills `profile` (none: a new one) from a graph profile object. An id that is no usable id
    // leaves the profile's empty; a picture address that is refused leaves none and counts in
    // `refusedPictures` when given, a name cut counts in `cutNames` (else each is warned about here).
    static ProfileRef ParseProfile(const JsonValue::Object& dictionary, ProfileRef profile, size_t* refusedPictures = nullptr, size_t* cutNames = nullptr);
    static bool IsUsableId(const std::string& id);
    static bool IsFetchableUrl(const std::string& url);
    // The answer's object; none when it failed, was cancelled, is too long or is no JSON object
    // (the reason logged, the answer itself never).
    static std::optional<JsonValue> ReadResult(const GraphResult& result, const char* what);

    // The own-profile answer: the profile is kept under its id; false without a usable one.
    bool OnOwnProfile(const GraphResult& result);
    // The friends answer's list at its data key: each usable profile kept as a friend.
    bool OnFriends(const GraphResult& result);
    // Asks the kit for both, in turn, in place of what was kept; true when both were read. Otherwise nothing is kept.
    bool Load(OrvanEngine::SocialKit& kit);
    void Reset();
    // The friends' profiles in the map's order (the own one left out).
    std::vector<ProfileRef> FriendProfiles() const;
    // The friends as the server is asked about them.
    std::vector<OrvanEngine::SocialKit::Friend> AskableFriends() const;

    // The records answer: only the profiles the server has a record of stay, each with its server id
    // (the own one too only when the server answered for it).
    void OnRecords(const std::vector<PlayerRecord>& records);
    ProfileRef FindProfileByRecordId(const std::string& serverId) const;
    // Asks the server for the records of every kept profile until an answer comes, then keeps them and
    // raises `FriendRecordsLoaded`. A failing call is asked again after the backend session's growing
    // back-off; only the first failure and the answer after failures are logged, so a server whose
    // records path stays down does not fill the log. Ends early when these profiles are gone.
    static OrvanEngine::Enumerator CreateRecordsRoutine(std::weak_ptr<SocialProfiles> profiles);

    // A picture from the network, read only when its bytes and its declared size are within bounds
    // (at most 1 MB, a PNG or JPEG of at most 1024 pixels each way); none otherwise.
    static constexpr size_t kMaxPictureBytes = 1 << 20;
    static constexpr int32_t kMaxPictureSide = 1024;
    static OrvanEngine::Ref<OrvanEngine::Texture2D> ReadPicture(const std::vector<uint8_t>& bytes);
    // The one bounded reader every downloaded picture goes through: none, with `why` set, when the bytes
    // are empty or over `maxBytes`, the header declares no size or one over `maxSide`, or the picture
    // does not decode to what it declared. Read pictures are clamped at their edges.
    static OrvanEngine::Ref<OrvanEngine::Texture2D> ReadBoundedPicture(const std::vector<uint8_t>& bytes, size_t maxBytes,
                                                                       int32_t maxSide, std::string& why);
    // The width and height a PNG's or JPEG's header declares; none for other or cut bytes.
    static std::optional<std::pair<int32_t, int32_t>> DeclaredSize(const std::vector<uint8_t>& bytes);
    // Fetches the picture of each profile that has none yet, one after the other: the kit's own picture
    // of the profile when it holds one, else a download of its address; then calls `shown` (index,
    // picture) for each profile that has one afterwards.
    using PictureShown = std::function<void(size_t, const OrvanEngine::Ref<OrvanEngine::Texture2D>&)>;
    static OrvanEngine::Enumerator CreatePictureRoutine(std::vector<ProfileRef> profiles, PictureShown shown);
};
} // namespace Game::App
