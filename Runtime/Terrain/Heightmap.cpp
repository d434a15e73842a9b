/*
 * Keeps a square grid of 16-bit heights and answers sampling, patch, vertex and physics queries
 * from it. SetResolution, or a Transfer read followed by CheckConsistency, brings the side length,
 * the heights and the per-patch arrays into agreement, and the other methods rely on that.
 * RecomputePatches fills the error and range arrays through PatchIndex, the same numbering that
 * PatchError and PatchBounds read back. SampleHeight and what builds on it go through RawClamped,
 * so reads past the border repeat the edge. The physics field is made from the heights on load or
 * at the first request.
 */
#include "Runtime/Terrain/Heightmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Physics/IPhysics.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainFields.h"
#include "Runtime/Terrain/TerrainPhysics.h"

namespace
{
// Finer levels come first, so a level starts after the 4^(levels - k) patches of each level k
// below it. With 2 levels, level 0 starts at 0, level 1 at 16 and level 2 at 16 + 4 = 20.
int TerrainLevelOffset(int levels, int level)
{
    int offset = 0;
    for (int k = 0; k < level; ++k)
        offset += 1 << (2 * (levels - k));
    return offset;
}

// The stride is in bytes, so the target can be one field inside an interleaved vertex.
template <class T>
T& TerrainStridedAt(T* base, size_t stride, int index)
{
    return *reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(base) + stride * static_cast<size_t>(index));
}
} // namespace

Heightmap::~Heightmap() { ReleasePhysics(); }

// Emptying the arrays makes CheckConsistency see a size mismatch, fill the heights with 0 and
// measure the patches again. The old heights are lost, so SetRawHeights belongs after this call.
void Heightmap::SetResolution(int32_t levels, const Vector3f& scale)
{
    m_Levels = std::clamp(levels, 0, 8);
    m_Scale = scale;
    m_Heights.clear();
    m_PrecomputedError.clear();
    m_MinMaxPatchHeights.clear();
    CheckConsistency();
}

// A short input leaves the remaining samples as they were, and a long one is cut at the grid's
// size. The samples must already be in the stored order, y running fastest. A physics field that
// exists is not touched.
void Heightmap::SetRawHeights(const int16_t* samples, size_t count)
{
    const size_t n = std::min(count, m_Heights.size());
    if (n)
        std::memcpy(m_Heights.data(), samples, n * sizeof(int16_t));
    RecomputePatches(0, 0, m_Width, m_Height);
}

int Heightmap::RawClamped(int x, int y) const
{
    // An unfilled map reads as 0. The test also keeps the upper bounds of the clamps below from
    // falling under 0.
    if (m_Heights.empty() || m_Width <= 0 || m_Height <= 0)
        return 0;
    x = std::clamp(x, 0, m_Width - 1);
    y = std::clamp(y, 0, m_Height - 1);
    // Samples are stored x by x with y running fastest: on a 17 x 17 grid, (2, 3) is at 2 * 17 + 3
    // = 37.
    const size_t index = static_cast<size_t>(x) * static_cast<size_t>(m_Height) + static_cast<size_t>(y);
    return index < m_Heights.size() ? m_Heights[index] : 0;
}

float Heightmap::SampleHeight(int x, int y) const { return WorldHeightOfRaw(RawClamped(x, y)); }

// n samples span n - 1 cells, so 17 samples at scale 2 are 32 units wide. m_Scale.y is the height
// reached at raw 32766, not the size of one raw step.
Vector3f Heightmap::WorldSize() const
{
    return Vector3f(m_Scale.x * static_cast<float>(m_Width - 1), m_Scale.y, m_Scale.z * static_cast<float>(m_Height - 1));
}

float Heightmap::InterpolateHeight(float u, float v) const
{
    const float fx = u * static_cast<float>(m_Width - 1);
    const float fz = v * static_cast<float>(m_Height - 1);
    // NaN or huge coordinates become the nearest corner, never an undefined cast.
    const float cx = std::isfinite(fx) ? std::clamp(fx, -1.0f, static_cast<float>(m_Width)) : 0.0f;
    const float cz = std::isfinite(fz) ? std::clamp(fz, -1.0f, static_cast<float>(m_Height)) : 0.0f;
    // At the far edge, u = 1 on 17 samples gives x = 16 and dx = 0; the read at x + 1 is outside
    // the grid and repeats the edge sample.
    const int x = static_cast<int>(cx);
    const int z = static_cast<int>(cz);
    const float dx = cx - static_cast<float>(x);
    const float dz = cz - static_cast<float>(z);
    const float h00 = SampleHeight(x, z), h10 = SampleHeight(x + 1, z), h01 = SampleHeight(x, z + 1), h11 = SampleHeight(x + 1, z + 1);
    // A cell is two flat triangles split along the h00 to h11 diagonal, not a bilinear surface.
    // With h00 = 0, h10 = 4, h11 = 8, dx = 0.75 and dz = 0.25 this gives 3 + 1 = 4.
    if (dx > dz)
        return h00 + dx * (h10 - h00) + dz * (h11 - h10);
    return h00 + dz * (h01 - h00) + dx * (h11 - h01);
}

Vector3f Heightmap::SobelNormal(int x, int y) const
{
    auto h = [&](int a, int b) { return SampleHeight(a, b); };
    // The division relies on CheckConsistency having made the x and z scales positive.
    const float gx = ((h(x + 1, y - 1) + 2.0f * h(x + 1, y) + h(x + 1, y + 1)) - (h(x - 1, y - 1) + 2.0f * h(x - 1, y) + h(x - 1, y + 1))) / m_Scale.x;
    const float gz = ((h(x - 1, y + 1) + 2.0f * h(x, y + 1) + h(x + 1, y + 1)) - (h(x - 1, y - 1) + 2.0f * h(x, y - 1) + h(x + 1, y - 1))) / m_Scale.z;
    // The weights of each side sum to 4 and the sides lie two cells apart, so gx and gz are 8
    // times the slope; the y of 8 matches that factor. A slope of 1 along x gives (-8, 8, 0), a
    // normal tilted by 45 degrees.
    return NormalizeSafe(Vector3f(-gx, 8.0f, -gz), Vector3f(0.0f, 1.0f, 0.0f), 0.0f);
}

Vector3f Heightmap::InterpolateNormal(float u, float v) const
{
    const float fx = u * static_cast<float>(m_Width - 1);
    const float fz = v * static_cast<float>(m_Height - 1);
    const float cx = std::isfinite(fx) ? std::clamp(fx, -1.0f, static_cast<float>(m_Width)) : 0.0f;
    const float cz = std::isfinite(fz) ? std::clamp(fz, -1.0f, static_cast<float>(m_Height)) : 0.0f;
    const int x = static_cast<int>(cx);
    const int z = static_cast<int>(cz);
    const float dx = cx - static_cast<float>(x);
    const float dz = cz - static_cast<float>(z);
    const Vector3f n00 = SobelNormal(x, z), n10 = SobelNormal(x + 1, z), n01 = SobelNormal(x, z + 1), n11 = SobelNormal(x + 1, z + 1);
    // Normals are blended bilinearly over the whole cell, without the diagonal split used for
    // heights.
    const Vector3f n = (n00 * (1.0f - dx) + n10 * dx) * (1.0f - dz) + (n01 * (1.0f - dx) + n11 * dx) * dz;
    // A blend of unit vectors is shorter than 1 unless they agree, so the length is restored; a
    // sum of zero is returned as zero rather than divided by.
    const float length = Magnitude(n);
    return length > 0.0f ? n / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// One patch at the coarsest level and four times as many at each finer one: 2 levels give 1 + 4 +
// 16 = 21.
int Heightmap::TotalPatchCount(int levels)
{
    int total = 0;
    for (int k = 0; k <= levels; ++k)
        total += 1 << (2 * k);
    return total;
}

// Patches run row by row inside a level. With m_Levels 2, patch (1, 1) of level 1 is 1 + 1 * 2 +
// 16 = 19. The level must lie in 0 to m_Levels, as a negative shift count is undefined, and a px
// past the level's width names a patch of another row.
int Heightmap::PatchIndex(int px, int py, int level) const
{
    return px + py * (1 << (m_Levels - level)) + TerrainLevelOffset(m_Levels, level);
}

// The error is in world height units; an index outside the array reads as 0.
float Heightmap::PatchError(int px, int py, int level) const
{
    const int index = PatchIndex(px, py, level);
    return index >= 0 && static_cast<size_t>(index) < m_PrecomputedError.size() ? m_PrecomputedError[static_cast<size_t>(index)] : 0.0f;
}

AABB Heightmap::PatchBounds(int px, int py, int level) const
{
    // A patch spans 16 cells of 2^level samples each: at level 1, patch 1 runs from sample 32 to
    // 64.
    const float s = static_cast<float>(16 << level);
    const int index = PatchIndex(px, py, level);
    float lo = 0.0f, hi = 0.0f;
    if (index >= 0 && 2 * static_cast<size_t>(index) + 1 < m_MinMaxPatchHeights.size())
    {
        // The range is stored relative to m_Scale.y, which is multiplied back in below.
        lo = m_MinMaxPatchHeights[2 * static_cast<size_t>(index)];
        hi = m_MinMaxPatchHeights[2 * static_cast<size_t>(index) + 1];
    }
    const Vector3f minimum(static_cast<float>(px) * s * m_Scale.x, lo * m_Scale.y, static_cast<float>(py) * s * m_Scale.z);
    const Vector3f maximum(static_cast<float>(px + 1) * s * m_Scale.x, hi * m_Scale.y, static_cast<float>(py + 1) * s * m_Scale.z);
    Vector3f extent = (maximum - minimum) * 0.5f;
    // A flat patch would otherwise give a box without any height.
    extent.y = std::max(extent.y, 0.0001f);
    return AABB((minimum + maximum) * 0.5f, extent);
}

// Neighbouring patches share their border samples: at level 1, i = 16 of patch 1 and i = 0 of
// patch 2 both read sample 64. The output must hold 289 floats.
void Heightmap::CopyPatchHeights(int px, int py, int level, float* out) const
{
    const int step = 1 << level;
    for (int i = 0; i < kPatchSamples; ++i)
        for (int j = 0; j < kPatchSamples; ++j)
            out[i * kPatchSamples + j] = SampleHeight((px * 16 + i) * step, (py * 16 + j) * step);
}

void Heightmap::WritePatchVertices(Vector3f* positions, size_t positionStride, Vector3f* normals, size_t normalStride, float* uvs,
                                   size_t uvStride, int px, int py, int level) const
{
    const int step = 1 << level;
    // A grid of one sample or none gets a factor of 0 instead of a division by zero or a negative
    // factor.
    const float invW = m_Width > 1 ? 1.0f / static_cast<float>(m_Width - 1) : 0.0f;
    const float invH = m_Height > 1 ? 1.0f / static_cast<float>(m_Height - 1) : 0.0f;
    for (int i = 0; i < kPatchSamples; ++i)
        for (int j = 0; j < kPatchSamples; ++j)
        {
            const int a = (px * 16 + i) * step, b = (py * 16 + j) * step;
            const int v = i * kPatchSamples + j;
            if (positions)
                TerrainStridedAt(positions, positionStride, v) = Vector3f(static_cast<float>(a) * m_Scale.x, SampleHeight(a, b), static_cast<float>(b) * m_Scale.z);
            // The normal uses the direct neighbours in the full grid at every level, so a coarse
            // patch is still shaded from fine samples.
            if (normals)
                TerrainStridedAt(normals, normalStride, v) = SobelNormal(a, b);
            if (uvs)
            {
                float* uv = &TerrainStridedAt(uvs, uvStride, v);
                uv[0] = static_cast<float>(a) * invW;
                uv[1] = static_cast<float>(b) * invH;
            }
        }
}

void Heightmap::WritePatchPositions(Vector3f* positions, size_t stride, int px, int py, int level) const
{
    WritePatchVertices(positions, stride, nullptr, 0, nullptr, 0, px, py, level);
}

// The output runs row by row in y (j * w + i), the transpose of the stored order. Raw 32766
// becomes 1, and negative samples stay negative.
void Heightmap::CopyNormalizedHeights(int x0, int y0, int w, int h, float* out) const
{
    if (m_Heights.empty())
    {
        std::fill(out, out + static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)), 0.0f);
        return;
    }
    // Bounds are held on the flat index alone, so the rectangle has to lie inside the grid: a y
    // past the end reads samples of the next x.
    const int64_t last = static_cast<int64_t>(m_Heights.size()) - 1;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            const int64_t index = std::min<int64_t>(static_cast<int64_t>(x0 + i) * m_Height + (y0 + j), last);
            out[static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)] =
                static_cast<float>(m_Heights[static_cast<size_t>(std::max<int64_t>(index, 0))]) / kRawFullHeight;
        }
}

bool Heightmap::CheckConsistency()
{
    bool repaired = false;
    // A stored level count beyond what a 16-bit grid of sane size holds is taken as the largest.
    m_Levels = std::clamp(m_Levels, 0, 8);
    // The side follows from the levels alone, whatever width and height were stored: 0 levels give
    // 17 samples, 8 give 4097.
    m_Width = m_Height = 16 * (1 << m_Levels) + 1;
    const size_t samples = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    if (m_Heights.size() != samples)
    {
        // Filling an empty map is not a repair; replacing heights of the wrong size is.
        repaired = !m_Heights.empty();
        m_Heights.clear();
        m_Heights.resize(samples, 0);
    }
    // Sizes, cells and normals divide by the scale and cast the results to cells: a
    // non-finite or non-positive width or length, or a non-finite height, is taken as 1.
    for (int axis = 0; axis < 3; ++axis)
        if (!std::isfinite(m_Scale[axis]) || (axis != 1 && m_Scale[axis] <= 0.0f))
        {
            m_Scale[axis] = 1.0f;
            repaired = true;
        }
    const size_t patches = static_cast<size_t>(TotalPatchCount(m_Levels));
    // Matching sizes let the stored patch data stand, unless a repair has changed the heights or
    // the scale it was measured with. A rebuild for wrong patch sizes alone still returns false.
    if (m_PrecomputedError.size() == patches && m_MinMaxPatchHeights.size() == 2 * patches && !repaired)
        return false;
    m_PrecomputedError.resize(patches, 0.0f);
    m_MinMaxPatchHeights.resize(2 * patches, 0.0f);
    RecomputePatches(0, 0, m_Width, m_Height);
    return repaired;
}

void Heightmap::RecomputePatches(int x0, int y0, int w, int h)
{
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int count = 1 << (m_Levels - level);
        const int span = 16 << level;
        for (int py = 0; py < count; ++py)
            for (int px = 0; px < count; ++px)
            {
                const int sx = px * span, sy = py * span;
                // The reach is one step wider than the patch's last sample and the tests let
                // touching edges through, so a changed border sample updates the patches on both
                // sides: x = 16 reaches level 0 patches 0 and 1.
                const int ex = sx + 17 * (1 << level), ey = sy + 17 * (1 << level);
                if (ex < x0 || sx > x0 + w || ey < y0 || sy > y0 + h)
                    continue;
                const int index = PatchIndex(px, py, level);
                if (index < 0 || static_cast<size_t>(index) >= m_PrecomputedError.size())
                    continue;
                m_PrecomputedError[static_cast<size_t>(index)] = MeasurePatchError(px, py, level);
                MeasurePatchMinMax(px, py, level);
            }
    }
}

float Heightmap::MeasurePatchError(int px, int py, int level) const
{
    // Level 0 draws every sample, so it has no error.
    if (level == 0)
        return 0.0f;
    float grid[kPatchVertexCount];
    CopyPatchHeights(px, py, level, grid);
    const int step = 1 << level;
    const int fine = 16 * step;
    float worst = 0.0f;
    for (int i = 0; i <= fine; ++i)
        for (int j = 0; j <= fine; ++j)
        {
            // Finds the coarse cell around a fine sample and the position inside it: at level 1, i
            // = 3 gives ci = 1 and fi = 0.5. At the last sample ci is already 16, so ni stays at
            // 16 and fi is 0.
            const int ci = i / step, cj = j / step;
            const int ni = std::min(ci + 1, 16), nj = std::min(cj + 1, 16);
            const float fi = static_cast<float>(i - ci * step) / static_cast<float>(step);
            const float fj = static_cast<float>(j - cj * step) / static_cast<float>(step);
            const float a = grid[ci * kPatchSamples + cj], b = grid[ni * kPatchSamples + cj];
            const float c = grid[ci * kPatchSamples + nj], d = grid[ni * kPatchSamples + nj];
            const float coarse = (a * (1.0f - fi) + b * fi) * (1.0f - fj) + (c * (1.0f - fi) + d * fi) * fj;
            // Compares the full-resolution height with the coarse surface at the same spot; the
            // largest gap is the patch's error.
            const float truth = SampleHeight(px * fine + i, py * fine + j);
            worst = std::max(worst, std::fabs(coarse - truth));
        }
    return worst;
}

// The range covers the 289 samples that the patch draws at this level. RecomputePatches has
// checked the index before calling.
void Heightmap::MeasurePatchMinMax(int px, int py, int level)
{
    float grid[kPatchVertexCount];
    CopyPatchHeights(px, py, level, grid);
    float lo = std::numeric_limits<float>::infinity(), hi = -std::numeric_limits<float>::infinity();
    for (float v : grid)
    {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const size_t index = static_cast<size_t>(PatchIndex(px, py, level));
    // A flat terrain of height 0 stores 0 rather than a division by zero.
    const float sy = m_Scale.y != 0.0f ? m_Scale.y : 1.0f;
    m_MinMaxPatchHeights[2 * index] = lo / sy;
    m_MinMaxPatchHeights[2 * index + 1] = hi / sy;
}

void Heightmap::ReleasePhysics()
{
    if (!m_PhysicsHeightField)
        return;
    if (IPhysics* physics = GetTerrainPhysics())
        physics->ReleaseKitObject(m_PhysicsHeightField);
    // Cleared even when physics is no longer there, so a second call does nothing and
    // GetPhysicsHeightField knows to build again.
    m_PhysicsHeightField = nullptr;
}

// Overwrites m_PhysicsHeightField without releasing it, so callers make sure it is null first.
void Heightmap::BuildPhysics()
{
    IPhysics* physics = GetTerrainPhysics();
    if (!physics)
        return;
    const size_t count = static_cast<size_t>(std::max(m_Width, 0)) * static_cast<size_t>(std::max(m_Height, 0));
    std::vector<uint32_t> samples;
    try
    {
        samples.resize(count);
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory is reported against the owning asset and leaves the terrain
        // without a physics field.
        char text[128];
        std::snprintf(text, sizeof(text), "Insufficient memory for allocating terrain physics data of %lld bytes", static_cast<long long>(count * 4));
        ErrorStringObject(text, m_Owner ? m_Owner->GetInstanceID() : 0);
        return;
    }
    // The cast to uint16_t stops a negative height from spreading its sign into the upper half: -1
    // becomes 0x0080FFFF.
    for (size_t k = 0; k < count && k < m_Heights.size(); ++k)
        samples[k] = static_cast<uint16_t>(m_Heights[k]) | (0x80u << 16);
    PhysicsHeightFieldDescription description;
    description.rows = m_Width;
    description.columns = m_Height;
    // The buffer ends with this method, so the pointer is good only during the CreateHeightField
    // call.
    description.samples = samples.data();
    description.thickness = -m_Thickness;
    description.rowScale = m_Scale.x;
    description.heightScale = m_Scale.y;
    description.columnScale = m_Scale.z;
    m_PhysicsHeightField = physics->CreateHeightField(&description);
}

void Heightmap::AfterLoad()
{
    ReleasePhysics();
    BuildPhysics();
}

// Builds at the first request, and tries again on later ones if that failed. An existing field is
// returned as it is; AfterLoad is what rebuilds it from changed heights.
void* Heightmap::GetPhysicsHeightField()
{
    if (!m_PhysicsHeightField)
        BuildPhysics();
    return m_PhysicsHeightField;
}

// The order of these calls is the stored layout. Values arrive as stored, and CheckConsistency is
// what brings them into range.
template <class TransferFunction>
void Heightmap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Heights, "m_Heights");
    // The 16-bit array can end off a 4-byte boundary: 289 samples take 578 bytes.
    transfer.Align();
    transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
    transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_Levels, "m_Levels");
    TerrainVector3Field scale{m_Scale};
    transfer.Transfer(scale, "m_Scale");
}
// The template's body is visible only here, so each transfer type used elsewhere needs its own
// instantiation.
template void Heightmap::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void Heightmap::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void Heightmap::Transfer<SwappedBinaryReadTransfer>(SwappedBinaryReadTransfer&);
template void Heightmap::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void Heightmap::Transfer<TypeTreeBuildTransfer>(TypeTreeBuildTransfer&);
template void Heightmap::Transfer<TypeTreeReadTransfer>(TypeTreeReadTransfer&);
