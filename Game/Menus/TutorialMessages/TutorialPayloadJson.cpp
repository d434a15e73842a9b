/*
 * Turns the authored JSON text of the tutorial routines into names and message payloads.
 * ReadTutorialRoutineTexts walks the routines and calls ReadTutorialPayload for their
 * requirements, tasks and follow-ups, which calls itself for nested payloads. The small helpers
 * below check the kind of a member before its value is read, and a path that grows with the depth
 * goes along so that an error can name the exact field.
 */
#include "Game/Menus/TutorialMessages/TutorialPayloadJson.h"

#include "Game/Base/Errors.h"
#include "Game/Base/Json.h"

namespace Game
{
namespace tutorial_json_detail
{
// Does not return, so callers may read a value straight after their check. A message looks like
// "Tutorial routines: P.routines[2].name: a text is needed", with P the path given by the caller.
[[noreturn]] void Refuse(const std::string& where, const std::string& problem) { ThrowFormat("Tutorial routines: " + where + ": " + problem); }

// For members that must be there: a missing one and one of another kind are refused alike, while
// an empty text passes.
std::string Text(const JsonIn& in, const char* member, const std::string& where)
{
    JsonIn value(nullptr, true);
    if (!in.FindMember(member, value) || value.GetKind() != JsonIn::Kind::String)
        Refuse(where + "." + member, "a text is needed");
    return value.GetString();
}

// A missing member counts as an empty list, which is what lets a payload or routine leave out the
// lists it has no use for. A member that is there but is no array, null included, is refused.
template <class Visit>
void Each(const JsonIn& in, const char* member, const std::string& where, Visit visit)
{
    JsonIn list(nullptr, true);
    if (!in.FindMember(member, list))
        return;
    if (list.GetKind() != JsonIn::Kind::Array)
        Refuse(where + "." + member, "a list is needed");
    for (int32_t i = 0; i < list.Size(); ++i)
    {
        const JsonIn e = list.Element(i);
        const std::string at = where + "." + member + "[" + std::to_string(i) + "]";
        if (e.GetKind() != JsonIn::Kind::Object)
            Refuse(at, "an object is needed");
        visit(e, at);
    }
}

// Like Text, but for the member "value" and a kind chosen by the caller, whose words in expected
// become the error's problem part.
JsonIn Value(const JsonIn& in, const std::string& where, JsonIn::Kind kind, const char* expected)
{
    JsonIn value(nullptr, true);
    if (!in.FindMember("value", value) || value.GetKind() != kind)
        Refuse(where + ".value", expected);
    return value;
}
} // namespace tutorial_json_detail

std::shared_ptr<MessagePayload> ReadTutorialPayload(const JsonIn& in, const std::string& where)
{
    namespace d = tutorial_json_detail;
    auto p = std::make_shared<MessagePayload>(d::Text(in, "type", where));
    MessagePayloadBuilder add(*p->TypeName);
    d::Each(in, "strings", where, [&](const JsonIn& e, const std::string& at) {
        JsonIn value(nullptr, true);
        // A missing value and a null both give an unset text; "" is a text of its own and is kept
        // as one.
        const bool has = e.FindMember("value", value) && !value.IsNull();
        if (has && value.GetKind() != JsonIn::Kind::String)
            d::Refuse(at + ".value", "a text or null is needed");
        add.WithString(d::Text(e, "key", at), has ? NullableText(value.GetString()) : NullableText());
    });
    d::Each(in, "enums", where, [&](const JsonIn& e, const std::string& at) {
        // Stored among the strings, after the plain ones: key "phase", enum "E" and value "Fight"
        // become the string "phase@E" = "Fight".
        add.WithString(d::Text(e, "key", at) + std::string(PayloadEnum::kSeparator) + d::Text(e, "enum", at), d::Text(e, "value", at));
    });
    d::Each(in, "integers", where, [&](const JsonIn& e, const std::string& at) {
        const JsonIn value = d::Value(e, at, JsonIn::Kind::Number, "a whole number is needed");
        // IsInteger is asked first, so 1.5 is refused before it is read as an integer. The range
        // check has to precede the cast below: 2147483648 is refused here instead of being
        // narrowed.
        if (!value.IsInteger() || value.GetInt64() < INT32_MIN || value.GetInt64() > INT32_MAX)
            d::Refuse(at + ".value", "a 32-bit whole number is needed");
        add.WithInt(d::Text(e, "key", at), static_cast<int32_t>(value.GetInt64()));
        JsonIn constant(nullptr, true);
        if (e.FindMember("constant", constant) && !constant.IsNull())
        {
            if (constant.GetKind() != JsonIn::Kind::String)
                d::Refuse(at + ".constant", "a text is needed");
            // back() is the entry that WithInt has just added, so nothing may be added between the
            // two.
            add.Build()->Integers->back().ConstantName = constant.GetString();
        }
    });
    d::Each(in, "floats", where, [&](const JsonIn& e, const std::string& at) {
        const double v = d::Value(e, at, JsonIn::Kind::Number, "a number is needed").GetDouble();
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too; 1e39 fails as being beyond the largest float.
        if (!(v >= -3.4028234663852886e38 && v <= 3.4028234663852886e38))
            d::Refuse(at + ".value", "a finite 32-bit number is needed");
        add.WithFloat(d::Text(e, "key", at), static_cast<float>(v));
    });
    d::Each(in, "booleans", where, [&](const JsonIn& e, const std::string& at) {
        add.WithBool(d::Text(e, "key", at), d::Value(e, at, JsonIn::Kind::Bool, "true or false is needed").GetBool());
    });
    d::Each(in, "nested", where, [&](const JsonIn& e, const std::string& at) {
        const JsonIn value = d::Value(e, at, JsonIn::Kind::Object, "a payload object is needed");
        // The path grows with each level, as in "tasks[1].nested[0].value", so an error deep
        // inside still names its place.
        const std::shared_ptr<MessagePayload> inner = ReadTutorialPayload(value, at + ".value");
        add.WithPayload(d::Text(e, "key", at), inner.get());
    });
    const std::shared_ptr<MessagePayload>& built = add.Build();
    // The builder collected the lists in a payload of its own; the result takes them over and
    // keeps the type name read at the start.
    p->Strings = built->Strings;
    p->Integers = built->Integers;
    p->Floats = built->Floats;
    p->Booleans = built->Booleans;
    p->Nested = built->Nested;
    return p;
}

std::vector<TutorialRoutineText> ReadTutorialRoutineTexts(const std::string& text, const std::string& path)
{
    namespace d = tutorial_json_detail;
    std::vector<TutorialRoutineText> routines;
    json_detail::Parse(text, 0, true, [&](const JsonIn& root) {
        if (root.GetKind() != JsonIn::Kind::Object)
            d::Refuse(path, "an object is needed");
        d::Each(root, "routines", path, [&](const JsonIn& r, const std::string& at) {
            TutorialRoutineText routine;
            // The name is the one member a routine must have; the three lists after it may be
            // missing and then stay empty.
            routine.Name = d::Text(r, "name", at);
            d::Each(r, "requirements", at, [&](const JsonIn& p, const std::string& pat) { routine.Requirements.push_back(ReadTutorialPayload(p, pat)); });
            d::Each(r, "tasks", at, [&](const JsonIn& p, const std::string& pat) { routine.Tasks.push_back(ReadTutorialPayload(p, pat)); });
            d::Each(r, "followUps", at, [&](const JsonIn& p, const std::string& pat) { routine.FollowUps.push_back(ReadTutorialPayload(p, pat)); });
            routines.push_back(std::move(routine));
        });
    });
    return routines;
}
} // namespace Game
