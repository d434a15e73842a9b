#pragma once
// Connects the OpenGL ES graphics device to the shell: its context, back
// buffer and present, the engine's device creation, and the player loop's
// graphics entries. Until cameras render, each display frame is cleared to a
// background colour through the device.

// Fills the device-creation hooks and the graphics entries of the engine's service tables.
void InstallGfxDevice();
// The colour each display frame is cleared to before anything draws (RGBA, 0..1).
void SetDisplayClearColor(float r, float g, float b, float a);
// Waits until the device has carried out every command given so far (a threaded device's present too).
void FinishGfxDeviceCommands();

// What the device counted for the last presented frame: draw calls as the renderers asked
// for them (each object a dynamic batch merged counts), batches as the device drew them.
struct PresentedFrameFigures
{
    int drawCalls = 0, batches = 0, setPassCalls = 0, triangles = 0;
    bool presented = false;
};
const PresentedFrameFigures& GetLastPresentedFrameFigures();
