/*
 * Finds the cell of the probe tetrahedralization that holds a position and blends the coefficients
 * of its corner probes. FindTetrahedron walks from cell to cell, steered by the weights
 * GetTetrahedronWeights computes, and InterpolateLightProbe applies the final weights.
 * Coefficients come from the real-time list when one is set, otherwise from the baked one. Probe
 * sets are found by hash in sorted tables, which have to be rebuilt after the probe sets change.
 */
#include "Runtime/Graphics/Lighting/LightProbes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
Vector3f ProbeCross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float ProbeDot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Barycentric coordinates of p in the triangle, in the coordinate plane the
// triangle's normal points along most (so a steep triangle does not degenerate).
void TriangleBarycentrics(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p, float out[3])
{
    const Vector3f n = ProbeCross(b - a, c - a);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int u = 0, v = 1;   // drop z
    float area = n.z;
    // The kept axes follow in cyclic order (yz, zx, xy), so the projected triangle's signed area
    // has the same sign as the normal component used as divisor. Swapping u and v in a case would
    // flip the sign of its weights.
    if (ax >= ay && ax >= az)
    {
        u = 1, v = 2;
        area = n.x;
    }
    else if (ay >= az)
    {
        u = 2, v = 0;
        area = n.y;
    }
    auto at = [](const Vector3f& q, int i) { return i == 0 ? q.x : (i == 1 ? q.y : q.z); };
    auto cross2 = [&](const Vector3f& q0, const Vector3f& q1, const Vector3f& q2) {
        return (at(q1, u) - at(q0, u)) * (at(q2, v) - at(q0, v)) - (at(q2, u) - at(q0, u)) * (at(q1, v) - at(q0, v));
    };
    // The largest component is zero just when the triangle has no area; equal weights then avoid a
    // division by zero.
    if (area == 0.0f)
    {
        out[0] = out[1] = out[2] = 1.0f / 3.0f;
        return;
    }
    // Each weight is the signed area with p in place of that corner. It turns negative when p lies
    // beyond the opposite edge, which FindTetrahedron relies on.
    out[0] = cross2(p, b, c) / area;
    out[1] = cross2(a, p, c) / area;
    out[2] = 1.0f - out[0] - out[1];
}

double SignedCubeRoot(double x) { return x < 0.0 ? -std::cbrt(-x) : std::cbrt(x); }

// Finds how far along the hull rays the cell's triangle must move to reach x. The matrix turns x
// into the coefficients a, b, c of a polynomial in t: t^3 + a t^2 + b t + c when the fourth index
// is -1, a t^2 + b t + c otherwise.
float SolveOuterCellT(const ProbeTetrahedron& cell, const Vector3f& x)
{
    const float* m = cell.matrix;
    const double a = m[0] * x.x + m[3] * x.y + m[6] * x.z + m[9];
    const double b = m[1] * x.x + m[4] * x.y + m[7] * x.z + m[10];
    const double c = m[2] * x.x + m[5] * x.y + m[8] * x.z + m[11];
    if (cell.indices[3] == -1)
    {
        // Substituting t = s - A removes the squared term and leaves s^3 + 3 B s + 2 D = 0. The
        // sign of C + D * D tells whether one real root or several exist.
        const double A = a / 3.0, B = b / 3.0 - A * A, C = B * B * B, D = A * A * A - A * b / 2.0 + c / 2.0;
        if (C + D * D >= 0.0)
        {
            const double u = SignedCubeRoot(std::sqrt(C + D * D) - D);
            return u == 0.0 ? static_cast<float>(-A) : static_cast<float>(u - A - B / u);
        }
        // With three real roots the cosine form gives the largest. For a = -6, b = 11, c = -6
        // (roots 1, 2, 3), A is -2, D is 0, the cosine term comes to 1 and the result is 3.
        const double Cp = std::cbrt(std::sqrt(-C));
        return static_cast<float>((Cp - B / Cp) * std::cos(std::acos(-D / std::sqrt(-C)) / 3.0) - A);
    }
    // With a near zero the equation is linear, and dividing by 2a would blow up.
    if (std::fabs(a) < 1e-5)
        return std::fabs(b) > 1e-5 ? static_cast<float>(-c / b) : 0.0f;
    const double e = b * b - 4.0 * a * c;
    return e < 0.0 ? 0.0f : static_cast<float>((std::sqrt(e) - b) / (2.0 * a));
}
} // namespace

// Entries hold positions in probeSets, so this must run again after that list changes;
// FindProbeSetRange searches the result.
void LightProbes::BuildProbeSetIndex()
{
    probeSetIndex.clear();
    for (size_t i = 0; i < probeSets.size(); ++i)
        probeSetIndex.push_back(ProbeSetIndexEntry{probeSets[i].hash, static_cast<uint32_t>(i)});
    std::sort(probeSetIndex.begin(), probeSetIndex.end(), [](const ProbeSetIndexEntry& x, const ProbeSetIndexEntry& y) { return x.hash < y.hash; });
}

// The index must be valid. A negative fourth index marks an outer cell, a hull triangle extended
// outwards along its rays. For an inner cell t is not written.
void GetTetrahedronWeights(const LightProbes& probes, int index, const Vector3f& x, float w[4], float& t)
{
    const ProbeTetrahedron& cell = probes.tetrahedra[static_cast<size_t>(index)];
    const size_t count = probes.positions.size();
    auto position = [&](int32_t i) { return i >= 0 && static_cast<size_t>(i) < count ? probes.positions[static_cast<size_t>(i)] : Vector3f(0, 0, 0); };
    if (cell.indices[3] >= 0)
    {
        // The matrix maps the offset from the fourth corner to the first three weights; the fourth
        // is what remains to a sum of 1.
        const Vector3f d = x - position(cell.indices[3]);
        const float* m = cell.matrix;
        w[0] = m[0] * d.x + m[3] * d.y + m[6] * d.z;
        w[1] = m[1] * d.x + m[4] * d.y + m[7] * d.z;
        w[2] = m[2] * d.x + m[5] * d.y + m[8] * d.z;
        w[3] = 1.0f - w[0] - w[1] - w[2];
        return;
    }
    const Vector3f p0 = position(cell.indices[0]), p1 = position(cell.indices[1]), p2 = position(cell.indices[2]);
    const float s = ProbeDot(x - p0, ProbeCross(p2 - p0, p1 - p0));
    t = s;
    // The point is on the inner side of the hull triangle. Making the fourth weight the sole
    // negative one sends the walk back through neighbours[3].
    if (s < 0.0f)
    {
        w[0] = w[1] = w[2] = 0.0f;
        w[3] = -1.0f;
        return;
    }
    t = SolveOuterCellT(cell, x);
    auto ray = [&](int32_t i) { return i >= 0 && static_cast<size_t>(i) < probes.hullRays.size() ? probes.hullRays[static_cast<size_t>(i)] : Vector3f(0, 0, 0); };
    const Vector3f q0 = p0 + ray(cell.indices[0]) * t, q1 = p1 + ray(cell.indices[1]) * t, q2 = p2 + ray(cell.indices[2]) * t;
    TriangleBarycentrics(q0, q1, q2, x, w);
    // Zero rather than negative, so an outer cell reached on its outer side is left through a side
    // face or accepted.
    w[3] = 0.0f;
}

// tetrahedron is both the starting guess and the result: passing the last cell found keeps the
// walk short for a slowly moving point. With no cells the weights are zero and tetrahedron and t
// stay as they were.
void FindTetrahedron(const LightProbes& probes, const Vector3f& position, int& tetrahedron, float weights[4], float& t)
{
    const int count = static_cast<int>(probes.tetrahedra.size());
    weights[0] = weights[1] = weights[2] = weights[3] = 0.0f;
    if (count == 0)
        return;
    if (tetrahedron < 0 || tetrahedron >= count)
        tetrahedron = 0;
    int previous = -1, beforePrevious = -1;
    // The step limit ends walks that circle through more than two cells.
    for (int step = 0; step < count; ++step)
    {
        GetTetrahedronWeights(probes, tetrahedron, position, weights, t);
        if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
            return;
        // Two cells that send the walk to each other: stop on the second visit.
        if (tetrahedron == beforePrevious)
            return;
        // Leaves through the face opposite the corner with the smallest weight. Weights (0.5,
        // -0.2, 1.0, -0.3) pick face 3.
        int face = 3;
        if (weights[0] < weights[1] && weights[0] < weights[2] && weights[0] < weights[3])
            face = 0;
        else if (weights[1] < weights[2] && weights[1] < weights[3])
            face = 1;
        else if (weights[2] < weights[3])
            face = 2;
        const int next = probes.tetrahedra[static_cast<size_t>(tetrahedron)].neighbours[face];
        // Damaged data (no neighbour, or one past the list) ends the walk where it is.
        if (next < 0 || next >= count)
            return;
        // Going 4, 9, 4 makes beforePrevious 4 on the third step, which triggers the stop above
        // after the weights for cell 4 are recomputed.
        beforePrevious = previous;
        previous = tetrahedron;
        tetrahedron = next;
    }
}

// The output is cleared first, so a scene without cells yields all zeros. tetrahedron is carried
// over from call to call as in FindTetrahedron.
void InterpolateLightProbe(const LightProbes& probes, const Vector3f& position, int& tetrahedron, float sh[27])
{
    std::memset(sh, 0, sizeof(float) * 27);
    if (probes.tetrahedra.empty())
        return;
    float w[4], t = 0.0f;
    FindTetrahedron(probes, position, tetrahedron, w, t);
    const ProbeTetrahedron& cell = probes.tetrahedra[static_cast<size_t>(tetrahedron)];
    const std::vector<LightProbeSH>* source = probes.realtimeCoefficients ? probes.realtimeCoefficients : &probes.bakedCoefficients;
    const int used = cell.indices[3] >= 0 ? 4 : 3;
    for (int v = 0; v < used; ++v)
    {
        const int32_t probe = cell.indices[v];
        // A corner without coefficients adds nothing, and its weight is not shared out among the
        // others.
        if (probe < 0 || static_cast<size_t>(probe) >= source->size())
            continue;
        const float* c = (*source)[static_cast<size_t>(probe)].sh;
        for (int i = 0; i < 27; ++i)
            sh[i] += c[i] * w[v];
    }
}

// Copies one probe's coefficients without blending; sh is untouched when false is returned.
bool GetLightProbeSH(const LightProbes& probes, int32_t probe, float sh[27])
{
    const std::vector<LightProbeSH>* source = probes.realtimeCoefficients ? probes.realtimeCoefficients : &probes.bakedCoefficients;
    if (probe < 0 || static_cast<size_t>(probe) >= source->size())
        return false;
    std::memcpy(sh, (*source)[static_cast<size_t>(probe)].sh, sizeof(float) * 27);
    return true;
}

// Needs an up-to-date BuildProbeSetIndex. A miss gives {-1, -1}, which differs from a set that
// exists with zero probes.
ProbeSetRange FindProbeSetRange(const LightProbes& probes, const Hash128& hash)
{
    const auto at = std::lower_bound(probes.probeSetIndex.begin(), probes.probeSetIndex.end(), hash,
                                     [](const ProbeSetIndexEntry& e, const Hash128& h) { return e.hash < h; });
    if (at == probes.probeSetIndex.end() || at->hash != hash || at->probeSet >= probes.probeSets.size())
        return ProbeSetRange{-1, -1};
    const ProbeSetRecord& r = probes.probeSets[at->probeSet];
    return ProbeSetRange{static_cast<int32_t>(r.firstProbe), static_cast<int32_t>(r.probeCount)};
}

// The table must be sorted by hash, as RebuildSortedProbeSets leaves it. Returns the set's first
// probe, or -1 if absent.
int32_t FindProbeSetOffset(const std::vector<SortedProbeSetEntry>& table, const Hash128& hash)
{
    const auto at = std::lower_bound(table.begin(), table.end(), hash, [](const SortedProbeSetEntry& e, const Hash128& h) { return e.hash < h; });
    if (at == table.end() || at->hash != hash)
        return -1;
    return static_cast<int32_t>(at->record.firstProbe);
}

// The table holds copies of the records, so later edits to probeSets do not show until this runs
// again.
void RebuildSortedProbeSets(LightProbes& probes)
{
    probes.sortedProbeSets.clear();
    for (const ProbeSetRecord& r : probes.probeSets)
        probes.sortedProbeSets.push_back(SortedProbeSetEntry{r.hash, r});
    std::sort(probes.sortedProbeSets.begin(), probes.sortedProbeSets.end(),
              [](const SortedProbeSetEntry& x, const SortedProbeSetEntry& y) { return x.hash < y.hash; });
}

// Keeps the pointer without copying, so the caller's list must outlive its use here. Null counts
// as zero records and so passes just when there are no probes.
bool SetRealtimeCoefficients(LightProbes& probes, const std::vector<LightProbeSH>* coefficients)
{
    const size_t records = coefficients ? coefficients->size() : 0;
    if (records != probes.GetProbeCount())
        return false;
    // Pending device work is completed before the pointer changes, and listeners are called after
    // it, so they already read the new list.
    if (IsGfxDevice())
        GetGfxDevice().CompletePendingFences();
    probes.realtimeCoefficients = coefficients;
    GetEngineCallbacks().lightProbesChanged.Invoke();
    return true;
}
