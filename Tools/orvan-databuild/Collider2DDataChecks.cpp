/*
 * Refuses a described BoxCollider2D whose size or offset lies outside fixed limits, and passes
 * other classes unchecked. CheckCollider2DFields hands both vectors to one range check, which
 * reads either JSON form, stops at the first bad component and fills in its name and the allowed
 * range.
 */
#include "Tools/orvan-databuild/Collider2DDataChecks.h"

#include <cstdio>

#include "Runtime/Objects/ClassIDs.h"

namespace
{
std::string Collider2DCheckNumber(double v)
{
    char text[48];
    std::snprintf(text, sizeof(text), "%.9g", v);
    return text;
}

// One component of a vector written as [x, y] or {"x": .., "y": ..}; null when absent.
const rapidjson::Value* Collider2DVectorPart(const rapidjson::Value& v, int index)
{
    if (v.IsArray())
        return index < static_cast<int>(v.Size()) ? &v[static_cast<rapidjson::SizeType>(index)] : nullptr;
    if (v.IsObject())
    {
        auto it = v.FindMember(index == 0 ? "x" : "y");
        return it == v.MemberEnd() ? nullptr : &it->value;
    }
    return nullptr;
}

// An absent vector, a missing component or one that is not a number passes; only numbers are
// judged. loOpen leaves lo itself out of the range.
bool Collider2DCheckVector(const rapidjson::Value& fields, const char* name, double lo, bool loOpen, double hi, std::string& field,
                           std::string& problem)
{
    auto it = fields.FindMember(name);
    if (it == fields.MemberEnd())
        return true;
    for (int i = 0; i < 2; ++i)
    {
        const rapidjson::Value* p = Collider2DVectorPart(it->value, i);
        if (!p || !p->IsNumber())
            continue;
        const double d = p->GetDouble();
        // Written as a negated test so that a NaN, which fails these comparisons, is refused too.
        if (!((loOpen ? d > lo : d >= lo) && d <= hi))
        {
            field = std::string(name) + (i == 0 ? ".x" : ".y");
            problem = Collider2DCheckNumber(d) + " is outside the range a box can be built in: " + (loOpen ? "above " : "from ") +
                      Collider2DCheckNumber(lo) + (loOpen ? " up to " : " to ") + Collider2DCheckNumber(hi);
            return false;
        }
    }
    return true;
}
} // namespace

bool CheckCollider2DFields(int classID, const rapidjson::Value& fields, std::string& field, std::string& problem)
{
    if (classID != ClassID(BoxCollider2D) || !fields.IsObject())
        return true;
    // A size of 0 is refused but 100000 passes; an offset may equal either limit.
    return Collider2DCheckVector(fields, "m_Size", 0.0, true, 100000.0, field, problem) &&
           Collider2DCheckVector(fields, "m_Offset", -100000.0, false, 100000.0, field, problem);
}
