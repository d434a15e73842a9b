/*
 * Finds the tracking id in a server message's links and keeps a count per id in the player's
 * record. CountFollowed takes the first id found and hands it to a LinkTrackerAccess, which picks
 * the player, calls LinkTracker::Count and saves if the id was accepted. Subscribe hooks the
 * game-ready event, whose handler binds the shared access object to the player current at that
 * moment. WriteReport turns the same counts into a total and a list.
 */
#include "Game/AppServices/Messages/LinkTracker.h"

#include <algorithm>
#include <limits>

#include "Game/AppServices/AccountLogin.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/AppServices/Messages/ServerMessages.h"
#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"

namespace Game::App
{
namespace link_tracker_detail
{
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Strips '?' as well as blanks from both ends, so the first name of "?track=msg-a" becomes
// "track".
std::string TrimQueryName(const std::string& s)
{
    size_t begin = 0, end = s.size();
    while (begin < end && (s[begin] == '?' || IsBlank(s[begin])))
        ++begin;
    while (end > begin && (s[end - 1] == '?' || IsBlank(s[end - 1])))
        --end;
    return s.substr(begin, end - begin);
}

std::string TrimQueryValue(const std::string& s)
{
    size_t begin = 0, end = s.size();
    while (begin < end && IsBlank(s[begin]))
        ++begin;
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

// Folds only ASCII letters, whatever the locale. The size check comes first because std::equal
// reads as many characters from b as a has.
bool SameNameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}
} // namespace link_tracker_detail

// "?track=msg-a&x=1=2" gives (track, msg-a) and (x, 1). An empty text or a trailing '&' leaves an
// empty part without '=', so the whole result is none.
std::optional<std::vector<std::pair<std::string, std::string>>> LinkTracker::ParseQuery(const std::string& text)
{
    namespace ltd = link_tracker_detail;
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    while (true)
    {
        const size_t amp = text.find('&', start);
        const std::string part = text.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        const size_t eq = part.find('=');
        if (eq == std::string::npos)
            return std::nullopt;
        // Pieces after a second '=' are not part of the value.
        const size_t eq2 = part.find('=', eq + 1);
        pairs.emplace_back(ltd::TrimQueryName(part.substr(0, eq)),
                           ltd::TrimQueryValue(part.substr(eq + 1, eq2 == std::string::npos ? std::string::npos : eq2 - eq - 1)));
        if (amp == std::string::npos)
            break;
        start = amp + 1;
    }
    return pairs;
}

// In "msg-summer_2" the '_' is at 10 and the prefix is 4 long, so the id is the 6 characters from
// 4, "summer". The prefix itself is not checked here; ParseLink does that before the call.
std::optional<std::string> LinkTracker::ExtractId(const std::string& value)
{
    const size_t prefix = std::char_traits<char>::length(kPrefix);
    size_t end = value.find('_');
    if (end == 0 || end == std::string::npos)
        end = value.size();
    // Keeps end - prefix from wrapping below zero. "msg-" alone passes and gives an empty id.
    if (end < prefix || value.size() < prefix)
        return std::nullopt;
    return value.substr(prefix, end - prefix);
}

std::optional<TrackingResult> LinkTracker::ParseLink(const std::string& link)
{
    const auto pairs = ParseQuery(link);
    if (!pairs)
        return std::nullopt;
    // The parameter name matches in any letter case, the value's prefix only as written. The first
    // match decides the result, and later pairs are not looked at.
    for (const auto& [name, value] : *pairs)
        if (link_tracker_detail::SameNameIgnoringCase(name, kParameter) && value.compare(0, std::char_traits<char>::length(kPrefix), kPrefix) == 0)
        {
            std::optional<std::string> id = ExtractId(value);
            if (!id)
                return std::nullopt;
            return TrackingResult{true, std::move(*id)};
        }
    return std::nullopt;
}

std::vector<std::string> LinkTracker::GetLinkTexts(const IServerMessage& message)
{
    std::vector<std::string> links;
    const int32_t count = message.GetActionCount();
    for (int32_t i = 0; i < count; ++i)
    {
        std::string link = message.GetActionLink(i);
        if (!link.empty())
            links.push_back(std::move(link));
    }
    return links;
}

TrackingResult LinkTracker::FindTrackingId(const IServerMessage& message)
{
    // A link with a broken query or no tracking value does not end the search; the next link is
    // tried.
    for (const std::string& link : GetLinkTexts(message))
        if (std::optional<TrackingResult> found = ParseLink(link))
            return *found;
    return TrackingResult{};
}

bool LinkTracker::Count(Player& player, const std::string& id)
{
    if (!JsonCodec<LinkCounts>::IsTrackableId(id))
    {
        // The refused id is logged by its length only, since its characters did not pass the
        // check.
        LogWarning("Link tracking: an id of " + std::to_string(id.size()) + " characters, or one holding other than letters, digits, '.' and '-', is not counted");
        return false;
    }
    int32_t* count = player.linkCounts.Counts.TryGet(id);
    if (count == nullptr)
    {
        // The bound applies to new ids only: with 32 ids held, a 33rd is refused while the known
        // ones still count up.
        if (player.linkCounts.Counts.size() >= kMaxIds)
        {
            LogWarning("Link tracking: the record holds " + std::to_string(kMaxIds) + " ids; " + id + " is not counted");
            return false;
        }
        player.linkCounts.Counts.Set(id, 1);
        return true;
    }
    // At the largest int the count stays put instead of overflowing, and the call still returns
    // true.
    if (*count < std::numeric_limits<int32_t>::max())
        ++*count;
    return true;
}

bool LinkTracker::CountFollowed(const IServerMessage& message)
{
    const TrackingResult found = FindTrackingId(message);
    if (!found.Found)
        return false;
    // The registry's access while the services run; before they are made, the game's player.
    if (const std::shared_ptr<LinkTrackerAccess>& access = Registry::SessionInfo())
        return access->Count(found.Id);
    // A fresh access has no bound owner, so its Owner falls through to CurrentGamePlayer.
    LinkTrackerAccess unbound;
    return unbound.Count(found.Id);
}

std::shared_ptr<Player> LinkTrackerAccess::Owner() const
{
    // The access holds the player weakly and does not keep it alive; the locked pointer does so
    // for as long as the caller holds it.
    if (std::shared_ptr<Player> owner = m_Owner.lock())
        return owner;
    return CurrentGamePlayer();
}

bool LinkTrackerAccess::Count(const std::string& id)
{
    const std::shared_ptr<Player> player = Owner();
    if (!player || !LinkTracker::Count(*player, id))
        return false;
    Log("Link tracking: " + id + " counted");
    // Reached only after an accepted count, so a refused id causes no save.
    SaveOps::Save(player.get());
    return true;
}

void LinkTrackerAccess::WriteReport(JsonValue::Object& report) const { LinkTracker::WriteReport(Owner().get(), report); }

void LinkTracker::Subscribe()
{
    // A true Join is the condition for adding the handler, so a repeated call on the same hub does
    // not add it twice.
    if (!m_Hub.Join())
        return;
    Game::ServiceRegistry::get_Events()->add_GameReady(GameEvent000Handler::BindRaw<&LinkTracker::OnGameReady>(this));
}

// The destructor calls this too: the handler is bound to a raw this and must not stay on the event
// after the tracker is gone.
void LinkTracker::Unsubscribe()
{
    if (!m_Hub.Leave())
        return;
    Game::ServiceRegistry::get_Events()->remove_GameReady(GameEvent000Handler::BindRaw<&LinkTracker::OnGameReady>(this));
}

void LinkTracker::OnGameReady() { Access->BindTo(CurrentGamePlayer()); }

int32_t LinkTracker::Total(const Player* player)
{
    // Summed in 64 bits because two int counts can already exceed an int: 2000000000 twice is
    // 4000000000, returned as 2147483647. A negative count adds nothing, and a null player gives
    // 0.
    int64_t sum = 0;
    if (player)
        for (const auto& [id, count] : player->linkCounts.Counts)
            sum += std::max(count, 0);
    return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

// Counts of 2 and 1 read "summer:2,winter:1", in the container's order. A null player or an empty
// record gives an empty text.
std::string LinkTracker::ListText(const Player* player)
{
    std::string text;
    if (player)
        for (const auto& [id, count] : player->linkCounts.Counts)
            text += (text.empty() ? "" : ",") + id + ":" + std::to_string(count);
    return text;
}

void LinkTracker::WriteReport(const Player* player, JsonValue::Object& body)
{
    // Both keys are checked before either is written, so the total and the list always come from
    // the same call.
    if (body.ContainsKey(kTotalKey) || body.ContainsKey(kListKey))
    {
        LogWarning("Link tracking: the report already holds its totals; they are not written again");
        return;
    }
    body.Set(kTotalKey, JsonValue(Total(player)));
    body.Set(kListKey, JsonValue(ListText(player)));
}
} // namespace Game::App
