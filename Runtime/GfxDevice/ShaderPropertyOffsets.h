#pragma once
// Where a sheet keeps the value of a float or vector property: the byte offset in its value
// buffer (the descriptor's low 20 bits), or -1 when its run of that kind has no such name.
#include <cstdint>

struct ShaderPropertySheetArrays;

int32_t FindFloatOffset(const ShaderPropertySheetArrays& sheet, int32_t nameID);
int32_t FindVectorOffset(const ShaderPropertySheetArrays& sheet, int32_t nameID);
