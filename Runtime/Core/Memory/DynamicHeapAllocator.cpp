/*
 * Emits the one instantiation that the header's extern template declaration relies on.
 */
#include "Runtime/Core/Memory/DynamicHeapAllocator.inl"

template class DynamicHeapAllocator<LowLevelAllocator>;
