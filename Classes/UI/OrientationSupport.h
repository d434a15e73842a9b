#pragma once
// Interface-orientation arithmetic: 1 portrait, 2 upside down, 3 landscape
// right, 4 landscape left (0: none yet).
#include "Platform/Foundation/Geometry.h"

namespace pal { class ViewController; }

int ClampOrientation(int orientation);
int ContentOrientationOf(const pal::ViewController* controller);
pal::AffineTransform TransformForOrientation(int orientation);
pal::AffineTransform TransformBetweenOrientations(int from, int to);
int OrientationAfterTransform(int orientation, const pal::AffineTransform& transform);
