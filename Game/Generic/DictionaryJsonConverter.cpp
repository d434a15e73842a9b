/*
 * Converts between JSON objects and ordered dictionaries of doubles. On reading, the codec checks
 * the kind, passes the raw text to the converter, and rethrows the kit's errors as the game's cast
 * and format errors.
 */
#include "Game/Generic/DictionaryJsonConverter.h"

#include <variant>

#include "Game/Base/Errors.h"
#include "Game/Base/Json.h"
#include "Game/Config/BalanceConfig.h"

namespace Game
{
namespace jsonkit = OrvanEngine::jsonkit;

DictionaryJsonConverter::Dictionary DictionaryJsonConverter::Read(const jsonkit::Members& values) const
{
    Dictionary d;
    for (const auto& [key, value] : values)
    {
        const double v = std::get<double>(jsonkit::Coerce(value, jsonkit::ValueType::Double, key));
        // Tested before Set, so a repeated key stops the read instead of reaching the dictionary
        // twice.
        if (d.ContainsKey(key))
            ThrowArgument("An item with the same key has already been added. Key: " + key);
        d.Set(key, v);
    }
    return d;
}

DictionaryJsonConverter::Dictionary DictionaryJsonConverter::ReadText(std::string_view text) const { return Read(jsonkit::ReadObject(text)); }

void JsonCodec<TextDoubleMap>::Read(const JsonIn& in, TextDoubleMap& d)
{
    // Cleared first, so null gives an empty dictionary. A failed parse leaves it empty too, since
    // the assignment below happens only once ReadText has returned.
    d.Clear();
    if (in.IsNull())
        return;
    if (in.GetKind() != JsonIn::Kind::Object)
        in.RaiseKind("an object");
    try
    {
        static_cast<OrderedDict<std::string, double>&>(d) = DictionaryJsonConverter().ReadText(in.Text());
    }
    catch (const jsonkit::CoercionError& e)
    {
        ThrowInvalidCast(e.what());
    }
    catch (const jsonkit::Error& e)
    {
        ThrowFormat(e.what());
    }
}

void JsonCodec<TextDoubleMap>::Write(JsonOut& out, const TextDoubleMap& d)
{
    // The converter does not write: the dictionary goes out as the plain object it reads back from.
    out.StartObject();
    for (const auto& [k, v] : d)
    {
        out.Key(k);
        out.Double(v);
    }
    out.EndObject();
}
} // namespace Game
