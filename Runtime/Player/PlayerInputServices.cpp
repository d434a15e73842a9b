// The input manager's and the quality settings' side of start-up and of the
// frame: the input step, the frame-end resets, the quit flag the shell polls,
// key states the shell hands over, and what applying a quality level changes
// in the texture system and the screen. Installed when the engine starts
// unless something else filled those entries first.
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Loading/Settings/InputManager.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/MouseEmulation.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Player/TouchInput.h"
#include "Runtime/Player/TouchScreenKeyboard.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"

namespace
{
    // The manager is looked up again on each call, so the hook can be installed before the manager
    // exists; until then the step does nothing.
    void InputUpdate()
    {
        if (InputManager* input = GetInputManagerPtr())
            input->ProcessInput();
    }
    void InputClearFrameState()
    {
        if (InputManager* input = GetInputManagerPtr())
            input->ResetInputAfterFrame();
    }
    // The answer is the manager's text-field input state, read afresh at each call; with no
    // manager it is false, so no reset is asked for.
    bool InputResetRequested()
    {
        const InputManager* input = GetInputManagerPtr();
        return input && input->GetTextFieldInput();
    }
    void InputClearAll()
    {
        if (InputManager* input = GetInputManagerPtr())
            input->ClearAllInput();
    }
    // Reads the manager that SetQuitRequested writes to, so the quit state lives there and not in
    // this file. Without a manager the answer is false.
    bool QuitRequested()
    {
        const InputManager* input = GetInputManagerPtr();
        return input && input->ShouldQuit();
    }
    void SetQuitRequested()
    {
        if (InputManager* input = GetInputManagerPtr())
            input->QuitApplication();
    }
    void SetKeyState(int code, bool pressed)
    {
        if (InputManager* input = GetInputManagerPtr())
            input->SetKeyState(code, pressed);
    }
    // Without player settings this gives 0, the same answer as an empty table entry: no
    // accelerometer updates.
    int AccelerometerFrequency()
    {
        const PlayerSettings* s = GetPlayerSettingsIfExists();
        return s ? s->accelerometerFrequency : 0;
    }
    void ClearGUIEvents() { GetGUIEventManager().ClearEvents(); }
    void ApplyQualityLevel()
    {
        if (QualitySettings* quality = GetQualitySettingsIfExists())
            quality->ApplySettings(-1, false);
    }
    void SetAnisotropicMode(int mode) { Texture::SetAnisoFilteringMode(mode, false); }
    void SetMasterTextureLimit(int limit) { Texture::SetMasterTextureLimit(limit, true); }
    void ReapplyResolution()
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->ReapplyResolution();
    }
}

// Each entry is tested on its own, so one filled earlier stays while its neighbours are still set:
// with only inputManagerUpdate taken, the other four loop entries come from here. A second engine
// start in the same process therefore changes nothing.
void InstallInputEngineServices()
{
    PlayerLoopServices& loop = GetPlayerLoopServices();
    if (!loop.inputManagerUpdate)
        loop.inputManagerUpdate = &InputUpdate;
    if (!loop.inputClearFrameState)
        loop.inputClearFrameState = &InputClearFrameState;
    if (!loop.inputResetRequested)
        loop.inputResetRequested = &InputResetRequested;
    // This entry gets the full ClearAllInput, not the ResetInputAfterFrame that the frame-end
    // entry runs; swapping the two would change what survives a frame.
    if (!loop.inputResetAxesAndKeys)
        loop.inputResetAxesAndKeys = &InputClearAll;
    if (!loop.guiEventQueueClear)
        loop.guiEventQueueClear = &ClearGUIEvents;
    // A global function pointer rather than a table entry, but under the same rule: an emulation
    // set earlier is kept.
    if (!gTouchMouseEmulation)
        gTouchMouseEmulation = &MouseEmulation::Update;

    PlayerEngineServices& e = GetPlayerEngineServices();
    if (!e.inputSetQuitRequested)
        e.inputSetQuitRequested = &SetQuitRequested;
    if (!e.applyQualityLevel)
        e.applyQualityLevel = &ApplyQualityLevel;
    if (!e.accelerometerFrequency)
        e.accelerometerFrequency = &AccelerometerFrequency;

    ShellEngineEntries& shell = GetShellEngineEntries();
    // The shell gets only the reading side of the quit state; the request itself goes through
    // inputSetQuitRequested in the engine table.
    if (!shell.isQuitRequested)
        shell.isQuitRequested = &QuitRequested;
    if (!shell.setKeyState)
        shell.setKeyState = &SetKeyState;

    // A finished scene load hides an open keyboard.
    if (!GetEngineCallbacks().afterSceneLoad.IsRegistered(&TouchScreenKeyboard::Hide))
        GetEngineCallbacks().afterSceneLoad.Register(&TouchScreenKeyboard::Hide);

    // These are the quality settings' way to textures and the screen, so they must be set before a
    // quality level is applied; a level applied earlier would find them empty.
    QualitySettingsHooks& q = GetQualitySettingsHooks();
    if (!q.setAnisotropicMode)
        q.setAnisotropicMode = &SetAnisotropicMode;
    if (!q.setMasterTextureLimit)
        q.setMasterTextureLimit = &SetMasterTextureLimit;
    if (!q.reapplyResolution)
        q.reapplyResolution = &ReapplyResolution;
}
