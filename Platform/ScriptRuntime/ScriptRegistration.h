#pragma once
// Typed registration of script classes: one function per image, called at
// runtime start in a fixed order (never from static initialisers).
//
//   void RegisterGameScriptClasses()
//   {
//       ScriptImageBuilder img = RegisterScriptImage("Game.dll");
//       img.Class<PlayerController>("Game", "PlayerController").Base<MonoBehaviour>()
//           .Field("speed", &PlayerController::speed)
//           .Field("hp", &PlayerController::hp, kScriptFieldPrivate, {Attr<SerializeField>()})
//           .Method("Update", &PlayerController::Update);
//   }
//
// Member types map to type codes at compile time (ScriptTypes.h); a member of a
// type that cannot cross into script code fails to compile.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
template <class A>
ScriptAttribute Attr(int32_t value = 0) { return ScriptAttribute{&detail::ClassFn<A>, value}; }

namespace detail
{
ScriptClass& AddClass(ScriptImage& image, std::string_view nameSpace, std::string_view name, const ScriptClass* declaring);
[[noreturn]] void FailRegistration(const char* what, std::string_view name);
void RaiseNullTarget(const ScriptMethod& method);
[[noreturn]] void RaiseInvalidCastTarget(const ScriptMethod& method);

// An argument from its raw slot.
template <class A>
decltype(auto) ArgFrom(void* p)
{
    using V = std::remove_cvref_t<A>;
    if constexpr (IsRef<V>::value)
        return V(static_cast<typename V::element_type*>(static_cast<ScriptObject*>(p)));
    else if constexpr (std::is_pointer_v<V>)
        return static_cast<V>(p);
    else if constexpr (std::is_reference_v<A>)
        return *static_cast<V*>(p);
    else
        return V(*static_cast<V*>(p));
}

template <class R>
Ref<ScriptObject> ResultToObject(R&& r)
{
    using V = std::remove_cvref_t<R>;
    if constexpr (IsRef<V>::value)
        return Ref<ScriptObject>(r.Get());
    else
        return BoxValue<V>(r);
}

template <class F>
F LoadTarget(const ScriptMethod& m)
{
    static_assert(sizeof(F) <= sizeof(m.target));
    F f;
    std::memcpy(&f, m.target, sizeof(F));
    return f;
}

template <class T, class F, class R, class... A, size_t... I>
Ref<ScriptObject> CallMember(const ScriptMethod& m, ScriptObject* self, void** args, std::index_sequence<I...>)
{
    if (!self) [[unlikely]]
        RaiseNullTarget(m);
    T* obj;
    if constexpr (std::is_base_of_v<ScriptObject, T>)
        obj = static_cast<T*>(self);
    else
    {
        // An interface: the object's class implements it through a C++ base.
        obj = dynamic_cast<T*>(self);
        if (!obj)
            RaiseInvalidCastTarget(m);
    }
    F f = LoadTarget<F>(m);
    if constexpr (std::is_void_v<R>)
    {
        (obj->*f)(ArgFrom<A>(args[I])...);
        return nullptr;
    }
    else
        return ResultToObject<R>((obj->*f)(ArgFrom<A>(args[I])...));
}

template <class F, class R, class... A, size_t... I>
Ref<ScriptObject> CallStatic(const ScriptMethod& m, ScriptObject*, void** args, std::index_sequence<I...>)
{
    F f = LoadTarget<F>(m);
    if constexpr (std::is_void_v<R>)
    {
        f(ArgFrom<A>(args[I])...);
        return nullptr;
    }
    else
        return ResultToObject<R>(f(ArgFrom<A>(args[I])...));
}

template <class T, class F, class R, class... A>
Ref<ScriptObject> MemberThunk(const ScriptMethod& m, ScriptObject* self, void** args)
{
    return CallMember<T, F, R, A...>(m, self, args, std::index_sequence_for<A...>{});
}
template <class F, class R, class... A>
Ref<ScriptObject> StaticThunk(const ScriptMethod& m, ScriptObject* self, void** args)
{
    return CallStatic<F, R, A...>(m, self, args, std::index_sequence_for<A...>{});
}

template <class T>
ScriptObject* CreateInstance()
{
    T* p = new T();
    if (const ScriptClass* klass = ScriptClassOf<T>())
        p->SetScriptClassInternal(klass);
    return p;
}

void SetDefaultParent(ScriptClass& klass);

// Whether T's ScriptObject base starts the object. Script code reads a field at
// the script object's address plus the member's offset in T, so a class with a
// C++ base ahead of ScriptObject would have every field read from the wrong
// place. Taken from the this-adjustment a base member pointer gains on its way
// to T (no object needed, so no cast of memory that holds none); that
// adjustment is zero exactly when the base is at offset 0.
template <class T>
bool ScriptBaseStartsObject()
{
    using Own = void (T::*)() const noexcept;
    const Own own = static_cast<void (ScriptObject::*)() const noexcept>(&ScriptObject::Retain);
    struct Parts
    {
        uintptr_t function;
        ptrdiff_t adjustment;
    };
    static_assert(sizeof(Own) == sizeof(Parts), "member function pointers are a function and a this adjustment");
    return std::bit_cast<Parts>(own).adjustment == 0;
}

// The messages the engine calls on script components by name. A member of one of
// these names that the registration leaves out is never called, silently; the
// builder notes every one the class has, so the class cache can say so.
#define ORVAN_SCRIPT_MESSAGE_NAMES(X)                                                                                   \
    X(Awake) X(Start) X(Update) X(LateUpdate) X(FixedUpdate) X(OnEnable) X(OnDisable) X(OnDestroy) X(OnGUI)              \
    X(OnValidate) X(OnRenderObject) X(OnRenderImage) X(OnDrawGizmos) X(OnApplicationPause) X(OnApplicationFocus)         \
    X(OnApplicationQuit) X(OnLevelWasLoaded) X(OnBecameVisible) X(OnBecameInvisible) X(OnTransformParentChanged)         \
    X(OnTransformChildrenChanged) X(OnRectTransformDimensionsChange) X(OnBeforeTransformParentChanged)                   \
    X(OnCanvasGroupChanged) X(OnPreCull) X(OnPreRender) X(OnPostRender) X(OnWillRenderObject)                            \
    X(OnCollisionEnter2D) X(OnCollisionStay2D) X(OnCollisionExit2D) X(OnTriggerEnter2D) X(OnTriggerStay2D)               \
    X(OnTriggerExit2D) X(OnMouseDown) X(OnMouseUp) X(OnMouseUpAsButton) X(OnMouseEnter) X(OnMouseExit) X(OnMouseOver)   \
    X(OnMouseDrag) X(OnAudioFilterRead) X(OnDidApplyAnimationProperties)

template <class T>
void NoteDeclaredMessages(ScriptClass& klass)
{
#define ORVAN_NOTE_MESSAGE(name)                                      \
    if constexpr (requires { &T::name; })                             \
        if (std::find(klass.declaredMessages.begin(), klass.declaredMessages.end(), std::string_view(#name)) == \
            klass.declaredMessages.end())                             \
            klass.declaredMessages.push_back(#name);
    ORVAN_SCRIPT_MESSAGE_NAMES(ORVAN_NOTE_MESSAGE)
#undef ORVAN_NOTE_MESSAGE
}
} // namespace detail

template <class T>
class ScriptClassBuilder
{
public:
    explicit ScriptClassBuilder(ScriptClass& klass) : m_Class(&klass) {}
    ~ScriptClassBuilder()
    {
        if constexpr (std::is_base_of_v<ScriptObject, T>)
            detail::NoteDeclaredMessages<T>(*m_Class);
    }

    ScriptClass& Get() const { return *m_Class; }

    template <class B>
    ScriptClassBuilder& Base()
    {
        static_assert(std::is_base_of_v<B, T> || std::is_enum_v<T> || !std::is_base_of_v<ScriptObject, T>, "a script class's base is its C++ base");
        const ScriptClass* parent = ScriptClassOf<B>();
        if (!parent)
            detail::FailRegistration("base class registered after its subclass", m_Class->name);
        m_Class->parent = parent;
        return *this;
    }
    // A parent that has no C++ type of its own (a class sharing its base's layout).
    ScriptClassBuilder& Parent(const ScriptClass* parent)
    {
        m_Class->parent = parent;
        return *this;
    }
    template <class I>
    ScriptClassBuilder& Interface()
    {
        m_Class->interfaces.push_back(ScriptClassOf<I>());
        return *this;
    }
    ScriptClassBuilder& Flags(uint32_t flags)
    {
        m_Class->flags |= flags;
        if (flags & (kScriptClassAbstract | kScriptClassInterface | kScriptClassGenericDefinition))
            m_Class->create = nullptr;
        return *this;
    }
    ScriptClassBuilder& Attribute(ScriptAttribute attribute)
    {
        m_Class->attributes.push_back(attribute);
        return *this;
    }

    template <class M, class C>
    ScriptClassBuilder& Field(std::string_view name, M C::*member, uint32_t flags = kScriptFieldPublic, std::initializer_list<ScriptAttribute> attributes = {})
    {
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
        if constexpr (std::is_base_of_v<ScriptObject, T>)
            if (!detail::ScriptBaseStartsObject<T>())
                detail::FailRegistration("a class with fields must derive from its script base first, so the fields sit at their offsets from it", m_Class->name);
        M T::*own = member;
        static_assert(sizeof(own) == sizeof(std::ptrdiff_t), "data member pointers are offsets");
        ScriptField& f = m_Class->fields.emplace_back();
        f.name = name;
        f.parent = m_Class;
        f.type = ScriptTypeOf<M>();
        f.offset = static_cast<size_t>(std::bit_cast<std::ptrdiff_t>(own));
        f.flags = flags;
        f.attributes = attributes;
        return *this;
    }
    template <class M>
    ScriptClassBuilder& StaticField(std::string_view name, M* variable, uint32_t flags = kScriptFieldPublic)
    {
        ScriptField& f = m_Class->fields.emplace_back();
        f.name = name;
        f.parent = m_Class;
        f.type = ScriptTypeOf<M>();
        f.flags = flags | kScriptFieldStatic;
        f.staticAddress = variable;
        return *this;
    }

    template <class C, class R, class... A>
    ScriptClassBuilder& Method(std::string_view name, R (C::*fn)(A...), std::initializer_list<ScriptAttribute> attributes = {})
    {
        return AddMember<R (C::*)(A...), R, A...>(name, fn, attributes);
    }
    template <class C, class R, class... A>
    ScriptClassBuilder& Method(std::string_view name, R (C::*fn)(A...) const, std::initializer_list<ScriptAttribute> attributes = {})
    {
        return AddMember<R (C::*)(A...) const, R, A...>(name, fn, attributes);
    }
    template <class R, class... A>
    ScriptClassBuilder& StaticMethod(std::string_view name, R (*fn)(A...), std::initializer_list<ScriptAttribute> attributes = {})
    {
        ScriptMethod& m = NewMethod<R, A...>(name, attributes);
        m.isStatic = true;
        m.thunk = &detail::StaticThunk<R (*)(A...), R, A...>;
        std::memcpy(m.target, &fn, sizeof(fn));
        return *this;
    }
    // The last method added is a generic method definition (skipped by look-ups).
    ScriptClassBuilder& GenericDefinition()
    {
        m_Class->methods.back().isGenericDefinition = true;
        return *this;
    }

private:
    template <class F, class R, class... A, class FnPtr>
    ScriptClassBuilder& AddMember(std::string_view name, FnPtr fn, std::initializer_list<ScriptAttribute> attributes)
    {
        ScriptMethod& m = NewMethod<R, A...>(name, attributes);
        F own = fn;
        m.thunk = &detail::MemberThunk<T, F, R, A...>;
        std::memcpy(m.target, &own, sizeof(own));
        if constexpr (sizeof...(A) == 0 && std::is_void_v<R> && std::is_base_of_v<ScriptObject, T> && std::is_same_v<F, void (T::*)()>)
            m.voidMember = static_cast<void (ScriptObject::*)()>(own);
        return *this;
    }
    template <class R, class... A>
    ScriptMethod& NewMethod(std::string_view name, std::initializer_list<ScriptAttribute> attributes)
    {
        ScriptMethod& m = m_Class->methods.emplace_back();
        m.name = name;
        m.klass = m_Class;
        m.params = {ScriptTypeOf<A>()...};
        m.returnType = ScriptTypeOf<R>();
        m.attributes = attributes;
        return m;
    }

    ScriptClass* m_Class;
};

class ScriptImageBuilder
{
public:
    explicit ScriptImageBuilder(ScriptImage& image) : m_Image(&image) {}
    ScriptImage& Get() const { return *m_Image; }

    // A reference class (T derives from ScriptObject).
    template <class T>
    ScriptClassBuilder<T> Class(std::string_view nameSpace, std::string_view name, uint32_t flags = 0)
    {
        return Class<T>(nameSpace, name, nullptr, flags);
    }
    // A class nested in an already registered one: its name is the inner name.
    template <class T, class Outer>
    ScriptClassBuilder<T> NestedClass(std::string_view name, uint32_t flags = 0)
    {
        const ScriptClass* outer = ScriptClassOf<Outer>();
        if (!outer)
            detail::FailRegistration("nested class registered before its outer class", name);
        return Class<T>(outer->nameSpace, name, outer, flags);
    }
    // An interface: I is a C++ interface (no ScriptObject base) that implementing
    // classes also derive from; its methods dispatch through it.
    template <class I>
    ScriptClassBuilder<I> InterfaceClass(std::string_view nameSpace, std::string_view name)
    {
        static_assert(std::is_polymorphic_v<I> && !std::is_base_of_v<ScriptObject, I>, "interfaces are C++ interfaces");
        ScriptClass& k = detail::AddClass(*m_Image, nameSpace, name, nullptr);
        k.flags = kScriptClassInterface | kScriptClassAbstract;
        k.valueSize = sizeof(void*);
        k.selfType = {kScriptTypeClass, &detail::ClassFn<I>, nullptr, false};
        ScriptClassSlot<I>::value = &k;
        return ScriptClassBuilder<I>(k);
    }
    // A value type nested in an already registered class.
    template <class T, class Outer>
    ScriptClassBuilder<T> NestedValueType(std::string_view name, uint32_t flags = 0)
    {
        const ScriptClass* outer = ScriptClassOf<Outer>();
        if (!outer)
            detail::FailRegistration("nested value type registered before its outer class", name);
        return ValueType<T>(outer->nameSpace, name, flags, outer);
    }
    // A value type (a plain struct), or an enum.
    template <class T>
    ScriptClassBuilder<T> ValueType(std::string_view nameSpace, std::string_view name, uint32_t flags = 0, const ScriptClass* declaring = nullptr)
    {
        static_assert(std::is_trivially_copyable_v<T>, "value types are plain data");
        ScriptClass& k = detail::AddClass(*m_Image, nameSpace, name, declaring);
        k.flags = flags | kScriptClassValueType | kScriptClassSealed | (std::is_enum_v<T> ? static_cast<uint32_t>(kScriptClassEnum) : 0u);
        k.instanceSize = sizeof(T);
        k.valueSize = sizeof(T);
        k.selfType = {kScriptTypeValueType, &detail::ClassFn<T>, nullptr, false};
        if constexpr (std::is_enum_v<T>)
            k.enumBaseCode = ScriptTypeOf<std::underlying_type_t<T>>()->code;
        detail::SetDefaultParent(k);
        ScriptClassSlot<T>::value = &k;
        return ScriptClassBuilder<T>(k);
    }

private:
    template <class T>
    ScriptClassBuilder<T> Class(std::string_view nameSpace, std::string_view name, const ScriptClass* declaring, uint32_t flags)
    {
        static_assert(std::is_base_of_v<ScriptObject, T>, "script classes derive from ScriptObject");
        ScriptClass& k = detail::AddClass(*m_Image, nameSpace, name, declaring);
        k.flags = flags;
        k.instanceSize = sizeof(T);
        k.valueSize = sizeof(void*);
        k.selfType = {kScriptTypeClass, &detail::ClassFn<T>, nullptr, false};
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            if (!(flags & (kScriptClassAbstract | kScriptClassInterface | kScriptClassGenericDefinition)))
                k.create = &detail::CreateInstance<T>;
        detail::SetDefaultParent(k);
        ScriptClassSlot<T>::value = &k;
        return ScriptClassBuilder<T>(k);
    }

    ScriptImage* m_Image;
};

// The image of that name (made on first use); classes are added in call order.
ScriptImageBuilder RegisterScriptImage(std::string_view name);
} // namespace OrvanEngine
