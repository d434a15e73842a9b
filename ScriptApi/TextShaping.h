#pragma once
// Right-to-left display shaping as script code sees it: Arabic letters in their
// joining forms, each line in drawing order, brackets left as they are. Game code
// takes it from here, never from the platform's headers.
#include "Platform/TextShaping/ArabicShaper.h"

namespace OrvanEngine
{
using textshaping::ShapeArabicForDisplay;
} // namespace OrvanEngine
