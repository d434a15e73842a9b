#include "Game/Generic/JsonHelper.h"

namespace Game
{
size_t JsonHelper::FindRootMember(std::string_view json, std::string_view member)
{
    const std::string search = "\"" + std::string(member) + "\":";
    auto missing = [&] {
        LogError("The JSON text has no root member " + std::string(member));
        return std::string_view::npos;
    };
    size_t i = json.find(search);
    if (i == std::string_view::npos)
        return missing();
    if (json.find(search, i + 1) == std::string_view::npos)
        return i + search.size();
    // Depth before each occurrence, counted incrementally over the raw text.
    int64_t depth = 0;
    size_t counted = 0;
    for (;;)
    {
        for (; counted < i; ++counted)
            depth += json[counted] == '{' ? 1 : json[counted] == '}' ? -1 : 0;
        if (depth == 1)
            return i + search.size();
        if (i + 1 >= json.size())
            return missing();
        i = json.find(search, i + 1);
        if (i == std::string_view::npos)
            return missing();
    }
}

const JsonValue* FacebookManager::Walk(const JsonValue::Object& root, const std::vector<std::string>& path)
{
    if (path.empty())
        ThrowArgument("The key path is empty.");
    const JsonValue::Object* current = &root;
    for (size_t k = 0; k + 1 < path.size(); ++k)
    {
        const JsonValue* v = current->TryGet(path[k]);
        if (!v)
            return nullptr;
        if (v->IsObject())
            current = &v->AsObject();
    }
    return current->TryGet(path.back());
}
} // namespace Game
