#pragma once
// Which component classes require, exclude or may repeat one another. Each rule
// for a class also applies to every class derived from it.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

const dynamic_array<int32_t>& GetRequiredComponentClasses(int32_t classID);
const dynamic_array<int32_t>& GetConflictingComponentClasses(int32_t classID);
bool AllowsMultipleComponents(int32_t classID);
