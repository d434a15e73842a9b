#pragma once
// A textual path into a game object: a component type name, then field and
// property names, separated by full stops ("Health.current"). The members are
// the script class table's: registered fields, and `get_` methods taking nothing
// as properties. A path bound once can be re-read through a cached chain of
// members, so a check run every frame does not repeat the look-ups by name.
#include <string>
#include <vector>

#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
// A malformed path or a member the type does not have.
class MemberPathError : public OrvanEngine::ScriptException
{
public:
    using ScriptException::ScriptException;
};
class MemberPathException : public OrvanEngine::ExceptionObject
{
public:
    static constexpr const char* kPrefix = "Invalid member path: ";
    [[noreturn]] static void Raise(std::string_view text);
};

// One step of a chain: a field, a property's read accessor, or an empty slot.
struct MemberHandle
{
    enum class Kind
    {
        Field,
        Accessor,
        Empty,
    };
    Kind kind = Kind::Empty;
    const OrvanEngine::ScriptField* field = nullptr;
    const OrvanEngine::ScriptMethod* accessor = nullptr;
    std::string name;
};

class MemberPath
{
public:
    using Boxed = OrvanEngine::Ref<OrvanEngine::ScriptObject>;
    static constexpr const char* kSeparator = ".";

    MemberPath(OrvanEngine::Ref<OrvanEngine::GameObject> target, const std::string& path);

    static void Validate(const std::string& path);
    Boxed GetRoot() const;
    std::vector<MemberHandle> GetMembers() const;
    static Boxed GetValue(const Boxed& object, const MemberHandle& member);
    Boxed Resolve(bool useCache);
    // The class of the value the path ends at (null when unknown).
    const OrvanEngine::ScriptClass* GetValueType() const;

    static bool TryGetValueType(const OrvanEngine::Ref<OrvanEngine::GameObject>& target, const std::string& path, const OrvanEngine::ScriptClass*& type);
    static bool TryGetValue(const OrvanEngine::Ref<OrvanEngine::GameObject>& target, const std::string& path, Boxed& value);
    static bool IsValueType(const OrvanEngine::ScriptClass* type) { return type && type->IsValueType(); }
    static const OrvanEngine::ScriptField* FindField(const OrvanEngine::ScriptClass* type, std::string_view name);
    // The read accessor of a property ("get_" + name, no parameters), or null.
    static const OrvanEngine::ScriptMethod* FindProperty(const OrvanEngine::ScriptClass* type, std::string_view name);

    const std::string& GetPath() const { return m_Path; }
    const OrvanEngine::Ref<OrvanEngine::GameObject>& GetTarget() const { return m_Target; }

private:
    Boxed m_CachedRoot;
    std::vector<MemberHandle> m_CachedChain;
    bool m_HasChain = false;
    OrvanEngine::Ref<OrvanEngine::GameObject> m_Target;
    std::string m_Path;
};

// Registers the path error's class (in the game's image).
void RegisterMemberPathClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
