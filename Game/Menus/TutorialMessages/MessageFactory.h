#pragma once
// Type name to a new message object. Every stored message class registers its
// full type name here (two names may make one class); an unknown name, null
// or empty, is the argument error naming it. The factory never answers null.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Text.h"
#include "ScriptApi/System.h"

namespace Game
{
struct MessageFactory
{
    using Constructor = std::function<OrvanEngine::Ref<OrvanEngine::ScriptObject>()>;

    static OrvanEngine::Ref<OrvanEngine::ScriptObject> Create(const NullableText& typeName);
    // A later registration of a name replaces the earlier one (a stand-in gives way to the real class).
    static void Register(std::string_view typeName, Constructor make);
    template <class T>
    static void Register(std::string_view typeName)
    {
        Register(typeName, [] { return OrvanEngine::Ref<OrvanEngine::ScriptObject>(OrvanEngine::New<T>().Get()); });
    }
    static bool IsKnown(std::string_view typeName);
    // The registered names in registration order.
    static std::vector<std::string> Names();
    // This folder's classes, once (the game's start and the tests call it).
    static void RegisterTutorialMessages();

    static constexpr const char* kUnknownTypeMessage = "Tutorial messages: no message class is named ";
};
} // namespace Game
