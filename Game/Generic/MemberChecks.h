#pragma once
// The typed layer of the in-scene test framework's checks, and the factories
// that set a check up on a game object in one call.
//
// MemberCheck and MemberComparison are script data assets with the settings and
// the overridable operations; a run reads `path` on `target` through a member
// path bound on the first run. Values travel boxed (Ref<ScriptObject>): a boxed
// value type, a script object or null. Concrete checks are registered script
// classes (CreateInstance makes them).
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"
#include "Game/Base/TypeName.h"
#include "Game/Utilities/Testing/MemberPath.h"
#include "ScriptApi/System.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
using Boxed = OrvanEngine::Ref<OrvanEngine::ScriptObject>;

// A type as the checks name it: a script class (value types by their boxed class).
using CheckType = const OrvanEngine::ScriptClass*;

namespace check_detail
{
template <class T>
struct Operand
{
    static constexpr bool isValue = true;
    static CheckType Type() { return OrvanEngine::ScriptTypeOf<T>()->GetClass(); }
    static Boxed Box(const T& v) { return OrvanEngine::BoxValue(v); }
    // Exact unboxing: null is the null-reference error, another type the invalid-cast error.
    static T Unbox(const Boxed& b)
    {
        if (b.IsNullReference())
            ThrowNullReference();
        if (b->GetScriptClass() != Type())
            ThrowCastFailed(b.Get(), TypeNameOf<T>());
        return *static_cast<const T*>(OrvanEngine::Unbox(b.Get()));
    }
};
template <class U>
struct Operand<OrvanEngine::Ref<U>>
{
    static constexpr bool isValue = false;
    static CheckType Type() { return OrvanEngine::ScriptClassOf<U>(); }
    static Boxed Box(const OrvanEngine::Ref<U>& v) { return Boxed(v.Get()); }
    // A verifying cast: null stays null.
    static OrvanEngine::Ref<U> Unbox(const Boxed& b) { return CastTo<U>(b, TypeNameOf<U>()); }
};
} // namespace check_detail

class MemberCheck : public OrvanEngine::ScriptableObject
{
public:
    // Settings.
    OrvanEngine::Ref<OrvanEngine::GameObject> target;
    OrvanEngine::Ref<OrvanEngine::String> path = OrvanEngine::String::New("");
    // The value the last run read.
    Boxed lastValue;
    // Bound on the first run from target and path, then kept.
    std::shared_ptr<MemberPath> memberPath;

    virtual Boxed GetHintObject() const { return nullptr; }
    virtual int32_t GetHintNumber() const { return 2; }
    virtual bool Evaluate(const Boxed& value) = 0;
    virtual std::vector<CheckType> GetAcceptedMemberTypes() const { return {}; }
    virtual CheckType GetCheckedType() const { return OrvanEngine::GetCoreScriptClass(OrvanEngine::kCoreObject); }
    virtual bool UsesCachedPath() const { return false; }
    virtual std::string GetSettingsText() const;
    // Logs the failure as an exception whose context is the component.
    virtual void ReportFailure(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& component);
    virtual std::string GetFailureText() const;

    // Reads the member and judges it.
    bool Run();
    // A copy of the source's settings, game-object settings naming `from` now naming `to`.
    static OrvanEngine::Ref<MemberCheck> CreateCopyFor(const OrvanEngine::Ref<MemberCheck>& source, const OrvanEngine::Ref<OrvanEngine::GameObject>& from,
                                                        const OrvanEngine::Ref<OrvanEngine::GameObject>& to);
    static std::vector<const OrvanEngine::ScriptField*> GetPublicFields(const OrvanEngine::ScriptClass* type);
    static bool IsSerializableField(const OrvanEngine::ScriptField& field);

    std::string PathText() const { return path.IsNullReference() ? std::string() : path->ToUTF8(); }

    static constexpr const char* kListSeparator = ", ";
};

#define GAME_COMPARISON_OPERAND(X) X(OtherMember, 0) X(Constant, 1) X(Null, 2)
GAME_ENUM(ComparisonOperand, "Game.ComparisonOperand", false, GAME_COMPARISON_OPERAND)

class MemberComparison : public MemberCheck
{
public:
    ComparisonOperand operandMode = ComparisonOperand::OtherMember;
    OrvanEngine::Ref<OrvanEngine::GameObject> otherTarget;
    // The second operand the last run used.
    Boxed otherValue;
    OrvanEngine::Ref<OrvanEngine::String> otherPath = OrvanEngine::String::New("");
    std::shared_ptr<MemberPath> otherMemberPath;
    Boxed constantObject;

    virtual bool Compare(const Boxed& value, const Boxed& other) = 0;
    // None: no restriction.
    virtual std::optional<std::vector<CheckType>> GetAcceptedOtherTypes() const { return std::nullopt; }
    virtual Boxed GetConstant() const { return constantObject; }
    virtual void SetConstant(const Boxed& value) { constantObject = value; }
    virtual Boxed GetDefaultConstant() const { ThrowNotSupported("The method or operation is not implemented."); }

    // The second operand by the mode (any other mode value reads the other member).
    Boxed Operand();
    bool Evaluate(const Boxed& value) override
    {
        otherValue = Operand();
        return Compare(value, otherValue);
    }
    std::string GetFailureText() const override;
    std::string OtherPathText() const { return otherPath.IsNullReference() ? std::string() : otherPath->ToUTF8(); }
};

// A check of a value of reference type T.
template <class T>
class TypedMemberCheck : public MemberCheck
{
public:
    virtual bool EvaluateTyped(const T& value) = 0;
    bool Evaluate(const Boxed& value) override { return EvaluateTyped(check_detail::Operand<T>::Unbox(value)); }
    std::vector<CheckType> GetAcceptedMemberTypes() const override { return {check_detail::Operand<T>::Type()}; }
    CheckType GetCheckedType() const override { return check_detail::Operand<T>::Type(); }
    bool UsesCachedPath() const override { return true; }
};

// A comparison of a TValue member with a TOther operand, converted once and
// handed to the typed test; the constant is kept typed.
template <class TValue, class TOther>
class TypedComparison : public MemberComparison
{
public:
    TOther constant{};

    virtual bool CompareTyped(const TValue& value, const TOther& other) = 0;

    Boxed GetConstant() const override { return check_detail::Operand<TOther>::Box(constant); }
    void SetConstant(const Boxed& value) override { constant = check_detail::Operand<TOther>::Unbox(value); }
    Boxed GetDefaultConstant() const override { return check_detail::Operand<TOther>::Box(TOther{}); }
    bool Compare(const Boxed& value, const Boxed& other) override
    {
        if (other.IsNullReference() && check_detail::Operand<TOther>::isValue)
            ThrowArgument("A comparison of a value type needs a second operand.");
        return CompareTyped(check_detail::Operand<TValue>::Unbox(value), check_detail::Operand<TOther>::Unbox(other));
    }
    std::vector<CheckType> GetAcceptedMemberTypes() const override { return {check_detail::Operand<TValue>::Type()}; }
    std::optional<std::vector<CheckType>> GetAcceptedOtherTypes() const override
    {
        return std::vector<CheckType>{check_detail::Operand<TOther>::Type()};
    }
    bool UsesCachedPath() const override { return true; }
    template <class X>
    static constexpr bool IsValueType() { return check_detail::Operand<X>::isValue; }
};

template <class T>
class SameTypeComparison : public TypedComparison<T, T>
{
};

template <class T>
class ApproximateComparer : public SameTypeComparison<T>
{
public:
    // Both near zero, or near each other; a NaN anywhere, or tolerance 0, fails.
    static bool ApproximatelyEqual(float a, float b, double tolerance)
    {
        if (static_cast<double>(std::fabs(a)) < tolerance && static_cast<double>(std::fabs(b)) < tolerance)
            return true;
        return static_cast<double>(std::fabs(a - b)) < tolerance;
    }
};

// ---- Factories --------------------------------------------------------------
// TComponent is the framework's check component: a script component with an
// `events` mask, `SetCheck` (which aims the check at the component's object)
// and the creation site (`creationFile`, `creationLine`).
// The caller's file and line. clang before 15 has no source_location with
// libstdc++ (it lacks the builtin that needs), so the sites come from the
// builtins both compilers have; in a default argument they name the caller.
struct SourceSite
{
    const char* file = "";
    uint32_t line = 0;
    static constexpr SourceSite Current(const char* file = __builtin_FILE(), uint32_t line = __builtin_LINE()) { return SourceSite{file, line}; }
};

struct CheckFactory
{
    // The creation site: the caller's source file (from the source root on) and line.
    static void RecordSite(std::string& file, int32_t& line, const SourceSite& site);

    template <class T, class TComponent, class TEvents>
    static OrvanEngine::Ref<T> AddWithCheck(OrvanEngine::Ref<TComponent>& component, TEvents events, const OrvanEngine::Ref<OrvanEngine::GameObject>& target,
                                            const std::string& path, const SourceSite& site = SourceSite::Current())
    {
        component = Deref(target).template AddComponent<TComponent>();
        component->events = events;
        OrvanEngine::Ref<T> check = OrvanEngine::ScriptableObject::CreateInstance<T>();
        if (check.IsNullReference())
            ThrowInvalidOperation("The check type " + TypeNameOf<T>() + " is not a registered script class.");
        component->SetCheck(OrvanEngine::Ref<MemberCheck>(check.Get()));
        check->target = target;
        check->path = OrvanEngine::String::New(path);
        RecordSite(component->creationFile, component->creationLine, site);
        return check;
    }
    template <class T, class TComponent, class TEvents>
    static OrvanEngine::Ref<T> AddWithCheck(TEvents events, const OrvanEngine::Ref<OrvanEngine::GameObject>& target, const std::string& path,
                                            const SourceSite& site = SourceSite::Current())
    {
        OrvanEngine::Ref<TComponent> component;
        return AddWithCheck<T>(component, events, target, path, site);
    }
    // A constant second operand; a null constant gives the Null operand and stores nothing.
    template <class T, class TComponent, class TEvents>
    static OrvanEngine::Ref<T> AddWithConstant(OrvanEngine::Ref<TComponent>& component, TEvents events, const OrvanEngine::Ref<OrvanEngine::GameObject>& target,
                                               const std::string& path, const Boxed& constant, const SourceSite& site = SourceSite::Current())
    {
        OrvanEngine::Ref<T> check = AddWithCheck<T>(component, events, target, path, site);
        if (!constant.IsNullReference())
        {
            check->operandMode = ComparisonOperand::Constant;
            check->SetConstant(constant);
        }
        else
            check->operandMode = ComparisonOperand::Null;
        return check;
    }
    // Another object's member as second operand.
    template <class T, class TComponent, class TEvents>
    static OrvanEngine::Ref<T> AddWithOther(OrvanEngine::Ref<TComponent>& component, TEvents events, const OrvanEngine::Ref<OrvanEngine::GameObject>& target,
                                            const std::string& path, const OrvanEngine::Ref<OrvanEngine::GameObject>& other, const std::string& otherPath,
                                            const SourceSite& site = SourceSite::Current())
    {
        OrvanEngine::Ref<T> check = AddWithCheck<T>(component, events, target, path, site);
        check->operandMode = ComparisonOperand::OtherMember;
        check->otherTarget = other;
        check->otherPath = OrvanEngine::String::New(otherPath);
        return check;
    }
};
} // namespace Game
