#pragma once
// The content objects of server promotions, read from the promotion's data
// map: the common settings (order, duration, flags, trigger, icon, open
// conditions, required player values) and up to three pictures fetched over
// the game server's download in the player's language with one fallback; the
// kinds add what they need (a gift's rewards, a link, an offer event's
// texts, a custom value).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/AppServices/Promotions/PromotionConditions.h"
#include "Game/Base/Json.h"
#include "Game/Base/Text.h"
#include "ScriptApi/Coroutine.h"

namespace Game
{
class IWebDownload;
}

namespace Game::App
{
using DataMap = JsonValue::Object;

// The text form of a delivered value: a string as it is, a number in the
// invariant form, true/false, empty for null.
std::string PromotionValueText(const JsonValue& value);

struct StringPair
{
    std::string First;
    std::string Second;
};

struct NamedAmount
{
    std::string Name;
    int32_t Amount = 0;
};

// A promotion content that cannot be built: the promotion is dropped, naming its key.
struct PromotionDataError : std::runtime_error
{
    PromotionDataError(const std::string& key, const std::string& what) : std::runtime_error(what), Key(key) {}
    std::string Key;
};

class PromotionContent
{
public:
    virtual ~PromotionContent() = default;
    virtual OrvanEngine::Enumerator LoadImages();
};

class RemoteImageLoader : public PromotionContent
{
public:
    static constexpr const char* kPriorityKey = "priority";
    static constexpr const char* kDurationKey = "durationHours";
    static constexpr const char* kNoCountdownKey = "noCountdown";
    static constexpr const char* kClosableKey = "closable";
    static constexpr const char* kAutoShowKey = "autoShow";
    static constexpr const char* kTriggerKey = "trigger";
    static constexpr const char* kIconKey = "icon";
    static constexpr const char* kConditionsKey = "conditions";
    static constexpr const char* kRequirementPrefix = "need:";
    static constexpr const char* kImageKeys[3] = {"image1", "image2", "image3"};
    static constexpr const char* kLanguagePlaceholder = "{lang}";
    static constexpr const char* kDefaultLanguage = "en";
    static constexpr const char* kLocalizedFailure = "Promotions: the picture in language ";
    static constexpr int kMaxConditions = 256;

    explicit RemoteImageLoader(const DataMap* data);

    std::optional<DataMap> Data;
    std::shared_ptr<IWebDownload> Downloads[3];
    int32_t Priority = 0;
    int32_t DurationHours = 0;
    bool NoCountdown = false;
    bool Closable = false;
    bool AutoShow = false;
    NullableText TriggerName;
    std::optional<StringPair> Icon;
    std::vector<ConditionRef> Conditions;
    OrderedDict<std::string, JsonValue> Requirements;
    // The URL each picture came from (the fallback's after a retry), for the screens.
    std::string ImageUrls[3];

    OrvanEngine::Enumerator LoadImages() override;
    virtual bool get_IsReady() const;
    // The downloaded bytes of picture 1-3; none while it runs or after it failed.
    const std::vector<uint8_t>* GetImageBytes(int slot) const;

    static bool IsLocalized(const std::string& url);
    static std::string Localize(const std::string& url, const std::string& code);
    // A string-typed value under the key, else the promotion's data error.
    static const std::string* StringAt(const DataMap& data, const char* key);
    static int32_t ParseInt(const std::string& key, const std::string& text);

private:
    mutable std::vector<uint8_t> m_Bytes[3];
    mutable bool m_BytesRead[3] = {false, false, false};
};

class TriggeredContent final : public RemoteImageLoader
{
public:
    using RemoteImageLoader::RemoteImageLoader;
};

class AnnouncementContent final : public RemoteImageLoader
{
public:
    using RemoteImageLoader::RemoteImageLoader;
};

class GiftContent final : public RemoteImageLoader
{
public:
    static constexpr const char* kRewardPrefix = "reward";
    static constexpr const char* kItemLinePrefix = "item";
    static constexpr const char* kNoRewardWarning = "Promotions: a gift without a reward is never ready";

    explicit GiftContent(const DataMap* data);
    std::vector<NamedAmount> ItemLines;
    std::vector<NamedAmount> RewardDefinitions;
    void ReadEntries(const DataMap& data);
    bool get_IsReady() const override;
};

// Follows the link texts of buttons and banners: an action key opens its
// menu, anything else is an outside address, handed on only for http and https.
class LinkHandler final : public RemoteImageLoader
{
public:
    static constexpr const char* kLinkKey = "link";
    static constexpr const char* kNoLinkWarning = "Promotions: a link promotion without its link is never ready";
    static constexpr const char* kRefusedScheme = "Links: only http and https addresses are opened; refused ";

    explicit LinkHandler(const DataMap* data);
    NullableText Link;
    bool get_IsReady() const override;

    static void Follow(const std::string& link);
    // Whether the text is an http or https address (case-insensitive scheme, something after it).
    static bool IsWebAddress(const std::string& link);
    // The platform's opening of an address; the program's sets it, tests record it.
    static std::function<void(const std::string&)>& OpenUrl();
    static std::vector<std::string>& ActionKeys();
};

struct EventGoalStep
{
    std::string Text;
    double Number1 = 0;
    int64_t Integer = 0;
    double Number2 = 0;
};

class EventContent final : public RemoteImageLoader
{
public:
    static constexpr const char* kPairsKey = "pairs";
    static constexpr const char* kModeKey = "mode";
    static constexpr const char* kGoalKey = "goal";
    static constexpr const char* kStepKeys[3] = {"step1", "step2", "step3"};
    static constexpr const char* kText1Key = "eventText1";
    static constexpr const char* kText2Key = "eventText2";

    explicit EventContent(const DataMap* data);
    std::vector<StringPair> PairList;
    std::string ModeName;
    std::vector<std::string> ModeParts;
    std::string GoalName;
    std::optional<StringPair> GoalPair;
    std::vector<EventGoalStep> GoalSteps;
    NullableText Text1;
    NullableText Text2;
    // A decimal number in the invariant form ('.' the separator); 0 when it does not parse.
    static double ParseNumber(const std::string& text);
};

class CustomContent final : public RemoteImageLoader
{
public:
    static constexpr const char* kValueKey = "value";
    explicit CustomContent(const DataMap* data);
    NullableText Value;
};

std::optional<StringPair> SplitPair(const std::string& text);
} // namespace Game::App
