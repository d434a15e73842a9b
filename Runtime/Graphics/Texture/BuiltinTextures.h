#pragma once
// The small textures the engine makes in code at graphics start: plain colours, a flat normal
// map, light, halo and specular lookups, dither masks, random rotations and one neutral default
// per texture dimension, bound to the device's built-in texture properties.
#include "Runtime/Graphics/Texture/Texture.h"

class Texture2D;
class Cubemap;

struct DefaultTexEnv
{
    TextureID textureID = 0;
    int32_t dimension = 0;
    int32_t expectedDimension = 6;
};

// Makes everything once (a second call does nothing); needs the device.
void CreateBuiltinTextures();
// Forgets the textures (they are destroyed with every other object) and the defaults.
void ResetBuiltinTextures();

Texture2D* GetBuiltinWhiteTexture();
Texture2D* GetBuiltinBlackTexture();
Texture2D* GetBuiltinAttenuationTexture();
Texture2D* GetBuiltinHaloTexture();
Cubemap* GetBuiltinBlackCube();
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();
TextureID GetDefaultTextureIDForDimension(int dimension);
const DefaultTexEnv& GetDefaultTexEnvForDimension(int dimension);
