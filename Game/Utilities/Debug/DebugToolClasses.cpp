/*
 * Describes the debug tools and small components to the engine's script image, pairing names with
 * C++ types, fields and methods. Four helpers add their own classes first, then a chained builder
 * call for each remaining type gives its base and members. The names are plain strings beside
 * member pointers: the compiler checks the pointer but not the text, so renaming a member leaves
 * its registered name as it was.
 */
#include "Game/Utilities/Debug/DebugToolClasses.h"

#include "Game/Utilities/Debug/DebugGuiHost.h"
#include "Game/Utilities/Debug/DebugTools.h"
#include "Game/Utilities/PrefabLayoutLoader.h"
#include "Game/Utilities/SmallComponents.h"
#include "Game/Utilities/Web/DeviceReporter.h"
#include "Game/Utilities/Web/WebActionClient.h"

namespace Game
{
void RegisterDebugToolClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using namespace OrvanEngine;
    // What these helpers register is not repeated below. DebugGuiHost, for one, is described
    // beside its own code, and a second entry here would name it twice.
    RegisterWebActionClasses(img);
    RegisterDeviceReporterClasses(img);
    RegisterPrefabLayoutClasses(img);
    RegisterDebugGuiHostClasses(img);
    img.Class<NativeMessageReceiver>("Game", "NativeMessageReceiver").Base<MonoBehaviour>().Method("OnNativeMessage", &NativeMessageReceiver::OnNativeMessage);
    // The angles, velocities, smooth times and smoothed position are not listed, so they begin at
    // their C++ initialisers. distance is listed, yet Start overwrites it with the distance it
    // measures to the target.
    img.Class<OrbitCamera>("Game", "OrbitCamera")
        .Base<MonoBehaviour>()
        .Field("target", &OrbitCamera::target)
        .Field("distance", &OrbitCamera::distance)
        .Field("minDistance", &OrbitCamera::minDistance)
        .Field("maxDistance", &OrbitCamera::maxDistance)
        .Field("yawSpeed", &OrbitCamera::yawSpeed)
        .Field("pitchSpeed", &OrbitCamera::pitchSpeed)
        .Field("zoomSpeed", &OrbitCamera::zoomSpeed)
        .Field("pitchMin", &OrbitCamera::pitchMin)
        .Field("pitchMax", &OrbitCamera::pitchMax)
        .Method("Start", &OrbitCamera::Start)
        .Method("LateUpdate", &OrbitCamera::LateUpdate)
        .Method("OnDrawGizmos", &OrbitCamera::OnDrawGizmos);
    // HandleLog needs no entry, because OnEnable passes it to the log callback as a member pointer
    // and not by name.
    img.Class<DebugLogOverlay>("Game", "DebugLogOverlay")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &DebugLogOverlay::OnEnable)
        .Method("OnDisable", &DebugLogOverlay::OnDisable)
        .Method("OnGUI", &DebugLogOverlay::OnGUI);
    // The material is not a registered field: OnEnable makes it from a shader found by name.
    img.Class<QuarterBlurEffect>("Game", "QuarterBlurEffect")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &QuarterBlurEffect::OnEnable)
        .Method("OnRenderImage", &QuarterBlurEffect::OnRenderImage);
    // Only the inputs are fields here. The texture is left out, as Start makes it and OnDestroy
    // destroys it.
    img.Class<TextureCameraView>("Game", "TextureCameraView")
        .Base<MonoBehaviour>()
        .Field("display", &TextureCameraView::display)
        .Field("size", &TextureCameraView::size)
        .Method("Start", &TextureCameraView::Start)
        .Method("OnDestroy", &TextureCameraView::OnDestroy);
    img.Class<UpdateClear>("Game", "UpdateClear")
        .Base<MonoBehaviour>()
        .Field("colour", &UpdateClear::colour)
        .Field("lineMaterial", &UpdateClear::lineMaterial)
        .Method("Update", &UpdateClear::Update);
    // The registered name differs from the member's here: OnDrawGizmos is bound to DrawGizmo, so a
    // search for the event name alone does not lead to the method.
    img.Class<BoxArea>("Game", "BoxArea")
        .Base<MonoBehaviour>()
        .Field("angle", &BoxArea::angle)
        .Field("spacing", &BoxArea::spacing)
        .Field("layers", &BoxArea::layers)
        .Method("OnDrawGizmos", &BoxArea::DrawGizmo);
    // The nested Entry goes in under one flat name, as a value type without a base, and carries
    // the serializable flag that the classes here do not pass.
    img.ValueType<KindValueCatalog::Entry>("Game", "KindValueCatalogEntry", kScriptClassSerializable)
        .Field("kind", &KindValueCatalog::Entry::kind)
        .Field("value", &KindValueCatalog::Entry::value);
    img.Class<KindValueCatalog>("Game", "KindValueCatalog").Base<ScriptableObject>().Field("entries", &KindValueCatalog::entries);
    img.Class<SelfDestroyer>("Game", "SelfDestroyer").Base<MonoBehaviour>().Method("DestroySelf", &SelfDestroyer::DestroySelf);
    img.Class<ChildOffsetPlacer>("Game", "ChildOffsetPlacer")
        .Base<MonoBehaviour>()
        .Field("offset", &ChildOffsetPlacer::offset)
        .Field("applied", &ChildOffsetPlacer::applied)
        .Method("Start", &ChildOffsetPlacer::Start);
    img.Class<MotionFacing>("Game", "MotionFacing")
        .Base<MonoBehaviour>()
        .Field("lastPosition", &MotionFacing::lastPosition)
        .Method("Start", &MotionFacing::Start)
        .Method("Update", &MotionFacing::Update);
    // An entry with no members, like AppIconBadge below: it gives the image the class and its base
    // and nothing more.
    img.Class<EventSinkRelay>("Game", "EventSinkRelay").Base<MonoBehaviour>();
    // The base is Core::CoroutineHost, not MonoBehaviour directly as for the other components
    // here.
    img.Class<EventSinkService>("Game", "EventSinkService")
        .Base<Core::CoroutineHost>()
        .Method("get_Source", &EventSinkService::get_Source)
        .Method("get_Relay", &EventSinkService::get_Relay);
    img.Class<SpriteImage>("Game", "SpriteImage").Base<MonoBehaviour>().Field("sprite", &SpriteImage::sprite);
    img.Class<TextLine>("Game", "TextLine").Base<MonoBehaviour>().Field("text", &TextLine::text);
    img.Class<RewardItemView>("Game", "RewardItemView").Base<MonoBehaviour>().Field("icon", &RewardItemView::icon).Field("label", &RewardItemView::label);
    img.Class<AppIconBadge>("Game", "AppIconBadge").Base<MonoBehaviour>();
    img.Class<CellMarker>("Game", "CellMarker")
        .Base<MonoBehaviour>()
        .Field("shape", &CellMarker::shape)
        .Field("offset", &CellMarker::offset)
        .Field("colour", &CellMarker::colour)
        .Method("OnDrawGizmos", &CellMarker::OnDrawGizmos)
        .Method("OnDrawGizmosSelected", &CellMarker::OnDrawGizmosSelected);
    img.Class<ObjectMarker>("Game", "ObjectMarker")
        .Base<MonoBehaviour>()
        .Field("shape", &ObjectMarker::shape)
        .Field("offset", &ObjectMarker::offset)
        .Field("colour", &ObjectMarker::colour)
        .Method("OnDrawGizmos", &ObjectMarker::OnDrawGizmos)
        .Method("OnDrawGizmosSelected", &ObjectMarker::OnDrawGizmosSelected);
}
} // namespace Game
