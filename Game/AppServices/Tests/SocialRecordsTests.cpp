// The friends' game records and pictures: the records answer checked where it enters, the
// records routine (waiting for the account, asking again after a growing back-off and logging
// only the changes, keeping only the profiles that play), the pictures' declared sizes read before decoding, and the picture
// routine through the stand-in connection (each fetched once, shown only on a view that showed
// nothing else meanwhile).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/Messages/ServerMessages.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/PlayerSync.h"
#include "Game/AppServices/Social/SocialProfiles.h"
#include "Game/Config/AppSettings.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Screens/Social/RankingList.h"
#include "Game/Screens/Social/SocialPorts.h"
#include "Game/Shop/PromotionMenus.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SocialTestKit.h"
#include "Game/Tests/ServerTestServices.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MarketingKits.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Time.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/RawImage.h"

namespace Game::test
{
namespace
{
using App::PlayerRecord;
using App::PlayerSync;
using App::SocialProfiles;
using Kit = OrvanEngine::SocialKit;
using OrvanEngine::Ref;

float s_Seconds = 0.0f;
// A plain function, because its address is what the tests hand to ScopedStandIn in place of the
// engine's real-time call.
float Seconds() { return s_Seconds; }

// Gives the encoded bytes of a real picture in one flat colour, PNG unless jpeg is set, so the
// tests decode true files. Tests that need a damaged picture cut or patch a copy of these bytes.
std::vector<uint8_t> Picture(int32_t width, int32_t height, bool jpeg = false)
{
    auto source = OrvanEngine::New<OrvanEngine::Texture2D>(width, height);
    auto colours = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Color>>(width * height);
    for (int32_t i = 0; i < width * height; ++i)
        (*colours)[i] = OrvanEngine::Color(0.9f, 0.4f, 0.7f, 1.0f);
    source->SetPixels(colours);
    source->Apply();
    const auto bytes = jpeg ? source->EncodeToJPG() : source->EncodeToPNG();
    // Only the encoded bytes leave this function, so the texture they came from is destroyed here.
    OrvanEngine::Object::Destroy(source);
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

// Answers by address: a body, or an error for an address it has none for; keeps every request.
struct AddressServer final : ServerTestServices
{
    // Bodies by the full address: the look-up is an exact match, so an address that differs in one
    // character gets the 404.
    std::map<std::string, std::string> answers;
    // The scripted replies to records requests, used from the front: true with a body, or false
    // for a 503, where the text is ignored. One entry serves one request.
    std::deque<std::pair<bool, std::string>> records;
    // The stand-in clock at each records request.
    std::vector<float> recordTimes;
    // A scripted reply wins for an address containing "records"; otherwise the exact address is
    // looked up in the answers, and anything else gets a 404. A records request after the queue
    // has run out therefore fails too, unless an answer is set for its address.
    std::shared_ptr<IWebDownload> Respond(const std::string& url) override
    {
        auto d = std::make_shared<ServerTestDownload>();
        // Stamped before the reply is chosen, so failed requests count as well: seven failures and
        // one success leave eight times.
        if (url.find("records") != std::string::npos)
            recordTimes.push_back(s_Seconds);
        // The check for an empty queue must stay ahead of front(), which is undefined on an empty
        // deque.
        if (url.find("records") != std::string::npos && !records.empty())
        {
            if (records.front().first)
                d->body = records.front().second;
            else
                d->error = std::string("503 Service Unavailable");
            // Popped only after the reply has been copied into the download, since front() refers
            // to the element itself.
            records.pop_front();
        }
        else if (const auto found = answers.find(url); found != answers.end())
            d->body = found->second;
        else
            d->error = std::string("404 Not Found");
        return d;
    }
};

// Puts a scripted server, a fresh event hub, a session and a player sync in the places where the
// code under test looks them up. These places are shared by the whole process, so what SetUp
// installs TearDown has to take out again.
struct SocialRecords : GameWorld
{
    std::shared_ptr<AddressServer> server = std::make_shared<AddressServer>();
    // The server services that were current before this test, kept so that TearDown can put them
    // back.
    std::shared_ptr<IServerServices> before;
    // Counts the records event in one number: a success adds 1, a failure 100. A value of 1
    // therefore means exactly one success and no failure, while a success and a failure would give
    // 101.
    int loaded = 0;

    void SetUp() override
    {
        GameWorld::SetUp();
        // Must be read before the next line replaces it, or TearDown would restore the test's own
        // server.
        before = ServerServices::Current();
        ServerServices::Current() = server;
        App::ServiceRegistry::Events() = std::make_shared<App::AppEventHub>();
        // Subscribed after the new hub is in place; a handler added to the previous hub would not
        // hear this test's events. It captures the fixture, so it must not be called once the
        // fixture is gone.
        App::ServiceRegistry::Events()->FriendRecordsLoaded += Delegate<void(bool)>::Lambda([this](bool ok) { loaded += ok ? 1 : 100; });
        App::Registry::Session() = OrvanEngine::New<OrvanEngine::GameObject>("session")->AddComponent<App::BackendSession>();
        App::Registry::PlayerSync() = OrvanEngine::New<OrvanEngine::GameObject>("sync")->AddComponent<PlayerSync>();
        // The kit is one shared object, so answers set by an earlier test would otherwise still be
        // there.
        Kit::Shared().Reset();
        s_Seconds = 0.0f;
    }
    void TearDown() override
    {
        // The components' game objects are found through the registry, so they are destroyed
        // before ClearAll drops the references. The coroutine host is there only in tests that
        // made one, hence the check for null.
        for (Ref<OrvanEngine::MonoBehaviour> b : {Ref<OrvanEngine::MonoBehaviour>(App::Registry::Session().Get()), Ref<OrvanEngine::MonoBehaviour>(App::Registry::PlayerSync().Get()),
                                                   Ref<OrvanEngine::MonoBehaviour>(App::Registry::Coroutines().Get())})
            if (b)
                OrvanEngine::Object::DestroyImmediate(b->get_gameObject());
        App::Registry::ClearAll();
        App::ServiceRegistry::ClearAll();
        Kit::Shared().Reset();
        ServerServices::Current() = before;
        GameWorld::TearDown();
    }
    // Sets both conditions the records routine waits for, the active account and the synced
    // session. SetUp does not call this, so a test that wants records asked for has to.
    static void Activate(bool active)
    {
        App::Registry::PlayerSync()->Active = active;
        App::Registry::Session()->IsSyncedFlag = active;
    }
    // Signed in as Ada with the friends of the answer, their records settled.
    static void ConnectWithFriends(SocialManager& social, const std::string& friendsAnswer)
    {
        // Both answers are in place before Connect, so the log-in finds them when it asks.
        social.SetGraphAnswer(Kit::kOwnProfilePath, R"({"id": "me", "name": "Ada"})");
        social.SetGraphAnswer(Kit::kFriendsPath, friendsAnswer);
        social.Connect("test", nullptr);
        // Settled before returning, because the callers read the friend profiles straight
        // afterwards. The tests using this leave the account inactive, so no record is asked for
        // and friends without one stay in the list.
        SocialTestKit::Settle();
    }
    // Avatar rows as the screens make them: the avatar image and its picture child, showing nothing yet.
    static std::vector<Ref<AvatarImage>> MakeAvatarViews(size_t count)
    {
        // The result has one view for each index, and the tests rely on that: view i is meant for
        // friend i.
        std::vector<Ref<AvatarImage>> made;
        for (size_t i = 0; i < count; ++i)
        {
            Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Avatar");
            go->AddComponent<OrvanEngine::RectTransform>();
            made.push_back(go->AddComponent<AvatarImage>());
            Ref<OrvanEngine::GameObject> picture = OrvanEngine::New<OrvanEngine::GameObject>("Picture");
            picture->AddComponent<OrvanEngine::RectTransform>();
            // The picture is a separate game object tied to the avatar only by this field; it is
            // not parented to it here, which is why the clean-up destroys the two one by one.
            made.back()->PictureImage = picture->AddComponent<OrvanEngine::UI::RawImage>();
            // Gives the view a known starting state, so that a picture seen later must have come
            // from the request under test.
            made.back()->Show(std::string(), nullptr);
        }
        return made;
    }
    // Takes the downloaded textures from the profiles and the game objects from the views. Call it
    // last, as the assertions still read both.
    static void DestroyPicturesAndViews(const std::vector<Ref<Core::SocialProfile>>& friends, const std::vector<Ref<AvatarImage>>& avatars)
    {
        // A profile whose download failed or was never made holds no picture and is passed over.
        for (const Ref<Core::SocialProfile>& profile : friends)
            if (profile->Picture)
                OrvanEngine::Object::Destroy(profile->Picture);
        for (const Ref<AvatarImage>& avatar : avatars)
        {
            // The picture's object goes first, because it is reached through the avatar that the
            // next line destroys.
            OrvanEngine::Object::DestroyImmediate(avatar->PictureImage->get_gameObject());
            OrvanEngine::Object::DestroyImmediate(avatar->get_gameObject());
        }
    }
    // Writes each profile as "id=record" in the order the profiles are held, so one comparison
    // checks who stayed, which record they got and in what order.
    static std::vector<std::string> Ids(const SocialProfiles& profiles)
    {
        std::vector<std::string> ids;
        for (const auto& [id, profile] : profiles.Profiles)
            ids.push_back(id + "=" + profile->RecordId);
        return ids;
    }
};

// Runs ReadRecords on its own, with no routine or server. Two results must be kept apart: no value
// at all when the answer is not a list, and a list, perhaps empty, when it is. One bad element is
// dropped without losing the good ones around it.
TEST_F(SocialRecords, TheAnswerKeepsUsableRecordsOfAskedIdsOnce)
{
    const std::vector<std::string> asked = {"f1", "f2", "f3"};
    struct Case
    {
        const char* why;
        std::string answer;
        // Whether a list comes back at all. "[]" gives true with nothing kept, "null" gives false.
        bool list;
        std::vector<std::string> kept;
    };
    // An id of 65 characters, which the reader refuses as too long.
    const std::string longId(65, 'a');
    // The numeric ids include 1e308 and 18446744073709551616, which is 2 to the 64th and so one
    // more than an unsigned 64-bit integer holds; a number must be refused as an id whatever its
    // size. In the last case f1 comes first with a number and then with "a1", and "a1" is kept: an
    // id counts as seen only once a record for it was accepted.
    const Case cases[] = {
        {"an object is no list", R"({"socialId": "f1", "id": "a1"})", false, {}},
        {"a number is no list", "7", false, {}},
        {"null is no list", "null", false, {}},
        {"an empty list", "[]", true, {}},
        {"two records in the answer's order", R"([{"socialId": "f2", "id": "a2"}, {"socialId": "f1", "id": "a1"}])", true, {"f2=a2", "f1=a1"}},
        {"a server id that is a number, of any size", R"([{"socialId": "f1", "id": 7}, {"socialId": "f2", "id": 1e308}, {"socialId": "f3", "id": 18446744073709551616}])", true,
         {}},
        {"a social id that is a number", R"([{"socialId": 1, "id": "a1"}])", true, {}},
        {"empty, 65 characters and a control character", R"([{"socialId": "f1", "id": ""}, {"socialId": "f2", "id": ")" + longId + R"("}, {"socialId": "f3", "id": "a\u0001"}])",
         true, {}},
        {"not asked about", R"([{"socialId": "stranger", "id": "a9"}, {"socialId": "f3", "id": "a3"}])", true, {"f3=a3"}},
        {"named twice: the first stays", R"([{"socialId": "f1", "id": "a1"}, {"socialId": "f1", "id": "a-again"}])", true, {"f1=a1"}},
        {"elements that are no object", R"([7, "f1", null, [], {"socialId": "f2", "id": "a2"}])", true, {"f2=a2"}},
        {"a refused record does not use up its id", R"([{"socialId": "f1", "id": 5}, {"socialId": "f1", "id": "a1"}])", true, {"f1=a1"}},
    };
    for (const Case& c : cases)
    {
        // The asked ids are handed in as a filter: "stranger" has a well-formed record and is
        // still left out.
        const std::optional<std::vector<PlayerRecord>> records = PlayerSync::ReadRecords(JsonRead<JsonValue>(c.answer), asked);
        ASSERT_EQ(records.has_value(), c.list) << c.why;
        std::vector<std::string> kept;
        // Without a list this walks a temporary empty vector, which the range-for keeps alive, so
        // a refused answer is compared as nothing kept.
        for (const PlayerRecord& r : records ? *records : std::vector<PlayerRecord>())
            kept.push_back(r.SocialId + "=" + r.Id);
        EXPECT_EQ(kept, c.kept) << c.why;
    }
}

// The routine asks nothing before the account is active and the session synced; a failed ask is made
// again 5 s later; the answer keeps only the profiles with a record (the own one too when answered)
// and raises the records event once.
TEST_F(SocialRecords, TheRoutineWaitsForTheAccountBacksOffAfterFailuresAndKeepsOnlyThoseWhoPlay)
{
    // From here to the end of the test the engine's real time is s_Seconds, so the back-off
    // advances only as fast as the loop below moves it.
    const OrvanEngine::scripttest::ScopedStandIn clock("OrvanEngine.Time::get_realtimeSinceStartup", &Seconds);
    Kit::GraphResult own, friends;
    own.raw = R"({"id": "me", "name": "Ada"})";
    friends.raw = R"({"data": [{"id": "f1", "name": "Ann"}, {"id": "f2", "name": "Bo"}, {"id": "f3", "name": "Cy"}]})";
    Kit::Shared().SetGraphAnswer(Kit::kOwnProfilePath, own);
    Kit::Shared().SetGraphAnswer(Kit::kFriendsPath, friends);
    auto profiles = std::make_shared<SocialProfiles>();
    // Four profiles come out of the two answers: the own one and three friends. The request body
    // and the "of 4" in the log below both count the own one.
    ASSERT_TRUE(profiles->Load(Kit::Shared()));
    // Enough failures for the waits to reach the ceiling and stay there.
    constexpr size_t kFailures = 7;
    for (size_t i = 0; i < kFailures; ++i)
        server->records.push_back({false, ""});
    // The order differs from the order asked (f3, me, f1) and f2 is missing, so the result shows
    // both whose order is kept and who is dropped.
    server->records.push_back({true, R"([{"socialId": "f3", "id": "a3"}, {"socialId": "me", "id": "a0"}, {"socialId": "f1", "id": "a1"}])"});
    ScriptLogCapture log;
    OrvanEngine::Enumerator routine = SocialProfiles::CreateRecordsRoutine(profiles);
    // Each step must report that the routine is still running: it is waiting, and has not given up
    // for want of an account.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(routine->MoveNext());
    EXPECT_TRUE(server->requests.empty()) << "nothing is asked before the account is active";
    Activate(true);
    // A 1/64 s frame: exact in a float, and fine enough for a gap to be read to within a few frames.
    constexpr float kFrame = 1.0f / 64.0f;
    int steps = 0;
    while (steps < 100000 && routine->MoveNext())
    {
        ++steps;
        // The clock moves after the step, so whatever happens within one step sees one and the
        // same time.
        s_Seconds += kFrame;
    }
    // Fatal on a mismatch, because the checks below index the times up to kFailures.
    ASSERT_EQ(server->recordTimes.size(), kFailures + 1);
    EXPECT_NE(server->requests[0].find("records"), std::string::npos) << server->requests[0];
    // Both sides are parsed and written again, so spacing does not matter but the order of the ids
    // does: the own id first, then the friends as the kit listed them.
    EXPECT_EQ(JsonWrite(JsonRead<JsonValue>(server->bodies[0])), JsonWrite(JsonRead<JsonValue>(std::string(R"({"mode": 1, "ids": ["me", "f1", "f2", "f3"]})"))));
    for (size_t i = 1; i < server->bodies.size(); ++i)
        EXPECT_EQ(server->bodies[i], server->bodies[0]) << "asked again for the same profiles";
    std::vector<float> expected;
    // Builds the waits from the session's own constants: the base first, then each wait times the
    // factor, cut at the ceiling. Changing the factor changes this list with it; the three checks
    // below pin the start and the end.
    for (float wait = App::BackendSession::kBackoffBase; expected.size() < kFailures; wait = std::min(App::BackendSession::kBackoffCeiling, wait * App::BackendSession::kBackoffFactor))
        expected.push_back(wait);
    // The first wait is pinned to 2 s, and the sixth and seventh must both be the ceiling. That
    // proves seven failures are enough to reach it and to see it held, so kFailures must grow if
    // the back-off is made slower.
    EXPECT_FLOAT_EQ(expected.front(), 2.0f);
    EXPECT_FLOAT_EQ(expected[kFailures - 2], App::BackendSession::kBackoffCeiling);
    EXPECT_FLOAT_EQ(expected[kFailures - 1], App::BackendSession::kBackoffCeiling);
    for (size_t i = 0; i < kFailures; ++i)
    {
        // The time between two requests, so it holds the wait and the few frames the failed call
        // itself took. Four frames, 0.0625 s, are allowed for the latter.
        const float gap = server->recordTimes[i + 1] - server->recordTimes[i];
        EXPECT_GE(gap, expected[i]) << "wait " << i;
        EXPECT_LE(gap, expected[i] + 4 * kFrame) << "wait " << i << ": the wait and the call's own frames, nothing more";
    }
    // The seven failures raise no event: had one been raised with false, the count would be at
    // least 100.
    EXPECT_EQ(loaded, 1);
    // The profiles now stand in the answer's order, with f3 first and the own one second, no
    // longer in the order they were loaded.
    EXPECT_EQ(Ids(*profiles), (std::vector<std::string>{"f3=a3", "me=a0", "f1=a1"})) << "Bo has no record and leaves";
    ASSERT_TRUE(profiles->FindProfileByRecordId("a1"));
    EXPECT_EQ(profiles->FindProfileByRecordId("a1")->Name, "Ann");
    // An empty record id must match nobody, and neither must one that was not in the answer.
    EXPECT_FALSE(profiles->FindProfileByRecordId(""));
    EXPECT_FALSE(profiles->FindProfileByRecordId("a2"));
    // One line for each change: the first failure, and the answer after the failures.
    EXPECT_EQ(MessagesWith(log, "Player sync: fetching the records of 4 profiles").size(), 1u);
    // Seven failed calls leave a single line here, so a long outage does not fill the log.
    EXPECT_EQ(MessagesWith(log, "Player sync: the records fetch failed: 503").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Social: the records did not come; asked again after a growing wait of up to 30 s").size(), 1u);
    // Seven failures and the call that succeeded make eight tries.
    EXPECT_EQ(MessagesWith(log, "Social: the records came after 8 tries").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Social: 3 of 4 profiles have a game record").size(), 1u);

    // Profiles gone while it waits: the routine ends without asking.
    Activate(false);
    server->requests.clear();
    // The routine is given an empty weak pointer, so it finds no profiles at its first step and
    // ends there. It holds nothing alive by itself: dropping the profiles is enough to end it.
    OrvanEngine::Enumerator orphan = SocialProfiles::CreateRecordsRoutine(std::weak_ptr<SocialProfiles>());
    EXPECT_FALSE(orphan->MoveNext());
    EXPECT_TRUE(server->requests.empty());
}

// Two things are checked for the same bytes: what size the header declares, and whether the
// picture is then read. Keeping them apart shows that the oversized header is understood and
// refused for its size, not for being unreadable.
TEST_F(SocialRecords, APicturesDeclaredSizeIsReadBeforeItIsDecoded)
{
    const std::vector<uint8_t> png = Picture(64, 48), jpeg = Picture(64, 48, true);
    // The same PNG with its header claiming 100 000 pixels each way (a few bytes that would unpack to 40 GB).
    std::vector<uint8_t> bomb = png;
    // In a PNG the width is at byte 16 and the height at byte 20, each four bytes with the highest
    // first. 00 01 86 A0 is 65536 + 34464 = 100000. The rest of the file stays as it was.
    for (size_t at : {16u, 20u})
    {
        bomb[at] = 0;
        bomb[at + 1] = 0x01;
        bomb[at + 2] = 0x86;
        bomb[at + 3] = 0xA0;
    }
    // Twenty bytes keep the width whole but end just before the height, so a reader that checked
    // only for the width would run past the end.
    std::vector<uint8_t> cut(png.begin(), png.begin() + 20);
    std::vector<uint8_t> jpegCut(jpeg.begin(), jpeg.begin() + 4);
    struct Case
    {
        const char* why;
        const std::vector<uint8_t>* bytes;
        // What the header declares, even when the picture is then refused; no value when the bytes
        // do not yield a size.
        std::optional<std::pair<int32_t, int32_t>> size;
        bool read;
    };
    const std::vector<uint8_t> empty, text = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
    // One byte over the bound, the smallest length that must be refused. The zeros carry no
    // picture signature, so no declared size is expected either.
    const std::vector<uint8_t> large(SocialProfiles::kMaxPictureBytes + 1, 0);
    const Case cases[] = {
        {"a PNG", &png, std::make_pair(64, 48), true},
        {"a JPEG", &jpeg, std::make_pair(64, 48), true},
        {"a PNG that claims 100 000 x 100 000", &bomb, std::make_pair(100000, 100000), false},
        {"a PNG cut in its header", &cut, std::nullopt, false},
        {"a JPEG cut before its frame", &jpegCut, std::nullopt, false},
        {"no bytes", &empty, std::nullopt, false},
        {"another format", &text, std::nullopt, false},
        {"over 1 MB", &large, std::nullopt, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SocialProfiles::DeclaredSize(*c.bytes), c.size) << c.why;
        // A new capture for each case, so the single warning counted below belongs to this picture
        // alone.
        ScriptLogCapture log;
        const Ref<OrvanEngine::Texture2D> texture = SocialProfiles::ReadPicture(*c.bytes);
        EXPECT_EQ(static_cast<bool>(texture), c.read) << c.why;
        if (texture)
        {
            // Both readable pictures are 64 wide, which shows the real image was decoded and not a
            // placeholder of another size.
            EXPECT_EQ(texture->get_width(), 64) << c.why;
            OrvanEngine::Object::Destroy(texture);
        }
        else
            EXPECT_EQ(MessagesWith(log, "picture").size(), 1u) << c.why << ": one warning";
    }
}

// Server-message banners and promotion pictures go through the same bounded reader: a real picture one
// pixel wider than their bound is never decoded, nor one whose header claims 100 000 pixels each way.
TEST_F(SocialRecords, BannersAndPromotionPicturesAreReadWithinTheirBounds)
{
    // The bound is tested on the width alone; a height of 2 keeps even the widest picture quick to
    // encode.
    const std::vector<uint8_t> fits = Picture(App::ServerMessageItem::kMaxBannerSide, 2), wide = Picture(App::ServerMessageItem::kMaxBannerSide + 1, 2);
    std::vector<uint8_t> bomb = Picture(8, 8);
    for (size_t at : {16u, 20u})
    {
        bomb[at] = 0;
        bomb[at + 1] = 0x01;
        bomb[at + 2] = 0x86;
        bomb[at + 3] = 0xA0;
    }
    const std::vector<uint8_t> large(App::ServerMessageItem::kMaxBannerBytes + 1, 0);
    // One table serves both readers only while their bounds are equal. If one of them changes,
    // this stops the build, and the cases then have to be split.
    static_assert(App::ServerMessageItem::kMaxBannerSide == Game::PromotionMenuBase::kMaxPictureSide);
    static_assert(App::ServerMessageItem::kMaxBannerBytes == Game::PromotionMenuBase::kMaxPictureBytes);
    struct Case
    {
        const char* why;
        const std::vector<uint8_t>* bytes;
        bool read;
    };
    const Case cases[] = {
        {"a picture at the bound", &fits, true},
        {"one pixel over the bound", &wide, false},
        {"a header claiming 100 000 x 100 000", &bomb, false},
        {"over the byte bound", &large, false},
    };
    // A strong device keeps the promotion picture at its served size; put back for the next case.
    struct TierGuard
    {
        // Saved when the guard is made, so the guard must stand before the override below. Its
        // destructor puts the value back even when the test is left early.
        int32_t saved = AppSettings::TierOverride;
        ~TierGuard() { AppSettings::TierOverride = saved; }
    } guard;
    AppSettings::TierOverride = 3;
    using Reader = Ref<OrvanEngine::Texture2D> (*)(const std::vector<uint8_t>&, const std::string&);
    // Both readers are static functions with the same signature, so one loop can run each case
    // through each of them.
    const std::pair<const char*, Reader> readers[] = {{"banner", &App::ServerMessageItem::LoadPicture},
                                                      {"promotion", &Game::PromotionMenuBase::LoadPicture}};
    for (const auto& [name, read] : readers)
        for (const Case& c : cases)
        {
            // The name given to the reader, "item-1", has to appear in the warning, so the log
            // tells which item lost its picture.
            ScriptLogCapture log;
            const Ref<OrvanEngine::Texture2D> texture = read(*c.bytes, "item-1");
            EXPECT_EQ(static_cast<bool>(texture), c.read) << name << ": " << c.why;
            if (texture)
            {
                // Only the picture exactly at the bound gets this far, and its width must be
                // unchanged: the reader may not scale it down.
                EXPECT_EQ(texture->get_width(), App::ServerMessageItem::kMaxBannerSide) << name;
                OrvanEngine::Object::Destroy(texture);
            }
            else
                EXPECT_EQ(MessagesWith(log, "item-1 is not shown: a picture").size(), 1u) << name << ": " << c.why;
        }
}

// Through the connection, as the screens ask: each friend's picture is fetched once (a failed one asked
// again next time), a silhouette or an address refused earlier is never asked; a picture that comes
// after its view was shown something else (a pooled row reused) leaves that view alone.
TEST_F(SocialRecords, TheConnectionFetchesEachPictureOnceAndShowsItOnlyWhereNothingElseWasShown)
{
    // SetUp makes no coroutine host, so a test that runs routines across frames has to add one;
    // TearDown destroys it.
    App::Registry::Coroutines() = OrvanEngine::New<OrvanEngine::GameObject>("host")->AddComponent<Core::CoroutineRunnerComponent>();
    const std::vector<uint8_t> png = Picture(64, 64);
    // Built from the two iterators and not from a C string, since a PNG contains zero bytes that
    // would end the text early.
    server->answers["https://img.example/ann.png"] = std::string(png.begin(), png.end());
    server->answers["https://img.example/cy.png"] = server->answers["https://img.example/ann.png"];
    const std::shared_ptr<SocialManager> manager = SocialTestKit::Make();
    SocialManager& social = *manager;
    // Each friend is one case: Ann's picture comes, Bo's address has no answer and gives a 404,
    // Cy's comes but her row is reused, Di has only a silhouette, and Ed's address is not a web
    // address.
    ConnectWithFriends(social, R"({"data": [{"id": "f1", "name": "Ann", "picture": {"data": {"url": "https://img.example/ann.png"}}},
        {"id": "f2", "name": "Bo", "picture": {"data": {"url": "https://img.example/gone.png"}}},
        {"id": "f3", "name": "Cy", "picture": {"data": {"url": "https://img.example/cy.png"}}},
        {"id": "f4", "name": "Di", "picture": {"data": {"is_silhouette": true, "url": "https://img.example/di.png"}}},
        {"id": "f5", "name": "Ed", "picture": {"data": {"url": "file:///etc/passwd"}}}]})");
    // These are references to the profiles themselves, so the pictures stored by the routine can
    // be read through this list later.
    const std::vector<Ref<Core::SocialProfile>> friends = social.GetFriendProfiles();
    ASSERT_EQ(friends.size(), 5u);
    const std::vector<Ref<AvatarImage>> avatars = MakeAvatarViews(friends.size());
    social.ShowAvatars(avatars, friends);
    // Cy's row is reused for another entry before her picture comes.
    avatars[2]->Show("avatar.other", nullptr);
    // The downloads take several frames, and ten are enough for the three that are expected here.
    for (int i = 0; i < 10; ++i)
        Frame();
    // In the order of the friends, and compared as a whole list: a second fetch of one picture, or
    // a request for Di or Ed, would fail it as surely as a missing one.
    const std::vector<std::string> first = {"GET https://img.example/ann.png", "GET https://img.example/gone.png", "GET https://img.example/cy.png"};
    EXPECT_EQ(server->requests, first);
    EXPECT_TRUE(avatars[0]->get_ShowsPicture());
    EXPECT_FALSE(avatars[1]->get_ShowsPicture()) << "a failed download leaves the view as it was";
    EXPECT_FALSE(avatars[2]->get_ShowsPicture()) << "the reused row keeps what it shows now";
    EXPECT_EQ(avatars[2]->get_SpriteName(), "avatar.other");
    EXPECT_TRUE(friends[2]->Picture) << "the picture is kept with its profile all the same";
    EXPECT_FALSE(avatars[3]->get_ShowsPicture());
    // Asked again: what came is shown at once, only the failed one is asked for again.
    server->requests.clear();
    // Row 2 is asked for Cy again, so this time her picture may replace the other entry. It comes
    // from her profile, where the first round kept it.
    social.ShowAvatars(avatars, friends);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(server->requests, std::vector<std::string>{"GET https://img.example/gone.png"});
    EXPECT_TRUE(avatars[2]->get_ShowsPicture());
    DestroyPicturesAndViews(friends, avatars);
}

// A log-in reached while the account is active waits for the friends' records, so its result keeps only
// those who play; not past a bound (the records keep being asked and tell the rankings later), and not at
// all while the server cannot be asked, so an offline connect window still closes at once.
TEST_F(SocialRecords, TheLogInWaitsForTheFriendsRecordsOnlyWhileTheServerAnswersAndNotForLong)
{
    const OrvanEngine::scripttest::ScopedStandIn clock("OrvanEngine.Time::get_realtimeSinceStartup", &Seconds);
    App::Registry::Coroutines() = OrvanEngine::New<OrvanEngine::GameObject>("host")->AddComponent<Core::CoroutineRunnerComponent>();
    // One way the log-in can end: how many friends it reports, within what span of time, and the
    // log line that explains it, or null when no line is looked for.
    struct Case
    {
        const char* name;
        bool active;
        bool answers;
        // Read inside the callback. It leaves out the own profile: in the first case two of three
        // profiles have a record, but just one of them, Ann, is a friend.
        size_t friendsAtResult;
        float minSeconds, maxSeconds;
        const char* line;
    };
    constexpr float kFrame = 1.0f / 64.0f;
    // Without records both friends stay, so the second and third cases expect 2. They differ in
    // time: a server that fails holds the log-in for the full kRecordsHoldSeconds, while an
    // inactive account does not hold it at all.
    const Case cases[] = {
        {"the server answers", true, true, 1, 0.0f, 0.5f, "Social: 2 of 3 profiles have a game record"},
        {"the server fails", true, false, 2, SocialManager::kRecordsHoldSeconds, SocialManager::kRecordsHoldSeconds + 4 * kFrame,
         "Social: the friends' records did not come within 5 s; the log-in ends without them"},
        {"no account active", false, true, 2, 0.0f, 0.5f, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the three cases, so what one leaves in the kit, the reply queue and
        // the times is cleared by hand before the next.
        Kit::Shared().Reset();
        server->records.clear();
        server->recordTimes.clear();
        if (c.answers)
            server->records.push_back({true, R"([{"socialId": "f1", "id": "a1"}, {"socialId": "me", "id": "a0"}])"});
        else
            for (int i = 0; i < 50; ++i)
                server->records.push_back({false, ""});
        Activate(c.active);
        ScriptLogCapture log;
        const std::shared_ptr<SocialManager> manager = SocialTestKit::Make();
        manager->SetGraphAnswer(Kit::kOwnProfilePath, R"({"id": "me", "name": "Ada"})");
        manager->SetGraphAnswer(Kit::kFriendsPath, R"({"data": [{"id": "f1", "name": "Ann"}, {"id": "f2", "name": "Bo"}]})");
        // Stays without a value until the callback runs, which tells "not answered yet" from
        // "answered with false" and ends the frame loop.
        std::optional<bool> connected;
        size_t friendsAtResult = 0;
        // The clock is not put back between cases, so the time to the answer is measured from
        // here.
        const float start = s_Seconds;
        float answeredAt = -1.0f;
        // Takes the count at the very moment of the answer, because records arriving later could
        // still shorten the list. It captures locals of this pass by reference, so it must not be
        // called after the pass ends.
        manager->Connect("test", [&](bool ok) {
            connected = ok;
            friendsAtResult = manager->GetFriendProfiles().size();
            answeredAt = s_Seconds - start;
        });
        for (int i = 0; i < 64 * 20 && !connected; ++i)
        {
            Frame();
            s_Seconds += kFrame;
        }
        ASSERT_EQ(connected, std::optional<bool>(true));
        EXPECT_EQ(friendsAtResult, c.friendsAtResult);
        // The lower bound matters for the failing server: an answer before the hold has run out
        // would mean the log-in gave up on the records too soon.
        EXPECT_GE(answeredAt, c.minSeconds);
        EXPECT_LE(answeredAt, c.maxSeconds);
        if (c.line)
        {
            EXPECT_EQ(MessagesWith(log, c.line).size(), 1u) << ::testing::PrintToString(log.Messages());
        }
        EXPECT_EQ(MessagesWith(log, "the own profile is ready; friends kept: " + std::to_string(c.friendsAtResult)).size(), 1u);
        if (!c.active)
        {
            EXPECT_TRUE(server->recordTimes.empty()) << "nothing is asked of a server that cannot answer";
        }
        // After the failing case the records are still being asked for. Stopped here, that work
        // cannot take the next case's replies or add to its times.
        App::Registry::Coroutines()->StopRunning();
    }
}

// Two screens asking in one frame (the friends preview over a ranking list): the second request waits
// for the first instead of stopping it, and a picture both ask for is fetched once.
TEST_F(SocialRecords, APictureRequestWaitsForTheOneBeforeInsteadOfStoppingIt)
{
    App::Registry::Coroutines() = OrvanEngine::New<OrvanEngine::GameObject>("host")->AddComponent<Core::CoroutineRunnerComponent>();
    const std::vector<uint8_t> png = Picture(64, 64);
    // All three pictures can be served, so a row left without one can only mean a request that was
    // stopped or lost.
    for (const char* name : {"ann", "bo", "cy"})
        server->answers[std::string("https://img.example/") + name + ".png"] = std::string(png.begin(), png.end());
    const std::shared_ptr<SocialManager> manager = SocialTestKit::Make();
    SocialManager& social = *manager;
    ConnectWithFriends(social, R"({"data": [{"id": "f1", "name": "Ann", "picture": {"data": {"url": "https://img.example/ann.png"}}},
        {"id": "f2", "name": "Bo", "picture": {"data": {"url": "https://img.example/bo.png"}}},
        {"id": "f3", "name": "Cy", "picture": {"data": {"url": "https://img.example/cy.png"}}}]})");
    const std::vector<Ref<Core::SocialProfile>> friends = social.GetFriendProfiles();
    ASSERT_EQ(friends.size(), 3u);
    std::vector<Ref<AvatarImage>> avatars;
    // Gives back one screen's views and also remembers them in avatars, so that a single call at
    // the end destroys those of both screens.
    const auto views = [&](size_t count) {
        const std::vector<Ref<AvatarImage>> made = MakeAvatarViews(count);
        avatars.insert(avatars.end(), made.begin(), made.end());
        return made;
    };
    const std::vector<Ref<AvatarImage>> below = views(3), above = views(2);
    // No frame runs between the two requests, so the second one arrives while the first is still
    // under way.
    social.ShowAvatars(below, friends);
    // The upper screen asks for Cy and then Ann, the reverse of the lower one. The fetch order
    // checked below is ann, bo, cy, so the first request ran to its end and the second took its
    // pictures from the profiles.
    social.ShowAvatars(above, std::vector<Ref<Core::SocialProfile>>{friends[2], friends[0]});
    // Twice the frames of the test before, as the second request starts its work only after the
    // first is done.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(server->requests, (std::vector<std::string>{"GET https://img.example/ann.png", "GET https://img.example/bo.png", "GET https://img.example/cy.png"}));
    for (size_t i = 0; i < below.size(); ++i)
        EXPECT_TRUE(below[i]->get_ShowsPicture()) << "the screen below keeps its downloads: row " << i;
    for (size_t i = 0; i < above.size(); ++i)
        EXPECT_TRUE(above[i]->get_ShowsPicture()) << "row " << i << " above";
    DestroyPicturesAndViews(friends, avatars);
}

// A reload drops the old profiles' downloaded pictures (a friend who left, one whose address moved, one
// loaded afresh) and, when a load fails, everyone's: nothing else destroys them.
TEST_F(SocialRecords, DownloadedPicturesAreDestroyedWithTheirProfiles)
{
    App::Registry::Coroutines() = OrvanEngine::New<OrvanEngine::GameObject>("host")->AddComponent<Core::CoroutineRunnerComponent>();
    const std::vector<uint8_t> png = Picture(16, 16);
    // The address Cy moves to later is served from the start, so her new picture can be fetched
    // after the reload.
    for (const char* address : {"https://img.example/ann.png", "https://img.example/bo.png", "https://img.example/cy.png", "https://img.example/cy2.png"})
        server->answers[address] = std::string(png.begin(), png.end());
    const std::shared_ptr<SocialManager> manager = SocialTestKit::Make();
    SocialManager& social = *manager;
    // Builds the friends answer from parts, so that one call can move Cy's address and drop Bo:
    // ("cy2.png", false) gives Ann and Cy, with Cy at the new address.
    const auto friendsAnswer = [](const char* cyPicture, bool withBo) {
        return std::string(R"({"data": [{"id": "f1", "name": "Ann", "picture": {"data": {"url": "https://img.example/ann.png"}}})") +
               (withBo ? R"(, {"id": "f2", "name": "Bo", "picture": {"data": {"url": "https://img.example/bo.png"}}})" : "") +
               R"(, {"id": "f3", "name": "Cy", "picture": {"data": {"url": "https://img.example/)" + cyPicture + R"("}}}]})";
    };
    ConnectWithFriends(social, friendsAnswer("cy.png", true));
    // Fetches the pictures of whoever is a friend at the time and returns those profiles. It has
    // to ask for the list anew on each call, since a reload replaces the profile objects.
    const auto fetchAll = [&] {
        const std::vector<Ref<Core::SocialProfile>> friends = social.GetFriendProfiles();
        // No callback is given: the pictures are stored with the profiles and shown nowhere, so no
        // view takes part in this test.
        App::Registry::Coroutines()->RunCoroutine(SocialProfiles::CreatePictureRoutine(friends, nullptr));
        for (int i = 0; i < 10; ++i)
            Frame();
        return friends;
    };
    const std::vector<Ref<Core::SocialProfile>> first = fetchAll();
    ASSERT_EQ(first.size(), 3u);
    // References to the textures themselves, held apart from the profiles. Once a texture is
    // destroyed its reference tests false, and that is how the checks below see it.
    const Ref<OrvanEngine::Texture2D> ann = first[0]->Picture, bo = first[1]->Picture, cy = first[2]->Picture;
    // Without this the later checks for destroyed pictures would also pass if the pictures had
    // never come.
    ASSERT_TRUE(ann && bo && cy);
    // Bo leaves and Cy's address moves.
    server->requests.clear();
    // The new answer followed by Settle is enough for a reload; no second Connect is needed.
    social.SetGraphAnswer(Kit::kFriendsPath, friendsAnswer("cy2.png", false));
    SocialTestKit::Settle();
    const std::vector<Ref<Core::SocialProfile>> second = fetchAll();
    ASSERT_EQ(second.size(), 2u);
    // Ann is still a friend at the same address, but her profile was loaded afresh, so the old
    // texture goes and ann2 below is a new one.
    EXPECT_FALSE(ann) << "the dropped profile's picture is destroyed";
    EXPECT_FALSE(bo) << "a friend who left has his picture destroyed";
    EXPECT_FALSE(cy) << "a moved address's old picture is destroyed";
    // With Bo gone Cy has moved from index 2 to index 1.
    const Ref<OrvanEngine::Texture2D> cy2 = second[1]->Picture;
    const Ref<OrvanEngine::Texture2D> ann2 = second[0]->Picture;
    ASSERT_TRUE(cy2 && ann2);
    // An answer that does not load keeps no friends, and none of their pictures.
    social.SetGraphAnswer(Kit::kFriendsPath, "not json");
    SocialTestKit::Settle();
    EXPECT_FALSE(ann2);
    EXPECT_FALSE(cy2);
}

// A picture the kit holds for a profile (its fixture's file) comes before the profile's address and goes
// through the same bounded read: a header that lies about its bytes gives no picture, and nothing is downloaded.
TEST_F(SocialRecords, TheKitsOwnPictureComesBeforeTheAddressAndIsReadWithinTheSameBounds)
{
    App::Registry::Coroutines() = OrvanEngine::New<OrvanEngine::GameObject>("host")->AddComponent<Core::CoroutineRunnerComponent>();
    const std::vector<uint8_t> png = Picture(64, 64);
    // The first 40 bytes hold the whole PNG header, which takes 33, but not the pixel data. The
    // declared 64 x 64 is within bounds, so the refusal has to come from the decoding.
    std::vector<uint8_t> lying = png;
    lying.resize(40);
    // The test's name is part of the folder, so tests sharing the temporary directory do not touch
    // each other's files.
    const std::string folder = ::testing::TempDir() + "social-pictures-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::create_directories(folder);
    // The stream is a temporary that ends with this statement, which writes out and closes the
    // file before the kit reads it.
    std::ofstream(folder + "ann.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::ofstream(folder + "bo.png", std::ios::binary).write(reinterpret_cast<const char*>(lying.data()), static_cast<std::streamsize>(lying.size()));
    // The fixture's text is passed directly and social.json is never written; its path serves to
    // find the pictures beside it. No value returned means that the fixture loaded.
    ASSERT_EQ(Kit::Shared().LoadFixtureText(R"({"pictures": {"f1": "ann.png", "f2": "bo.png"}})", folder + "social.json"), std::nullopt);
    // The folder can go already: Ann's picture still arrives below, so the kit took the files in
    // while loading the fixture.
    std::filesystem::remove_all(folder);
    std::vector<Ref<Core::SocialProfile>> profiles;
    for (const char* id : {"f1", "f2"})
    {
        profiles.push_back(OrvanEngine::New<Core::SocialProfile>());
        profiles.back()->Id = id;
        // Each profile also has a web address, so that falling back to a download, even for the
        // broken picture, would show up as a request.
        profiles.back()->PictureUrl = std::string("https://img.example/") + id + ".png";
    }
    std::vector<size_t> shown;
    ScriptLogCapture log;
    // The callback gets the index of the profile in the given list and is called only for a
    // picture that was read, so index 1 never appears.
    App::Registry::Coroutines()->RunCoroutine(SocialProfiles::CreatePictureRoutine(profiles, [&](size_t i, const Ref<OrvanEngine::Texture2D>&) { shown.push_back(i); }));
    EXPECT_TRUE(shown.empty()) << "the kit answers between frames";
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_TRUE(server->requests.empty()) << "nothing is downloaded for a profile the kit has a picture of";
    EXPECT_EQ(shown, std::vector<size_t>{0});
    ASSERT_TRUE(profiles[0]->Picture);
    EXPECT_EQ(profiles[0]->Picture->get_width(), 64);
    EXPECT_FALSE(profiles[1]->Picture);
    // The broken file counts as a failure in the summary, though nothing was downloaded: the line
    // covers the kit's pictures too.
    EXPECT_EQ(MessagesWith(log, "Social: 1 pictures fetched, 1 failed").size(), 1u);
    OrvanEngine::Object::Destroy(profiles[0]->Picture);
}
} // namespace
} // namespace Game::test
