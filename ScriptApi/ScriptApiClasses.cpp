/*
 * Builds the engine's script image: the table through which native code finds script classes,
 * their bases, fields and methods by name. One function creates the image and describes the core
 * classes directly, then passes the same builder to a registration function for each remaining
 * area, such as screen, physics or audio. Names given as strings are what lookups use, while the
 * template arguments and member pointers tie them to the C++ types. The two factory functions
 * replace the default creation for types whose wrappers must attach to an existing native object.
 */
#include "ScriptApi/ScriptApiClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Analytics.h"
#include "ScriptApi/Animation.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/AssetBundle.h"
#include "ScriptApi/WWW.h"
#include "ScriptApi/OrvanWebRequest.h"
#include "ScriptApi/AttributeHelperEngine.h"
#include "ScriptApi/AudioSettings.h"
#include "ScriptApi/AudioSource.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/CommandBuffer.h"
#include "ScriptApi/ComputeBuffer.h"
#include "ScriptApi/CullingGroup.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/LODGroup.h"
#include "ScriptApi/DirectorPlayables.h"
#include "ScriptApi/Display.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/GameCenterPlatform.h"
#include "ScriptApi/GUILayer.h"
#include "ScriptApi/UserAuthorizationDialog.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/GL.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/iOSAds.h"
#include "ScriptApi/AndroidJNI.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Network.h"
#include "ScriptApi/Pathfinding.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Physics2D.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/ParticleSystem.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/SceneManager.h"
#include "ScriptApi/SendMouseEvents.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/StaticBatching.h"
#include "ScriptApi/StateMachineBehaviour.h"
#include "ScriptApi/Terrain.h"
#include "ScriptApi/TextEditor.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/TouchScreenKeyboard.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIEvent.h"
#include "ScriptApi/TreePrototype.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/iOSNotifications.h"
#include "ScriptApi/ValueTypeClasses.h"

namespace OrvanEngine
{
namespace
{
// The engine makes wrappers for its own game objects: no new native one.
ScriptObject* CreateGameObjectWrapper() { return new GameObject(GameObject::ForNative{}); }
// Mesh needs the same treatment: the ForNative tag selects the constructor meant for a mesh the
// engine already has, so wrapping one does not make a second.
ScriptObject* CreateMeshWrapper() { return new Mesh(Mesh::ForNative{}); }
} // namespace

// Describes classes only; no script object is created here. It takes no arguments and contains no
// guard against a repeated call, so each call runs the whole registration again.
void RegisterOrvanEngineScriptClasses()
{
    // Everything below is added to this one image through img, including what the area functions
    // register.
    ScriptImageBuilder img = RegisterScriptImage(kEngineImageName);
    // Object comes first as the root of the wrapper classes. Throughout this function a class is
    // registered before any other that names it in Base: MonoBehaviour, for instance, follows
    // Behaviour, which follows Component, which follows Object.
    img.Class<Object>("OrvanEngine", "Object");
    img.Class<Component>("OrvanEngine", "Component").Base<Object>();
    img.Class<Behaviour>("OrvanEngine", "Behaviour").Base<Component>();
    img.Class<MonoBehaviour>("OrvanEngine", "MonoBehaviour").Base<Behaviour>();
    img.Class<ScriptableObject>("OrvanEngine", "ScriptableObject").Base<Object>();
    // Read accessors of the pose, for the member paths of in-scene checks.
    img.Class<Transform>("OrvanEngine", "Transform")
        .Base<Component>()
        .Method("get_position", &Transform::get_position)
        .Method("get_localPosition", &Transform::get_localPosition)
        .Method("get_rotation", &Transform::get_rotation)
        .Method("get_localScale", &Transform::get_localScale)
        .Method("get_lossyScale", &Transform::get_lossyScale)
        .Method("get_eulerAngles", &Transform::get_eulerAngles)
        .Method("get_forward", &Transform::get_forward)
        .Method("get_parent", &Transform::get_parent);
    // Registered after Transform because it is nested in it: the second template argument names
    // the enclosing class, and no namespace string is given.
    img.NestedClass<Transform::Enumerator, Transform>("Enumerator");
    // Get() reaches the class record behind the builder so that its create function can be
    // replaced. Without this, wrapping an existing game object would not go through the ForNative
    // constructor.
    img.Class<GameObject>("OrvanEngine", "GameObject").Base<Object>().Get().create = &CreateGameObjectWrapper;
    img.Class<YieldInstruction>("OrvanEngine", "YieldInstruction");
    // The field is exposed under the name "m_Seconds" and bound by member pointer, so the C++
    // member can move within the class without a change here. Renaming the string would break
    // lookups by that name.
    img.Class<WaitForSeconds>("OrvanEngine", "WaitForSeconds").Base<YieldInstruction>().Field("m_Seconds", &WaitForSeconds::m_Seconds, kScriptFieldPrivate);
    img.Class<WaitForFixedUpdate>("OrvanEngine", "WaitForFixedUpdate").Base<YieldInstruction>();
    img.Class<WaitForEndOfFrame>("OrvanEngine", "WaitForEndOfFrame").Base<YieldInstruction>();
    img.Class<Coroutine>("OrvanEngine", "Coroutine").Base<YieldInstruction>().Field("m_Ptr", &Coroutine::m_Ptr, kScriptFieldPrivate);
    // m_Ptr is registered on AsyncOperation itself; ResourceRequest and the asset bundle requests
    // name it as their base and do not repeat the field.
    img.Class<AsyncOperation>("OrvanEngine", "AsyncOperation").Base<YieldInstruction>().Field("m_Ptr", &AsyncOperation::m_Ptr, kScriptFieldPrivate);
    // Resources::LoadAsync casts the engine's result to ResourceRequest without a check, so the
    // object created under this name has to be of exactly that C++ type. Its path and type are not
    // listed as fields, because LoadAsync writes them directly.
    img.Class<ResourceRequest>("OrvanEngine", "ResourceRequest").Base<AsyncOperation>();
    img.Class<TextAsset>("OrvanEngine", "TextAsset").Base<Object>();
    // Resources has nothing but static members, so it is marked abstract: its name can be found,
    // but no instance is called for.
    img.Class<Resources>("OrvanEngine", "Resources", kScriptClassAbstract);
    img.Class<AssetBundleCreateRequest>("OrvanEngine", "AssetBundleCreateRequest").Base<AsyncOperation>();
    img.Class<AssetBundleRequest>("OrvanEngine", "AssetBundleRequest").Base<AsyncOperation>();
    img.Class<AssetBundle>("OrvanEngine", "AssetBundle").Base<Object>();
    // WWW has no registered base but implements IDisposable. Dispose is also listed by name so
    // that it can be found through the class, and m_Ptr is exposed as a private field.
    img.Class<WWW>("OrvanEngine", "WWW").Interface<IDisposable>().Field("m_Ptr", &WWW::m_Ptr, kScriptFieldPrivate).Method("Dispose", &WWW::Dispose);
    img.Class<WWWForm>("OrvanEngine", "WWWForm");
    img.Class<Analytics::CustomEventData>("OrvanEngine.Analytics", "CustomEventData", kScriptClassSealed)
        .Interface<IDisposable>()
        .Field("m_Ptr", &Analytics::CustomEventData::m_Ptr, kScriptFieldPrivate)
        .Method("Dispose", &Analytics::CustomEventData::Dispose);
    // Follows the pattern of CustomEventData: sealed, disposable, with a private m_Ptr and a
    // Dispose method found by name.
    img.Class<Analytics::OrvanAnalyticsHandler>("OrvanEngine.Analytics", "OrvanAnalyticsHandler", kScriptClassSealed)
        .Interface<IDisposable>()
        .Field("m_Ptr", &Analytics::OrvanAnalyticsHandler::m_Ptr, kScriptFieldPrivate)
        .Method("Dispose", &Analytics::OrvanAnalyticsHandler::Dispose);
    img.Class<WWWTranscoder>("OrvanEngine", "WWWTranscoder", kScriptClassAbstract);
    // The abstract handler carries the disposable interface, m_Ptr and Dispose for its whole
    // family. A concrete handler such as UploadHandlerRaw therefore adds only its name, the sealed
    // flag and this base.
    img.Class<Networking::UploadHandler>("OrvanEngine.Networking", "UploadHandler", kScriptClassAbstract)
        .Interface<IDisposable>()
        .Field("m_Ptr", &Networking::UploadHandler::m_Ptr, kScriptFieldPrivate)
        .Method("Dispose", &Networking::UploadHandler::Dispose);
    img.Class<Networking::UploadHandlerRaw>("OrvanEngine.Networking", "UploadHandlerRaw", kScriptClassSealed).Base<Networking::UploadHandler>();
    // Download handlers are arranged like upload handlers, but as a separate family: the two share
    // no registered base, so m_Ptr and Dispose are declared again here.
    img.Class<Networking::DownloadHandler>("OrvanEngine.Networking", "DownloadHandler", kScriptClassAbstract)
        .Interface<IDisposable>()
        .Field("m_Ptr", &Networking::DownloadHandler::m_Ptr, kScriptFieldPrivate)
        .Method("Dispose", &Networking::DownloadHandler::Dispose);
    img.Class<Networking::DownloadHandlerBuffer>("OrvanEngine.Networking", "DownloadHandlerBuffer", kScriptClassSealed).Base<Networking::DownloadHandler>();
    img.Class<Networking::DownloadHandlerTexture>("OrvanEngine.Networking", "DownloadHandlerTexture", kScriptClassSealed).Base<Networking::DownloadHandler>();
    img.Class<Networking::DownloadHandlerAudioClip>("OrvanEngine.Networking", "DownloadHandlerAudioClip", kScriptClassSealed).Base<Networking::DownloadHandler>();
    // The interface is registered before MultipartFormDataSection, which names it as implemented
    // just below.
    img.InterfaceClass<Networking::IMultipartFormSection>("OrvanEngine.Networking", "IMultipartFormSection");
    img.Class<Networking::MultipartFormDataSection>("OrvanEngine.Networking", "MultipartFormDataSection", kScriptClassSealed)
        .Interface<Networking::IMultipartFormSection>();
    // The request is disposable in its own right and has its own m_Ptr, apart from those of its
    // upload and download handlers.
    img.Class<Networking::OrvanWebRequest>("OrvanEngine.Networking", "OrvanWebRequest", kScriptClassSealed)
        .Interface<IDisposable>()
        .Field("m_Ptr", &Networking::OrvanWebRequest::m_Ptr, kScriptFieldPrivate)
        .Method("Dispose", &Networking::OrvanWebRequest::Dispose);
    img.Class<Shader>("OrvanEngine", "Shader").Base<Object>();
    img.Class<Material>("OrvanEngine", "Material").Base<Object>();
    // A value type with one named field: m_Id is listed because it must be reachable by name,
    // whereas BoneWeight below is registered without listing fields.
    img.ValueType<SortingLayer>("OrvanEngine", "SortingLayer").Field("m_Id", &SortingLayer::m_Id, kScriptFieldPrivate);
    img.Class<ShaderVariantCollection>("OrvanEngine", "ShaderVariantCollection").Base<Object>();
    img.ValueType<BoneWeight>("OrvanEngine", "BoneWeight");
    // As with GameObject, create is replaced, so a wrapper for an existing mesh comes from
    // CreateMeshWrapper.
    img.Class<Mesh>("OrvanEngine", "Mesh").Base<Object>().Get().create = &CreateMeshWrapper;
    img.Class<CoroutineEnumerator>("OrvanEngine", "CoroutineEnumerator").Interface<IEnumerator>();
    // Custom instructions are enumerators, not YieldInstructions. WaitForSecondsRealtime therefore
    // follows a different path from WaitForSeconds, which has YieldInstruction as its base, and
    // code that tests for one kind will not match the other.
    img.Class<CustomYieldInstruction>("OrvanEngine", "CustomYieldInstruction", kScriptClassAbstract).Interface<IEnumerator>();
    img.Class<WaitForSecondsRealtime>("OrvanEngine", "WaitForSecondsRealtime").Base<CustomYieldInstruction>();
    // Both are static entry points found by name, so no SetupCoroutine instance is needed to call
    // them.
    img.Class<SetupCoroutine>("OrvanEngine", "SetupCoroutine")
        .StaticMethod("InvokeMoveNext", &SetupCoroutine::InvokeMoveNext)
        .StaticMethod("InvokeMember", &SetupCoroutine::InvokeMember);
    // These three names are how the engine reports scene changes; each method wraps the raw
    // handles and raises the matching notification. If an entry were dropped, the C++ code would
    // still compile, but the engine could no longer find that method by name.
    img.Class<SceneManagement::SceneManager>("OrvanEngine.SceneManagement", "SceneManager", kScriptClassAbstract)
        .StaticMethod("Internal_SceneLoaded", &SceneManagement::SceneManager::Internal_SceneLoaded)
        .StaticMethod("Internal_SceneUnloaded", &SceneManagement::SceneManager::Internal_SceneUnloaded)
        .StaticMethod("Internal_ActiveSceneChanged", &SceneManagement::SceneManager::Internal_ActiveSceneChanged);
    // From here on, each area registers its own classes through the same builder. A new area needs
    // both its header above and a call in this list, since nothing adds it automatically.
    RegisterValueTypeScriptClasses(img);
    RegisterAttributeHelperEngineClasses(img);
    RegisterApplicationLogClasses(img);
    RegisterScriptEventClasses(img);
    RegisterApplicationClasses(img);
    RegisterPlayerPrefsClasses(img);
    // Adds Resolution, ScreenOrientation and CursorLockMode, the value types that the Screen and
    // Cursor calls exchange.
    RegisterScreenClasses(img);
    RegisterDisplayClasses(img);
    RegisterTouchScreenKeyboardClasses(img);
    RegisterGUIEventClasses(img);
    RegisterGUIStyleClasses(img);
    RegisterGUIClasses(img);
    RegisterUserAuthorizationDialogClasses(img);
    RegisterTextureClasses(img);
    RegisterComputeBufferClass(img);
    iOS::RegisterNotificationClasses(img);
    SocialPlatforms::GameCenter::RegisterGameCenterClasses(img);
    iOS::RegisterAdClasses(img);
    RegisterAndroidBridgeClasses(img);
    RegisterCameraClasses(img);
    Rendering::RegisterCommandBufferClasses(img);
    RegisterGUILayerClasses(img);
    RegisterSendMouseEventsClasses(img);
    RegisterCullingGroupClasses(img);
    RegisterRendererClasses(img);
    RegisterGLClasses(img);
    RegisterStaticBatchingClasses(img);
    RegisterSpriteClasses(img);
    RegisterLODGroupClasses(img);
    RegisterFontClasses(img);
    RegisterTextGeneratorClasses(img);
    RegisterCanvasClasses(img);
    RegisterAudioSettingsClasses(img);
    RegisterAudioSourceClasses(img);
    RegisterNetworkClasses(img);
    Experimental::Director::RegisterDirectorClasses(img);
    RegisterAnimatorClasses(img);
    RegisterLegacyAnimationClasses(img);
    RegisterStateMachineBehaviourClasses(img);
    RegisterPhysicsClasses(img);
    RegisterPhysics2DClasses(img);
    Pathfinding::RegisterPathfindingClasses(img);
    RegisterTextEditorClasses(img);
    // Registered directly among the area calls because it is a single class. Its prefab and bend
    // factor are private fields that stay reachable by name.
    img.Class<TreePrototype>("OrvanEngine", "TreePrototype", kScriptClassSealed)
        .Field("m_Prefab", &TreePrototype::m_Prefab, kScriptFieldPrivate)
        .Field("m_BendFactor", &TreePrototype::m_BendFactor, kScriptFieldPrivate);
    RegisterParticleSystemClasses(img);
    RegisterTerrainClasses(img);
}
} // namespace OrvanEngine
