#pragma once
// A map from a key to a stored value, where a concrete type says how a value is
// turned into what is stored and back. Setting a key replaces what it held.
#include <map>
#include <optional>

namespace Game
{
template <class Key, class Value, class Stored = Value>
class KeyedFlags
{
public:
    virtual ~KeyedFlags() = default;

    void Set(const Key& key, const Value& value)
    {
        m_Entries.erase(key);
        m_Entries.emplace(key, ToStored(value));
    }
    // None for a key never set.
    std::optional<Value> Get(const Key& key) const
    {
        const auto it = m_Entries.find(key);
        if (it == m_Entries.end())
            return std::nullopt;
        return FromStored(it->second);
    }
    bool Contains(const Key& key) const { return m_Entries.count(key) != 0; }
    size_t size() const { return m_Entries.size(); }

protected:
    virtual Stored ToStored(const Value& value) const = 0;
    virtual Value FromStored(const Stored& stored) const = 0;

private:
    std::map<Key, Stored> m_Entries;
};

// Stores the values as given.
template <class Key, class Value>
class IdentityKeyedFlags final : public KeyedFlags<Key, Value>
{
protected:
    Value ToStored(const Value& value) const override { return value; }
    Value FromStored(const Value& stored) const override { return stored; }
};
} // namespace Game
