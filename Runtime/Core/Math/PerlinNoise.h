#pragma once
// Two-dimensional improved gradient noise (the 2002 reference algorithm in the plane z = 0)
// of the absolute coordinates; roughly in [-1, 1], 0 on the lattice, period 256.
float PerlinNoise2D(float x, float y);
