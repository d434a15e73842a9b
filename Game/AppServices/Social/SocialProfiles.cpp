/*
 * Reads the social network's answers into a table of profiles keyed by social id, and looks after
 * the pictures that belong to them. Load asks for the own profile and then the friends; each
 * answer passes ReadResult and its entries pass ParseProfile before they reach the table. The
 * records routine then asks the game server who plays, and OnRecords cuts the table down to the
 * profiles with a record. The picture routine fills in missing textures one after another,
 * checking the size a file declares before decoding it. Load, OnRecords and Reset destroy the
 * textures of profiles they drop, so a texture taken from a profile may be gone after any of them.
 */
#include "Game/AppServices/Social/SocialProfiles.h"

#include <algorithm>
#include <exception>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Generic/JsonHelper.h"
#include "Game/Generic/ServerRequest.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game::App
{
namespace
{
// The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be negative there
// and count as below 0x20.
bool HasControlCharacter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// `start` must be in lower case. Setting bit 0x20 turns ASCII capitals into small letters and
// leaves ':' and '/' as they are, since both already carry it. The control characters 0x1A and
// 0x0F would fold into those two, so the caller refuses control characters first.
bool StartsWithNoCase(const std::string& text, const char* start)
{
    size_t i = 0;
    for (; start[i]; ++i)
        if (i >= text.size() || (text[i] | 0x20) != start[i])
            return false;
    return true;
}
} // namespace

// The length counts bytes, not characters. An id that passes can serve as a key of Profiles.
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

// Fills the given profile in place, or a new one when it is null, and leaves Picture, RecordId and
// IsFriend alone. An unusable id becomes an empty one, which the caller has to check. With the
// counters given, refusals and cuts are only counted, so that a long list can be reported in one
// line; without them each is logged here.
SocialProfiles::ProfileRef SocialProfiles::ParseProfile(const JsonValue::Object& dictionary, ProfileRef profile, size_t* refusedPictures, size_t* cutNames)
{
    if (!profile)
        profile = OrvanEngine::New<Core::SocialProfile>();
    const std::string id = FacebookManager::GetValueAtPath<std::string>(dictionary, {kIdKey});
    profile->Id = IsUsableId(id) ? id : std::string();
    profile->Name = FacebookManager::GetValueAtPath<std::string>(dictionary, {kNameKey});
    // Another player's name: what fits is kept, its markup as typed (the screens never obey it).
    const size_t at = Utf8CodePointBytes(profile->Name, kMaxNameCharacters);
    // `at` is a byte offset into the name, so a name that already fits has it at its end and is
    // not touched.
    if (at < profile->Name.size())
    {
        profile->Name.resize(at);
        if (cutNames)
            ++*cutNames;
        else
            LogWarning(std::string(kLogPrefix) + "a profile's name was cut to 64 characters");
    }
    // Cleared before the early return below, so a profile that is filled again does not keep an
    // old address when the new answer has a silhouette or a refused address.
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

// Gives the answer's JSON object, or nothing after logging one line with the reason. `what` is the
// word put into that line.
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
    // Checked before parsing, so an oversized answer costs no parse.
    if (result.raw.size() > kMaxAnswerBytes)
    {
        LogWarning(name + " was refused: " + std::to_string(result.raw.size()) + " bytes, at most 1048576 are read");
        return std::nullopt;
    }
    // Text that does not parse and valid JSON of another kind, such as a list, end in the same
    // warning below: the catch is empty on purpose and both fall through to it.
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

// ProfileState stays false unless the answer is accepted. A refused answer leaves OwnProfile and
// Profiles as they were.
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
    // When another account answers, the former own row leaves the table; this has to compare with
    // the old OwnProfile before it is replaced.
    if (OwnProfile && OwnProfile->Id != own->Id)
        Profiles.Remove(OwnProfile->Id);
    OwnProfile = own;
    Profiles.Set(own->Id, own);
    ProfileState = true;
    return true;
}

// Adds the answer's entries to Profiles and leaves out the unusable ones without failing the whole
// list, so an empty list still counts as success. OnOwnProfile has to run first, because the
// player's own entry is recognised by OwnProfile's id.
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
    size_t friends = 0, notProfiles = 0, noId = 0, own = 0, past = 0, refusedPictures = 0, cutNames = 0;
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
        // An id already in the table, for instance one listed twice, has its profile filled again
        // and takes no new place. The limit therefore applies to new ids: with 102 different new
        // ones, 100 are added and 2 are counted in `past`. A known id is still updated once the
        // limit is reached.
        ProfileRef* known = Profiles.TryGet(id);
        if (!known && friends >= kMaxFriends)
        {
            ++past;
            continue;
        }
        ProfileRef profile = ParseProfile(element.AsObject(), known ? *known : nullptr, &refusedPictures, &cutNames);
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
    if (cutNames)
        LogWarning(std::string(kLogPrefix) + std::to_string(cutNames) + " friends' names cut to 64 characters");
    Log(std::string(kLogPrefix) + "the friends answer holds " + std::to_string(friends) + " friends");
    FriendsState = true;
    return true;
}

namespace
{
// Clearing the reference after destroying makes a second call on the same profile do nothing, and
// other holders of the profile see that it has no picture.
void DropPicture(Core::SocialProfile& profile)
{
    if (profile.Picture)
        OrvanEngine::Object::Destroy(profile.Picture);
    profile.Picture = nullptr;
}
} // namespace

bool SocialProfiles::Load(OrvanEngine::SocialKit& kit)
{
    // Each load answers afresh: a friend the new answer leaves out is no friend any more.
    OrderedDict<std::string, ProfileRef> before = std::move(Profiles);
    // A moved-from container has no promised content, so it is emptied explicitly before the new
    // answers are added.
    Profiles.Clear();
    OwnProfile = nullptr;
    ProfileState.reset();
    FriendsState.reset();
    // Both questions are asked even if the first fails, so both states are set. The order matters:
    // the friends' answer is compared with the own id read here.
    const bool own = OnOwnProfile(kit.Graph(kOwnProfileQuery));
    const bool friends = OnFriends(kit.Graph(kFriendsQuery));
    // A picture already downloaded stays with its profile while the address is the same, so a reload
    // fetches nothing again; the pictures of profiles that left, or moved address, are destroyed.
    for (const auto& [id, old] : before)
    {
        const ProfileRef* now = Profiles.TryGet(id);
        // The profiles were made anew, so an unchanged address is what shows that the old texture
        // still fits. The old profile gives up its reference, which leaves the texture with one
        // owner and keeps it from being destroyed along with the old row.
        if (old->Picture && now && *now != old && !(*now)->Picture && (*now)->PictureUrl == old->PictureUrl)
        {
            (*now)->Picture = old->Picture;
            old->Picture = nullptr;
        }
        else if (!now || *now != old)
            DropPicture(*old);
    }
    // One answer without the other is not kept: Reset also destroys the pictures just carried
    // over. ProfileState and FriendsState survive it and still tell which of the two failed.
    if (own && friends)
        return true;
    Log(std::string(kLogPrefix) + "the social data did not load; no friends are kept");
    Reset();
    return false;
}

// Empties the table and forgets the records, but leaves ProfileState and FriendsState as the last
// load set them.
void SocialProfiles::Reset()
{
    // The pictures were downloaded for these profiles alone: nothing else destroys them.
    for (const auto& [id, profile] : Profiles)
        DropPicture(*profile);
    Profiles.Clear();
    OwnProfile = nullptr;
    RecordsLoaded = false;
}

// The own row shares the table with the friends and is left out by its id; with no own profile,
// all rows are returned. The profiles are shared with the table, not copied.
std::vector<SocialProfiles::ProfileRef> SocialProfiles::FriendProfiles() const
{
    std::vector<ProfileRef> friends;
    friends.reserve(Profiles.size());
    for (const auto& [id, profile] : Profiles)
        if (!OwnProfile || id != OwnProfile->Id)
            friends.push_back(profile);
    return friends;
}

// The same choice of rows as FriendProfiles, reduced to the id and name pairs the kit takes.
std::vector<OrvanEngine::SocialKit::Friend> SocialProfiles::AskableFriends() const
{
    std::vector<OrvanEngine::SocialKit::Friend> friends;
    friends.reserve(Profiles.size());
    for (const auto& [id, profile] : Profiles)
        if (!OwnProfile || id != OwnProfile->Id)
            friends.push_back({id, profile->Name});
    return friends;
}

// Joins records and profiles by social id. Records of strangers are skipped, and profiles without
// a record leave the table with their pictures destroyed, so an empty list empties it. With 4
// profiles and records for 3 of them, the log says 3 of 4.
void SocialProfiles::OnRecords(const std::vector<PlayerRecord>& records)
{
    OrderedDict<std::string, ProfileRef> kept;
    for (const PlayerRecord& record : records)
        if (ProfileRef* profile = Profiles.TryGet(record.SocialId))
        {
            (*profile)->RecordId = record.Id;
            // The rows are collected in a second table while Profiles stays whole, because the
            // loop below still has to find those left over and drop their pictures.
            kept.Set(record.SocialId, *profile);
        }
    const size_t before = Profiles.size();
    for (const auto& [id, profile] : Profiles)
        if (!kept.TryGet(id))
            DropPicture(*profile);
    Profiles = std::move(kept);
    RecordsLoaded = true;
    Log(std::string(kLogPrefix) + std::to_string(Profiles.size()) + " of " + std::to_string(before) + " profiles have a game record");
}

// An empty id is refused at once, since it would match a profile whose RecordId is still empty.
SocialProfiles::ProfileRef SocialProfiles::FindProfileByRecordId(const std::string& serverId) const
{
    if (serverId.empty())
        return nullptr;
    for (const auto& [id, profile] : Profiles)
        if (profile && profile->RecordId == serverId)
            return profile;
    return nullptr;
}

// Asks until the records come, with no limit on the tries. The weak pointer is locked at the start
// of each try and again after the fetch, so the fetch itself does not keep the object alive, and
// the routine ends when the object is gone.
OrvanEngine::Enumerator SocialProfiles::CreateRecordsRoutine(std::weak_ptr<SocialProfiles> weak)
{
    float delay = BackendSession::kBackoffBase;
    int32_t failures = 0;
    for (;;)
    {
        std::vector<ProfileRef> asked;
        if (const std::shared_ptr<SocialProfiles> self = weak.lock())
            for (const auto& [id, profile] : self->Profiles)
                asked.push_back(profile);
        else
            co_return;
        bool loaded = false;
        std::vector<PlayerRecord> records;
        // The callback writes to `loaded` and `records` by reference. Both live in this routine's
        // frame and are declared before the fetch, so they outlive it. The last argument tells the
        // fetch that this is a repeated try.
        OrvanEngine::Enumerator fetch = PlayerSync::FetchPlayerRecords(
            std::move(asked),
            [&](bool success, const std::vector<PlayerRecord>& answer) {
                loaded = success;
                records = answer;
            },
            failures > 0);
        // Steps the nested routine by hand and passes its waits on to the host.
        while (StepNestedRoutine(*fetch, "The records fetch"))
            co_yield fetch->get_Current();
        const std::shared_ptr<SocialProfiles> self = weak.lock();
        if (!self)
            co_return;
        if (loaded)
        {
            if (failures > 0)
                Log(std::string(kLogPrefix) + "the records came after " + std::to_string(failures + 1) + " tries");
            // Matched against the table as it is now, which a load may have replaced since the
            // fetch began. The table is cut down before the event is raised, so its listeners see
            // the finished rows.
            self->OnRecords(records);
            if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
                hub->FriendRecordsLoaded.Raise(true);
            co_return;
        }
        // Logged for the first failure only, though each one is counted: after two failures and a
        // success the log speaks of 3 tries.
        if (failures++ == 0)
            Log(std::string(kLogPrefix) + "the records did not come; asked again after a growing wait of up to " +
                std::to_string(static_cast<int>(BackendSession::kBackoffCeiling)) + " s");
        // Real time, so the wait goes on while the game's own clock is slowed or paused.
        const float until = OrvanEngine::Time::get_realtimeSinceStartup() + delay;
        while (OrvanEngine::Time::get_realtimeSinceStartup() < until)
            co_yield nullptr;
        // Raised after the wait, so the first wait is the base itself and later ones grow by the
        // factor up to the ceiling.
        delay = std::min(BackendSession::kBackoffCeiling, delay * BackendSession::kBackoffFactor);
    }
}

// Reads width and height, in that order, from the header of a PNG or JPEG without decoding it.
// Other data, a zero side or a header cut short gives nothing.
std::optional<std::pair<int32_t, int32_t>> SocialProfiles::DeclaredSize(const std::vector<uint8_t>& b)
{
    const auto be16 = [&](size_t at) { return static_cast<int32_t>((b[at] << 8) | b[at + 1]); };
    // The top byte is widened to unsigned before its shift, as 0x80 or more shifted by 24 would
    // not fit a signed int. The bytes 00 00 02 00 give 512.
    const auto be32 = [&](size_t at) { return (static_cast<uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]; };
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A PNG starts with 8 signature bytes, then a 4-byte length and the name IHDR at 12; width
    // follows at 16 and height at 20, hence the 24 bytes needed.
    if (b.size() >= 24 && std::equal(std::begin(kPng), std::end(kPng), b.begin()) && b[12] == 'I' && b[13] == 'H' && b[14] == 'D' && b[15] == 'R')
    {
        const uint32_t w = be32(16), h = be32(20);
        if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX)
            return std::nullopt;
        return std::make_pair(static_cast<int32_t>(w), static_cast<int32_t>(h));
    }
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return std::nullopt;
    // JPEG: walk the marker segments up to the frame header.
    size_t at = 2;
    while (at + 4 <= b.size())
    {
        if (b[at] != 0xFF)
            return std::nullopt;
        const uint8_t marker = b[at + 1];
        // A marker may be preceded by extra 0xFF fill bytes; stepping one byte makes the next 0xFF
        // the possible start of the marker.
        if (marker == 0xFF)
        {
            ++at;
            continue;
        }
        const int32_t length = be16(at + 2);
        if (length < 2)
            return std::nullopt;
        // C0 to CF are frame headers apart from C4 (Huffman tables), C8 (reserved) and CC
        // (arithmetic coding conditions), whose contents would be misread as a size.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
        {
            // The length has to cover itself (2), the sample precision (1), the height (2) and the
            // width (2), and the last byte read is at + 8. A JPEG stores height before width, so
            // the pair is turned round on return.
            if (at + 9 > b.size() || length < 7)
                return std::nullopt;
            const int32_t h = be16(at + 5), w = be16(at + 7);
            if (w == 0 || h == 0)
                return std::nullopt;
            return std::make_pair(w, h);
        }
        // The length counts its own two bytes but not the marker's two. A segment at 2 with length
        // 16 leads to the next marker at 20.
        at += 2 + static_cast<size_t>(length);
    }
    return std::nullopt;
}

// Returns a texture that the caller then owns, or null with the reason in `why`; on success `why`
// is not touched.
OrvanEngine::Ref<OrvanEngine::Texture2D> SocialProfiles::ReadBoundedPicture(const std::vector<uint8_t>& bytes, size_t maxBytes,
                                                                            int32_t maxSide, std::string& why)
{
    // The last test keeps the size within the engine array's 32-bit length, whatever maxBytes
    // allows.
    if (bytes.empty() || bytes.size() > maxBytes || bytes.size() > static_cast<size_t>(INT32_MAX))
    {
        why = "a picture of " + std::to_string(bytes.size()) + " bytes was refused: 1 to " + std::to_string(maxBytes) + " are read";
        return nullptr;
    }
    // The declared size is checked before anything is decoded: a small file may unpack to a huge picture.
    const std::optional<std::pair<int32_t, int32_t>> size = DeclaredSize(bytes);
    if (!size || size->first <= 0 || size->second <= 0 || size->first > maxSide || size->second > maxSide)
    {
        why = "a picture was refused: " +
              (size ? std::to_string(size->first) + " x " + std::to_string(size->second) + " is not within 1 to " +
                          std::to_string(maxSide) + " pixels each way"
                    : std::string("it is no PNG or JPEG"));
        return nullptr;
    }
    const auto data = OrvanEngine::New<OrvanEngine::Array<uint8_t>>(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), data->begin());
    auto texture = OrvanEngine::New<OrvanEngine::Texture2D>(2, 2);
    // The header is only a claim, so the decoded size must agree with it; the 2 x 2 the texture
    // starts with is no more than a placeholder. A refused texture is destroyed here because no
    // one else holds it.
    if (!texture->LoadImage(data) || texture->get_width() != size->first || texture->get_height() != size->second)
    {
        why = "a picture was refused: it does not decode to its declared size";
        OrvanEngine::Object::Destroy(texture);
        return nullptr;
    }
    // Keeps filtering at the picture's borders from blending in pixels of the opposite edge.
    texture->set_wrapMode(OrvanEngine::TextureWrapMode::Clamp);
    return texture;
}

OrvanEngine::Ref<OrvanEngine::Texture2D> SocialProfiles::ReadPicture(const std::vector<uint8_t>& bytes)
{
    std::string why;
    auto texture = ReadBoundedPicture(bytes, kMaxPictureBytes, kMaxPictureSide, why);
    if (!texture)
        LogWarning(std::string(kLogPrefix) + why);
    return texture;
}

// Works through the profiles one at a time and calls `shown` with the index in the list as passed,
// null entries included, so the caller can match pictures to its own rows. Profiles that already
// have a picture are shown without a fetch; a failed one is not shown. Both arguments are taken by
// value because the routine runs on after the call that made it.
OrvanEngine::Enumerator SocialProfiles::CreatePictureRoutine(std::vector<ProfileRef> profiles, PictureShown shown)
{
    size_t fetched = 0, failed = 0;
    for (size_t i = 0; i < profiles.size(); ++i)
    {
        ProfileRef profile = profiles[i];
        if (!profile)
            continue;
        if (!profile->Picture && OrvanEngine::SocialKit::Shared().HasPicture(profile->Id))
        {
            // The network's own picture of the profile, answered between frames.
            const auto answer = std::make_shared<std::optional<GraphResult>>();
            // The callback shares ownership of the answer, so a reply that comes after the routine
            // was dropped still has a place to write to.
            OrvanEngine::SocialKit::Shared().Picture(profile->Id, [answer](const GraphResult& result) { *answer = result; });
            while (!*answer)
                co_yield nullptr;
            if (!(*answer)->error)
                profile->Picture = ReadPicture(std::vector<uint8_t>((*answer)->raw.begin(), (*answer)->raw.end()));
            ++(profile->Picture ? fetched : failed);
        }
        else if (!profile->Picture && !profile->PictureUrl.empty() && IsFetchableUrl(profile->PictureUrl))
        {
            // Without the server services the whole routine ends, while a download that does not
            // start skips just this profile and enters neither count.
            const std::shared_ptr<IServerServices> services = ServerServices::Current();
            if (!services)
                co_return;
            const std::shared_ptr<IWebDownload> download = services->StartGet(profile->PictureUrl);
            if (!download)
                continue;
            co_yield download->GetYield();
            const NullableText error = download->GetError();
            if (!error)
                profile->Picture = ReadPicture(download->GetBytes());
            // Released after its error and bytes have been read.
            download->Dispose();
            ++(profile->Picture ? fetched : failed);
        }
        if (profile->Picture && shown)
            shown(i, profile->Picture);
    }
    Log(std::string(kLogPrefix) + std::to_string(fetched) + " pictures fetched, " + std::to_string(failed) + " failed");
}
} // namespace Game::App
