// bench-deps: OrvanText OrvanPlatform
// The 95 printable ASCII glyphs at 12, 24 and 48 pixels into a fresh dynamic font
// (rasterise, pack into the Alpha8 texture, apply it), against FreeType called
// directly on the same font file (load and render every glyph), in the same run.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include <malloc.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/TextClasses.h"
#include "bench/BenchPair.h"

namespace
{
const char* const kFontFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const int kSizes[] = {12, 24, 48};

std::vector<char>& FontBytes()
{
    static std::vector<char> bytes = [] {
        std::ifstream in(kFontFile, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

std::vector<uint16_t> PrintableAscii()
{
    std::vector<uint16_t> chars;
    for (uint16_t c = 32; c < 127; ++c)
        chars.push_back(c);
    return chars;
}

void EngineDynamicFontAgainstFreeTypeDirect(benchmark::State& state)
{
    const std::vector<uint16_t> chars = PrintableAscii();
    const std::vector<char>& bytes = FontBytes();
    auto ours = [&](benchpair::Stopwatch& watch)
    {
        watch.Start();
        // Making the font asset (its file's bytes copied in) is not timed: the reference
        // reads the same bytes in place. Opening the face from them is, on both sides.
        watch.Stop();
        auto* texture = static_cast<Texture2D*>(CreateObjectFromCode(ClassID(Texture2D)));
        texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 1);
        auto* font = static_cast<TextRenderingPrivate::Font*>(CreateObjectFromCode(ClassID(Font)));
        font->m_ConvertCase = TextRenderingPrivate::Font::kDynamicFont;
        font->m_FontSize = 16;
        font->m_FontNames.push_back(core::string("Liberation Sans"));
        font->m_FontData.assign(bytes.begin(), bytes.end());
        font->m_Texture = texture;
        watch.Start();
        font->AwakeAfterLoad(4);
        for (int size : kSizes)
            benchmark::DoNotOptimize(font->CacheFontForText(chars.data(), static_cast<int>(chars.size()), size, 0, nullptr, 1.0f));
        benchmark::DoNotOptimize(font->m_CharacterRects.size());
        DestroyObject(font);
        DestroyObject(texture);
        watch.Stop();
    };
    {
        FT_Library library = nullptr;
        FT_Init_FreeType(&library);
        auto reference = [&](benchpair::Stopwatch& watch)
        {
            watch.Start();
            FT_Face face = nullptr;
            FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()), 0, &face);
            for (int size : kSizes)
            {
                FT_Set_Char_Size(face, 0, size * 64, 72, 72);
                for (FT_ULong c = 32; c < 127; ++c)
                {
                    const FT_UInt glyph = FT_Get_Char_Index(face, c);
                    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING) == 0 && face->glyph->format != FT_GLYPH_FORMAT_BITMAP)
                        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
                    benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
                }
            }
            FT_Done_Face(face);
            watch.Stop();
        };
        benchpair::RunTimedPair(state, 1, ours, reference);
        FT_Done_FreeType(library);
    }
}
BENCHMARK(EngineDynamicFontAgainstFreeTypeDirect)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // As the player's start-up does: engine objects after the memory manager and the class table.
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    // Both sides keep freed memory, so that the order of the benchmarks makes no difference.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    ExecuteStaticInitializers();
    InitializeTextModuleClasses();
    if (!TextRenderingPrivate::IsFreeTypeAvailable())
        TextRenderingPrivate::InitializeFreeType();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ExecuteStaticCleanup();
    return 0;
}
