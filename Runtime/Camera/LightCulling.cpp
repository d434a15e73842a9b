#include "Runtime/Camera/LightCulling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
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

// Every field the light decides but its render record, which the caller names.
inline void FillCommon(const SharedLightData& l, CulledLight& r)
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
    r.inShadowRange = true;
    r.onScreen = true;
    r.bounds = AABB(Vector3f(0, 0, 0), Vector3f::infinityVec);
    r.screenRect[0] = r.screenRect[1] = LightRect{0, 0, 1, 1};
    r.offScreen = false;
    r.fade = 1.0f;
}

#if !defined(__SSE2__)
// The apex and the four far corners of a spot light's cone (the SSE2 sort computes them four at a time).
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
#endif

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

// along: for a spot light, the least and greatest of its outline's points dotted with the forward axis.
inline void FillLocalLightRecord(const LightCullingParameters& p, const SharedLightData& l, int lightIndex, const Vector4f& sphere, const Vector3f* pyramid,
                                 const float* along, bool onScreen, const LightRect& rect, float fade, CulledLight& r)
{
    FillCommon(l, r);
    r.onScreen = onScreen;
    r.offScreen = !onScreen;
    r.screenRect[0] = rect;
    r.fade = fade;
    r.lightIndex = lightIndex;
    // The sphere's centre is the light's position.
    r.sphere = Vector4f(sphere.x, sphere.y, sphere.z, l.m_Range);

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
        // The nearest and farthest depths of the outline's points (rounding keeps their order).
        const float E = along[0] - p.forwardDotPosition, F = along[1] - p.forwardDotPosition;
        Vector3f lo = pyramid[0], hi = pyramid[0];
#if defined(__SSE2__)
        // The same per-axis min and max, the three axes at once.
        auto load = [](const Vector3f& q) { return _mm_setr_ps(q.x, q.y, q.z, 0.0f); };
        __m128 vlo = load(pyramid[0]), vhi = vlo;
        for (int k = 1; k < 5; ++k)
        {
            const __m128 q = load(pyramid[k]);
            vlo = _mm_min_ps(q, vlo);
            vhi = _mm_max_ps(q, vhi);
        }
        alignas(16) float los[4], his[4];
        _mm_store_ps(los, vlo);
        _mm_store_ps(his, vhi);
        lo = Vector3f(los[0], los[1], los[2]);
        hi = Vector3f(his[0], his[1], his[2]);
#else
        for (int k = 1; k < 5; ++k)
        {
            const Vector3f& q = pyramid[k];
            lo = Vector3f(std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z));
            hi = Vector3f(std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z));
        }
#endif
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

CulledLightArray::~CulledLightArray() { ::operator delete(m_Data); }

void CulledLightArray::reserve(size_t capacity)
{
    if (capacity <= m_Capacity)
        return;
    CulledLight* grown = static_cast<CulledLight*>(::operator new(capacity * sizeof(CulledLight)));
    if (m_Size)
        std::memcpy(static_cast<void*>(grown), m_Data, m_Size * sizeof(CulledLight));
    ::operator delete(m_Data);
    m_Data = grown;
    m_Capacity = capacity;
}

CulledLight* CulledLightArray::AppendUnwritten(size_t count)
{
    if (m_Size + count > m_Capacity)
        reserve(std::max(m_Size + count, m_Capacity * 2));
    CulledLight* first = m_Data + m_Size;
    m_Size += count;
    return first;
}

CulledLight& CulledLightArray::emplace_back() { return *new (AppendUnwritten(1)) CulledLight(); }

CulledLight* CulledLightArray::insert(const CulledLight* at, const CulledLight& record)
{
    const size_t index = static_cast<size_t>(at - m_Data);
    const CulledLight copy = record;
    AppendUnwritten(1);
    std::memmove(static_cast<void*>(m_Data + index + 1), m_Data + index, (m_Size - 1 - index) * sizeof(CulledLight));
    return new (m_Data + index) CulledLight(copy);
}

void LightCullingOutput::Clear()
{
    lights.clear();
    if (pinSerial != 0)
        ReleaseLightRecordPin(pinSerial);
    pinSerial = 0;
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
    // The least and greatest of the points dotted with the camera's forward axis.
    float along[2];
};

#if !defined(__SSE2__)
inline void MakeSpotOutline(const LightCullingParameters& p, const SharedLightData& l, SpotOutline& o)
{
    SpotPyramid(l, o.points);
    o.along[0] = HUGE_VALF;
    o.along[1] = -HUGE_VALF;
    for (const Vector3f& q : o.points)
    {
        const float a = Dot(p.forward, q);
        o.along[0] = std::min(o.along[0], a);
        o.along[1] = std::max(o.along[1], a);
    }
}
#endif

// Where a kept local light's record goes: the on-screen spot and point groups,
// then for each kind its faded lights followed by its visible ones without a
// rectangle (they join the off-screen group, unfaded). The output's order.
enum LocalBucket : uint8_t
{
    kOnScreenSpotBucket = 0,
    kOnScreenPointBucket,
    kFadedSpotBucket,
    kNoRectSpotBucket,
    kFadedPointBucket,
    kNoRectPointBucket,
    kLocalBucketCount,
    kDroppedBucket = 0xFF
};

// Kept between culls, so a cull allocates only its output.
struct LightCullScratch
{
    std::vector<const SharedLightData*> directional, local;
    std::vector<SpotOutline> outlines;
    std::vector<LightRect> rects;
    std::vector<float> fades;
    std::vector<uint8_t> buckets;
    std::vector<float> columns[4];
};

#if !defined(__SSE2__)
inline float DistanceOutside(const Vector3f& c, const Plane* planes, int planeCount)
{
    float worst = 0.0f;
    for (int i = 0; i < planeCount; ++i)
        worst = std::max(worst, -(planes[i].normal.x * c.x + planes[i].normal.y * c.y + planes[i].normal.z * c.z + planes[i].distance));
    return worst;
}
#endif

// Two passes over the same ranges: the first sorts each light into its bucket
// (plane test, fade, rectangle), the second writes each kept light's record
// once, straight into its place in the output.
struct LightCullJobData
{
    const LightCullingParameters* params = nullptr;
    const SharedLightData* const* local = nullptr;
    const Vector4f* spheres = nullptr;
    // The spheres' x, y, z and radius as four columns.
    const float* columns[4] = {};
    SpotOutline* outlines = nullptr;
    LightRect* rects = nullptr;
    float* fades = nullptr;
    uint8_t* buckets = nullptr;
    // The output's local records and the serial they are stamped with.
    CulledLight* records = nullptr;
    uint64_t pinSerial = 0;
    JobRange ranges[kMaxJobRanges];
    uint32_t bucketCounts[kMaxJobRanges][kLocalBucketCount] = {};
    // Where each range's first record of each bucket goes.
    uint32_t bucketStarts[kMaxJobRanges][kLocalBucketCount] = {};
    int rangeCount = 0;
};

inline uint8_t OnScreenBucket(bool spot, bool hasRect)
{
    if (hasRect)
        return spot ? kOnScreenSpotBucket : kOnScreenPointBucket;
    return spot ? kNoRectSpotBucket : kNoRectPointBucket;
}

// How a visible light's rectangle is found: none (wholly behind the near plane),
// from its outline's points as they are, or by clipping its faces first.
enum RectPath
{
    kNoRect,
    kPlainRect,
    kClippedRect
};

RectPath RectPathOf(const LightCullingParameters& p, const SharedLightData& l, const Vector4f& sphere, const SpotOutline& outline)
{
    const float D = p.forwardDotNear;
    const float d = D + 0.0001f * (l.m_Range + std::fabs(D));
    if (l.m_Type == kLightPoint)
    {
        const Vector3f c(sphere.x, sphere.y, sphere.z);
        const float along = Dot(p.forward, c);
        const float reach = l.m_Range * (std::fabs(p.forward.x) + std::fabs(p.forward.y) + std::fabs(p.forward.z));
        if (along + reach < d)
            return kNoRect;
        return along - reach >= d ? kPlainRect : kClippedRect;
    }
    // Every point in front, none, or some (the least and greatest pass over a NaN depth).
    if (outline.along[0] >= d)
        return kPlainRect;
    return outline.along[1] < d ? kNoRect : kClippedRect;
}

// Lights whose rectangles come from their outlines as they are, gathered four at a
// time of one kind: each light takes a lane, so the divisions of different lights
// overlap. The operations and their order are those of a single light's rectangle.
struct RectBatch
{
    uint32_t index[4] = {};
    int count = 0;
};

#if defined(__SSE2__)
inline __m128 Row(const Vector4f& r, __m128 x, __m128 y, __m128 z)
{
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(r.x), x), _mm_mul_ps(_mm_set1_ps(r.y), y)), _mm_mul_ps(_mm_set1_ps(r.z), z)),
                      _mm_set1_ps(r.w));
}

struct LaneBounds
{
    __m128 minX = _mm_set1_ps(HUGE_VALF), minY = _mm_set1_ps(HUGE_VALF), maxX = _mm_set1_ps(-HUGE_VALF), maxY = _mm_set1_ps(-HUGE_VALF);
    // One clip-space point a lane, divided by w (the origin where |w| is about 0).
    void AddClip(__m128 cx, __m128 cy, __m128 w)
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
};

// The lanes' bounds clamped to the viewport; a lane without an area has no rectangle.
// Each lane's rectangle (x, y, width, height) in rows[lane]; the mask of lanes that have one.
int LaneRects(const LaneBounds& lanes, __m128 rows[4])
{
    const __m128 one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
    const __m128 x0 = _mm_max_ps(_mm_set1_ps(-1.0f), lanes.minX), y0 = _mm_max_ps(_mm_set1_ps(-1.0f), lanes.minY);
    const __m128 x1 = _mm_min_ps(one, lanes.maxX), y1 = _mm_min_ps(one, lanes.maxY);
    const int ok = _mm_movemask_ps(_mm_and_ps(_mm_cmpgt_ps(x1, x0), _mm_cmpgt_ps(y1, y0)));
    __m128 rx = _mm_mul_ps(_mm_add_ps(x0, one), half), ry = _mm_mul_ps(_mm_add_ps(y0, one), half);
    __m128 rw = _mm_mul_ps(_mm_sub_ps(x1, x0), half), rh = _mm_mul_ps(_mm_sub_ps(y1, y0), half);
    _MM_TRANSPOSE4_PS(rx, ry, rw, rh);
    rows[0] = rx, rows[1] = ry, rows[2] = rw, rows[3] = rh;
    return ok;
}

void FinishBatch(LightCullJobData& job, const RectBatch& b, const LaneBounds& lanes, bool spot, uint32_t* counts)
{
    __m128 rows[4];
    const int ok = LaneRects(lanes, rows);
    for (int k = 0; k < b.count; ++k)
    {
        const uint32_t i = b.index[k];
        const bool hasRect = (ok >> k) & 1;
        if (hasRect)
            _mm_storeu_ps(&job.rects[i].x, rows[k]);
        else
            job.rects[i] = LightRect();
        const uint8_t bucket = OnScreenBucket(spot, hasRect);
        job.buckets[i] = bucket;
        ++counts[bucket];
    }
}

// A point light's cube: its centre's projection plus or minus the three scaled
// matrix columns for each of the eight corners.
void PointRects(LightCullJobData& job, RectBatch& b, uint32_t* counts)
{
    const Matrix4x4f& m = job.params->worldToClip;
    const Vector4f r0 = m.GetRow(0), r1 = m.GetRow(1), r3 = m.GetRow(3);
    alignas(16) float px[4], py[4], pz[4], pr[4];
    for (int k = 0; k < 4; ++k)
    {
        const Vector4f& s = job.spheres[b.index[std::min(k, b.count - 1)]];
        px[k] = s.x;
        py[k] = s.y;
        pz[k] = s.z;
        pr[k] = s.w;
    }
    const __m128 x = _mm_load_ps(px), y = _mm_load_ps(py), z = _mm_load_ps(pz), r = _mm_load_ps(pr);
    const __m128 cx = Row(r0, x, y, z), cy = Row(r1, x, y, z), cw = Row(r3, x, y, z);
    auto scaled = [&](const Vector4f& row, __m128 a[3]) {
        a[0] = _mm_mul_ps(_mm_set1_ps(row.x), r);
        a[1] = _mm_mul_ps(_mm_set1_ps(row.y), r);
        a[2] = _mm_mul_ps(_mm_set1_ps(row.z), r);
    };
    __m128 ax[3], ay[3], aw[3];
    scaled(r0, ax);
    scaled(r1, ay);
    scaled(r3, aw);
    // Corner i: ((c +- a0) +- a1) +- a2, plus where bit 0, 1, 2 of i is set; the partial sums are shared.
    struct Corners
    {
        __m128 v[8];
        Corners(__m128 c, const __m128* a)
        {
            const __m128 x0 = _mm_sub_ps(c, a[0]), x1 = _mm_add_ps(c, a[0]);
            const __m128 y0 = _mm_sub_ps(x0, a[1]), y1 = _mm_sub_ps(x1, a[1]), y2 = _mm_add_ps(x0, a[1]), y3 = _mm_add_ps(x1, a[1]);
            v[0] = _mm_sub_ps(y0, a[2]), v[1] = _mm_sub_ps(y1, a[2]), v[2] = _mm_sub_ps(y2, a[2]), v[3] = _mm_sub_ps(y3, a[2]);
            v[4] = _mm_add_ps(y0, a[2]), v[5] = _mm_add_ps(y1, a[2]), v[6] = _mm_add_ps(y2, a[2]), v[7] = _mm_add_ps(y3, a[2]);
        }
    };
    const Corners X(cx, ax), Y(cy, ay), W(cw, aw);
    LaneBounds lanes;
    for (int i = 0; i < 8; ++i)
        lanes.AddClip(X.v[i], Y.v[i], W.v[i]);
    FinishBatch(job, b, lanes, false, counts);
    b.count = 0;
}

// Kept spot lights, four at a time, one a lane: each one's outline (the apex and the four
// far corners), its least and greatest depth along the camera's forward axis, then its fade
// or, wholly in front, its rectangle from the same registers. The figures are those of
// SpotPyramid, MakeSpotOutline and a single light's rectangle, operation for operation.
struct SpotBatch
{
    uint32_t index[4] = {};
    float distance[4] = {};
    int count = 0;
};

void SortSpots(LightCullJobData& job, SpotBatch& b, uint32_t* counts)
{
    const LightCullingParameters& p = *job.params;
    alignas(16) float in[14][4];
    for (int k = 0; k < 4; ++k)
    {
        const SharedLightData& l = *job.local[b.index[std::min(k, b.count - 1)]];
        const Matrix4x4f& m = l.m_LightToWorld;
        const Vector3f position = m.GetPosition(), right = m.GetAxisX(), up = m.GetAxisY(), forward = m.GetAxisZ();
        const float values[14] = {position.x, position.y, position.z, right.x, right.y, right.z, up.x, up.y, up.z,
                                  forward.x, forward.y, forward.z, l.m_Range, l.m_SpotCotangent};
        for (int v = 0; v < 14; ++v)
            in[v][k] = values[v];
    }
    auto at = [&](int v) { return _mm_load_ps(in[v]); };
    const __m128 range = at(12), half = _mm_div_ps(range, at(13));
    __m128 X[5], Y[5], Z[5];
    auto corners = [&](int axis, __m128* out) {
        const __m128 position = at(axis), centre = _mm_add_ps(position, _mm_mul_ps(at(9 + axis), range));
        const __m128 r = _mm_mul_ps(at(3 + axis), half), u = _mm_mul_ps(at(6 + axis), half);
        out[0] = position;
        out[1] = _mm_sub_ps(_mm_sub_ps(centre, r), u);
        out[2] = _mm_sub_ps(_mm_add_ps(centre, r), u);
        out[3] = _mm_add_ps(_mm_add_ps(centre, r), u);
        out[4] = _mm_add_ps(_mm_sub_ps(centre, r), u);
    };
    corners(0, X);
    corners(1, Y);
    corners(2, Z);
    const Matrix4x4f& m = p.worldToClip;
    const Vector4f r0 = m.GetRow(0), r1 = m.GetRow(1), r3 = m.GetRow(3);
    const __m128 fx = _mm_set1_ps(p.forward.x), fy = _mm_set1_ps(p.forward.y), fz = _mm_set1_ps(p.forward.z);
    __m128 least = _mm_set1_ps(HUGE_VALF), greatest = _mm_set1_ps(-HUGE_VALF);
    LaneBounds lanes;
    alignas(16) float points[5][3][4];
    for (int k = 0; k < 5; ++k)
    {
        const __m128 along = _mm_add_ps(_mm_add_ps(_mm_mul_ps(fx, X[k]), _mm_mul_ps(fy, Y[k])), _mm_mul_ps(fz, Z[k]));
        least = _mm_min_ps(along, least);
        greatest = _mm_max_ps(along, greatest);
        lanes.AddClip(Row(r0, X[k], Y[k], Z[k]), Row(r1, X[k], Y[k], Z[k]), Row(r3, X[k], Y[k], Z[k]));
        _mm_store_ps(points[k][0], X[k]);
        _mm_store_ps(points[k][1], Y[k]);
        _mm_store_ps(points[k][2], Z[k]);
    }
    alignas(16) float leastAlong[4], greatestAlong[4];
    _mm_store_ps(leastAlong, least);
    _mm_store_ps(greatestAlong, greatest);
    __m128 rows[4];
    const int ok = LaneRects(lanes, rows);
    const float D = p.forwardDotNear;
    for (int k = 0; k < b.count; ++k)
    {
        const uint32_t i = b.index[k];
        SpotOutline& o = job.outlines[i];
        for (int q = 0; q < 5; ++q)
            o.points[q] = Vector3f(points[q][0][k], points[q][1][k], points[q][2][k]);
        o.along[0] = leastAlong[k];
        o.along[1] = greatestAlong[k];
        const float radius = job.spheres[i].w, d = b.distance[k];
        uint8_t bucket;
        if (!(radius > d))
        {
            job.fades[i] = 1.0f - (d - radius) / radius;
            job.rects[i] = LightRect();
            bucket = kFadedSpotBucket;
        }
        else
        {
            job.fades[i] = 1.0f;
            // As RectPathOf: every point in front of the near plane, none, or some.
            const float nearD = D + 0.0001f * (in[12][k] + std::fabs(D));
            bool hasRect = false;
            if (o.along[0] >= nearD)
            {
                hasRect = (ok >> k) & 1;
                if (hasRect)
                    _mm_storeu_ps(&job.rects[i].x, rows[k]);
            }
            else if (!(o.along[1] < nearD))
            {
                LightRect rect;
                hasRect = ComputeLightScreenRect(p, *job.local[i], o.points, rect);
                if (hasRect)
                    job.rects[i] = rect;
            }
            if (!hasRect)
                job.rects[i] = LightRect();
            bucket = OnScreenBucket(true, hasRect);
        }
        job.buckets[i] = bucket;
        ++counts[bucket];
    }
    b.count = 0;
}
#else
void FinishOne(LightCullJobData& job, uint32_t i, bool spot, uint32_t* counts)
{
    const SharedLightData& l = *job.local[i];
    LightRect rect;
    const bool hasRect = ComputeLightScreenRect(*job.params, l, job.outlines[i].points, rect);
    job.rects[i] = hasRect ? rect : LightRect();
    const uint8_t bucket = OnScreenBucket(spot, hasRect);
    job.buckets[i] = bucket;
    ++counts[bucket];
}
void PointRects(LightCullJobData& job, RectBatch& b, uint32_t* counts)
{
    for (int k = 0; k < b.count; ++k)
        FinishOne(job, b.index[k], false, counts);
    b.count = 0;
}
void SpotRects(LightCullJobData& job, RectBatch& b, uint32_t* counts)
{
    for (int k = 0; k < b.count; ++k)
        FinishOne(job, b.index[k], true, counts);
    b.count = 0;
}
#endif

struct RangeState
{
    uint32_t counts[kLocalBucketCount] = {};
    RectBatch points;
#if defined(__SSE2__)
    SpotBatch spots;
#else
    RectBatch spots;
#endif
};

// What the plane test leaves of one light (d: its distance outside the planes):
// inside, just outside with a fade, or dropped; an inside light's rectangle is
// found now or when its batch fills.
inline void SortOneLight(LightCullJobData& job, const LightCullingParameters& p, uint32_t i, float d, RangeState& state)
{
    const float radius = job.spheres[i].w;
    const SharedLightData& l = *job.local[i];
    const bool spot = l.m_Type == kLightSpot;
    if (!(2.0f * radius > d))
        return;
#if defined(__SSE2__)
    if (spot)
    {
        SpotBatch& b = state.spots;
        b.index[b.count] = i;
        b.distance[b.count] = d;
        if (++b.count == 4)
            SortSpots(job, b, state.counts);
        return;
    }
#else
    if (spot)
        MakeSpotOutline(p, l, job.outlines[i]);
#endif
    if (!(radius > d))
    {
        job.fades[i] = 1.0f - (d - radius) / radius;
        job.rects[i] = LightRect();
        const uint8_t bucket = spot ? kFadedSpotBucket : kFadedPointBucket;
        job.buckets[i] = bucket;
        ++state.counts[bucket];
        return;
    }
    job.fades[i] = 1.0f;
    switch (RectPathOf(p, l, job.spheres[i], job.outlines[i]))
    {
        case kPlainRect:
        {
#if defined(__SSE2__)
            // Spot lights went to their own batches above.
            RectBatch& b = state.points;
            b.index[b.count++] = i;
            if (b.count == 4)
                PointRects(job, b, state.counts);
#else
            RectBatch& b = spot ? state.spots : state.points;
            b.index[b.count++] = i;
            if (b.count == 4)
                spot ? SpotRects(job, b, state.counts) : PointRects(job, b, state.counts);
#endif
            return;
        }
        case kClippedRect:
        {
            LightRect rect;
            const bool hasRect = ComputeLightScreenRect(p, l, job.outlines[i].points, rect);
            job.rects[i] = hasRect ? rect : LightRect();
            const uint8_t bucket = OnScreenBucket(spot, hasRect);
            job.buckets[i] = bucket;
            ++state.counts[bucket];
            return;
        }
        case kNoRect:
        {
            job.rects[i] = LightRect();
            const uint8_t bucket = OnScreenBucket(spot, false);
            job.buckets[i] = bucket;
            ++state.counts[bucket];
            return;
        }
    }
}

// First pass: local lights against the planes. With SSE2 the planes test four
// lights at a time from the spheres' columns, and only the lights kept go on.
void SortLightRange(void* data, unsigned r)
{
    LightCullJobData& job = *static_cast<LightCullJobData*>(data);
    const LightCullingParameters& p = *job.params;
    const JobRange& range = job.ranges[r];
    const uint32_t start = range.startIndex, end = range.startIndex + range.itemCount;
    std::memset(job.buckets + start, kDroppedBucket, end - start);
    RangeState state;
#if defined(__SSE2__)
    // Each plane's figures in all four lanes, once for the range.
    __m128 planes[kPlaneFrustumCount][4];
    for (int k = 0; k < p.planeCount; ++k)
    {
        planes[k][0] = _mm_set1_ps(p.planes[k].normal.x);
        planes[k][1] = _mm_set1_ps(p.planes[k].normal.y);
        planes[k][2] = _mm_set1_ps(p.planes[k].normal.z);
        planes[k][3] = _mm_set1_ps(p.planes[k].distance);
    }
    // The columns are padded to a multiple of four with empty spheres, which no plane test keeps.
    for (uint32_t block = start; block < end; block += 4)
    {
        const __m128 x = _mm_loadu_ps(job.columns[0] + block), y = _mm_loadu_ps(job.columns[1] + block);
        const __m128 z = _mm_loadu_ps(job.columns[2] + block), radius = _mm_loadu_ps(job.columns[3] + block);
        __m128 worst = _mm_setzero_ps();
        for (int k = 0; k < p.planeCount; ++k)
        {
            const __m128* plane = planes[k];
            const __m128 e = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(plane[0], x), _mm_mul_ps(plane[1], y)), _mm_mul_ps(plane[2], z)), plane[3]);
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
            SortOneLight(job, p, block + static_cast<uint32_t>(lane), distances[lane], state);
        }
    }
#else
    for (uint32_t i = start; i < end; ++i)
    {
        const Vector4f& s = job.spheres[i];
        SortOneLight(job, p, i, DistanceOutside(Vector3f(s.x, s.y, s.z), p.planes, p.planeCount), state);
    }
#endif
    if (state.points.count)
        PointRects(job, state.points, state.counts);
#if defined(__SSE2__)
    if (state.spots.count)
        SortSpots(job, state.spots, state.counts);
#else
    if (state.spots.count)
        SpotRects(job, state.spots, state.counts);
#endif
    std::memcpy(job.bucketCounts[r], state.counts, sizeof(state.counts));
}

// Second pass: each kept light's record, written in its place, in list order within its bucket.
void WriteLightRange(void* data, unsigned r)
{
    LightCullJobData& job = *static_cast<LightCullJobData*>(data);
    const LightCullingParameters& p = *job.params;
    const JobRange& range = job.ranges[r];
    uint32_t slot[kLocalBucketCount];
    std::memcpy(slot, job.bucketStarts[r], sizeof(slot));
    for (uint32_t i = range.startIndex, end = range.startIndex + range.itemCount; i < end; ++i)
    {
        const uint8_t bucket = job.buckets[i];
        if (bucket == kDroppedBucket)
            continue;
        const SharedLightData& l = *job.local[i];
        // Every field is written here (the storage holds no defaults).
        CulledLight& record = job.records[slot[bucket]++];
        record.screenRect[1] = LightRect();
        const SpotOutline& outline = job.outlines[i];
        FillLocalLightRecord(p, l, static_cast<int>(i), job.spheres[i], outline.points, outline.along, bucket <= kOnScreenPointBucket, job.rects[i],
                             job.fades[i], record);
        record.lightData = const_cast<SharedLightData*>(&l);
        record.lightData->Pin(job.pinSerial);
    }
}

// Lights are culled in ranges of at least this many. Below the second figure the
// whole list is one range run here: waking the workers and waiting for the last
// of them costs more than the ranges do (256 lights: about 26 us here, 100 us and
// more through the workers of a busy machine).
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
    if (directional.empty() && local.empty())
        return;
    out.pinSerial = HoldLightRecordPin();
    out.lights.reserve(directional.size() + local.size());

    // The local lights go to the job workers while the directional ones are filled here.
    const uint32_t localCount = static_cast<uint32_t>(local.size());
    LightCullJobData job;
    JobFence fence;
    bool onWorkers = false;
    if (localCount > 0)
    {
        scratch.outlines.resize(localCount);
        scratch.rects.resize(localCount);
        scratch.fades.resize(localCount);
        scratch.buckets.resize(localCount);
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
        job.rects = scratch.rects.data();
        job.fades = scratch.fades.data();
        job.buckets = scratch.buckets.data();
        job.pinSerial = out.pinSerial;
        onWorkers = localCount >= kMinLightsForWorkers && JobSystemExists();
        if (onWorkers)
            job.rangeCount = SplitIntoJobRanges(job.ranges, localCount, kMinLightsPerJob);
        onWorkers = onWorkers && job.rangeCount > 1;
        if (onWorkers)
            ScheduleJobForEach(fence, &SortLightRange, &job, static_cast<uint32_t>(job.rangeCount));
        else
        {
            job.rangeCount = 1;
            job.ranges[0].startIndex = 0;
            job.ranges[0].itemCount = localCount;
        }
    }

    // Directional lights: the main one first.
    const int main = ChooseMainLight(directional.data(), directional.size());
    auto addDirectional = [&](const SharedLightData& l) {
        out.lights.emplace_back();
        FillDirectionalLightRecord(l, out.lights.back());
        l.Pin(out.pinSerial);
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

    if (onWorkers)
        SyncFence(fence);
    else
        SortLightRange(&job, 0);

    // Each bucket's place in the output, then each range's place within it.
    uint32_t totals[kLocalBucketCount] = {};
    for (int r = 0; r < job.rangeCount; ++r)
        for (int b = 0; b < kLocalBucketCount; ++b)
        {
            job.bucketStarts[r][b] = totals[b];
            totals[b] += job.bucketCounts[r][b];
        }
    uint32_t kept = 0;
    for (int b = 0; b < kLocalBucketCount; ++b)
    {
        for (int r = 0; r < job.rangeCount; ++r)
            job.bucketStarts[r][b] += kept;
        kept += totals[b];
    }
    out.counts[kOnScreenSpotGroup] = totals[kOnScreenSpotBucket];
    out.counts[kOnScreenPointGroup] = totals[kOnScreenPointBucket];
    out.counts[kOffScreenSpotGroup] = totals[kFadedSpotBucket] + totals[kNoRectSpotBucket];
    out.counts[kOffScreenPointGroup] = totals[kFadedPointBucket] + totals[kNoRectPointBucket];
    job.records = out.lights.AppendUnwritten(kept);
    if (onWorkers)
    {
        JobFence written;
        ScheduleJobForEach(written, &WriteLightRange, &job, static_cast<uint32_t>(job.rangeCount));
        SyncFence(written);
    }
    else
        WriteLightRange(&job, 0);

    // Shadow-cull records for the on-screen lights that cast shadows, in output order.
    if (p.shadowsEnabled && p.cullLocalShadows)
    {
        const size_t onScreen = totals[kOnScreenSpotBucket] + totals[kOnScreenPointBucket];
        for (size_t k = 0; k < onScreen; ++k)
        {
            CulledLight& r = job.records[k];
            if (r.lightData->m_Shadows.m_Type != 0)
                r.shadowCullIndex = out.shadowCullRecords++;
        }
    }
}
