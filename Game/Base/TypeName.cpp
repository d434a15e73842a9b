/*
 * Turns compiler-style type text into the dotted names the game shows. FromSignature does the
 * parsing for both callers: the header passes it a whole function signature, and DynamicTypeName
 * wraps a demangled name in the same "T = ...]" shape. ScriptObjectText falls back on that path
 * when an object is no engine wrapper and has no script class.
 */
#include "Game/Base/TypeName.h"

namespace Game::typename_detail
{
std::string FromSignature(std::string_view s)
{
    // "... [with T = Ns::Name<Arg>; ...]": the name, "::" as "." and template
    // arguments cut to their count.
    size_t at = s.find("T = ");
    if (at == std::string_view::npos)
        return std::string(s);
    s.remove_prefix(at + 4);
    int depth = 0;
    size_t end = 0;
    for (; end < s.size(); ++end)
    {
        const char c = s[end];
        // Brackets are tracked so that a ']' inside template arguments, as in "Box<int [3]>", does
        // not end the name.
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0 && (c == ';' || c == ']'))
            break;
    }
    s = s.substr(0, end);
    std::string out;
    depth = 0;
    int args = 0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const char c = s[i];
        if (c == '<')
        {
            if (depth++ == 0)
                args = 1;
            continue;
        }
        if (c == '>')
        {
            if (--depth == 0)
                out += "`" + std::to_string(args);
            continue;
        }
        if (depth > 0)
        {
            // Only top-level commas count: "Game::Pool<A, B<C, D>>" gives "Game.Pool`2", as the
            // comma in B's list is at depth 2.
            if (c == ',' && depth == 1)
                ++args;
            continue;
        }
        if (c == ':' && i + 1 < s.size() && s[i + 1] == ':')
        {
            out += '.';
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}
} // namespace Game::typename_detail

#include <cstdlib>
#include <cxxabi.h>

#include "ScriptApi/System.h"
#include "ScriptApi/Object.h"

namespace Game
{
std::string DynamicTypeName(const std::type_info& type)
{
    int status = 0;
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // The name is copied before the malloc'd buffer is freed; a failed demangle keeps the raw
    // name.
    std::string name = status == 0 && d ? d : type.name();
    std::free(d);
    return typename_detail::FromSignature("T = " + name + "]");
}

std::string ScriptObjectText(const OrvanEngine::ScriptObject* object)
{
    if (!object)
        return std::string();
    if (object->IsEngineWrapper())
        return OrvanEngine::ToUTF8(static_cast<const OrvanEngine::Object*>(object)->ToString());
    if (const OrvanEngine::ScriptClass* k = object->GetScriptClass())
        return OrvanEngine::ScriptClassFullName(k);
    return DynamicTypeName(typeid(*object));
}
} // namespace Game
