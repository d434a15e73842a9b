/*
 * Reads the content of a promotion from its data map and later acts on it. RemoteImageLoader
 * parses the shared entries first, then a derived constructor adds its own keys; a malformed
 * shared value throws, so no content object results. get_IsReady judges the parsed conditions and
 * any downloads, while LoadImages fetches the pictures step by step as a coroutine.
 * LinkHandler::Follow turns a link into a game window or an outside address.
 */
#include "Game/AppServices/Promotions/PromotionContent.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Generic/ServerRequest.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Settings/LinkHandler.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "Game/Base/GameLog.h"

namespace Game::App
{
namespace promotion_content_detail
{
bool StartsWith(const std::string& text, const char* prefix)
{
    const std::string_view p(prefix);
    return text.size() >= p.size() && std::string_view(text).substr(0, p.size()) == p;
}

// The result has at least one part, which lets callers read parts[0] unchecked. Empty parts are
// kept: "a;;b" gives three and an empty text gives one.
std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos)
        {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::string ReplaceEvery(const std::string& text, const std::string& from, const std::string& to)
{
    // An empty search text would be found at the same place forever, and the loop would not end.
    if (from.empty())
        return text;
    std::string out;
    size_t start = 0;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, start))
    {
        out.append(text, start, at - start);
        out += to;
        // The search resumes after the matched text in the source, so a replacement that contains
        // the search text is not replaced again.
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}
} // namespace promotion_content_detail

namespace pcd = promotion_content_detail;

// Gives scalars one text form, so the number 3 and the text "3" read alike for callers that accept
// either. Null becomes an empty text, and lists and objects are written as JSON.
std::string PromotionValueText(const JsonValue& value)
{
    switch (value.GetKind())
    {
    case JsonValue::Kind::String:
        return value.AsString();
    case JsonValue::Kind::Bool:
        return value.AsBool() ? "true" : "false";
    case JsonValue::Kind::Number:
    {
        const double d = value.AsNumber();
        // Below 9.0e15, which is under 2^53, whole doubles are exact, so 5.0 becomes "5" with no
        // decimal part. Other numbers take the shortest form that reads back to the same double,
        // independent of locale.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return std::to_string(static_cast<int64_t>(d));
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
        return std::string(buffer, result.ptr);
    }
    case JsonValue::Kind::Null:
        return std::string();
    default:
        return JsonWrite(value);
    }
}

// Exactly one dot is needed: "shop.gold" gives shop and gold, while "shop" and "a.b.c" give
// nothing. Either half may be empty.
std::optional<StringPair> SplitPair(const std::string& text)
{
    const std::vector<std::string> halves = pcd::SplitAt(text, '.');
    if (halves.size() != 2)
        return std::nullopt;
    return StringPair{halves[0], halves[1]};
}

// The co_return makes this a coroutine that ends without a yield, so content with no pictures can
// be run the same way as content that has them.
OrvanEngine::Enumerator PromotionContent::LoadImages() { co_return; }

// Missing gives nullptr, but a present value that is not a text throws, null included. The pointer
// refers to the string inside the map and is valid only while that entry stays unchanged.
const std::string* RemoteImageLoader::StringAt(const DataMap& data, const char* key)
{
    const JsonValue* value = data.TryGet(key);
    if (value == nullptr)
        return nullptr;
    if (!value->IsString())
        throw PromotionDataError(key, "the value is not a text");
    return &value->AsString();
}

// The key serves only to name the faulty entry in the error. Numbers are expected as text here:
// "12" is read, while "12.5" and an empty text throw.
int32_t RemoteImageLoader::ParseInt(const std::string& key, const std::string& text)
{
    int32_t value = 0;
    if (!ConditionParser::TryParseInt32(text, value))
        throw PromotionDataError(key, "the value is not a whole number");
    return value;
}

RemoteImageLoader::RemoteImageLoader(const DataMap* data)
{
    if (data == nullptr)
        return;
    // The content keeps its own copy because LoadImages reads the picture addresses from it later,
    // after the constructor's argument may be gone.
    Data = *data;
    const DataMap& map = *Data;
    if (const std::string* text = StringAt(map, kPriorityKey))
        Priority = ParseInt(kPriorityKey, *text);
    if (const std::string* text = StringAt(map, kDurationKey))
        DurationHours = ParseInt(kDurationKey, *text);
    // Presence counts, not the value: false, 0 or an empty text still switch the flag on, and only
    // a missing or null entry leaves it off.
    auto flag = [&map](const char* key) {
        const JsonValue* value = map.TryGet(key);
        return value != nullptr && !value->IsNull();
    };
    NoCountdown = flag(kNoCountdownKey);
    Closable = flag(kClosableKey);
    AutoShow = flag(kAutoShowKey);
    // Underscores become dots just as in Promotion::NormalizeKey, so a normalized key can be
    // compared with this name.
    if (const JsonValue* trigger = map.TryGet(kTriggerKey))
        TriggerName = pcd::ReplaceEvery(PromotionValueText(*trigger), "_", ".");
    if (const JsonValue* icon = map.TryGet(kIconKey))
        Icon = SplitPair(PromotionValueText(*icon));
    if (const JsonValue* conditions = map.TryGet(kConditionsKey))
    {
        // Blanks and brackets around the parts carry no meaning.
        std::string cleaned;
        // For example, "[win, gold > 5]" becomes "win,gold>5", which yields a key condition and a
        // greater condition.
        for (const char c : PromotionValueText(*conditions))
            if (c != ' ' && c != '\t' && c != '[' && c != ']')
                cleaned += c;
        const std::vector<std::string> parts = pcd::SplitAt(cleaned, ',');
        // The limit is checked before anything is parsed, so an oversized list refuses the content
        // as a whole instead of being cut short.
        if (parts.size() > static_cast<size_t>(kMaxConditions))
            throw PromotionDataError(kConditionsKey, "too many conditions");
        Conditions.reserve(parts.size());
        for (const std::string& part : parts)
            Conditions.push_back(ConditionParser::Parse(part));
    }
    for (const auto& [key, value] : map)
    {
        // The marker may stand anywhere in the key, and each occurrence is removed from the name.
        // Two different keys can therefore shrink to the same name, which the check below refuses.
        if (key.find(kRequirementPrefix) == std::string::npos)
            continue;
        const std::string name = pcd::ReplaceEvery(key, kRequirementPrefix, "");
        JsonValue converted = value;
        if (value.IsString())
        {
            const std::string& s = value.AsString();
            int32_t number = 0;
            std::string lower;
            for (const char c : s)
                lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            // Texts are given their natural type: "12" becomes the number 12 and "TRUE" becomes
            // true, while "1.5" stays a text. Values that were not texts are copied as they are.
            if (ConditionParser::TryParseInt32(s, number))
                converted = JsonValue(number);
            else if (lower == "true" || lower == "false")
                converted = JsonValue(lower == "true");
        }
        if (Requirements.TryGet(name) != nullptr)
            throw PromotionDataError(key, "two requirements of the same name");
        Requirements.Set(name, std::move(converted));
    }
}

bool RemoteImageLoader::get_IsReady() const
{
    // One condition that did not parse holds back the whole content, rather than being dropped and
    // opening the promotion too early.
    for (const ConditionRef& condition : Conditions)
        if (!condition->IsValid())
            return false;
    // Only a failed download counts against readiness. An empty slot passes, so content can be
    // ready before LoadImages has run.
    for (const std::shared_ptr<IWebDownload>& download : Downloads)
        if (download && download->GetError())
            return false;
    return true;
}

// Slots count from 1 to 3 while the arrays count from 0. An unknown slot, a missing or failed
// download and an empty picture all give nullptr, so callers need a single check.
const std::vector<uint8_t>* RemoteImageLoader::GetImageBytes(int slot) const
{
    if (slot < 1 || slot > 3)
        return nullptr;
    const int i = slot - 1;
    const std::shared_ptr<IWebDownload>& download = Downloads[i];
    if (!download || download->GetError())
        return nullptr;
    // The bytes are stored on the first request and reused after that. The members change in a
    // const method, and the returned pointer belongs to this object.
    if (!m_BytesRead[i])
    {
        m_Bytes[i] = download->GetBytes();
        m_BytesRead[i] = true;
    }
    return m_Bytes[i].empty() ? nullptr : &m_Bytes[i];
}

bool RemoteImageLoader::IsLocalized(const std::string& url) { return url.find(kLanguagePlaceholder) != std::string::npos; }

std::string RemoteImageLoader::Localize(const std::string& url, const std::string& code) { return pcd::ReplaceEvery(url, kLanguagePlaceholder, code); }

OrvanEngine::Enumerator RemoteImageLoader::LoadImages()
{
    if (!Data)
        co_return;
    const std::shared_ptr<IServerServices> services = ServerServices::Current();
    if (!services)
        co_return;
    // Pictures 1, 3 and 2, one after the other.
    for (const int slot : {1, 3, 2})
    {
        // A picture value that is not a text throws in the middle of the coroutine, when earlier
        // pictures may already have been fetched.
        const std::string* url = StringAt(*Data, kImageKeys[slot - 1]);
        if (url == nullptr)
            continue;
        if (!LinkHandler::IsWebAddress(*url))
        {
            AppLog::Write("Promotions: a picture address that is not http or https is not fetched");
            continue;
        }
        std::string address = *url;
        const bool localized = IsLocalized(address);
        // The default code stays in place when there is no localizer or it has no language code.
        std::string code = kDefaultLanguage;
        if (localized)
            if (const TextLocalizer* localizer = Core::ServiceRegistry::get_Localizer(); localizer && localizer->get_LanguageCode())
                code = *localizer->get_LanguageCode();
        const std::string first = localized ? Localize(address, code) : address;
        Downloads[slot - 1] = services->StartGet(first);
        ImageUrls[slot - 1] = first;
        // Control goes back to the runner here; the error is read only after the coroutine
        // resumes.
        co_yield Downloads[slot - 1]->GetYield();
        if (!localized)
            continue;
        const NullableText error = Downloads[slot - 1]->GetError();
        if (!error)
            continue;
        Game::LogWarning(std::string(kLocalizedFailure) + code + " failed, the default is tried: " + *error);
        // Built from the original address, since the placeholder has already been replaced in the
        // first one.
        const std::string fallback = Localize(address, kDefaultLanguage);
        // The new download takes the failed one's slot, so get_IsReady and GetImageBytes see only
        // the second attempt.
        Downloads[slot - 1] = services->StartGet(fallback);
        ImageUrls[slot - 1] = fallback;
        co_yield Downloads[slot - 1]->GetYield();
    }
}

GiftContent::GiftContent(const DataMap* data) : RemoteImageLoader(data)
{
    if (data != nullptr)
        ReadEntries(*data);
}

void GiftContent::ReadEntries(const DataMap& data)
{
    ItemLines.clear();
    RewardDefinitions.clear();
    for (const auto& [key, value] : data)
    {
        // Only the first two parts count: a key of the form prefix-gold-2 gives the name gold. The
        // rest can keep keys apart, so one name may appear several times in a list.
        const std::vector<std::string> parts = pcd::SplitAt(key, '-');
        if (parts.size() < 2)
            continue;
        std::vector<NamedAmount>* list = parts[0] == kRewardPrefix ? &RewardDefinitions : parts[0] == kItemLinePrefix ? &ItemLines : nullptr;
        if (list == nullptr)
            continue;
        // Only keys with a known prefix get this far, so other entries that contain a dash may
        // hold values of any type.
        if (!value.IsString())
            throw PromotionDataError(key, "the value is not a text");
        list->push_back(NamedAmount{parts[1], ParseInt(key, value.AsString())});
    }
}

bool GiftContent::get_IsReady() const
{
    // A gift without rewards is refused before the shared checks, with a warning on each call.
    if (RewardDefinitions.empty())
    {
        Game::LogWarning(kNoRewardWarning);
        return false;
    }
    return RemoteImageLoader::get_IsReady();
}

LinkHandler::LinkHandler(const DataMap* data) : RemoteImageLoader(data)
{
    if (data == nullptr)
        return;
    // A link that is not a text is passed over without a throw; get_IsReady then refuses the
    // content because Link is unset.
    if (const JsonValue* link = data->TryGet(kLinkKey); link && link->IsString())
        Link = link->AsString();
}

bool LinkHandler::get_IsReady() const
{
    if (IsNullOrEmpty(Link))
    {
        Game::LogWarning(kNoLinkWarning);
        return false;
    }
    return RemoteImageLoader::get_IsReady();
}

// One rule with the settings' links: http or https, a host, and no blank or control character
// that would let the address be read as more than one.
bool LinkHandler::IsWebAddress(const std::string& link) { return Game::LinkHandler::IsWebAddress(link); }

// Returned by reference so that the function for opening addresses can be installed from outside.
// It is empty until then, which is why Follow tests it before the call.
std::function<void(const std::string&)>& LinkHandler::OpenUrl()
{
    static std::function<void(const std::string&)> open;
    return open;
}

// Follow uses a key's position here as the index into kActions, so a key added, removed or moved
// needs the same change in that table.
std::vector<std::string>& LinkHandler::ActionKeys()
{
    // The action keys in index order; each names the window it opens.
    static std::vector<std::string> keys = {"offers",      "offers.1",   "offers.2",   "offers.3",  "shop",      "overview",
                                            "overview.0",  "overview.1", "overview.2", "overview.3", "offer.deal", "heroes",
                                            "ranking",     "ranking.friends", "content45", "content24", "augments", "settings",
                                            "skills",      "base",       "characters", "content65", "social"};
    return keys;
}

// An empty link closes the top menu, a known action key opens its window, and the remaining links
// are opened if they are web addresses or else refused. Those last two also close the top menu.
void LinkHandler::Follow(const std::string& link)
{
    const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager();
    auto closeTop = [&menus] {
        if (menus != nullptr)
            menus->CloseMenu(true);
    };
    if (link.empty())
    {
        closeTop();
        return;
    }
    // The search does not stop at a match, so if a key were listed twice the later position would
    // count.
    const std::vector<std::string>& keys = ActionKeys();
    int32_t index = -1;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == link)
            index = static_cast<int32_t>(i);
    if (index < 0)
    {
        if (IsWebAddress(link))
        {
            if (OpenUrl())
                OpenUrl()(link);
            AppLog::Write("Links: opened an outside address");
        }
        else
        {
            // Another scheme could start any program the device knows of.
            Game::LogWarning(std::string(kRefusedScheme) + "a link of " + std::to_string(link.size()) + " characters");
        }
        closeTop();
        return;
    }
    // From here a menu manager is required; the earlier paths do without one because closeTop
    // checks for itself.
    if (menus == nullptr)
        return;
    struct ActionWindow
    {
        int32_t window;
        int32_t option;
        bool closeAll;
        bool unlessBusy;
    };
    // Rows follow ActionKeys: "shop" is index 4 and opens window 27 with option 13, while "heroes"
    // is index 11 and closes the other menus before opening window 9 with option 23.
    static constexpr ActionWindow kActions[23] = {
        {9, 30, false, false}, {9, 30, false, false}, {9, 30, false, false}, {9, 30, false, false}, {27, 13, false, false},
        {23, 0, false, false}, {23, 0, false, false}, {23, 0, false, false}, {23, 0, false, false}, {23, 0, false, false},
        {27, 53, false, false}, {9, 23, true, false},  {9, 29, true, false},  {9, 29, true, false},  {9, 45, true, false},
        {9, 24, true, false},  {34, 0, true, false},  {9, 47, true, false},  {9, 25, true, false},  {33, 0, false, true},
        {9, 64, true, true},   {9, 65, true, true},   {28, 50, true, true}};
    const ActionWindow& action = kActions[index];
    // Applies to the last four keys, "base" to "social": while the menus are busy their link does
    // nothing.
    if (action.unlessBusy && menus->get_IsBusy())
        return;
    // In the plain opening, indices 10 and 19, "offer.deal" and "base", pass false as the fourth
    // argument and the other keys pass true.
    if (action.closeAll)
        menus->CloseAllAndOpenMenu(action.window, action.option);
    else
        menus->OpenMenu(action.window, action.option, nullptr, index != 10 && index != 19, true);
}

EventContent::EventContent(const DataMap* data) : RemoteImageLoader(data)
{
    if (data == nullptr)
        return;
    // Parts that are not pairs are skipped one by one: "a.b;c;d.e" keeps a.b and d.e.
    if (const JsonValue* pairs = data->TryGet(kPairsKey))
        for (const std::string& part : pcd::SplitAt(PromotionValueText(*pairs), ';'))
            if (std::optional<StringPair> pair = SplitPair(part))
                PairList.push_back(*pair);
    if (const JsonValue* mode = data->TryGet(kModeKey))
    {
        std::vector<std::string> parts = pcd::SplitAt(PromotionValueText(*mode), ';');
        // A name and at most three further parts are kept: "x;1;2;3;4" gives the name x and the
        // parts 1, 2 and 3.
        if (parts.size() > 4)
            parts.resize(4);
        ModeName = parts[0];
        ModeParts.assign(parts.begin() + 1, parts.end());
    }
    if (const JsonValue* goal = data->TryGet(kGoalKey))
    {
        const std::vector<std::string> parts = pcd::SplitAt(PromotionValueText(*goal), ';');
        // "win;arena.3" gives the name win and the pair arena and 3. If the second part is not a
        // pair, the name is still set and GoalPair stays empty.
        if (parts.size() == 2)
        {
            GoalName = parts[0];
            GoalPair = SplitPair(parts[1]);
        }
    }
    for (const char* key : kStepKeys)
        if (const JsonValue* step = data->TryGet(key))
        {
            const std::vector<std::string> parts = pcd::SplitAt(PromotionValueText(*step), ';');
            // A step without exactly four parts is left out, so positions in GoalSteps need not
            // match those in kStepKeys.
            if (parts.size() != 4)
                continue;
            EventGoalStep s;
            s.Text = parts[0];
            s.Number1 = ParseNumber(parts[1]);
            // The fraction is cut off, so "2.9" gives 2. ParseNumber limits the size of its
            // result, which keeps this cast within range.
            s.Integer = static_cast<int64_t>(ParseNumber(parts[2]));
            s.Number2 = ParseNumber(parts[3]);
            GoalSteps.push_back(std::move(s));
        }
    if (const JsonValue* t = data->TryGet(kText1Key); t && t->IsString())
        Text1 = t->AsString();
    if (const JsonValue* t = data->TryGet(kText2Key); t && t->IsString())
        Text2 = t->AsString();
}

double EventContent::ParseNumber(const std::string& text)
{
    // The server writes numbers in the invariant form whatever the device's locale.
    size_t start = 0;
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
    // first.
    while (start < text.size() && (text[start] == ' ' || text[start] == '+'))
        ++start;
    double value = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // The whole rest of the text has to be a number: "12x", "12 " and an empty text read as 0, and
    // so does "1e400", which is too large for a double.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return 0;
    // Whole numbers beyond the 64-bit range read as 0 rather than overflowing the integer part.
    if (std::fabs(value) >= 9.2e18)
        return 0;
    return value;
}

CustomContent::CustomContent(const DataMap* data) : RemoteImageLoader(data)
{
    if (data == nullptr)
        return;
    // A present key sets Value even when its text is empty, and Promotion::IsValid accepts a
    // custom promotion on that alone.
    if (const JsonValue* value = data->TryGet(kValueKey))
        Value = PromotionValueText(*value);
}
} // namespace Game::App
