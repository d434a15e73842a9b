/*
 * Keeps one string, made on first use; setting null stores empty text, and getting returns a copy.
 */
#include "Runtime/Core/Utilities/SystemCopyBuffer.h"

#include "Runtime/Core/Strings/String.h"

namespace
{
    core::string& CopyBuffer()
    {
        static core::string s_Buffer;
        return s_Buffer;
    }
}

core::string GetSystemCopyBuffer() { return CopyBuffer(); }
void SetSystemCopyBuffer(const char* text) { CopyBuffer() = text ? text : ""; }
