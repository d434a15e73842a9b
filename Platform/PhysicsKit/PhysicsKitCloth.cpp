// A position-based cloth: Verlet integration at the solver frequency, distance
// constraints along the triangles' edges and across each pair of triangles sharing
// one (bending), tethers to the fixed particles, then the motion constraints (stay
// within a sphere around the skinned position; radius 0 pins), separation spheres and
// collision spheres and capsules (swept, with friction). Particles live in the cloth's
// frame; a moved target pose drags the cloth by the inertia scale.
#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>
#include <map>
#include <queue>
#include <set>
#include <utility>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace physkit
{
namespace
{
Vec3 ClothAdd(const Vec3& a, const Vec3& b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
Vec3 ClothSub(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
Vec3 ClothScale(const Vec3& a, float s) { return Vec3(a.x * s, a.y * s, a.z * s); }
float ClothDot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float ClothLength(const Vec3& a) { return std::sqrt(ClothDot(a, a)); }

// Keeps p outside the sphere (c, r).
void ClothPushOut(Vec3& p, const Vec3& c, float r)
{
    const Vec3 d = ClothSub(p, c);
    const float l = ClothLength(d);
    if (l >= r)
        return;
    p = l > 1e-6f ? ClothAdd(c, ClothScale(d, r / l)) : ClothAdd(c, Vec3(0, r, 0));
}
} // namespace

Cloth* Cloth::Create(const Pose& globalPose, const ClothParticle* particles, uint32_t count, const uint16_t* triangles, uint32_t triangleCount)
{
    if (count == 0 || count > 65536 || !particles)
        return nullptr;
    for (uint32_t i = 0; i < triangleCount * 3; ++i)
        if (triangles[i] >= count)
            return nullptr;
    Cloth* c = new Cloth();
    c->m_Pose = c->m_Target = globalPose;
    c->m_Particles.assign(particles, particles + count);
    c->m_Previous.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        c->m_Previous[i] = particles[i].pos;
    std::set<std::pair<uint16_t, uint16_t>> edges;
    for (uint32_t t = 0; t < triangleCount; ++t)
        for (int e = 0; e < 3; ++e)
        {
            uint16_t a = triangles[t * 3 + e], b = triangles[t * 3 + (e + 1) % 3];
            if (a > b)
                std::swap(a, b);
            if (a != b && edges.insert({a, b}).second)
                c->m_Edges.push_back(Edge{a, b, ClothLength(ClothSub(particles[a].pos, particles[b].pos))});
        }
    // Bending: the two corners facing an edge that two triangles share keep their distance.
    std::map<std::pair<uint16_t, uint16_t>, uint16_t> facing;
    std::set<std::pair<uint16_t, uint16_t>> bends;
    for (uint32_t t = 0; t < triangleCount; ++t)
        for (int e = 0; e < 3; ++e)
        {
            uint16_t a = triangles[t * 3 + e], b = triangles[t * 3 + (e + 1) % 3];
            const uint16_t opposite = triangles[t * 3 + (e + 2) % 3];
            if (a == b || a == opposite || b == opposite)
                continue;
            if (a > b)
                std::swap(a, b);
            const auto [at, first] = facing.insert({{a, b}, opposite});
            if (first || at->second == opposite)
                continue;
            const uint16_t p = std::min(at->second, opposite), q = std::max(at->second, opposite);
            if (bends.insert({p, q}).second)
                c->m_Bends.push_back(Edge{p, q, ClothLength(ClothSub(particles[p].pos, particles[q].pos))});
        }
    // Tethers: each free particle to the fixed one nearest along the cloth (the shortest way over the
    // edges, found from all fixed particles at once), as long as that way: a cloth that cannot stretch
    // never gets further from it than that, however it is folded. Particles with no way to a fixed
    // one have no tether.
    std::vector<uint32_t> first(count + 1, 0), next;
    for (const Edge& e : c->m_Edges)
    {
        ++first[e.a + 1];
        ++first[e.b + 1];
    }
    for (uint32_t i = 0; i < count; ++i)
        first[i + 1] += first[i];
    std::vector<std::pair<uint16_t, float>> around(first[count]);
    {
        std::vector<uint32_t> at(first.begin(), first.end() - 1);
        for (const Edge& e : c->m_Edges)
        {
            around[at[e.a]++] = {e.b, e.rest};
            around[at[e.b]++] = {e.a, e.rest};
        }
    }
    std::vector<float> way(count, std::numeric_limits<float>::infinity());
    std::vector<uint16_t> anchor(count, 0);
    using Reach = std::pair<float, uint32_t>;
    std::priority_queue<Reach, std::vector<Reach>, std::greater<Reach>> open;
    for (uint32_t i = 0; i < count; ++i)
        if (particles[i].invWeight <= 0)
        {
            way[i] = 0;
            anchor[i] = uint16_t(i);
            open.push({0.0f, i});
        }
    while (!open.empty())
    {
        const auto [d, i] = open.top();
        open.pop();
        if (d > way[i])
            continue;
        for (uint32_t k = first[i]; k < first[i + 1]; ++k)
        {
            const uint16_t j = around[k].first;
            const float nd = d + around[k].second;
            if (nd < way[j] || (nd == way[j] && anchor[i] < anchor[j]))
            {
                way[j] = nd;
                anchor[j] = anchor[i];
                open.push({nd, j});
            }
        }
    }
    for (uint32_t i = 0; i < count; ++i)
        if (particles[i].invWeight > 0 && std::isfinite(way[i]))
            c->m_Tethers.push_back(Tether{uint16_t(i), anchor[i], way[i]});
    return c;
}

void Cloth::SolveDistance(ClothParticle& a, ClothParticle& b, float rest, float stiffness)
{
    const float w = a.invWeight + b.invWeight;
    if (w <= 0)
        return;
    const Vec3 d = ClothSub(b.pos, a.pos);
    const float l = ClothLength(d);
    if (l < 1e-9f)
        return;
    const Vec3 corr = ClothScale(d, stiffness * (l - rest) / (l * w));
    a.pos = ClothAdd(a.pos, ClothScale(corr, a.invWeight));
    b.pos = ClothSub(b.pos, ClothScale(corr, b.invWeight));
}

void Cloth::Release() { delete this; }

void Cloth::SetParticles(const ClothParticle* current, const ClothParticle* previous)
{
    if (current)
        std::copy(current, current + m_Particles.size(), m_Particles.begin());
    if (previous)
        for (size_t i = 0; i < m_Previous.size(); ++i)
            m_Previous[i] = previous[i].pos;
}

void Cloth::SetMotionConstraints(const ClothSphere* spheres)
{
    if (spheres)
        m_Motion.assign(spheres, spheres + m_Particles.size());
    else
        m_Motion.clear();
}

bool Cloth::GetMotionConstraints(ClothSphere* out) const
{
    if (m_Motion.empty())
        return false;
    std::copy(m_Motion.begin(), m_Motion.end(), out);
    return true;
}

void Cloth::SetSeparationConstraints(const ClothSphere* spheres)
{
    if (spheres)
        m_Separation.assign(spheres, spheres + m_Particles.size());
    else
        m_Separation.clear();
}

void Cloth::SetCollisionSpheres(const ClothSphere* spheres, uint32_t count)
{
    m_Spheres.assign(spheres, spheres + count);
    // Capsules naming spheres that are gone go with them.
    std::vector<uint32_t> kept;
    for (size_t i = 0; i + 1 < m_Capsules.size(); i += 2)
        if (m_Capsules[i] < count && m_Capsules[i + 1] < count)
        {
            kept.push_back(m_Capsules[i]);
            kept.push_back(m_Capsules[i + 1]);
        }
    m_Capsules.swap(kept);
}

void Cloth::Collide(Vec3& p) const
{
    for (const ClothSphere& sphere : m_Spheres)
        ClothPushOut(p, sphere.center, sphere.radius);
    for (size_t c = 0; c + 1 < m_Capsules.size(); c += 2)
    {
        const ClothSphere& s0 = m_Spheres[m_Capsules[c]];
        const ClothSphere& s1 = m_Spheres[m_Capsules[c + 1]];
        const Vec3 axis = ClothSub(s1.center, s0.center);
        const float len2 = ClothDot(axis, axis);
        const float t = len2 > 0 ? std::clamp(ClothDot(ClothSub(p, s0.center), axis) / len2, 0.0f, 1.0f) : 0.0f;
        ClothPushOut(p, ClothAdd(s0.center, ClothScale(axis, t)), s0.radius + (s1.radius - s0.radius) * t);
    }
}

float Cloth::ColliderDistance(const Vec3& p, Vec3* normal) const
{
    float best = std::numeric_limits<float>::infinity();
    auto consider = [&](const Vec3& centre, float radius) {
        const Vec3 d = ClothSub(p, centre);
        const float l = ClothLength(d);
        if (l - radius >= best)
            return;
        best = l - radius;
        if (normal)
            *normal = l > 1e-9f ? ClothScale(d, 1.0f / l) : Vec3(0, 1, 0);
    };
    for (const ClothSphere& sphere : m_Spheres)
        consider(sphere.center, sphere.radius);
    for (size_t c = 0; c + 1 < m_Capsules.size(); c += 2)
    {
        const ClothSphere& s0 = m_Spheres[m_Capsules[c]];
        const ClothSphere& s1 = m_Spheres[m_Capsules[c + 1]];
        const Vec3 axis = ClothSub(s1.center, s0.center);
        const float len2 = ClothDot(axis, axis);
        const float t = len2 > 0 ? std::clamp(ClothDot(ClothSub(p, s0.center), axis) / len2, 0.0f, 1.0f) : 0.0f;
        consider(ClothAdd(s0.center, ClothScale(axis, t)), s0.radius + (s1.radius - s0.radius) * t);
    }
    return best;
}

void Cloth::CollideParticle(Vec3& p, const Vec3& prev) const
{
    if (m_Spheres.empty())
        return;
    if (m_Continuous)
    {
        // Advance along the step by the distance to the nearest surface: no collider is nearer, so none
        // is skipped; a step that starts outside and reaches a surface has found where it enters.
        const Vec3 step = ClothSub(p, prev);
        const float length = ClothLength(step);
        Vec3 entryNormal;
        const float startDistance = ColliderDistance(prev, &entryNormal);
        // A particle already touching a surface is the push's to handle.
        if (length > 1e-9f && startDistance > 1e-5f && startDistance < length)
        {
            float t = 0;
            Vec3 at = prev;
            bool entered = false;
            for (int k = 0; k < 32; ++k)
            {
                const float d = ColliderDistance(at, &entryNormal);
                if (d <= 1e-5f)
                {
                    entered = true;
                    break;
                }
                t += d / length;
                if (t >= 1)
                    break;
                at = ClothAdd(prev, ClothScale(step, t));
            }
            // A step that only grazes a surface does not enter it: a little further on it must be inside.
            if (entered && ColliderDistance(ClothAdd(prev, ClothScale(step, std::min(1.0f, t + 0.01f))), nullptr) < 0)
            {
                Vec3 endNormal;
                const float endDistance = ColliderDistance(p, &endNormal);
                // Out on the other side, or deep enough to be pushed out of the far side.
                if (endDistance > 0 || ClothDot(endNormal, entryNormal) < 0)
                {
                    p = at;
                    return;
                }
            }
        }
    }
    const Vec3 before = p;
    Collide(p);
    const Vec3 push = ClothSub(p, before);
    const float depth = ClothLength(push);
    if (depth <= 0 || m_Friction <= 0)
        return;
    // The step's motion along the surface shrinks by friction times the push, down to none.
    const Vec3 n = ClothScale(push, 1.0f / depth);
    const Vec3 moved = ClothSub(p, prev);
    const Vec3 sliding = ClothSub(moved, ClothScale(n, ClothDot(moved, n)));
    const float slide = ClothLength(sliding);
    if (slide > 0)
        p = ClothSub(p, ClothScale(sliding, std::min(1.0f, std::clamp(m_Friction, 0.0f, 1.0f) * depth / slide)));
}

void Cloth::SetVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount, const Vec3* weights)
{
    m_VirtualIndices.clear();
    m_VirtualWeights.assign(weights, weights + (weights ? weightCount : 0));
    const uint64_t particles = m_Particles.size();
    // Entries naming a particle or weight row that does not exist are left out.
    for (uint64_t v = 0; indices && v < count; ++v)
    {
        const uint32_t* e = indices + v * 4;
        if (e[0] < particles && e[1] < particles && e[2] < particles && e[3] < m_VirtualWeights.size())
            m_VirtualIndices.insert(m_VirtualIndices.end(), e, e + 4);
    }
}

void Cloth::AddCollisionCapsule(uint32_t first, uint32_t second)
{
    if (first < m_Spheres.size() && second < m_Spheres.size())
    {
        m_Capsules.push_back(first);
        m_Capsules.push_back(second);
    }
}

Bounds Cloth::GetWorldBounds() const
{
    Bounds b;
    if (m_Particles.empty())
        return b;
    b.minimum = b.maximum = Transform(m_Pose, m_Particles[0].pos);
    for (const ClothParticle& p : m_Particles)
    {
        const Vec3 w = Transform(m_Pose, p.pos);
        b.minimum = Vec3(std::min(b.minimum.x, w.x), std::min(b.minimum.y, w.y), std::min(b.minimum.z, w.z));
        b.maximum = Vec3(std::max(b.maximum.x, w.x), std::max(b.maximum.y, w.y), std::max(b.maximum.z, w.z));
    }
    return b;
}

void Cloth::Simulate(float dt, const Vec3& gravity)
{
    if (m_Sleeping || dt <= 0 || m_Particles.empty())
        return;
    // The frame moves to the target: particles keep their world place, scaled by
    // the inertia scale (1: fully world-anchored, 0: carried with the frame).
    const Pose toLocal = Multiply(Inverse(m_Target), m_Pose);
    for (size_t i = 0; i < m_Particles.size(); ++i)
    {
        if (m_Particles[i].invWeight <= 0)
            continue;
        const Vec3 carried = m_Particles[i].pos;
        const Vec3 anchored = Transform(toLocal, carried);
        m_Particles[i].pos = ClothAdd(carried, ClothScale(ClothSub(anchored, carried), m_InertiaScale));
        const Vec3 prevAnchored = Transform(toLocal, m_Previous[i]);
        m_Previous[i] = ClothAdd(m_Previous[i], ClothScale(ClothSub(prevAnchored, m_Previous[i]), m_InertiaScale));
    }
    m_Pose = m_Target;

    const int steps = std::clamp(int(std::ceil(dt * std::max(1.0f, m_Frequency))), 1, 64);
    const float h = dt / float(steps);
    const Vec3 g = m_UseGravity ? Rotate(Conjugate(m_Pose.q), gravity) : Vec3();
    const Vec3 accel = ClothAdd(g, Rotate(Conjugate(m_Pose.q), m_ExternalAcceleration));
    const float keep = 1.0f - std::clamp(m_Damping, 0.0f, 1.0f);
    const float stiffness = std::clamp(m_Stretch, 0.0f, 1.0f);
    const float bending = std::clamp(m_Bending, 0.0f, 1.0f);
    const float tether = std::clamp(m_Tether, 0.0f, 1.0f);
    float maxSpeed = 0;
    for (int s = 0; s < steps; ++s)
    {
        for (size_t i = 0; i < m_Particles.size(); ++i)
        {
            ClothParticle& p = m_Particles[i];
            if (p.invWeight <= 0)
            {
                m_Previous[i] = p.pos;
                continue;
            }
            const Vec3 velocity = ClothScale(ClothSub(p.pos, m_Previous[i]), keep);
            m_Previous[i] = p.pos;
            p.pos = ClothAdd(ClothAdd(p.pos, velocity), ClothScale(accel, h * h));
        }
        for (int iteration = 0; iteration < 4; ++iteration)
        {
            for (const Edge& e : m_Edges)
                SolveDistance(m_Particles[e.a], m_Particles[e.b], e.rest, stiffness);
            if (bending > 0)
                for (const Edge& e : m_Bends)
                    SolveDistance(m_Particles[e.a], m_Particles[e.b], e.rest, bending);
        }
        // A tether only pulls in: within its length times the stretch limit it leaves the particle be.
        if (tether > 0)
            for (const Tether& t : m_Tethers)
            {
                ClothParticle& p = m_Particles[t.particle];
                const ClothParticle& anchor = m_Particles[t.anchor];
                if (p.invWeight <= 0 || anchor.invWeight > 0)
                    continue;
                const Vec3 d = ClothSub(p.pos, anchor.pos);
                const float l = ClothLength(d);
                const float limit = t.length * std::max(0.0f, m_TetherLimit);
                if (l > limit)
                    p.pos = ClothSub(p.pos, ClothScale(d, tether * (l - limit) / l));
            }
        for (size_t i = 0; i < m_Particles.size(); ++i)
        {
            ClothParticle& p = m_Particles[i];
            if (!m_Motion.empty())
            {
                const ClothSphere& m = m_Motion[i];
                const Vec3 d = ClothSub(p.pos, m.center);
                const float l = ClothLength(d);
                const float r = std::max(0.0f, m.radius);
                if (l > r)
                    p.pos = l > 1e-9f ? ClothAdd(m.center, ClothScale(d, r / l)) : m.center;
            }
            if (!m_Separation.empty())
                ClothPushOut(p.pos, m_Separation[i].center, m_Separation[i].radius);
            // A fixed particle does not give way to colliders.
            if (p.invWeight > 0)
                CollideParticle(p.pos, m_Previous[i]);
        }
        // A virtual particle pushed out of a collider moves its triangle's particles by their
        // shares, so the point itself lands outside.
        for (size_t v = 0; v + 3 < m_VirtualIndices.size(); v += 4)
        {
            ClothParticle* q[3] = {&m_Particles[m_VirtualIndices[v]], &m_Particles[m_VirtualIndices[v + 1]], &m_Particles[m_VirtualIndices[v + 2]]};
            const Vec3& w = m_VirtualWeights[m_VirtualIndices[v + 3]];
            const float share[3] = {w.x, w.y, w.z};
            Vec3 point;
            float norm = 0;
            for (int k = 0; k < 3; ++k)
            {
                point = ClothAdd(point, ClothScale(q[k]->pos, share[k]));
                norm += share[k] * share[k] * std::max(0.0f, q[k]->invWeight);
            }
            Vec3 pushed = point;
            Collide(pushed);
            const Vec3 delta = ClothSub(pushed, point);
            if (norm <= 0 || ClothDot(delta, delta) == 0)
                continue;
            for (int k = 0; k < 3; ++k)
                if (q[k]->invWeight > 0)
                    q[k]->pos = ClothAdd(q[k]->pos, ClothScale(delta, share[k] * q[k]->invWeight / norm));
        }
        for (size_t i = 0; i < m_Particles.size(); ++i)
            maxSpeed = std::max(maxSpeed, ClothLength(ClothSub(m_Particles[i].pos, m_Previous[i])) / h);
    }
    // Asleep after a second below the sleep velocity.
    if (maxSpeed < m_SleepVelocity)
    {
        m_StillTime += dt;
        if (m_StillTime >= 1.0f)
            m_Sleeping = true;
    }
    else
        m_StillTime = 0;
}
} // namespace physkit
