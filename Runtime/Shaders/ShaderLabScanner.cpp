// The ShaderLab scanner: longest match among the rules of the current mode;
// on equal lengths keywords win, then bracketed names, numbers, directives,
// identifiers and strings.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Shaders/ShaderLabParser.h"

namespace ShaderLab
{
namespace
{
    // One bit per scanner mode, placed at the mode's own value, so a table row can be active in
    // several modes at once and Scan can test it against 1u << m_Mode. This needs mode values that
    // are distinct and small enough to be shift counts in 32 bits.
    enum ModeBits : uint32_t
    {
        kMInitial = 1 << Scanner::kInitial,
        kMTexture = 1 << Scanner::kTexture,
        kMFog = 1 << Scanner::kFog,
        kMColorMaterial = 1 << Scanner::kColorMaterial,
        kMStencil = 1 << Scanner::kStencil,
        kMTexGen = 1 << Scanner::kTexGen,
        kMChannel = 1 << Scanner::kChannel,
        kMCompare = 1 << Scanner::kCompare,
        kMColorMask = 1 << Scanner::kColorMaskMode,
        // The general keywords stay active in these five modes, so the side modes for TexGen,
        // channels, comparisons and colour masks add words to the general set instead of replacing
        // it. Fog, Stencil, Texture and ColorMaterial are left out and know only the rows that
        // name them.
        kMGeneral = kMInitial | kMTexGen | kMChannel | kMCompare | kMColorMask,
    };
    // Kept apart from the mode values, which serve as shift counts and so cannot be negative. Scan
    // tests for it before casting `next` to a Mode.
    constexpr int kStay = -1;

    // One row of the keyword table. The same word may have several rows: `zero` is a stencil
    // operation with value 1 in Stencil mode, but a blend factor with value 0 in the general
    // modes.
    struct Keyword
    {
        // Must be lower case, because matching lowers only the source character and compares it
        // with this text as it stands. It need not be an identifier: `}`, `2d` and `previous
        // alpha` are rows too, and the last one matches with exactly one space.
        const char* text;
        int token;
        // Handed to the caller through m_Value; its meaning depends on the token. `lequal` gives
        // kTokCompareFunction with 4, for instance, while `global` in Fog gives kTokFogMode with
        // -1.
        int value;
        uint32_t modes;
        int next;   // mode after the word, or kStay
    };

    // Mode-specific words first: where two active words are the same, the earlier wins.
    const Keyword kKeywords[] = {
        // Channel words (Channel mode's `color` wins over the general one).
        {"vertex", kTokVertexChannel, 0, kMChannel, Scanner::kInitial},
        {"color", kTokVertexChannel, 1, kMChannel, Scanner::kInitial},
        {"color0", kTokVertexChannel, 1, kMChannel, Scanner::kInitial},
        {"normal", kTokVertexChannel, 2, kMChannel, Scanner::kInitial},
        {"texcoord", kTokVertexChannel, 3, kMChannel, Scanner::kInitial},
        {"texcoord0", kTokVertexChannel, 4, kMChannel, Scanner::kInitial},
        {"texcoord1", kTokVertexChannel, 5, kMChannel, Scanner::kInitial},
        {"texcoord2", kTokVertexChannel, 6, kMChannel, Scanner::kInitial},
        {"texcoord3", kTokVertexChannel, 7, kMChannel, Scanner::kInitial},
        {"texcoord4", kTokVertexChannel, 8, kMChannel, Scanner::kInitial},
        {"texcoord5", kTokVertexChannel, 9, kMChannel, Scanner::kInitial},
        {"texcoord6", kTokVertexChannel, 10, kMChannel, Scanner::kInitial},
        {"texcoord7", kTokVertexChannel, 11, kMChannel, Scanner::kInitial},
        {"attr0", kTokVertexChannel, 12, kMChannel, Scanner::kInitial},
        {"attr1", kTokVertexChannel, 13, kMChannel, Scanner::kInitial},
        {"attr2", kTokVertexChannel, 14, kMChannel, Scanner::kInitial},
        {"attr3", kTokVertexChannel, 15, kMChannel, Scanner::kInitial},
        {"attr4", kTokVertexChannel, 16, kMChannel, Scanner::kInitial},
        {"attr5", kTokVertexChannel, 17, kMChannel, Scanner::kInitial},
        {"attr6", kTokVertexChannel, 18, kMChannel, Scanner::kInitial},
        {"attr7", kTokVertexChannel, 19, kMChannel, Scanner::kInitial},
        {"attr8", kTokVertexChannel, 20, kMChannel, Scanner::kInitial},
        {"attr9", kTokVertexChannel, 21, kMChannel, Scanner::kInitial},
        {"attr10", kTokVertexChannel, 22, kMChannel, Scanner::kInitial},
        {"attr11", kTokVertexChannel, 23, kMChannel, Scanner::kInitial},
        {"attr12", kTokVertexChannel, 24, kMChannel, Scanner::kInitial},
        {"attr13", kTokVertexChannel, 25, kMChannel, Scanner::kInitial},
        {"attr14", kTokVertexChannel, 26, kMChannel, Scanner::kInitial},
        {"attr15", kTokVertexChannel, 27, kMChannel, Scanner::kInitial},
        // Fog words.
        {"color", kTokColor, 0, kMFog, kStay},
        {"mode", kTokMode, 0, kMFog, kStay},
        {"density", kTokDensity, 0, kMFog, kStay},
        {"range", kTokRange, 0, kMFog, kStay},
        {"off", kTokFogMode, 0, kMFog, kStay},
        {"linear", kTokFogMode, 1, kMFog, kStay},
        {"exp", kTokFogMode, 2, kMFog, kStay},
        {"exp2", kTokFogMode, 3, kMFog, kStay},
        {"global", kTokFogMode, -1, kMFog, kStay},
        {"}", '}', 0, kMFog | kMStencil | kMTexture, Scanner::kInitial},
        // Colour-material modes.
        {"emission", kTokColorMaterialMode, 1, kMColorMaterial, Scanner::kInitial},
        {"ambientanddiffuse", kTokColorMaterialMode, 2, kMColorMaterial, Scanner::kInitial},
        // Stencil words.
        {"ref", kTokRef, 0, kMStencil, kStay},
        {"readmask", kTokReadMask, 0, kMStencil, kStay},
        {"writemask", kTokWriteMask, 0, kMStencil, kStay},
        {"comp", kTokComp, 0, kMStencil, kStay},
        {"compfront", kTokCompFront, 0, kMStencil, kStay},
        {"compback", kTokCompBack, 0, kMStencil, kStay},
        {"pass", kTokPassOp, 0, kMStencil, kStay},
        {"fail", kTokFailOp, 0, kMStencil, kStay},
        {"zfail", kTokZFailOp, 0, kMStencil, kStay},
        {"passfront", kTokPassFront, 0, kMStencil, kStay},
        {"failfront", kTokFailFront, 0, kMStencil, kStay},
        {"zfailfront", kTokZFailFront, 0, kMStencil, kStay},
        {"passback", kTokPassBack, 0, kMStencil, kStay},
        {"failback", kTokFailBack, 0, kMStencil, kStay},
        {"zfailback", kTokZFailBack, 0, kMStencil, kStay},
        {"keep", kTokStencilOperation, 0, kMStencil, kStay},
        {"zero", kTokStencilOperation, 1, kMStencil, kStay},
        {"replace", kTokStencilOperation, 2, kMStencil, kStay},
        {"incrsat", kTokStencilOperation, 3, kMStencil, kStay},
        {"decrsat", kTokStencilOperation, 4, kMStencil, kStay},
        {"invert", kTokStencilOperation, 5, kMStencil, kStay},
        {"incrwrap", kTokStencilOperation, 6, kMStencil, kStay},
        {"decrwrap", kTokStencilOperation, 7, kMStencil, kStay},
        // Compare functions (Compare: back to Initial; Stencil: stay).
        {"never", kTokCompareFunction, 1, kMCompare, Scanner::kInitial},
        {"less", kTokCompareFunction, 2, kMCompare, Scanner::kInitial},
        {"equal", kTokCompareFunction, 3, kMCompare, Scanner::kInitial},
        {"lequal", kTokCompareFunction, 4, kMCompare, Scanner::kInitial},
        {"greater", kTokCompareFunction, 5, kMCompare, Scanner::kInitial},
        {"notequal", kTokCompareFunction, 6, kMCompare, Scanner::kInitial},
        {"gequal", kTokCompareFunction, 7, kMCompare, Scanner::kInitial},
        {"always", kTokCompareFunction, 8, kMCompare, Scanner::kInitial},
        {"never", kTokCompareFunction, 1, kMStencil, kStay},
        {"less", kTokCompareFunction, 2, kMStencil, kStay},
        {"equal", kTokCompareFunction, 3, kMStencil, kStay},
        {"lequal", kTokCompareFunction, 4, kMStencil, kStay},
        {"greater", kTokCompareFunction, 5, kMStencil, kStay},
        {"notequal", kTokCompareFunction, 6, kMStencil, kStay},
        {"gequal", kTokCompareFunction, 7, kMStencil, kStay},
        {"always", kTokCompareFunction, 8, kMStencil, kStay},
        // TexGen modes.
        {"spheremap", kTokTexGenMode, 0, kMTexGen, Scanner::kTexture},
        {"eyelinear", kTokTexGenMode, 0, kMTexGen, Scanner::kTexture},
        {"cubereflect", kTokTexGenMode, 0, kMTexGen, Scanner::kTexture},
        {"cubenormal", kTokTexGenMode, 0, kMTexGen, Scanner::kTexture},
        {"objectlinear", kTokTexGenMode, 0, kMTexGen, Scanner::kTexture},
        // General keywords.
        {"properties", kTokProperties, 0, kMGeneral, kStay},
        {"range", kTokRange, 0, kMGeneral, kStay},
        {"bind", kTokBind, 0, kMGeneral, Scanner::kChannel},
        {"bindchannels", kTokBindChannels, 0, kMGeneral, kStay},
        {"tags", kTokTags, 0, kMGeneral, kStay},
        {"lod", kTokLod, 0, kMGeneral, kStay},
        {"shader", kTokShader, 0, kMGeneral, kStay},
        {"subshader", kTokSubShader, 0, kMGeneral, kStay},
        {"category", kTokCategory, 0, kMGeneral, kStay},
        {"fallback", kTokFallback, 0, kMGeneral, kStay},
        {"dependency", kTokDependency, 0, kMGeneral, kStay},
        {"customeditor", kTokCustomEditor, 0, kMGeneral, kStay},
        {"on", kTokOn, 0, kMGeneral, kStay},
        {"true", kTokOn, 0, kMGeneral, kStay},
        {"off", kTokOff, 0, kMGeneral, kStay},
        {"false", kTokOff, 0, kMGeneral, kStay},
        {"separatespecular", kTokSeparateSpecular, 0, kMGeneral, kStay},
        {"offset", kTokOffset, 0, kMGeneral, kStay},
        {"name", kTokName, 0, kMGeneral, kStay},
        {"zwrite", kTokZWrite, 0, kMGeneral, kStay},
        {"ztest", kTokZTest, 0, kMGeneral, Scanner::kCompare},
        {"alphatest", kTokAlphaTest, 0, kMGeneral, Scanner::kCompare},
        {"fog", kTokFog, 0, kMGeneral, Scanner::kFog},
        {"stencil", kTokStencil, 0, kMGeneral, Scanner::kStencil},
        {"colormask", kTokColorMask, 0, kMGeneral, Scanner::kColorMaskMode},
        {"alphatomask", kTokAlphaToMask, 0, kMGeneral, kStay},
        {"cull", kTokCull, 0, kMGeneral, kStay},
        {"front", kTokCullMode, 1, kMGeneral, kStay},
        {"back", kTokCullMode, 2, kMGeneral, kStay},
        {"material", kTokMaterial, 0, kMGeneral, kStay},
        {"ambient", kTokAmbient, 0, kMGeneral, kStay},
        {"diffuse", kTokDiffuse, 0, kMGeneral, kStay},
        {"specular", kTokSpecular, 0, kMGeneral, kStay},
        {"emission", kTokEmission, 0, kMGeneral, kStay},
        {"shininess", kTokShininess, 0, kMGeneral, kStay},
        {"blend", kTokBlend, 0, kMGeneral, Scanner::kInitial},
        {"zero", kTokBlendFactor, 0, kMGeneral, kStay},
        {"one", kTokBlendFactor, 1, kMGeneral, kStay},
        {"dstcolor", kTokBlendFactor, 2, kMGeneral, kStay},
        {"srccolor", kTokBlendFactor, 3, kMGeneral, kStay},
        {"oneminusdstcolor", kTokBlendFactor, 4, kMGeneral, kStay},
        {"srcalpha", kTokBlendFactor, 5, kMGeneral, kStay},
        {"oneminussrccolor", kTokBlendFactor, 6, kMGeneral, kStay},
        {"dstalpha", kTokBlendFactor, 7, kMGeneral, kStay},
        {"oneminusdstalpha", kTokBlendFactor, 8, kMGeneral, kStay},
        {"srcalphasaturate", kTokBlendFactor, 9, kMGeneral, kStay},
        {"oneminussrcalpha", kTokBlendFactor, 10, kMGeneral, kStay},
        {"constantcolor", kTokBlendFactor, 1, kMGeneral, kStay},
        {"oneminusconstantcolor", kTokBlendFactor, 0, kMGeneral, kStay},
        {"constantalpha", kTokBlendFactor, 1, kMGeneral, kStay},
        {"oneminusconstantalpha", kTokBlendFactor, 0, kMGeneral, kStay},
        {"blendop", kTokBlendOp, 0, kMGeneral, Scanner::kInitial},
        {"add", kTokBlendOperation, 0, kMGeneral, kStay},
        {"sub", kTokBlendOperation, 1, kMGeneral, kStay},
        {"revsub", kTokBlendOperation, 2, kMGeneral, kStay},
        {"min", kTokBlendOperation, 3, kMGeneral, kStay},
        {"max", kTokBlendOperation, 4, kMGeneral, kStay},
        {"logicalclear", kTokBlendOperation, 5, kMGeneral, kStay},
        {"logicalset", kTokBlendOperation, 6, kMGeneral, kStay},
        {"logicalcopy", kTokBlendOperation, 7, kMGeneral, kStay},
        {"logicalcopyinverted", kTokBlendOperation, 8, kMGeneral, kStay},
        {"logicalnoop", kTokBlendOperation, 9, kMGeneral, kStay},
        {"logicalinvert", kTokBlendOperation, 10, kMGeneral, kStay},
        {"logicaland", kTokBlendOperation, 11, kMGeneral, kStay},
        {"logicalnand", kTokBlendOperation, 12, kMGeneral, kStay},
        {"logicalor", kTokBlendOperation, 13, kMGeneral, kStay},
        {"logicalnor", kTokBlendOperation, 14, kMGeneral, kStay},
        {"logicalxor", kTokBlendOperation, 15, kMGeneral, kStay},
        {"logicalequiv", kTokBlendOperation, 16, kMGeneral, kStay},
        {"logicalandreverse", kTokBlendOperation, 17, kMGeneral, kStay},
        {"logicalandinverted", kTokBlendOperation, 18, kMGeneral, kStay},
        {"logicalorreverse", kTokBlendOperation, 19, kMGeneral, kStay},
        {"logicalorinverted", kTokBlendOperation, 20, kMGeneral, kStay},
        {"multiply", kTokBlendOperation, 21, kMGeneral, kStay},
        {"screen", kTokBlendOperation, 22, kMGeneral, kStay},
        {"overlay", kTokBlendOperation, 23, kMGeneral, kStay},
        {"darken", kTokBlendOperation, 24, kMGeneral, kStay},
        {"lighten", kTokBlendOperation, 25, kMGeneral, kStay},
        {"colordodge", kTokBlendOperation, 26, kMGeneral, kStay},
        {"colorburn", kTokBlendOperation, 27, kMGeneral, kStay},
        {"hardlight", kTokBlendOperation, 28, kMGeneral, kStay},
        {"softlight", kTokBlendOperation, 29, kMGeneral, kStay},
        {"difference", kTokBlendOperation, 30, kMGeneral, kStay},
        {"exclusion", kTokBlendOperation, 31, kMGeneral, kStay},
        {"hslhue", kTokBlendOperation, 32, kMGeneral, kStay},
        {"hslsaturation", kTokBlendOperation, 33, kMGeneral, kStay},
        {"hslcolor", kTokBlendOperation, 34, kMGeneral, kStay},
        {"hslluminosity", kTokBlendOperation, 35, kMGeneral, kStay},
        {"colormaterial", kTokColorMaterial, 0, kMGeneral, Scanner::kColorMaterial},
        {"color", kTokColor, 0, kMGeneral, kStay},
        {"lighting", kTokLighting, 0, kMGeneral, kStay},
        {"pass", kTokPass, 0, kMGeneral, Scanner::kInitial},
        {"grabpass", kTokGrabPass, 0, kMGeneral, Scanner::kInitial},
        {"usepass", kTokUsePass, 0, kMGeneral, Scanner::kInitial},
        {"program", kTokProgram, 0, kMGeneral, Scanner::kInitial},
        {"subprogram", kTokSubProgram, 0, kMGeneral, Scanner::kInitial},
        {"gpuprogramid", kTokGpuProgramID, 0, kMGeneral, kStay},
        // Texture words (Initial and Texture; some Texture only).
        {"bind", kTokBind, 0, kMTexture, kStay},
        {"settexture", kTokSetTexture, 0, kMInitial | kMTexture, Scanner::kTexture},
        {"constantcolor", kTokConstantColor, 0, kMTexture, kStay},
        {"combine", kTokCombine, 0, kMTexture, kStay},
        {"previous alpha", kTokCombinerSource, 4, kMTexture, kStay},
        {"texture alpha", kTokCombinerSource, 5, kMTexture, kStay},
        {"constant alpha", kTokCombinerSource, 6, kMTexture, kStay},
        {"primary alpha", kTokCombinerSource, 7, kMTexture, kStay},
        {"previous", kTokCombinerSource, 0, kMTexture, kStay},
        {"texture", kTokCombinerSource, 1, kMTexture, kStay},
        {"constant", kTokCombinerSource, 2, kMTexture, kStay},
        {"primary", kTokCombinerSource, 3, kMTexture, kStay},
        {"one", kTokOne, 0, kMTexture, kStay},
        {"quad", kTokQuad, 0, kMTexture, kStay},
        {"double", kTokDouble, 0, kMTexture, kStay},
        {"lerp", kTokLerp, 0, kMTexture, kStay},
        {"dot3", kTokDot3, 0, kMTexture, kStay},
        {"dot3rgba", kTokDot3RGBA, 0, kMTexture, kStay},
        {"lightmapmode", kTokLightmapMode, 0, kMTexture, kStay},
        {"texgen", kTokTexGen, 0, kMTexture, Scanner::kTexGen},
        {"2d", kTokTextureDimension, 2, kMInitial | kMTexture, Scanner::kTexture},
        {"3d", kTokTextureDimension, 3, kMInitial | kMTexture, Scanner::kTexture},
        {"cube", kTokTextureDimension, 4, kMInitial | kMTexture, Scanner::kTexture},
        {"2darray", kTokTextureDimension, 5, kMInitial | kMTexture, Scanner::kTexture},
        {"rect", kTokTextureDimension, 2, kMInitial | kMTexture, Scanner::kTexture},
        {"any", kTokTextureDimension, 6, kMInitial | kMTexture, Scanner::kTexture},
        {"float", kTokFloat, 0, kMInitial | kMTexture, kStay},
        {"int", kTokFloat, 0, kMInitial | kMTexture, kStay},
        {"vector", kTokVector, 0, kMInitial | kMTexture, kStay},
        {"matrix", kTokMatrix, 0, kMInitial | kMTexture, kStay},
        {"matrixhalf", kTokMatrixHalf, 0, kMInitial | kMTexture, kStay},
        {"keywords", kTokKeywords, 0, kMInitial | kMTexture, kStay},
        {"constbuffer", kTokConstBuffer, 0, kMInitial | kMTexture, kStay},
        {"bindcb", kTokBindCB, 0, kMInitial | kMTexture, kStay},
        {"setbuffer", kTokSetBuffer, 0, kMInitial | kMTexture, kStay},
        {"gpuprogramindex", kTokGpuProgramIndex, 0, kMInitial | kMTexture, kStay},
        {"vectorint", kTokVectorInt, 0, kMInitial | kMTexture, kStay},
        {"scalarint", kTokScalarInt, 0, kMInitial | kMTexture, kStay},
        {"vectorbool", kTokVectorBool, 0, kMInitial | kMTexture, kStay},
        {"scalarbool", kTokScalarBool, 0, kMInitial | kMTexture, kStay},
        {"vectorhalf", kTokVectorHalf, 0, kMInitial | kMTexture, kStay},
        {"scalarhalf", kTokScalarHalf, 0, kMInitial | kMTexture, kStay},
        {"vectorshort", kTokVectorShort, 0, kMInitial | kMTexture, kStay},
        {"scalarshort", kTokScalarShort, 0, kMInitial | kMTexture, kStay},
    };

    // '#' counts as a letter here, so directive words also scan as identifiers and Scan has to
    // settle which one wins. The cast to unsigned char is needed because std::isalpha is undefined
    // for negative values, which bytes above 127 can be where char is signed.
    bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '#'; }
    bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#'; }
    bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    // Changes ASCII letters only and leaves other bytes as they are, so keyword matching does not
    // depend on the locale.
    char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

    // The keywords by first letter, each list in table order (the order breaks ties), with their
    // lengths: a token tries the few that can match, not the whole table.
    struct KeywordIndex
    {
        struct Entry
        {
            // Points into kKeywords, which has static storage, so the pointer stays valid for as
            // long as the index is used.
            const Keyword* keyword;
            size_t length;
        };
        // Indexed by the byte as an unsigned char, so 256 lists cover every possible first
        // character. A character that starts no keyword finds an empty list.
        std::vector<Entry> byFirst[256];
        KeywordIndex()
        {
            // Appending in table order is what keeps the tie rule: Scan takes the first of equally
            // long matches, so sorting these lists would change which token a shared word yields.
            for (const Keyword& k : kKeywords)
                byFirst[static_cast<unsigned char>(k.text[0])].push_back({&k, std::strlen(k.text)});
        }
    };
    const KeywordIndex& Keywords()
    {
        // Built on the first call and shared by all scanners afterwards; the initialization of a
        // local static is thread-safe, and the index is const from then on.
        static const KeywordIndex index;
        return index;
    }
}

// Must run before the first NextToken, and again for each new buffer, since it also clears the
// ended state left by a finished or failed scan. The text is copied, so the caller may release it.
// `errors` is kept as a pointer: it may be null, which drops the messages, and otherwise must
// outlive the scan.
void Scanner::BeginBuffer(const char* text, size_t length, ShaderErrors* errors)
{
    m_Source.assign(text, length);
    m_Pos = m_TokenStart = 0;
    m_Mode = kInitial;
    m_Line = 1;
    m_Ended = false;
    m_Errors = errors;
}

// Reports a fatal scan error at the current line and stops the scanner. The stop happens even
// without an error collector, so a failure ends the token stream whether or not anyone receives
// the message.
void Scanner::Error(const std::string& text)
{
    // The text is passed as an argument to the format, not as the format itself, so a percent sign
    // in it is harmless. The last argument marks a warning; here it is false.
    if (m_Errors)
        m_Errors->AddError(FormatString("Parse error: %s", text.c_str()), m_Line, false);
    // From here on NextToken returns kTokEnd until BeginBuffer is called again.
    m_Ended = true;
}

// Skips a comment whose opening mark is at m_Pos, and handles nesting by counting depth. On
// success m_Pos is just past the closing mark that brings the depth to 0; if the text ends first,
// the error is reported at the last line reached and false is returned.
bool Scanner::SkipBlockComment()
{
    size_t i = m_Pos + 2;
    int depth = 1;
    while (i < m_Source.size())
    {
        const char c = m_Source[i];
        if (c == '/' && At(i + 1) == '*')
        {
            ++depth;
            i += 2;
        }
        else if (c == '*' && At(i + 1) == '/')
        {
            if (--depth == 0)
            {
                m_Pos = i + 2;
                return true;
            }
            ++i;   // the '/' may open the next level
        }
        else if (c == '\r')
        {
            // Lines inside the comment must be counted here, because Scan never sees these breaks.
            // A "\r\n" pair counts once.
            ++m_Line;
            i += At(i + 1) == '\n' ? 2 : 1;
        }
        else if (c == '\n')
        {
            ++m_Line;
            ++i;
        }
        else
            ++i;
    }
    m_Pos = m_Source.size();
    Error("Block comment not closed (EOF in comment)");
    return false;
}

// Handles the rest of a #warning or #error line, with m_Pos just after the word. The message must
// be non-empty and followed by a line break. An empty message, the end of the text or a NUL byte
// goes to Error instead and ends the scan, and the message text itself is then not reported.
int Scanner::Directive(bool warning)
{
    size_t i = m_Pos;
    while (At(i) == ' ' || At(i) == '\t')
        ++i;
    const char* name = warning ? "#warning not terminated" : "#error not terminated";
    if (i >= m_Source.size() || At(i) == '\r' || At(i) == '\n' || At(i) == '\0')
    {
        m_Pos = i;
        Error(name);
        return kTokEnd;
    }
    size_t end = i;
    while (end < m_Source.size() && At(end) != '\r' && At(end) != '\n' && At(end) != '\0')
        ++end;
    if (end >= m_Source.size() || At(end) == '\0')
    {
        m_Pos = end;
        Error(name);
        return kTokEnd;
    }
    // Unlike Error, this does not set m_Ended: even an #error line only records its message, and
    // the tokens after it are still delivered.
    if (m_Errors)
        m_Errors->AddError(m_Source.substr(i, end - i), m_Line, warning);
    // Left on the line break, not past it, so that the next Scan consumes the break and counts the
    // line.
    m_Pos = end;
    return -1;   // nothing to return: scan on
}

// Calls Scan until it yields a real token; whitespace, comments and completed directives come back
// as -1 and are passed over. m_Ended is tested on each round because a rule can fail and still
// return -1, as an unclosed block comment does. Once the end is reached, further calls keep
// returning kTokEnd.
int Scanner::NextToken()
{
    for (;;)
    {
        if (m_Ended)
            return kTokEnd;
        const int t = Scan();
        if (t != -1)
            return t;
    }
}

// One rule at the current position: a token, -1 for skipped text, or 0 at the end.
int Scanner::Scan()
{
    // Remembers where this token begins; the keyword rule cuts its text from here after m_Pos has
    // moved on.
    m_TokenStart = m_Pos;
    if (m_Pos >= m_Source.size())
    {
        m_Ended = true;
        return kTokEnd;
    }
    const char c = m_Source[m_Pos];
    // Line breaks and blanks are the same in every mode.
    if (c == '\r' || c == '\n')
    {
        // Two different break characters in a row form one line break, so "\r\n" and "\n\r" add
        // one line, while "\n\n" is taken as two breaks by two calls.
        const char other = c == '\r' ? '\n' : '\r';
        m_Pos += At(m_Pos + 1) == other ? 2 : 1;
        ++m_Line;
        return -1;
    }
    // This mode has its own small matcher and returns before the general rules, so numbers,
    // strings, comments and braces are not recognized until one of its words is found. Line breaks
    // were handled above, so line counting still works here.
    if (m_Mode == kColorMaterial)
    {
        for (const Keyword& k : kKeywords)
        {
            if (!(k.modes & kMColorMaterial))
                continue;
            const size_t n = std::strlen(k.text);
            bool match = m_Pos + n <= m_Source.size();
            // A plain prefix test with no check of what follows the word. The length test above
            // keeps the index inside the buffer.
            for (size_t j = 0; match && j < n; ++j)
                match = Lower(m_Source[m_Pos + j]) == k.text[j];
            if (match)
            {
                m_Pos += n;
                m_Value = k.value;
                // Either word ends the mode, so the text after it is scanned by the general rules
                // again.
                m_Mode = kInitial;
                return k.token;
            }
        }
        ++m_Pos;   // anything else is skipped silently
        return -1;
    }
    if (c == ' ' || c == '\t')
    {
        while (At(m_Pos) == ' ' || At(m_Pos) == '\t')
            ++m_Pos;
        return -1;
    }

    // Candidates, longest wins; on a tie the earlier kind wins.
    const uint32_t modeBit = 1u << m_Mode;
    size_t keywordLength = 0;
    const Keyword* keyword = nullptr;
    for (const KeywordIndex::Entry& e : Keywords().byFirst[static_cast<unsigned char>(Lower(c))])
    {
        const Keyword& k = *e.keyword;
        const size_t n = e.length;
        // Rows that are no longer than the current match are skipped, so a longer word replaces a
        // shorter one and the first row wins among equals. In Fog mode `exp2` beats `exp` whatever
        // their order; in Channel mode `color` matches two rows, and the earlier one makes it a
        // vertex channel.
        if (!(k.modes & modeBit) || n <= keywordLength || m_Pos + n > m_Source.size())
            continue;
        bool match = true;
        for (size_t j = 0; match && j < n; ++j)
            match = Lower(m_Source[m_Pos + j]) == k.text[j];
        if (match)
        {
            keywordLength = n;
            keyword = &k;
        }
    }
    // Colour masks: any run of 0, R, G, B, A.
    size_t maskLength = 0;
    if (m_Mode == kColorMaskMode)
        while (std::strchr("0RGBArgba", At(m_Pos + maskLength)) && At(m_Pos + maskLength) != '\0')
            ++maskLength;

    size_t bracketLength = 0;
    // A name must begin with an identifier character, so `[0]` is not a bracketed name. Without a
    // closing bracket after the allowed characters the length stays 0, and '[' is returned as a
    // plain character.
    if (c == '[' && IsIdentStart(At(m_Pos + 1)))
    {
        size_t j = m_Pos + 2;
        while (IsIdentChar(At(j)) || std::strchr(" (),.", At(j)))
        {
            // The strchr in the loop condition accepts NUL as well, so this test is what stops the
            // loop there.
            if (At(j) == '\0')
                break;
            ++j;
        }
        if (At(j) == ']')
            bracketLength = j + 1 - m_Pos;
    }
    size_t numberLength = 0;
    {
        // Accepts an optional minus, then digits with an optional fraction, or a fraction alone:
        // `-3`, `1.`, `.5` and `-.5` are all numbers. There is no exponent, so `1e5` gives the
        // number 1 and then the identifier `e5`. A minus with no number after it stays a plain
        // character.
        size_t j = m_Pos;
        if (At(j) == '-')
            ++j;
        if (IsDigit(At(j)))
        {
            while (IsDigit(At(j)))
                ++j;
            if (At(j) == '.')
            {
                ++j;
                while (IsDigit(At(j)))
                    ++j;
            }
            numberLength = j - m_Pos;
        }
        else if (At(j) == '.' && IsDigit(At(j + 1)))
        {
            ++j;
            while (IsDigit(At(j)))
                ++j;
            numberLength = j - m_Pos;
        }
    }
    size_t identLength = 0;
    // This length also guards the keywords, which have no word-boundary test of their own: in
    // `colorful` the keyword `color` covers 5 characters but the identifier covers 8 and wins.
    if (IsIdentStart(c))
    {
        size_t j = m_Pos + 1;
        while (IsIdentChar(At(j)))
            ++j;
        identLength = j - m_Pos;
    }
    int directive = 0;   // 1 #line, 2 #warning, 3 #error
    size_t directiveLength = 0;
    for (int d = 1; d <= 3; ++d)
    {
        const char* word = d == 1 ? "#line" : d == 2 ? "#warning" : "#error";
        const size_t n = std::strlen(word);
        // Directive words are case-sensitive, unlike keywords. compare shortens its range at the
        // end of the text, so a cut-off word just fails to match.
        if (m_Source.compare(m_Pos, n, word) == 0 && n > directiveLength)
        {
            directive = d;
            directiveLength = n;
        }
    }
    size_t stringLength = 0;
    if (c == '"')
    {
        // The next quote closes the string: there are no escapes, and line breaks may lie inside.
        // With no closing quote, '"' falls through as a plain character.
        const size_t close = m_Source.find('"', m_Pos + 1);
        if (close != std::string::npos)
            stringLength = close + 1 - m_Pos;
    }
    size_t commentLength = 0;
    if (c == '/' && At(m_Pos + 1) == '/')
    {
        size_t j = m_Pos;
        // Stops before the line break, so the next Scan counts it.
        while (j < m_Source.size() && m_Source[j] != '\r' && m_Source[j] != '\n')
            ++j;
        commentLength = j - m_Pos;
    }
    const bool blockComment = c == '/' && At(m_Pos + 1) == '*';

    const size_t wordLength = std::max(keywordLength, maskLength);
    // The tests below run in order of priority, and the first whose length equals `best` wins, so
    // reordering them changes how ties resolve. In Initial mode `Color` is 5 long both as keyword
    // and as identifier and becomes the keyword, while `Color2` is 6 long as an identifier only. A
    // block comment enters with just its opening mark.
    const size_t best = std::max<size_t>({wordLength, bracketLength, numberLength, identLength, directiveLength, stringLength, commentLength,
                                  blockComment ? size_t(2) : size_t(0)});
    if (best == 0)
    {
        ++m_Pos;
        // The cast keeps bytes above 127 positive. Where char is signed, byte 0xFF would otherwise
        // become -1 and be taken for skipped text.
        return static_cast<unsigned char>(c);
    }
    if (wordLength == best)
    {
        // A mask also wins over a number of the same length, so `0` in this mode is an empty mask
        // and not the number 0. A longer identifier still beats it: `Red` matches only one mask
        // letter.
        if (maskLength == best && (!keyword || maskLength >= keywordLength))
        {
            int mask = 0;
            for (size_t j = 0; j < maskLength; ++j)
                switch (Lower(m_Source[m_Pos + j]))
                {
                    // Each letter sets its own bit, so order and repeats do not matter: `RGB`
                    // gives 8 + 4 + 2 = 14, and `0` adds nothing.
                    case 'r': mask |= 8; break;
                    case 'g': mask |= 4; break;
                    case 'b': mask |= 2; break;
                    case 'a': mask |= 1; break;
                    default: break;
                }
            m_Pos += maskLength;
            m_Value = mask;
            m_Mode = kInitial;
            return kTokColorMaskValue;
        }
        // `keyword` cannot be null here: `best` is above 0 and the mask did not reach it, so the
        // length came from a matched keyword.
        m_Pos += keywordLength;
        m_Value = keyword->value;
        // Keeps the word as spelled in the source, with its original case, since only the
        // comparison was lowered.
        m_Text = m_Source.substr(m_TokenStart, keywordLength);
        // The mode changes before the next token is read. `ZTest` switches to Compare, so the
        // `LEqual` after it is read as a compare function with value 4, and that row switches back
        // to Initial.
        if (keyword->next != kStay)
            m_Mode = static_cast<Mode>(keyword->next);
        return keyword->token;
    }
    if (bracketLength == best)
    {
        // Drops both brackets: `[_Cull]` is 7 characters long and yields the 5 characters `_Cull`.
        m_Text = m_Source.substr(m_Pos + 1, bracketLength - 2);
        m_Pos += bracketLength;
        return kTokBracketName;
    }
    if (numberLength == best)
    {
        size_t j = m_Pos;
        const bool negative = At(j) == '-';
        if (negative)
            ++j;
        // Converted by hand, so the result does not depend on the decimal point of the C locale.
        // For `-1.25` the whole part gives 1, the fraction adds 2 * 0.1 and 5 * 0.01, and the sign
        // is applied last.
        double value = 0;
        while (IsDigit(At(j)))
            value = value * 10 + (At(j++) - '0');
        if (At(j) == '.')
        {
            ++j;
            double scale = 0.1;
            while (IsDigit(At(j)))
            {
                value += (At(j++) - '0') * scale;
                scale *= 0.1;
            }
        }
        m_Number = static_cast<float>(negative ? -value : value);
        m_Pos += numberLength;
        return kTokNumber;
    }
    // Must come before the identifier test, because `#warning` is 8 characters long under both
    // rules. Glued to more identifier characters, as in `#line5`, the word is longer as an
    // identifier and is not a directive.
    if (directiveLength == best)
    {
        m_Pos += directiveLength;
        if (directive == 1)
        {
            std::string digits;
            while (m_Pos < m_Source.size())
            {
                const char d = m_Source[m_Pos++];
                if (d == ' ' || d == '\t')
                    continue;
                if (IsDigit(d) && digits.size() < 255)
                {
                    digits += d;
                    continue;
                }
                break;
            }
            long line = 0;
            for (char d : digits)
                line = std::min<long>(line * 10 + (d - '0'), 0x7FFFFFFF);
            m_Line = static_cast<int>(line);
            return -1;
        }
        return Directive(directive == 2);
    }
    if (identLength == best)
    {
        m_Text = m_Source.substr(m_Pos, identLength);
        m_Pos += identLength;
        return kTokIdentifier;
    }
    if (stringLength == best)
    {
        m_Text = m_Source.substr(m_Pos + 1, stringLength - 2);
        // Line breaks inside the string are skipped in one step with it, so they are counted here.
        // Counting '\n' alone makes "\r\n" count once.
        for (char ch : m_Text)
            if (ch == '\n')
                ++m_Line;
        m_Pos += stringLength;
        return kTokString;
    }
    if (commentLength == best)
    {
        m_Pos += commentLength;
        return -1;
    }
    // Only a block comment can get this far. The result can be ignored: on failure Error has set
    // m_Ended, so NextToken returns kTokEnd after this -1.
    SkipBlockComment();
    return -1;
}
}
