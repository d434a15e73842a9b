#include "Runtime/GfxDevice/ShaderPropertyOffsets.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"

namespace
{
// A plain scan of one run: sheets hold few properties of each kind. The first match wins.
int32_t FindInRun(const ShaderPropertySheetArrays& sheet, int kind, int32_t nameID)
{
    const int32_t begin = sheet.bounds[kind];
    int32_t end = sheet.bounds[kind + 1];
    // Never past the arrays, whatever the bounds say.
    const int32_t count = static_cast<int32_t>(sheet.names.size() < sheet.descriptors.size() ? sheet.names.size() : sheet.descriptors.size());
    if (end > count)
        end = count;
    if (begin < 0 || begin >= end)
        return -1;
    for (int32_t i = begin; i < end; ++i)
    {
        if (sheet.names[static_cast<size_t>(i)] == nameID)
            return static_cast<int32_t>(sheet.descriptors[static_cast<size_t>(i)] & 0xFFFFFu);
    }
    return -1;
}
}

int32_t FindFloatOffset(const ShaderPropertySheetArrays& sheet, int32_t nameID) { return FindInRun(sheet, 0, nameID); }

int32_t FindVectorOffset(const ShaderPropertySheetArrays& sheet, int32_t nameID) { return FindInRun(sheet, 1, nameID); }
