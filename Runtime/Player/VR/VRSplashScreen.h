#pragma once
// What a headset shows while the first scene loads: a camera of its own and, in
// front of it, a quad with the splash image that follows the head's turn. It stays
// for its duration and until the scene is ready to activate, then hides, lets the
// scene activate, and reports that it is finished. It leaves its scene objects to
// the scene load that replaces them.
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObject.h"

class AsyncOperation;
class GameObject;
class IVRDevice;
class Texture2D;

class VRSplashScreen
{
public:
    VRSplashScreen(IVRDevice& device, bool loadFirstScene, bool followHead, const Vector3f& cameraPosition, double duration,
                   const ColorRGBAf& color, float distance);
    virtual ~VRSplashScreen();
    VRSplashScreen(const VRSplashScreen&) = delete;
    VRSplashScreen& operator=(const VRSplashScreen&) = delete;

    // Once a frame; false when it has finished.
    bool Update();

    GameObject* GetCameraObject() const;
    GameObject* GetRootObject() const;
    GameObject* GetQuadObject() const;
    bool IsStarted() const { return m_Started; }
    bool IsShowing() const { return m_Showing; }

    // Seconds since start-up (the time manager's real time unless a test sets its own).
    static void SetClockForTesting(double (*clock)());

private:
    void BuildQuad(Texture2D* texture, float scale);
    void FollowHead(double now);

    IVRDevice& m_Device;
    InstanceID m_Camera = 0;
    InstanceID m_Root = 0;
    InstanceID m_Quad = 0;
    InstanceID m_QuadObject = 0, m_QuadMesh = 0, m_QuadMaterial = 0;
    AsyncOperation* m_Load = nullptr;
    bool m_Started = false, m_Showing = true, m_LoadFirstScene;
    double m_StartTime = 0, m_Duration;
    float m_Distance;
    bool m_FollowHead, m_FollowInitialised = false;
    float m_FollowBlend = 0, m_FollowSpeed = 0;
    double m_LastFollowTime = 0;
};

// The splash texture: the given one, else the player settings' VR splash image, else the built-in one.
Texture2D* ChooseVRSplashTexture(Texture2D* given);
// Width and height factors of the quad for an image of that aspect (width / height).
void VRSplashQuadFactors(float aspect, float& width, float& height);
