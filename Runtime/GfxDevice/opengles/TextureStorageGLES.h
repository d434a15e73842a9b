#pragma once
// Storage of GL texture objects: how many mip levels a chain gets for its
// format row, defining that storage (immutable where the row asks for it),
// and the format an engine texture format is uploaded as on this device.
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
// The engine texture format the data of format is uploaded as: unsupported compressed formats are
// decompressed and some uncompressed ones converted.
int UploadFallbackFormat(int format, const GfxDeviceCaps& caps, int contextLevel);

// A sampler object with the filter and wrap mode (engine values) and, above 0, the anisotropy.
uint32_t CreateSamplerGLES(const GLInterfaceGLES& gl, int filter, int wrap, int anisotropy);
// Ignores 0 and -1; the name becomes -1.
void DeleteSamplerGLES(const GLInterfaceGLES& gl, uint32_t& name);
