// The ShaderLab scanner and parser, shader creation and the run-time shader.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/GpuProgramBlob.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderLabConvert.h"
#include "Runtime/Shaders/ShaderLabParser.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

using namespace ShaderLab;

namespace
{
    // A copy of what the scanner reports for one token. The scanner only describes its current
    // token, so the values must be taken before the next call to NextToken.
    struct Tok
    {
        int kind;
        int line;
        std::string text;
        float number;
        int value;
    };
    // Collects tokens up to kTokEnd, which is not part of the result. The scanner is given a
    // pointer into text, which has to stay alive during the loop. The error list may be left out.
    std::vector<Tok> Scan(const std::string& text, ShaderErrors* errors = nullptr)
    {
        Scanner s;
        s.BeginBuffer(text.data(), text.size(), errors);
        std::vector<Tok> out;
        for (int t = s.NextToken(); t != kTokEnd; t = s.NextToken())
            out.push_back({t, s.CurrentLine(), s.Text(), s.Number(), s.Value()});
        return out;
    }
    std::vector<int> Kinds(const std::string& text)
    {
        std::vector<int> k;
        for (const Tok& t : Scan(text))
            k.push_back(t.kind);
        return k;
    }

    // Returns null after a syntax error. Other errors are only listed in errors, and the tree is
    // still returned.
    std::unique_ptr<ParserShader> Parse(const std::string& text, ShaderErrors& errors, int renderer = kGfxRendererNull)
    {
        return ParseShaderLabSource(text.data(), text.size(), renderer, errors);
    }

    // The caller owns the result; the tests wrap it in a ShaderPtr, which ends it through
    // DestroyObject.
    Shader* MakeShader(const std::string& text)
    {
        Shader* s = CreateObjectFromCode<Shader>();
        s->SetScript(core::string(text.c_str()));
        return s;
    }
    struct ShaderDeleter
    {
        void operator()(Shader* s) const { DestroyObject(s); }
    };
    typedef std::unique_ptr<Shader, ShaderDeleter> ShaderPtr;

    // Render state comes from three places: Blend from the category, ZWrite from inside the first
    // pass, and Cull from a command between the passes. This lets a test tell how far each one
    // reaches.
    const char kTwoPasses[] = R"(Shader "Test/TwoPasses" {
Properties { _Src ("Src", Float) = 5  _Dst ("Dst", Float) = 10 }
Category {
  Blend SrcAlpha OneMinusSrcAlpha
  SubShader {
    Tags { "Queue"="Transparent+1" "LightMode"="ForwardBase" }
    Pass { Name "first" ZWrite Off Tags { "LightMode"="ShadowCaster" } }
    Cull Front
    Pass { Blend [_Src] [_Dst] }
  }
}
})";
}

TEST(ShaderLabScanner, TokensValuesModesAndLines)
{
    // Keywords match in any case, but only as whole words: a trailing "s" or a digit makes an
    // identifier.
    EXPECT_EQ(Kinds("SubShader subshader SUBSHADER SubShaders shader2"),
              (std::vector<int>{kTokSubShader, kTokSubShader, kTokSubShader, kTokIdentifier, kTokIdentifier}));
    // Nine tokens: a minus directly before a digit belongs to the number, while a plus is a token
    // of its own. Exponents are not read, so "1.5e3" gives 1.5 and then the identifier "e3".
    const std::vector<Tok> numbers = Scan("- 1 -1 +1 1.5e3 .5 -.25");
    ASSERT_EQ(numbers.size(), 9u);
    EXPECT_EQ(numbers[0].kind, '-');
    EXPECT_EQ(numbers[1].number, 1.0f);
    EXPECT_EQ(numbers[2].number, -1.0f);
    EXPECT_EQ(numbers[3].kind, '+');
    EXPECT_EQ(numbers[5].number, 1.5f);
    EXPECT_EQ(numbers[6].text, "e3");
    EXPECT_EQ(numbers[7].number, 0.5f);
    EXPECT_EQ(numbers[8].number, -0.25f);
    // A bracketed name, with or without arguments, is one token. Spaces inside the brackets split
    // "[ _Color ]" into three tokens, at 2 to 4, which is why "[a-b]" starts at 5.
    const std::vector<Tok> brackets = Scan("[_Color] [Toggle(_A)] [ _Color ] [a-b]");
    EXPECT_EQ(brackets[0].kind, kTokBracketName);
    EXPECT_EQ(brackets[0].text, "_Color");
    EXPECT_EQ(brackets[1].text, "Toggle(_A)");
    EXPECT_EQ(brackets[2].kind, '[');
    EXPECT_EQ(brackets[5].kind, '[');
    const std::vector<Tok> strings = Scan("\"a\"b \"x");
    EXPECT_EQ(strings[0].kind, kTokString);
    EXPECT_EQ(strings[1].text, "b");
    // A quote without a closing partner comes out as a plain character, and scanning goes on after
    // it.
    EXPECT_EQ(strings[2].kind, '"');

    // Modes: a compare word returns to Initial, a stencil one stays; masks, channels, combiner sources.
    const std::vector<Tok> modes = Scan("ZTest LEqual Stencil { Comp Always } ColorMask RGB ColorMask 0 ColorMask A");
    EXPECT_EQ(modes[1].kind, kTokCompareFunction);
    EXPECT_EQ(modes[1].value, 4);
    EXPECT_EQ(modes[5].value, 8);
    // The mask is a set of bits: RGB gives 14 and A gives 1, 15 together, and a literal 0 writes
    // no channel.
    EXPECT_EQ(modes[8].value, 14);
    EXPECT_EQ(modes[10].value, 0);
    EXPECT_EQ(modes[12].value, 1);
    // "texture alpha" with a single space is one token, at index 4. With two spaces the pair
    // breaks up and "alpha" becomes an identifier at index 5.
    EXPECT_EQ(Kinds("SetTexture [_T] { combine texture alpha }")[4], kTokCombinerSource);
    EXPECT_EQ(Scan("SetTexture [_T] { combine texture alpha }")[4].value, 5);
    EXPECT_EQ(Kinds("SetTexture [_T] { combine texture  alpha }")[5], kTokIdentifier);
    // attr15 is still a channel name, while attr16 is out of range and falls back to an
    // identifier.
    EXPECT_EQ(Scan("Bind \"x\" attr15")[2].value, 27);
    EXPECT_EQ(Kinds("Bind \"x\" attr16")[2], kTokIdentifier);

    // Comments nest; #line sets the next line's number; breaks of every kind count once.
    const std::vector<Tok> lines = Scan("a /* x /* y */ z */ b\r\nc\rd\n\re\n#line 40\nf\"s\ns\" g");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1].text, "b");
    EXPECT_EQ(lines[2].line, 2);
    EXPECT_EQ(lines[3].line, 3);
    EXPECT_EQ(lines[4].line, 4);
    EXPECT_EQ(lines[5].line, 40);
    EXPECT_EQ(lines[7].line, 41);
}

TEST(ShaderLabScanner, DirectivesAndUnclosedCommentsReachTheErrorList)
{
    ShaderErrors errors;
    // The directive gives no token of its own, only a record with its text and line.
    Scan("a\n#warning check this\nb", &errors);
    ASSERT_EQ(errors.Records().size(), 1u);
    EXPECT_EQ(errors.Records().begin()->message, "check this");
    EXPECT_TRUE(errors.Records().begin()->warning);
    EXPECT_EQ(errors.Records().begin()->line, 2);
    // Each of these texts gives one real error; even a #warning without text is reported as an
    // error.
    for (const char* text : {"x /* a", "#error\ny", "#warning   "})
    {
        ShaderErrors e;
        // The unclosed comment still lets the x before it through. The two directives give no
        // token at all, not even the y after "#error".
        EXPECT_EQ(Scan(text, &e).size(), std::string(text)[0] == 'x' ? 1u : 0u) << text;
        ASSERT_EQ(e.Records().size(), 1u) << text;
        EXPECT_FALSE(e.Records().begin()->warning);
    }
    ShaderErrors c;
    Scan("/* a", &c);
    EXPECT_EQ(c.Records().begin()->message, "Parse error: Block comment not closed (EOF in comment)");
    ShaderErrors d;
    Scan("#error\n", &d);
    EXPECT_EQ(d.Records().begin()->message, "Parse error: #error not terminated");
}

TEST(ShaderLabParser, RenderStateIsInheritedFromCategoriesAndEarlierCommands)
{
    ShaderErrors errors;
    std::unique_ptr<ParserShader> s = Parse(kTwoPasses, errors);
    ASSERT_TRUE(s);
    EXPECT_FALSE(errors.HasErrors());
    ASSERT_EQ(s->subShaders.size(), 1u);
    const ParserSubShader& sub = *s->subShaders[0];
    ASSERT_EQ(sub.passes.size(), 2u);
    const ParserPass& first = static_cast<const ParserPass&>(*sub.passes[0]);
    const ParserPass& second = static_cast<const ParserPass&>(*sub.passes[1]);
    // The parser stores pass names in upper case, which matters to UsePass paths.
    EXPECT_EQ(first.name, "FIRST");
    // 5 and 10 are the category's SrcAlpha and OneMinusSrcAlpha. One pair of factors sets the
    // alpha blend as well, as dstBlendAlpha shows.
    EXPECT_EQ(first.state.srcBlend.value, 5);
    EXPECT_EQ(first.state.dstBlendAlpha.value, 10);
    EXPECT_EQ(first.state.zWrite.value, 0);
    // Cull Front comes after this pass in the text, so the default of 2 still holds here.
    EXPECT_EQ(first.state.cull.value, 2);
    EXPECT_EQ(second.state.cull.value, 1);   // commands before the second pass reach it only
    // ZWrite Off was given inside the first pass's braces and ends with them.
    EXPECT_EQ(second.state.zWrite.value, 1);
    // A factor in brackets is kept as a property handle, so its value can be taken from the
    // material later.
    EXPECT_EQ(second.state.srcBlend.name, FastPropertyName::GetOrCreate("_Src"));
    // A pass's own tags add keys only: the sub-shader's LightMode stays.
    EXPECT_EQ(first.tags.at(ShaderTagRegistry::kLightMode), ShaderTagRegistry::GetTagId("ForwardBase"));
    ASSERT_EQ(s->properties.size(), 2u);
    EXPECT_EQ(s->properties[0].type, ParserProperty::kFloat);
}

TEST(ShaderLabParser, ErrorsAndTheirMessages)
{
    // parses tells whether a tree comes back at all. A sub-shader without passes, or state after
    // the last pass, is a syntax error and gives none; the other mistakes are reported but leave a
    // tree. A shader without sub-shaders is accepted.
    const struct
    {
        const char* text;
        bool parses;
        const char* message;
    } cases[] = {
        {"Shader \"A\" { SubShader { } }", false, "Parse error: syntax error"},
        {"Shader \"A\" { SubShader { Pass { } ZWrite Off } }", false, "Parse error: syntax error"},
        {"Shader \"A\" { SubShader { Pass { Program \"xp\" { } } } }", true, "Shader program had errors"},
        {"Shader \"A\" { SubShader { Pass { Program \"vp\" { } Program \"vp\" { } } } }", true, "Shader program of type 'vp' already exists"},
        {"Shader \"A\" { SubShader { Pass { BindChannels { Bind \"normal\", color } } } }", true, "Invalid channel binding (1 to 1)"},
        {"Shader \"A\" { }", true, nullptr},
    };
    for (const auto& c : cases)
    {
        ShaderErrors errors;
        EXPECT_EQ(static_cast<bool>(Parse(c.text, errors)), c.parses) << c.text;
        if (c.message)
        {
            // Must be a fatal check, because begin() of an empty list cannot be dereferenced on
            // the next line.
            ASSERT_FALSE(errors.Records().empty()) << c.text;
            EXPECT_EQ(errors.Records().begin()->message, c.message) << c.text;
        }
        else
            EXPECT_TRUE(errors.Records().empty()) << c.text;
    }
    ShaderErrors errors;
    std::unique_ptr<ParserShader> p = Parse(R"(Shader "A" { Properties { [HDR][MyAttr] _C ("C", Color) = (1,0,0,1)
        _T ("T", Float) = (1,0,0,1) _G ("G", Range (0, 1)) = 0.5 _M ("M", 2D) = "white" {} }
        Fallback "Diffuse", 2 Fallback Off })", errors);
    ASSERT_TRUE(p);
    // HDR turns into a flag and is not listed among the attributes; MyAttr is kept there as text.
    EXPECT_EQ(p->properties[0].flags, 16u);
    EXPECT_EQ(p->properties[0].attributes, std::vector<std::string>{"MyAttr"});
    // _T is declared as a Float, but its default in parentheses makes it a vector.
    EXPECT_EQ(p->properties[1].type, ParserProperty::kVector);
    // For a Range this slot holds the upper limit, here the 1 of (0, 1).
    EXPECT_EQ(p->properties[2].defaults[2], 1.0f);
    EXPECT_EQ(p->properties[3].dimension, 2);
    // The name and the Off are recorded separately, so a later Off does not erase the earlier
    // name.
    EXPECT_EQ(p->fallback, "Diffuse");
    EXPECT_TRUE(p->fallbackOff);
}

TEST(ShaderLabSubPrograms, PlatformStringsAndHardwareTiersChooseTheSubProgramsKept)
{
    // Each sub-program's code is a short word that identifies it, so the kept ones can be compared
    // as a list. The last has no platform string and must be kept for every renderer.
    const char* text = R"(Shader "A" { SubShader { Pass { Program "vp" {
        SubProgram "gles " { "es2" } SubProgram "gles3 " { "es3" } SubProgram "metal " { "mtl" }
        SubProgram "gles hw_tier02 " { "tier" } SubProgram { "any" Keywords { "A" "B" } Keywords { "C" }
          ConstBuffer "$Globals" 64 Vector 0 [_Color] SetTexture [_A] 2D SetTexture [_B] 2D SetTexture [_Main] 2D } } } } })";
    // The codes are listed in source order. The first two rows differ only in tier: the hw_tier02
    // program goes with activeTier 1 and is dropped at 2. Metal also keeps the GLES programs, but
    // not the one for the other tier.
    const struct
    {
        int renderer, level, tier;
        std::vector<std::string> codes;
    } cases[] = {
        {kGfxRendererOpenGLES20, 1, 1, {"es2", "tier", "any"}},
        {kGfxRendererOpenGLES20, 1, 2, {"es2", "any"}},
        {kGfxRendererOpenGLES3x, 2, 2, {"es3", "any"}},
        {kGfxRendererMetal, 2, 2, {"es2", "es3", "mtl", "any"}},
    };
    for (const auto& c : cases)
    {
        ShaderTestDevice device(c.renderer, c.level);
        // Set before parsing, because the parser itself drops the programs that do not fit the
        // tier.
        GetGfxDeviceCaps().activeTier = c.tier;
        ShaderErrors errors;
        std::unique_ptr<ParserShader> p = Parse(text, errors, c.renderer);
        ASSERT_TRUE(p);
        const ParserSubProgramList& list = *static_cast<const ParserPass&>(*p->subShaders[0]->passes[0]).programs[1];
        std::vector<std::string> codes;
        for (const auto& sp : list)
            codes.emplace_back(sp->code.begin(), sp->code.end());
        EXPECT_EQ(codes, c.codes) << c.renderer << " tier " << c.tier;
        // The program without a platform string comes last in the text and is kept in each row, so
        // it is the last entry.
        const GpuProgramDescription& any = *list.back();
        // The second Keywords line replaces the first, so A and B are gone and C alone is left.
        EXPECT_EQ(any.keywords.Count(), 1);
        EXPECT_TRUE(any.keywords.IsEnabled(ShaderKeywords::GetOrCreate("C")));
        ASSERT_EQ(any.constantBuffers.size(), 1u);
        // A Vector written after ConstBuffer belongs to that buffer.
        EXPECT_EQ(any.constantBuffers[0].vectorParams[0].name, "_Color");
        // Textures are numbered in the order they are listed, so _Main, the third, gets index 2
        // for both the texture and the sampler.
        EXPECT_EQ(any.textureParams[2].textureIndex, 2);
        EXPECT_EQ(any.textureParams[2].samplerIndex, 2);
    }
}

TEST(ShaderLabPrograms, KeywordVariantsMatchBestWithExtraKeywordsPenalised)
{
    ShaderTestDevice device;   // the null device: every variant is supported
    const int a = ShaderKeywords::GetOrCreate("VARIANT_A"), b = ShaderKeywords::GetOrCreate("VARIANT_B"), c = ShaderKeywords::GetOrCreate("VARIANT_C");
    // The cases below need three different handles; names that share one could not be told apart.
    if (a == b || b == c)
        GTEST_SKIP() << "the keyword registry is full (its overflow case ran earlier in this process)";
    auto set = [](std::initializer_list<int> ks) {
        ShaderKeywordSet s;
        for (int k : ks)
            s.Enable(k);
        return s;
    };
    Program* program = ORVAN_NEW(Program, kMemShader)(3, 1);
    // The order fixes the indices used below: 0 is {}, 1 is {A} and 2 is {A, B}.
    for (const ShaderKeywordSet& s : {set({}), set({a}), set({a, b})})
        program->AddSubProgram(new SubProgram(0, {}, s, "variants"));
    // {A, C} has no exact match. {A, B} also contains A, but its unrequested B costs it 16 points,
    // so {A} wins. {A, B, C} takes {A, B}, which has nothing extra.
    const struct
    {
        ShaderKeywordSet request;
        int expected;
    } cases[] = {{set({a}), 1}, {set({a, c}), 1}, {set({}), 0}, {set({a, b, c}), 2}};
    for (const auto& t : cases)
    {
        ShaderKeywordSet resolved;
        // Starts at -1, so that the 0 expected below must have been written by the call.
        int status = -1;
        SubProgram* found = program->FindSubProgram(t.request, resolved, status);
        EXPECT_EQ(found, program->GetSubProgram(t.expected));
        EXPECT_EQ(status, 0);
        // resolved receives the keywords of the variant that was found, not those requested: {A,
        // C} resolves to {A}.
        EXPECT_TRUE(resolved == program->GetSubProgram(t.expected)->GetKeywords());
    }
    // {A} and {B} both score -16 for {}: the first wins. Removing a set empties the cache.
    Program* tie = ORVAN_NEW(Program, kMemShader)(2, 1);
    tie->AddSubProgram(new SubProgram(0, {}, set({a}), "tie"));
    tie->AddSubProgram(new SubProgram(0, {}, set({b}), "tie"));
    ShaderKeywordSet resolved;
    int status = 0;
    EXPECT_EQ(tie->FindSubProgram(set({}), resolved, status), tie->GetSubProgram(0));
    // {A} was the answer to this same request just before. The next lookup must not return the
    // removed program, so {B} is the one left.
    tie->RemoveSubPrograms({set({a})});
    SubProgram* left = tie->FindSubProgram(set({}), resolved, status);
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->GetKeywords().IsEnabled(b));
    tie->Release();
    program->Release();
    // A program without any sub-programs gives null for a request. This one is on the stack, so it
    // is not ended through Release like the two above.
    Program empty(0, 1);
    EXPECT_EQ(empty.FindSubProgram(set({a}), resolved, status), nullptr);
}

TEST(ShaderLabRuntime, QueuesLightModesPathsAndLods)
{
    // A queue is a name in any case plus an optional signed offset: transparent-100 is 3000 - 100
    // = 2900. A sign without digits, an unknown name and a bare number are refused.
    const struct
    {
        const char* text;
        bool ok;
        int queue;
    } queues[] = {{"Geometry+1", true, 2001}, {"transparent-100", true, 2900}, {"Overlay", true, 4000}, {"Geometry+", false, 0},
                  {"Foo", false, 0}, {"2500", false, 0}};
    for (const auto& q : queues)
    {
        int queue = 0;
        EXPECT_EQ(ParseRenderQueue(q.text, queue), q.ok) << q.text;
        // The output is compared only after a success, as a refused text makes no promise about
        // it.
        if (q.ok)
        {
            EXPECT_EQ(queue, q.queue) << q.text;
        }
    }

    ShaderTestDevice device;
    LogCapture log;
    ShaderPtr shader(MakeShader(R"(Shader "Test/Lod" {
        SubShader { LOD 300 Pass { Tags { "LightMode"="forwardbase" } Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } }
        SubShader { LOD 100 Tags { "Queue"="Transparent" } Pass { Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })"));
    ShaderLab::RuntimeShader* rs = shader->GetRuntimeShader();
    ASSERT_TRUE(shader->IsSupported());
    // The tag is written in lower case, so light mode names match regardless of case.
    EXPECT_EQ(rs->GetSubShader(0).GetPass(0)->lightMode, kLightModeForwardBase);
    EXPECT_EQ(rs->GetSubShader(1).renderPathMask, 5);   // only ALWAYS passes
    EXPECT_FALSE(rs->GetSubShader(1).usesClassicPath);
    // Without a limit in the way, the first supported sub-shader is chosen.
    EXPECT_EQ(rs->activeSubShader, 0);
    rs->maximumLOD = 200;
    // The active sub-shader is chosen again in this call. LOD 300 exceeds the limit of 200, so the
    // one with LOD 100 takes over, and its Transparent tag gives the queue of 3000.
    rs->PostLoadSetup();
    EXPECT_EQ(rs->activeSubShader, 1);
    EXPECT_EQ(rs->renderQueue, 3000);
    EXPECT_EQ(rs->GetTag(ShaderTagRegistry::GetTagId("NoSuchTag"), false), -1);
}

TEST(ShaderLabRuntime, UnsupportedPassesTakeTheirPathGroupAndTheShadowCasterIndexMoves)
{
    ShaderTestDevice device;
    // The forward-base pass has no vertex program: it goes, and the forward-add pass (same path) with it.
    ShaderPtr shader(MakeShader(R"(Shader "Test/Removal" { SubShader {
        Pass { Tags { "LightMode"="ForwardBase" } Program "fp" { SubProgram { } } }
        Pass { Tags { "LightMode"="ForwardAdd" } Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } }
        Pass { Tags { "LightMode"="ShadowCaster" } Offset 1, 1 Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })"));
    ASSERT_TRUE(shader->IsSupported());
    const ShaderLab::SubShader& sub = shader->GetRuntimeShader()->GetSubShader(0);
    ASSERT_EQ(sub.GetPassCount(), 1);
    EXPECT_EQ(sub.GetPass(0)->lightMode, kLightModeShadowCaster);
    // The shadow caster was the third pass, at index 2. With the two before it removed it sits at
    // 0, and an index left at 2 would point past the end.
    EXPECT_EQ(sub.shadowCasterPass, 0);
    int index = -1;
    EXPECT_EQ(shader->GetShadowCasterPassToUse(0, index), sub.GetPass(0));
    // Offset 1, 1 on a shadow caster is dropped.
    EXPECT_EQ(sub.GetPass(0)->state.values[kOffsetFactor].value, 0.0f);
}

// State values taken from material floats (a script or a stored file may give any float):
// a NaN or an infinity reads as 0 and a value past an int's range as its bound, so each
// description is a plain one that interns with its equals.
TEST(ShaderLabRuntime, StateValuesFromNonFiniteOrHugeMaterialFloatsAreRepaired)
{
    ShaderTestDevice device;
    const int32_t units = FastPropertyName::GetOrCreate("_TestOffsetUnits");
    const int32_t factor = FastPropertyName::GetOrCreate("_TestOffsetFactor");
    const int32_t src = FastPropertyName::GetOrCreate("_TestSrcBlend");
    const int32_t ztest = FastPropertyName::GetOrCreate("_TestZTest");
    // Four states are bound to properties by handle, so the sheet filled in each round decides
    // their values.
    PassState state;
    state.values[kOffsetUnits] = FloatOrProperty(0, units);
    state.values[kOffsetFactor] = FloatOrProperty(0, factor);
    state.values[kSrcBlend] = FloatOrProperty(1, src);
    state.values[kZTest] = FloatOrProperty(4, ztest);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // 2147483520 is the largest float below 2 to the power 31, while the lower bound of an int is
    // itself a float. The enumerated states are also held within their own ranges, here 0 to 10
    // for blend and 0 to 8 for depth. Fractions are cut off, 3.9 to 3 and 5.9 to 5, except in the
    // slope factor, which keeps 2.5.
    const struct
    {
        float units, factor, src, ztest;
        float wantBias, wantSlope;
        int wantSrc, wantZTest;
    } cases[] = {
        {nan, nan, nan, nan, 0.0f, 0.0f, 0, 0},
        {inf, -inf, inf, -inf, 0.0f, 0.0f, 0, 0},
        {1e30f, 2.5f, 1e30f, -1e30f, 2147483520.0f, 2.5f, 10, 0},
        {-1e30f, -2.5f, -1e30f, 1e30f, -2147483648.0f, -2.5f, 0, 8},
        {3.9f, 1.0f, 5.9f, 2.9f, 3.0f, 1.0f, 5, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.wantBias);
        ShaderPropertySheet sheet;
        sheet.SetFloat(units, 0, c.units);
        sheet.SetFloat(factor, 0, c.factor);
        sheet.SetFloat(src, 0, c.src);
        sheet.SetFloat(ztest, 0, c.ztest);
        const StateObjectEntry e = state.CreateStateObjects(device, &sheet, nullptr);
        ASSERT_NE(e.raster, nullptr);
        EXPECT_EQ(e.raster->source.depthBias, c.wantBias);
        EXPECT_EQ(e.raster->source.slopeScaledDepthBias, c.wantSlope);
        EXPECT_EQ(int(e.blendDesc.srcBlend), c.wantSrc);
        ASSERT_NE(e.depth, nullptr);
        EXPECT_EQ(e.depth->source.depthFunc, c.wantZTest);
        // Made again from the same floats: the same interned states.
        const StateObjectEntry again = state.CreateStateObjects(device, &sheet, nullptr);
        // The pointers are compared, since equal descriptions must share one object. A NaN is not
        // equal even to itself, so a description that contained one could fail to find its twin.
        EXPECT_EQ(again.raster, e.raster);
        EXPECT_EQ(again.depth, e.depth);
    }
}

TEST(ShaderLabRuntime, UsePassFindsPassesByExactNameAndReportsBadPaths)
{
    ShaderTestDevice device;
    ShaderPtr other(MakeShader(R"(Shader "Other" { SubShader { Pass { Name "ShadowCaster" Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })"));
    ASSERT_TRUE(other->IsSupported());
    // The parser stored the pass name in upper case and the path is compared as written, so
    // "Other/ShadowCaster" finds nothing. "/P" has a slash but no shader name before it, and is
    // refused like a path without a slash.
    const struct
    {
        const char* path;
        bool found;
        const char* error;
    } cases[] = {{"Other/SHADOWCASTER", true, nullptr},
                 {"Other/ShadowCaster", false, nullptr},
                 {"NOSLASH", false, "UsePass: unable to separate shader/passname part in 'NOSLASH'"},
                 {"/P", false, "UsePass: unable to separate shader/passname part in '/P'"}};
    for (const auto& c : cases)
    {
        // With Fallback Off nothing can stand in for the missing pass, so a path that finds
        // nothing leaves no shader at all.
        const std::string text = std::string("Shader \"User\" { SubShader { UsePass \"") + c.path + "\" } Fallback Off }";
        ShaderErrors errors;
        std::vector<int32_t> deps;
        // The test owns the result and deletes it at the end of the round; it is null when the
        // path finds nothing, which delete accepts.
        ShaderLab::RuntimeShader* rs = CreateShaderFromSource(text.data(), text.size(), deps, 0, nullptr, errors, kGfxRendererNull, nullptr);
        EXPECT_EQ(rs != nullptr, c.found) << c.path;
        if (rs)
        {
            // The pass is the very object of the other shader, not a copy, and the other shader is
            // recorded as a dependency.
            EXPECT_EQ(rs->GetSubShader(0).GetPass(0), other->GetRuntimeShader()->GetSubShader(0).GetPass(0));
            EXPECT_EQ(deps, std::vector<int32_t>{other->GetInstanceID()});
        }
        if (c.error)
        {
            ASSERT_FALSE(errors.Records().empty());
            EXPECT_EQ(errors.Records().begin()->message, c.error);
        }
        delete rs;
    }
}

TEST(ShaderAssets, AnUnusableSourceFallsBackToTheErrorShaderWithItsConsoleLines)
{
    ShaderTestDevice device;
    // The error shader has to exist and be reachable through the look-up before a broken one is
    // made, since SetScript asks for it at once.
    ShaderPtr error(MakeShader(R"(Shader "Hidden/InternalErrorShader" { SubShader { Pass { Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })"));
    error->SetName(Shader::kErrorShaderName);
    // Static, so that the lambda below can read it without a capture.
    static Shader* s_Error = nullptr;
    s_Error = error.get();
    Shader::SetBuiltinShaderLookup([](const char* name) { return std::string(name) == Shader::kErrorShaderName ? s_Error : nullptr; });
    ASSERT_EQ(Shader::GetDefault(), error.get());
    LogCapture log;
    ShaderPtr broken(MakeShader("Shader \"Broken\" { SubShader { Pass { ZWrite Maybe } } }"));
    EXPECT_FALSE(broken->IsSupported());
    // The broken shader shares the error shader's run-time object but keeps its own name, and it
    // reports itself as unsupported although it has something to draw with.
    EXPECT_EQ(broken->GetRuntimeShader(), error->GetRuntimeShader());
    EXPECT_STREQ(broken->GetName(), "Broken");
    EXPECT_EQ(log.ConsoleText(), "WARNING: Shader Unsupported: 'Broken' - Setting to default shader.\n");
    // All sub-shaders unsupported: the same lines with the declared name, after the sub-shader's own.
    LogCapture again;
    // The text parses, but its one pass has no vertex program, so the failure comes later than in
    // the case above and adds a line of its own.
    ShaderPtr empty(MakeShader("Shader \"NoPasses\" { SubShader { Pass { Program \"fp\" { SubProgram { } } } } }"));
    EXPECT_FALSE(empty->IsSupported());
    const std::string console = again.ConsoleText();
    const std::string lines = "WARNING: Shader Unsupported: 'NoPasses' - Pass '' has no vertex shader\n"
                              "WARNING: Shader Unsupported: 'NoPasses' - Setting to default shader.\n";
    // Other lines may come first, so only the tail is compared. This check keeps the unsigned
    // subtraction below from wrapping round.
    ASSERT_GE(console.size(), lines.size());
    EXPECT_EQ(console.substr(console.size() - lines.size()), lines);
}

TEST(ShaderAssets, TextOnlySubProgramsAreRefusedAndBinaryEntriesAreChecked)
{
    // The renderer has to be one for which the parser keeps the "gles3 " programs; otherwise none
    // would reach the binary look-up.
    ShaderTestDevice device(kGfxRendererOpenGLES3x, 2);
    const char* text = R"(Shader "Blobbed" { SubShader { Pass {
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 3 } SubProgram "gles3 " { GpuProgramIndex 1 } }
        Program "fp" { SubProgram "gles3 " { "text only" } } } } Fallback Off })";
    GpuProgramDescription entry;
    entry.programType = kShaderGpuProgramGLES3;
    const std::string code = "#ifdef VERTEX\nvoid main(){}\n#endif\n";
    entry.code.assign(code.begin(), code.end());
    std::vector<uint8_t> good = WriteGpuProgramBlob(entry);
    // Six bytes are missing at the end, so this entry has a place in the table but cannot be read
    // whole.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 6);
    // The table: two entries, the second cut short.
    std::vector<uint8_t> table(4 + 16);
    // A count, then an offset and a size for each entry. Offsets are counted from the start of the
    // table: 4 + 2 * 8 = 20 bytes of header put the first entry at 20 and the second right after
    // it.
    const uint32_t header[5] = {2, 20, uint32_t(good.size()), uint32_t(20 + good.size()), uint32_t(truncated.size())};
    std::memcpy(table.data(), header, 20);
    table.insert(table.end(), good.begin(), good.end());
    table.insert(table.end(), truncated.begin(), truncated.end());
    Shader* s = CreateObjectFromCode<Shader>();
    ShaderPtr owner(s);
    s->SetName("Blobbed.shader");
    // The table must be in place before SetScript, which resolves the GpuProgramIndex lines
    // against it.
    s->SetSubProgramBlob(table.data(), table.size());
    LogCapture log;
    s->SetScript(core::string(text));
    const std::vector<std::string> messages = log.Messages();
    auto has = [&](const std::string& m) { return std::find(messages.begin(), messages.end(), m) != messages.end(); };
    // Index 3 is beyond the two entries, so nothing is found. Index 1 is found but cut short, so
    // it cannot be loaded. The fragment program has only text, which gives the third message. The
    // messages use the name declared in the text, not the one given to SetName.
    EXPECT_TRUE(has("Failed to find expected binary shader data in 'Blobbed'."));
    EXPECT_TRUE(has("Failed to load GpuProgram from binary shader data in 'Blobbed'."));
    EXPECT_TRUE(has("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset from an old "
                    "Orvan version."));
}

namespace
{
    // Records the constant buffers the shader code announces, and makes a bare program for any type.
    class ConstantBufferRecordingDevice : public ShaderTestDevice
    {
    public:
        using ShaderTestDevice::ShaderTestDevice;
        // Notes only whether data came along, so a test can tell an announced buffer from a filled
        // one.
        void UpdateConstantBuffer(int id, size_t size, const void* data) override { announced.push_back({id, size, data != nullptr}); }
        GpuProgram* CreateGpuProgram(int, const char*, void*) override { return new GpuProgram(); }
        struct Announced
        {
            int id;
            size_t size;
            bool withData;
        };
        std::vector<Announced> announced;
    };
}

TEST(ShaderAssets, StereoConstantBuffersAreCheckedAgainstTheirSizeRoundedToSixteen)
{
    ConstantBufferRecordingDevice device;
    // Sizes are rounded up to a multiple of 16 before they are compared: 1080 becomes 1088, the
    // expected size, and is accepted, while 1024 is already a multiple and is reported. 0x7FFFFFF9
    // rounds to 0x80000000, which no longer fits a signed 32-bit integer, so the rounded size has
    // to be unsigned. "Other" is not a name with an expected size, so it gets neither a warning
    // nor the mark.
    const struct
    {
        const char* name;
        int32_t size;
        uint32_t rounded;
        bool stereo;
        const char* warning;
    } cases[] = {{"OrvanStereoGlobals", 1024, 1024, false,
                  "Expected size of OrvanStereoGlobals constant buffer is 1088, but found 1024 in shader '<unknown shader>'. Stereo rendering may not work."},
                 {"OrvanStereoGlobals", 1080, 1088, true, nullptr},
                 {"OrvanStereoEyeIndex", 12, 16, true, nullptr},
                 {"Other", 20, 32, false, nullptr},
                 {"OrvanDrawCallInfo", 0x7FFFFFF9, 0x80000000u, false,
                  "Expected size of OrvanDrawCallInfo constant buffer is 16, but found 2147483648 in shader '<unknown shader>'. Stereo rendering may not work."}};
    for (const auto& c : cases)
    {
        GpuProgramDescription parsed;
        parsed.AddConstantBuffer(c.name, c.size);
        parsed.AddConstantBufferBinding(c.name, 3);
        std::vector<int32_t> used;
        // One device serves all cases, so the record is emptied for the count of 1 below to belong
        // to this case.
        device.announced.clear();
        LogCapture log;
        // The last argument is null, which is why the warnings speak of '<unknown shader>'.
        std::unique_ptr<SubProgram> sub(CreateSubProgram(parsed, used, nullptr));
        ASSERT_TRUE(sub) << c.name;
        const std::vector<std::string> messages = log.Messages();
        if (c.warning)
            EXPECT_EQ(messages, std::vector<std::string>{c.warning}) << c.size;
        else
            EXPECT_TRUE(messages.empty()) << c.name << " " << c.size;
        // The table keeps the name, the rounded size, the bind point and the stereo mark; the device hears of the buffer.
        const GpuProgramParameters& params = sub->GetParams();
        ASSERT_EQ(params.constantBuffers.size(), 1u);
        const ConstantBufferParameters& cb = params.constantBuffers[0];
        EXPECT_EQ(cb.nameID, ShaderPropertyName::FromName(c.name));
        EXPECT_EQ(cb.size, c.rounded) << c.name << " " << c.size;
        EXPECT_EQ(cb.binding, 3);
        EXPECT_EQ(cb.isStereo, c.stereo) << c.name << " " << c.size;
        ASSERT_EQ(device.announced.size(), 1u) << c.name;
        EXPECT_EQ(device.announced[0].id, cb.nameID);
        EXPECT_EQ(device.announced[0].size, static_cast<size_t>(c.rounded));
        // The buffer is announced by ID and size alone; no contents are passed at this point.
        EXPECT_FALSE(device.announced[0].withData);
    }
}

TEST(ShaderAssets, AProgramMadeAtOnceIsFlaggedWhenItListsMoreTexturesThanTheDeviceBinds)
{
    // Renderer 13 makes the GPU program while the sub-program is built.
    ConstantBufferRecordingDevice device(13);
    // With a limit of 2, two textures still fit and the third is one too many.
    GetGfxDeviceCaps().maxTexUnits = 2;
    for (int textures : {2, 3})
    {
        GpuProgramDescription parsed;
        for (int t = 0; t < textures; ++t)
            parsed.AddTextureParam("_Tex" + std::to_string(t), t, -1, kTexDim2D);
        std::vector<int32_t> used;
        std::unique_ptr<SubProgram> sub(CreateSubProgram(parsed, used, nullptr));
        ASSERT_TRUE(sub);
        ASSERT_NE(sub->GetGpuProgram(), nullptr);
        // Going over the limit only marks the program; the sub-program and its GPU program are
        // still made.
        EXPECT_EQ(sub->GetGpuProgram()->ExceedsTextureLimit(), textures > 2) << textures << " textures";
    }
}

TEST(ShaderAssets, AWrittenShaderKeepsItsTextAndDependenciesButNoBlob)
{
    ShaderTestDevice device;
    ShaderPtr a(MakeShader("Shader \"A\" { SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }"));
    // Arbitrary IDs that belong to no object of this test; only their survival and order matter.
    a->GetDependencies() = {7, 9};
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*a, bytes);
    ShaderPtr b(CreateObjectFromCode<Shader>());
    ASSERT_TRUE(ReadObjectFromVector(*b, bytes));
    // The first shader was made from text, but one that has been read counts as baked.
    EXPECT_TRUE(b->IsBaked());
    EXPECT_EQ(b->GetDependencies(), (std::vector<int32_t>{7, 9}));
    EXPECT_STREQ(b->GetScript().c_str(), a->GetScript().c_str());
    const uint8_t* entry = nullptr;
    uint32_t size = 0;
    // Without a blob even entry 0 is refused, so a caller must check the result before using the
    // pointer and size.
    EXPECT_FALSE(b->GetSubProgramBlobEntry(0, entry, size));
}
