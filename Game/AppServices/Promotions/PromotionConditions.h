#pragma once
// Open conditions of a server promotion: a key alone, key=number or
// key>number, parsed from the item's comma-separated text. Game progress is
// offered as events of the same classes; a condition an event fulfils is
// removed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Game::App
{
class Condition
{
public:
    virtual ~Condition() = default;
    // A base condition stands for a part that did not parse: never fulfilled, never valid.
    virtual bool IsFulfilledBy(const Condition* event) const
    {
        (void)event;
        return false;
    }
    virtual bool IsValid() const { return false; }
};
using ConditionRef = std::shared_ptr<Condition>;

class KeyCondition final : public Condition
{
public:
    explicit KeyCondition(std::string key) : Key(std::move(key)) {}
    std::string Key;
    bool IsFulfilledBy(const Condition* event) const override;
    bool IsValid() const override { return true; }
};

class ValueCondition : public Condition
{
public:
    ValueCondition(std::string key, int32_t value) : Key(std::move(key)), Value(value) {}
    std::string Key;
    int32_t Value = 0;
    bool IsFulfilledBy(const Condition* event) const override;
    bool IsValid() const override { return true; }
    virtual bool Compare(int32_t expected, int32_t actual) const = 0;
};

class EqualsCondition final : public ValueCondition
{
public:
    using ValueCondition::ValueCondition;
    bool Compare(int32_t expected, int32_t actual) const override { return actual == expected; }
};

class GreaterCondition final : public ValueCondition
{
public:
    using ValueCondition::ValueCondition;
    bool Compare(int32_t expected, int32_t actual) const override { return expected < actual; }
};

struct ConditionParser
{
    static ConditionRef Parse(const std::string& text);
    // Splits at the first operator that gives exactly two parts; none: op 'n' and the whole text.
    static std::vector<std::string> Split(const std::string& text, const std::string& operators, char& op);
    static ConditionRef CreateKey(const std::string& key) { return std::make_shared<KeyCondition>(key); }
    static ConditionRef CreateEquals(const std::string& key, int32_t value) { return std::make_shared<EqualsCondition>(key, value); }
    static ConditionRef CreateGreater(const std::string& key, int32_t value) { return std::make_shared<GreaterCondition>(key, value); }
    static ConditionRef CreateValueEvent(const std::string& key, int32_t value) { return CreateEquals(key, value); }
    // The platform's integer parse: optional sign, surrounding white space allowed.
    static bool TryParseInt32(const std::string& text, int32_t& value);
};
} // namespace Game::App
