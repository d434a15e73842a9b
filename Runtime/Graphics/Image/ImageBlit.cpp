// Blit, scale, clear and flip of uncompressed images, one row at a time.
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/PixelConversion.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Copies, converts, scales, clears and flips uncompressed pixels through ImageView rectangles,
    // row by row. BlitImage picks the path: a plain row copy when neither size nor format has to
    // change, the float path when either side is half or float, a PixelConverter per row for a
    // format change alone, and ScaleImage for the rest. The scalers walk 16.16 positions from
    // ComputeScaleStep and hand a ScaleRow to a row function chosen by format or pixel size. That
    // function writes count pixels, blending rowA with rowB by yFraction, or reads rowA alone when
    // point sampling.
    struct ScaleRow
    {
        uint8_t* destination;
        const uint8_t* rowA;
        const uint8_t* rowB;
        int count;
        // 16.16 source column of the first output pixel. The row functions add xStep after each
        // pixel and take the column from the high 16 bits.
        uint32_t x;
        int32_t xStep;
        uint32_t yFraction;   // low 16 bits of the 16.16 y position
        int sourceWidth;      // right neighbours past the last pixel read the last pixel
    };
    typedef void (*ScaleRowFunction)(const ScaleRow& row);

    // Copies whole pixels bit for bit, so it serves integer, half and float formats of the same
    // size. The column is not clamped: it relies on the point-mode start and step, whose last
    // position, step / 2 + (count - 1) * step, stays below the source width.
    template <int Bytes>
    void PointRow(const ScaleRow& row)
    {
        uint32_t x = row.x;
        uint8_t* d = row.destination;
        for (int i = 0; i < row.count; ++i, d += Bytes, x += row.xStep)
            memcpy(d, row.rowA + (size_t)(x >> 16) * Bytes, Bytes);
    }

    // Bilinear over whole bytes (8-bit channels), weights of 256.
    template <int Bytes>
    void BilinearByteRow(const ScaleRow& row)
    {
        uint32_t x = row.x;
        // Keeps the top 8 of the 16 fraction bits, so 0x8000 becomes 128. The other row gets 256 -
        // fy; the two weights sum to 256, and equal samples therefore come out unchanged.
        const uint32_t fy = (row.yFraction >> 8) & 0xFF;
        uint8_t* d = row.destination;
        const int last = row.sourceWidth - 1;
        for (int i = 0; i < row.count; ++i, d += Bytes, x += row.xStep)
        {
            // The last column has no right neighbour, so r falls back to l there and the blend
            // returns that pixel itself instead of reading past the row.
            const int l = std::min((int)(x >> 16), last);
            const int r = std::min(l + 1, last);
            const uint32_t fx = (x >> 8) & 0xFF;
            for (int c = 0; c < Bytes; ++c)
            {
                // 100 and 200 at fx = 128 give (100 * 128 + 200 * 128) >> 8 = 150. The shift drops
                // the fraction here and again after the vertical blend.
                const uint32_t ha = (row.rowA[l * Bytes + c] * (256 - fx) + row.rowA[r * Bytes + c] * fx) >> 8;
                const uint32_t hb = (row.rowB[l * Bytes + c] * (256 - fx) + row.rowB[r * Bytes + c] * fx) >> 8;
                d[c] = (uint8_t)((ha * (256 - fy) + hb * fy) >> 8);
            }
        }
    }

    // Bilinear over the fields of a 16-bit word; W = 1 << weightBits.
    template <int WeightBits>
    void BilinearPackedRow(const ScaleRow& row, const uint32_t* masks, const int* shifts, int fields)
    {
        constexpr uint32_t W = 1u << WeightBits;
        uint32_t x = row.x;
        // Takes the top WeightBits of the fraction: with 5 bits, 0x8000 >> 11 = 16, half of W =
        // 32.
        const uint32_t fy = (row.yFraction >> (16 - WeightBits)) & (W - 1);
        uint8_t* d = row.destination;
        const int last = row.sourceWidth - 1;
        // Reads the word low byte first, one byte at a time, so the row needs no alignment and the
        // host byte order has no effect. The store at the end of the loop mirrors it.
        auto load = [](const uint8_t* p, int i) { return (uint32_t)(p[2 * i] | (p[2 * i + 1] << 8)); };
        for (int i = 0; i < row.count; ++i, d += 2, x += row.xStep)
        {
            const int l = std::min((int)(x >> 16), last);
            const int r = std::min(l + 1, last);
            const uint32_t fx = (x >> (16 - WeightBits)) & (W - 1);
            const uint32_t al = load(row.rowA, l), ar = load(row.rowA, r), bl = load(row.rowB, l), br = load(row.rowB, r);
            uint32_t out = 0;
            // Fields are shifted down to bit 0 before weighting, so the products of one field
            // cannot run into its neighbour. Red 10 and 20 at fx = 16 of 32 give (10 * 16 + 20 *
            // 16) / 32 = 15, which is then shifted back into its place.
            for (int f = 0; f < fields; ++f)
            {
                const uint32_t m = masks[f];
                const int s = shifts[f];
                const uint32_t ha = (((al & m) >> s) * (W - fx) + ((ar & m) >> s) * fx) / W;
                const uint32_t hb = (((bl & m) >> s) * (W - fx) + ((br & m) >> s) * fx) / W;
                out |= (((ha * (W - fy) + hb * fy) / W) << s) & m;
            }
            d[0] = (uint8_t)out;
            d[1] = (uint8_t)(out >> 8);
        }
    }

    void Bilinear565Row(const ScaleRow& row)
    {
        static const uint32_t masks[3] = {0xF800, 0x7E0, 0x1F};
        static const int shifts[3] = {11, 5, 0};
        BilinearPackedRow<5>(row, masks, shifts, 3);
    }
    // The four nibbles are blended alike, so channel order does not matter and one table covers
    // both ARGB4444 and RGBA4444.
    void Bilinear4444Row(const ScaleRow& row)
    {
        static const uint32_t masks[4] = {0xF000, 0xF00, 0xF0, 0xF};
        static const int shifts[4] = {12, 8, 4, 0};
        BilinearPackedRow<4>(row, masks, shifts, 4);
    }

    // Selects by pixel size alone, since point sampling never looks inside a pixel. Callers must
    // handle the null result for sizes outside 1 to 4.
    ScaleRowFunction GetPointRow(int bytes)
    {
        switch (bytes)
        {
        case 1: return &PointRow<1>;
        case 2: return &PointRow<2>;
        case 3: return &PointRow<3>;
        case 4: return &PointRow<4>;
        default: return nullptr;
        }
    }

    // Null means the format has no integer scaler of its own; ScaleImage then works in ARGB32. The
    // four 32-bit orders share one function because their bytes are blended independently.
    ScaleRowFunction GetBilinearIntegerRow(int format)
    {
        switch (format)
        {
        case kTexFormatAlpha8: case kTexFormatLuminance8: return &BilinearByteRow<1>;
        case kTexFormatRGB565: return &Bilinear565Row;
        case kTexFormatRGB24: case kTexFormatBGR24: return &BilinearByteRow<3>;
        case kTexFormatARGB4444: case kTexFormatRGBA4444: return &Bilinear4444Row;
        case kTexFormatARGB32: case kTexFormatABGR32: case kTexFormatBGRA32: case kTexFormatRGBA32: return &BilinearByteRow<4>;
        default: return nullptr;
        }
    }

    // Copies only the given bytes of each row, so padding in the destination keeps its content.
    // The rows of the two images must not overlap, as memcpy requires.
    void CopyRows(const ImageView& s, const ImageView& d, size_t bytes, int rows)
    {
        for (int y = 0; y < rows; ++y)
            memcpy(d.GetRow(y), s.GetRow(y), bytes);
    }

    // Converts the top left region that both images cover; anything outside it in the destination
    // is left alone.
    void ConvertRows(const ImageView& s, const ImageView& d, RowConverterFunction f)
    {
        const int w = std::min(s.GetWidth(), d.GetWidth()), h = std::min(s.GetHeight(), d.GetHeight());
        for (int y = 0; y < h; ++y)
            f({d.GetRow(y), s.GetRow(y), w});
    }

    // --- floating point ---

    template <int Components, bool Half>
    void BilinearFloatRow(const ScaleRow& row)
    {
        // Unlike the integer rows, this uses all 16 fraction bits: 0x8000 becomes 0.5.
        const float a = (row.yFraction & 0xFFFF) * (1.0f / 65536.0f);
        uint32_t x = row.x;
        const int last = row.sourceWidth - 1;
        // Index i counts components, not pixels or bytes. memcpy lets the row start at any
        // address.
        auto load = [](const uint8_t* p, int i) -> float {
            if constexpr (Half)
            {
                uint16_t h;
                memcpy(&h, p + 2 * i, 2);
                return halfconv::HalfToFloat(h);
            }
            else
            {
                float f;
                memcpy(&f, p + 4 * i, 4);
                return f;
            }
        };
        constexpr int bytes = Components * (Half ? 2 : 4);
        uint8_t* d = row.destination;
        for (int i = 0; i < row.count; ++i, d += bytes, x += row.xStep)
        {
            const int l = std::min((int)(x >> 16), last);
            const int r = std::min(l + 1, last);
            const float dx = (x & 0xFFFF) * (1.0f / 65536.0f);
            for (int c = 0; c < Components; ++c)
            {
                // Horizontal blend of both rows, then the vertical one. Nothing is clamped, so
                // values below 0 or above 1 are blended like the rest.
                const float v = (1 - a) * ((1 - dx) * load(row.rowA, l * Components + c) + dx * load(row.rowA, r * Components + c)) +
                                a * ((1 - dx) * load(row.rowB, l * Components + c) + dx * load(row.rowB, r * Components + c));
                if constexpr (Half)
                {
                    const uint16_t h = ::FloatToHalf(v);   // the core's truncating conversion
                    memcpy(d + 2 * c, &h, 2);
                }
                else
                    memcpy(d + 4 * c, &v, 4);
            }
        }
    }

    // RGBAFloat and ARGBFloat share a row function because the four components are weighted the
    // same way whatever their order.
    ScaleRowFunction GetBilinearFloatRow(int format)
    {
        switch (format)
        {
        case kTexFormatRFloat: return &BilinearFloatRow<1, false>;
        case kTexFormatRGFloat: return &BilinearFloatRow<2, false>;
        case kTexFormatRGBFloat: return &BilinearFloatRow<3, false>;
        case kTexFormatRGBAFloat: case kTexFormatARGBFloat: return &BilinearFloatRow<4, false>;
        case kTexFormatRHalf: return &BilinearFloatRow<1, true>;
        case kTexFormatRGHalf: return &BilinearFloatRow<2, true>;
        case kTexFormatRGBAHalf: return &BilinearFloatRow<4, true>;
        default: return nullptr;
        }
    }

    // Both images must have the format that f was chosen for, since rows go straight from source
    // to destination without conversion. The mode passed here has to match f: PointRow depends on
    // point positions to stay inside the row.
    void ScaleRowsWith(const ImageView& s, const ImageView& d, ScaleRowFunction f, int mode)
    {
        const ScaleStep sx = ComputeScaleStep(s.GetWidth(), d.GetWidth(), mode);
        const ScaleStep sy = ComputeScaleStep(s.GetHeight(), d.GetHeight(), mode);
        uint32_t y = sy.start;
        for (int row = 0; row < d.GetHeight(); ++row, y += sy.step)
        {
            // The integer part of y selects the upper row and the fraction weights the row below
            // it. On the last source row both pointers name the same row, so the vertical blend
            // changes nothing.
            const int a = std::min((int)(y >> 16), s.GetHeight() - 1);
            const int b = std::min(a + 1, s.GetHeight() - 1);
            f({d.GetRow(row), s.GetRow(a), s.GetRow(b), d.GetWidth(), sx.start, sx.step, y & 0xFFFF, s.GetWidth()});
        }
    }

    // Scratch image for one blit, which owns its pixels and frees them when it leaves scope. The
    // view it inherits can be passed on as a source or destination during that time.
    class TempImage : public ImageView
    {
    public:
        TempImage(int width, int height, int format)
        {
            const int rowBytes = GetRowBytesFromWidthAndFormat(width, format);
            void* p = ORVAN_MALLOC(kMemTempAlloc, (size_t)rowBytes * height + 16);
            // Assigns just the ImageView part of this object, which fills in size, format and
            // pixels after the row size is known.
            static_cast<ImageView&>(*this) = ImageView(width, height, rowBytes, format, p);
            m_Memory = p;
        }
        ~TempImage() { ORVAN_FREE(kMemTempAlloc, m_Memory); }

    private:
        void* m_Memory;
    };

    // Converts the common region without scaling, where either side may be half or float. Mixed
    // pairs go through ARGB32, so a float value passing to an integer format is reduced to 8 bits
    // per channel on the way. When no converter exists for a step, the function returns with the
    // destination untouched.
    void ConvertFloatAware(const ImageView& s, const ImageView& d)
    {
        const int sf = s.GetFormat(), df = d.GetFormat();
        if (sf == df)
        {
            CopyRows(s, d, (size_t)std::min(s.GetWidth(), d.GetWidth()) * GetBytesFromTextureFormat(sf), std::min(s.GetHeight(), d.GetHeight()));
            return;
        }
        const bool sFloat = IsHalfOrFloatFormat(sf), dFloat = IsHalfOrFloatFormat(df);
        // Float to float goes directly, without the 8-bit hub, so precision is not lost to it.
        if (sFloat && dFloat)
        {
            if (RowConverterFunction f = GetFloatFormatConverter(sf, df))
                ConvertRows(s, d, f);
            return;
        }
        const int w = std::min(s.GetWidth(), d.GetWidth()), h = std::min(s.GetHeight(), d.GetHeight());
        if (sFloat)
        {
            // Float to ARGB32, then ARGB32 to the destination.
            RowConverterFunction toHub = GetFloatToARGB32Converter(sf);
            if (!toHub)
                return;
            // The hub is already the wanted format, so the first step can write straight into the
            // destination and no scratch row is needed.
            if (df == kTexFormatARGB32)
            {
                ConvertRows(s, d, toHub);
                return;
            }
            PixelConverter fromHub(kTexFormatARGB32, df);
            if (!fromHub.IsValid())
                return;
            // One ARGB32 row is enough, because both steps run for row y before the next row
            // begins.
            uint8_t* tmp = static_cast<uint8_t*>(ORVAN_MALLOC(kMemTempAlloc, (size_t)(w + 1) * 4));
            for (int y = 0; y < h; ++y)
            {
                toHub({tmp, s.GetRow(y), w});
                fromHub.Run({d.GetRow(y), tmp, w});
            }
            ORVAN_FREE(kMemTempAlloc, tmp);
            return;
        }
        // The opposite direction: the integer source is brought to ARGB32 and expanded to float
        // from there. An ARGB32 source skips the first step.
        RowConverterFunction fromHub = GetARGB32ToFloatConverter(df);
        if (!fromHub)
            return;
        if (sf == kTexFormatARGB32)
        {
            ConvertRows(s, d, fromHub);
            return;
        }
        PixelConverter toHub(sf, kTexFormatARGB32);
        if (!toHub.IsValid())
            return;
        uint8_t* tmp = static_cast<uint8_t*>(ORVAN_MALLOC(kMemTempAlloc, (size_t)(w + 1) * 4));
        for (int y = 0; y < h; ++y)
        {
            toHub.Run({tmp, s.GetRow(y), w});
            fromHub({d.GetRow(y), tmp, w});
        }
        ORVAN_FREE(kMemTempAlloc, tmp);
    }

    // Scales between images of one format. BlitFloatImage provides that for a float and an integer
    // image by scaling to or from a temporary; two different float formats end in the error
    // message with the destination unchanged.
    void BilinearFloatBlit(const ImageView& s, const ImageView& d, int mode)
    {
        if (s.GetFormat() != d.GetFormat())
        {
            ErrorString("Bilinear floating-point blitter is not supported for different pixel formats");
            return;
        }
        if (ScaleRowFunction f = mode == kImageBlitPoint ? GetPointRow(GetBytesFromTextureFormat(s.GetFormat())) : nullptr)
            ScaleRowsWith(s, d, f, mode);
        else if (ScaleRowFunction f = GetBilinearFloatRow(s.GetFormat()))
            ScaleRowsWith(s, d, f, kImageBlitBilinear);
        else if (mode == kImageBlitPoint)
        {
            // Pixels wider than 4 bytes: point sampling by whole pixels.
            const int bytes = GetBytesFromTextureFormat(s.GetFormat());
            const ScaleStep sx = ComputeScaleStep(s.GetWidth(), d.GetWidth(), mode), sy = ComputeScaleStep(s.GetHeight(), d.GetHeight(), mode);
            uint32_t y = sy.start;
            for (int row = 0; row < d.GetHeight(); ++row, y += sy.step)
            {
                uint32_t x = sx.start;
                const uint8_t* src = s.GetRow(std::min((int)(y >> 16), s.GetHeight() - 1));
                for (int i = 0; i < d.GetWidth(); ++i, x += sx.step)
                    memcpy(d.GetRow(row) + (size_t)i * bytes, src + (size_t)std::min((int)(x >> 16), s.GetWidth() - 1) * bytes, bytes);
            }
        }
    }

    // Orders the two steps so that scaling happens in the float format whenever just one side is
    // float. Without a rescale it is a conversion of the common region.
    void BlitFloatImage(const ImageView& s, const ImageView& d, int mode)
    {
        // Only the point and bilinear modes scale here; with any other mode, images of different
        // size are handled as an overlapping copy.
        const bool rescale = (s.GetWidth() != d.GetWidth() || s.GetHeight() != d.GetHeight()) && (mode == 1 || mode == 2);
        const bool sFloat = IsHalfOrFloatFormat(s.GetFormat()), dFloat = IsHalfOrFloatFormat(d.GetFormat());
        if (!rescale)
        {
            ConvertFloatAware(s, d);
            return;
        }
        if (sFloat && dFloat)
        {
            BilinearFloatBlit(s, d, mode);
            return;
        }
        if (sFloat)
        {
            // Scale first, in the source's own float format and at the destination's size. The
            // reduction to the integer format then happens once, on the finished pixels.
            TempImage tmp(d.GetWidth(), d.GetHeight(), s.GetFormat());
            BilinearFloatBlit(s, tmp, mode);
            ConvertFloatAware(tmp, d);
            return;
        }
        // The integer source is expanded to the destination's float format at its original size,
        // and the scaler then writes the destination directly.
        TempImage tmp(s.GetWidth(), s.GetHeight(), d.GetFormat());
        ConvertFloatAware(s, tmp);
        BilinearFloatBlit(tmp, d, mode);
    }

    // Scales integer formats in one work format. Each source row is converted to it if needed,
    // scaled, and converted to the destination format if needed, so at most a few rows of scratch
    // memory are used however tall the images are.
    void ScaleImage(const ImageView& s, const ImageView& d, int mode)
    {
        const int sf = s.GetFormat(), df = d.GetFormat();
        // With point sampling the conversion is put on the side with fewer pixels per row. Going
        // from 1024 to 256 columns, the row is scaled in the source format and 256 pixels are
        // converted; from 256 to 1024, the 256 source pixels are converted first.
        int work;
        if (sf == df)
            work = sf;
        else if (mode == kImageBlitPoint)
            work = d.GetWidth() < s.GetWidth() ? sf : df;
        else
        {
            // A preference list for bilinear scaling: the first entry that equals the source or
            // the destination format becomes the work format, so one of the two conversions drops
            // out. If neither is listed, ARGB32 stays and both sides may need converting.
            static const int kOrder[11] = {5, 1000, 14, 4, 3, 8, 7, 2, 13, 1, 1001};
            work = kTexFormatARGB32;
            for (int f : kOrder)
                if (f == sf || f == df)
                {
                    work = f;
                    break;
                }
        }
        ScaleRowFunction f = mode == kImageBlitPoint ? GetPointRow(GetBytesFromTextureFormat(work)) : GetBilinearIntegerRow(work);
        // The chosen format has no row function, so the work moves to ARGB32, which has one in
        // both modes. This must come before the converters are built, as they depend on work.
        if (!f)
        {
            work = kTexFormatARGB32;
            f = mode == kImageBlitPoint ? GetPointRow(4) : GetBilinearIntegerRow(work);
        }
        const int workBytes = GetBytesFromTextureFormat(work);
        const bool convertSource = sf != work, convertDestination = df != work;
        PixelConverter toWork(sf, work), fromWork(work, df);
        // Leaves before any memory is allocated, so there is nothing to release and the
        // destination is unchanged. A converter that is not needed is not tested.
        if ((convertSource && !toWork.IsValid()) || (convertDestination && !fromWork.IsValid()))
            return;

        const size_t sourceRowBytes = (size_t)(s.GetWidth() + 1) * workBytes;
        const size_t destRowBytes = (size_t)(d.GetWidth() + 1) * workBytes;
        // Bilinear needs two converted rows at once, point sampling one, and a source already in
        // the work format none. The single allocation holds these rows first and the destination
        // row after them.
        const int sourceBuffers = convertSource ? (mode == kImageBlitBilinear ? 2 : 1) : 0;
        const size_t total = sourceBuffers * sourceRowBytes + (convertDestination ? destRowBytes : 0);
        uint8_t* memory = total ? static_cast<uint8_t*>(ORVAN_MALLOC(kMemTempAlloc, total)) : nullptr;
        uint8_t* srcA = memory;
        // With one buffer, B is the same row as A; that is harmless because PointRow does not read
        // rowB.
        uint8_t* srcB = sourceBuffers == 2 ? memory + sourceRowBytes : srcA;
        uint8_t* dstRow = convertDestination ? memory + sourceBuffers * sourceRowBytes : nullptr;
        // Source rows currently held in srcA and srcB. -1 matches no row, so the first pass always
        // converts.
        int cachedA = -1, cachedB = -1;

        const ScaleStep sx = ComputeScaleStep(s.GetWidth(), d.GetWidth(), mode);
        const ScaleStep sy = ComputeScaleStep(s.GetHeight(), d.GetHeight(), mode);
        uint32_t y = sy.start;
        for (int row = 0; row < d.GetHeight(); ++row, y += sy.step)
        {
            const int a = std::min((int)(y >> 16), s.GetHeight() - 1);
            const int b = std::min(a + 1, s.GetHeight() - 1);
            const uint8_t* rowA = s.GetRow(a);
            const uint8_t* rowB = s.GetRow(b);
            if (convertSource)
            {
                // Enlarging visits the same source rows repeatedly. Two rows scaled bilinearly to
                // four give y = 0, 21845, 43690 and 65535, all with a = 0 and b = 1, so the pair
                // is converted once for four output rows.
                if (a != cachedA || (sourceBuffers == 2 && b != cachedB))
                {
                    toWork.Run({srcA, rowA, s.GetWidth()});
                    if (sourceBuffers == 2)
                        toWork.Run({srcB, rowB, s.GetWidth()});
                    cachedA = a;
                    cachedB = b;
                }
                rowA = srcA;
                rowB = srcB;
            }
            // Without a destination conversion the scaler writes into the image itself, otherwise
            // into the scratch row that fromWork reads right after.
            uint8_t* out = convertDestination ? dstRow : d.GetRow(row);
            f({out, rowA, rowB, d.GetWidth(), sx.start, sx.step, y & 0xFFFF, s.GetWidth()});
            if (convertDestination)
                fromWork.Run({d.GetRow(row), dstRow, d.GetWidth()});
        }
        if (memory)
            ORVAN_FREE(kMemTempAlloc, memory);
    }

    // Overwrites some bits of each pixel and preserves those in keep. value must have no bits
    // inside keep, since the two are combined with OR; ClearImage guarantees that by masking it.
    template <int Bytes>
    void FillRows(const ImageView& image, uint32_t value, uint32_t keep)
    {
        for (int y = 0; y < image.GetHeight(); ++y)
        {
            uint8_t* p = image.GetRow(y);
            for (int x = 0; x < image.GetWidth(); ++x, p += Bytes)
            {
                // Starts at zero because memcpy fills only the pixel's bytes; for 3-byte pixels
                // the fourth byte stays unused and is not written back, so the next pixel is not
                // disturbed.
                uint32_t v = 0;
                memcpy(&v, p, Bytes);
                v = value | (v & keep);
                memcpy(p, &v, Bytes);
            }
        }
    }

    // Exchanges two rows in place, one unit at a time, so no row buffer is needed. units counts
    // Units, not bytes, and the rows must be different ones.
    template <typename Unit>
    void SwapRows(uint8_t* a, uint8_t* b, size_t units)
    {
        for (size_t i = 0; i < units; ++i)
        {
            Unit x, y;
            memcpy(&x, a + i * sizeof(Unit), sizeof(Unit));
            memcpy(&y, b + i * sizeof(Unit), sizeof(Unit));
            memcpy(a + i * sizeof(Unit), &y, sizeof(Unit));
            memcpy(b + i * sizeof(Unit), &x, sizeof(Unit));
        }
    }
}

// Gives the 16.16 position of the first sample and the distance between samples along one axis.
// The integer part is the source index and the fraction the weight of the next pixel. An empty
// destination gets zeros, which also avoids the division by zero.
ScaleStep ComputeScaleStep(int s, int d, int mode)
{
    if (d <= 0)
        return {0, 0};
    if (mode == kImageBlitBilinear)
    {
        // Shrinking samples at the centre of each destination pixel, less half a source pixel.
        // From 4 to 2 the step is 131072 and the start 32768, so the positions are 0.5 and 2.5 and
        // each result averages two neighbours. The step is at least 65536 here, so the start
        // cannot become negative.
        if (d < s)
        {
            const int32_t step = (int32_t)(((int64_t)s * 65536) / d);
            return {(uint32_t)(step / 2 - 32768), step};
        }
        // Enlarging lines up the first and last pixels of both sides: from 2 to 3 the step is
        // 32768 and the positions are 0, 0.5 and 1. The max keeps a single destination pixel from
        // dividing by zero, and a single source pixel gives step 0.
        return {0, (int32_t)(((int64_t)(s - 1) * 65536) / std::max(1, d - 1))};
    }
    // Point sampling takes the source pixel under the centre of each destination pixel. From 4 to
    // 2 the positions are 1 and 3; from 2 to 4 they are 0.25, 0.75, 1.25 and 1.75, which read
    // pixels 0, 0, 1, 1.
    const int32_t step = (int32_t)(((int64_t)s * 65536) / d);
    return {(uint32_t)(step / 2), step};
}

// Null or empty images on either side make this a no-op. The order of the tests below matters: the
// plain copy comes first, so equal float formats without scaling are copied byte for byte and need
// no float code.
void BlitImage(const ImageView& s, const ImageView& d, int mode)
{
    if (!s.IsValid() || !d.IsValid() || s.GetWidth() == 0 || s.GetHeight() == 0 || d.GetWidth() == 0 || d.GetHeight() == 0)
        return;
    // Any mode other than point or bilinear counts as unscaled, and images of different size are
    // then blitted over their common region from the top left.
    const bool scale = (mode == kImageBlitPoint || mode == kImageBlitBilinear) && (s.GetWidth() != d.GetWidth() || s.GetHeight() != d.GetHeight());
    const bool convert = s.GetFormat() != d.GetFormat();
    if (!scale && !convert)
    {
        CopyRows(s, d, (size_t)std::min(s.GetWidth(), d.GetWidth()) * GetBytesFromTextureFormat(s.GetFormat()), std::min(s.GetHeight(), d.GetHeight()));
        return;
    }
    if (IsHalfOrFloatFormat(s.GetFormat()) || IsHalfOrFloatFormat(d.GetFormat()))
    {
        BlitFloatImage(s, d, mode);
        return;
    }
    if (!scale)
    {
        PixelConverter converter(s.GetFormat(), d.GetFormat());
        if (!converter.IsValid())
            return;
        const int w = std::min(s.GetWidth(), d.GetWidth()), h = std::min(s.GetHeight(), d.GetHeight());
        for (int y = 0; y < h; ++y)
            converter.Run({d.GetRow(y), s.GetRow(y), w});
        return;
    }
    ScaleImage(s, d, mode);
}

// Places the source with its top left corner at (x, y) and clips it to the destination. Both
// sub-images have the same size, so pixels may be converted but are never scaled.
void BlitImageAt(const ImageView& s, const ImageView& d, int x, int y)
{
    // A source 64 wide placed at x = -10 in an image 100 wide gives left = 0, right = 54 and w =
    // 54, and reading starts at source column 10. When the rectangles do not meet, the difference
    // is negative and becomes 0.
    const int left = std::max(0, x), top = std::max(0, y);
    const int right = std::min(d.GetWidth(), x + s.GetWidth()), bottom = std::min(d.GetHeight(), y + s.GetHeight());
    const int w = std::max(0, right - left), h = std::max(0, bottom - top);
    if (w == 0 || h == 0)
        return;
    const ImageView from = s.GetSubImage(left - x, top - y, w, h);
    const ImageView to = d.GetSubImage(left, top, w, h);
    BlitImage(from, to, kImageBlitCopy);
}

// Builds one packed pixel value and one bit mask from the format's channel layout, then applies
// them to every pixel. Channels not selected by flags keep their old values.
void ClearImage(const ImageView& image, const ColorRGBA32& color, int flags)
{
    if (!image.IsValid())
        return;
    if (IsHalfOrFloatFormat(image.GetFormat()))
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    const TextureFormatLayout& layout = GetTextureFormatLayout(image.GetFormat());
    const int bytes = GetBytesFromTextureFormat(image.GetFormat());
    // Channel order of the layout: A, R, G, B.
    const uint8_t values[4] = {color.a, color.r, color.g, color.b};
    uint32_t mask = 0, value = 0;
    for (int c = 0; c < 4; ++c)
    {
        // A channel with no bits is absent from the format, so asking to clear alpha in a format
        // without alpha changes nothing.
        const int bits = layout.channels[c][0], shift = layout.channels[c][1];
        const uint32_t fieldMask = (uint32_t)layout.channels[c][2];
        if (bits == 0)
            continue;
        const bool wanted = c == 0 ? (flags & 2) != 0 : (flags & 1) != 0;
        if (!wanted)
            continue;
        mask |= fieldMask;
        // Keeps the upper bits of the 8-bit value: red 200 in a 5-bit field at shift 11 becomes
        // 200 >> 3 = 25, stored as 0xC800.
        value |= ((uint32_t)(values[c] >> (8 - bits)) << shift) & fieldMask;
    }
    // Bits that belong to no selected channel, including unused bits of the pixel, are kept.
    const uint32_t keep = ~mask;
    value &= mask;
    switch (bytes)
    {
    case 1: FillRows<1>(image, value, keep); break;
    case 2: FillRows<2>(image, value, keep); break;
    case 3: FillRows<3>(image, value, keep); break;
    case 4: FillRows<4>(image, value, keep); break;
    default: break;
    }
}

// Mirrors the image in place by swapping rows from the outside in. Bytes beyond the pixels of a
// row are not touched.
void FlipImageY(const ImageView& image)
{
    if (!image.IsValid() || image.GetWidth() == 0 || image.GetHeight() == 0)
        return;
    const int format = image.GetFormat();
    const size_t rowBytes = (size_t)image.GetWidth() * GetBytesFromTextureFormat(format);
    const int bytes = GetBytesFromTextureFormat(format);
    // The indexes meet in the middle; with an odd height the middle row is already in place and is
    // skipped.
    for (int top = 0, bottom = image.GetHeight() - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* a = image.GetRow(top);
        uint8_t* b = image.GetRow(bottom);
        // The unit follows the component size, so rowBytes is divided by 2 or 4 to count units.
        // Half and float pixels are handled before the size test, since they can be wider than 4
        // bytes.
        if (IsHalfFormat(format))
            SwapRows<uint16_t>(a, b, rowBytes / 2);
        else if (IsFloatFormat(format))
            SwapRows<uint32_t>(a, b, rowBytes / 4);
        else if (bytes >= 1 && bytes <= 4)
            SwapRows<uint8_t>(a, b, rowBytes);
    }
}
