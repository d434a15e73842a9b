/*
 * Samples a blade's base and tip markers and turns the recent samples into a ribbon mesh that
 * follows the swing. Prepare has to run first: it sets up the snapshot pool, the ribbon object
 * with its mesh buffer, and a curve of snapshotCount knots. On a sample step, Update pushes a
 * snapshot, copies the snapshots into the knots, advances a running fade and writes the rows;
 * LateUpdate then hands the buffer to the mesh. Snapshot 0 is the live head, and higher indices
 * are older. A button panel and a spinner exercise the trails.
 */
#include "Game/Visuals/Trail/SwingTrail.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/GameLog.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/Gizmos.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"

namespace Game
{
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

namespace
{
// Recycle leaves a returned snapshot's points as they were, so whoever takes one from the pool
// must set both, as SeedSnapshots and PushSnapshot do.
class BladeSnapshotFactory final : public IPoolFactory<SwingTrail::Snapshot>
{
public:
    SwingTrail::Snapshot Create() override { return std::make_shared<SwingTrail::BladeSnapshot>(); }
    void ReleaseResources() override {}
    void Recycle(const SwingTrail::Snapshot&) override {}
    void Destroy(const SwingTrail::Snapshot&) override {}
};

bool TrailAbsent(const auto& object) { return object.IsNullReference() || object == nullptr; }
} // namespace

bool SwingTrail::HasRibbon() const { return !TrailAbsent(ribbonObject); }

Vector3 SwingTrail::HeadMidpoint() const
{
    return (baseMarker->get_position() + tipMarker->get_position()) * 0.5f;
}

void SwingTrail::Prepare()
{
    if (initialized)
        return;
    // Fewer than two would leave the spline without a segment to sample.
    if (snapshotCount < 2 || rowCount < 2)
    {
        OrvanEngine::Debug::LogWarning(OrvanEngine::ToUTF8(get_gameObject()->get_name()) + ": a swing trail needs at least 2 snapshots and 2 rows; raised to 2");
        snapshotCount = std::max(snapshotCount, 2);
        rowCount = std::max(rowCount, 2);
    }
    // PushSnapshot takes a snapshot before it gives the oldest back, so a full list of 14 briefly
    // has 15 in use, which is the count passed here.
    if (!snapshotPool)
        snapshotPool = std::make_unique<ObjectPool<Snapshot>>(std::make_shared<BladeSnapshotFactory>(), snapshotCount + 1, PoolGrowth::AddOne, true);
    // Measured once here, so the ribbon keeps this width even if the markers later move apart.
    ribbonWidth = Vector3::Distance(baseMarker->get_position(), tipMarker->get_position());
    CreateRibbonObject();
    SeedSnapshots();
    BuildCurve();
    initialized = true;
}

void SwingTrail::CreateRibbonObject()
{
    Ref<OrvanEngine::GameObject> object = OrvanEngine::New<OrvanEngine::GameObject>(kRibbonPrefix + OrvanEngine::ToUTF8(get_gameObject()->get_name()));
    object->get_transform()->SetParent(ribbonParent, true);
    object->set_layer(get_gameObject()->get_layer());
    object->SetActive(true);
    ribbonObject = object;
    Ref<OrvanEngine::MeshFilter> filter = object->AddComponent<OrvanEngine::MeshFilter>();
    Ref<OrvanEngine::MeshRenderer> renderer = object->AddComponent<OrvanEngine::MeshRenderer>();
    renderer->set_shadowCastingMode(OrvanEngine::Rendering::ShadowCastingMode::Off);
    renderer->set_receiveShadows(false);
    renderer->set_sharedMaterial(ribbonMaterial);
    Ref<OrvanEngine::Mesh> mesh = OrvanEngine::New<OrvanEngine::Mesh>();
    mesh->set_name("Ribbon");
    filter->set_sharedMesh(mesh);
    meshBuffer = std::make_unique<RibbonMeshBuffer>(filter->get_sharedMesh(), ribbonMaterial);
    // Three vertices a row and four triangles between neighbouring rows: 60 rows take 180 vertices
    // and 12 * 59 = 708 indices.
    bufferSlice = meshBuffer->Allocate(3 * rowCount, 12 * rowCount - 12);
    WriteIndices();
}

// Row i owns vertices b to b + 2 and the next row b + 3 to b + 5. Each half of the strip between
// them gets two triangles; for b = 0 the first half is (3, 4, 0) and (4, 1, 0). The loop stops one
// row early because the last row has no successor.
void SwingTrail::WriteIndices()
{
    std::vector<int32_t>& indices = meshBuffer->indices;
    for (int32_t i = 0; i + 1 < rowCount; ++i)
    {
        const int32_t b = bufferSlice.vertexStart + 3 * i;
        const size_t at = size_t(bufferSlice.indexStart + 12 * i);
        const int32_t order[12] = {b + 3, b + 4, b + 0, b + 4, b + 1, b + 0, b + 4, b + 5, b + 1, b + 5, b + 2, b + 1};
        std::copy(order, order + 12, indices.begin() + std::ptrdiff_t(at));
    }
    meshBuffer->indicesDirty = true;
}

void SwingTrail::SeedSnapshots()
{
    for (const Snapshot& s : snapshots)
        snapshotPool->Release(s);
    snapshots.clear();
    // Two snapshots are the least that TrackHead and PushSnapshot can work with here: a live head,
    // and an older sample behind it. Further ones are added by PushSnapshot up to snapshotCount.
    for (int i = 0; i < 2; ++i)
    {
        Snapshot s = snapshotPool->Get();
        s->basePoint = baseMarker->get_position();
        s->tipPoint = tipMarker->get_position();
        snapshots.push_back(s);
    }
}

// Creates all the knots up front, stacked on the head, so later steps only overwrite them. No
// segments exist until RebuildCurve runs.
void SwingTrail::BuildCurve()
{
    curve->rowCount = rowCount;
    curve->Clear();
    const Vector3 head = HeadMidpoint(), direction = baseMarker->get_position() - tipMarker->get_position();
    for (int32_t i = 0; i < snapshotCount; ++i)
        curve->AppendKnot(head, direction);
}

void SwingTrail::ShowTrail()
{
    Prepare();
    if (!HasRibbon())
    {
        CreateRibbonObject();
        return;
    }
    get_gameObject()->SetActive(true);
    ribbonObject->SetActive(true);
    fadeLevel = 1.0f;
    fading = false;
    fadeElapsed = 0.0f;
    fadeTime = 1.0f;
    sampleElapsed = 0.0f;
    // Pulls the old samples onto the markers' present place; otherwise the ribbon would stretch
    // back to where the previous swing ended.
    for (size_t i = 0; i < snapshots.size(); ++i)
    {
        snapshots[i]->basePoint = baseMarker->get_position();
        snapshots[i]->tipPoint = tipMarker->get_position();
        if (i < curve->KnotCount())
        {
            curve->Knot(i).position = snapshots[i]->Midpoint();
            curve->Knot(i).normal = snapshots[i]->tipPoint - snapshots[i]->basePoint;
        }
    }
    RebuildCurve();
    WriteVertices();
}

void SwingTrail::HideTrail()
{
    get_gameObject()->SetActive(false);
    // The ribbon hangs under ribbonParent, not under this object, so it has to be switched off
    // separately.
    if (HasRibbon())
        ribbonObject->SetActive(false);
}

// Leaves fadeElapsed alone, which ShowTrail zeroes. A second call during a fade therefore changes
// the duration but keeps the time already counted.
void SwingTrail::FadeOut(float seconds)
{
    fading = true;
    fadeTime = seconds;
}

void SwingTrail::Update()
{
    if (!initialized)
        return;
    if (!HasRibbon())
    {
        // A new ribbon comes with a new buffer whose vertices are all zero, so nothing visible
        // appears until a later sample step writes the rows.
        CreateRibbonObject();
        return;
    }
    TrackHead();
    const float delta = OrvanEngine::Time::get_deltaTime();
    sampleElapsed += delta;
    if (sampleElapsed < SampleInterval())
        return;
    // Subtracting the interval instead of zeroing the timer carries the remainder over. At 60
    // samples a second, a timer of 0.020 s keeps about 0.003 s. At most one snapshot is pushed per
    // frame.
    sampleElapsed -= SampleInterval();
    PushSnapshot();
    RebuildCurve();
    StepFade(delta);
    // StepFade may just have hidden the trail, and then there is no point in writing rows for it.
    if (!initialized || !get_gameObject()->get_activeSelf())
        return;
    WriteVertices();
}

void SwingTrail::TrackHead()
{
    snapshots[0]->basePoint = baseMarker->get_position();
    snapshots[0]->tipPoint = tipMarker->get_position();
}

void SwingTrail::PushSnapshot()
{
    Snapshot s = snapshotPool->Get();
    s->basePoint = baseMarker->get_position();
    s->tipPoint = tipMarker->get_position();
    if (int32_t(snapshots.size()) >= snapshotCount)
    {
        snapshotPool->Release(snapshots.back());
        snapshots.pop_back();
    }
    // The new sample goes in behind the live head: [head, a, b] becomes [head, new, a, b]. Since
    // TrackHead ran earlier in the same frame, head and new coincide at this moment, and the
    // curve's length search has to cope with that zero-length step.
    snapshots.insert(snapshots.begin() + 1, s);
}

void SwingTrail::RebuildCurve()
{
    // While the list is still filling there are fewer snapshots than knots, and the remaining
    // knots keep their earlier values. The normal is left at full blade length; WriteRibbonRows
    // normalises it.
    for (size_t i = 0; i < snapshots.size() && i < curve->KnotCount(); ++i)
    {
        curve->Knot(i).position = snapshots[i]->Midpoint();
        curve->Knot(i).normal = snapshots[i]->tipPoint - snapshots[i]->basePoint;
    }
    curve->RebuildCurve();
}

void SwingTrail::StepFade(float deltaTime)
{
    if (!fading)
        return;
    fadeElapsed += deltaTime;
    // A fade time of 0 or less (or not a number) ends the trail at once.
    fadeLevel = fadeTime > 0.0f ? 1.0f - fadeElapsed / fadeTime : -1.0f;
    // Written as a negated comparison so that a level that is not a number also hides the trail.
    // With a fade time of 0.3, an elapsed 0.15 gives level 0.5, and anything past 0.3 goes
    // negative and ends here.
    if (!(fadeLevel >= 0.0f))
        HideTrail();
}

void SwingTrail::WriteVertices()
{
    WriteRibbonRows(*curve, *meshBuffer, bufferSlice, rowCount, fadeLevel, ribbonWidth, ribbonColor);
}

void SwingTrail::LateUpdate()
{
    if (initialized && meshBuffer && HasRibbon())
        meshBuffer->LateUpdate(OrvanEngine::Time::get_deltaTime(), OrvanEngine::Time::get_frameCount());
}

void SwingTrail::OnDrawGizmos()
{
    if (TrailAbsent(baseMarker) || TrailAbsent(tipMarker))
        return;
    // The marker distance scales the spheres: a blade 2 units long gets a radius of 0.08.
    // Coinciding markers draw nothing.
    const float d = Vector3::Distance(baseMarker->get_position(), tipMarker->get_position());
    if (d < OrvanEngine::Mathf::Epsilon)
        return;
    OrvanEngine::Gizmos::set_color(OrvanEngine::Color(1, 0, 0, 1));
    OrvanEngine::Gizmos::DrawSphere(baseMarker->get_position(), d * 0.04f);
    OrvanEngine::Gizmos::set_color(OrvanEngine::Color(0, 0, 1, 1));
    OrvanEngine::Gizmos::DrawSphere(tipMarker->get_position(), d * 0.04f);
}

void TrailTestPanel::ForA(void (SwingTrail::*step)())
{
    for (const Ref<SwingTrail>& t : {groupA1, groupA2, groupA3})
        if (!TrailAbsent(t))
            ((*t).*step)();
}

void TrailTestPanel::Restart()
{
    // The field accepts any behaviour, so anything other than a TrailSpinner is silently ignored.
    if (auto* spinner = dynamic_cast<TrailSpinner*>(animation.Get()); spinner && !TrailAbsent(animation))
        spinner->Play();
}

void TrailTestPanel::Start()
{
    ForA(&SwingTrail::Prepare);
    if (!TrailAbsent(groupB))
        groupB->Prepare();
}

void TrailTestPanel::OnGUI()
{
    using OrvanEngine::GUI;
    using OrvanEngine::Rect;
    const bool hasB = !TrailAbsent(groupB);
    if (GUI::Button(Rect(0, 0, 150, 30), "Swing B"))
    {
        ForA(&SwingTrail::HideTrail);
        Restart();
        if (hasB)
            groupB->ShowTrail();
    }
    // The button call stands before hasB so that short-circuiting cannot skip it: the button is
    // drawn even when group B is empty.
    if (GUI::Button(Rect(0, 30, 150, 30), "Hide B") && hasB)
        groupB->HideTrail();
    if (GUI::Button(Rect(0, 60, 150, 30), "Fade B") && hasB)
        groupB->FadeOut(0.3f);
    if (GUI::Button(Rect(0, 120, 150, 30), "Swing A"))
    {
        if (hasB)
            groupB->HideTrail();
        Restart();
        ForA(&SwingTrail::ShowTrail);
    }
    if (GUI::Button(Rect(0, 150, 150, 30), "Hide A"))
        ForA(&SwingTrail::HideTrail);
    if (GUI::Button(Rect(0, 180, 150, 30), "Fade A"))
        for (const Ref<SwingTrail>& t : {groupA1, groupA2, groupA3})
            if (!TrailAbsent(t))
                t->FadeOut(0.3f);
}

void TrailSpinner::Update()
{
    angle += degreesPerSecond * OrvanEngine::Time::get_deltaTime();
    // Replaces the whole local rotation, so any x or y turn set elsewhere is lost. A reset by Play
    // shows at the next Update.
    get_transform()->set_localRotation(OrvanEngine::Quaternion::Euler(0.0f, 0.0f, angle));
}
} // namespace Game
