/*
 * Answers the engine's questions about class attributes by walking a script class and its bases.
 * Each query starts from the same chain, nearest class first and ending below MonoBehaviour, and
 * then looks at the attributes declared on each class in it. Inheritance of attributes therefore
 * comes from the walk, not from the attribute tables.
 */
#include "ScriptApi/AttributeHelperEngine.h"

#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
namespace
{
// The class and its bases, nearest first, up to but not including MonoBehaviour.
std::vector<const ScriptClass*> ChainBelowMonoBehaviour(const Ref<Type>& type)
{
    std::vector<const ScriptClass*> chain;
    const ScriptClass* mono = ScriptClassOf<MonoBehaviour>();
    // For C deriving from B deriving from MonoBehaviour the chain is C, B. A null type or
    // MonoBehaviour itself gives an empty chain, and a class outside that family is followed up to
    // its root.
    for (const ScriptClass* c = type.IsNullReference() ? nullptr : ClassFromTypeObject(type.Get()); c && c != mono; c = c->parent)
        chain.push_back(c);
    return chain;
}

bool HasOwnAttribute(const ScriptClass* c, const ScriptClass* attribute)
{
    // Matches the exact attribute class among those declared on c; bases are the caller's concern.
    for (const ScriptAttribute& a : c->attributes)
        if (a.GetClass() == attribute)
            return true;
    return false;
}
} // namespace

Ref<Type> AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Ref<Type> type)
{
    std::vector<const ScriptClass*> chain = ChainBelowMonoBehaviour(type);
    const ScriptClass* disallow = ScriptClassOf<DisallowMultipleAttribute>();
    // Read backwards, so the base-most marked class wins: if both C and its base B carry the
    // attribute, B is returned.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (HasOwnAttribute(*it, disallow))
            return TypeOfClass(*it);
    return nullptr;
}

Ref<Array<Ref<Type>>> AttributeHelperEngine::GetRequiredComponents(Ref<Type> klass)
{
    const ScriptClass* require = ScriptClassOf<RequiredComponentsAttribute>();
    const ScriptClass* mono = ScriptClassOf<MonoBehaviour>();
    std::vector<const ScriptClass*> chain = ChainBelowMonoBehaviour(klass);
    bool listMade = false;
    std::vector<Ref<Type>> list;
    for (const ScriptClass* c : chain)
    {
        // Counted before the main pass because the shortcut below applies only if this class has
        // exactly one such attribute.
        int own = 0;
        for (const ScriptAttribute& a : c->attributes)
            own += a.GetClass() == require;
        for (const ScriptAttribute& a : c->attributes)
        {
            if (a.GetClass() != require)
                continue;
            // A single attribute right below MonoBehaviour is answered as it stands, nulls included.
            if (!listMade && own == 1 && c->parent == mono)
            {
                Ref<Array<Ref<Type>>> three = New<Array<Ref<Type>>>(3);
                for (int i = 0; i < 3; ++i)
                    if (const ScriptClass* t = a.GetType(i))
                        (*three)[i] = TypeOfClass(t);
                return three;
            }
            // Set even if the attribute names no class, so the result is then an empty array and
            // not null. Types named more than once stay in the list more than once.
            listMade = true;
            for (int i = 0; i < 3; ++i)
                if (const ScriptClass* t = a.GetType(i))
                    list.push_back(TypeOfClass(t));
        }
    }
    if (!listMade)
        return nullptr;
    Ref<Array<Ref<Type>>> result = New<Array<Ref<Type>>>(int32_t(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        (*result)[int32_t(i)] = list[i];
    return result;
}

bool AttributeHelperEngine::CheckIsEditorScript(Ref<Type> klass)
{
    const ScriptClass* editMode = ScriptClassOf<RunInEditModeAttribute>();
    for (const ScriptClass* c : ChainBelowMonoBehaviour(klass))
        if (HasOwnAttribute(c, editMode))
            return true;
    return false;
}

void RegisterAttributeHelperEngineClasses(ScriptImageBuilder& img)
{
    img.Class<DisallowMultipleAttribute>("OrvanEngine", "DisallowMultipleAttribute");
    img.Class<RequiredComponentsAttribute>("OrvanEngine", "RequiredComponentsAttribute");
    img.Class<RunInEditModeAttribute>("OrvanEngine", "RunInEditModeAttribute");
    img.Class<ComponentMenuAttribute>("OrvanEngine", "ComponentMenuAttribute");
    // The engine calls these queries by the registered text, so renaming a C++ method must leave
    // the strings alone.
    img.Class<AttributeHelperEngine>("OrvanEngine", "AttributeHelperEngine")
        .StaticMethod("CheckIsEditorScript", &AttributeHelperEngine::CheckIsEditorScript)
        .StaticMethod("GetParentTypeDisallowingMultipleInclusion", &AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion)
        .StaticMethod("GetRequiredComponents", &AttributeHelperEngine::GetRequiredComponents);
}
} // namespace OrvanEngine
