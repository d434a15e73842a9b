#pragma once
// Records of user-interface geometry and text layout, copied to and from the engine as bytes.
#include <cstddef>
#include <cstdint>

#include "ScriptApi/Color.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

namespace OrvanEngine
{
struct UIVertex
{
    Vector3 position;
    Vector3 normal;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector4 tangent;

    static const Color32 s_DefaultColor;
    static const Vector4 s_DefaultTangent;
    static const UIVertex simpleVert;
};
inline constexpr Color32 UIVertex::s_DefaultColor{255, 255, 255, 255};
inline constexpr Vector4 UIVertex::s_DefaultTangent{1.0f, 0.0f, 0.0f, -1.0f};
inline constexpr UIVertex UIVertex::simpleVert{Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), UIVertex::s_DefaultColor,
                                               Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), UIVertex::s_DefaultTangent};
static_assert(sizeof(UIVertex) == 60);
static_assert(offsetof(UIVertex, normal) == 12 && offsetof(UIVertex, color) == 24 && offsetof(UIVertex, uv0) == 28 &&
              offsetof(UIVertex, uv1) == 36 && offsetof(UIVertex, tangent) == 44);

// One generated character: the cursor position before it and its advance.
struct UICharInfo
{
    Vector2 cursorPos;
    float charWidth;
};
static_assert(sizeof(UICharInfo) == 12 && offsetof(UICharInfo, charWidth) == 8);

// One generated line: its first character, its height and its top edge.
struct UILineInfo
{
    int32_t startCharIdx;
    int32_t height;
    float topY;
};
static_assert(sizeof(UILineInfo) == 12 && offsetof(UILineInfo, topY) == 8);
}
