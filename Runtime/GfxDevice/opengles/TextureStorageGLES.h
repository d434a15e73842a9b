#pragma once
// Storage of GL texture objects: how many mip levels a chain gets for its
// format row, defining that storage (immutable where the row asks for it),
// and the format an engine texture format is uploaded as on this device.
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GLInterfaceGLES;
class GLStateCacheGLES;
struct GfxDeviceCaps;

// Compressed rows whose blocks make small levels pointless stop the chain early.
int AllocatedMipCount(const GLInterfaceGLES& gl, int row, TextureDimension dimension, int requested);
// Defines the storage of texture name for the row; the active unit keeps what it held. The result is
// the number of levels allocated (AllocatedMipCount), also for a texture whose storage was immutable already.
int AllocateTextureStorage(GLInterfaceGLES& gl, GLStateCacheGLES& state, uint32_t name, TextureDimension dimension, int row, int mipCount, int width,
                           int height, int depth);
// Whether the row's storage is defined once, for its whole chain, and then only updated.
bool UsesImmutableStorage(const GLInterfaceGLES& gl, int row, TextureDimension dimension);
// One whole level of a face (cube) or slice (array; depth 1) or of the whole texture; the active unit
// keeps what it held. Levels of immutable storage are updated in place.
void UploadTextureImage(GLInterfaceGLES& gl, GLStateCacheGLES& state, uint32_t name, TextureDimension dimension, int faceOrSlice, int row, int level,
                        int width, int height, int depth, size_t dataSize, const void* data);
// A region of one level (z and depth: slices of arrays and volumes), in the row's format.
void UploadTextureSubImage(GLInterfaceGLES& gl, GLStateCacheGLES& state, uint32_t name, TextureDimension dimension, int row, int level, int x, int y,
                           int z, int width, int height, int depth, size_t dataSize, const void* data);
// Sampling state of the texture bound on the active unit. compareMode: 0 depth comparison (less or
// equal), 1 raw depth, anything else leaves the comparison as it is. srgbDecode: 0 decode, 1 skip.
void SetTextureSamplingParameters(const GLInterfaceGLES& gl, TextureDimension dimension, int filter, int wrap, int anisotropy, bool hasMips,
                                  int compareMode, float mipBias, int srgbDecode);
// The four channel sources of the swizzle row, on the texture bound on the active unit.
void SetTextureSwizzle(const GLInterfaceGLES& gl, TextureDimension dimension, int swizzleRow);

// The engine texture format the data of format is uploaded as: unsupported compressed formats are
// decompressed and some uncompressed ones converted.
int UploadFallbackFormat(int format, const GfxDeviceCaps& caps, int contextLevel);

// A sampler object with the filter and wrap mode (engine values) and, above 0, the anisotropy.
uint32_t CreateSamplerGLES(const GLInterfaceGLES& gl, int filter, int wrap, int anisotropy);
// Ignores 0 and -1; the name becomes -1.
void DeleteSamplerGLES(const GLInterfaceGLES& gl, uint32_t& name);
