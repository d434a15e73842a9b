#pragma once
// Small pieces of the script API: the driven-properties tracker the UI library calls (nothing
// at run time).
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/OrvanWebRequest.h"
#include "ScriptApi/RectTransform.h"

namespace OrvanEngine
{
enum class DrivenTransformProperties : int32_t
{
    None = 0,
};

struct DrivenRectTransformTracker
{
    void Add(const Ref<Object>& driver, const Ref<RectTransform>& rectTransform, DrivenTransformProperties drivenProperties);
    void Clear();
};

}
