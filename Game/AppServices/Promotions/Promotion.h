#pragma once
// A server promotion: the record as delivered, its kind, display texts and
// content object, and its saved state word (a 56-bit deadline under eight
// flags) kept in the player's record across sessions.
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/AppServices/Promotions/PromotionContent.h"

namespace Game::App
{
enum class PromotionKind : int32_t
{
    None = 0,
    Triggered = 1,
    Gift = 2,
    Link = 3,
    Announcement = 4,
    Event = 5,
    Custom = 6,
};

struct PromotionWindow
{
    int64_t Start = 0;
    int64_t End = 0;
};

class PromotionState
{
public:
    static constexpr int32_t Locked = 0, Unlocked = 1, Closed = 2, Shown = 3, Seen = 4, FloorMark = 5;
    static constexpr int64_t kLargestDeadline = (int64_t{1} << 56) - 1;

    PromotionState() = default;
    explicit PromotionState(int64_t word);
    int64_t ToInt64();
    bool GetFlag(int32_t index) const { return index >= 0 && index < 8 && m_Flags.test(static_cast<size_t>(index)); }
    void SetFlag(int32_t index, bool value);
    int64_t get_Deadline() const { return static_cast<int64_t>(static_cast<uint64_t>(m_Word) & static_cast<uint64_t>(kLargestDeadline)); }
    // A deadline past 56 bits would bleed into the flags: it is held at the largest one.
    void SetDeadline(int64_t unixSeconds);
    bool IsOpen() const;
    int64_t get_Word() const { return m_Word; }

private:
    int64_t m_Word = 0;
    std::bitset<8> m_Flags;
};

class PromotionTexts
{
public:
    static constexpr const char* kTextKeys[11] = {"text1", "text2", "text3", "text4", "text5", "text6",
                                                  "pair1", "pair2", "pair3", "text7", "text8"};
    static constexpr const char* kMissingText = "Promotions: a promotion of this kind needs its fourth text";

    PromotionTexts() = default;
    explicit PromotionTexts(const DataMap* textMap);
    NullableText Text1, Text2, Text3, Text4, Text5, Text6;
    OrderedDict<std::string, std::string> Pairs;
    NullableText Text7, Text8;
    bool CheckRequiredText(bool optional) const;
    bool IsAvailable() const { return true; }
};

class Promotion
{
public:
    static constexpr const char* kKindKey = "kind";
    static constexpr const char* kKindWords[6] = {"triggered", "gift", "link", "announcement", "event", "custom"};

    std::string Id;
    std::optional<PromotionWindow> Window;
    std::optional<DataMap> Data;
    std::vector<std::pair<std::string, std::string>> Substitutions;
    int32_t SubstitutionMode = 0;
    std::optional<DataMap> TextMap;
    PromotionState State;
    std::shared_ptr<PromotionTexts> Texts;
    PromotionKind Kind = PromotionKind::None;
    std::shared_ptr<RemoteImageLoader> Content;

    // Kind, texts and content; a wrong-typed or malformed value raises PromotionDataError.
    void Initialize();
    void ReadKind();
    bool IsValid() const;
    bool HasOpenConditions() const { return Content && !Content->Conditions.empty(); }
    void ApplyEvent(const Condition& event);
    void OnKeyEvent(const std::string& key) { ApplyEvent(KeyCondition(key)); }
    void OnValueEvent(const std::string& key, int32_t value) { ApplyEvent(EqualsCondition(key, value)); }
    static std::string NormalizeKey(const std::string& key);

    // One delivered record, read field by field; a value of the wrong type raises PromotionDataError.
    static std::shared_ptr<Promotion> FromJson(const JsonValue& record);
    // The same from a record nobody else holds: its data and texts are moved, not copied.
    static std::shared_ptr<Promotion> FromJson(JsonValue&& record);

private:
    static std::shared_ptr<Promotion> Read(const JsonValue& record, bool take);
};
using PromotionRef = std::shared_ptr<Promotion>;
} // namespace Game::App
