#pragma once
// The process-wide text behind the immediate-mode GUI's copy and paste. It is
// not connected to any system pasteboard. Main thread only.
#include "Runtime/Core/Memory/MemoryLabels.h"

namespace core
{
template <MemoryLabel kLabel>
class basic_string;
using string = basic_string<kMemNewDelete>;
}

core::string GetSystemCopyBuffer();
void SetSystemCopyBuffer(const char* text);
