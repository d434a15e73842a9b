#pragma once
// The qualified name of a C++ type as text ("Game.Inventory", "Game.Pool`2"),
// the game's text form of types in messages and object names. A script class
// registered for the type gives its script name instead (TypeNameOf).
#include <string>
#include <string_view>

#include "ScriptApi/System.h"

namespace Game
{
namespace typename_detail
{
std::string FromSignature(std::string_view prettyFunction);
template <class T>
const std::string& CxxName()
{
    static const std::string name = FromSignature(__PRETTY_FUNCTION__);
    return name;
}
} // namespace typename_detail

template <class T>
std::string TypeNameOf()
{
    if constexpr (requires { OrvanEngine::ScriptClassOf<T>(); })
        if (const OrvanEngine::ScriptClass* k = OrvanEngine::ScriptClassOf<T>())
            return OrvanEngine::ScriptClassFullName(k);
    return typename_detail::CxxName<T>();
}
} // namespace Game

#include <memory>
#include <type_traits>

#include "Game/Base/Enum.h"

namespace Game
{
// The dynamic C++ type of an object as "Ns.Name".
std::string DynamicTypeName(const std::type_info& type);

// An object's ordinary text form in messages: an enum its member name, a
// number its digits, a text itself, a script object its ToString (an engine
// object "name (Type)"), anything else its type name unless it has ToString().
std::string ScriptObjectText(const OrvanEngine::ScriptObject* object);
template <class T>
std::string TextForm(const T& value)
{
    if constexpr (GameEnum<T>)
        return EnumText(value);
    else if constexpr (std::is_arithmetic_v<T>)
        return std::to_string(value);
    else if constexpr (std::is_convertible_v<const T&, std::string_view>)
        return std::string(std::string_view(value));
    else if constexpr (OrvanEngine::IsRef<T>::value)
        return ScriptObjectText(value.Get());
    else if constexpr (requires { value->ToString(); })
        return value ? std::string(value->ToString()) : std::string();
    else if constexpr (requires { value.ToString(); })
        return std::string(value.ToString());
    else if constexpr (std::is_pointer_v<T> || requires { value.get(); })
        return value ? DynamicTypeName(typeid(*value)) : std::string();
    else
        return DynamicTypeName(typeid(value));
}
} // namespace Game
