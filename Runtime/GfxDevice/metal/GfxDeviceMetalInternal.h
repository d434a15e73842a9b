#pragma once
// Helpers the files of the Metal back end share.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "Platform/Metal/Metal.h"

namespace metalinternal
{
inline std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Fmt(const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

// Render surface records are plain memory: their texture references are counted by hand.
inline void SetTexture(mtl::Texture*& slot, mtl::Texture* texture)
{
    if (texture)
        texture->Retain();
    if (slot)
        slot->Release();
    slot = texture;
}
}
