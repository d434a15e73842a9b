#pragma once
// The platform game service as the game reaches it: sign-in of the local player,
// the identity-verification signature, achievements, scores and their screens,
// and the device information the online code sends. This build signs in through
// the test service: one of two test accounts chosen by a preference.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Base/Text.h"
#include "Game/CoreServices/CoreRecords.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game::Core
{
struct IdentitySignature
{
    std::string PlayerId;
    std::string AppId;
    std::string PublicKeyUrl;
    std::string Salt;
    std::string Signature;
    int64_t Timestamp = 0;
};

struct DeviceInfo
{
    std::optional<IdentitySignature> Identity;
    std::string Platform;
    std::string OperatingSystem;
    std::string Model;
    std::string Source;
    std::string VendorId;
    NullableText AdvertisingId;
};

class IGameCenterService
{
public:
    static constexpr int32_t kNotSignedIn = 0, kSignedOut = 1, kSignedIn = 2;
    virtual ~IGameCenterService() = default;
    virtual void Authenticate() = 0;
    virtual bool get_IsAuthenticated() const = 0;
    virtual int32_t get_State() const = 0;
    virtual OrvanEngine::Ref<SocialProfile> get_SignedInProfile() const = 0;
    virtual bool HasSignature() const = 0;
    virtual OrvanEngine::Enumerator WaitForSignature() = 0;
    virtual void FillDeviceInfo(DeviceInfo& info, bool withoutIdentity) = 0;
    virtual void ShowLeaderboards() = 0;
    virtual void ShowAchievements() = 0;
    virtual bool ReportAchievementProgress(const std::string& id, double fraction) = 0;
    virtual bool ReportScore(int64_t score) = 0;
};

// The two test accounts of the build, chosen by a text preference.
struct TestAccounts
{
    static constexpr const char* kPreferenceKey = "orvan.testAccount";
    static constexpr const char* kFirstName = "tester-a";
    static constexpr const char* kSecondName = "tester-b";
    // The record of the account the preference names; none for any other text.
    static std::optional<IdentitySignature> GetIdentity();
    static NullableText GetName();
    // The same for a named account.
    static std::optional<IdentitySignature> GetIdentity(const std::string& name);
    static NullableText GetName(const std::string& name);
};

// Every operating-system text with its version words removed, lower-cased; the
// model with its build suffix removed. Shared by both services.
struct DeviceTexts
{
    static std::string CleanOperatingSystem(const std::string& text);
    static std::string CleanModel(const std::string& text);
    static std::string PlatformFromOperatingSystem(const std::string& text);
};

class TestGameCenterService : public OrvanEngine::MonoBehaviour, public IGameCenterService
{
public:
    static constexpr const char* kSource = "test-service";

    int32_t State = kNotSignedIn;
    std::optional<IdentitySignature> TestIdentity;
    NullableText TestName;
    OrvanEngine::Ref<SocialProfile> SignedInProfile;

    // Signs in on the gameplay's GameReady while enabled.
    void OnEnable();
    void OnDisable();
    void Authenticate() override;
    void SignOut();
    bool get_IsAuthenticated() const override { return State == kSignedIn; }
    int32_t get_State() const override { return State; }
    OrvanEngine::Ref<SocialProfile> get_SignedInProfile() const override { return SignedInProfile; }
    bool HasSignature() const override { return TestIdentity.has_value(); }
    OrvanEngine::Enumerator WaitForSignature() override;
    void FillDeviceInfo(DeviceInfo& info, bool withoutIdentity) override;
    void ShowLeaderboards() override;
    void ShowAchievements() override;
    bool ReportAchievementProgress(const std::string& id, double fraction) override;
    bool ReportScore(int64_t score) override;

    // Scripted outcome: the next this many achievement reports are refused; -1 reads the count
    // from the preference below at the first report, and each refusal counts the preference down.
    static constexpr const char* kRefusalsPreferenceKey = "orvan.testAchievementRefusals";
    int32_t AchievementRefusals = -1;
    // Every achievement id asked to be reported, refused ones included.
    std::vector<std::string> ReportedIds;
    // Scripted outcome: the account the next sign-in takes in place of the preference's (empty: the preference).
    std::string NextSignInAccount;
    // The record: sign-ins asked for and achievements views shown.
    int32_t SignInRequests = 0;
    int32_t AchievementsViews = 0;

private:
    bool m_RefusalsFromPreference = false;
};
} // namespace Game::Core

namespace Game::Core
{
// The service against the platform's game-service plugin. The plugin is an
// outside package that this build does not have: its calls do nothing, so this
// service never signs in by itself; the plugin's notifications are its entry points.
class GameCenterService : public OrvanEngine::MonoBehaviour, public IGameCenterService
{
public:
    static constexpr const char* kPlatform = "ios";
    static constexpr const char* kSource = "game-center";

    int32_t State = kNotSignedIn;
    std::optional<std::vector<std::pair<std::string, std::string>>> SignatureData;
    OrvanEngine::Ref<SocialProfile> SignedInProfile;
    std::optional<bool> SignatureReady;

    void Awake();
    void Authenticate() override;
    void OnPlayerAuthenticated(const std::string& playerId, const std::string& alias);
    void OnAuthenticationFailed(const std::string& reason);
    void OnSignedOut();
    // A result without all four keys is a failure and keeps the previous signature.
    void OnSignature(const std::vector<std::pair<std::string, std::string>>& data);
    void OnSignatureFailed(const std::string& error);
    bool get_IsAuthenticated() const override { return State == kSignedIn; }
    int32_t get_State() const override { return State; }
    OrvanEngine::Ref<SocialProfile> get_SignedInProfile() const override { return SignedInProfile; }
    bool HasSignature() const override { return SignatureData.has_value(); }
    OrvanEngine::Enumerator WaitForSignature() override;
    // The "timestamp" entry must be a decimal integer (else the format error).
    void FillDeviceInfo(DeviceInfo& info, bool withoutIdentity) override;
    void ShowLeaderboards() override {}
    void ShowAchievements() override {}
    // Refused (false) unless signed in; the percent reported is the fraction times 100.
    bool ReportAchievementProgress(const std::string& id, double fraction) override;
    bool ReportScore(int64_t score) override;
    // What was reported (the plugin's calls), for the device report.
    double LastReportedPercent = 0.0;
};
} // namespace Game::Core
