/*
 * Sixteen floats reached by name, by flat index, by row and column, or as whole columns and rows.
 * The row and column forms all go through the two flat-index accessors, whose switches hold the
 * range check. Transforms treat vectors as columns, so in a product the right operand acts first.
 * Equality comes in two forms, the operators through Vector4::IsEqual and Equals through
 * Vector4::Equals.
 */
#pragma once
// 4x4 float matrix of the script API, stored column by column: element (row r, column c) is
// the float at index r + 4c, so the translation sits at indices 12, 13 and 14. Products and
// point transforms run here; the inverse and TRS are carried out by the engine.
#include <cstddef>
#include <string>
#include <string_view>

#include "ScriptApi/Quaternion.h"
#include "ScriptApi/ValueSupport.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

namespace OrvanEngine
{
struct Matrix4x4
{
    // Declaration order is both the memory order and the order of brace initialisers. The digits
    // are row, then column: e12 is row 1, column 2, at index 1 + 4 * 2 = 9 and byte 36. There are
    // no default values, so a matrix declared without braces is indeterminate.
    float e00, e10, e20, e30;
    float e01, e11, e21, e31;
    float e02, e12, e22, e32;
    float e03, e13, e23, e33;

    // Only the combined index is checked, so keep row within 0 to 3: row 5, column 0 becomes index
    // 5 and reads e11.
    float get_Item(int row, int column) const { return get_Item(row + column * 4); }
    void set_Item(int row, int column, float value) { set_Item(row + column * 4, value); }
    float get_Item(int index) const
    {
        switch (index)
        {
            case 0: return e00;
            case 1: return e10;
            case 2: return e20;
            case 3: return e30;
            case 4: return e01;
            case 5: return e11;
            case 6: return e21;
            case 7: return e31;
            case 8: return e02;
            case 9: return e12;
            case 10: return e22;
            case 11: return e32;
            case 12: return e03;
            case 13: return e13;
            case 14: return e23;
            case 15: return e33;
            // No return follows the switch, so this relies on the raise not coming back.
            default: value_detail::RaiseIndexOutOfRange("Matrix4x4 index must be 0 to 15");
        }
    }
    void set_Item(int index, float value)
    {
        switch (index)
        {
            case 0: e00 = value; break;
            case 1: e10 = value; break;
            case 2: e20 = value; break;
            case 3: e30 = value; break;
            case 4: e01 = value; break;
            case 5: e11 = value; break;
            case 6: e21 = value; break;
            case 7: e31 = value; break;
            case 8: e02 = value; break;
            case 9: e12 = value; break;
            case 10: e22 = value; break;
            case 11: e32 = value; break;
            case 12: e03 = value; break;
            case 13: e13 = value; break;
            case 14: e23 = value; break;
            case 15: e33 = value; break;
            default: value_detail::RaiseIndexOutOfRange("Matrix4x4 index must be 0 to 15");
        }
    }

    // Through the index form: a column or row outside 0 to 3 fails at its first element.
    Vector4 GetColumn(int i) const { return Vector4(get_Item(4 * i), get_Item(4 * i + 1), get_Item(4 * i + 2), get_Item(4 * i + 3)); }
    void SetColumn(int i, Vector4 column)
    {
        // A column is four adjacent floats: column 2 is indices 8 to 11.
        set_Item(4 * i, column.x);
        set_Item(4 * i + 1, column.y);
        set_Item(4 * i + 2, column.z);
        set_Item(4 * i + 3, column.w);
    }
    void SetRow(int i, Vector4 row)
    {
        // Elements of one row lie four floats apart: row 1 is indices 1, 5, 9 and 13.
        set_Item(i, row.x);
        set_Item(i + 4, row.y);
        set_Item(i + 8, row.z);
        set_Item(i + 12, row.w);
    }

    static constexpr Matrix4x4 get_identity()
    {
        return Matrix4x4{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    }
    static constexpr Matrix4x4 Scale(Vector3 v)
    {
        // The factors land on the diagonal at indices 0, 5 and 10; the closing 1 leaves w
        // unchanged.
        return Matrix4x4{v.x, 0.0f, 0.0f, 0.0f, 0.0f, v.y, 0.0f, 0.0f, 0.0f, 0.0f, v.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    }

    // Engine side.
    static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s);
    static Matrix4x4 Inverse(const Matrix4x4& m);
    // Overwrites all sixteen elements, so nothing of the earlier matrix remains.
    void SetTRS(Vector3 pos, Quaternion q, Vector3 s) { *this = TRS(pos, q, s); }
    Matrix4x4 get_inverse() const { return Inverse(*this); }

    // Projective: the three products first, the translation last, then one reciprocal of w.
    Vector3 MultiplyPoint(Vector3 v) const
    {
        const float px = e00 * v.x + e01 * v.y + e02 * v.z + e03;
        const float py = e10 * v.x + e11 * v.y + e12 * v.z + e13;
        const float pz = e20 * v.x + e21 * v.y + e22 * v.z + e23;
        const float pw = e30 * v.x + e31 * v.y + e32 * v.z + e33;
        // With a bottom row of 0, 0, 0, 1 the divisor is 1 and the result matches
        // MultiplyPoint3x4. A pw of 0 is not caught and yields infinities or NaN.
        const float r = 1.0f / pw;
        return Vector3(px * r, py * r, pz * r);
    }
    Vector3 MultiplyPoint3x4(Vector3 v) const
    {
        // Leaves out the bottom row and the division, so it agrees with MultiplyPoint only for
        // matrices without projection.
        return Vector3(e00 * v.x + e01 * v.y + e02 * v.z + e03, e10 * v.x + e11 * v.y + e12 * v.z + e13,
                       e20 * v.x + e21 * v.y + e22 * v.z + e23);
    }
    Vector3 MultiplyVector(Vector3 v) const
    {
        // Leaves out the fourth column, so a translation does not affect directions; scale still
        // does, and the length is not normalised.
        return Vector3(e00 * v.x + e01 * v.y + e02 * v.z, e10 * v.x + e11 * v.y + e12 * v.z, e20 * v.x + e21 * v.y + e22 * v.z);
    }

    static Matrix4x4 Multiply(const Matrix4x4& l, const Matrix4x4& r)
    {
        // Starts indeterminate, and the lines below assign all sixteen elements. Being a separate
        // local, it lets a = a * b read both operands intact.
        Matrix4x4 m;
        // Each element is a row of l times a column of r, so order matters: with l moving x by 5
        // and r scaling by 2, the point (1, 0, 0) goes to 7 in x; swapped, it goes to 12.
        m.e00 = l.e00 * r.e00 + l.e01 * r.e10 + l.e02 * r.e20 + l.e03 * r.e30;
        m.e10 = l.e10 * r.e00 + l.e11 * r.e10 + l.e12 * r.e20 + l.e13 * r.e30;
        m.e20 = l.e20 * r.e00 + l.e21 * r.e10 + l.e22 * r.e20 + l.e23 * r.e30;
        m.e30 = l.e30 * r.e00 + l.e31 * r.e10 + l.e32 * r.e20 + l.e33 * r.e30;
        m.e01 = l.e00 * r.e01 + l.e01 * r.e11 + l.e02 * r.e21 + l.e03 * r.e31;
        m.e11 = l.e10 * r.e01 + l.e11 * r.e11 + l.e12 * r.e21 + l.e13 * r.e31;
        m.e21 = l.e20 * r.e01 + l.e21 * r.e11 + l.e22 * r.e21 + l.e23 * r.e31;
        m.e31 = l.e30 * r.e01 + l.e31 * r.e11 + l.e32 * r.e21 + l.e33 * r.e31;
        m.e02 = l.e00 * r.e02 + l.e01 * r.e12 + l.e02 * r.e22 + l.e03 * r.e32;
        m.e12 = l.e10 * r.e02 + l.e11 * r.e12 + l.e12 * r.e22 + l.e13 * r.e32;
        m.e22 = l.e20 * r.e02 + l.e21 * r.e12 + l.e22 * r.e22 + l.e23 * r.e32;
        m.e32 = l.e30 * r.e02 + l.e31 * r.e12 + l.e32 * r.e22 + l.e33 * r.e32;
        m.e03 = l.e00 * r.e03 + l.e01 * r.e13 + l.e02 * r.e23 + l.e03 * r.e33;
        m.e13 = l.e10 * r.e03 + l.e11 * r.e13 + l.e12 * r.e23 + l.e13 * r.e33;
        m.e23 = l.e20 * r.e03 + l.e21 * r.e13 + l.e22 * r.e23 + l.e23 * r.e33;
        m.e33 = l.e30 * r.e03 + l.e31 * r.e13 + l.e32 * r.e23 + l.e33 * r.e33;
        return m;
    }

    // Column by column, stopping at the first column that differs.
    static bool IsEqual(const Matrix4x4& lhs, const Matrix4x4& rhs)
    {
        for (int k = 0; k < 4; ++k)
            if (!Vector4::IsEqual(lhs.GetColumn(k), rhs.GetColumn(k)))
                return false;
        return true;
    }
    static bool IsNotEqual(const Matrix4x4& lhs, const Matrix4x4& rhs) { return !IsEqual(lhs, rhs); }

    bool Equals(const Matrix4x4& o) const
    {
        // Uses Vector4::Equals where IsEqual uses Vector4::IsEqual, so this and operator== can
        // differ exactly where those two do.
        for (int k = 0; k < 4; ++k)
            if (!GetColumn(k).Equals(o.GetColumn(k)))
                return false;
        return true;
    }
    int32_t GetHashCode() const
    {
        // The different shifts make the hash depend on column order, so swapping two columns
        // usually changes it. Matrices that Equals accepts hash alike as long as Vector4 keeps
        // that rule for its own pair.
        return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2) ^ (GetColumn(2).GetHashCode() >> 2) ^
               (GetColumn(3).GetHashCode() >> 1);
    }
    std::string ToString() const;
    std::string ToString(std::string_view format) const;
};

inline Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs) { return Matrix4x4::Multiply(lhs, rhs); }
inline bool operator==(const Matrix4x4& a, const Matrix4x4& b) { return Matrix4x4::IsEqual(a, b); }
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return Matrix4x4::IsNotEqual(a, b); }

// The two offsets pin the column-by-column order: e03 opens the fourth column at byte 48, and
// under row order e12 would be at 24.
static_assert(sizeof(Matrix4x4) == 64 && offsetof(Matrix4x4, e03) == 48 && offsetof(Matrix4x4, e12) == 36);
}
