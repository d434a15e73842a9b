/*
 * Feeds raw bytes through the app services' own reading and applying code and throws when a result
 * breaks a rule. The answer targets build a ScriptedExchange, which puts scripted services into
 * ServerServices::Current(), then create a request, step its routine to the end with Run and check
 * what the request, the player or the parser kept. The other targets hand the bytes straight to
 * the parsers. The exchange has to exist before the request is made and outlive its run, because
 * the routine reaches the transport through those services. One Player is shared between inputs,
 * so a target sets or clears the fields its checks rest on.
 */
#include "Game/AppServices/ServicesFuzzTargets.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Game/AppServices/AccountLogin.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/ConfigRefresh.h"
#include "Game/AppServices/Messages/LinkTracker.h"
#include "Game/AppServices/NotificationBridge.h"
#include "Game/AppServices/PlayerSync.h"
#include "Game/AppServices/Social/SocialProfiles.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Generic/JsonHelper.h"
#include "Game/Generic/ServerRequest.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Online/NotificationManager.h"
#include "Game/Screens/Settings/LinkHandler.h"

namespace Game::App::Fuzz
{
namespace services_fuzz_detail
{
// Reports a broken expectation. std::logic_error is a std::exception, so a Fail inside one of the
// try blocks below would be swallowed by its catch; the checks therefore stand outside them.
[[noreturn]] void Fail(const char* what) { throw std::logic_error(what); }

// One scripted exchange: what the transport and the server would have handed over.
class ScriptedDownload final : public IWebDownload
{
public:
    // The header comes by pointer to keep "no header" apart from "an empty header": null leaves
    // m_Headers empty, while an empty text still sets the entry.
    ScriptedDownload(bool failed, std::vector<uint8_t> body, const std::string* timeHeader) : m_Failed(failed), m_Body(std::move(body))
    {
        if (timeHeader)
            m_Headers.Set(server_detail::kServerTimeHeader, *timeHeader);
    }
    // The answer is complete from construction, so there is nothing to wait on.
    OrvanEngine::Ref<OrvanEngine::ScriptObject> GetYield() override { return nullptr; }
    // Only the error text marks a failed exchange. GetBytes hands out the body in both cases, so a
    // failure can still carry error details for the routine to read.
    NullableText GetError() const override { return m_Failed ? NullableText("500 internal server error") : NullableText(); }
    std::vector<uint8_t> GetBytes() const override { return m_Body; }
    const OrderedDict<std::string, std::string>* GetHeaders() const override { return &m_Headers; }
    std::string Describe() const override { return "scripted download"; }
    void Dispose() override {}

private:
    bool m_Failed;
    std::vector<uint8_t> m_Body;
    OrderedDict<std::string, std::string> m_Headers;
};

// The services the request routine calls, answering with the one scripted download and
// recording what the routine reported.
class ScriptedServices final : public IServerServices
{
public:
    // Handed out by both StartGet and StartPost, so a second request within one exchange would get
    // the same download object again.
    std::shared_ptr<IWebDownload> Next;
    // Counters instead of flags, so that Run can tell a report made twice from one made once.
    int32_t Reachable = 0, Unreachable = 0, TimeSyncs = 0;
    // Says something only once TimeSyncs is 1, since 0 is also its starting value.
    int64_t Clock = 0;
    TrafficCounters Counters;

    std::shared_ptr<IWebDownload> StartGet(const std::string&) override { return Next; }
    std::shared_ptr<IWebDownload> StartPost(const std::string&, const std::vector<uint8_t>&) override { return Next; }
    std::string GetBaseUrl() override { return "http://127.0.0.1/"; }
    std::string GetUserPlaceholderValue() override { return "user"; }
    bool EncryptRequests() override { return false; }
    std::string EncryptText(const std::string& plain) override { return plain; }
    void Log(const std::string&) override {}
    // The conditional picks the counter itself, not a copy of it, so the increment lands on the
    // one that matches the flag.
    void RaiseServerReachable(bool reachable) override { ++(reachable ? Reachable : Unreachable); }
    void RaiseServerTimeSynced() override { ++TimeSyncs; }
    void SyncServerClock(int64_t unixSeconds) override { Clock = unixSeconds; }
    TrafficCounters& Traffic() override { return Counters; }
};

// Puts the scripted services in place for one input and the previous ones back after it.
struct ScriptedExchange
{
    std::shared_ptr<ScriptedServices> services = std::make_shared<ScriptedServices>();
    // Member initializers run before the constructor's body, so this holds the previous services
    // by the time Current() is overwritten. The destructor puts them back, also when Fail unwinds
    // the target.
    std::shared_ptr<IServerServices> kept = ServerServices::Current();
    std::string header;
    bool hasHeader = false;

    // Cuts the input into flags, header and body. The byte 2 followed by "12", a line end and "{}"
    // gives a successful exchange with the header "12" and the body "{}". An empty input is a
    // successful exchange without a header and with an empty body.
    ScriptedExchange(const uint8_t* data, size_t size)
    {
        const bool failed = size > 0 && (data[0] & 1) != 0;
        hasHeader = size > 0 && (data[0] & 2) != 0;
        size_t at = size > 0 ? 1 : 0;
        if (hasHeader)
        {
            // Without a line end the header takes all the remaining bytes and the body is empty.
            while (at < size && data[at] != '\n')
                header += static_cast<char>(data[at++]);
            // Steps over the line end itself, which belongs to neither the header nor the body.
            if (at < size)
                ++at;
        }
        // The download stores its own copy of the header; the exchange keeps the original for the
        // comparison in Run.
        services->Next = std::make_shared<ScriptedDownload>(failed, std::vector<uint8_t>(data + at, data + size), hasHeader ? &header : nullptr);
        ServerServices::Current() = services;
    }
    ~ScriptedExchange() { ServerServices::Current() = kept; }
    // A copy's destructor would restore the kept services a second time, possibly while another
    // exchange is in place.
    ScriptedExchange(const ScriptedExchange&) = delete;
    ScriptedExchange& operator=(const ScriptedExchange&) = delete;

    // Runs the request's routine to its end, as the nested runner steps it; a routine
    // that never ends is a fault.
    template <class T>
    void Run(ServerRequest<T>& request)
    {
        // The cast gives null both for a missing routine and for one that cannot be stepped, so
        // one check covers the two.
        auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(request.Routine.Get());
        if (!step)
            Fail("a request without its routine");
        // The download is ready at once, so few steps are needed: four yields pass, the fifth
        // fails. The limit turns an endless routine into a report instead of a hang.
        int steps = 0;
        while (step->MoveNext())
            if (++steps > 4)
                Fail("a request routine that does not end");
        // What the routine told the app services must agree with what it kept.
        if (services->Reachable > 1 || (services->Reachable == 1 && !request.IsSuccess()))
            Fail("the server reported reachable for an answer that was not read");
        // hasHeader is the input's flag, not a judgement of the value: an empty header counts as a
        // header here, and the next check deals with what it says.
        if (services->TimeSyncs > 1 || (services->TimeSyncs == 1 && !hasHeader))
            Fail("the clock synced without a time header");
        // ParseServerTime gives an optional, and an empty one is unequal to every clock value, so
        // a sync from an unreadable header fails here too.
        if (services->TimeSyncs == 1 && server_detail::ParseServerTime(header) != services->Clock)
            Fail("the clock synced to another value than the header's");
    }
};

// Built at first use and then reused for each input. That saves the construction but carries state
// from one input to the next.
Player& FuzzPlayer()
{
    static const std::unique_ptr<Player> player = std::make_unique<Player>();
    return *player;
}
} // namespace services_fuzz_detail

// Applies a read answer, or passes a failed one to CheckAnswer, and compares the token and the
// logged-in state with what the answer allows.
void LoginAnswer(const uint8_t* data, size_t size)
{
    namespace d = services_fuzz_detail;
    d::ScriptedExchange exchange(data, size);
    const auto request = ServerRequest<App::LoginAnswer>::GetFrom(AccountLogin::kLoginPath);
    exchange.Run(*request);
    Player& player = d::FuzzPlayer();
    // A known starting token makes both outcomes visible: after a success the token is the
    // answer's or this one, and after error code 3 it must be gone.
    player.accountToken = NullableText("kept-token");
    AccountLogin login(nullptr);
    if (request->IsSuccess())
    {
        const App::LoginAnswer& answer = request->Result;
        login.Apply(answer, player);
        // An answer without a token keeps the one the player holds.
        if (ToText(player.accountToken) != (answer.token ? *answer.token : std::string("kept-token")))
            d::Fail("the token is not the answer's or the kept one");
        if (!login.get_LoggedIn())
            d::Fail("an applied answer leaves the account logged out");
        return;
    }
    login.CheckAnswer(false, request->get_ErrorInfo(), player);
    if (login.get_LoggedIn())
        d::Fail("a failed log-in leaves the account logged in");
    // The info is optional. A failure without it, or with a code other than 3, makes no demand on
    // the token.
    const std::optional<ServerErrorInfo>& info = request->get_ErrorInfo();
    if (info && info->Code == 3 && player.accountToken)
        d::Fail("a forgotten account keeps its token");
}

// The posted body is a fixed empty object, so the input shapes the answer alone.
void UploadAnswer(const uint8_t* data, size_t size)
{
    namespace d = services_fuzz_detail;
    d::ScriptedExchange exchange(data, size);
    const auto request = ServerRequest<App::UploadAnswer>::PostTo(PlayerSync::kSyncPath, std::string("{}"));
    exchange.Run(*request);
    // Each command takes at least its braces in the body.
    if (request->IsSuccess() && request->Result.commands.size() > size / 2 + 1)
        d::Fail("more commands than the body's bytes");
}

void ConfigAnswer(const uint8_t* data, size_t size)
{
    namespace d = services_fuzz_detail;
    d::ScriptedExchange exchange(data, size);
    const auto request = ServerRequest<ConfigResponse>::GetFrom(ConfigRefresh::kPathStart);
    exchange.Run(*request);
    if (!request->IsSuccess())
        return;
    // Problems found in a copy are an accepted outcome for arbitrary input. Only a problem without
    // a text is an error, as it would tell the reader of the list nothing.
    const ConfigResponse& response = request->Result;
    // What the refresh checks before a fetched copy becomes current; making it current
    // writes the stored copy, which stays out of the fuzzer's way.
    if (response.Status == 1 && response.Config)
        for (const std::string& problem : ConfigValidation::CheckCopy(*response.Config))
            if (problem.empty())
                d::Fail("an empty problem line");
}

// Tests the parser by itself and then the same value through a whole request, so that the two must
// agree on which texts are numbers.
void TimeHeader(const uint8_t* data, size_t size)
{
    namespace d = services_fuzz_detail;
    const std::string value(reinterpret_cast<const char*>(data), size);
    const std::optional<int64_t> seconds = server_detail::ParseServerTime(value);
    // Both sides are optionals, so a written number that no longer parses counts as a mismatch
    // too. A header read as 120 is written as "120" and must read as 120 again.
    if (seconds && server_detail::ParseServerTime(std::to_string(*seconds)) != seconds)
        d::Fail("a read time reads back otherwise");
    // Through a request too: a header that is no number leaves the clock and still reads the body.
    std::vector<uint8_t> input;
    // The four extra bytes are the flag byte, the line end and the two quotes of the body.
    input.reserve(size + 4);
    // Bit 1 alone: the exchange succeeds and brings a header.
    input.push_back(2);
    input.insert(input.end(), data, data + size);
    // A line end within the value would cut the header short and push the rest into the body, so
    // such an input is tested by the parser checks above only.
    if (value.find('\n') != std::string::npos)
        return;
    input.push_back('\n');
    // Two quotes are an empty JSON string, a body that reads as std::string whatever the header
    // holds. A failed request can then only be the header's doing.
    input.push_back('"');
    input.push_back('"');
    d::ScriptedExchange exchange(input.data(), input.size());
    const auto request = ServerRequest<std::string>::GetFrom(BackendSession::kSyncPath);
    exchange.Run(*request);
    if (!request->IsSuccess())
        d::Fail("a time header failed the request");
    if ((exchange.services->TimeSyncs == 1) != seconds.has_value())
        d::Fail("the clock synced for a header that is no number, or not for one that is");
}

// Compares version, save time and number of values after a round trip; the values themselves are
// not compared one by one.
void StoredConfig(const uint8_t* data, size_t size)
{
    namespace d = services_fuzz_detail;
    GameConfig config;
    try
    {
        // Text that is no configuration may be refused with an exception, which ends the input
        // without a fault.
        config = JsonHelper::Deserialize<GameConfig>(NullableText(std::string(reinterpret_cast<const char*>(data), size)), true);
    }
    catch (const std::exception&)
    {
        return;
    }
    // The problems are dropped: the call only has to come back for whatever the text held.
    ConfigValidation::CheckCopy(config);
    // This read stands outside the try on purpose of the check: an exception for text that
    // JsonWrite produced leaves the target as an error.
    const GameConfig again = JsonHelper::Deserialize<GameConfig>(NullableText(JsonWrite(config)), true);
    if (again.Version != config.Version || again.SavedAt != config.SavedAt || again.Values.Count() != config.Values.Count())
        d::Fail("a written configuration reads back otherwise");
}

void NotificationPayload(const uint8_t* data, size_t size)
{
    namespace d = services_fuzz_detail;
    // Starting with one text means that texts[0], the alert body, exists even for an empty input.
    // Each zero byte opens another text, so "a", "k" and "v", each ended by a zero byte, give four
    // texts, the last one empty.
    std::vector<std::string> texts(1);
    for (size_t i = 0; i < size; ++i)
        if (data[i] == 0)
            texts.emplace_back();
        else
            texts.back() += static_cast<char>(data[i]);
    Online::NotificationUserData info;
    // Pairs the texts from index 1 on. With the four texts above it takes ("k", "v") and stops at
    // i = 3, because 3 + 1 is not below 4. A last key without a value is dropped.
    for (size_t i = 1; i + 1 < texts.size(); i += 2)
        info.emplace_back(texts[i], texts[i + 1]);
    bool numbered = true;
    const Online::ReceivedNotification n = Online::NotificationManager::ReadReceived(texts[0], info, std::string(), "default", 0, &numbered);
    for (const auto& [key, value] : n.UserData)
    {
        if (key == NotificationBridge::kActionKey)
        {
            // An action text that gives no code passes; one that does must give 0 or 1.
            const std::optional<int32_t> code = NotificationBridge::ActionCode(value);
            if (code && *code != 0 && *code != 1)
                d::Fail("an action code the bridge does not know");
        }
        if (key == NotificationBridge::kLinkKey)
        {
            // The log gets the link's length and host only: nothing of its path, query or credentials.
            const std::string said = LinkHandler::Describe(value);
            // What follows " to " is taken as the host, and without it no host was named. The
            // search starts there because a slash, question mark, hash or at sign after that point
            // would belong to another part of the link.
            const size_t to = said.find(" to ");
            if (said.size() > 300 || (to != std::string::npos && said.find_first_of("/?#@", to) != std::string::npos))
                d::Fail("a link's description shows more than its host");
            if (to != std::string::npos && !LinkHandler::IsWebAddress(value))
                d::Fail("a host described for a link that is no web address");
        }
    }
}

void LinkQuery(const uint8_t* data, size_t size)
{
    namespace d = services_fuzz_detail;
    const std::string link(reinterpret_cast<const char*>(data), size);
    const auto pairs = LinkTracker::ParseQuery(link);
    if (pairs)
    {
        // Each pair counts its name, its value and one separator. The last pair needs no separator
        // after it, hence the one extra byte the bound allows: two pairs of one-letter names and
        // values count 3 + 3 = 6.
        size_t total = 0;
        for (const auto& [name, value] : *pairs)
            total += name.size() + value.size() + 1;
        if (total > size + 1)
            d::Fail("a query's parts longer than the link");
    }
    const std::optional<TrackingResult> found = LinkTracker::ParseLink(link);
    if (found && found->Found && found->Id.size() > size)
        d::Fail("a tracking id longer than the link");
    // There are three outcomes: no result, a result that found nothing, and a tracking id. Only
    // the last goes on to be counted.
    if (!found || !found->Found)
        return;
    Player& player = d::FuzzPlayer();
    // The shared player still holds the counts of earlier inputs. Clearing them makes the total
    // below exactly 0 or 1.
    player.linkCounts.Counts.Clear();
    const bool counted = LinkTracker::Count(player, found->Id);
    // Count may turn an id down. The checks accept that, but an id it did count must be within the
    // length limits and must show up in the total once.
    if (counted && (found->Id.empty() || found->Id.size() > LinkTracker::kMaxIdLength))
        d::Fail("an id counted against the record's bounds");
    if (LinkTracker::Total(&player) != (counted ? 1 : 0))
        d::Fail("a count that is not one");
}

// Sends one text through the own profile, the friends, the records and the picture size in turn.
// The first three share one SocialProfiles object, so each works on what the one before it kept.
void GraphResults(const uint8_t* data, size_t size)
{
    namespace d = services_fuzz_detail;
    // The same text as the own profile's answer and as the friends answer, read as the social connection reads them.
    SocialProfiles::GraphResult result;
    result.raw.assign(reinterpret_cast<const char*>(data), size);
    SocialProfiles profiles;
    const bool own = profiles.OnOwnProfile(result);
    // The result and the state must agree both ways. The null test comes first, so Id is read only
    // from a profile that is there.
    if (own != (profiles.OwnProfile && SocialProfiles::IsUsableId(profiles.OwnProfile->Id)))
        d::Fail("an own profile kept without a usable id, or a read one not kept");
    const bool friends = profiles.OnFriends(result);
    if (!friends && profiles.Profiles.size() != (own ? 1u : 0u))
        d::Fail("a failed friends answer kept profiles");
    size_t kept = 0;
    for (const auto& [id, profile] : profiles.Profiles)
    {
        // The pointer is tested before Id is read, and the lines below rely on it being set.
        if (!SocialProfiles::IsUsableId(id) || !profile || profile->Id != id)
            d::Fail("a profile kept under an id that is not its own or not usable");
        if (!profile->PictureUrl.empty() && !SocialProfiles::IsFetchableUrl(profile->PictureUrl))
            d::Fail("a picture address that is no web address");
        kept += profile->IsFriend ? 1 : 0;
    }
    if (kept > SocialProfiles::kMaxFriends || kept > size || kept != profiles.FriendProfiles().size())
        d::Fail("more friends than the bound, the answer's bytes or the friends listed");
    // The same text as the server's records answer about the profiles read (three of its own when none was).
    if (profiles.Profiles.size() == 0)
        for (const char* id : {"f1", "f2", "f3"})
        {
            // With no profile there would be no id to ask about, and no record could pass the
            // check for asked ids.
            auto profile = OrvanEngine::New<Core::SocialProfile>();
            profile->Id = id;
            profiles.Profiles.Set(id, profile);
        }
    std::vector<std::string> asked;
    for (const auto& [id, profile] : profiles.Profiles)
        asked.push_back(id);
    std::optional<std::vector<PlayerRecord>> records;
    try
    {
        // A throw from either call leaves records empty, and the checks on them are skipped.
        records = PlayerSync::ReadRecords(JsonRead<JsonValue>(result.raw), asked);
    }
    catch (const std::exception&)
    {
    }
    if (records)
    {
        std::unordered_set<std::string> seen;
        for (const PlayerRecord& record : *records)
            if (record.Id.empty() || record.Id.size() > PlayerSync::kMaxRecordIdLength ||
                std::find(asked.begin(), asked.end(), record.SocialId) == asked.end() || !seen.insert(record.SocialId).second)
                d::Fail("a record kept with an unusable id, for an id not asked about, or twice");
        // OnRecords must drop the profiles that have no record, so the map may shrink to the
        // number of records but not grow.
        const size_t before = profiles.Profiles.size();
        profiles.OnRecords(*records);
        if (profiles.Profiles.size() != records->size() || profiles.Profiles.size() > before)
            d::Fail("the profiles left are not those with a record");
        for (const auto& [id, profile] : profiles.Profiles)
            if (profile->RecordId.empty())
                d::Fail("a profile left without its record");
    }
    // And as a picture's bytes: a declared size is never empty.
    const std::vector<uint8_t> bytes(data, data + size);
    // No declared size at all is a valid result; a declared one must be positive in both numbers.
    if (const auto declared = SocialProfiles::DeclaredSize(bytes); declared && (declared->first <= 0 || declared->second <= 0))
        d::Fail("a declared picture size that is not positive");
}
} // namespace Game::App::Fuzz
