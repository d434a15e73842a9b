// The capsule character controller: sweep and slide of our own over the scene's
// capsule sweeps. A move runs three passes: up by the step offset (so a ledge no
// higher than it is stepped over), sideways with sliding along what it meets, then
// down by the up distance plus the requested fall. Ground steeper than the slope
// limit counts as a side (and, in non-walkable mode 1, is slid down). The
// capsule keeps the contact offset away from everything it touches.
#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKitBullet.h"

namespace physkit
{
namespace
{
Vec3 KitAdd(const Vec3& a, const Vec3& b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
Vec3 KitSub(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
Vec3 KitScale(const Vec3& a, float s) { return Vec3(a.x * s, a.y * s, a.z * s); }
float KitDot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float KitLength(const Vec3& a) { return std::sqrt(KitDot(a, a)); }

// The capsule runs along the kit's local X: turn X onto up.
Quat KitUpRotation(const Vec3& up)
{
    // Rotation taking (1,0,0) to up.
    const Vec3 x(1, 0, 0);
    const float d = KitDot(x, up);
    if (d > 0.99999f)
        return Quat();
    if (d < -0.99999f)
        return Quat(0, 0, 1, 0);
    const Vec3 c(x.y * up.z - x.z * up.y, x.z * up.x - x.x * up.z, x.x * up.y - x.y * up.x);
    Quat q(c.x, c.y, c.z, 1 + d);
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return Quat(q.x / n, q.y / n, q.z / n, q.w / n);
}

// Skips the controller's own actor and the shapes the caller's filter refuses.
class KitControllerQueryFilter : public QueryFilterCallback
{
public:
    KitControllerQueryFilter(const Actor* self, const ControllerFilters& f) : m_Self(self), m_Filters(f) {}
    HitType PreFilter(const FilterData& data, const Shape& shape, const Actor& actor) override
    {
        if (&actor == m_Self || (shape.GetFlags() & kShapeTrigger))
            return kHitNone;
        if (m_Filters.filterCallback && (m_Filters.filterFlags & kQueryPrefilter))
            return m_Filters.filterCallback->PreFilter(data, shape, actor) == kHitNone ? kHitNone : kHitBlock;
        return kHitBlock;
    }
    HitType PostFilter(const FilterData&, const QueryHit&) override { return kHitBlock; }

private:
    const Actor* m_Self;
    const ControllerFilters& m_Filters;
};
} // namespace

bool CapsuleControllerDesc::IsValid() const
{
    if (!(radius > 0) || !(height > 0) || !(stepOffset >= 0) || !(contactOffset > 0))
        return false;
    if (!(slopeLimit >= 0) || !(density > 0) || !(scaleCoeff >= 0) || !(volumeGrowth >= 1))
        return false;
    // A step no higher than the capsule itself.
    return stepOffset <= height + 2 * radius;
}

ControllerManager* ControllerManager::Create(Scene& scene)
{
    ControllerManager* m = new ControllerManager();
    m->m_Scene = &scene;
    return m;
}

void ControllerManager::Release()
{
    while (!m_Controllers.empty())
        m_Controllers.back()->Release();
    delete this;
}

Controller* ControllerManager::CreateController(const CapsuleControllerDesc& desc)
{
    if (!desc.IsValid())
        return nullptr;
    Controller* c = new Controller(*this, desc);
    m_Controllers.push_back(c);
    return c;
}

Controller::Controller(ControllerManager& manager, const CapsuleControllerDesc& desc) : m_Manager(&manager), m_Desc(desc)
{
    m_Position[0] = desc.position[0];
    m_Position[1] = desc.position[1];
    m_Position[2] = desc.position[2];
    Scene& scene = manager.GetScene();
    m_Actor = scene.CreateDynamic(Pose(Vec3(float(m_Position[0]), float(m_Position[1]), float(m_Position[2])), KitUpRotation(desc.upDirection)));
    m_Actor->userData = desc.userData;
    m_Actor->m_Controller = this;
    m_Actor->CreateShape(Geometry::Capsule(desc.radius, desc.height * 0.5f), desc.material, kShapeSimulation | kShapeSceneQuery);
    m_Actor->SetKinematic(true);
    scene.AddActor(*m_Actor);
}

Controller::~Controller()
{
    if (m_Actor)
        m_Actor->Release();
}

void Controller::Release()
{
    auto& list = m_Manager->m_Controllers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    delete this;
}

void Controller::SyncActor()
{
    const Pose pose{Vec3{float(m_Position[0]), float(m_Position[1]), float(m_Position[2])}, KitUpRotation(m_Desc.upDirection)};
    m_Actor->SetGlobalPose(pose, false);
}

void Controller::SetPosition(const double position[3])
{
    m_Position[0] = position[0];
    m_Position[1] = position[1];
    m_Position[2] = position[2];
    SyncActor();
}

void Controller::SetRadius(float radius)
{
    m_Desc.radius = radius;
    m_Actor->GetShapes()[0]->SetGeometry(Geometry::Capsule(m_Desc.radius, m_Desc.height * 0.5f));
}

void Controller::SetHeight(float height)
{
    m_Desc.height = height;
    m_Actor->GetShapes()[0]->SetGeometry(Geometry::Capsule(m_Desc.radius, m_Desc.height * 0.5f));
}

// One capsule sweep from `from` (the capsule's centre); the hit nearest along dir,
// shapes and other controllers alike.
bool Controller::Sweep(const Vec3& from, const Vec3& dir, float distance, const ControllerFilters& filters, QueryHit& hit, Controller** hitController)
{
    *hitController = nullptr;
    KitControllerQueryFilter cb(m_Actor, filters);
    QueryFilter qf;
    if (filters.filterData)
        qf.data = *filters.filterData;
    qf.flags = (filters.filterFlags & (kQueryStatic | kQueryDynamic)) | kQueryPrefilter | kQuerySweepMovingInto;
    qf.callback = &cb;
    const Pose pose(from, KitUpRotation(m_Desc.upDirection));
    // The sweep is inflated by the contact offset, so the capsule stops that far short.
    const float r = m_Desc.radius + m_Desc.contactOffset;
    if (!m_Manager->GetScene().SweepCapsule(pose, r, m_Desc.height * 0.5f, dir, distance, qf, &hit))
        return false;
    // The actor knows its controller: no scan of the crowd for every hit.
    Controller* other = hit.actor ? hit.actor->GetController() : nullptr;
    if (other && other != this)
    {
        if (filters.controllerFilter && !filters.controllerFilter->Filter(*this, *other))
            return false;
        *hitController = other;
    }
    return true;
}

uint8_t Controller::Move(const Vec3& displacement, float minDistance, float, const ControllerFilters& filters)
{
    const Vec3 up = m_Desc.upDirection;
    Vec3 pos{float(m_Position[0]), float(m_Position[1]), float(m_Position[2])};
    uint8_t flags = 0;
    const float verticalMove = KitDot(displacement, up);
    const Vec3 sideMove = KitSub(displacement, KitScale(up, verticalMove));
    const float sideLength = KitLength(sideMove);

    auto report = [&](const QueryHit& hit, Controller* other, const Vec3& dir, float length) {
        if (!m_Desc.reportCallback)
            return;
        ControllerShapeHit h{};
        h.controller = this;
        h.shape = other ? nullptr : hit.shape;
        h.other = other;
        h.worldPos[0] = hit.position.x;
        h.worldPos[1] = hit.position.y;
        h.worldPos[2] = hit.position.z;
        h.worldNormal = hit.normal;
        h.dir = dir;
        h.length = length;
        if (other)
            m_Desc.reportCallback->OnControllerHit(h);
        else
            m_Desc.reportCallback->OnShapeHit(h);
    };

    // Moves along dir by up to length; returns the distance moved, with the hit.
    auto pass = [&](const Vec3& dir, float length, QueryHit& hit, Controller*& other) -> float {
        if (length <= 0)
            return 0;
        if (!Sweep(pos, dir, length, filters, hit, &other))
        {
            pos = KitAdd(pos, KitScale(dir, length));
            return -1;   // no hit
        }
        const float moved = std::max(0.0f, hit.distance);
        pos = KitAdd(pos, KitScale(dir, moved));
        report(hit, other, dir, length);
        return moved;
    };

    // Up pass: the step offset lifts a sideways move over a low ledge; a jump
    // moves up by its own amount.
    const bool walking = sideLength > 0 && verticalMove <= 0;
    const float stepUp = walking ? m_Desc.stepOffset : 0.0f;
    const float upLength = std::max(0.0f, verticalMove) + stepUp;
    float liftedBy = 0;
    if (upLength > 0)
    {
        QueryHit hit;
        Controller* other = nullptr;
        const float moved = pass(up, upLength, hit, other);
        liftedBy = moved < 0 ? upLength : moved;
        if (moved >= 0 && verticalMove > 0)
            flags |= kCollisionUp;
    }

    // Side passes with sliding.
    if (sideLength > 0)
    {
        Vec3 remaining = sideMove;
        for (int iteration = 0; iteration < 4; ++iteration)
        {
            const float len = KitLength(remaining);
            if (len <= minDistance || len <= 1e-6f)
                break;
            const Vec3 dir = KitScale(remaining, 1.0f / len);
            QueryHit hit;
            Controller* other = nullptr;
            const float moved = pass(dir, len, hit, other);
            if (moved < 0)
                break;
            flags |= kCollisionSides;
            // Slide: what is left of the move, with the part into the wall's
            // horizontal normal taken out.
            Vec3 n = KitSub(hit.normal, KitScale(up, KitDot(hit.normal, up)));
            const float nl = KitLength(n);
            Vec3 left = KitScale(dir, len - moved);
            if (nl > 1e-6f)
            {
                n = KitScale(n, 1.0f / nl);
                left = KitSub(left, KitScale(n, KitDot(left, n)));
            }
            remaining = left;
        }
    }

    // Down pass: back down by the step's lift (a jump's rise stays), plus the fall asked for.
    const float downLength = (walking ? std::min(liftedBy, stepUp) : 0.0f) + std::max(0.0f, -verticalMove);
    if (downLength > 0)
    {
        const Vec3 down = KitScale(up, -1);
        QueryHit hit;
        Controller* other = nullptr;
        // The sweep looks a skin further than it moves: ground that the capsule ends
        // up resting on counts as touched.
        float moved = -1;
        if (Sweep(pos, down, downLength + m_Desc.contactOffset, filters, hit, &other))
        {
            moved = std::min(std::max(0.0f, hit.distance), downLength);
            pos = KitAdd(pos, KitScale(down, moved));
            report(hit, other, down, downLength);
        }
        else
            pos = KitAdd(pos, KitScale(down, downLength));
        if (moved >= 0)
        {
            const float cosine = KitDot(hit.normal, up);
            // The foot's contact lies below the lower cap's centre; a contact on the
            // side of the capsule, or on ground steeper than the limit, is a wall.
            const float capBottom = KitDot(hit.position, up) - (KitDot(pos, up) - m_Desc.height * 0.5f);
            const bool onFoot = capBottom <= 0.0f;
            if (cosine >= m_Desc.slopeLimit && onFoot)
                flags |= kCollisionDown;
            else if (walking && stepUp > 0)
            {
                // Too steep to stand on: undo the step and redo the side move at
                // ground level, so slopes over the limit block instead of being climbed.
                const Vec3 start{float(m_Position[0]), float(m_Position[1]), float(m_Position[2])};
                pos = start;
                m_Desc.stepOffset = 0;
                const uint8_t again = Move(displacement, minDistance, 0, filters);
                m_Desc.stepOffset = stepUp;
                return uint8_t(again | kCollisionSides);
            }
            else
            {
                flags |= kCollisionSides;
                // Non-walkable mode 1: ground too steep to stand on is slid down,
                // the rest of the fall taken along its surface.
                const float left = downLength - moved;
                if (m_Desc.nonWalkableMode == 1 && cosine > 0 && cosine < m_Desc.slopeLimit && left > 0)
                {
                    const Vec3 along = KitSub(down, KitScale(hit.normal, KitDot(down, hit.normal)));
                    const float alongLength = KitLength(along);
                    if (alongLength > 1e-6f)
                    {
                        QueryHit slideHit;
                        Controller* slideOther = nullptr;
                        pass(KitScale(along, 1.0f / alongLength), left * alongLength, slideHit, slideOther);
                    }
                }
            }
        }
    }

    // A side hit while walking that the step did not get over: if the ground
    // reached after the lift is higher than the step offset, it was a wall. The
    // sweep above already stopped the capsule at it.
    m_Position[0] = pos.x;
    m_Position[1] = pos.y;
    m_Position[2] = pos.z;
    SyncActor();
    return flags;
}
} // namespace physkit
