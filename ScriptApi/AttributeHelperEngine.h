#pragma once
// Class attributes of script components that decide how they may be added to a
// game object, and the static queries the engine calls about them by name.
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptTypes.h"
#include "ScriptApi/TypeOf.h"

namespace OrvanEngine
{
class ScriptImageBuilder;

// At most one component of the carrying class (or of its subclasses) per game object.
class DisallowMultipleAttribute : public ScriptObject
{
};

// Components the carrying class needs on its game object; added first when missing.
class RequiredComponentsAttribute : public ScriptObject
{
};

// The carrying class also runs in the editor.
class RunInEditModeAttribute : public ScriptObject
{
};

// The carrying class's entry in the add-component menu; the attribute's text is the path.
class ComponentMenuAttribute : public ScriptObject
{
};

// .Attribute(ComponentMenu("Image Effects/Camera/Vignette")) on a class registration.
inline ScriptAttribute ComponentMenu(const char* path)
{
    ScriptAttribute a{&detail::ClassFn<ComponentMenuAttribute>, 0};
    a.text = path;
    return a;
}

// .Attribute(RequireComponents<Rigidbody>()) on a class registration; up to three classes.
template <class A, class B = void, class C = void>
ScriptAttribute RequireComponents()
{
    ScriptAttribute a{&detail::ClassFn<RequiredComponentsAttribute>, 0};
    a.types[0] = &detail::ClassFn<A>;
    if constexpr (!std::is_void_v<B>)
        a.types[1] = &detail::ClassFn<B>;
    if constexpr (!std::is_void_v<C>)
        a.types[2] = &detail::ClassFn<C>;
    return a;
}

class AttributeHelperEngine : public ScriptObject
{
public:
    // The class nearest MonoBehaviour in the type's ancestry that carries DisallowMultipleAttribute.
    static Ref<Type> GetParentTypeDisallowingMultipleInclusion(Ref<Type> type);
    // The required component types, or null when the class requires none.
    static Ref<Array<Ref<Type>>> GetRequiredComponents(Ref<Type> klass);
    static bool CheckIsEditorScript(Ref<Type> klass);
};

void RegisterAttributeHelperEngineClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
