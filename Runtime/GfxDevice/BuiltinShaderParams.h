#pragma once
// The shader parameters the engine sets itself: their names, their index in
// each kind, the aliases older shaders use and the array parameters. The
// device keeps the current values in this index order.
#include <cstdint>

enum
{
    kBuiltinObjectMatrixCount = 6,
    kBuiltinVectorCount = 123,
    kBuiltinMatrixCount = 19,
    kBuiltinTextureCount = 25,
};

enum BuiltinObjectMatrix
{
    kObjMatrixMVP = 0,
    kObjMatrixMV,
    kObjMatrixObjectToWorld,
    kObjMatrixWorldToObject,
    kObjMatrixTransposeMV,
    kObjMatrixInvTransposeMV,
};

enum BuiltinVectorIndex
{
    kVecLightColor0 = 0,
    kVecLightPosition0 = 8,
    kVecSpotDirection0 = 16,
    kVecLightAtten0 = 24,
    kVecProjectionParams = 38,
    kVecTime = 70,
    kVecStereoEyeIndex = 122,
};

enum BuiltinMatrixIndex
{
    kMatProjection = 0,
    kMatView = 1,
    kMatInvView = 2,
    kMatViewProj = 3,
    kMatWorldToShadow = 6,
};

// Builds the tables once; later calls do nothing.
void InitBuiltinShaderParamNames();
void CleanupBuiltinShaderParamNames();

bool FindBuiltinObjectMatrix(const char* name, int& index);
bool FindBuiltinVector(const char* name, int& index);
bool FindBuiltinMatrix(const char* name, int& index);
bool FindBuiltinTexture(const char* name, int& index);
uint16_t GetBuiltinVectorArraySize(int index);
uint16_t GetBuiltinMatrixArraySize(int index);

const char* GetBuiltinObjectMatrixName(int index);
const char* GetBuiltinVectorName(int index);
const char* GetBuiltinMatrixName(int index);
const char* GetBuiltinTextureName(int index);
