#pragma once
// The shape every operation shares: a static entry that makes the change at
// once, an operation object holding exactly the entry's arguments (set by its
// constructors, never changed, so one object may run any number of times), and
// for console commands a constructor from the words typed after the command.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Gameplay/Services/CoroutineService.h"

namespace Game
{
// An operation whose whole work is its static entry: the routine calls the
// entry with the stored arguments at its first step and ends in that step.
template <auto Entry, class... Fields>
class ImmediateOperation : public IGameOperation
{
public:
    explicit ImmediateOperation(Fields... fields) : m_Fields(std::move(fields)...) {}
    // Does no work: the routine acts when it is first stepped.
    OrvanEngine::Enumerator Run() override { return Step(m_Fields); }
    const std::tuple<Fields...>& get_Fields() const { return m_Fields; }

private:
    static OrvanEngine::Enumerator Step(std::tuple<Fields...> fields)
    {
        std::apply(Entry, fields);
        co_return;
    }
    std::tuple<Fields...> m_Fields;
};

// Reading a console command's words by position. A word that is missing is the
// index error, one that does not parse the format error (numbers) or the
// argument error (enumeration members); either makes the construction fail.
struct ConsoleWords
{
    static const std::string& At(const std::vector<std::string>& words, size_t index)
    {
        if (index >= words.size())
            ThrowIndexOutOfRange();
        return words[index];
    }
    // The word with its first letter upper-cased (names of products, heroes).
    static std::string Capitalised(const std::vector<std::string>& words, size_t index) { return UpperFirst(At(words, index)); }
    // The word as a catalogue spells it: the id itself, else the one id equal to it
    // ignoring letter case. A missing word or an id the catalogue lacks is refused
    // with the usage text, naming the word.
    static std::string CatalogueId(const std::vector<std::string>& words, size_t index, const std::vector<std::string>& ids, const std::string& usage)
    {
        if (index >= words.size())
            ThrowArgument(usage);
        const std::string& word = words[index];
        if (std::find(ids.begin(), ids.end(), word) != ids.end())
            return word;
        const auto lower = [](std::string text) {
            for (char& c : text)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            return text;
        };
        std::string found;
        for (const std::string& id : ids)
            if (lower(id) == lower(word))
            {
                if (!found.empty())
                    ThrowArgument("'" + word + "' names more than one id; " + usage);
                found = id;
            }
        if (found.empty())
            ThrowArgument("no id '" + word + "'; " + usage);
        return found;
    }
    static int32_t Int(const std::vector<std::string>& words, size_t index) { return ParseInt32(At(words, index)); }
    // A finite number: "nan" and "inf" parse, but no amount may be either.
    static double Number(const std::vector<std::string>& words, size_t index)
    {
        const double value = ParseDouble(At(words, index));
        if (!std::isfinite(value))
            ThrowFormat("'" + words[index] + "' is not a finite number.");
        return value;
    }
    // An exact member name: letter case counts, numbers are no members.
    template <class E>
    static E Enum(const std::vector<std::string>& words, size_t index)
    {
        return EnumNamed<E>(At(words, index));
    }
    // The same after upper-casing the first letter, so "coins" names Coins.
    template <class E>
    static E CapitalisedEnum(const std::vector<std::string>& words, size_t index)
    {
        return EnumNamed<E>(Capitalised(words, index));
    }

private:
    template <class E>
    static E EnumNamed(const std::string& name)
    {
        E value{};
        if (!TryParseEnumName<E>(name, value))
            ThrowArgument("Requested value '" + name + "' was not found.");
        return value;
    }
};
} // namespace Game
