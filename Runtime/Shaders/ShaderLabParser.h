/*
 * Splits source text into tokens and describes the object tree that a parse hands back. A caller
 * gives ParseShaderLabSource the text and receives a ParserShader that owns its subshaders, which
 * own their passes, down to the GPU program lists; releasing the root frees it all. Scanner works
 * by pull: BeginBuffer comes first, then each NextToken call replaces the state read through the
 * accessors. The Parser structs are plain data whose initialisers supply the values that hold when
 * the source leaves a setting out.
 */
#pragma once
// The ShaderLab source language: a scanner with nine lexical modes and
// case-insensitive keywords, and a parser into the intermediate objects that
// shader creation turns into a run-time shader. One parse at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Serialize/GpuProgramBlob.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"

namespace ShaderLab
{
    enum Token : int
    {
        // Named codes start at 256, which leaves 1 to 255 free for single characters. Later values
        // follow by position (kTokString is 257), so inserting a name shifts all those after it.
        kTokEnd = 0,
        kTokIdentifier = 256, kTokString, kTokBracketName, kTokNumber,
        kTokProperties, kTokRange, kTokBind, kTokBindChannels, kTokTags, kTokLod, kTokShader, kTokSubShader, kTokCategory, kTokFallback,
        kTokDependency, kTokCustomEditor, kTokOn, kTokOff, kTokSeparateSpecular, kTokOffset, kTokName, kTokZWrite, kTokZTest, kTokAlphaTest,
        kTokFog, kTokStencil, kTokColorMask, kTokAlphaToMask, kTokCull, kTokCullMode, kTokMaterial, kTokAmbient, kTokDiffuse, kTokSpecular,
        kTokEmission, kTokShininess, kTokBlend, kTokBlendFactor, kTokBlendOp, kTokBlendOperation, kTokColorMaterial, kTokColor, kTokLighting,
        kTokPass, kTokGrabPass, kTokUsePass, kTokProgram, kTokSubProgram, kTokGpuProgramID,
        kTokSetTexture, kTokConstantColor, kTokCombine, kTokCombinerSource, kTokOne, kTokQuad, kTokDouble, kTokLerp, kTokDot3, kTokDot3RGBA,
        kTokLightmapMode, kTokTexGen, kTokTextureDimension, kTokFloat, kTokVector, kTokMatrix, kTokMatrixHalf, kTokKeywords, kTokConstBuffer,
        kTokBindCB, kTokSetBuffer, kTokGpuProgramIndex, kTokVectorInt, kTokScalarInt, kTokVectorBool, kTokScalarBool, kTokVectorHalf,
        kTokScalarHalf, kTokVectorShort, kTokScalarShort,
        kTokMode, kTokDensity, kTokFogMode, kTokColorMaterialMode, kTokRef, kTokReadMask, kTokWriteMask, kTokComp, kTokCompFront, kTokCompBack,
        kTokPassOp, kTokFailOp, kTokZFailOp, kTokPassFront, kTokFailFront, kTokZFailFront, kTokPassBack, kTokFailBack, kTokZFailBack,
        kTokCompareFunction, kTokStencilOperation, kTokTexGenMode, kTokVertexChannel, kTokColorMaskValue,
    };

    class Scanner
    {
    public:
        // ShaderLab uses the word Pass both for a block and inside Stencil. Codes such as kTokPass
        // and kTokPassOp keep the two apart, which the spelling alone cannot do.
        enum Mode { kInitial, kTexture, kFog, kColorMaterial, kStencil, kTexGen, kChannel, kCompare, kColorMaskMode };
        // errors receives the directives' messages and scanner errors (may be null).
        void BeginBuffer(const char* text, size_t length, ShaderErrors* errors);
        int NextToken();
        int CurrentLine() const { return m_Line; }
        // The last token's value and byte range in the text.
        const std::string& Text() const { return m_Text; }
        float Number() const { return m_Number; }
        int Value() const { return m_Value; }
        size_t TokenStart() const { return m_TokenStart; }
        // This is the live read position, so it marks the token's end only until scanning moves
        // on.
        size_t TokenEnd() const { return m_Pos; }

    private:
        int Scan();
        bool SkipBlockComment();
        int Directive(bool warning);
        void Error(const std::string& text);
        // Reading past the end gives '\0', so lookahead needs no bounds check. A real NUL in the
        // text looks the same; only comparing i with the size tells them apart.
        char At(size_t i) const { return i < m_Source.size() ? m_Source[i] : '\0'; }

        std::string m_Source;
        size_t m_Pos = 0, m_TokenStart = 0;
        Mode m_Mode = kInitial;
        int m_Line = 1;
        std::string m_Text;
        float m_Number = 0;
        int m_Value = 0;
        bool m_Ended = false;
        // Not owned, and may be null, so test it before use. The target must outlive the scan.
        ShaderErrors* m_Errors = nullptr;
    };

    struct ParserFloat
    {
        // Literal defaults pair a number with name -1, as in comp{8, -1}. That syntax needs this
        // struct to stay an aggregate, so give it no constructor.
        float value = 0;
        int32_t name = -1;
    };
    struct ParserVector
    {
        ParserFloat v[4];
        int32_t name = -1;
    };

    struct ParserChannels
    {
        int32_t source[28];
        uint32_t targetMask = 0, sourceMask = 0;
        ParserChannels()
        {
            // An initialiser of {-1} on the array would set only source[0] and leave the other 27
            // at 0, hence the loop.
            for (int32_t& s : source)
                s = -1;
        }
    };

    struct ParserStencilGroup
    {
        ParserFloat pass, fail, zFail, comp{8, -1};
    };

    struct ParserRenderState
    {
        ParserFloat zTest{4, -1}, zWrite{1, -1};
        int alphaTestFunction = 0;
        ParserFloat alphaTestRef, shininess, cull{2, -1}, offsetFactor, offsetUnits;
        bool lighting = false;
        ParserFloat alphaToMask;
        ParserFloat srcBlend{1, -1}, dstBlend{0, -1}, srcBlendAlpha{1, -1}, dstBlendAlpha{0, -1};
        // 15 is binary 1111, so four mask bits start set.
        ParserFloat blendOp, blendOpAlpha, colorMask{15, -1};
        ParserVector color, diffuse, ambient, specular, emission;
        bool separateSpecular = false;
        ParserStencilGroup stencil[3];   // both faces, front, back
        // With 255, all eight low bits are set, so masking an 8-bit stencil value leaves it
        // unchanged.
        ParserFloat stencilReadMask{255, -1}, stencilWriteMask{255, -1}, stencilRef;
        ParserFloat fogStart, fogEnd, fogDensity;
        ParserVector fogColor;
        int fogMode = -1;
        int gpuProgramID = -1;
        int colorMaterial = 0;
        ParserChannels channels;
        ParserRenderState();
    };

    struct ParserProperty
    {
        enum Type { kColor = 0, kVector = 1, kFloat = 2, kRange = 3, kTexture = 4 };
        std::string name, description;
        std::vector<std::string> attributes;
        int type = 0;
        // The bits combine: 17 is 1 + 16, hidden and HDR.
        uint32_t flags = 0;   // 1 hide, 2 per-renderer, 4 no scale-offset, 8 normal, 16 HDR, 32 gamma
        float defaults[4] = {0, 0, 0, 0};
        std::string defaultTexture;
        int dimension = kTexDimAny;
    };

    typedef std::vector<std::unique_ptr<GpuProgramDescription>> ParserSubProgramList;

    struct ParserBasePass
    {
        enum Kind { kNormal = 0, kUse = 1, kGrab = 2 };
        explicit ParserBasePass(Kind k) : kind(k) {}
        // Passes are deleted through unique_ptr<ParserBasePass>, so the destructor must be virtual
        // or the derived strings, maps and program lists would not be destroyed properly.
        virtual ~ParserBasePass() = default;
        // Set by each derived constructor and must keep matching the real type, since it tells
        // which struct to cast to.
        Kind kind;
    };
    struct ParserPass : ParserBasePass
    {
        ParserPass() : ParserBasePass(kNormal) {}
        std::string name;
        ParserRenderState state;
        ShaderTagMap tags;
        int lod = 0;
        int textureStageCount = 0;
        // Slots start null, so check one before dereferencing it.
        std::unique_ptr<ParserSubProgramList> programs[6];
    };
    struct ParserUsePass : ParserBasePass
    {
        ParserUsePass() : ParserBasePass(kUse) {}
        std::string path;
    };
    struct ParserGrabPass : ParserBasePass
    {
        ParserGrabPass() : ParserBasePass(kGrab) {}
        std::string name, textureName;
        ShaderTagMap tags;
    };
    struct ParserSubShader
    {
        std::vector<std::unique_ptr<ParserBasePass>> passes;
        ShaderTagMap tags;
        int lod = 0;
    };
    struct ParserShader
    {
        std::string name, customEditor, fallback;
        // Held by value, so adding a property can invalidate pointers to earlier ones. Subshaders
        // sit behind unique_ptr and keep their addresses.
        std::vector<ParserProperty> properties;
        std::vector<std::unique_ptr<ParserSubShader>> subShaders;
        std::vector<std::pair<std::string, std::string>> dependencies;
        // Kept apart from the string because an empty fallback cannot tell "switched off" from
        // "not given".
        bool fallbackOff = false;
    };

    // Null after a syntax error (the message is in errors).
    std::unique_ptr<ParserShader> ParseShaderLabSource(const char* text, size_t length, int rendererType, ShaderErrors& errors);
    bool IsSubProgramSkipped(int rendererType, const std::string& platform);
}
