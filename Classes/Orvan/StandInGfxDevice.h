#pragma once
// The graphics device the player runs on until the OpenGL ES back end
// arrives: created through the engine's device creation (renderer from the
// selected rendering API, threading mode, capabilities, plugin events), it
// clears the engine's colour buffer once a frame and presents it; every other
// operation is the base device's or does nothing.

// Fills the device-creation hooks and the graphics entries of the engine's service tables.
void InstallStandInGfxDevice();
// The colour each frame is cleared to (RGBA, 0..1).
void SetStandInClearColor(float r, float g, float b, float a);
