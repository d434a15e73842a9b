/*
 * Instantiates the allocator template once, matching the header's extern declaration.
 */
#include "Runtime/Core/Memory/OrvanDefaultAllocator.inl"

template class OrvanDefaultAllocator<LowLevelAllocator>;
