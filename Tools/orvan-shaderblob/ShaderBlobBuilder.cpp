/*
 * Turns shader text files into assets whose GLES, GLES3 and Metal sub-programs live in a binary
 * table instead of in the text. A scan of each source collects program descriptions and the text
 * ranges to replace; each description becomes a table entry, and the script keeps a
 * "GpuProgramIndex n" pointing at it. The table is kept both raw and LZ4-compressed, and both go
 * into the Shader object that a SerializedFileBuilder produces. The built-in shaders are built
 * once per process and shared by the listing and writing functions, which must be given the same
 * first free identifier to agree. Failures return an error text.
 */
#include "Tools/orvan-shaderblob/ShaderBlobBuilder.h"

#include <cctype>
#include <cstdlib>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>

#include "Runtime/Core/Files/Compression.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialize/GpuProgramBlob.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Shaders/ShaderLabParser.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/ToolFiles.h"

namespace
{
    bool ReadFile(const std::string& path, std::string& out) { return toolfiles::ReadWholeFile(path, out); }

    // Overwrites four bytes already present in the vector, in the host's byte order; it never
    // grows it, so at + 4 must not pass the end. The copy also works at unaligned positions.
    void PutWord(std::vector<uint8_t>& out, size_t at, uint32_t w) { std::memcpy(&out[at], &w, 4); }

    // Picks the program type from the platform string, where 0 means the sub-program keeps its
    // text. The trailing space in each pattern matters: it stops "gles " from matching inside
    // "gles3 ". Metal alone also needs the slot, since vertex and fragment have separate types; a
    // Metal sub-program in another slot gives 0.
    int ProgramTypeFor(const std::string& platform, const std::string& slot)
    {
        if (platform.find("gles3 ") != std::string::npos)
            return kShaderGpuProgramGLES3;
        if (platform.find("gles ") != std::string::npos)
            return kShaderGpuProgramGLES;
        if (platform.find("metal ") != std::string::npos)
            return slot == "vp" ? kShaderGpuProgramMetalVS : slot == "fp" ? kShaderGpuProgramMetalFS : 0;
        return 0;
    }

    // A half-open byte range [begin, end) of the original shader text and what goes there. With
    // begin equal to end it is a pure insertion.
    struct Replacement
    {
        size_t begin, end;
        std::string text;
    };
}

namespace
{
    // GLSL text as words, with the punctuation a declaration uses split off and comments dropped.
    std::vector<std::string> MetalSourceWords(const std::string& text)
    {
        // "layout(location=0) in vec4 in_POSITION;" becomes the ten words layout ( location = 0 )
        // in vec4 in_POSITION ; whatever the spacing, and the fixed word offsets in
        // DescribeMetalProgram rely on that. Preprocessor lines get no special treatment:
        // "#define" is a word like another, and declarations in every conditional branch are seen.
        std::vector<std::string> words;
        std::string word;
        auto flush = [&] {
            if (!word.empty())
                words.push_back(word), word.clear();
        };
        for (size_t i = 0; i < text.size(); ++i)
        {
            const char c = text[i];
            if (c == '/' && i + 1 < text.size() && text[i + 1] == '/')
            {
                flush();
                // Leaves i on the newline, which the loop's own increment then skips. The word
                // before the comment was flushed already, so text on either side of a comment is
                // never joined.
                i = text.find('\n', i);
                if (i == std::string::npos)
                    break;
            }
            else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*')
            {
                flush();
                i = text.find("*/", i + 2);
                if (i == std::string::npos)
                    break;
                // The search stopped at the '*'; this step moves to the '/', and the loop
                // increment moves past it.
                ++i;
            }
            else if (std::isspace(static_cast<unsigned char>(c)))
                flush();
            else if (std::strchr("(){}[];,=", c))
            {
                flush();
                words.emplace_back(1, c);
            }
            else
                word += c;
        }
        flush();
        return words;
    }

    bool IsPrecision(const std::string& w) { return w == "lowp" || w == "mediump" || w == "highp"; }

    // "<prefix>N" with N a small number, or -1.
    int ArgumentNumber(const std::string& name, const std::string& prefix)
    {
        // One or two digits are accepted, so the result is 0 to 99: with prefix "vtexture_",
        // "vtexture_12" gives 12, while "vtexture_" and "vtexture_123" give -1. The length limit
        // also keeps the sum below from overflowing.
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() || name.size() > prefix.size() + 2)
            return -1;
        int n = 0;
        for (size_t i = prefix.size(); i < name.size(); ++i)
        {
            if (!std::isdigit(static_cast<unsigned char>(name[i])))
                return -1;
            n = n * 10 + (name[i] - '0');
        }
        return n;
    }

    // Vertex inputs by name: the mesh channel each reads.
    int MetalInputChannel(const std::string& name)
    {
        static const std::pair<const char*, int> kInputs[] = {
            {"in_POSITION", kShaderChannelVertex}, {"in_NORMAL", kShaderChannelNormal},       {"in_COLOR", kShaderChannelColor},
            {"in_TEXCOORD0", kShaderChannelTexCoord0}, {"in_TEXCOORD1", kShaderChannelTexCoord1}, {"in_TEXCOORD2", kShaderChannelTexCoord2},
            {"in_TEXCOORD3", kShaderChannelTexCoord3}, {"in_TANGENT", kShaderChannelTangent},
        };
        for (const auto& [n, channel] : kInputs)
            if (name == n)
                return channel;
        return -1;
    }
}

// Cuts one stage out of a source that holds several, then reads its constant block, samplers and
// vertex inputs into d, replacing d.code with the cut text. On failure d may be partly filled and
// error names just the problem; BuildShaderSource adds the asset, platform and slot in front.
bool DescribeMetalProgram(const std::string& source, bool vertexStage, GpuProgramDescription& d, std::string& error)
{
    // The stage's entry and the text shared by all entries (before the first one).
    const char* stage = vertexStage ? "vertex" : "fragment";
    // Byte offsets, with npos for not found yet: shared is where the first entry of any stage
    // starts, begin the wanted entry, end the entry after it. With a vertex entry at 100 and a
    // fragment entry at 400 in 900 bytes, the vertex stage takes 0-100 and 100-400, the fragment
    // stage 0-100 and 400-900.
    size_t shared = std::string::npos, begin = std::string::npos, end = std::string::npos;
    for (size_t line = 0; line < source.size();)
    {
        size_t eol = source.find('\n', line);
        if (eol == std::string::npos)
            eol = source.size();
        // Only "#pragma" lines are read as words: a stream per line was most of this scan.
        size_t first = line;
        while (first < eol && (source[first] == ' ' || source[first] == '\t'))
            ++first;
        if (source.compare(first, 7, "#pragma") != 0)
        {
            line = eol + 1;
            continue;
        }
        std::istringstream words(source.substr(line, eol - line));
        std::string pragma, entry, which;
        words >> pragma >> entry >> which;
        if (pragma == "#pragma" && entry == "entry")
        {
            if (shared == std::string::npos)
                shared = line;
            // Tested before begin is set for this line; the other way round an entry would end on
            // its own first line and come out empty.
            if (begin != std::string::npos && end == std::string::npos)
                end = line;
            if (which == stage)
            {
                if (begin != std::string::npos)
                {
                    error = std::string("two ") + stage + " entries";
                    return false;
                }
                begin = line;
            }
        }
        line = eol + 1;
    }
    if (begin == std::string::npos)
    {
        error = std::string("no \"#pragma entry ") + stage + "\" in the source";
        return false;
    }
    if (end == std::string::npos)
        end = source.size();
    const std::string text = source.substr(0, shared) + source.substr(begin, end - begin);
    d.code.assign(text.begin(), text.end());

    const std::vector<std::string> w = MetalSourceWords(text);
    const std::string bufferPrefix = vertexStage ? "vbuffer_" : "fbuffer_";
    const std::string texturePrefix = vertexStage ? "vtexture_" : "ftexture_";
    std::vector<std::pair<int, int>> samplers;                // argument, dimension
    std::vector<std::pair<std::string, int>> textureNames;    // engine name, argument
    bool haveBlock = false;
    for (size_t i = 0; i < w.size(); ++i)
    {
        // Collects engine names from lines such as "#define _Name ftexture_0". Defines for the
        // other stage's textures do not match the prefix and are passed over, so both stages'
        // names may stand in the shared text.
        if (w[i] == "#define" && i + 2 < w.size() && ArgumentNumber(w[i + 2], texturePrefix) >= 0)
            textureNames.emplace_back(w[i + 1], ArgumentNumber(w[i + 2], texturePrefix));
        else if (w[i] == "uniform" && i + 2 < w.size() && w[i + 2] == "{")
        {
            // A constant block: std140, members float, vec4 or mat4 (where std140 and the engine's packing agree).
            const std::string& name = w[i + 1];
            const int argument = ArgumentNumber(name, bufferPrefix);
            // ArgumentNumber gives -1 for a name without the stage's prefix, so this refuses both
            // a foreign block name and any number but 0.
            if (argument != 0)
            {
                error = "block '" + name + "': constants come in " + bufferPrefix + "0 only";
                return false;
            }
            bool std140 = false;
            // Looks back at most six words for the qualifier, enough for "layout ( std140 , x )"
            // with one further qualifier. The start is clamped to 0 because i is unsigned.
            for (size_t k = i >= 6 ? i - 6 : 0; k < i; ++k)
                std140 = std140 || w[k] == "std140";
            if (!std140 || haveBlock)
            {
                error = "block '" + name + "': " + (haveBlock ? "declared twice" : "needs layout(std140)");
                return false;
            }
            haveBlock = true;
            // The size is unknown until the members have been read; 0 stands in and is replaced
            // after the loop. That later step uses constantBuffers.back(), so no other buffer may
            // be added in between.
            d.AddConstantBuffer(name, 0);
            d.AddConstantBufferBinding(name, 0);
            uint32_t offset = 0;
            // Skips "uniform", the block name and "{", landing on the first member. Each pass of
            // the loop then consumes one whole member up to and including its ';'.
            size_t k = i + 3;
            while (k < w.size() && w[k] != "}")
            {
                while (k < w.size() && IsPrecision(w[k]))
                    ++k;
                if (k + 2 >= w.size())
                    break;
                const std::string type = w[k], member = w[k + 1];
                int array = 0;
                k += 2;
                if (w[k] == "[" && k + 2 < w.size() && w[k + 2] == "]")
                {
                    // Only a literal size works: atoi returns 0 for a macro or constant name,
                    // which is then reported as an error instead of giving a wrong layout.
                    array = std::atoi(w[k + 1].c_str());
                    if (array <= 0)
                    {
                        error = "block '" + name + "': member '" + member + "' has no array size";
                        return false;
                    }
                    k += 3;
                }
                if (k >= w.size() || w[k] != ";")
                {
                    error = "block '" + name + "': cannot read the member after '" + type + "'";
                    return false;
                }
                ++k;
                const uint32_t count = uint32_t(std::max(array, 1));
                // A lone float takes the next 4 bytes. Float arrays are refused because std140
                // would spread their elements 16 bytes apart.
                if (type == "float" && array == 0)
                {
                    d.AddVectorParam(member, int32_t(offset), 0, 0, 1);
                    offset += 4;
                }
                else if (type == "vec4" || type == "mat4")
                {
                    // Rounds up to a multiple of 16, as std140 aligns vec4 and mat4. For "float a;
                    // vec4 b; mat4 c[2]; float d;" a is at 0, b moves from 4 to 16, c is at 32 and
                    // takes 128 bytes, d is at 160, and the block size is rounded from 164 to 176.
                    offset = (offset + 15u) & ~15u;
                    if (type == "vec4")
                        d.AddVectorParam(member, int32_t(offset), array, 0, 4);
                    else
                        d.AddMatrixParam(member, int32_t(offset), array, 0, 4);
                    offset += (type == "vec4" ? 16u : 64u) * count;
                }
                else
                {
                    error = "block '" + name + "': member '" + member + "' is a " + type + (array ? " array" : "") +
                            "; the block takes float, vec4 and mat4 members (and arrays of vec4 and mat4)";
                    return false;
                }
            }
            d.constantBuffers.back().size = int32_t((offset + 15u) & ~15u);
            // Leaves i on the closing brace, so the outer loop does not read the members a second
            // time.
            i = k;
        }
        else if (w[i] == "uniform" && i + 3 < w.size())
        {
            // Handles a uniform outside a block, such as "uniform highp sampler2D ftexture_0;",
            // with precision words skipped to reach the type.
            size_t k = i + 1;
            while (k < w.size() && IsPrecision(w[k]))
                ++k;
            if (k + 1 >= w.size())
                continue;
            const std::string& type = w[k];
            const int argument = ArgumentNumber(w[k + 1], texturePrefix);
            const int dimension = type == "sampler2D" || type == "sampler2DShadow" ? kTexDim2D : type == "sampler3D" ? kTexDim3D
                                  : type == "samplerCube"                          ? kTexDimCUBE
                                  : type == "sampler2DArray"                       ? kTexDim2DArray
                                                                                   : 0;
            // A dimension of 0 marks a type that is not one of the listed samplers, so a loose
            // "uniform vec4" is an error and not silently dropped. sampler2DShadow counts as a
            // plain 2D texture.
            if (dimension == 0 || argument < 0)
            {
                error = "uniform '" + w[k + 1] + "': outside a block only " + texturePrefix + "N samplers are arguments";
                return false;
            }
            samplers.emplace_back(argument, dimension);
        }
        else if (vertexStage && w[i] == "layout" && i + 9 < w.size() && w[i + 1] == "(" && w[i + 2] == "location" && w[i + 3] == "=" && w[i + 5] == ")" &&
                 w[i + 6] == "in")
        {
            // The type follows "in" and any precision words, and the input's name follows the
            // type. The name picks the mesh channel and the location picks the program input, so
            // location 0 binds to 12 and location 15 to 27.
            size_t k = i + 7;
            while (k < w.size() && IsPrecision(w[k]))
                ++k;
            if (k + 1 >= w.size())
                break;
            const int location = std::atoi(w[i + 4].c_str());
            const int channel = MetalInputChannel(w[k + 1]);
            if (channel < 0 || location < 0 || location >= 16)
            {
                error = "input '" + w[k + 1] + "' at location " + w[i + 4] +
                        ": inputs are in_POSITION, in_NORMAL, in_COLOR, in_TEXCOORD0..3 or in_TANGENT at locations 0..15";
                return false;
            }
            // Attribute n of the pipeline reads program input 12 + n.
            d.channels.Bind(channel, 12 + location);
        }
    }
    // Matching waits until all words are read, because a name's #define may stand before or after
    // the sampler it names. If several defines name one argument, the first is used.
    for (const std::pair<int, int>& sampler : samplers)
    {
        const int argument = sampler.first;
        const auto named = std::find_if(textureNames.begin(), textureNames.end(), [argument](const std::pair<std::string, int>& t) { return t.second == argument; });
        if (named == textureNames.end())
        {
            error = texturePrefix + std::to_string(argument) + " has no engine name (\"#define _Name " + texturePrefix + std::to_string(argument) + "\")";
            return false;
        }
        d.AddTextureParam(named->first, argument, argument, sampler.second);
    }
    // The reverse check: a name whose sampler was never declared is an error too, so a mistyped
    // number shows up at build time.
    for (const std::pair<std::string, int>& named : textureNames)
    {
        const int argument = named.second;
        if (std::none_of(samplers.begin(), samplers.end(), [argument](const std::pair<int, int>& s) { return s.first == argument; }))
        {
            error = "'" + named.first + "' names " + texturePrefix + std::to_string(argument) + ", which is not declared";
            return false;
        }
    }
    return true;
}

// Layout: a count, then an offset and a length per entry, then the entries padded to 4 bytes. For
// entries of 5 and 8 bytes the header takes 20 bytes, the first entry lies at 20 with length 5,
// the second at 28 with length 8, and the table ends at 36.
std::vector<uint8_t> BuildSubProgramTable(const std::vector<std::vector<uint8_t>>& entries)
{
    std::vector<uint8_t> out(4 + 8 * entries.size());
    PutWord(out, 0, static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // Offsets count from the start of the table and must be taken before the entry is
        // appended, when the current size is exactly where it will begin. The length written is
        // the unpadded one.
        PutWord(out, 4 + 8 * i, static_cast<uint32_t>(out.size()));
        PutWord(out, 8 + 8 * i, static_cast<uint32_t>(entries[i].size()));
        out.insert(out.end(), entries[i].begin(), entries[i].end());
        while (out.size() % 4)
            out.push_back(0);
    }
    return out;
}

// An empty result means failure. The caller can rely on that, as a table holds at least its 4-byte
// count.
std::vector<uint8_t> CompressSubProgramTable(const std::vector<uint8_t>& table)
{
    ICompressor* lz4 = CreateCompressor(kCompressionLZ4, kMemTempAlloc);
    if (!lz4)
        return {};
    std::vector<uint8_t> out(lz4->GetMaxCompressedSize(static_cast<uint32_t>(table.size())));
    // Goes in as the room available and comes back as the bytes written, to which the buffer is
    // trimmed at the end.
    size_t size = out.size();
    const bool ok = lz4->CompressMemory(table.data(), table.size(), out.data(), size);
    // Released before the result is looked at, so the failure path frees the compressor as well.
    DestroyCompressor(lz4, kMemTempAlloc);
    if (!ok)
        return {};
    out.resize(size);
    return out;
}

// Makes one pass over the tokens, reacting to Program and SubProgram and passing over the rest.
// The text is not touched during the scan, since the recorded offsets refer to the original; the
// edits come at the end. When it returns false, out holds no complete shader.
bool BuildShaderSource(const std::string& text, const std::string& folder, const std::string& assetName, BuiltShaderSource& out, std::string& error)
{
    out = BuiltShaderSource();
    out.assetName = assetName;
    ShaderErrors errors;
    ShaderLab::Scanner scanner;
    scanner.BeginBuffer(text.data(), text.size(), &errors);
    std::vector<std::vector<uint8_t>> entries;
    std::vector<Replacement> replacements;
    std::string slot;   // the Program the sub-programs belong to: "vp", "fp", ...
    for (int tok = scanner.NextToken(); tok != ShaderLab::kTokEnd; tok = scanner.NextToken())
    {
        if (tok == ShaderLab::kTokProgram)
        {
            if (scanner.NextToken() == ShaderLab::kTokString)
                slot = scanner.Text();
            continue;
        }
        if (tok != ShaderLab::kTokSubProgram)
            continue;
        if (scanner.NextToken() != ShaderLab::kTokString)
            continue;   // a sub-program without platform stays as written
        const std::string platform = scanner.Text();
        const int type = ProgramTypeFor(platform, slot);
        if (scanner.NextToken() != '{')
        {
            error = assetName + ": '{' expected after SubProgram \"" + platform + "\"";
            return false;
        }
        // Just behind the opening brace. If a GLES sub-program has no source string, the
        // replacement keeps this empty range, so the index is inserted here and its table entry
        // has empty code.
        const size_t bodyStart = scanner.TokenEnd();
        GpuProgramDescription d;
        d.programType = static_cast<uint32_t>(type);
        Replacement code{bodyStart, bodyStart, ""};
        bool haveCode = false;
        // Counts open braces to find the sub-program's end. A string is taken as source at depth 1
        // only, so strings in nested blocks are not mistaken for code; if there are several at
        // depth 1, the last one is used.
        int depth = 1;
        while (depth > 0)
        {
            const int t = scanner.NextToken();
            if (t == ShaderLab::kTokEnd)
            {
                error = assetName + ": SubProgram \"" + platform + "\" not closed";
                return false;
            }
            if (t == '{')
                ++depth;
            else if (t == '}')
                --depth;
            else if (t == ShaderLab::kTokKeywords)
            {
                if (scanner.NextToken() != '{')
                    continue;
                // Reads up to the first token that is not a string, normally the closing brace.
                // Both braces of the keyword list are consumed here, so depth stays balanced.
                for (int k = scanner.NextToken(); k == ShaderLab::kTokString; k = scanner.NextToken())
                    d.keywords.Enable(ShaderKeywords::GetOrCreate(scanner.Text().c_str()));
            }
            else if (t == ShaderLab::kTokBind || t == ShaderLab::kTokConstBuffer || t == ShaderLab::kTokBindCB)
                scanner.NextToken();   // their strings are names, not code
            else if (t == ShaderLab::kTokString && depth == 1)
            {
                std::string body = scanner.Text();
                if (body.rfind("file:", 0) == 0)
                {
                    // "file:NAME?KEYWORD" is NAME with KEYWORD defined after its #version line:
                    // one source serves the keyword's variant ("?A+B" defines both).
                    std::string name = body.substr(5), define;
                    if (const size_t mark = name.find('?'); mark != std::string::npos)
                    {
                        define = name.substr(mark + 1);
                        name.resize(mark);
                    }
                    const std::string path = folder + "/" + name;
                    // Runs before the platform type is considered, so a missing file fails the
                    // build even for a platform whose text is kept as it stands.
                    if (!ReadFile(path, body))
                    {
                        error = assetName + ": cannot read " + path;
                        return false;
                    }
                    if (!define.empty())
                    {
                        // GLSL wants #version ahead of other directives, so the defines go at the
                        // start of the second line, or at the very start when the source has no
                        // #version there.
                        const bool versioned = body.rfind("#version", 0) == 0;
                        const size_t at = versioned ? body.find('\n') : std::string::npos;
                        const size_t insert = versioned ? (at == std::string::npos ? body.size() : at + 1) : 0;
                        std::string defines;
                        // For "A+B" the first pass takes 0 to 1 and writes "#define A 1", the
                        // second takes 2 to 3 and writes "#define B 1", and from becomes 4, past
                        // the size of 3. Empty pieces, as in "A++B", add nothing.
                        for (size_t from = 0; from <= define.size();)
                        {
                            const size_t plus = std::min(define.find('+', from), define.size());
                            if (plus > from)
                                defines += "#define " + define.substr(from, plus - from) + " 1\n";
                            from = plus + 1;
                        }
                        body.insert(insert, defines);
                    }
                }
                d.code.assign(body.begin(), body.end());
                code = {scanner.TokenStart(), scanner.TokenEnd(), ""};
                haveCode = true;
            }
        }
        if (type == 0)
            continue;   // other platforms keep their text
        if (type == kShaderGpuProgramMetalVS || type == kShaderGpuProgramMetalFS)
        {
            // Metal has no reflection: the entry carries the layout read from the source.
            const std::string where = assetName + ": SubProgram \"" + platform + "\" of Program \"" + slot + "\": ";
            if (!haveCode)
            {
                error = where + "a Metal program needs its source";
                return false;
            }
            std::string why;
            // Passes a copy of the code, because the call assigns d.code, the stage's share of the
            // text, while still reading its source.
            if (!DescribeMetalProgram(std::string(d.code.begin(), d.code.end()), type == kShaderGpuProgramMetalVS, d, why))
            {
                error = where + why;
                return false;
            }
        }
        // The index is taken before the entry is pushed, so the number in the text is the entry's
        // position in the table, from 0. Sub-programs that keep their text use up no number.
        code.text = " GpuProgramIndex " + std::to_string(entries.size()) + " ";
        replacements.push_back(code);
        entries.push_back(WriteGpuProgramBlob(d));
    }
    // Checked after the whole scan; the first recorded scanner error is the one reported.
    if (errors.HasErrors())
    {
        error = assetName + ": " + errors.Records().begin()->message;
        return false;
    }
    out.script = text;
    // Works from the last range to the first: a replacement changes the length of the text behind
    // it, so going forward would shift the ranges still to come. The scan recorded them in rising
    // order.
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it)
        out.script.replace(it->begin, it->end - it->begin, it->text);
    out.entryCount = static_cast<uint32_t>(entries.size());
    out.blob = BuildSubProgramTable(entries);
    out.compressedBlob = CompressSubProgramTable(out.blob);
    if (out.compressedBlob.empty())
    {
        error = assetName + ": compression failed";
        return false;
    }
    return true;
}

// The file's own folder is where its "file:" names are looked up, and its name with the extension
// becomes the asset name: "shaders/A.shader" gives "shaders" and "A.shader". A path without a
// slash uses the current folder.
bool BuildShaderFile(const std::string& path, BuiltShaderSource& out, std::string& error)
{
    std::string text;
    if (!ReadFile(path, text))
    {
        error = "cannot read " + path;
        return false;
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return BuildShaderSource(text, folder, name, out, error);
}

// Takes the files directly in the folder and stops at the first that fails, leaving the ones built
// before it in out.
bool BuildShaderFolder(const std::string& folder, std::vector<BuiltShaderSource>& out, std::string& error)
{
    out.clear();
    DIR* dir = opendir(folder.c_str());
    if (!dir)
    {
        error = "cannot open " + folder;
        return false;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir))
    {
        const std::string n = e->d_name;
        // More than 7 characters are required, so a file named just ".shader" is not taken.
        if (n.size() > 7 && n.compare(n.size() - 7, 7, ".shader") == 0)
            names.push_back(n);
    }
    closedir(dir);
    // readdir promises no order, and identifiers are handed out by position; sorting makes the
    // same set of files give the same identifiers on every machine.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
    {
        BuiltShaderSource s;
        if (!BuildShaderFile(folder + "/" + n, s, error))
            return false;
        out.push_back(std::move(s));
    }
    return true;
}

// Fills a shader the caller has already created and returns the same pointer. The compressed blob
// is handed over with the raw table's size, which the compressed bytes alone do not tell.
Shader* CreateBuiltShader(const BuiltShaderSource& source, Shader* shader)
{
    shader->SetName(source.assetName.c_str());
    // Stored as the asset holds it: the text, the compressed blob for writing, the table for a parse now.
    static_cast<TextAsset*>(shader)->TextAsset::SetScript(core::string(source.script.c_str()), false);
    shader->SetCompressedBlob(source.compressedBlob, static_cast<uint32_t>(source.blob.size()));
    shader->SetSubProgramBlob(source.blob.data(), source.blob.size());
    return shader;
}

// Identifiers advance only when an object was produced, so they run without gaps from
// firstLocalID; the return value is how many were added.
int AddBuiltShaders(SerializedFileBuilder& builder, const std::vector<BuiltShaderSource>& shaders, int64_t firstLocalID)
{
    int added = 0;
    for (const BuiltShaderSource& s : shaders)
        if (Shader* shader = static_cast<Shader*>(builder.Produce(Shader::kClassID, firstLocalID + added)))
        {
            CreateBuiltShader(s, shader);
            ++added;
        }
    return added;
}

namespace
{
// A shader the built-in table names takes the table's identifier, the others the next free one.
std::vector<int64_t> AssignBuiltinShaderIdentifiers(const std::vector<BuiltShaderSource>& shaders, int64_t firstFreeLocalID)
{
    // Parallel to shaders, one identifier each. With 100 as the first free one and only the second
    // of three shaders in the table, under 7, the result is 100, 7, 101. Nothing here compares the
    // free range with the table, so the caller must start it clear of the table's identifiers.
    std::vector<int64_t> ids;
    int64_t next = firstFreeLocalID;
    for (const BuiltShaderSource& s : shaders)
    {
        // 0 means the table has no row for this shader, so it cannot serve as a real identifier
        // there.
        int64_t id = 0;
        for (const BuiltinResourceManager::TableEntry& e : BuiltinResourceManager::GetTable())
            if (e.classID == Shader::kClassID && s.assetName == e.name)
                id = e.localIdentifier;
        ids.push_back(id ? id : next++);
    }
    return ids;
}
} // namespace

// Returns the quoted name, as in Shader "A/B" giving A/B, or an empty string when there is no
// declaration or its closing quote is absent.
std::string GetDeclaredShaderName(const std::string& text)
{
    // The first "Shader" keyword outside comments, followed by its quoted name.
    size_t i = 0;
    while (i < text.size())
    {
        if (text.compare(i, 2, "//") == 0)
        {
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
            continue;
        }
        if (text.compare(i, 2, "/*") == 0)
        {
            i = text.find("*/", i + 2);
            if (i == std::string::npos)
                break;
            i += 2;
            continue;
        }
        // The character before must not be a letter or digit, so "MyShader" does not match. Longer
        // words such as "ShaderX" fail on the quote test below, and the search goes on.
        if (text.compare(i, 6, "Shader") == 0 && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]))))
        {
            size_t q = i + 6;
            while (q < text.size() && std::isspace(static_cast<unsigned char>(text[q])))
                ++q;
            if (q < text.size() && text[q] == '"')
            {
                const size_t end = text.find('"', q + 1);
                return end == std::string::npos ? std::string() : text.substr(q + 1, end - q - 1);
            }
        }
        ++i;
    }
    return std::string();
}

namespace
{
// The engine's shader folder is fixed for the process, and a data build both lists its shaders'
// identities and writes them: compiling every variant of every built-in shader twice was a fifth of
// a build's time. A failed build is not kept, so the next call reports the error again.
const std::vector<BuiltShaderSource>* BuiltinShadersOnce(std::string& error)
{
    static std::mutex lock;
    static std::unique_ptr<const std::vector<BuiltShaderSource>> built;
    // Held during the whole build, so a second thread waits for the result and does not build its
    // own. The returned pointer may be used after the lock is released, because a finished list is
    // never replaced or changed.
    std::lock_guard<std::mutex> hold(lock);
    if (!built)
    {
        auto shaders = std::make_unique<std::vector<BuiltShaderSource>>();
        if (!BuildShaderFolder(GetBuiltinShaderSourceFolder(), *shaders, error))
            return nullptr;
        built = std::move(shaders);
    }
    return built.get();
}
} // namespace

// Gives the identities without creating objects. out is left as it was if the build fails.
bool ListBuiltinShaderIdentities(int64_t firstFreeLocalID, std::vector<BuiltinShaderIdentity>& out, std::string& error)
{
    const std::vector<BuiltShaderSource>* built = BuiltinShadersOnce(error);
    if (!built)
        return false;
    const std::vector<BuiltShaderSource>& shaders = *built;
    const std::vector<int64_t> ids = AssignBuiltinShaderIdentifiers(shaders, firstFreeLocalID);
    out.clear();
    for (size_t i = 0; i < shaders.size(); ++i)
        out.push_back({shaders[i].assetName, GetDeclaredShaderName(shaders[i].script), ids[i]});
    return true;
}

// Returns -1 if the shaders cannot be built, otherwise how many were added. Unlike
// AddBuiltShaders, each identifier is fixed before anything is produced, so a shader that yields
// no object leaves a gap and the others keep the identifiers the listing gave.
int AddBuiltinShadersToResources(SerializedFileBuilder& builder, int64_t firstFreeLocalID, std::string& error)
{
    const std::vector<BuiltShaderSource>* built = BuiltinShadersOnce(error);
    if (!built)
        return -1;
    const std::vector<BuiltShaderSource>& shaders = *built;
    const std::vector<int64_t> ids = AssignBuiltinShaderIdentifiers(shaders, firstFreeLocalID);
    int added = 0;
    for (size_t i = 0; i < shaders.size(); ++i)
    {
        const BuiltShaderSource& s = shaders[i];
        if (Shader* shader = static_cast<Shader*>(builder.Produce(Shader::kClassID, ids[i])))
        {
            CreateBuiltShader(s, shader);
            ++added;
        }
    }
    return added;
}

namespace
{
// A function-local static is set up on first use, so other static initialisers may call this. The
// reference lets the setter below write to the same string.
std::string& BuiltinShaderSourceFolder()
{
    static std::string folder = ORVAN_SHADER_SOURCE_DIR;
    return folder;
}
} // namespace

std::string GetBuiltinShaderSourceFolder() { return BuiltinShaderSourceFolder(); }

// Must run before the first successful listing or adding of built-in shaders, as the list kept
// from then on is not rebuilt for a new folder. The string has no lock, so set it before other
// threads read it.
void SetBuiltinShaderSourceFolder(const std::string& folder) { BuiltinShaderSourceFolder() = folder; }
