#pragma once
// The 49 hook slots of the player loop, and the registry of optional module
// interfaces. A module stores its functions when it registers; the loop calls
// a slot only when it is set, so an absent module costs one test per slot.

enum { kPlayerLoopHookCount = 49 };

using PlayerLoopHook = void (*)();
using PlayerLoopTimeHook = void (*)(double time);              // slot 21
using PlayerLoopDisplayHook = void (*)(int displayIndex);      // slots 43 and 44

class PlayerLoopHooks
{
public:
    // false for a slot out of range or one of another type.
    bool Set(int slot, PlayerLoopHook fn);
    bool SetTimeHook(int slot, PlayerLoopTimeHook fn);
    bool SetDisplayHook(int slot, PlayerLoopDisplayHook fn);
    bool IsSet(int slot) const;
    void Clear();

    void Call(int slot) const
    {
        if (PlayerLoopHook f = m_Plain[slot])
            f();
    }
    void CallTime(double time) const
    {
        if (m_Time)
            m_Time(time);
    }
    void CallDisplay(int slot, int displayIndex) const
    {
        if (PlayerLoopDisplayHook f = m_Display[slot == 43 ? 0 : 1])
            f(displayIndex);
    }

private:
    PlayerLoopHook m_Plain[kPlayerLoopHookCount] = {};
    PlayerLoopTimeHook m_Time = nullptr;
    PlayerLoopDisplayHook m_Display[2] = {};
};

PlayerLoopHooks& GetPlayerLoopHooks();

// Optional module interfaces (defined by their modules).
class IAnimationStateNetworkProvider;
class IAnimation;
class IEnlighten;
class IIMGUI;
class IPhysics2D;
class IPhysics;
namespace TextRendering { class ITextRendering; }
class IRaycast;
class ITerrainManager;
class IAudio;
class IParticleSystem;
class IVRDevice;

IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* p);
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* p);
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* p);
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* p);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* p);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* p);
TextRendering::ITextRendering* GetITextRendering();
void SetITextRendering(TextRendering::ITextRendering* p);
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* p);
ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* p);
IAudio* GetIAudio();
void SetIAudio(IAudio* p);
IParticleSystem* GetIParticleSystem();
void SetIParticleSystem(IParticleSystem* p);
IVRDevice* GetIVRDevice();
void SetIVRDevice(IVRDevice* p);
