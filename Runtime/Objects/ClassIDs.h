#pragma once
// Class identifiers of every engine class, from ClassList.inc.
#include <cstdint>

enum ClassIDType : int32_t
{
#define ORVAN_CLASS(id, name, base, abstract) kClassID_##name = id,
#include "Runtime/Objects/ClassList.inc"
#undef ORVAN_CLASS
    kClassIDUndefined = -1,
};

// Identifiers run from 0 to 326; the header word keeps 11 bits of them.
enum { kClassIDCount = 327 };
static_assert(kClassIDCount <= 2048, "class identifiers must fit the 11 header bits");

#define ClassID(name) kClassID_##name
