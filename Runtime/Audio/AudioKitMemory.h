#pragma once
// The kit's memory callbacks: every block of the kit is the engine's, under the
// label the kit's memory type names, so the memory overview shows audio as its own.
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"

// The label of a kit memory type: only its low 16 bits count.
MemoryLabel AudioKitMemoryLabel(unsigned type);
// Hands the kit the callbacks before its first system is made; the kit's result.
int InstallAudioKitMemory();
// Kit blocks the engine holds under one of the kit's labels (0 for any other label).
int64_t AudioKitBlocksLive(MemoryLabel label);

// The callbacks themselves (the kit calls them from any of its threads).
void* AudioKitAllocate(unsigned size, unsigned type, const char* source);
void* AudioKitReallocate(void* pointer, unsigned size, unsigned type, const char* source);
void AudioKitFree(void* pointer, unsigned type, const char* source);
