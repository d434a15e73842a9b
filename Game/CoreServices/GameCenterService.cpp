/*
 * Provides two sign-in services behind one interface: one settles within the sign-in call from a
 * preference or a scripted account name, the other changes state as platform notifications reach
 * it. Both build a new profile on success, set the signed-in state and then raise the account
 * event on the core hub. A caller steps WaitForSignature until an outcome exists, then has
 * FillDeviceInfo copy the identity and the cleaned device texts into its record. The second
 * service also holds the signature data and a flag that tells pending from failed and arrived.
 */
#include "Game/CoreServices/GameCenterService.h"

#include <algorithm>
#include <regex>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/SystemInfo.h"
#include "ScriptApi/iOSDevice.h"

namespace Game::Core
{
namespace
{
using OrvanEngine::Ref;

// Changes ASCII letters only, so the result does not depend on the locale and the bytes of
// multi-byte UTF-8 characters pass through unchanged.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string TextOf(const Ref<OrvanEngine::String>& text) { return text.IsNullReference() ? std::string() : text->ToUTF8(); }

const IdentitySignature& Account(int which)
{
    // The values follow the field order of IdentitySignature, salt before signature; both are
    // strings, so a swap would still compile. The index is used as given and must be 0 or 1.
    static const IdentitySignature accounts[2] = {
        {"G:1000000001", AppSettings::AppIdentifier, "https://static.gc.example/public-key/gc-test-1.cer", "c2FsdC1vbmU=", "c2lnbmF0dXJlLW9uZQ==",
         1700000000000},
        {"G:1000000002", AppSettings::AppIdentifier, "https://static.gc.example/public-key/gc-test-2.cer", "c2FsdC10d28=", "c2lnbmF0dXJlLXR3bw==",
         1700000000500},
    };
    return accounts[which];
}

// Read afresh on every call, so a changed preference counts from the next sign-in.
std::string Selected() { return TextOf(OrvanEngine::PlayerPrefs::GetString(TestAccounts::kPreferenceKey, "")); }

// The first of duplicate keys wins. The pointer leads into the caller's vector and is good only
// while that vector lives unchanged.
const std::string* ValueOf(const std::vector<std::pair<std::string, std::string>>& data, std::string_view key)
{
    for (const auto& [k, v] : data)
        if (k == key)
            return &v;
    return nullptr;
}

void RaiseSignedIn(const Ref<SocialProfile>& profile)
{
    // With no hub registered yet the sign-in goes unannounced; nothing queues it for later.
    if (ICoreEvents* events = ServiceRegistry::get_Events())
        events->RaiseAccountSignedIn(AccountProvider::GameService, profile.Get());
}
} // namespace

std::optional<IdentitySignature> TestAccounts::GetIdentity() { return GetIdentity(Selected()); }

std::optional<IdentitySignature> TestAccounts::GetIdentity(const std::string& name)
{
    if (name == kFirstName)
        return Account(0);
    if (name == kSecondName)
        return Account(1);
    return std::nullopt;
}

NullableText TestAccounts::GetName() { return GetName(Selected()); }

NullableText TestAccounts::GetName(const std::string& name)
{
    if (name == kFirstName)
        return std::string("Tester A");
    if (name == kSecondName)
        return std::string("Tester B");
    return std::nullopt;
}

std::string DeviceTexts::CleanOperatingSystem(const std::string& text)
{
    // Takes out each number with the spaces before it, wherever it stands: "iOS 17.2 beta" becomes
    // "ios beta".
    static const std::regex versions("\\s*[0-9][0-9.]*");
    return Lower(std::regex_replace(text, versions, ""));
}

std::string DeviceTexts::CleanModel(const std::string& text)
{
    // Anchored to the end, so only the last comma and digits go: "iPhone14,2" becomes "iPhone14".
    // The case is kept.
    static const std::regex build(",[0-9]+$");
    return std::regex_replace(text, build, "");
}

std::string DeviceTexts::PlatformFromOperatingSystem(const std::string& text)
{
    // Cuts from the first white space on: "Mac OS X 10.15" becomes "mac", where
    // CleanOperatingSystem gives "mac os x".
    static const std::regex afterFirstWord("\\s.*$");
    return Lower(std::regex_replace(text, afterFirstWord, ""));
}

void TestGameCenterService::OnEnable()
{
    // The gameplay registry, not the core one that the bare name means in this namespace. If it
    // has no events yet, nothing is subscribed until the component is enabled again.
    if (IGameEvents* events = Game::ServiceRegistry::get_Events())
        events->add_GameReady(GameEvent000Handler::Bind<&TestGameCenterService::Authenticate>(Ref<TestGameCenterService>(this)));
}

void TestGameCenterService::OnDisable()
{
    // Binds the same method and object as OnEnable; the two must change together, or the
    // subscription would outlast the disable.
    if (IGameEvents* events = Game::ServiceRegistry::get_Events())
        events->remove_GameReady(GameEvent000Handler::Bind<&TestGameCenterService::Authenticate>(Ref<TestGameCenterService>(this)));
}

void TestGameCenterService::Authenticate()
{
    ++SignInRequests;
    State = kNotSignedIn;
    // A scripted name replaces the preference for one sign-in only; clearing it sends the next one
    // back to the preference.
    const std::string account = NextSignInAccount.empty() ? Selected() : NextSignInAccount;
    NextSignInAccount.clear();
    TestIdentity = TestAccounts::GetIdentity(account);
    TestName = TestAccounts::GetName(account);
    if (!TestIdentity)
    {
        State = kSignedOut;
        return;
    }
    SignedInProfile = OrvanEngine::New<SocialProfile>();
    SignedInProfile->Id = TestIdentity->PlayerId;
    SignedInProfile->Name = TestName.value_or(std::string());
    // Set before the event, so a listener that asks for the state already sees the player signed
    // in.
    State = kSignedIn;
    RaiseSignedIn(SignedInProfile);
}

void TestGameCenterService::SignOut()
{
    SignedInProfile = nullptr;
    State = kSignedOut;
}

OrvanEngine::Enumerator TestGameCenterService::WaitForSignature()
{
    // Ends on signed out as well as signed in, so the caller still has to ask HasSignature. Before
    // the first Authenticate it keeps waiting.
    while (State == kNotSignedIn)
        co_yield nullptr;
}

void TestGameCenterService::FillDeviceInfo(DeviceInfo& info, bool withoutIdentity)
{
    // When this is skipped, an identity already in the record stays there.
    if (TestIdentity && !withoutIdentity)
        info.Identity = TestIdentity;
    const std::string system = TextOf(OrvanEngine::SystemInfo::get_operatingSystem());
    info.Platform = DeviceTexts::PlatformFromOperatingSystem(system);
    info.OperatingSystem = DeviceTexts::CleanOperatingSystem(system);
    info.Model = DeviceTexts::CleanModel(TextOf(OrvanEngine::SystemInfo::get_deviceModel()));
    info.Source = kSource;
}

void TestGameCenterService::ShowLeaderboards() { Log("Test game service: leaderboards"); }
void TestGameCenterService::ShowAchievements()
{
    ++AchievementsViews;
    Log("Test game service: achievements, view " + std::to_string(AchievementsViews));
}

bool TestGameCenterService::ReportAchievementProgress(const std::string& id, double fraction)
{
    ReportedIds.push_back(id);
    // Negative means not read yet. Once read, the count stops at 0, so the preference is not read
    // again.
    if (AchievementRefusals < 0)
    {
        m_RefusalsFromPreference = true;
        const std::string text = TextOf(OrvanEngine::PlayerPrefs::GetString(kRefusalsPreferenceKey, "0"));
        // Accepts one to five digits, which keeps std::stoi from throwing or overflowing: "3"
        // gives 3, while "-1" and "123456" give 0. The empty check is needed because all_of is
        // true for an empty text.
        AchievementRefusals = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) && !text.empty() && text.size() < 6
                                  ? std::stoi(text)
                                  : 0;
    }
    if (AchievementRefusals > 0)
    {
        --AchievementRefusals;
        // Only a count that came from the preference is written back; one set in code leaves it
        // alone. With "2" stored, the first report saves "1", the second saves "0", and the third
        // is taken.
        if (m_RefusalsFromPreference)
        {
            OrvanEngine::PlayerPrefs::SetString(kRefusalsPreferenceKey, std::to_string(AchievementRefusals));
            OrvanEngine::PlayerPrefs::Save();
        }
        Log("Test game service: achievement " + id + " not taken");
        return false;
    }
    Log("Test game service: achievement " + id + " at " + ToText(fraction));
    return true;
}

bool TestGameCenterService::ReportScore(int64_t score)
{
    Log("Test game service: score " + std::to_string(score));
    return true;
}

void GameCenterService::Awake()
{
    // Empty means no answer yet, false a failure, true a signature received.
    SignatureReady.reset();
    State = kNotSignedIn;
    SignatureData.reset();
    SignedInProfile = nullptr;
}

void GameCenterService::Authenticate() { Log("Game service: signing in"); }

void GameCenterService::OnPlayerAuthenticated(const std::string& playerId, const std::string& alias)
{
    SignedInProfile = OrvanEngine::New<SocialProfile>();
    SignedInProfile->Id = playerId;
    SignedInProfile->Name = alias;
    Log("Game service: signed in as " + playerId);
    State = kSignedIn;
    // Back to pending before the event is raised, so a listener that starts waiting there waits
    // for this player's signature and not on an earlier answer.
    SignatureReady.reset();
    RaiseSignedIn(SignedInProfile);
}

void GameCenterService::OnAuthenticationFailed(const std::string& reason)
{
    Log("Game service: sign-in failed: " + reason);
    State = kSignedOut;
    SignedInProfile = nullptr;
    // False rather than empty, since an empty flag would keep WaitForSignature waiting.
    SignatureReady = false;
}

void GameCenterService::OnSignedOut()
{
    Log("Game service: signed out");
    // A notice that comes while no player is signed in changes nothing.
    if (State != kSignedIn)
        return;
    Log("Game service: the signed-in player left");
    SignatureReady = false;
    SignatureData.reset();
    SignedInProfile = nullptr;
    State = kSignedOut;
}

void GameCenterService::OnSignature(const std::vector<std::pair<std::string, std::string>>& data)
{
    Log("Game service: signature received");
    // All four keys are checked before anything is stored, which lets FillDeviceInfo dereference
    // its lookups without a test.
    for (const char* key : {"publicKeyUrl", "signature", "salt", "timestamp"})
        if (!ValueOf(data, key))
        {
            Log("Game service: the signature lacks a part");
            SignatureReady = false;
            return;
        }
    SignatureData = data;
    SignatureReady = true;
}

void GameCenterService::OnSignatureFailed(const std::string& error)
{
    Log("Game service: no signature");
    // Ends the wait but leaves earlier signature data in place; HasSignature goes by the data, not
    // by this flag.
    SignatureReady = false;
    Log(error);
}

OrvanEngine::Enumerator GameCenterService::WaitForSignature()
{
    // Tests for an answer, not for success: testing the value instead would never end after a
    // failure.
    while (!SignatureReady.has_value())
        co_yield nullptr;
}

void GameCenterService::FillDeviceInfo(DeviceInfo& info, bool withoutIdentity)
{
    if (SignatureData && !withoutIdentity)
    {
        // Filled as a local and assigned last, so a timestamp that fails to parse leaves the
        // record's identity as it was.
        IdentitySignature identity;
        identity.PlayerId = Deref(SignedInProfile).Id;
        identity.AppId = AppSettings::AppIdentifier;
        identity.PublicKeyUrl = *ValueOf(*SignatureData, "publicKeyUrl");
        identity.Signature = *ValueOf(*SignatureData, "signature");
        identity.Salt = *ValueOf(*SignatureData, "salt");
        identity.Timestamp = ParseInt64(*ValueOf(*SignatureData, "timestamp"));
        info.Identity = identity;
    }
    info.Platform = kPlatform;
    info.OperatingSystem = DeviceTexts::CleanOperatingSystem(TextOf(OrvanEngine::SystemInfo::get_operatingSystem()));
    info.Model = DeviceTexts::CleanModel(TextOf(OrvanEngine::SystemInfo::get_deviceModel()));
    info.Source = kSource;
    info.VendorId = TextOf(OrvanEngine::iOS::Device::get_vendorIdentifier());
    // The advertising identifier is read only while tracking is allowed; otherwise it is reset, so
    // a reused record does not carry an old one.
    if (OrvanEngine::iOS::Device::get_advertisingTrackingEnabled())
        info.AdvertisingId = TextOf(OrvanEngine::iOS::Device::get_advertisingIdentifier());
    else
        info.AdvertisingId.reset();
}

bool GameCenterService::ReportAchievementProgress(const std::string& id, double fraction)
{
    if (State != kSignedIn)
        return false;
    // A fraction of 0.25 is kept as 25. A refused report leaves the previous value.
    LastReportedPercent = fraction * 100.0;
    Log("Game service: achievement " + id + " at " + ToText(fraction));
    return true;
}

bool GameCenterService::ReportScore(int64_t)
{
    // The score itself is neither kept nor logged; the answer tells only whether a player is
    // signed in.
    return State == kSignedIn;
}
} // namespace Game::Core
