// The builder's inspection dumps: nothing else in the program calls them.
#include <functional>

#include "Game/Base/Errors.h"
#include "Game/Visuals/Lod/FloatUtil.h"
#include "Game/Visuals/Lod/LodMeshBuilder.h"
#include "Game/Visuals/Lod/VectorUtil.h"

namespace Game
{
using OrvanEngine::Color32;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

namespace
{
constexpr const char* kDumpCountOpen = " (";
constexpr const char* kDumpCountClose = " entries)\n";
constexpr const char* kDumpNumberMark = ": ";
constexpr const char* kDumpSeparator = "\n";
constexpr const char* kDumpTriangleSeparator = " ";

// Shared by the dumps below: a header with the count, then one numbered line per entry. The title
// "Ints" with the values 7 and 9 gives "Ints (2 entries)", "0: 7" and "1: 9". The logged text also
// gets the time at its end, while the returned text does not.
std::string DumpText(const std::string& title, size_t count, const std::function<std::string(size_t)>& value)
{
    std::string text = title + kDumpCountOpen + std::to_string(count) + kDumpCountClose;
    for (size_t i = 0; i < count; ++i)
        text += std::to_string(i) + kDumpNumberMark + value(i) + kDumpSeparator;
    LodMeshBuilder::LogWithTime(text);
    return text;
}

// Raises for a null array before a header is built or anything is logged. The result is a plain
// reference that does not keep the array alive, so the caller's own Ref has to outlive its use.
template <class T>
const OrvanEngine::Array<T>& DumpArray(const LodMeshBuilder::ArrayRef<T>& array)
{
    if (array.IsNullReference() || array == nullptr)
        ThrowNullReference();
    return *array;
}

// Takes the index source as a callable, so vectors and script arrays share the same layout. The
// indices 0 1 2 2 1 3 give the lines "0: 0 1 2" and "1: 2 1 3".
template <class Get>
std::string DumpTriangleText(const std::string& title, size_t indexCount, Get index)
{
    // Whole division drops an incomplete last triangle: 7 indices give 2 lines, and the callable
    // is never asked for an index past the end.
    return DumpText(title, indexCount / 3, [&](size_t t) {
        return std::to_string(index(t * 3)) + kDumpTriangleSeparator + std::to_string(index(t * 3 + 1)) + kDumpTriangleSeparator +
               std::to_string(index(t * 3 + 2));
    });
}
} // namespace

std::string LodMeshBuilder::DumpIndexedVectors(const std::string& title, const ArrayRef<int32_t>& indices, const ArrayRef<Vector3>& points,
                                               int32_t decimals)
{
    const auto& in = DumpArray(indices);
    const auto& pts = DumpArray(points);
    return DumpText(title, size_t(in.Length()), [&](size_t i) { return Vector3Util::ToString(pts[in[int32_t(i)]], decimals); });
}

// The list is read through a reference while the text is built, before the call returns, so it is
// not copied.
std::string LodMeshBuilder::DumpVectors(const std::string& title, const std::vector<Vector3>& list, int32_t decimals)
{
    return DumpText(title, list.size(), [&](size_t i) { return Vector3Util::ToString(list[i], decimals); });
}

std::string LodMeshBuilder::DumpVectors(const std::string& title, const ArrayRef<Vector3>& array, int32_t decimals)
{
    const auto& a = DumpArray(array);
    return DumpText(title, size_t(a.Length()), [&](size_t i) { return Vector3Util::ToString(a[int32_t(i)], decimals); });
}

// Same layout as the three-component overloads, with Vector2Util formatting the values.
std::string LodMeshBuilder::DumpVectors(const std::string& title, const ArrayRef<Vector2>& array, int32_t decimals)
{
    const auto& a = DumpArray(array);
    return DumpText(title, size_t(a.Length()), [&](size_t i) { return Vector2Util::ToString(a[int32_t(i)], decimals); });
}

// The header counts triangles, not indices: a list of 12 indices is announced as 4 entries.
std::string LodMeshBuilder::DumpTriangles(const std::string& title, const std::vector<int32_t>& list)
{
    return DumpTriangleText(title, list.size(), [&](size_t i) { return list[i]; });
}

std::string LodMeshBuilder::DumpTriangles(const std::string& title, const ArrayRef<int32_t>& array)
{
    const auto& a = DumpArray(array);
    return DumpTriangleText(title, size_t(a.Length()), [&](size_t i) { return a[int32_t(i)]; });
}

std::string LodMeshBuilder::DumpColors(const std::string& title, const std::vector<Color32>& list)
{
    return DumpText(title, list.size(), [&](size_t i) { return list[i].ToString(); });
}

std::string LodMeshBuilder::DumpColors(const std::string& title, const ArrayRef<Color32>& array)
{
    const auto& a = DumpArray(array);
    return DumpText(title, size_t(a.Length()), [&](size_t i) { return a[int32_t(i)].ToString(); });
}

std::string LodMeshBuilder::DumpInts(const std::string& title, const std::vector<int32_t>& list)
{
    return DumpText(title, list.size(), [&](size_t i) { return std::to_string(list[i]); });
}

// One line for each inner list, and the header counts the lists, not their values. The lists {1,
// 2} and {} give "0: 1 2" and "1: " with nothing after the mark, so empty lists stay visible and
// the numbering has no gaps.
std::string LodMeshBuilder::DumpIntLists(const std::string& title, const std::vector<std::vector<int32_t>>& lists)
{
    return DumpText(title, lists.size(), [&](size_t i) {
        std::string inner;
        // The separator goes in front of each value but the first, so no line ends in a stray
        // blank.
        for (size_t k = 0; k < lists[i].size(); ++k)
            inner += (k ? kDumpTriangleSeparator : "") + std::to_string(lists[i][k]);
        return inner;
    });
}

std::string LodMeshBuilder::DumpInts(const std::string& title, const ArrayRef<int32_t>& array)
{
    const auto& a = DumpArray(array);
    return DumpText(title, size_t(a.Length()), [&](size_t i) { return std::to_string(a[int32_t(i)]); });
}

std::string LodMeshBuilder::DumpFloats(const std::string& title, const ArrayRef<float>& array)
{
    const auto& a = DumpArray(array);
    return DumpText(title, size_t(a.Length()), [&](size_t i) { return FloatUtil::ToText(a[int32_t(i)]); });
}

std::string LodMeshBuilder::DumpBools(const std::string& title, const ArrayRef<bool>& array)
{
    const auto& a = DumpArray(array);
    return DumpText(title, size_t(a.Length()), [&](size_t i) { return std::string(a[int32_t(i)] ? "True" : "False"); });
}

// Unlike the dumps above, this only returns its text and logs nothing. It prints the first six
// values as three bracketed pairs, (0, 1), (2, 3) and (4, 5), one pair on a line, and ignores
// further values.
std::string LodMeshBuilder::FormatPairs(const std::string& title, const std::vector<float>& values)
{
    // Checked up front because the vector access in the loop does no range check of its own.
    if (values.size() < 6)
        ThrowIndexOutOfRange();
    std::string text = title;
    for (size_t i = 0; i < 6; i += 2)
        text += "\n[" + FloatUtil::ToFixedText(values[i], 1) + ", " + FloatUtil::ToFixedText(values[i + 1], 1) + "]";
    return text;
}
} // namespace Game
