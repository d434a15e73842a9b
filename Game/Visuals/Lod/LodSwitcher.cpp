/*
 * Picks a level of detail from the share of the screen width an object covers, and puts it on
 * show. Start checks the thresholds and measures the object; Update then runs Evaluate at
 * intervals, which turns the result of GetRelativeScreenSize into a level and hands a changed one
 * to ApplyLevel. RefreshMeasures supplies the size, centre offset and pixel scale behind these
 * calculations, so it has to run again when the camera, the screen or the mesh changes.
 * currentLevel holds what was last applied, with -1 for culled or not yet applied.
 */
#include "Game/Visuals/Lod/LodSwitcher.h"

#include <algorithm>

#include "Game/Visuals/Lod/GameObjectMeshUtil.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game
{
using OrvanEngine::Array;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

namespace
{
// An unset array counts as empty, so callers can compare lengths without a null test of their own.
int32_t LodLength(const auto& array) { return array.IsNullReference() ? 0 : array->Length(); }

// Copies into a new array of the given length. The old array is left as it was, so the caller has
// to store the result.
template <class T>
Ref<Array<T>> LodGrown(const Ref<Array<T>>& array, int32_t length)
{
    Ref<Array<T>> grown = OrvanEngine::New<Array<T>>(length);
    for (int32_t i = 0, n = std::min(LodLength(array), length); i < n; ++i)
        (*grown)[i] = (*array)[i];
    return grown;
}

bool LodMissing(const auto& object) { return object.IsNullReference() || object == nullptr; }
} // namespace

// The main camera is looked up on each call while no target is set, so a change of main camera is
// picked up. The result can still be missing, which callers test for.
Ref<OrvanEngine::Camera> LodSwitcher::MeasuringCamera() const
{
    return LodMissing(targetCamera) ? OrvanEngine::Camera::get_main() : targetCamera;
}

void LodSwitcher::Start()
{
    // A random shift of 0 to 10 frames spreads the evaluations of many switchers over different
    // frames.
    frameOffset = OrvanEngine::Mathf::RoundToInt(OrvanEngine::Random::get_value() * 10.0f);
    const std::string name = OrvanEngine::ToUTF8(get_gameObject()->get_name());
    if (LodLength(levelMeshes) == 0 && LodLength(levelObjects) == 0)
    {
        OrvanEngine::Debug::LogWarning(name + ": the LOD switcher has no levels");
        set_enabled(false);
    }
    // Thresholds lie between levels, so there is one fewer than the longer list has entries: 3
    // meshes and 4 objects need 3.
    int32_t expected = levelMeshes.IsNullReference() ? 0 : LodLength(levelMeshes) - 1;
    if (!levelObjects.IsNullReference())
        expected = std::max(expected, LodLength(levelObjects) - 1);
    if (get_enabled() && (levelThresholds.IsNullReference() || LodLength(levelThresholds) != expected))
    {
        OrvanEngine::Debug::LogWarning(name + ": the LOD switcher needs " + std::to_string(expected) + " thresholds");
        set_enabled(false);
    }
    ApplyLevel(0);
    RefreshMeasures();
    // -1 differs from each level that can be shown, so the Evaluate below applies even level 0.
    currentLevel = -1;
    Evaluate();
}

void LodSwitcher::Update()
{
    // An interval of 0 or less would divide by zero: it counts as every frame.
    const int32_t interval = std::max(updateInterval, 1);
    if ((int64_t(OrvanEngine::Time::get_frameCount()) + frameOffset) % interval == 0)
        Evaluate();
}

void LodSwitcher::RefreshMeasures()
{
    const Ref<OrvanEngine::Transform> self = get_transform();
    const OrvanEngine::Bounds b = GameObjectMeshUtil::GetRendererBounds(get_gameObject());
    // World bounds serve first; the skinned case below replaces both values with the renderer's
    // local bounds and asks for an evaluation on each frame.
    centerOffset = b.get_center() - self->get_position();
    objectSize = b.get_size().get_magnitude();
    if (LodMissing(skinnedRenderer) && LodMissing(meshFilter))
        FindMeshComponents();
    if (!LodMissing(skinnedRenderer))
    {
        const OrvanEngine::Bounds local = skinnedRenderer->get_localBounds();
        objectSize = local.get_size().get_magnitude();
        centerOffset = local.get_center();
        updateInterval = 1;
    }
    const Ref<OrvanEngine::Camera> camera = MeasuringCamera();
    if (LodMissing(camera))
    {
        OrvanEngine::Debug::LogWarning("LOD switcher: no camera to measure from");
        // pixelsPerUnit keeps its former value here, while size and centre are already new.
        return;
    }
    const float w = float(OrvanEngine::Screen::get_width());
    // Two screen points 100 pixels apart are projected to depth 1. If they lie 0.1 units apart
    // there, one pixel is 0.001 units, and pixelsPerUnit becomes 1000 at distance 1.
    const Vector3 p1 = camera->ScreenToWorldPoint(Vector3((w - 100.0f) * 0.5f, 0.0f, 1.0f));
    const Vector3 p2 = camera->ScreenToWorldPoint(Vector3((w + 100.0f) * 0.5f, 0.0f, 1.0f));
    pixelsPerUnit = 1.0f / (Vector3::Distance(p1, p2) / 100.0f);
}

void LodSwitcher::SetCamera(const Ref<OrvanEngine::Camera>& camera)
{
    targetCamera = camera;
    RefreshMeasures();
}

// The forced level is only stored here and shows at the next Evaluate, where it overrides both the
// thresholds and maxDistance until ReleaseForcedLevel.
void LodSwitcher::ForceLevel(int32_t level)
{
    forcedLevel = std::clamp(level, 0, GetMaxLevel());
}

int32_t LodSwitcher::GetMaxLevel() const
{
    // n thresholds separate n + 1 levels, so the highest level number equals their count.
    return LodLength(levelThresholds);
}

Ref<OrvanEngine::Mesh> LodSwitcher::GetLevelMesh(int32_t level) const
{
    if (levelMeshes.IsNullReference() || level >= levelMeshes->Length())
        return nullptr;
    return (*levelMeshes)[level];
}

void LodSwitcher::SetLevelMesh(const Ref<OrvanEngine::Mesh>& mesh, int32_t level)
{
    if (level < 0)
        OrvanEngine::RaiseOutOfRangeException("Index was outside the bounds of the array.");
    if (LodLength(levelMeshes) <= level)
        levelMeshes = LodGrown(levelMeshes, level + 1);
    if (level >= 1 && LodLength(levelThresholds) < level)
        levelThresholds = LodGrown(levelThresholds, level);
    (*levelMeshes)[level] = mesh;
    if (level == currentLevel)
    {
        // ApplyLevel returns early for the level already on show; clearing currentLevel makes it
        // put in the new mesh.
        currentLevel = -1;
        ApplyLevel(level);
    }
    RefreshMeasures();
}

// Sets the size below which the given level begins, and fills entries still at 0 so that the list
// descends. On an empty list, level 3 with size 0.1 gives 0.6, 0.3, 0.1.
void LodSwitcher::SetThreshold(int32_t level, float size)
{
    if (level < 0)
        OrvanEngine::RaiseArgumentException("A level counts from 1.");
    if (LodLength(levelThresholds) < level)
        levelThresholds = LodGrown(levelThresholds, level);
    Array<float>& t = *levelThresholds;
    for (int32_t k = 0; k < t.Length(); ++k)
    {
        if (k == level - 1)
            t[k] = size;
        else if (t[k] == 0.0f)
            t[k] = k == 0 ? 0.6f : t[k - 1] * 0.5f;
    }
}

float LodSwitcher::GetRelativeScreenSize() const
{
    const Ref<OrvanEngine::Camera> camera = MeasuringCamera();
    if (LodMissing(camera))
        OrvanEngine::RaiseNullException("Object reference not set to an instance of an object");
    // The object covers objectSize * pixelsPerUnit / d pixels. With size 2, scale 1000, distance
    // 10 and a width of 1000 that is 200 pixels, or 0.2. Rounding to steps of 0.025 keeps small
    // movements within a step from changing the result. -1 reports an object beyond maxDistance.
    const float d = Vector3::Distance(camera->get_transform()->get_position(), get_transform()->get_position() + centerOffset);
    if (maxDistance > 0.0f && d > maxDistance)
        return -1.0f;
    const float w = float(OrvanEngine::Screen::get_width());
    return float(OrvanEngine::Mathf::RoundToInt(objectSize * pixelsPerUnit / d / w * 40.0f)) * 0.025f;
}

void LodSwitcher::Evaluate()
{
    int32_t level = forcedLevel;
    if (level < 0)
    {
        const float s = GetRelativeScreenSize();
        if (s >= 0.0f)
        {
            if (levelThresholds.IsNullReference())
                OrvanEngine::RaiseNullException("Object reference not set to an instance of an object");
            // The level is the number of thresholds above the size: with 0.6 and 0.3, a size of
            // 0.4 gives level 1. A size equal to a threshold stays on the more detailed side.
            level = 0;
            for (float t : *levelThresholds)
                if (s < t)
                    ++level;
        }
        else
            level = -1;
    }
    if (level != currentLevel)
        ApplyLevel(level);
}

void LodSwitcher::FindMeshComponents()
{
    skinnedRenderer = get_gameObject()->GetComponent<OrvanEngine::SkinnedMeshRenderer>();
    if (LodMissing(skinnedRenderer))
        meshFilter = get_gameObject()->GetComponent<OrvanEngine::MeshFilter>();
}

void LodSwitcher::ApplyLevel(int32_t level)
{
    if (level == currentLevel)
        return;
    // A level above the threshold count is brought down to it, while -1 passes through and means
    // culled.
    const int32_t i = std::min(LodLength(levelThresholds), level);
    const Ref<OrvanEngine::Renderer> renderer = get_gameObject()->GetComponent<OrvanEngine::Renderer>();
    if (i < 0)
    {
        if (LodMissing(renderer))
            OrvanEngine::RaiseNullException("Object reference not set to an instance of an object");
        renderer->set_enabled(false);
    }
    else
    {
        if (!levelMeshes.IsNullReference())
        {
            if (levelMeshes->Length() >= 1 && !LodMissing(renderer))
                renderer->set_enabled(true);
            // With no mesh for this level the previous one stays in place. A skinned renderer
            // takes precedence over a mesh filter.
            if (i < levelMeshes->Length())
            {
                if (LodMissing(skinnedRenderer) && LodMissing(meshFilter))
                    FindMeshComponents();
                if (!LodMissing(skinnedRenderer))
                    skinnedRenderer->set_sharedMesh((*levelMeshes)[i]);
                else if (!LodMissing(meshFilter))
                    meshFilter->set_sharedMesh((*levelMeshes)[i]);
            }
        }
        if (!levelObjects.IsNullReference())
            for (int32_t j = 0; j < levelObjects->Length(); ++j)
            {
                const Ref<OrvanEngine::GameObject> object = (*levelObjects)[j];
                if (LodMissing(object))
                    OrvanEngine::RaiseNullException("Object reference not set to an instance of an object");
                // An index past the end of the list switches all of the level objects off.
                object->SetActive(j == i);
            }
    }
    currentLevel = i;
}

// Reverses GetRelativeScreenSize: solves for the distance at which the unrounded size equals the
// threshold where the level begins, then steps back from the object's centre against the camera's
// view direction. Size 2, scale 1000, width 1000 and threshold 0.2 give distance 10. A level
// without a threshold yields the camera's present position.
Vector3 LodSwitcher::GetCameraPositionForLevel(int32_t level)
{
    RefreshMeasures();
    const Ref<OrvanEngine::Camera> camera = MeasuringCamera();
    if (LodMissing(camera))
        OrvanEngine::RaiseNullException("Object reference not set to an instance of an object");
    if (level >= 1 && LodLength(levelThresholds) >= level)
    {
        const float w = float(OrvanEngine::Screen::get_width());
        const float d = objectSize * pixelsPerUnit / w / (*levelThresholds)[level - 1];
        return get_transform()->get_position() + centerOffset + camera->get_transform()->get_rotation() * Vector3(0, 0, -1) * d;
    }
    return camera->get_transform()->get_position();
}
} // namespace Game
