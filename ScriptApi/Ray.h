#pragma once
// A ray of the script API: an origin and a direction normalised by the constructor (a zero
// direction stays zero).
#include <cstddef>
#include <string>
#include <string_view>

#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
struct Ray
{
    Vector3 origin;
    Vector3 direction;

    Ray() = default;
    Ray(Vector3 inOrigin, Vector3 inDirection) : origin(inOrigin), direction(inDirection.get_normalized()) {}

    Vector3 get_origin() const { return origin; }
    Vector3 get_direction() const { return direction; }
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }

    std::string ToString() const;
    std::string ToString(std::string_view format) const;
};

static_assert(sizeof(Ray) == 24 && offsetof(Ray, direction) == 12);
}
