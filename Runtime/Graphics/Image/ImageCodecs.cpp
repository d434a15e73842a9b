// The engine's layer over libpng and libjpeg-turbo. Library errors come back through
// setjmp/longjmp, so the functions that call into the libraries keep no C++ objects with
// destructors alive across those calls.
#include "Runtime/Graphics/Image/ImageCodecs.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <png.h>
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

// Decodes PNG and JPEG from a caller's read function into a caller's buffer, and encodes both to a
// caller's write function. Decoding has two stages: Open runs ReadHeader, which leaves the library
// state in m_State and the size in the decoder, and Decode then writes the pixels and releases
// that state, so it works once per Open. MemoryImageSource supplies bytes from memory and advances
// its position as they are read. Library errors jump back to the setjmp of the running function,
// which frees the state and reports false, with decoders also recording the message through Fail.
size_t MemoryImageSource::Read(void* userData, void* buffer, size_t size)
{
    MemoryImageSource* s = static_cast<MemoryImageSource*>(userData);
    if (!s->data || s->position >= s->size)
        return 0;
    // Comparing with the bytes left, not adding size to the position, keeps a huge size from
    // wrapping. The subtraction cannot wrap either, because the position is below the size here. A
    // short count tells the caller that the data has ended.
    const size_t n = size < s->size - s->position ? size : s->size - s->position;
    memcpy(buffer, s->data + s->position, n);
    s->position += n;
    return n;
}

// Reads just the header, so the caller can learn the size and provide a buffer before calling
// Decode. The read function and its user data are used again by Decode and must stay valid until
// then.
bool ImageDecoder::Open(ImageReadFunction read, void* userData)
{
    m_Read = read;
    m_UserData = userData;
    if (!read)
    {
        Fail("no source");
        return false;
    }
    return ReadHeader();
}

// Tests whether an encoded length could plausibly hold the size announced by the header, before
// memory is spent on it. Formats whose length does not limit the size pass. The product is formed
// in 64 bits so that it cannot overflow.
bool ImageDecoder::CouldBeHeldIn(size_t length) const
{
    if (m_Failed)
        return false;
    return !m_SizeBoundedByLength || (uint64_t)m_Width * (uint64_t)m_Height <= (uint64_t)length * kMaxTexelsPerEncodedByte;
}

// Marks the decoder as failed and clears the size, so no caller can use dimensions from a broken
// image. The first message wins; passing null keeps the text that a library error handler has
// already stored.
void ImageDecoder::Fail(const char* message)
{
    m_Failed = true;
    m_Width = m_Height = 0;
    if (message && !m_Error[0])
        snprintf(m_Error, sizeof(m_Error), "%s", message);
}

namespace
{
    // The sides are tested before the product, so the multiplication is reached only with values
    // inside the side limit. Zero in either direction is refused too.
    bool SizeAcceptable(uint64_t width, uint64_t height)
    {
        return width > 0 && height > 0 && width <= (uint64_t)kMaxDecodedImageSide && height <= (uint64_t)kMaxDecodedImageSide &&
               width * height <= kMaxDecodedImageTexels;
    }
}

// ---------------------------------------------------------------- PNG

struct ImageDecoderAccess
{
    static ImageDecoder& Of(void* p) { return *static_cast<ImageDecoder*>(p); }
    static char* Error(ImageDecoder& d) { return d.m_Error; }
    static ImageReadFunction Reader(ImageDecoder& d) { return d.m_Read; }
    static void* User(ImageDecoder& d) { return d.m_UserData; }
};

namespace
{
    // Handed to libpng as its error pointer. The jump target belongs to the function that called
    // setjmp last, so every function that calls into libpng on an existing state has to set it
    // anew; jumping to a function that has returned is undefined.
    struct PngErrorContext
    {
        jmp_buf jump;
        char* message;   // the decoder's error text, or null
    };

    // libpng requires that an error handler does not return, hence the longjmp. The first message
    // is kept, and the encoder leaves message null because it reports only success or failure.
    void PngError(png_structp png, png_const_charp message)
    {
        PngErrorContext* ctx = static_cast<PngErrorContext*>(png_get_error_ptr(png));
        if (ctx->message && !ctx->message[0])
            snprintf(ctx->message, 200, "%s", message ? message : "PNG error");
        longjmp(ctx->jump, 1);
    }

    // Replaces libpng's default handler, which prints warnings to stderr.
    void PngWarning(png_structp, png_const_charp) {}

    struct PngReadState
    {
        PngErrorContext error;
        ImageDecoder* decoder;
    };

    // libpng has no notion of a partial read, so anything short of the requested size is an error
    // and ends in PngError.
    void PngRead(png_structp png, png_bytep out, png_size_t size)
    {
        PngReadState* state = static_cast<PngReadState*>(png_get_io_ptr(png));
        ImageDecoder& d = *state->decoder;
        if (ImageDecoderAccess::Reader(d)(ImageDecoderAccess::User(d), out, size) < size)
            png_error(png, "Read Error");
    }
}

// Releases the state of a decoder that was opened but never decoded.
PngDecoder::~PngDecoder()
{
    FreeState();
}

// Can be called repeatedly, since the slots are cleared at the end. The callback state hangs on
// libpng's io pointer, so it has to be fetched before the read struct is destroyed, and it is
// deleted afterwards because it holds the error context that struct refers to.
void PngDecoder::FreeState()
{
    png_structp png = static_cast<png_structp>(m_State[0]);
    png_infop info = static_cast<png_infop>(m_State[1]);
    if (png)
    {
        PngReadState* state = static_cast<PngReadState*>(png_get_io_ptr(png));
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        delete state;
    }
    m_State[0] = m_State[1] = nullptr;
}

bool PngDecoder::ReadHeader()
{
    PngReadState* state = new PngReadState();
    state->decoder = this;
    state->error.message = m_Error;
    // libpng compares this version string with its own and returns null if they are not
    // compatible.
    png_structp png = png_create_read_struct("1.6.10", &state->error, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // m_State is still empty at this point, so FreeState would find nothing and the pieces are
    // released by hand.
    if (!png || !info)
    {
        if (png)
            png_destroy_read_struct(&png, nullptr, nullptr);
        delete state;
        Fail("could not create the PNG reader");
        return false;
    }
    m_State[0] = png;
    m_State[1] = info;
    // Has to come before anything can fail into the setjmp branch: FreeState finds the callback
    // state through the io pointer set here.
    png_set_read_fn(png, state, PngRead);
    // Makes libpng itself reject a header with a larger side; the total number of pixels is tested
    // below.
    png_set_user_limits(png, kMaxDecodedImageSide, kMaxDecodedImageSide);
    // Reached a second time when PngError jumps back. The message is already in m_Error by then,
    // so Fail gets null.
    if (setjmp(state->error.jump))
    {
        FreeState();
        Fail(nullptr);
        return false;
    }
    // Reads the chunks up to the image data. The state is kept afterwards, positioned for Decode
    // to continue.
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!SizeAcceptable(w, h))
        png_error(png, "Image too large");
    m_Width = (int32_t)w;
    m_Height = (int32_t)h;
    return true;
}

// Writes four bytes per pixel in the requested order, with the first row at the top or, with
// kImageDecodeBottomUp, at the end of the buffer. Success and errors raised below both free the
// state, so a second call returns false. After a failure the destination may be partly written.
bool PngDecoder::Decode(void* destination, int rowBytes, int flags, int formatIn)
{
    const volatile int format = formatIn;
    png_structp png = static_cast<png_structp>(m_State[0]);
    png_infop info = static_cast<png_infop>(m_State[1]);
    if (m_Failed || !png || !destination)
        return false;
    if (format != kTexFormatRGBA32 && format != kTexFormatARGB32 && format != kTexFormatBGRA32)
    {
        FreeState();
        Fail("unsupported PNG output layout");
        return false;
    }
    PngReadState* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    // Assigned after setjmp and read in the error branch; without volatile its value there would
    // be indeterminate and the table could leak or be freed through a bad pointer.
    png_bytep* volatile rows = nullptr;
    // Replaces the jump target left by ReadHeader, whose stack frame no longer exists.
    if (setjmp(state->error.jump))
    {
        if (rows)
            FreeMemory(rows, kMemTempAlloc);
        FreeState();
        Fail(nullptr);
        return false;
    }
    const int colorType = png_get_color_type(png, info);
    const bool hasTRNS = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Transparency can come from an alpha channel or from a tRNS chunk, which is turned into alpha
    // below. Only without both is an opaque 0xFF byte added to reach four bytes.
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTRNS;
    if (format == kTexFormatBGRA32)
    {
        png_set_bgr(png);
        if (!hasAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    else if (format == kTexFormatARGB32)
    {
        // ARGB wants alpha first: the filler byte is put in front, while real alpha is moved from
        // last to first by the swap.
        if (!hasAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        png_set_swap_alpha(png);
    }
    else if (!hasAlpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // From here on the calls only register transforms, which bring any colour type and depth to 8
    // bits per channel: 16-bit samples lose their low byte, and 1, 2 and 4-bit ones are spread to
    // a byte each.
    png_set_strip_16(png);
    png_set_packing(png);
    // Unless strict checking is on, chunks with a wrong checksum are used without complaint,
    // critical ones included. This applies from here on; the chunks before the image data were
    // read by ReadHeader under libpng's defaults.
    if (!m_StrictCRC)
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    // Scales the values as well as unpacking them, so a 1-bit white pixel becomes 255 and not 1.
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (hasTRNS)
        png_set_tRNS_to_alpha(png);
    // Copies grey into three channels, which the four-byte layouts need.
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    double gamma;
    // Corrects only files that state their gamma. The 2.0 is the display exponent: a file gamma of
    // 0.5 multiplies with it to 1 and leaves the samples as they are.
    if (png_get_gAMA(png, info, &gamma))
        png_set_gamma(png, 2.0, gamma);
    // Must be set before the update below. png_read_image then runs all passes of an interlaced
    // file over the same rows.
    png_set_interlace_handling(png);
    // Makes png_get_rowbytes report the size after the transforms, which the next test depends on.
    png_read_update_info(png, info);
    // Every accepted layout is four bytes a pixel; anything else would overrun the rows.
    if (png_get_rowbytes(png, info) != (size_t)m_Width * 4 || rowBytes < m_Width * 4)
        png_error(png, "Unexpected PNG row size");

    // One pointer per row is needed because png_read_image takes the whole image at once. The
    // allocation may fail and is tested, so a tall image ends in a normal error.
    rows = static_cast<png_bytep*>(AllocateMemory(sizeof(png_bytep) * (size_t)m_Height, 16, kMemTempAlloc, kAllocateOptionMayFail, "", __LINE__));
    if (!rows)
        png_error(png, "Out of memory");
    uint8_t* base = static_cast<uint8_t*>(destination);
    // Bottom-up output is done through the pointers alone: with a height of 4, PNG row 0 is
    // written at base + 3 * rowBytes.
    for (int y = 0; y < m_Height; ++y)
        rows[y] = base + (size_t)((flags & kImageDecodeBottomUp) ? m_Height - 1 - y : y) * (size_t)rowBytes;
    png_read_image(png, rows);
    // Reads the chunks after the pixels. An error here still fails the decode, although the pixels
    // are already written.
    png_read_end(png, nullptr);
    FreeMemory(rows, kMemTempAlloc);
    // Keeps the error branch from freeing the table a second time.
    rows = nullptr;
    FreeState();
    return true;
}

// ---------------------------------------------------------------- JPEG

namespace
{
    const size_t kJpegBufferSize = 65536;

    // base must stay first: libjpeg knows only the jpeg_error_mgr pointer, and the handler casts
    // it back to this struct.
    struct JpegErrorManager
    {
        jpeg_error_mgr base;
        jmp_buf jump;
        char* message;
    };

    // Takes the place of the library's routine, which would exit the process. It must not return
    // either, so it stores the first message, prints the text and jumps to the caller's setjmp.
    void JpegErrorExit(j_common_ptr cinfo)
    {
        JpegErrorManager* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
        char text[JMSG_LENGTH_MAX];
        (*cinfo->err->format_message)(cinfo, text);
        if (err->message && !err->message[0])
            snprintf(err->message, 200, "%s", text);
        PrintConsole("%s\n", text);
        longjmp(err->jump, 1);
    }

    void JpegSilentOutput(j_common_ptr) {}

    // base must stay first for the cast in JpegFill. The buffer has two spare bytes because a
    // short read of up to 65535 bytes gets a two-byte marker appended.
    struct JpegSource
    {
        jpeg_source_mgr base;
        ImageDecoder* decoder;
        bool endPending;   // a short piece went out; the marker comes next
        JOCTET buffer[kJpegBufferSize + 2];
    };

    // Nothing to prepare: the zeroed source starts with no bytes in its buffer, so the first read
    // calls JpegFill.
    void JpegInitSource(j_decompress_ptr) {}
    void JpegTermSource(j_decompress_ptr) {}

    // Always supplies at least one byte and returns TRUE, so the library never suspends. Once the
    // data is used up, every further call supplies an end-of-image marker.
    boolean JpegFill(j_decompress_ptr cinfo)
    {
        JpegSource* src = reinterpret_cast<JpegSource*>(cinfo->src);
        ImageDecoder& d = *src->decoder;
        if (ImageDecoderAccess::Reader(d) == &MemoryImageSource::Read)
        {
            // Bytes already in memory are handed out where they lie, in the same pieces a
            // copying read would deliver; the end-of-image marker follows the last piece.
            MemoryImageSource* m = static_cast<MemoryImageSource*>(ImageDecoderAccess::User(d));
            const size_t left = m->data && m->position < m->size ? m->size - m->position : 0;
            // For 100000 bytes the first call hands out 65536, the second the remaining 34464 and
            // sets endPending, and the third gives the marker. With exactly 65536 bytes the marker
            // follows the first piece.
            if (left >= kJpegBufferSize || (left > 0 && !src->endPending))
            {
                const size_t n = left < kJpegBufferSize ? left : kJpegBufferSize;
                // Points into the caller's memory without a copy, so that memory must stay in
                // place until Decode has finished.
                src->base.next_input_byte = m->data + m->position;
                src->base.bytes_in_buffer = n;
                m->position += n;
                src->endPending = n < kJpegBufferSize;
                return TRUE;
            }
            src->endPending = false;
            src->buffer[0] = 0xFF;
            src->buffer[1] = JPEG_EOI;
            src->base.next_input_byte = src->buffer;
            src->base.bytes_in_buffer = 2;
            return TRUE;
        }
        size_t n = ImageDecoderAccess::Reader(d)(ImageDecoderAccess::User(d), src->buffer, kJpegBufferSize);
        if (n < kJpegBufferSize)
        {
            // Short data ends in an end-of-image marker, so the decode finishes with what arrived.
            src->buffer[n++] = 0xFF;
            src->buffer[n++] = JPEG_EOI;
        }
        src->base.next_input_byte = src->buffer;
        src->base.bytes_in_buffer = n;
        return TRUE;
    }

    // Skips across buffer borders: 70000 bytes with 65536 buffered use up the buffer, refill, and
    // advance 4464 in the next piece. The loop ends even when the count runs past the data, as
    // each refill brings at least one byte.
    void JpegSkip(j_decompress_ptr cinfo, long count)
    {
        if (count <= 0)
            return;
        jpeg_source_mgr* src = cinfo->src;
        while (count > (long)src->bytes_in_buffer)
        {
            count -= (long)src->bytes_in_buffer;
            JpegFill(cinfo);
        }
        src->next_input_byte += count;
        src->bytes_in_buffer -= (size_t)count;
    }

    // Keeps the library struct, its error manager and its source in one block, so the pointers
    // between them stay valid from ReadHeader to Decode.
    struct JpegDecodeState
    {
        jpeg_decompress_struct cinfo;
        JpegErrorManager error;
        JpegSource source;
    };
}

JpegDecoder::~JpegDecoder()
{
    FreeState();
}

// The library's own memory goes first, because cinfo lies inside the block freed next.
// jpeg_destroy_decompress accepts a zeroed struct, which matters when creation itself fails.
void JpegDecoder::FreeState()
{
    JpegDecodeState* state = static_cast<JpegDecodeState*>(m_State[0]);
    if (state)
    {
        jpeg_destroy_decompress(&state->cinfo);
        FreeMemory(state, kMemNewDelete);
    }
    m_State[0] = m_State[1] = nullptr;
}

bool JpegDecoder::ReadHeader()
{
    JpegDecodeState* state = static_cast<JpegDecodeState*>(AllocateMemory(sizeof(JpegDecodeState), 16, kMemNewDelete, kAllocateOptionMayFail, "", __LINE__));
    if (!state)
    {
        Fail("out of memory");
        return false;
    }
    // The block comes without construction, so zeroing provides the starting values, such as an
    // empty input buffer and endPending = false.
    memset(state, 0, sizeof(*state));
    m_State[0] = state;
    m_State[1] = &state->error;
    // Fills the whole manager with defaults, so the two overrides must follow it.
    state->cinfo.err = jpeg_std_error(&state->error.base);
    state->error.base.error_exit = JpegErrorExit;
    state->error.base.output_message = JpegSilentOutput;
    state->error.message = m_Error;
    // Set before the decompressor is created, since creation can already report an error.
    if (setjmp(state->error.jump))
    {
        FreeState();
        Fail(nullptr);
        return false;
    }
    // Checks the version and struct size against the library's own and raises an error on a
    // mismatch. It clears cinfo except for a few fields such as err, so the memory limit and src
    // can be set only after it.
    jpeg_CreateDecompress(&state->cinfo, 62, sizeof(jpeg_decompress_struct));
    // Large progressive images would otherwise take gigabytes of coefficient buffers.
    state->cinfo.mem->max_memory_to_use = 1024L * 1024L * 1024L;
    state->source.decoder = this;
    state->source.base.init_source = JpegInitSource;
    state->source.base.fill_input_buffer = JpegFill;
    state->source.base.skip_input_data = JpegSkip;
    state->source.base.resync_to_restart = jpeg_resync_to_restart;
    state->source.base.term_source = JpegTermSource;
    state->cinfo.src = &state->source.base;
    // A file with tables but no image is refused too, because only JPEG_HEADER_OK is accepted.
    if (jpeg_read_header(&state->cinfo, TRUE) != JPEG_HEADER_OK || state->cinfo.image_height == 0 ||
        !SizeAcceptable(state->cinfo.image_width, state->cinfo.image_height))
    {
        FreeState();
        Fail("not a complete JPEG image, or too large");
        return false;
    }
    m_Width = (int32_t)state->cinfo.image_width;
    m_Height = (int32_t)state->cinfo.image_height;
    // A Huffman-coded block costs at least a bit, so the file length limits the number of pixels.
    // Arithmetic coding can go below that, which rules out such a limit; CouldBeHeldIn reads this
    // flag.
    m_SizeBoundedByLength = !state->cinfo.arith_code;
    return true;
}

// Continues from the header and writes rows in one of five layouts. As with PNG, the state is
// freed on success and on errors raised here, so it runs once per Open.
bool JpegDecoder::Decode(void* destination, int rowBytes, int flags, int formatIn)
{
    const volatile int format = formatIn;
    JpegDecodeState* state = static_cast<JpegDecodeState*>(m_State[0]);
    if (m_Failed || !state || !destination)
        return false;
    J_COLOR_SPACE space;
    int bytes;
    // libjpeg-turbo converts straight into these byte orders and fills the alpha byte of the
    // four-byte ones with 0xFF.
    switch (format)
    {
    case kTexFormatRGB24: space = JCS_RGB; bytes = 3; break;
    case kTexFormatRGBA32: space = JCS_EXT_RGBA; bytes = 4; break;
    case kTexFormatARGB32: space = JCS_EXT_ARGB; bytes = 4; break;
    case kTexFormatBGR24: space = JCS_EXT_BGR; bytes = 3; break;
    case kTexFormatBGRA32: space = JCS_EXT_BGRA; bytes = 4; break;
    default:
        FreeState();
        Fail("unsupported JPEG output layout");
        return false;
    }
    // A fresh target is needed because the one set in ReadHeader belongs to a function that has
    // returned.
    if (setjmp(state->error.jump))
    {
        FreeState();
        Fail(nullptr);
        return false;
    }
    j_decompress_ptr cinfo = &state->cinfo;
    // Takes effect only between reading the header and starting the decompression.
    cinfo->out_color_space = space;
    jpeg_start_decompress(cinfo);
    // The rows below are written without further tests, so size, components and stride must agree
    // first. Going through error_exit sends a mismatch to the same clean-up as a library error.
    if ((int)cinfo->output_width != m_Width || (int)cinfo->output_height != m_Height || cinfo->output_components != bytes ||
        rowBytes < m_Width * bytes)
        (*cinfo->err->error_exit)((j_common_ptr)cinfo);
    uint8_t* base = static_cast<uint8_t*>(destination);
    // jpeg_read_scanlines advances output_scanline, which drives the loop and gives the row's
    // place in the destination.
    while (cinfo->output_scanline < cinfo->output_height)
    {
        const int y = (int)cinfo->output_scanline;
        JSAMPROW row = base + (size_t)((flags & kImageDecodeBottomUp) ? m_Height - 1 - y : y) * (size_t)rowBytes;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    FreeState();
    return true;
}

// ---------------------------------------------------------------- encoders

namespace
{
    // Lives on EncodePNG's stack, which is sufficient because libpng is created and destroyed
    // within that call.
    struct PngWriteState
    {
        PngErrorContext error;
        void* userData;
        ImageWriteFunction write;
    };

    void PngWrite(png_structp png, png_bytep data, png_size_t size)
    {
        PngWriteState* s = static_cast<PngWriteState*>(png_get_io_ptr(png));
        if (s->write)
            s->write(s->userData, data, size);
    }
    // Must exist although it does nothing: given a null flush function, libpng would use its
    // default, which treats the io pointer as a FILE.
    void PngFlush(png_structp) {}

    // Writes the last row in memory first, so the pixels are expected bottom-up and the file comes
    // out top-down. Errors do not return here but jump to EncodePNG.
    bool EncodePNGRows(png_structp png, png_infop info, const uint8_t* pixels, int width, int height, int rowBytes, int colorType)
    {
        // The lowest compressing zlib level, which favours speed over file size.
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = height - 1; y >= 0; --y)
            png_write_row(png, const_cast<png_bytep>(pixels + (size_t)y * rowBytes));
        png_write_end(png, info);
        return true;
    }
}

// Sends the file piece by piece to write, so a false result may follow after some bytes have
// already been delivered.
bool EncodePNG(const void* pixels, int width, int height, int rowBytes, int format, void* userData, ImageWriteFunction write)
{
    if (!pixels || width <= 0 || height <= 0)
        return false;
    PngWriteState state = {};
    state.userData = userData;
    state.write = write;
    png_structp png = png_create_write_struct("1.6.10", &state.error, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info)
    {
        if (png)
            png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // png and info are not changed after this point, so their values are still valid when an error
    // jumps back.
    if (setjmp(state.error.jump))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &state, PngWrite, PngFlush);
    // RGB24 is written with three bytes per pixel; any other format value is taken as four bytes
    // in the order R, G, B, A.
    EncodePNGRows(png, info, static_cast<const uint8_t*>(pixels), width, height, rowBytes,
                  format == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA);
    png_destroy_write_struct(&png, &info);
    return true;
}

namespace
{
    const size_t kJpegOutputBufferSize = 65535;

    // base must stay first, since the callbacks cast the library's destination pointer back to
    // this struct.
    struct JpegDestination
    {
        jpeg_destination_mgr base;
        void* userData;
        ImageWriteFunction write;
        size_t counted;
        JOCTET buffer[kJpegOutputBufferSize];
    };

    // Called by the library when compression starts, and by JpegEmpty to make the whole buffer
    // available again.
    void JpegInitDestination(j_compress_ptr cinfo)
    {
        JpegDestination* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
        d->base.next_output_byte = d->buffer;
        d->base.free_in_buffer = kJpegOutputBufferSize;
    }

    // Called when the buffer is full. The whole buffer has to be written, whatever free_in_buffer
    // says at that moment, because the library does not keep that field current here.
    boolean JpegEmpty(j_compress_ptr cinfo)
    {
        JpegDestination* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
        if (d->write)
            d->write(d->userData, d->buffer, kJpegOutputBufferSize);
        d->counted += kJpegOutputBufferSize;
        JpegInitDestination(cinfo);
        return TRUE;
    }

    // Runs from jpeg_finish_compress and delivers the last partial buffer: with 65000 bytes free,
    // 535 are left to write. A failed encode does not get here, so its tail is dropped.
    void JpegTermDestination(j_compress_ptr cinfo)
    {
        JpegDestination* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
        const size_t left = kJpegOutputBufferSize - d->base.free_in_buffer;
        if (left && d->write)
            d->write(d->userData, d->buffer, left);
        d->counted += left;
    }

    struct JpegEncodeState
    {
        jpeg_compress_struct cinfo;
        JpegErrorManager error;
        JpegDestination destination;
    };
}

// Expects three bytes per pixel in the order R, G, B with the bottom row first. Like EncodePNG, it
// may have delivered some bytes before it returns false.
bool EncodeJPG(const void* pixels, int width, int height, int rowBytes, int quality, void* userData, ImageWriteFunction write)
{
    if (!pixels || width <= 0 || height <= 0)
        return false;
    // Allocated instead of placed on the stack because the struct contains the 64 KB output
    // buffer.
    JpegEncodeState* state = static_cast<JpegEncodeState*>(AllocateMemory(sizeof(JpegEncodeState), 16, kMemNewDelete, kAllocateOptionMayFail, "", __LINE__));
    if (!state)
        return false;
    memset(state, 0, sizeof(*state));
    state->cinfo.err = jpeg_std_error(&state->error.base);
    // The library's own exit routine ends the process; a failed encode returns false instead.
    state->error.base.error_exit = JpegErrorExit;
    state->error.base.output_message = JpegSilentOutput;
    // Comes before creation, which can itself fail; jpeg_destroy_compress copes with the zeroed
    // struct in that case.
    if (setjmp(state->error.jump))
    {
        jpeg_destroy_compress(&state->cinfo);
        FreeMemory(state, kMemNewDelete);
        return false;
    }
    // Clears most of cinfo, so the destination and image fields are filled in after it.
    jpeg_CreateCompress(&state->cinfo, 62, sizeof(jpeg_compress_struct));
    state->destination.userData = userData;
    state->destination.write = write;
    state->destination.base.init_destination = JpegInitDestination;
    state->destination.base.empty_output_buffer = JpegEmpty;
    state->destination.base.term_destination = JpegTermDestination;
    state->cinfo.dest = &state->destination.base;
    state->cinfo.image_width = (JDIMENSION)width;
    state->cinfo.image_height = (JDIMENSION)height;
    state->cinfo.input_components = 3;
    state->cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space to be set, and resets the quantization tables, so the quality has to
    // follow it.
    jpeg_set_defaults(&state->cinfo);
    // The library limits quality to 1 to 100. FALSE allows table entries above 255 at very low
    // quality, beyond what baseline JPEG permits.
    jpeg_set_quality(&state->cinfo, quality, FALSE);
    jpeg_start_compress(&state->cinfo, TRUE);
    const uint8_t* base = static_cast<const uint8_t*>(pixels);
    while (state->cinfo.next_scanline < state->cinfo.image_height)
    {
        // Turns the bottom-up pixels over: with a height of 4, scanline 0 is read from row 3 in
        // memory.
        JSAMPROW row = const_cast<JSAMPROW>(base + (size_t)(height - 1 - (int)state->cinfo.next_scanline) * rowBytes);
        jpeg_write_scanlines(&state->cinfo, &row, 1);
    }
    // Writes out the remaining data through JpegTermDestination, so it has to precede the destroy
    // call.
    jpeg_finish_compress(&state->cinfo);
    jpeg_destroy_compress(&state->cinfo);
    FreeMemory(state, kMemNewDelete);
    return true;
}
