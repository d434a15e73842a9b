#pragma once
// Limits a text to its first n characters by keeping the first n character
// quads of its vertex list. Setting the count it already holds does nothing; a
// new count reports that the text's vertices must be rebuilt. Until a count is
// set every character shows. One thread (the UI's).
#include <cstddef>
#include <cstdint>

namespace texteffects
{
class VisibleCharacterLimit
{
public:
    static constexpr int32_t kUnlimited = -1;

    // True when the count changed: the caller marks the text's vertices dirty.
    // A negative count shows nothing but the unlimited value itself.
    bool SetVisibleCount(int32_t count);
    int32_t VisibleCount() const { return m_Count; }
    // Of a list of `vertexCount` vertices, `perCharacter` to a character quad
    // (4 as indexed quads, 6 as a triangle stream), how many stay.
    size_t KeptVertexCount(size_t vertexCount, int32_t perCharacter) const;

private:
    int32_t m_Count = kUnlimited;
};
} // namespace texteffects
