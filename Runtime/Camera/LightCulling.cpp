#include "Runtime/Camera/LightCulling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Jobs/JobRanges.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"

namespace
{
int LightmapModeOf(const SharedLightData& l)
{
    if (l.m_Type == kLightArea)
        return 2;
    if (l.m_BakedIndex < 0)
        return 0;
    return l.m_Lightmapping == 1 ? 1 : 2;
}

// Every field the light decides but the reference, which the caller takes.
void FillCommon(const SharedLightData& l, CulledLight& r)
{
    r.shadowCullIndex = -1;
    r.lightmapMode = LightmapModeOf(l);
    r.cullingMask = l.m_CullingMask;
    r.hasCookie = l.m_HasCookie;
    r.renderMode = l.m_RenderMode;
    r.type = l.m_Type;
    r.brightness = l.GetBrightness();
}

void FillDirectionalLightRecord(const SharedLightData& l, CulledLight& r)
{
    FillCommon(l, r);
    r.lightData = const_cast<SharedLightData*>(&l);
    r.lightData->Retain();
    r.inShadowRange = true;
    r.onScreen = true;
    r.bounds = AABB(Vector3f(0, 0, 0), Vector3f::infinityVec);
    r.screenRect[0] = r.screenRect[1] = LightRect{0, 0, 1, 1};
    r.offScreen = false;
    r.fade = 1.0f;
}

// The apex and the four far corners of a spot light's cone.
void SpotPyramid(const SharedLightData& l, Vector3f out[5])
{
    const Matrix4x4f& m = l.m_LightToWorld;
    const Vector3f position = m.GetPosition(), right = m.GetAxisX(), up = m.GetAxisY(), forward = m.GetAxisZ();
    const float half = l.m_Range / l.m_SpotCotangent;
    const Vector3f centre = position + forward * l.m_Range;
    out[0] = position;
    out[1] = centre - right * half - up * half;
    out[2] = centre + right * half - up * half;
    out[3] = centre + right * half + up * half;
    out[4] = centre - right * half + up * half;
}

// One face clipped by the plane (normal . p >= d); the points left.
int ClipFace(const Vector3f* in, int count, const Vector3f& normal, float d, Vector3f* out)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& a = in[i];
        const Vector3f& b = in[(i + 1) % count];
        const float da = Dot(normal, a) - d, db = Dot(normal, b) - d;
        if (da >= 0.0f)
            out[n++] = a;
        if ((da >= 0.0f) != (db >= 0.0f))
            out[n++] = a + (b - a) * (da / (da - db));
    }
    return n;
}

// Projects points into the viewport and grows the bounds of their x and y.
// With SSE2 four points go at a time and the bounds are kept per lane until the end.
struct RectBuilder
{
    Vector4f r0, r1, r3;
#if defined(__SSE2__)
    __m128 minX = _mm_set1_ps(HUGE_VALF), minY = _mm_set1_ps(HUGE_VALF), maxX = _mm_set1_ps(-HUGE_VALF), maxY = _mm_set1_ps(-HUGE_VALF);
#else
    float minX = HUGE_VALF, minY = HUGE_VALF, maxX = -HUGE_VALF, maxY = -HUGE_VALF;
#endif

    explicit RectBuilder(const Matrix4x4f& m) : r0(m.GetRow(0)), r1(m.GetRow(1)), r3(m.GetRow(3)) {}
#if defined(__SSE2__)
    // Four clip-space points divided by w (the origin where |w| is about 0).
    void AddClipFour(__m128 cx, __m128 cy, __m128 w)
    {
        const __m128 absW = _mm_andnot_ps(_mm_set1_ps(-0.0f), w);
        const __m128 ok = _mm_cmpgt_ps(absW, _mm_set1_ps(1e-7f));
        const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), _mm_or_ps(_mm_and_ps(ok, w), _mm_andnot_ps(ok, _mm_set1_ps(1.0f))));
        const __m128 x = _mm_and_ps(ok, _mm_mul_ps(cx, inv)), y = _mm_and_ps(ok, _mm_mul_ps(cy, inv));
        minX = _mm_min_ps(x, minX);
        minY = _mm_min_ps(y, minY);
        maxX = _mm_max_ps(x, maxX);
        maxY = _mm_max_ps(y, maxY);
    }
    // Up to four points through rows 0, 1 and 3 of the matrix; a short group repeats its last point.
    void AddFour(const Vector3f* q, int count)
    {
        const Vector3f& a = q[0];
        const Vector3f& b = q[count > 1 ? 1 : 0];
        const Vector3f& c = q[count > 2 ? 2 : count - 1];
        const Vector3f& d = q[count > 3 ? 3 : count - 1];
        const __m128 x = _mm_setr_ps(a.x, b.x, c.x, d.x), y = _mm_setr_ps(a.y, b.y, c.y, d.y), z = _mm_setr_ps(a.z, b.z, c.z, d.z);
        auto row = [&](const Vector4f& r) {
            return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(r.x), x), _mm_mul_ps(_mm_set1_ps(r.y), y)), _mm_mul_ps(_mm_set1_ps(r.z), z)),
                              _mm_set1_ps(r.w));
        };
        AddClipFour(row(r0), row(r1), row(r3));
    }
    void AddPoints(const Vector3f* q, int count)
    {
        for (int i = 0; i < count; i += 4)
            AddFour(q + i, std::min(4, count - i));
    }
    static float Lowest(__m128 v)
    {
        v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
        return _mm_cvtss_f32(_mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1))));
    }
    static float Highest(__m128 v)
    {
        v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
        return _mm_cvtss_f32(_mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1))));
    }
    void Bounds(float& x0, float& y0, float& x1, float& y1) const
    {
        x0 = Lowest(minX);
        y0 = Lowest(minY);
        x1 = Highest(maxX);
        y1 = Highest(maxY);
    }
#else
    void Add(const Vector3f& q)
    {
        AddClip(r0.x * q.x + r0.y * q.y + r0.z * q.z + r0.w, r1.x * q.x + r1.y * q.y + r1.z * q.z + r1.w, r3.x * q.x + r3.y * q.y + r3.z * q.z + r3.w);
    }
    // A point already in clip space: divided by w, or the origin when w is about 0.
    void AddClip(float cx, float cy, float w)
    {
        float x = 0.0f, y = 0.0f;
        if (std::fabs(w) > 1e-7f)
        {
            const float inv = 1.0f / w;
            x = cx * inv;
            y = cy * inv;
        }
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    void AddPoints(const Vector3f* q, int count)
    {
        for (int i = 0; i < count; ++i)
            Add(q[i]);
    }
    void Bounds(float& x0, float& y0, float& x1, float& y1) const
    {
        x0 = minX;
        y0 = minY;
        x1 = maxX;
        y1 = maxY;
    }
#endif
};

// The viewport rectangle of x and y from the bounds of the projected outline.
bool FinishRect(const RectBuilder& b, LightRect& rect)
{
    float x0, y0, x1, y1;
    b.Bounds(x0, y0, x1, y1);
    const float minX = std::max(x0, -1.0f), minY = std::max(y0, -1.0f);
    const float maxX = std::min(x1, 1.0f), maxY = std::min(y1, 1.0f);
    if (!(maxX > minX && maxY > minY))
        return false;
    rect = LightRect{(minX + 1.0f) * 0.5f, (minY + 1.0f) * 0.5f, (maxX - minX) * 0.5f, (maxY - minY) * 0.5f};
    return true;
}

#if defined(__SSE2__)
// The same corners and divisions as the scalar form, four corners in a register.
bool PointRectInFront(const Matrix4x4f& m, const Vector3f& c, float r, LightRect& rect)
{
    const Vector4f r0 = m.GetRow(0), r1 = m.GetRow(1), r3 = m.GetRow(3);
    const float cx = r0.x * c.x + r0.y * c.y + r0.z * c.z + r0.w;
    const float cy = r1.x * c.x + r1.y * c.y + r1.z * c.z + r1.w;
    const float cw = r3.x * c.x + r3.y * c.y + r3.z * c.z + r3.w;
    RectBuilder b(m);
    // Corner i takes +r on x, y and z where bits 0, 1 and 2 are set.
    const __m128 sx = _mm_setr_ps(-1, 1, -1, 1), sy = _mm_setr_ps(-1, -1, 1, 1);
    auto corners = [&](float cc, float a0, float a1, float a2, float sz) {
        return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_set1_ps(cc), _mm_mul_ps(sx, _mm_set1_ps(a0))), _mm_mul_ps(sy, _mm_set1_ps(a1))),
                          _mm_mul_ps(_mm_set1_ps(sz), _mm_set1_ps(a2)));
    };
    for (int half = 0; half < 2; ++half)
    {
        const float sz = half ? 1.0f : -1.0f;
        b.AddClipFour(corners(cx, r0.x * r, r0.y * r, r0.z * r, sz), corners(cy, r1.x * r, r1.y * r, r1.z * r, sz),
                    corners(cw, r3.x * r, r3.y * r, r3.z * r, sz));
    }
    return FinishRect(b, rect);
}
#else
// The cube's corners are its centre's projection plus or minus the three scaled
// matrix columns, so the eight corners cost adds instead of matrix products.
bool PointRectInFront(const Matrix4x4f& m, const Vector3f& c, float r, LightRect& rect)
{
    const Vector4f r0 = m.GetRow(0), r1 = m.GetRow(1), r3 = m.GetRow(3);
    const float cx = r0.x * c.x + r0.y * c.y + r0.z * c.z + r0.w;
    const float cy = r1.x * c.x + r1.y * c.y + r1.z * c.z + r1.w;
    const float cw = r3.x * c.x + r3.y * c.y + r3.z * c.z + r3.w;
    const float ax[3] = {r0.x * r, r0.y * r, r0.z * r}, ay[3] = {r1.x * r, r1.y * r, r1.z * r}, aw[3] = {r3.x * r, r3.y * r, r3.z * r};
    RectBuilder b(m);
    for (int i = 0; i < 8; ++i)
    {
        const float sx = i & 1 ? 1.0f : -1.0f, sy = i & 2 ? 1.0f : -1.0f, sz = i & 4 ? 1.0f : -1.0f;
        const float x = cx + sx * ax[0] + sy * ax[1] + sz * ax[2];
        const float y = cy + sx * ay[0] + sy * ay[1] + sz * ay[2];
        const float w = cw + sx * aw[0] + sy * aw[1] + sz * aw[2];
        b.AddClip(x, y, w);
    }
    return FinishRect(b, rect);
}

#endif

// The outline: a point light's cube (eight corners, six faces) or a spot light's
// pyramid (apex and four far corners, given), clipped by the near plane only when
// some corner lies behind it.
bool ComputeLightScreenRect(const LightCullingParameters& p, const SharedLightData& l, const Vector3f* pyramid, LightRect& rect)
{
    rect = LightRect();
    static const int kCubeFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    static const int kPyramidFaces[5][4] = {{1, 2, 3, 4}, {0, 1, 2, -1}, {0, 2, 3, -1}, {0, 3, 4, -1}, {0, 4, 1, -1}};
    const float D = p.forwardDotNear;
    const float d = D + 0.0001f * (l.m_Range + std::fabs(D));
    Vector3f corner[8];
    int cornerCount;
    if (l.m_Type == kLightPoint)
    {
        const Vector3f c = l.GetWorldPosition();
        const float r = l.m_Range;
        // The cube's nearest and farthest corners along the forward axis.
        const float along = Dot(p.forward, c);
        const float reach = r * (std::fabs(p.forward.x) + std::fabs(p.forward.y) + std::fabs(p.forward.z));
        if (along + reach < d)
            return false;
        if (along - reach >= d)
            return PointRectInFront(p.worldToClip, c, r, rect);
        for (int i = 0; i < 8; ++i)
            corner[i] = c + Vector3f(i & 1 ? r : -r, i & 2 ? r : -r, i & 4 ? r : -r);
        cornerCount = 8;
    }
    else if (l.m_Type == kLightSpot)
    {
        for (int i = 0; i < 5; ++i)
            corner[i] = pyramid[i];
        cornerCount = 5;
    }
    else
        return false;

    int inFront = 0;
    for (int i = 0; i < cornerCount; ++i)
        inFront += Dot(p.forward, corner[i]) >= d;
    if (inFront == 0)
        return false;
    RectBuilder b(p.worldToClip);
    if (inFront == cornerCount)
    {
        // Nothing to clip: the faces' points are the corners.
        b.AddPoints(corner, cornerCount);
    }
    else
    {
        const bool cube = l.m_Type == kLightPoint;
        const int faceCount = cube ? 6 : 5;
        for (int f = 0; f < faceCount; ++f)
        {
            Vector3f face[4];
            int n = 0;
            for (int k = 0; k < 4; ++k)
            {
                const int index = cube ? kCubeFaces[f][k] : kPyramidFaces[f][k];
                if (index >= 0)
                    face[n++] = corner[index];
            }
            Vector3f clipped[8];
            const int kept = ClipFace(face, n, p.forward, d, clipped);
            if (kept < 3)
                continue;
            b.AddPoints(clipped, kept);
        }
    }
    return FinishRect(b, rect);
}

void FillLocalLightRecord(const LightCullingParameters& p, const SharedLightData& l, int lightIndex, const Vector4f& sphere, const Vector3f* pyramid,
                          bool onScreen, const LightRect& rect, float fade, CulledLight& r)
{
    FillCommon(l, r);
    r.onScreen = onScreen;
    r.offScreen = !onScreen;
    r.screenRect[0] = rect;
    r.fade = fade;
    r.lightIndex = lightIndex;
    const Vector3f position = l.GetWorldPosition();
    r.sphere = Vector4f(position.x, position.y, position.z, l.m_Type == kLightArea ? l.m_AreaRange : l.m_Range);

    const Vector3f centre(sphere.x, sphere.y, sphere.z);
    const float radius = sphere.w;
    const float u = Dot(p.forward, centre) - p.forwardDotPosition;
    float nearest = u - radius;
    if (l.m_Type == kLightPoint)
    {
        r.bounds = AABB(centre, Vector3f(l.m_Range, l.m_Range, l.m_Range));
        r.crossesNearPlane = p.nearClip * 1.001f >= u - 1.27f * l.m_Range;
        r.crossesFarPlane = p.farClip * 0.999f <= u + 1.27f * l.m_Range;
    }
    else
    {
        float E = HUGE_VALF, F = -HUGE_VALF;
        Vector3f lo = pyramid[0], hi = pyramid[0];
        for (int k = 0; k < 5; ++k)
        {
            const Vector3f& q = pyramid[k];
            const float depth = Dot(p.forward, q) - p.forwardDotPosition;
            E = std::min(E, depth);
            F = std::max(F, depth);
            lo = Vector3f(std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z));
            hi = Vector3f(std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z));
        }
        r.crossesNearPlane = p.nearClip * 1.001f >= E;
        r.crossesFarPlane = p.farClip * 0.999f <= F;
        nearest = std::max(nearest, E);
        if (nearest > p.farClip)
        {
            r.onScreen = false;
            r.screenRect[0] = LightRect();
        }
        r.bounds = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    }
    r.inShadowRange = nearest < p.shadowDistance && p.shadowDistance > p.nearClip;
    // A mixed light out of shadow range has its direct light in the lightmaps.
    if (r.lightmapMode == 1 && !r.inShadowRange)
    {
        r.onScreen = false;
        r.screenRect[0] = LightRect();
    }
}
} // namespace

void LightCullingOutput::Clear()
{
    for (CulledLight& l : lights)
        if (l.lightData)
            l.lightData->Release();
    lights.clear();
    localSpheres.clear();
    hasMainLight = false;
    directionalShadows = false;
    for (uint64_t& c : counts)
        c = 0;
    shadowCullRecords = 0;
}

float DistanceOutsidePlanes(const Vector3f& centre, const Plane* planes, int planeCount)
{
    float worst = 0.0f;
    for (int i = 0; i < planeCount; ++i)
    {
        const float e = planes[i].GetDistanceToPoint(centre);
        if (e < 0.0f && -e > worst)
            worst = -e;
    }
    return worst;
}

void MakeLightCullingParameters(const Camera& camera, float qualityShadowDistance, bool shadowsEnabled, LightCullingParameters& out)
{
    out.worldToClip = camera.GetWorldToClipMatrix();
    ExtractProjectionPlanes(out.worldToClip, out.planes);
    out.planeCount = kPlaneFrustumCount;
    out.position = camera.GetPosition();
    out.forward = NormalizeSafe(-camera.GetCameraToWorldMatrix().GetAxisZ(), Vector3f(0, 0, 1));
    out.nearClip = camera.GetNear();
    out.farClip = camera.GetFar();
    out.shadowDistance = std::min(camera.GetFar(), qualityShadowDistance);
    out.cullingMask = camera.GetCullingMask();
    out.shadowsEnabled = shadowsEnabled;
    out.cullLocalShadows = true;
}

namespace
{
struct SpotOutline
{
    Vector3f points[5];
};
// What a range job works out for one local light: whether it is dropped, and
// otherwise its whole record but the reference and the shadow-cull index.
struct LocalLightResult
{
    bool hasRect = false;
    CulledLight record;
};
// Kept between culls, so a cull allocates only its output.
struct LightCullScratch
{
    std::vector<const SharedLightData*> directional, local;
    std::vector<SpotOutline> outlines;
    std::vector<LocalLightResult> results;
    std::vector<float> columns[4];
    // Each range writes its indices from its own start; the merge packs them.
    std::vector<uint32_t> visible, offScreen, noRect;
};

inline float DistanceOutside(const Vector3f& c, const Plane* planes, int planeCount)
{
    float worst = 0.0f;
    for (int i = 0; i < planeCount; ++i)
        worst = std::max(worst, -(planes[i].normal.x * c.x + planes[i].normal.y * c.y + planes[i].normal.z * c.z + planes[i].distance));
    return worst;
}

struct LightCullJobData
{
    const LightCullingParameters* params = nullptr;
    const SharedLightData* const* local = nullptr;
    const Vector4f* spheres = nullptr;
    // The spheres' x, y, z and radius as four columns.
    const float* columns[4] = {};
    SpotOutline* outlines = nullptr;
    LocalLightResult* results = nullptr;
    uint32_t* visible = nullptr;
    uint32_t* offScreen = nullptr;
    JobRange ranges[kMaxJobRanges];
    uint32_t visibleCounts[kMaxJobRanges] = {};
    uint32_t offScreenCounts[kMaxJobRanges] = {};
    int rangeCount = 0;
    uint32_t visibleTotal = 0, offScreenTotal = 0;
};

// What the plane test leaves of one light: its distance outside the planes,
// then its rectangle and record when it is kept.
inline void CullOneLight(LightCullJobData& job, const LightCullingParameters& p, uint32_t i, float d, uint32_t start, uint32_t& visibleCount,
                         uint32_t& offScreenCount)
{
    const Vector4f& s = job.spheres[i];
    const float radius = s.w;
    float fade = 1.0f;
    const bool inside = radius > d;
    if (inside)
        job.visible[start + visibleCount++] = i;
    else if (2.0f * radius > d)
    {
        job.offScreen[start + offScreenCount++] = i;
        fade = 1.0f - (d - radius) / radius;
    }
    else
        return;
    const SharedLightData& l = *job.local[i];
    SpotOutline& outline = job.outlines[i];
    if (l.m_Type == kLightSpot)
        SpotPyramid(l, outline.points);
    LocalLightResult& result = job.results[i];
    LightRect rect;
    result.hasRect = inside && ComputeLightScreenRect(p, l, outline.points, rect);
    // A visible light without a rectangle joins the off-screen lights, unfaded.
    FillLocalLightRecord(p, l, static_cast<int>(i), s, outline.points, result.hasRect, result.hasRect ? rect : LightRect(), fade, result.record);
}

// Local lights against the planes: inside, just outside (with a fade), or
// dropped; the screen rectangle and the record of each one kept. With SSE2 the
// planes test four lights at a time from the spheres' columns, and only the
// lights kept go on.
void CullLightRange(void* data, unsigned r)
{
    LightCullJobData& job = *static_cast<LightCullJobData*>(data);
    const LightCullingParameters& p = *job.params;
    const JobRange& range = job.ranges[r];
    const uint32_t start = range.startIndex, end = range.startIndex + range.itemCount;
    uint32_t visibleCount = 0, offScreenCount = 0;
#if defined(__SSE2__)
    // The columns are padded to a multiple of four with empty spheres, which no plane test keeps.
    for (uint32_t block = start; block < end; block += 4)
    {
        const __m128 x = _mm_loadu_ps(job.columns[0] + block), y = _mm_loadu_ps(job.columns[1] + block);
        const __m128 z = _mm_loadu_ps(job.columns[2] + block), radius = _mm_loadu_ps(job.columns[3] + block);
        __m128 worst = _mm_setzero_ps();
        for (int k = 0; k < p.planeCount; ++k)
        {
            const Plane& plane = p.planes[k];
            const __m128 e = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(plane.normal.x), x), _mm_mul_ps(_mm_set1_ps(plane.normal.y), y)),
                                                   _mm_mul_ps(_mm_set1_ps(plane.normal.z), z)),
                                        _mm_set1_ps(plane.distance));
            worst = _mm_max_ps(_mm_xor_ps(e, _mm_set1_ps(-0.0f)), worst);
        }
        int kept = _mm_movemask_ps(_mm_cmpgt_ps(_mm_add_ps(radius, radius), worst));
        if (end - block < 4)
            kept &= (1 << (end - block)) - 1;
        if (!kept)
            continue;
        alignas(16) float distances[4];
        _mm_store_ps(distances, worst);
        for (; kept; kept &= kept - 1)
        {
            const int lane = __builtin_ctz(static_cast<unsigned>(kept));
            CullOneLight(job, p, block + static_cast<uint32_t>(lane), distances[lane], start, visibleCount, offScreenCount);
        }
    }
#else
    for (uint32_t i = start; i < end; ++i)
    {
        const Vector4f& s = job.spheres[i];
        CullOneLight(job, p, i, DistanceOutside(Vector3f(s.x, s.y, s.z), p.planes, p.planeCount), start, visibleCount, offScreenCount);
    }
#endif
    job.visibleCounts[r] = visibleCount;
    job.offScreenCounts[r] = offScreenCount;
}

void PackRanges(uint32_t* list, const JobRange* ranges, const uint32_t* counts, int rangeCount, uint32_t& total)
{
    total = rangeCount > 0 ? counts[0] : 0;
    for (int r = 1; r < rangeCount; ++r)
    {
        if (total != ranges[r].startIndex && counts[r] != 0)
            std::memmove(list + total, list + ranges[r].startIndex, counts[r] * sizeof(uint32_t));
        total += counts[r];
    }
}

void MergeLightCullRanges(void* data)
{
    LightCullJobData& job = *static_cast<LightCullJobData*>(data);
    PackRanges(job.visible, job.ranges, job.visibleCounts, job.rangeCount, job.visibleTotal);
    PackRanges(job.offScreen, job.ranges, job.offScreenCounts, job.rangeCount, job.offScreenTotal);
}

// Lights are culled in ranges of at least this many. Below the second figure the
// ranges run in turn here: waking the workers and waiting for the last of them
// costs more than the ranges do (256 lights: about 26 us here, 100 us and more
// through the workers of a busy machine).
constexpr uint32_t kMinLightsPerJob = 16;
constexpr uint32_t kMinLightsForWorkers = 512;
} // namespace

void CullLights(const LightCullingParameters& params, const SharedLightData* const* lights, size_t count, LightCullingOutput& out)
{
    out.Clear();
    if (count == 0)
        return;
    LightCullingParameters p = params;
    p.forwardDotPosition = Dot(p.forward, p.position);
    p.forwardDotNear = Dot(p.forward, p.position + p.forward * p.nearClip);
    thread_local LightCullScratch scratch;
    std::vector<const SharedLightData*>& directional = scratch.directional;
    std::vector<const SharedLightData*>& local = scratch.local;
    directional.clear();
    local.clear();
    local.reserve(count);
    out.localSpheres.reserve(count);
    // The spheres also go into columns for the plane test, padded to four.
    for (std::vector<float>& column : scratch.columns)
        column.resize(count + 4);
    float* const columns[4] = {scratch.columns[0].data(), scratch.columns[1].data(), scratch.columns[2].data(), scratch.columns[3].data()};
    for (size_t i = 0; i < count; ++i)
    {
        const SharedLightData& l = *lights[i];
        if (!Light::IsUsable(l, p.cullingMask))
            continue;
        if (l.m_Type == kLightDirectional)
            directional.push_back(&l);
        else if (l.m_Type == kLightSpot || l.m_Type == kLightPoint)
        {
            const Vector3f c = l.GetWorldPosition();
            const float radius = l.m_Type == kLightSpot ? l.m_Range * l.m_SpotInvCosine : l.m_Range;
            const size_t n = local.size();
            columns[0][n] = c.x;
            columns[1][n] = c.y;
            columns[2][n] = c.z;
            columns[3][n] = radius;
            out.localSpheres.push_back(Vector4f(c.x, c.y, c.z, radius));
            local.push_back(&l);
        }
        else
            ErrorStringObject(kUnsupportedLightTypeMessage, l.m_OwnerInstanceID);
    }
    out.lights.reserve(directional.size() + local.size());

    // The local lights go to the job workers while the directional ones are filled here.
    const uint32_t localCount = static_cast<uint32_t>(local.size());
    LightCullJobData job;
    JobFence fence;
    bool scheduled = false;
    if (localCount > 0)
    {
        scratch.outlines.resize(localCount);
        scratch.results.resize(localCount);
        scratch.visible.resize(localCount);
        scratch.offScreen.resize(localCount);
        // Empty spheres after the last light: no plane test keeps them.
        for (int c = 0; c < 4; ++c)
        {
            std::fill(columns[c] + localCount, columns[c] + localCount + 4, 0.0f);
            job.columns[c] = columns[c];
        }
        job.params = &p;
        job.local = local.data();
        job.spheres = out.localSpheres.data();
        job.outlines = scratch.outlines.data();
        job.results = scratch.results.data();
        job.visible = scratch.visible.data();
        job.offScreen = scratch.offScreen.data();
        job.rangeCount = SplitIntoJobRanges(job.ranges, localCount, kMinLightsPerJob);
        if (job.rangeCount > 1 && localCount >= kMinLightsForWorkers && JobSystemExists())
        {
            ScheduleJobForEach(fence, &CullLightRange, &job, static_cast<uint32_t>(job.rangeCount), &MergeLightCullRanges);
            scheduled = true;
        }
    }

    // Directional lights: the main one first.
    const int main = ChooseMainLight(directional.data(), directional.size());
    auto addDirectional = [&](const SharedLightData& l) {
        out.lights.emplace_back();
        FillDirectionalLightRecord(l, out.lights.back());
        if (p.shadowsEnabled && l.m_Shadows.m_Type != 0)
            out.lights.back().shadowCullIndex = out.shadowCullRecords++;
    };
    if (main >= 0)
        addDirectional(*directional[static_cast<size_t>(main)]);
    out.hasMainLight = main >= 0;
    for (size_t i = 0; i < directional.size(); ++i)
    {
        if (static_cast<int>(i) != main)
            addDirectional(*directional[i]);
        out.directionalShadows |= directional[i]->m_Shadows.m_Type != 0;
    }
    out.counts[kDirectionalGroup] = out.lights.size();
    if (localCount == 0)
        return;

    if (scheduled)
        SyncFence(fence);
    else
    {
        for (int r = 0; r < job.rangeCount; ++r)
            CullLightRange(&job, static_cast<unsigned>(r));
        MergeLightCullRanges(&job);
    }

    auto addLocal = [&](uint32_t index, bool shadowRecord) {
        const SharedLightData& l = *local[index];
        out.lights.push_back(scratch.results[index].record);
        CulledLight& r = out.lights.back();
        r.lightData = const_cast<SharedLightData*>(&l);
        r.lightData->Retain();
        if (shadowRecord && p.shadowsEnabled && p.cullLocalShadows && l.m_Shadows.m_Type != 0)
            r.shadowCullIndex = out.shadowCullRecords++;
    };
    // Spot lights before point lights, each in list order; a visible light
    // without a rectangle goes after the off-screen ones of its kind.
    const int32_t kTypeOrder[2] = {kLightSpot, kLightPoint};
    std::vector<uint32_t>& noRect = scratch.noRect;
    noRect.clear();
    for (int g = 0; g < 2; ++g)
    {
        const size_t before = out.lights.size();
        for (uint32_t k = 0; k < job.visibleTotal; ++k)
        {
            const uint32_t index = scratch.visible[k];
            if (local[index]->m_Type != kTypeOrder[g])
                continue;
            if (!scratch.results[index].hasRect)
                noRect.push_back(index);
            else
                addLocal(index, true);
        }
        out.counts[kOnScreenSpotGroup + g] = out.lights.size() - before;
    }
    for (int g = 0; g < 2; ++g)
    {
        const size_t before = out.lights.size();
        for (uint32_t k = 0; k < job.offScreenTotal; ++k)
        {
            const uint32_t index = scratch.offScreen[k];
            if (local[index]->m_Type == kTypeOrder[g])
                addLocal(index, false);
        }
        for (uint32_t index : noRect)
            if (local[index]->m_Type == kTypeOrder[g])
                addLocal(index, false);
        out.counts[kOffScreenSpotGroup + g] = out.lights.size() - before;
    }
}
