#include "ScriptApi/GUIAutoLayout.h"

namespace OrvanEngine
{
void GUILayoutUtility::SelectCache(int32_t, bool) {}
void GUILayoutUtility::Begin(int32_t) {}
void GUILayoutUtility::BeginWindow(int32_t, const Ref<GUIStyle>&, bool, float, float) {}
void GUILayoutUtility::Layout() {}
} // namespace OrvanEngine
