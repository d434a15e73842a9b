#pragma once
// The canvas's rectangle utilities (screen-point containment, pixel snapping of
// points and rectangles) and the two default user-interface materials.
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/Transform/RectTransformLayout.h"

class Camera;
class Canvas;
class Material;
class RectTransform;
class Transform;

namespace RectTransformUtility
{
// Whether the screen point falls inside the rectangle: through the camera's ray
// when there is a camera, else in x and y alone (a point on an edge is inside).
bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& point, Camera* camera);
// The point (in the element's space) moved onto the canvas's pixel grid.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
// The rectangle of the element with its edges on the canvas's pixel grid.
RectTransformRect PixelAdjustRect(RectTransform* rect, Canvas* canvas);
} // namespace RectTransformUtility

extern const char* const kDefaultUIMaterialName;
extern const char* const kETC1UIMaterialName;
// Made on first request from "UI/Default" and "UI/DefaultETC1", found through the
// shader-name map, else in the built-in resource file ("UI-Default.shader",
// "UI-DefaultETC1.shader"), else the default shader; kept for the run.
Material* GetDefaultCanvasMaterial();
Material* GetETC1SupportedCanvasMaterial();
