/*
 * Runs the checks: a check resolves a member of its target to a boxed value, judges it, and can
 * describe the outcome as text. Run leaves the value it read in lastValue, and a comparison's
 * evaluation leaves its second operand in otherValue, so the failure texts describe the latest run
 * and must be built before the next one. The remaining code works from script class metadata: the
 * field tables drive the settings text and the copying of a check for another object.
 */
#include "Game/Generic/MemberChecks.h"

#include <algorithm>
#include <cstring>

#include "Game/Base/Text.h"
#include "Game/Utilities/Testing/CheckComponent.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/TypeOf.h"

namespace Game
{
using OrvanEngine::Ref;
using OrvanEngine::ScriptClass;
using OrvanEngine::ScriptField;

namespace
{
// Pieces of the failure texts.
constexpr const char* kFailedText = " failed: ";
constexpr const char* kAtText = " at ";
constexpr const char* kReadText = " read ";
constexpr const char* kAgainstText = " against ";
constexpr const char* kOtherText = "; other ";
constexpr const char* kValueText = ", value ";

// A value's own text: texts and numbers as themselves, anything else as
// ScriptObjectText gives it.
std::string TextOf(const Boxed& value)
{
    using namespace OrvanEngine;
    // Null gives an empty text, so a failure message simply ends after its label.
    if (value.IsNullReference())
        return std::string();
    ScriptObject* o = value.Get();
    if (const auto* text = dynamic_cast<const String*>(o))
        return text->ToUTF8();
    const ScriptClass* k = o->GetScriptClass();
    const void* d = Unbox(o);
    if (k && d)
    {
        // Classes are matched exactly; a boxed value of a class not listed here falls through to
        // ScriptObjectText.
        if (k == GetCoreScriptClass(kCoreInt32))
            return ToText(*static_cast<const int32_t*>(d));
        if (k == GetCoreScriptClass(kCoreBoolean))
            return ToText(*static_cast<const bool*>(d));
        if (k == GetCoreScriptClass(kCoreSingle))
            return ToText(*static_cast<const float*>(d));
        if (k == GetCoreScriptClass(kCoreDouble))
            return ToText(*static_cast<const double*>(d));
        if (k == GetCoreScriptClass(kCoreInt64))
            return ToText(*static_cast<const int64_t*>(d));
        // Widening to int64_t keeps the unsigned range: 4294967295 stays itself instead of turning
        // into -1.
        if (k == GetCoreScriptClass(kCoreUInt32))
            return ToText(static_cast<int64_t>(*static_cast<const uint32_t*>(d)));
        if (k == GetCoreScriptClass(kCoreInt16))
            return ToText(static_cast<int64_t>(*static_cast<const int16_t*>(d)));
        if (k == GetCoreScriptClass(kCoreByte))
            return ToText(static_cast<int64_t>(*static_cast<const uint8_t*>(d)));
    }
    return ScriptObjectText(o);
}

// An object without a script class is named by its C++ dynamic type instead.
std::string ClassNameOf(const OrvanEngine::ScriptObject& o)
{
    const ScriptClass* k = o.GetScriptClass();
    return k ? OrvanEngine::ScriptClassFullName(k) : DynamicTypeName(typeid(o));
}

// The offset counts bytes from the start of the object, hence the byte pointer.
unsigned char* FieldAddress(OrvanEngine::ScriptObject* object, const ScriptField& f) { return reinterpret_cast<unsigned char*>(object) + f.offset; }
} // namespace

// The path object is built only while memberPath is empty, so a new text in path has no effect
// after the first run until memberPath is reset. If resolving throws, lastValue keeps the value of
// the run before.
bool MemberCheck::Run()
{
    if (!memberPath)
    {
        if (path.IsNullReference())
            ThrowNullReference();
        memberPath = std::make_shared<MemberPath>(target, path->ToUTF8());
    }
    // Stored before the judgement, so the value is available to the failure text even when
    // Evaluate throws.
    lastValue = memberPath->Resolve(UsesCachedPath());
    return Evaluate(lastValue);
}

Boxed MemberComparison::Operand()
{
    switch (operandMode)
    {
    case ComparisonOperand::Null: return nullptr;
    case ComparisonOperand::Constant: return GetConstant();
    default:
        // Tested before the path: without another target the operand is null, and a null otherPath
        // raises no error. TypedComparison then rejects that null if its operand is a value type.
        if (!otherTarget)
            return nullptr;
        if (!otherMemberPath)
        {
            if (otherPath.IsNullReference())
                ThrowNullReference();
            otherMemberPath = std::make_shared<MemberPath>(otherTarget, otherPath->ToUTF8());
        }
        return otherMemberPath->Resolve(UsesCachedPath());
    }
}

// With class Game.A, a target whose text is Door, path hits and a read value of 3, this gives
// "Game.A failed: Door at hits read 3".
std::string MemberCheck::GetFailureText() const
{
    return ClassNameOf(*this) + kFailedText + TextOf(Boxed(target.Get())) + kAtText + PathText() + kReadText + TextOf(lastValue);
}

std::string MemberComparison::GetFailureText() const
{
    // The target's name: without a target this text cannot be built (the null-reference error).
    std::string text = ClassNameOf(*this) + kFailedText + Deref(target).get_name()->ToUTF8() + MemberPath::kSeparator + PathText() + kListSeparator;
    text += EnumText(operandMode);
    switch (operandMode)
    {
    case ComparisonOperand::OtherMember: text += kAgainstText + TextOf(Boxed(otherTarget.Get())) + kAtText + OtherPathText(); break;
    // Asks the virtual getter, because typed comparisons keep their constant in a field of their
    // own. This is the present setting, while otherValue below is what the last run used.
    case ComparisonOperand::Constant: text += kListSeparator + TextOf(GetConstant()); break;
    case ComparisonOperand::Null: break;
    default: break;
    }
    // For a constant 5 and a read value 3 the text ends in "; other 5, value 3".
    return text + kOtherText + TextOf(otherValue) + kValueText + TextOf(lastValue);
}

// The parameter admits any MonoBehaviour, but the cast demands a CheckComponent; another kind
// fails there, before anything is logged.
void MemberCheck::ReportFailure(const Ref<OrvanEngine::MonoBehaviour>& component)
{
    Ref<CheckFailedException> error = CheckFailedException::Create(Ref<CheckComponent>(CastTo<CheckComponent>(component, "Game.CheckComponent")), *this);
    OrvanEngine::Debug::LogException(Ref<OrvanEngine::ExceptionObject>(error.Get()), Ref<OrvanEngine::Object>(component.Get()));
}

// Collects the chain from the type up to its root and walks it backwards, so inherited fields come
// before the type's own. The pointers refer to entries of the class tables, not to copies. A null
// type gives an empty list.
std::vector<const ScriptField*> MemberCheck::GetPublicFields(const ScriptClass* type)
{
    std::vector<const ScriptClass*> chain;
    for (const ScriptClass* k = type; k; k = k->parent)
        chain.push_back(k);
    std::vector<const ScriptField*> fields;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const ScriptField& f : (*it)->fields)
            if ((f.flags & OrvanEngine::kScriptFieldAccessMask) == OrvanEngine::kScriptFieldPublic && !(f.flags & OrvanEngine::kScriptFieldStatic))
                fields.push_back(&f);
    return fields;
}

// Value types and strings pass; of the other references only class types derived from the engine's
// Object do, so an array is refused.
bool MemberCheck::IsSerializableField(const ScriptField& field)
{
    if (field.flags & OrvanEngine::kScriptFieldNotSerialized)
        return false;
    const OrvanEngine::ScriptType t = field.type;
    if (t->IsValueType() || t->code == OrvanEngine::kScriptTypeString)
        return true;
    const ScriptClass* k = t->GetClass();
    return t->code == OrvanEngine::kScriptTypeClass && k && OrvanEngine::ScriptClassIsSubclassOf(k, OrvanEngine::ScriptClassOf<OrvanEngine::Object>());
}

std::string MemberCheck::GetSettingsText() const
{
    std::string text;
    const ScriptClass* own = GetScriptClass();
    if (!own)
        return text;
    // Only the fields declared by the concrete class are listed; inherited ones such as target and
    // path stay out.
    for (const ScriptField& f : own->fields)
    {
        if ((f.flags & OrvanEngine::kScriptFieldAccessMask) != OrvanEngine::kScriptFieldPublic || (f.flags & OrvanEngine::kScriptFieldStatic) || !IsSerializableField(f))
            continue;
        MemberHandle h;
        h.kind = MemberHandle::Kind::Field;
        h.field = &f;
        const Boxed value = MemberPath::GetValue(Boxed(const_cast<MemberCheck*>(this)), h);
        if (!value.IsNullReference())
        {
            if (f.type->code == OrvanEngine::kScriptTypeR4)
                text += ToText(*static_cast<const float*>(OrvanEngine::Unbox(value.Get())));
            else if (f.type->code == OrvanEngine::kScriptTypeR8)
                text += ToText(*static_cast<const double*>(OrvanEngine::Unbox(value.Get())));
            else
                text += TextOf(value);
        }
        // Added after a null value too, so each listed field keeps its position: 3, null and 7
        // give "3, , 7, ".
        text += kListSeparator;
    }
    return text;
}

// The copy gets the source's runtime class, not merely MemberCheck. Only public instance fields in
// the script class tables are carried over; a C++ member not listed there keeps what creation gave
// it.
Ref<MemberCheck> MemberCheck::CreateCopyFor(const Ref<MemberCheck>& source, const Ref<OrvanEngine::GameObject>& from, const Ref<OrvanEngine::GameObject>& to)
{
    const ScriptClass* klass = Deref(source).GetScriptClass();
    Ref<OrvanEngine::ScriptableObject> made = OrvanEngine::ScriptableObject::CreateInstance(OrvanEngine::TypeOfClass(klass));
    Ref<MemberCheck> copy = CastTo<MemberCheck>(made, "Game.MemberCheck");
    if (copy.IsNullReference())
        ThrowInvalidOperation("The check type " + OrvanEngine::ScriptClassFullName(klass) + " could not be created.");
    const ScriptClass* gameObjectClass = OrvanEngine::ScriptClassOf<OrvanEngine::GameObject>();
    for (const ScriptField* f : GetPublicFields(klass))
    {
        unsigned char* src = FieldAddress(source.Get(), *f);
        unsigned char* dst = FieldAddress(copy.Get(), *f);
        if (f->type->IsValueType())
        {
            // A plain byte copy of the value's size: it runs no copy constructor and raises no
            // reference count.
            std::memcpy(dst, src, f->type->GetClass()->valueSize);
            continue;
        }
        // References are copied shallowly, so both checks share the object referred to, except
        // where `from` is replaced by `to`; a field naming a third game object keeps it.
        Ref<OrvanEngine::ScriptObject> value(*reinterpret_cast<OrvanEngine::ScriptObject**>(src));
        // The exact class test comes first because it justifies the static_cast that follows.
        if (!value.IsNullReference() && value->GetScriptClass() == gameObjectClass &&
            OrvanEngine::Object::CompareObjects(static_cast<OrvanEngine::Object*>(value.Get()), from.Get()))
            value = Ref<OrvanEngine::ScriptObject>(to.Get());
        // A reference field is one counted pointer, whatever its declared class.
        *reinterpret_cast<Ref<OrvanEngine::ScriptObject>*>(dst) = value;
    }
    return copy;
}

void CheckFactory::RecordSite(std::string& file, int32_t& line, const SourceSite& site)
{
    std::string_view f = site.file;
    // An unknown site is recorded as an empty file with line -1.
    if (f.empty() || site.line == 0)
    {
        file.clear();
        line = -1;
        return;
    }
    // From the source root on: the part from the last top-level folder of the game.
    for (std::string_view root : {"/Game/", "/ScriptApi/", "/Tools/"})
        if (size_t at = f.rfind(root); at != std::string_view::npos)
        {
            // Skips up to and including the slash: in "/src/Game/Generic/A.cpp" the match is at 4,
            // five characters go, and "Game/Generic/A.cpp" remains. The first root in the list
            // that occurs wins; a path with none is kept whole.
            f.remove_prefix(at + 1);
            break;
        }
    file.assign(f);
    line = static_cast<int32_t>(site.line);
}
} // namespace Game
