// Text forms of the value types: each component goes into the argument array and the type's
// format text is filled by the API's formatting routine.
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/EngineString.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

namespace OrvanEngine
{
namespace
{
// The format text with "{n}" items given the number format, e.g. "({0:F1}, {1:F1})" for "F1".
std::string WithFormat(std::string_view pattern, std::string_view format)
{
    // Each '#' marks where a number format may go. With "F1", "{0#}" becomes "{0:F1}"; with an
    // empty format it becomes "{0}", without a stray colon.
    std::string out;
    for (char c : pattern)
    {
        if (c == '#')
        {
            if (!format.empty())
            {
                out += ':';
                out += format;
            }
            // The marker itself is dropped in both cases, so a pattern cannot contain '#' as
            // literal text.
            continue;
        }
        out += c;
    }
    return out;
}

// The values fill items {0} to {3} in argument order, so callers must list them in the order their
// pattern names them.
std::string FourFloats(std::string_view pattern, std::string_view format, float a, float b, float c, float d)
{
    return EngineString::Format(WithFormat(pattern, format), {a, b, c, d});
}
}

// One decimal by default, so close but different vectors can print alike; pass a longer format to
// tell them apart.
std::string Vector2::ToString() const { return ToString("F1"); }
std::string Vector2::ToString(std::string_view format) const { return EngineString::Format(WithFormat("({0#}, {1#})", format), {x, y}); }

std::string Vector3::ToString() const { return ToString("F1"); }
std::string Vector3::ToString(std::string_view format) const
{
    return EngineString::Format(WithFormat("({0#}, {1#}, {2#})", format), {x, y, z});
}

// Shared by Vector4 and Quaternion.
static constexpr std::string_view kFourComponents = "({0#}, {1#}, {2#}, {3#})";

std::string Vector4::ToString() const { return ToString("F1"); }
std::string Vector4::ToString(std::string_view format) const { return FourFloats(kFourComponents, format, x, y, z, w); }

std::string Quaternion::ToString() const { return ToString("F1"); }
std::string Quaternion::ToString(std::string_view format) const { return FourFloats(kFourComponents, format, x, y, z, w); }

std::string Color::ToString() const { return ToString("F3"); }
std::string Color::ToString(std::string_view format) const
{
    return FourFloats("Color({0#}, {1#}, {2#}, {3#})", format, r, g, b, a);
}

// The channels are whole numbers, so the default text uses plain items and needs no marker pass.
std::string Color32::ToString() const { return EngineString::Format("Color32({0}, {1}, {2}, {3})", {r, g, b, a}); }
std::string Color32::ToString(std::string_view format) const
{
    return EngineString::Format(WithFormat("Color32({0#}, {1#}, {2#}, {3#})", format), {r, g, b, a});
}

std::string Rect::ToString() const { return ToString("F2"); }
std::string Rect::ToString(std::string_view format) const
{
    return FourFloats("(x {0#}, y {1#}, width {2#}, height {3#})", format, x, y, width, height);
}

std::string Bounds::ToString() const
{
    // The vectors are turned into text first and put in as finished strings, so the pattern has no
    // '#'. The decimals come from Vector3's own default, "F1".
    return EngineString::Format("(center {0}, extents {1})", {center.ToString(), extents.ToString()});
}
std::string Bounds::ToString(std::string_view format) const
{
    // The caller's format goes to both vectors, not to this pattern, whose items are already text.
    return EngineString::Format("(center {0}, extents {1})", {center.ToString(format), extents.ToString(format)});
}

std::string Ray::ToString() const
{
    return EngineString::Format("(origin {0}, direction {1})", {origin.ToString(), direction.ToString()});
}
std::string Ray::ToString(std::string_view format) const
{
    return EngineString::Format("(origin {0}, direction {1})", {origin.ToString(format), direction.ToString(format)});
}

// Five decimals, more than the other types here use.
std::string Matrix4x4::ToString() const { return ToString("F5"); }
std::string Matrix4x4::ToString(std::string_view format) const
{
    // Listed line by line: e00 to e03 fill the first printed line and e10, as item 4, starts the
    // second. Reordering this array would transpose or scramble the text without any error.
    const FormatArg rows[16] = {e00, e01, e02, e03, e10, e11, e12, e13, e20, e21, e22, e23, e30, e31, e32, e33};
    // Tabs separate the columns and a newline ends each of the four lines, the last one included,
    // so text appended afterwards starts on a fresh line.
    return EngineString::Format(WithFormat("{0#}\t{1#}\t{2#}\t{3#}\n{4#}\t{5#}\t{6#}\t{7#}\n"
                                           "{8#}\t{9#}\t{10#}\t{11#}\n{12#}\t{13#}\t{14#}\t{15#}\n",
                                           format),
                                rows);
}
}
