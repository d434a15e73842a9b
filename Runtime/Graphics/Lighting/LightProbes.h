#pragma once
// The scene's light-probe set as the lookups read it: probe positions, the
// tetrahedra around them (inner cells and the outer cells of the hull), the
// baked SH per probe, the probe sets of real-time GI by hash, and the real-time
// coefficients the GI runtime installs. No class is registered for the set:
// the lightmap settings point at one that code (or a test) builds.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Hash128.h"

// Four probe indices, the cell across the face opposite each, and twelve floats:
// an inner cell's 3x3 matrix (column-major) giving weights 0-2 from p - vertex 3,
// or an outer cell's 3x4 matrix (column-major, translation last) giving the
// coefficients of its polynomial in t. An outer cell's fourth index is negative:
// -1 cubic, any other negative value quadratic.
struct ProbeTetrahedron
{
    int32_t indices[4] = {0, 0, 0, 0};
    int32_t neighbours[4] = {-1, -1, -1, -1};
    float matrix[12] = {};
};

struct ProbeSetRecord
{
    Hash128 hash;
    uint32_t firstProbe = 0;
    uint32_t probeCount = 0;
};

struct ProbeSetIndexEntry
{
    Hash128 hash;
    uint32_t probeSet = 0;
};

struct SortedProbeSetEntry
{
    Hash128 hash;
    ProbeSetRecord record;
};

struct LightProbeSH
{
    float sh[27];
};

struct LightProbes
{
    std::vector<ProbeTetrahedron> tetrahedra;
    std::vector<Vector3f> hullRays;   // by probe index
    std::vector<Vector3f> positions;
    std::vector<ProbeSetRecord> probeSets;
    std::vector<ProbeSetIndexEntry> probeSetIndex;   // sorted by hash when the set is built
    std::vector<LightProbeSH> bakedCoefficients;
    std::vector<SortedProbeSetEntry> sortedProbeSets;
    // One record per probe, or none; the GI runtime owns it.
    const std::vector<LightProbeSH>* realtimeCoefficients = nullptr;

    size_t GetProbeCount() const { return positions.size(); }
    // Builds probeSetIndex from probeSets.
    void BuildProbeSetIndex();
};

// Walks from `tetrahedron` (restarted at 0 when out of range, written back) towards
// the cell holding `position`, at most one step per cell; the weights and t are
// those of the last cell evaluated.
void FindTetrahedron(const LightProbes& probes, const Vector3f& position, int& tetrahedron, float weights[4], float& t);
// The weights of one cell (t is written for an outer cell only).
void GetTetrahedronWeights(const LightProbes& probes, int tetrahedron, const Vector3f& position, float weights[4], float& t);
// The SH at a position found from `tetrahedron` (as FindTetrahedron), blended over
// the cell's probes; real-time coefficients win over baked ones. Zero without probes.
void InterpolateLightProbe(const LightProbes& probes, const Vector3f& position, int& tetrahedron, float sh[27]);
// One probe's SH (real-time coefficients over baked ones); false for an index the set does not hold.
bool GetLightProbeSH(const LightProbes& probes, int32_t probe, float sh[27]);

struct ProbeSetRange
{
    int32_t firstProbe;
    int32_t probeCount;
};
// {-1, -1} when no set has the hash.
ProbeSetRange FindProbeSetRange(const LightProbes& probes, const Hash128& hash);
int32_t FindProbeSetOffset(const std::vector<SortedProbeSetEntry>& table, const Hash128& hash);
void RebuildSortedProbeSets(LightProbes& probes);
// Accepted only with one record per probe (none counts as zero records); then the
// device's pending fences complete, the array is kept and the light-probe observers
// (engine callbacks) hear of it. Returns whether it was accepted.
bool SetRealtimeCoefficients(LightProbes& probes, const std::vector<LightProbeSH>* coefficients);
