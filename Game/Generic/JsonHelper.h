#pragma once
// The typed entry points of the game's JSON helper, and a key-path walk through
// parsed dictionaries.
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Base/Text.h"

namespace Game
{
struct JsonHelper
{
    // The document read as T. A missing text is the null-reference error.
    template <class T>
    static T Deserialize(const NullableText& json, bool allowNull = true)
    {
        if (!json)
            ThrowNullReference("The JSON text to read is missing.");
        return JsonRead<T>(*json, allowNull);
    }
    // The value that starts at the (byte) index.
    template <class T>
    static T DeserializeAt(std::string_view json, size_t start, bool allowNull = true)
    {
        return JsonReadAt<T>(json, start, allowNull);
    }
    // The root object's member of that name, found in the text without reading
    // the rest: the first occurrence of "name": at brace depth 1 (braces are
    // counted over the raw text, also inside strings). Missing: an error logged
    // and T's default.
    template <class T>
    static T DeserializeMember(std::string_view json, std::string_view member)
    {
        const size_t at = FindRootMember(json, member);
        if (at == std::string_view::npos)
            return T();
        return DeserializeAt<T>(json, at, true);
    }
    template <class T>
    static std::string Serialize(const T& value) { return JsonWrite(value); }

    // Where the member's value starts, or npos (the error logged).
    static size_t FindRootMember(std::string_view json, std::string_view member);
};

// Follows a key path through nested dictionaries of a parsed JSON object:
// every key but the last must be present (a value that is no dictionary leaves
// the current one as it is); the last key's value is read as T. Anything
// missing or of another type: T's default. An empty path is the argument error.
struct FacebookManager
{
    template <class T>
    static T GetValueAtPath(const JsonValue::Object& root, const std::vector<std::string>& path)
    {
        const JsonValue* found = Walk(root, path);
        if (!found)
            return T();
        if constexpr (std::is_same_v<T, bool>)
            return found->IsBool() ? found->AsBool() : false;
        else if constexpr (std::is_same_v<T, std::string>)
            return found->IsString() ? found->AsString() : std::string();
        else if constexpr (std::is_same_v<T, JsonValue::Array>)
            return found->IsArray() ? found->AsArray() : JsonValue::Array();
        else if constexpr (std::is_same_v<T, JsonValue>)
            return *found;
        else if constexpr (std::is_arithmetic_v<T>)
            return found->IsNumber() ? static_cast<T>(found->AsNumber()) : T();
        else
            static_assert(sizeof(T) == 0, "a JSON value kind");
    }
    static const JsonValue* Walk(const JsonValue::Object& root, const std::vector<std::string>& path);
};
} // namespace Game
