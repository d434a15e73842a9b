#pragma once
// The terrain module's classes (Terrain, TerrainData).
void AddTerrainModuleClasses();
