#pragma once
// What lighting asks of the terrain module about a terrain component (class Terrain):
// the material and quad its meta pass draws with, its own lightmap placement and its
// world bounds. Until a module installs itself no terrain takes part in GI.
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector4.h"

class Material;
class Mesh;
class Object;

class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;
    // The terrain's material for its meta pass, or null.
    virtual Material* GetTerrainMetaMaterial(Object& terrain) = 0;
    // A unit quad made once per terrain: four vertices, texture coordinates 0 to 1.
    virtual Mesh* GetTerrainMetaMesh(Object& terrain) = 0;
    // The texture property whose scale and offset select a chunk of the terrain's texture.
    virtual const char* GetTerrainMetaTextureProperty() = 0;
    // The terrain's own lightmap scale and offset of a UV set (0 static, 1 real-time).
    virtual Vector4f GetLightmapScaleOffset(Object& terrain, int uvIndex) = 0;
    virtual AABB GetWorldBounds(Object& terrain) = 0;
};

ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* p);
