/*
 * Tests the described JSON values of a particle system or its renderer against fixed ranges, then
 * against each other, and stops at the first value that fails. Values are found by dotted path.
 * One that is absent or not a number passes the range tables, while the comparisons between fields
 * mostly put a default in its place, so setting only one of two related fields can still be
 * refused. The sub-emitter check asks the built object instead of its JSON.
 */
#include "Tools/orvan-databuild/ParticleDataChecks.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "Runtime/Graphics/Particles/ParticleSystem.h"
#include "Runtime/Objects/ClassIDs.h"

namespace particle_data_checks
{
// Both ends are allowed values; an infinite hi leaves the range open upwards.
struct Range
{
    const char* path;   // dotted, below the component
    double lo, hi;
};

constexpr double kInf = std::numeric_limits<double>::infinity();

// The load's own corrections (settings, modules and renderer), as ranges.
const Range kSystemRanges[] = {
    {"lengthInSec", 0.1, 100000},
    {"speed", 0, 100000},
    {"startDelay.scalar", 0, kInf},
    {"scalingMode", 0, 2},
    {"InitialModule.startLifetime.scalar", 0.05, 100000},
    {"InitialModule.startSpeed.scalar", -100000, 100000},
    {"InitialModule.startSize.scalar", 0, 100000},
    {"InitialModule.startSizeY.scalar", 0, 100000},
    {"InitialModule.startSizeZ.scalar", 0, 100000},
    {"InitialModule.gravityModifier", -100000, 100000},
    {"InitialModule.maxNumParticles", 0, 1000000},
    {"InitialModule.randomizeRotationDirection", 0, 1},
    {"ShapeModule.type", 0, 14},
    {"ShapeModule.placementMode", 0, 2},
    {"ShapeModule.angle", 0, 90},
    {"ShapeModule.radius", 0.01, kInf},
    {"ShapeModule.length", 0, kInf},
    {"ShapeModule.boxX", 0, kInf},
    {"ShapeModule.boxY", 0, kInf},
    {"ShapeModule.boxZ", 0, kInf},
    {"ShapeModule.arc", 0, 360},
    {"ShapeModule.m_MeshMaterialIndex", 0, kInf},
    {"EmissionModule.m_Type", 0, 1},
    {"EmissionModule.rate.scalar", 0, kInf},
    {"EmissionModule.m_BurstCount", 0, 4},
    {"EmissionModule.time0", 0, kInf},
    {"EmissionModule.time1", 0, kInf},
    {"EmissionModule.time2", 0, kInf},
    {"EmissionModule.time3", 0, kInf},
    {"EmissionModule.cnt0", 0, kInf},
    {"EmissionModule.cnt1", 0, kInf},
    {"EmissionModule.cnt2", 0, kInf},
    {"EmissionModule.cnt3", 0, kInf},
    {"UVModule.tilesX", 1, 16383},
    {"UVModule.tilesY", 1, 16383},
    {"UVModule.animationType", 0, 1},
    {"UVModule.cycles", 1, 1e6},
    {"UVModule.frameOverTime.scalar", 0, 0.9999},
    {"UVModule.startFrame.scalar", 0, 0.9999},
    {"InheritVelocityModule.m_Mode", 0, 1},
    {"InheritVelocityModule.m_Curve.scalar", -100000, 100000},
    {"ExternalForcesModule.multiplier", -100000, 100000},
    {"ClampVelocityModule.x.scalar", 0, 100000},
    {"ClampVelocityModule.y.scalar", 0, 100000},
    {"ClampVelocityModule.z.scalar", 0, 100000},
    {"ClampVelocityModule.magnitude.scalar", 0, 100000},
    {"ClampVelocityModule.dampen", 0, 1},
    {"CollisionModule.type", 0, 1},
    {"CollisionModule.collisionMode", 0, 1},
    {"CollisionModule.m_Dampen.scalar", 0, 1},
    {"CollisionModule.m_Bounce.scalar", 0, 2},
    {"CollisionModule.m_EnergyLossOnCollision.scalar", 0, 1},
    {"CollisionModule.minKillSpeed", 0, kInf},
    {"CollisionModule.maxKillSpeed", 0, kInf},
    {"CollisionModule.radiusScale", 0.01, 100000},
    {"CollisionModule.maxCollisionShapes", 0, kInf},
    {"CollisionModule.quality", 0, 2},
    {"CollisionModule.voxelSize", 0.0001, 100000},
    {"TriggerModule.inside", 0, 2},
    {"TriggerModule.outside", 0, 2},
    {"TriggerModule.enter", 0, 2},
    {"TriggerModule.exit", 0, 2},
    {"TriggerModule.radiusScale", 0.01, 100000},
};

const Range kRendererRanges[] = {
    {"m_RenderMode", 0, 4},
    {"m_SortMode", 0, 3},
    {"m_MinParticleSize", 0, kInf},
    {"m_MaxParticleSize", 0, kInf},
    {"m_NormalDirection", 0, 1},
    {"m_RenderAlignment", 0, 2},
};

// For "ShapeModule.radius" the dot looks up ShapeModule and steps into it, then the terminator
// looks up radius and returns it. Null means that a step is missing or that its parent is no
// object. The pointer refers into fields and is valid only as long as that stays unchanged.
const rapidjson::Value* Find(const rapidjson::Value& fields, const char* path)
{
    const rapidjson::Value* v = &fields;
    std::string part;
    for (const char* p = path;; ++p)
    {
        if (*p == '.' || *p == '\0')
        {
            if (!v->IsObject())
                return nullptr;
            auto it = v->FindMember(part.c_str());
            if (it == v->MemberEnd())
                return nullptr;
            v = &it->value;
            part.clear();
            if (*p == '\0')
                return v;
        }
        else
            part += *p;
    }
}

std::string Number(double v)
{
    // Nine significant digits are enough to tell two different floats apart, and short values stay
    // short: 0.1 prints as 0.1.
    char text[48];
    std::snprintf(text, sizeof(text), "%.9g", v);
    return text;
}

std::string RangeText(double lo, double hi)
{
    if (std::isinf(hi))
        return "at least " + Number(lo);
    return "from " + Number(lo) + " to " + Number(hi);
}

bool CheckTable(const Range* ranges, size_t count, const rapidjson::Value& fields, std::string& field, std::string& problem)
{
    // Table order decides which field is reported when several are out of range.
    for (size_t i = 0; i < count; ++i)
    {
        const Range& r = ranges[i];
        const rapidjson::Value* v = Find(fields, r.path);
        if (!v || !v->IsNumber())
            continue;
        const double d = v->GetDouble();
        // Written as a negated test so that a NaN, for which both comparisons are false, is
        // refused too.
        if (!(d >= r.lo && d <= r.hi))
        {
            field = r.path;
            problem = Number(d) + " is outside the range the load keeps: " + RangeText(r.lo, r.hi);
            return false;
        }
    }
    return true;
}

// The fallback also replaces a value of another type, so a string where a number belongs is not
// reported by the comparisons that use this.
double NumberAt(const rapidjson::Value& fields, const char* path, double fallback)
{
    const rapidjson::Value* v = Find(fields, path);
    return v && v->IsNumber() ? v->GetDouble() : fallback;
}

// An empty string counts as naming nothing.
bool Names(const rapidjson::Value& fields, const char* path)
{
    const rapidjson::Value* v = Find(fields, path);
    return v && v->IsString() && v->GetStringLength() > 0;
}
} // namespace particle_data_checks

// Classes other than the two particle ones pass unchecked. The texts field and problem are written
// only when the result is false.
bool CheckParticleFields(int classID, const rapidjson::Value& fields, std::string& field, std::string& problem)
{
    using namespace particle_data_checks;
    if (classID == ClassID(ParticleSystemRenderer))
    {
        if (!CheckTable(kRendererRanges, sizeof(kRendererRanges) / sizeof(kRendererRanges[0]), fields, field, problem))
            return false;
        // The defaults fill in for an absent end: a minimum of 0.7 with no maximum is compared
        // with 0.5 and refused.
        const double lo = NumberAt(fields, "m_MinParticleSize", 0), hi = NumberAt(fields, "m_MaxParticleSize", 0.5);
        if (hi < lo)
        {
            field = "m_MaxParticleSize";
            problem = Number(hi) + " is below m_MinParticleSize " + Number(lo);
            return false;
        }
        // Mesh particles with no mesh would never be drawn.
        if (NumberAt(fields, "m_RenderMode", 0) == 4 && !Names(fields, "m_Mesh") && !Names(fields, "m_Mesh1") && !Names(fields, "m_Mesh2") &&
            !Names(fields, "m_Mesh3"))
        {
            field = "m_Mesh";
            problem = "the mesh render mode names no mesh in m_Mesh to m_Mesh3";
            return false;
        }
        return true;
    }
    if (classID != ClassID(ParticleSystem))
        return true;
    if (!CheckTable(kSystemRanges, sizeof(kSystemRanges) / sizeof(kSystemRanges[0]), fields, field, problem))
        return false;
    // A random burst count runs from its count up to below its maximum.
    static const char* const kCounts[] = {"EmissionModule.cnt0", "EmissionModule.cnt1", "EmissionModule.cnt2", "EmissionModule.cnt3"};
    static const char* const kMaxima[] = {"EmissionModule.cntmax0", "EmissionModule.cntmax1", "EmissionModule.cntmax2", "EmissionModule.cntmax3"};
    for (int i = 0; i < 4; ++i)
    {
        // Without a maximum there is nothing to compare, but an absent count stands for 30, so a
        // lone maximum of 20 is refused. A maximum equal to its count passes.
        const rapidjson::Value* m = Find(fields, kMaxima[i]);
        if (!m || !m->IsNumber())
            continue;
        const double c = NumberAt(fields, kCounts[i], 30);
        if (m->GetDouble() < c)
        {
            field = kMaxima[i];
            problem = Number(m->GetDouble()) + " is below its count " + Number(c);
            return false;
        }
    }
    // A mesh shape with nothing to sample would leave every particle at the emitter.
    const rapidjson::Value* shapeEnabled = Find(fields, "ShapeModule.enabled");
    // Only an explicit false skips the check; with the enabled flag absent the shape is still
    // examined.
    if (!(shapeEnabled && shapeEnabled->IsBool() && !shapeEnabled->GetBool()))
    {
        const double shape = NumberAt(fields, "ShapeModule.type", 4);
        // Shapes 6, 13 and 14 each need a different field to be named; the other shapes, including
        // the default 4, need none.
        const char* needed = shape == 6 ? "ShapeModule.m_Mesh" : shape == 13 ? "ShapeModule.m_MeshRenderer" : shape == 14 ? "ShapeModule.m_SkinnedMeshRenderer" : nullptr;
        if (needed && !Names(fields, needed))
        {
            field = needed;
            problem = "the mesh shape " + Number(shape) + " names nothing to sample";
            return false;
        }
    }
    // With the defaults 0 and 10000, a lone minimum of 20000 is refused, and equal speeds pass.
    const double minKill = NumberAt(fields, "CollisionModule.minKillSpeed", 0), maxKill = NumberAt(fields, "CollisionModule.maxKillSpeed", 10000);
    if (minKill > maxKill)
    {
        field = "CollisionModule.minKillSpeed";
        problem = Number(minKill) + " is above maxKillSpeed " + Number(maxKill);
        return false;
    }
    const double tilesY = NumberAt(fields, "UVModule.tilesY", 1);
    const double row = NumberAt(fields, "UVModule.rowIndex", 0);
    // Rows count from 0, so 4 tiles allow rows 0 to 3 and the default single tile allows only row
    // 0. The range table has already held a described tilesY to at least 1, so the upper end is
    // not negative.
    if (!(row >= 0 && row <= tilesY - 1))
    {
        field = "UVModule.rowIndex";
        problem = Number(row) + " is outside the range the load keeps: " + RangeText(0, tilesY - 1);
        return false;
    }
    for (const char* module : {"SizeBySpeedModule", "ColorBySpeedModule", "RotationBySpeedModule"})
    {
        const std::string base = std::string(module) + ".range.";
        const rapidjson::Value* x = Find(fields, (base + "x").c_str());
        const rapidjson::Value* y = Find(fields, (base + "y").c_str());
        // The pair is compared as soon as one end is a number, with 0 for an absent x and 1 for an
        // absent y. A lone x of 1 therefore fails, being above 1 - 0.001, while a range from 0 to
        // 0.001 is just wide enough.
        if ((x && x->IsNumber()) || (y && y->IsNumber()))
        {
            const double lo = x && x->IsNumber() ? x->GetDouble() : 0, hi = y && y->IsNumber() ? y->GetDouble() : 1;
            if (!(lo <= hi - 0.001))
            {
                field = base + "x";
                problem = Number(lo) + " is not below range.y " + Number(hi) + " by 0.001";
                return false;
            }
        }
    }
    return true;
}

bool CheckSubEmitterChain(const Object& object, std::string& problem)
{
    // An object that is not a particle system fails the cast and passes.
    const ParticleSystem* s = dynamic_cast<const ParticleSystem*>(&object);
    if (!s || !s->InSubEmitterCycle())
        return true;
    problem = "its sub-emitters lead back to this particle system";
    return false;
}
