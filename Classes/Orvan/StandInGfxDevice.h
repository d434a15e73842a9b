#pragma once
// The graphics device the player runs on until the engine's own arrives: it
// makes the main OpenGL ES context through the shell's context interface,
// clears the engine's colour buffer once a frame and presents it.

// Fills the graphics entries of the engine's service tables.
void InstallStandInGfxDevice();
// The colour each frame is cleared to (RGBA, 0..1).
void SetStandInClearColor(float r, float g, float b, float a);
