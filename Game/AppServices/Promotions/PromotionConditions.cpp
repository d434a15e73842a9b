/*
 * Parses one condition text into a key, equals or greater condition, and matches waiting
 * conditions against events of the same classes. Parse splits at an operator, reads the number and
 * falls back to a base Condition, which is never valid, when the number is bad.
 */
#include "Game/AppServices/Promotions/PromotionConditions.h"

#include <cctype>
#include <limits>

namespace Game::App
{
bool KeyCondition::IsFulfilledBy(const Condition* event) const
{
    const auto* key = dynamic_cast<const KeyCondition*>(event);
    return key != nullptr && key->Key == Key;
}

bool ValueCondition::IsFulfilledBy(const Condition* event) const
{
    // The cast accepts an equals or a greater event alike; the waiting condition's own Compare
    // decides. For gold>5, an event of 6 calls Compare(5, 6) and succeeds.
    const auto* value = dynamic_cast<const ValueCondition*>(event);
    return value != nullptr && value->Key == Key && Compare(Value, value->Value);
}

std::vector<std::string> ConditionParser::Split(const std::string& text, const std::string& operators, char& op)
{
    // An operator that occurs twice is passed over for the next one: "a=1=2>3" splits at '>' into
    // "a=1=2" and "3".
    for (const char c : operators)
    {
        const size_t first = text.find(c);
        if (first != std::string::npos && text.find(c, first + 1) == std::string::npos)
        {
            op = c;
            return {text.substr(0, first), text.substr(first + 1)};
        }
    }
    op = 'n';
    return {text};
}

bool ConditionParser::TryParseInt32(const std::string& text, int32_t& value)
{
    size_t i = 0;
    const size_t n = text.size();
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (i < n && blank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const size_t digitsStart = i;
    int64_t magnitude = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9')
    {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Checking after each digit keeps the 64-bit sum from overflowing. 2147483648 is let
        // through here because it is valid with a minus sign; the later check refuses it without
        // one.
        if (magnitude > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1)
            return false;
        ++i;
    }
    if (i == digitsStart)
        return false;
    while (i < n && blank(text[i]))
        ++i;
    if (i != n)
        return false;
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int32_t>::max() || signedValue < std::numeric_limits<int32_t>::min())
        return false;
    value = static_cast<int32_t>(signedValue);
    return true;
}

ConditionRef ConditionParser::Parse(const std::string& text)
{
    char op = 'n';
    const std::vector<std::string> parts = Split(text, "=>", op);
    int32_t value = 0;
    if (op == '=' && TryParseInt32(parts[1], value))
        return CreateEquals(parts[0], value);
    if (op == '>' && TryParseInt32(parts[1], value))
        return CreateGreater(parts[0], value);
    if (op == 'n')
        return CreateKey(text);
    return std::make_shared<Condition>();
}
} // namespace Game::App
