/*
 * Checks the colour blocks in a script component's JSON description and rewrites their older key
 * names in place. CheckColorBlockFields finds the blocks by generating the object's type tree and
 * passes each to CheckColorBlock, which renames first and checks after, so the checks look up the
 * current names alone. Absent members and values of the wrong JSON type pass through. The first
 * refusal ends the work, and renames made before it stay in the description.
 */
#include "Tools/orvan-databuild/ColorBlockChecks.h"

#include <cmath>
#include <cstring>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
struct FormerKey
{
    const char* former;
    const char* field;
};

// Older stored data names these fields so; a description may too.
const FormerKey kFormerKeys[] = {
    {"normalColor", "m_NormalColor"},       {"m_SelectedColor", "m_HighlightedColor"}, {"highlightedColor", "m_HighlightedColor"},
    {"pressedColor", "m_PressedColor"},     {"disabledColor", "m_DisabledColor"},      {"fadeDuration", "m_FadeDuration"},
};

const char* const kColours[] = {"m_NormalColor", "m_HighlightedColor", "m_PressedColor", "m_DisabledColor"};
const char* const kChannels[] = {"r", "g", "b", "a"};

// Returns false in every case, so a check can fill both texts and fail in one return statement.
// Both are copied, which lets a caller pass a temporary's c_str().
bool Refuse(const std::string& at, const char* problem, std::string& field, std::string& message)
{
    field = at;
    message = problem;
    return false;
}

// A channel that is not a number is left to the field encoder, which names it.
bool CheckChannel(const std::string& at, const rapidjson::Value& v, std::string& field, std::string& problem)
{
    if (!v.IsNumber())
        return true;
    const double d = v.GetDouble();
    if (!std::isfinite(d))
        return Refuse(at, "not a finite number", field, problem);
    if (d < 0 || d > 1)
        return Refuse(at, "a colour channel lies from 0 to 1", field, problem);
    return true;
}

bool CheckColour(const std::string& at, const rapidjson::Value& v, std::string& field, std::string& problem)
{
    if (v.IsObject())
    {
        for (const char* c : kChannels)
        {
            auto m = v.FindMember(c);
            if (m != v.MemberEnd() && !CheckChannel(at + "." + c, m->value, field, problem))
                return false;
        }
    }
    else if (v.IsArray())
    {
        // Array elements are taken in the order r, g, b, a; those past the fourth are not looked
        // at.
        for (rapidjson::SizeType i = 0; i < v.Size() && i < 4; ++i)
            if (!CheckChannel(at + "." + kChannels[i], v[i], field, problem))
                return false;
    }
    return true;
}

bool CheckNumber(const std::string& at, const rapidjson::Value& v, double lo, double hi, const char* range, std::string& field, std::string& problem)
{
    if (!v.IsNumber())
        return true;
    const double d = v.GetDouble();
    if (!std::isfinite(d))
        return Refuse(at, "not a finite number", field, problem);
    if (d < lo || d > hi)
        return Refuse(at, range, field, problem);
    return true;
}
} // namespace

bool CheckColorBlock(const std::string& at, rapidjson::Value& block, rapidjson::Value::AllocatorType& allocator, std::string& field,
                     std::string& problem)
{
    if (!block.IsObject())
        return true;
    for (const FormerKey& k : kFormerKeys)
    {
        auto former = block.FindMember(k.former);
        if (former == block.MemberEnd())
            continue;
        // Two old keys can stand for one field: m_SelectedColor is renamed first, and a
        // highlightedColor beside it then meets m_HighlightedColor and is refused, as is an old
        // key beside its new one.
        if (block.HasMember(k.field))
            return Refuse(at + "." + k.former, (std::string("gives ") + k.field + " a second time").c_str(), field, problem);
        // Copied before the removal, since RemoveMember destroys the old member and may move
        // another into its place, after which the iterator no longer leads to this value.
        rapidjson::Value value(former->value, allocator);
        block.RemoveMember(former);
        block.AddMember(rapidjson::Value(k.field, allocator), value, allocator);
    }
    for (const char* c : kColours)
    {
        auto m = block.FindMember(c);
        if (m != block.MemberEnd() && !CheckColour(at + "." + c, m->value, field, problem))
            return false;
    }
    auto multiplier = block.FindMember("m_ColorMultiplier");
    // The tint multiplies its colour by it; 1 to 5 is the range a control is authored in.
    if (multiplier != block.MemberEnd() &&
        !CheckNumber(at + ".m_ColorMultiplier", multiplier->value, 1, 5, "a colour multiplier lies from 1 to 5", field, problem))
        return false;
    // HUGE_VAL leaves the range without an upper limit; CheckNumber's finite test still refuses an
    // infinite duration.
    auto fade = block.FindMember("m_FadeDuration");
    if (fade != block.MemberEnd() &&
        !CheckNumber(at + ".m_FadeDuration", fade->value, 0, HUGE_VAL, "a fade duration is 0 or more seconds", field, problem))
        return false;
    return true;
}

bool CheckColorBlockFields(Object& object, rapidjson::Value& fields, rapidjson::Value::AllocatorType& allocator, std::string& field,
                           std::string& problem)
{
    // Only script components hold colour blocks; most describe no structure at all.
    if (object.GetClassID() != ClassID(MonoBehaviour) || !fields.IsObject())
        return true;
    // Generating a type tree is skipped when no member is a JSON object, since CheckColorBlock
    // passes anything else anyway.
    bool structured = false;
    for (auto m = fields.MemberBegin(); m != fields.MemberEnd() && !structured; ++m)
        structured = m->value.IsObject();
    if (!structured)
        return true;
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    // Walks the component's direct fields and matches on the type name, so a block is found
    // whatever its field is called.
    for (TypeTreeIterator c = tree.Root().FirstChild(); !c.IsNull(); c = c.Next())
    {
        if (std::strcmp(c.Type(), "ColorBlock") != 0)
            continue;
        auto m = fields.FindMember(c.Name());
        if (m != fields.MemberEnd() && !CheckColorBlock(c.Name(), m->value, allocator, field, problem))
            return false;
    }
    return true;
}
