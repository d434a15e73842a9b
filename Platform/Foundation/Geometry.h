/*
 * Plain value types for view geometry, with a 2D affine transform that can be composed and
 * inverted. A default transform is the identity. Composition reads left to right: the receiver
 * applies first, then the argument.
 */
#pragma once
// Points, sizes, rectangles and affine transforms of the view layer (points, top-left origin).
#include <cmath>

namespace pal
{
    struct Point
    {
        double x = 0, y = 0;
    };

    struct Size
    {
        double width = 0, height = 0;
        bool operator==(const Size& o) const { return width == o.width && height == o.height; }
        bool operator!=(const Size& o) const { return !(*this == o); }
    };

    struct Rect
    {
        Point origin;
        Size size;
        bool Contains(Point p) const
        {
            // The right and bottom edges are outside, so adjoining rectangles share no point: from
            // origin 0 with width 10, x = 0 is in and x = 10 is out.
            return p.x >= origin.x && p.y >= origin.y && p.x < origin.x + size.width && p.y < origin.y + size.height;
        }
    };

    // Row-vector affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
    struct AffineTransform
    {
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

        static AffineTransform Identity() { return {}; }
        // Radians; with y pointing down, a positive angle turns clockwise, a quarter turn taking
        // (1, 0) to (0, 1).
        static AffineTransform Rotation(double angle)
        {
            AffineTransform t;
            t.a = std::cos(angle);
            t.b = std::sin(angle);
            t.c = -t.b;
            t.d = t.a;
            return t;
        }
        // this followed by o
        AffineTransform Concat(const AffineTransform& o) const
        {
            AffineTransform r;
            r.a = a * o.a + b * o.c;
            r.b = a * o.b + b * o.d;
            r.c = c * o.a + d * o.c;
            r.d = c * o.b + d * o.d;
            r.tx = tx * o.a + ty * o.c + o.tx;
            r.ty = tx * o.b + ty * o.d + o.ty;
            return r;
        }
        AffineTransform Inverted() const
        {
            double det = a * d - b * c;
            // A scale of 0, for one, has no inverse; the transform comes back unchanged.
            if (det == 0)
                return *this;
            AffineTransform r;
            r.a = d / det;
            r.b = -b / det;
            r.c = -c / det;
            r.d = a / det;
            // Needs the inverted r.a to r.d set above: scale 2 with tx 10 gives r.a 0.5 and r.tx
            // -5.
            r.tx = -(tx * r.a + ty * r.c);
            r.ty = -(tx * r.b + ty * r.d);
            return r;
        }
        bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    };
}
