/*
 * Gathers the registration of native functions and script classes in one place and hands it to the
 * scripting runtime. Two list functions call the binding groups and class libraries one after
 * another, and InstallScriptingRegistrationLists passes their addresses on, so the code that
 * receives them needs none of the headers included here. InstallScriptingBindings is a separate
 * step that installs the hooks through which native code reaches scripts.
 * ORVAN_REGISTRATION_ENGINE_ONLY leaves the UI library and the game out of the class list; it has
 * no effect on the native function groups.
 */
#include "Runtime/Scripting/Registration/RegistrationLists.h"

#include "Runtime/Audio/AudioBindings.h"
#include "Runtime/Camera/BlitBindings.h"
#include "Runtime/Camera/CameraBindings.h"
#include "Runtime/Camera/CommandBufferBindings.h"
#include "Runtime/Camera/GLBindings.h"
#include "Runtime/Camera/GUILayerBindings.h"
#include "Runtime/Camera/RenderSettingsBindings.h"
#include "Runtime/Camera/RendererBindings.h"
#include "Runtime/Camera/RenderLoops/ImmediateDrawBindings.h"
#include "Runtime/Physics/PhysicsBindings.h"
#include "Runtime/Physics2D/Physics2DBindings.h"
#include "Runtime/Scripting/Bindings/AndroidJNIBindings.h"
#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "Runtime/Scripting/Bindings/AssetBundleBindings.h"
#include "Runtime/Scripting/Bindings/MeshBindings.h"
#include "Runtime/Scripting/Bindings/ParticleSystemBindings.h"
#include "Runtime/Scripting/Bindings/ShaderBindings.h"
#include "Runtime/Scripting/Bindings/SpriteBindings.h"
#include "Runtime/Scripting/Bindings/StaticBatchingBindings.h"
#include "Runtime/Scripting/Bindings/TerrainBindings.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ComputeBufferBindings.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "Runtime/Scripting/Bindings/LODGroupBindings.h"
#include "Runtime/Scripting/Bindings/PlayableBindings.h"
#include "Runtime/Scripting/Bindings/ResourceBindings.h"
#include "Runtime/Scripting/Bindings/SceneBindings.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Scripting/Bindings/WWWBindings.h"
#include "Runtime/Scripting/Bindings/WebRequestBindings.h"
#include "Runtime/Scripting/Bindings/AnalyticsBindings.h"
#include "Runtime/Scripting/Bindings/NetworkBindings.h"
#include "Runtime/Scripting/EngineScriptLibrary.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Text/TextBindings.h"
#include "Runtime/UI/CanvasBindings.h"
#include "ScriptApi/ScriptApiClasses.h"
#if !ORVAN_REGISTRATION_ENGINE_ONLY
#include "UILibrary/Core/UIScriptClasses.h"
#include "Game/Bootstrap/GameScriptClasses.h"
#endif

// A new binding group needs its header among the includes and a call here; without the call its
// code still compiles, but nothing in this list registers it. A script class can be served by more
// than one group, so a missing function may belong to a group named after something else.
void RegisterAllInternalCalls()
{
    // One line per group, in the list's order.
    RegisterAndroidJNIBindings();            // OrvanEngine.AndroidJNI, AndroidJNIHelper
    RegisterCurveBindings();                 // OrvanEngine.AnimationCurve
    RegisterApplicationLogBindings();        // OrvanEngine.Application (log callbacks)
    RegisterAssetBundleBindings();           // OrvanEngine.AssetBundle, AssetBundleCreateRequest
    RegisterAudioBindings();                 // OrvanEngine.AudioClip, AudioMixer, AudioSource
    // AsyncOperation is split: its property functions come with the scene group further down.
    RegisterBehaviourBindings();             // OrvanEngine.AsyncOperation, Behaviour
    RegisterBoundsBindings();                // OrvanEngine.Bounds
    // Camera is spread over three groups: this one, the command buffer group for attaching
    // buffers, and the 2D physics group for its ray test.
    RegisterCameraBindings();                // OrvanEngine.Camera
    RegisterCanvasBindings();                // OrvanEngine.Canvas, CanvasGroup, CanvasRenderer, RectTransformUtility
    RegisterComponentBindings();             // OrvanEngine.Component
    RegisterComputeBufferBindings();         // OrvanEngine.ComputeBuffer
    RegisterCommandBufferBindings();         // OrvanEngine.Rendering.CommandBuffer, Camera and Light command buffers
    RegisterCullingGroupBindings();          // OrvanEngine.CullingGroup
    RegisterDebugBindings();                 // OrvanEngine.Debug, DebugLogHandler
    RegisterTextBindings();                  // OrvanEngine.Font, TextGenerator, TextMesh
    RegisterGameObjectBindings();            // OrvanEngine.GameObject
    RegisterGizmoBindings();                 // OrvanEngine.Gizmos
    RegisterGLBindings();                    // OrvanEngine.GeometryUtility, GL
    RegisterGradientBindings();              // OrvanEngine.Gradient
    // Graphics is served by this group and the next, which come from different headers; a change
    // to one does not touch the other.
    RegisterBlitBindings();                  // OrvanEngine.Graphics (blits)
    RegisterImmediateDrawBindings();         // OrvanEngine.Graphics (immediate mesh draws)
    RegisterGUILayerBindings();              // OrvanEngine.GUILayer
    RegisterGUIUtilityBindings();            // OrvanEngine.GUIUtility
    RegisterHash128Bindings();               // OrvanEngine.Hash128
    RegisterDeviceBindings();                // OrvanEngine.iOS.Device
    RegisterNotificationBindings();          // OrvanEngine.iOS.LocalNotification, NotificationServices, RemoteNotification
    RegisterJsonUtilityBindings();           // OrvanEngine.JsonUtility
    RegisterLayerMaskBindings();             // OrvanEngine.LayerMask
    RegisterLODGroupBindings();              // OrvanEngine.LODGroup
    RegisterMaterialBindings();              // OrvanEngine.Material
    RegisterMathfBindings();                 // OrvanEngine.Mathf
    RegisterMatrix4x4Bindings();             // OrvanEngine.Matrix4x4
    RegisterMeshBindings();                  // OrvanEngine.Mesh
    RegisterRendererBindings();              // OrvanEngine.MeshFilter, MeshRenderer, Renderer
    RegisterObjectBindings();                // OrvanEngine.Object
    RegisterParticleSystemBindings();        // OrvanEngine.ParticleSystem, ParticleSystem/EmissionModule
    RegisterPhysicsBindings();               // OrvanEngine.Physics, Rigidbody, joints, colliders, CharacterController, Cloth
    RegisterPhysics2DBindings();             // OrvanEngine.Physics2D, Collider2D, Camera (2D ray test)
    RegisterPlayableBindings();              // OrvanEngine.Experimental.Director
    RegisterPlayerPrefsBindings();           // OrvanEngine.PlayerPrefs
    RegisterQuaternionBindings();            // OrvanEngine.Quaternion
    RegisterRandomBindings();                // OrvanEngine.Random
    // Despite its name, this group covers RectOffset and RectTransform; RectTransformUtility
    // belongs to the canvas group.
    RegisterRectBindings();                  // OrvanEngine.RectOffset, OrvanEngine.RectTransform
    RegisterRenderSettingsBindings();        // OrvanEngine.RenderSettings
    // TextAsset functions are registered with the resource group, so there is no separate call for
    // them.
    RegisterResourceBindings();              // OrvanEngine.Resources, OrvanEngine.TextAsset
    RegisterSceneBindings();                 // OrvanEngine.SceneManagement, AsyncOperation's properties
    RegisterScriptableObjectBindings();      // OrvanEngine.ScriptableObject
    RegisterShaderBindings();                // OrvanEngine.Shader, ShaderVariantCollection
    RegisterSortingLayerBindings();          // OrvanEngine.SortingLayer
    RegisterSpriteBindings();                // OrvanEngine.Sprite, SpriteRenderer, Sprites.DataUtility
    RegisterStaticBatchingBindings();        // OrvanEngine.StaticBatchingUtility
    RegisterTerrainBindings();               // OrvanEngine.Terrain, TerrainData
    RegisterTimeBindings();                  // OrvanEngine.Time
    RegisterTransformBindings();             // OrvanEngine.Transform
    // The one group declared inside the OrvanEngine namespace, hence the qualified name.
    OrvanEngine::RegisterEngineScriptLibraryInternalCalls(); // OrvanEngine.UnhandledExceptionHandler
    RegisterVector3Bindings();               // OrvanEngine.Vector3
    RegisterWWWBindings();                   // OrvanEngine.WWW
    RegisterWebRequestBindings();            // OrvanEngine.Networking.OrvanWebRequest and its handlers
    RegisterNetworkBindings();               // OrvanEngine.BitStream, NetworkViewID
    RegisterAnalyticsBindings();             // OrvanEngine.Analytics.CustomEventData, OrvanAnalyticsHandler
}

// Runs from the engine's classes to the UI library and then the game's, so the engine layer is in
// place before the code built on it. An undefined ORVAN_REGISTRATION_ENGINE_ONLY counts as 0 in
// the #if, which makes the full list the default.
void RegisterAllScriptClasses()
{
    OrvanEngine::RegisterOrvanEngineScriptClasses();
#if !ORVAN_REGISTRATION_ENGINE_ONLY
    // This block and the one around the UI and game includes must test the same condition: calls
    // without their headers would not compile, and headers without the calls would tie an
    // engine-only build to the UI and game sources.
    OrvanEngine::UI::RegisterUIScriptClasses();
    Game::RegisterGameScriptClasses();
#endif
}

// Registers nothing by itself: it fills a struct with two function addresses and passes it on. The
// receiver decides when native functions and classes are registered, so whatever the two lists
// rely on must be ready by that time, not merely by this call.
void InstallScriptingRegistrationLists()
{
    ScriptingRegistrationLists lists;
    lists.registerInternalCalls = &RegisterAllInternalCalls;
    lists.registerScriptClasses = &RegisterAllScriptClasses;
    SetScriptingRegistrationLists(lists);
}

// Complements the registration lists: those let scripts call native code, while these hooks let
// object, behaviour, scene, resource and asset bundle code call into scripting without depending
// on it directly.
void InstallScriptingBindings()
{
    InstallBindingObjectHooks();
    InstallScriptBehaviourHooks();
    InstallSceneScriptingHooks();
    InstallResourceScriptingHooks();
    InstallAssetBundleScriptingHooks();
    // Unlike its neighbours, this call names the function to install, so GetScriptingObjectFor has
    // to keep the signature the provider expects.
    SetScriptingObjectForNativeProvider(&GetScriptingObjectFor);
    InstallNativeMessageScripting();
}
