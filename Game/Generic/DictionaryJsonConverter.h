#pragma once
// The JSON helper's converter of text-keyed dictionaries of numbers (the balance
// tables, a player's currencies): each value coerced to a double by the JSON
// kit (numbers, booleans, numeric texts; NaN and infinities refused), the
// object's size and depth checked before it is read. It only reads.
#include <string>
#include <string_view>

#include "Game/Base/OrderedDict.h"
#include "ScriptApi/JsonKit.h"

namespace Game
{
class DictionaryJsonConverter final : public OrvanEngine::jsonkit::ConverterBase
{
public:
    using Dictionary = OrderedDict<std::string, double>;
    static constexpr const char* kName = "DictionaryJsonConverter";
    static constexpr const char* kTypeName = "Dictionary<string, double>";

    bool CanConvert(std::string_view typeName) const override { return typeName == kTypeName; }
    // A new dictionary of the values in their order. A value that cannot be
    // coerced raises the kit's CoercionError; a key given twice the argument error.
    Dictionary Read(const OrvanEngine::jsonkit::Members& values) const;
    // The object `text` holds, read under the kit's limits (the kit's Error past them).
    Dictionary ReadText(std::string_view text) const;
};
} // namespace Game
