#pragma once
// Two-dimensional improved gradient noise (the 2002 reference algorithm in the plane z = 0)
// of the absolute coordinates; roughly in [-1, 1], 0 on the lattice, period 256. The one
// noise of the engine: terrain and the script call Mathf.PerlinNoise use it.
float GradientNoise2D(float x, float y);
// The script call's older name for the same function.
inline float PerlinNoise2D(float x, float y) { return GradientNoise2D(x, y); }
