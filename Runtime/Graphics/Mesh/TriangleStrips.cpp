/*
 * Converts triangle lists to strips and back, and computes smooth normals and billboard bounds.
 * For a strip, Init links faces that share an edge, Compute grows strips over faces not yet used,
 * and ConnectAllStrips joins them into one. The flags in m_Used carry the progress from one strip
 * to the next. Init must succeed before Compute, and the pointers Compute returns lead into the
 * builder, so they last only until it computes again or is destroyed.
 */
#include "Runtime/Graphics/Mesh/TriangleStrips.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "Runtime/Core/Math/Vector3.h"

namespace
{
bool Degenerate(uint32_t a, uint32_t b, uint32_t c) { return a == b || a == c || b == c; }

template <class Out>
void AppendStripTriangles(const uint16_t* s, uint32_t n, std::vector<Out>& out)
{
    if (n < 3)
        return;
    // Uses the same degenerate test as the loop, so the reserved size is exact.
    out.reserve(out.size() + 3 * CountTrianglesInStrip(s, n));
    for (uint32_t t = 0; t + 2 < n; ++t)
    {
        if (Degenerate(s[t], s[t + 1], s[t + 2]))
            continue;
        // Odd triangles of a strip run backwards, so their first two corners are swapped: 0 1 2 3
        // gives 0 1 2 and 2 1 3. The place t counts skipped triangles too, since they also turn
        // the winding.
        if (t & 1)
            out.insert(out.end(), {(Out)s[t + 1], (Out)s[t], (Out)s[t + 2]});
        else
            out.insert(out.end(), {(Out)s[t], (Out)s[t + 1], (Out)s[t + 2]});
    }
}

// Cannot equal a real link: its top two bits would mean edge 3, and edges go from 0 to 2.
const uint32_t kNoLink = 0xFFFFFFFFu;
// Edge e of a face: 0 {c0, c1}, 1 {c0, c2}, 2 {c1, c2}.
int EdgeOf(const uint32_t c[3], uint32_t a, uint32_t b)
{
    const auto is = [&](int i, int j) { return (c[i] == a && c[j] == b) || (c[i] == b && c[j] == a); };
    if (is(0, 1))
        return 0;
    if (is(0, 2))
        return 1;
    if (is(1, 2))
        return 2;
    return -1;
}
} // namespace

uint32_t CountTrianglesInStrip(const uint16_t* s, uint32_t n)
{
    uint32_t count = 0;
    // Written as t + 2 < n because n - 2 would wrap for an n below 2.
    for (uint32_t t = 0; t + 2 < n; ++t)
        count += !Degenerate(s[t], s[t + 1], s[t + 2]);
    return count;
}

void ConvertStripToTriangles(const uint16_t* strip, uint32_t n, std::vector<uint16_t>& out) { AppendStripTriangles(strip, n, out); }
void ConvertStripToTriangles(const uint16_t* strip, uint32_t n, std::vector<uint32_t>& out) { AppendStripTriangles(strip, n, out); }

bool ConvertTrianglesToStrip(const uint32_t* indices, uint32_t indexCount, std::vector<uint32_t>& strip)
{
    strip.clear();
    if (indexCount == 0)
        return false;
    TriangleStripBuilder builder;
    // One or two indices left over at the end are dropped; fewer than three in all make no face,
    // and the call fails with an empty strip.
    if (!builder.Init(indexCount / 3, nullptr, indices))
        return false;
    uint32_t count = 0;
    const uint32_t* length = nullptr;
    const uint32_t* joined = nullptr;
    if (!builder.Compute(count, length, joined) || count != 1)
        return false;
    // Copied because joined points into the local builder.
    strip.assign(joined, joined + *length);
    strip.shrink_to_fit();
    return true;
}

// The cross product's length is twice the triangle's area, and it is summed without normalising,
// so large triangles weigh more in a shared vertex's normal.
void CalculateNormals(const void* vertices, uint32_t vertexStride, const uint32_t* triangles, uint32_t triangleCount, uint32_t vertexCount,
                      void* normals, uint32_t normalStride)
{
    const auto position = [&](uint32_t i) {
        Vector3f v;
        std::memcpy(&v, static_cast<const uint8_t*>(vertices) + (size_t)i * vertexStride, 12);
        return v;
    };
    std::vector<Vector3f> sum(vertexCount, Vector3f::zero);
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = triangles[3 * t], i1 = triangles[3 * t + 1], i2 = triangles[3 * t + 2];
        // A triangle with an index out of range adds nothing to its other corners either.
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        const Vector3f v0 = position(i0);
        const Vector3f n = Cross(position(i1) - v0, position(i2) - v0);
        sum[i0] += n;
        sum[i1] += n;
        sum[i2] += n;
    }
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        Vector3f n = sum[i];
        const float sq = SqrMagnitude(n);
        // A vertex without triangles, or whose sum cancels out, keeps a zero normal instead of
        // dividing by zero.
        if (sq > 0.0f)
            n = n / std::sqrt(sq);
        std::memcpy(static_cast<uint8_t*>(normals) + (size_t)i * normalStride, &n, 12);
    }
}

AABB GetBillboardLocalBounds(const BillboardData& b)
{
    // Half the width is used along z as well as x, which leaves room for a turn about the vertical
    // axis. Width 2, height 4 and bottom 1 give centre height 3 and half sizes 1, 2, 1.
    return AABB(Vector3f(0.0f, b.bottom + b.height * 0.5f, 0.0f), Vector3f(b.width * 0.5f, b.height * 0.5f, b.width * 0.5f));
}

// ---------------------------------------------------------------- strip builder

bool TriangleStripBuilder::Init(uint32_t faceCount, const uint16_t* indices16, const uint32_t* indices32)
{
    // A link keeps the face number in 30 bits; the limit also keeps 3 * k within 32 bits.
    if (faceCount >= (1u << 30))
        return false;
    m_Faces.assign(faceCount, Face());
    struct EdgeRecord
    {
        uint32_t lo, hi, face;
    };
    std::vector<EdgeRecord> edges;
    edges.reserve((size_t)faceCount * 3);
    for (uint32_t k = 0; k < faceCount; ++k)
    {
        Face& f = m_Faces[k];
        for (int i = 0; i < 3; ++i)
        {
            f.c[i] = indices16 ? indices16[3 * k + i] : indices32[3 * k + i];
            f.link[i] = kNoLink;
        }
        // Ordering the ends makes an edge equal for both faces, whichever way each runs along it.
        const auto add = [&](uint32_t a, uint32_t b) { edges.push_back({std::min(a, b), std::max(a, b), k}); };
        add(f.c[0], f.c[1]);
        add(f.c[0], f.c[2]);
        add(f.c[1], f.c[2]);
    }
    // Stable: by (larger, smaller, face).
    std::stable_sort(edges.begin(), edges.end(), [](const EdgeRecord& a, const EdgeRecord& b) {
        return a.hi != b.hi ? a.hi < b.hi : a.lo != b.lo ? a.lo < b.lo : a.face < b.face;
    });
    for (size_t i = 0; i < edges.size();)
    {
        size_t j = i + 1;
        while (j < edges.size() && edges[j].lo == edges[i].lo && edges[j].hi == edges[i].hi)
            ++j;
        // A face has room for one neighbour per edge, so an edge shared by three faces rejects the
        // whole list.
        if (j - i >= 3)
            return false;
        if (j - i == 2)
        {
            const uint32_t fa = edges[i].face, fb = edges[i + 1].face;
            const int ea = EdgeOf(m_Faces[fa].c, edges[i].lo, edges[i].hi);
            const int eb = EdgeOf(m_Faces[fb].c, edges[i].lo, edges[i].hi);
            if (ea < 0 || eb < 0)
                return false;
            // Face 6 across its edge 2 is stored as 0x80000006. A face with a repeated corner can
            // link to itself here; TrackStrip then stops, as it has already marked that face used.
            m_Faces[fa].link[ea] = fb | ((uint32_t)eb << 30);
            m_Faces[fb].link[eb] = fa | ((uint32_t)ea << 30);
        }
        i = j;
    }
    return true;
}

// Grows a strip from edge a, b and returns its vertex count; faces receives two entries fewer. The
// first face is not checked against used, which lets the backward run start on it again.
uint32_t TriangleStripBuilder::TrackStrip(uint32_t face, uint32_t a, uint32_t b, uint32_t* strip, uint32_t* faces, std::vector<uint8_t>& used,
                                          int parity)
{
    strip[0] = a;
    strip[1] = b;
    uint32_t count = 2, faceCount = 0;
    for (;;)
    {
        const Face& f = m_Faces[face];
        uint32_t c = f.c[0];
        for (int i = 0; i < 3; ++i)
            if (f.c[i] != a && f.c[i] != b)
                c = f.c[i];
        strip[count++] = c;
        faces[faceCount++] = face;
        used[face] = 1;
        const int e = EdgeOf(f.c, b, c);
        if (e < 0 || f.link[e] == kNoLink)
            break;
        const uint32_t next = f.link[e] & 0x3FFFFFFF;
        if (used[next])
            break;
        const Face& n = m_Faces[next];
        // Directed edges c0→c1, c2→c0, c1→c2.
        const uint32_t from = parity == 0 ? c : b, to = parity == 0 ? b : c;
        // The neighbour must run along the shared edge in the opposite direction, or its winding
        // would flip. From face 0 1 2 at parity 0 the shared edge is 1, 2, and a neighbour 2 1 3
        // fits since it holds 2 to 1.
        const bool has = (n.c[0] == from && n.c[1] == to) || (n.c[2] == from && n.c[0] == to) || (n.c[1] == from && n.c[2] == to);
        if (!has)
            break;
        parity ^= 1;
        a = b;
        b = c;
        face = next;
    }
    return count;
}

uint32_t TriangleStripBuilder::ComputeBestStrip(uint32_t face)
{
    const Face& f = m_Faces[face];
    const uint32_t starts[3][2] = {{f.c[0], f.c[1]}, {f.c[2], f.c[0]}, {f.c[1], f.c[2]}};
    // Trials run on the real flags and give back the faces they took, and write into buffers
    // sized once per computation: the work of a strip stays proportional to its own faces.
    std::vector<uint32_t>& strip = m_TrialStrip;
    std::vector<uint32_t>& faces = m_TrialFaces;
    std::vector<uint32_t>& bestStrip = m_BestStrip;
    std::vector<uint32_t> bestFaces;
    bestStrip.clear();
    uint32_t bestLength = 0, bestForward = 0;
    for (const auto& start : starts)
    {
        const uint32_t n = TrackStrip(face, start[0], start[1], strip.data(), faces.data(), m_Used, 0);
        // Turning the forward run around puts the starting face last, so the strip can grow on
        // from its other end.
        std::reverse(strip.begin(), strip.begin() + n);
        std::reverse(faces.begin(), faces.begin() + (n - 2));
        // Starts on the same face again and rewrites its three vertices, hence the 3 taken off
        // below: runs of 5 and 4 vertices make a strip of 6 with 4 faces.
        const uint32_t m = TrackStrip(face, strip[n - 3], strip[n - 2], strip.data() + (n - 3), faces.data() + (n - 3), m_Used, 1);
        const uint32_t length = n + m - 3;
        for (uint32_t i = 0; i + 2 < length; ++i)
            m_Used[faces[i]] = 0;
        if (length > bestLength)
        {
            bestLength = length;
            bestForward = n;
            bestStrip.assign(strip.begin(), strip.begin() + length);
            bestFaces.assign(faces.begin(), faces.begin() + (length - 2));
        }
    }
    for (uint32_t fi : bestFaces)
        m_Used[fi] = 1;
    // Reversing an odd number of vertices flips the winding. One or two triangles are mended by
    // swapping the middle vertices. Longer strips are reversed again, which is enough for an odd
    // length; an even length also needs its first index doubled, moving each triangle by one
    // place.
    if (bestForward & 1)
    {
        if (bestLength == 3 || bestLength == 4)
            std::swap(bestStrip[1], bestStrip[2]);
        else
        {
            std::reverse(bestStrip.begin(), bestStrip.end());
            if ((bestLength - bestForward) & 1)
            {
                bestStrip.insert(bestStrip.begin(), bestStrip.front());
                ++bestLength;
            }
        }
    }
    m_StripIndices.insert(m_StripIndices.end(), bestStrip.begin(), bestStrip.end());
    m_StripLengths.push_back(bestLength);
    // The faces taken: the winding fix's extra index is no face, and counting it would end
    // the search while faces are still left out.
    return static_cast<uint32_t>(bestFaces.size());
}

void TriangleStripBuilder::ConnectAllStrips()
{
    m_Joined.clear();
    size_t at = 0;
    for (size_t s = 0; s < m_StripLengths.size(); ++s)
    {
        const uint32_t* strip = m_StripIndices.data() + at;
        uint32_t len = m_StripLengths[s];
        if (s > 0)
        {
            const size_t before = m_Joined.size();
            m_Joined.push_back(m_Joined.back());
            m_Joined.push_back(strip[0]);
            // After an odd count the two joining indices would start the strip at an odd place and
            // flip it. Strips 0 1 2 and 3 4 5 therefore join as 0 1 2 2 3 3 3 4 5.
            if (before & 1)
            {
                // A strip that already opens with a doubled index loses one instead of gaining
                // one. Both at and len are adjusted, so at still lands on the next strip.
                if (len >= 2 && strip[0] == strip[1])
                    ++strip, --len, ++at;
                else
                    m_Joined.push_back(strip[0]);
            }
        }
        m_Joined.insert(m_Joined.end(), strip, strip + len);
        at += len;
    }
    m_JoinedLength = (uint32_t)m_Joined.size();
}

bool TriangleStripBuilder::Compute(uint32_t& stripCount, const uint32_t*& length, const uint32_t*& indices)
{
    const uint32_t n = (uint32_t)m_Faces.size();
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::vector<uint32_t> degree(n);
    for (uint32_t k = 0; k < n; ++k)
        for (int e = 0; e < 3; ++e)
            degree[k] += m_Faces[k].link[e] != kNoLink;
    // Stable, so faces with equally many neighbours keep their input order and the result is
    // repeatable.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return degree[a] < degree[b]; });
    m_Used.assign(n, 0);
    // A strip holds at most every face and its two first vertices; the winding fix adds one.
    m_TrialStrip.assign((size_t)n + 3, 0);
    m_TrialFaces.assign((size_t)n + 1, 0);
    m_StripLengths.clear();
    m_StripIndices.clear();
    uint32_t covered = 0;
    // Counts faces, not indices, so the loop can end as soon as the last face is taken.
    for (uint32_t i = 0; i < n && covered < n; ++i)
        if (!m_Used[order[i]])
            covered += ComputeBestStrip(order[i]);
    ConnectAllStrips();
    stripCount = m_StripLengths.empty() ? 0 : 1;
    length = &m_JoinedLength;
    indices = m_Joined.data();
    return true;
}
