/*
 * Converts between orientation numbers and rotation transforms in both directions.
 * TransformBetweenOrientations undoes one orientation's rotation and applies the other's, and
 * OrientationAfterTransform reads the angle back to find the resulting orientation.
 */
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Shell/View.h"

#include <cmath>
#include <cstdio>

int ClampOrientation(int o) { return o >= 0 && o <= 4 ? o : 1; }

int ContentOrientationOf(const pal::ViewController* c) { return c ? ClampOrientation(c->InterfaceOrientation()) : 1; }

pal::AffineTransform TransformForOrientation(int o)
{
    switch (o)
    {
        case 2: return pal::AffineTransform::Rotation(M_PI);
        case 3: return pal::AffineTransform::Rotation(M_PI / 2);
        case 4: return pal::AffineTransform::Rotation(-M_PI / 2);
        default: return pal::AffineTransform::Identity();
    }
}

pal::AffineTransform TransformBetweenOrientations(int from, int to)
{
    return TransformForOrientation(from).Inverted().Concat(TransformForOrientation(to));
}

int OrientationAfterTransform(int o, const pal::AffineTransform& t)
{
    float angle = std::atan2(static_cast<float>(t.b), static_cast<float>(t.a));
    // Rounding to whole degrees absorbs floating-point error, so the exact comparisons below work.
    int rot = static_cast<int>(std::lround(static_cast<double>(angle) * 57.29577951308232));
    if (rot == 0)
        return o;
    if (!(rot == 90 || rot == -90 || rot == 180 || rot == -180))
        pal::RaiseAssertion("Classes/UI/OrientationSupport", __LINE__, "rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180");
    if (o < 1 || o > 4)
    {
        std::printf("rotation unhandled: %d\n", rot);
        return o;
    }
    static const int k180[] = {0, 2, 1, 4, 3};
    static const int k90[] = {0, 3, 4, 2, 1};
    // Indexed by the current orientation, with slot 0 as filler. From 1, a turn of 90 gives 3 and
    // -90 gives 4, matching TransformForOrientation.
    static const int kMinus90[] = {0, 4, 3, 1, 2};
    if (rot == 180 || rot == -180)
        return k180[o];
    return rot == 90 ? k90[o] : kMinus90[o];
}
