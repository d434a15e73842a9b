/*
 * Feeds raw bytes to the parsers behind the online services and checks properties that hold for
 * any input: sizes stay within bounds, and for the two file formats what was read survives being
 * written and read again. Input that a parser rejects is an ordinary outcome; a broken property
 * ends in an exception from Fail. The functions share no state and can run in any order.
 */
#include "Game/Online/OnlineFuzzTargets.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Online/AnalyticsTracker.h"
#include "Game/Online/NotificationManager.h"
#include "Game/Online/RewardedVideoService.h"
#include "Game/Online/StartParams.h"
#include "Game/Online/StoredNotification.h"

namespace Game::Online::Fuzz
{
namespace online_ops_fuzz_detail
{
// Throws std::logic_error, itself a std::exception, so a check has to stay outside any try block
// that swallows parse errors, as QueueFile does.
[[noreturn]] void Fail(const char* what) { throw std::logic_error(what); }
} // namespace online_ops_fuzz_detail

void QueueFile(const uint8_t* data, size_t size)
{
    AnalyticsQueueState state;
    try
    {
        state = AnalyticsTracker::ReadQueueState(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    catch (const std::exception&)
    {
        // Text that is no queue may be refused by throwing; only text that was accepted goes on to
        // the checks.
        return;
    }
    // The minutes test is written as a negated comparison so that NaN, which fails every
    // comparison, is caught along with negative values.
    if (state.Events.size() > AnalyticsTracker::kCapacity || state.DroppedCount < 0 || !(state.PendingMinutes >= 0))
        online_ops_fuzz_detail::Fail("a read queue beyond its bounds");
    // This read is outside the try on purpose: text written from an accepted state must read back,
    // so an exception here counts as a failure.
    const AnalyticsQueueState again = AnalyticsTracker::ReadQueueState(JsonWrite(state));
    if (again.Events.size() != state.Events.size())
        online_ops_fuzz_detail::Fail("a written queue reads back otherwise");
}

void ParkedRecords(const uint8_t* data, size_t size)
{
    std::string error;
    const std::vector<StoredNotification> records = StoredNotificationFile::Decode(data, size, &error);
    // A record takes at least 19 bytes.
    if (records.size() > size / 19 + 1)
        online_ops_fuzz_detail::Fail("more records than bytes");
    // The first decode may stop with an error and still return records; whatever it returned must
    // encode to bytes that decode equal and without an error.
    const std::vector<uint8_t> bytes = StoredNotificationFile::Encode(records);
    std::string again;
    if (StoredNotificationFile::Decode(bytes.data(), bytes.size(), &again) != records || !again.empty())
        online_ops_fuzz_detail::Fail("encoded records decode otherwise");
}

void StartLink(const uint8_t* data, size_t size)
{
    const std::string link(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> parts = StartParams::Parse(link);
    size_t total = 0;
    for (const std::string& p : parts)
        total += p.size() + 1;
    // Each part is counted with one separator, and the last needs none, hence the extra one. Two
    // one-letter parts count as 4, which a link of 3 bytes just allows.
    if (total > size + 1)
        online_ops_fuzz_detail::Fail("parameters longer than the link");
    StartParams::Join(parts);
}

void NotificationInfo(const uint8_t* data, size_t size)
{
    // Starts with one text so that texts[0], the body, exists even for empty input.
    std::vector<std::string> texts(1);
    for (size_t i = 0; i < size; ++i)
        if (data[i] == 0)
            texts.emplace_back();
        else
            texts.back() += static_cast<char>(data[i]);
    NotificationUserData info;
    // Pairs begin after the body, and a key left without a value is dropped: the texts B, k, v, x
    // give the single pair k and v.
    for (size_t i = 1; i + 1 < texts.size(); i += 2)
        info.emplace_back(texts[i], texts[i + 1]);
    bool numbered = true;
    const ReceivedNotification n = NotificationManager::ReadReceived(texts[0], info, texts.size() > 1 ? texts[1] : std::string(), "default", 0, &numbered);
    if (n.Title.size() + n.Message.size() > texts[0].size())
        online_ops_fuzz_detail::Fail("a title and text longer than the body");
    for (const auto& [k, v] : n.UserData)
        if (k == NotificationManager::kIdKey)
            online_ops_fuzz_detail::Fail("the id kept among the user data");
}

void MediationValues(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto reward = AdMediationReceiver::ParseReward(text))
        if (reward->second < 0 || reward->second > 1000000 || reward->first.size() >= text.size())
            online_ops_fuzz_detail::Fail("a reward out of its bounds");
}
} // namespace Game::Online::Fuzz
