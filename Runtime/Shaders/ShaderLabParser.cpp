// The ShaderLab grammar, parsed by recursive descent with one token of
// look-ahead; render state is inherited through a stack of state entries.
#include "Runtime/Shaders/ShaderLabParser.h"

#include <cstring>
#include <strings.h>

#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace ShaderLab
{
// Fog values start out as references to the four global fog properties, so a pass without a Fog
// block stays bound to those. The handles are looked up on the first construction; fogStartName
// alone serves as the flag, because the four are set together. A literal in a Fog block replaces
// the whole ParserFloat and with it the name.
ParserRenderState::ParserRenderState()
{
    static int32_t fogStartName = -1, fogEndName = -1, fogDensityName = -1, fogColorName = -1;
    if (fogStartName == -1)
    {
        fogStartName = FastPropertyName::GetOrCreate("orvan_FogStart");
        fogEndName = FastPropertyName::GetOrCreate("orvan_FogEnd");
        fogDensityName = FastPropertyName::GetOrCreate("orvan_FogDensity");
        fogColorName = FastPropertyName::GetOrCreate("orvan_FogColor");
    }
    fogStart.name = fogStartName;
    fogEnd.name = fogEndName;
    fogDensity.name = fogDensityName;
    fogColor.name = fogColorName;
    color.v[3].value = 1.1f;
    // The fourth component of the material colours defaults to 1, the same value ColorValue fills
    // in when the source leaves it out.
    for (ParserVector* v : {&diffuse, &ambient, &specular, &emission})
        v->v[3].value = 1;
}

// Decides from the platform string of a SubProgram whether that variant is thrown away. The tests
// are substring matches, so one string can hold several platform names and a tier, as in "d3d11
// hw_tier02". Renderer types without a case are filtered by tier only.
bool IsSubProgramSkipped(int rendererType, const std::string& platform)
{
    auto has = [&](const char* s) { return platform.find(s) != std::string::npos; };
    switch (rendererType)
    {
        case 0: if (!has("opengl")) return true; break;
        case 1: if (!has("d3d9")) return true; break;
        case 2: if (!has("d3d11")) return true; break;
        case 3: if (!has("ps3")) return true; break;
        case 6: if (!has("xbox360")) return true; break;
        case 12: if (!has("psp2")) return true; break;
        case 13: if (!has("ps4")) return true; break;
        case 14: if (!has("xboxone")) return true; break;
        // These renderers take their names from the device, and one match is enough; an empty name
        // list skips the sub-program.
        case 8:
        case 11:
        case 17:
        {
            bool any = false;
            for (const std::string& name : GetDevicePlatformNames())
                any = any || has(name.c_str());
            if (!any)
                return true;
            break;
        }
        default: break;
    }
    // A string without a tier suits whichever tier is active. With activeTier 1, "hw_tier02" is
    // kept because it sits at index 1, and "hw_tier03" is skipped.
    const char* const tiers[3] = {"hw_tier01", "hw_tier02", "hw_tier03"};
    for (int t = 0; t < 3; ++t)
        if (has(tiers[t]) && GetGfxDeviceCaps().activeTier != t)
            return true;
    return false;
}

namespace
{
    // One level of nesting. Push copies the entry whole, which is how name, tags, LOD and render
    // state flow from Category to SubShader to Pass, and Pop throws away what the inner level
    // changed.
    struct StateEntry
    {
        std::string name;
        ParserRenderState state;
        ShaderTagMap tags;
        int lod = 0;
    };

    // Thrown by Fail and caught in Run. It keeps just the pointer, so a message has to be a string
    // literal or live as long as one.
    struct SyntaxError
    {
        const char* message;
    };

    // Changes ASCII letters only and ignores the locale: 'a' (97) becomes 'A' (65), and the bytes
    // of multi-byte characters pass unchanged.
    std::string Upper(std::string s)
    {
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
        return s;
    }

    // A parser for one text: construct it, call Run once, discard it. m_Tok holds the next token
    // not yet consumed; each Parse method finds its first token there and leaves the one after its
    // last. A syntax error unwinds as an exception, so the methods need no failure codes, and the
    // stack needs no repair because the parser is not used again.
    class Parser
    {
    public:
        // The first Advance needs the buffer to be set. The base entry has to exist before parsing
        // because Top reads the last entry, and it supplies the default render state for the
        // levels below.
        Parser(const char* text, size_t length, int renderer, ShaderErrors& errors) : m_Renderer(renderer), m_Errors(errors)
        {
            m_Scanner.BeginBuffer(text, length, &errors);
            m_Stack.emplace_back();
            Advance();
        }

        // Gives the finished tree, or null after a syntax error, with partial results dropped.
        // Errors and warnings that do not throw are left in m_Errors beside a valid tree, so the
        // caller has to look at both.
        std::unique_ptr<ParserShader> Run()
        {
            m_Shader.reset(new ParserShader);
            try
            {
                ParseShader();
                // Anything after the closing brace of the shader is a syntax error.
                if (m_Tok != kTokEnd)
                    Fail();
            }
            catch (const SyntaxError& e)
            {
                // The line is where the scanner stands, which is past the look-ahead token and can
                // lie after the place that caused the error.
                m_Errors.AddError(FormatString("Parse error: %s", e.message), m_Scanner.CurrentLine(), false);
                return nullptr;
            }
            // A member is not moved implicitly on return, and a unique_ptr cannot be copied.
            return std::move(m_Shader);
        }

    private:
        [[noreturn]] void Fail(const char* message = "syntax error") { throw SyntaxError{message}; }
        // Replaces the token and its three payload values together. Whatever is needed from
        // m_Text, m_Number or m_Value has to be copied before the call, as ExpectString does.
        void Advance()
        {
            m_Tok = m_Scanner.NextToken();
            m_Text = m_Scanner.Text();
            m_Number = m_Scanner.Number();
            m_Value = m_Scanner.Value();
        }
        // Single characters such as '{' are their own token codes, so they and the kTok constants
        // go through the same parameter.
        void Expect(int tok)
        {
            if (m_Tok != tok)
                Fail();
            Advance();
        }
        // Consumes the token only on a match, which lets callers try alternatives in a row, or
        // treat a part as optional by ignoring the result.
        bool Accept(int tok)
        {
            if (m_Tok != tok)
                return false;
            Advance();
            return true;
        }
        std::string ExpectString()
        {
            if (m_Tok != kTokString)
                Fail();
            std::string s = m_Text;
            Advance();
            return s;
        }
        float ExpectNumber()
        {
            if (m_Tok != kTokNumber)
                Fail();
            const float v = m_Number;
            Advance();
            return v;
        }
        std::string ExpectBracket()
        {
            if (m_Tok != kTokBracketName)
                Fail();
            std::string s = m_Text;
            Advance();
            return s;
        }
        // The base entry counts towards the limit, so at most 2499 further levels can be open.
        // Nested Category blocks push before they recurse, so this bounds the call depth as well.
        // Growing the vector moves the entries: references from Top do not survive a Push.
        void Push()
        {
            if (m_Stack.size() >= 2500)
                Fail("memory exhausted");
            m_Stack.push_back(m_Stack.back());
        }
        // Pairs with a Push. Values that should outlive the level have to be copied out first.
        void Pop() { m_Stack.pop_back(); }
        StateEntry& Top() { return m_Stack.back(); }
        int Line() const { return m_Scanner.CurrentLine(); }
        void Warn(std::string_view text) { m_Errors.AddError(text, Line(), true); }

        static int32_t Handle(const std::string& name) { return FastPropertyName::GetOrCreate(name.c_str()); }

        // ---- terminal values
        ParserFloat PropertyOr(int tok)
        {
            // Accepts a property in brackets or a keyword of the class given by tok. With "Cull
            // [_Mode]" the result carries the handle of _Mode and no value of its own; with a cull
            // keyword the scanner's value is taken and no name is set.
            ParserFloat f;
            if (m_Tok == kTokBracketName)
            {
                f.name = Handle(m_Text);
                Advance();
                return f;
            }
            if (m_Tok != tok)
                Fail();
            f.value = static_cast<float>(m_Value);
            Advance();
            return f;
        }
        ParserFloat FloatValue()
        {
            // The same choice as in PropertyOr, but with a plain number as the literal.
            ParserFloat f;
            if (m_Tok == kTokBracketName)
                f.name = Handle(m_Text);
            else if (m_Tok == kTokNumber)
                f.value = m_Number;
            else
                Fail();
            Advance();
            return f;
        }
        ParserFloat Toggle()
        {
            // On is stored as 1 and Off as 0, so literals and properties describe the state in the
            // same numeric form.
            ParserFloat f;
            if (m_Tok == kTokBracketName)
                f.name = Handle(m_Text);
            else if (m_Tok == kTokOn)
                f.value = 1;
            else if (m_Tok == kTokOff)
                f.value = 0;
            else
                Fail();
            Advance();
            return f;
        }
        // For states without a property form: a name in brackets is a syntax error here, unlike in
        // Toggle.
        bool OnOff()
        {
            if (Accept(kTokOn))
                return true;
            Expect(kTokOff);
            return false;
        }
        ParserVector ColorValue()
        {
            // A name in brackets stands for the whole vector; inside parentheses each component
            // may be a number or a property of its own. (1, [_G], 0) gives value 1, the handle of
            // _G, value 0 and, as the fourth is missing, 1.
            ParserVector v;
            if (m_Tok == kTokBracketName)
            {
                v.name = Handle(m_Text);
                Advance();
                return v;
            }
            Expect('(');
            for (int i = 0; i < 3; ++i)
            {
                v.v[i] = FloatValue();
                if (i < 2)
                    Expect(',');
            }
            if (Accept(','))
                v.v[3] = FloatValue();
            else
                v.v[3] = ParserFloat{1, -1};
            Expect(')');
            return v;
        }
        void LiteralVector(float out[4])
        {
            // Property defaults take numbers only. (1, 0.5, 0) fills out with 1, 0.5, 0, 1.
            Expect('(');
            for (int i = 0; i < 3; ++i)
            {
                out[i] = ExpectNumber();
                if (i < 2)
                    Expect(',');
            }
            out[3] = Accept(',') ? ExpectNumber() : 1.0f;
            Expect(')');
        }

        // ---- shader level
        void ParseShader()
        {
            // The Properties block is optional, but it can appear only once and only here, because
            // ParseShaderItems does not know the keyword.
            Expect(kTokShader);
            m_Shader->name = ExpectString();
            // Set as soon as it is known, so that messages from here on can name the shader.
            CurrentShaderName() = m_Shader->name;
            Expect('{');
            if (Accept(kTokProperties))
            {
                Expect('{');
                while (m_Tok != '}')
                    ParseProperty();
                Expect('}');
            }
            ParseShaderItems();
            Expect('}');
        }

        // Returns at the first token that starts no item and leaves it to the caller, which
        // expects '}'. Items may come in any order and repeat: a second fallback name or
        // CustomEditor replaces the first, while sub-shaders and dependencies add up.
        void ParseShaderItems()
        {
            for (;;)
            {
                if (m_Tok == kTokCategory)
                {
                    Advance();
                    Expect('{');
                    // The state commands of a Category have to stand before its items. Once an
                    // item has been read, a state command ends the item loop and fails at
                    // Expect('}'). The nested items inherit the state through the pushed copy.
                    Push();
                    ParseStateCommands();
                    ParseShaderItems();
                    Expect('}');
                    Pop();
                }
                else if (m_Tok == kTokSubShader)
                    ParseSubShader();
                else if (m_Tok == kTokFallback)
                {
                    Advance();
                    if (Accept(kTokOff))
                        m_Shader->fallbackOff = true;
                    else
                    {
                        m_Shader->fallback = ExpectString();
                        // A number after the fallback name is optional; it is read and dropped.
                        if (Accept(','))
                            ExpectNumber();
                    }
                }
                else if (m_Tok == kTokDependency)
                {
                    Advance();
                    std::string name = ExpectString();
                    Expect('=');
                    m_Shader->dependencies.emplace_back(name, ExpectString());
                }
                else if (m_Tok == kTokCustomEditor)
                {
                    Advance();
                    m_Shader->customEditor = ExpectString();
                }
                else
                    return;
            }
        }

        void ParseProperty()
        {
            ParserProperty p;
            // Known attributes, compared without regard to case, become bits; the others are kept
            // as text in source order. [HDR] [Gamma] gives 16 | 32 = 48. Gamma and sRGB share bit
            // 32, which ConvertParserShader tests.
            while (m_Tok == kTokBracketName)
            {
                const std::string a = m_Text;
                Advance();
                static const std::pair<const char*, uint32_t> kFlags[] = {
                    {"HideInInspector", 1}, {"PerRendererData", 2}, {"NoScaleOffset", 4}, {"Normal", 8}, {"HDR", 16}, {"Gamma", 32}, {"sRGB", 32}};
                bool known = false;
                for (const auto& f : kFlags)
                    if (strcasecmp(a.c_str(), f.first) == 0)
                    {
                        p.flags |= f.second;
                        known = true;
                    }
                if (!known)
                    p.attributes.push_back(a);
            }
            // A name that the scanner returns as a keyword is not an identifier and fails here.
            if (m_Tok != kTokIdentifier)
                Fail();
            p.name = m_Text;
            Advance();
            Expect('(');
            p.description = ExpectString();
            Expect(',');
            switch (m_Tok)
            {
                case kTokColor:
                    Advance();
                    Expect(')');
                    Expect('=');
                    p.type = ParserProperty::kColor;
                    LiteralVector(p.defaults);
                    break;
                case kTokFloat:
                case kTokVector:
                {
                    // For Float the default decides the type: a number makes it kFloat, a vector
                    // in parentheses makes it kVector. Vector accepts only the form in
                    // parentheses, since LiteralVector expects '('.
                    const bool isFloat = m_Tok == kTokFloat;
                    Advance();
                    Expect(')');
                    Expect('=');
                    if (isFloat && m_Tok == kTokNumber)
                    {
                        p.type = ParserProperty::kFloat;
                        p.defaults[0] = ExpectNumber();
                    }
                    else
                    {
                        p.type = ParserProperty::kVector;
                        LiteralVector(p.defaults);
                    }
                    break;
                }
                case kTokRange:
                    Advance();
                    Expect('(');
                    // The limits go to defaults[1] and [2], leaving [0] for the value as with a
                    // float. "Range(0, 10)) = 3" is stored as 3, 0, 10.
                    p.defaults[1] = ExpectNumber();
                    Expect(',');
                    p.defaults[2] = ExpectNumber();
                    Expect(')');
                    // Closes the parenthesis opened before the description; the one above closed
                    // the range.
                    Expect(')');
                    Expect('=');
                    p.type = ParserProperty::kRange;
                    p.defaults[0] = ExpectNumber();
                    break;
                case kTokTextureDimension:
                    // The dimension comes with the token, so it is taken before Advance overwrites
                    // it.
                    p.dimension = m_Value;
                    Advance();
                    Expect(')');
                    Expect('=');
                    p.type = ParserProperty::kTexture;
                    p.defaultTexture = ExpectString();
                    if (Accept('{'))
                    {
                        // Texture options of the fixed function syntax are checked and dropped.
                        // They cost a warning at most, while an unknown word is a syntax error.
                        while (m_Tok != '}')
                        {
                            if (Accept(kTokTextureDimension) || Accept(kTokLightmapMode))
                                continue;
                            if (Accept(kTokTexGen))
                            {
                                Expect(kTokTexGenMode);
                                Warn("Fixed function TexGen used; it doesn't do anything now");
                            }
                            else if (Accept(kTokMatrix))
                                Warn(FormatString("Fixed function texture matrix '%s' used; they don't do anything now", ExpectBracket().c_str()));
                            else
                                Fail();
                        }
                        Expect('}');
                    }
                    break;
                default: Fail();
            }
            m_Shader->properties.push_back(std::move(p));
        }

        // ---- sub-shaders and passes
        void ParseSubShader()
        {
            // At least one pass is needed, since the loop runs ParsePass before it tests for '}'.
            // State commands in front of a pass apply to that pass and those after it. None may
            // follow the last pass, because ParsePass would then find '}' where it needs a pass.
            Expect(kTokSubShader);
            Expect('{');
            Push();
            std::unique_ptr<ParserSubShader> sub(new ParserSubShader);
            do
            {
                ParseStateCommands();
                ParsePass(*sub);
            } while (m_Tok != '}');
            Expect('}');
            // Read before Pop but after the last pass, so Tags and LOD given between passes count
            // as well.
            sub->tags = Top().tags;
            sub->lod = Top().lod;
            Pop();
            m_Shader->subShaders.push_back(std::move(sub));
        }

        void ParsePass(ParserSubShader& sub)
        {
            if (Accept(kTokUsePass))
            {
                std::unique_ptr<ParserUsePass> use(new ParserUsePass);
                // Only the path is kept; ConvertSubShader splits it and looks up the other shader.
                use->path = ExpectString();
                sub.passes.push_back(std::move(use));
                return;
            }
            if (Accept(kTokGrabPass))
            {
                Expect('{');
                std::unique_ptr<ParserGrabPass> grab(new ParserGrabPass);
                // A grab pass pushes no entry, so it inherits neither name nor tags from the
                // sub-shader. Its parts come in any order, and a bare string is the texture name.
                while (m_Tok != '}')
                {
                    if (Accept(kTokTags))
                        ParseTags(grab->tags);
                    else if (Accept(kTokName))
                        grab->name = Upper(ExpectString());
                    else if (m_Tok == kTokString)
                        grab->textureName = ExpectString();
                    else
                        Fail();
                }
                Expect('}');
                sub.passes.push_back(std::move(grab));
                return;
            }
            Expect(kTokPass);
            Expect('{');
            Push();
            // m_Programs collects the programs of one pass. Emptying it here discards programs
            // read at Category or SubShader level, so those are not inherited, and confines the
            // duplicate check in ParseProgram to this pass.
            for (auto& slot : m_Programs)
                slot.reset();
            ParseStateCommands();
            std::unique_ptr<ParserPass> pass(new ParserPass);
            // Texture stages close the pass: after the first one, only further stages or '}' are
            // accepted.
            while (m_Tok == kTokSetTexture)
            {
                ParseTextureStage();
                ++pass->textureStageCount;
            }
            Expect('}');
            // The pushed entry started as a copy of the sub-shader's, so whatever the pass did not
            // set comes from there, the name included. It has to be read before Pop.
            pass->name = Top().name;
            pass->state = Top().state;
            pass->tags = Top().tags;
            pass->lod = Top().lod;
            for (int i = 0; i < 6; ++i)
                pass->programs[i] = std::move(m_Programs[i]);
            Pop();
            sub.passes.push_back(std::move(pass));
        }

        // A key repeated within one block takes its last value, but across blocks the earlier one
        // wins. For a Pass, the target already holds the tags copied by Push, so a tag of the
        // SubShader or Category also wins over the same tag in the Pass.
        void ParseTags(ShaderTagMap& into)
        {
            Expect('{');
            ShaderTagMap block;
            while (m_Tok != '}')
            {
                std::string key, value;
                if (m_Tok == kTokIdentifier || m_Tok == kTokString)
                {
                    // Key and value must be of the same kind: both quoted or both bare
                    // identifiers, but not one of each.
                    const int kind = m_Tok;
                    key = m_Text;
                    Advance();
                    Expect('=');
                    if (m_Tok != kind)
                        Fail();
                    value = m_Text;
                    Advance();
                }
                else
                    Fail();
                block[ShaderTagRegistry::GetTagId(key)] = ShaderTagRegistry::GetTagId(value);
            }
            Expect('}');
            for (const auto& kv : block)
                into.emplace(kv.first, kv.second);   // an existing key keeps its value
        }

        // Reads a fixed function texture stage for its syntax alone; none of its content is
        // stored. A stage without a block, such as "SetTexture [_MainTex]", is complete.
        void ParseTextureStage()
        {
            Expect(kTokSetTexture);
            ExpectBracket();
            if (!Accept('{'))
                return;
            while (m_Tok != '}')
            {
                if (Accept(kTokConstantColor))
                    ColorValue();
                else if (Accept(kTokCombine))
                {
                    ParseCombiner();
                    if (Accept(','))
                        ParseCombiner();
                }
                else if (Accept(kTokMatrix))
                {
                    const std::string name = ExpectBracket();
                    // This one matrix name is accepted without the warning.
                    if (name != "orvan_LightmapMatrix")
                        Warn(FormatString("Fixed function texture matrix '%s' used; they don't do anything now", name.c_str()));
                }
                else
                    Fail();
            }
            Expect('}');
        }

        // A source may carry the prefix "one -"; the word one alone is not a source.
        void CombinerSource()
        {
            if (Accept(kTokOne))
                Expect('-');
            Expect(kTokCombinerSource);
        }
        // Both words are optional, and with neither of them nothing is consumed.
        void CombinerScale()
        {
            if (!Accept(kTokDouble))
                Accept(kTokQuad);
        }
        // After the first source comes either '*' and a second source, optionally with '+' or '-'
        // and a third, or one of the operators '+', '-', dot3, dot3rgba and lerp with its second
        // source. A single source is complete too. Forms whose support is gone still parse and
        // only add a warning.
        void ParseCombiner()
        {
            CombinerSource();
            if (Accept('*'))
            {
                CombinerSource();
                if (Accept('+'))
                {
                    if (Accept('-'))
                        Warn("Support for SetTexture combiner *+- has been removed");
                    CombinerSource();
                }
                else if (Accept('-'))
                {
                    Warn("Support for SetTexture combiner *- has been removed");
                    CombinerSource();
                }
            }
            else if (m_Tok == '+' || m_Tok == '-' || m_Tok == kTokDot3 || m_Tok == kTokDot3RGBA || m_Tok == kTokLerp)
            {
                // The Accept that matches consumes the operator. A plain '-' needs nothing more,
                // hence its empty branch.
                if (Accept('+'))
                {
                    if (Accept('-'))
                        Warn("Support for SetTexture combiner +- has been removed");
                }
                else if (Accept('-'))
                {
                }
                else if (Accept(kTokDot3))
                    Warn("Support for SetTexture combiner dot3 has been removed");
                else if (Accept(kTokDot3RGBA))
                    Warn("Support for SetTexture combiner dot3rgba has been removed");
                else
                {
                    // The enclosing test leaves lerp as the only token possible here.
                    Expect(kTokLerp);
                    Expect('(');
                    Expect(kTokCombinerSource);
                    Expect(')');
                }
                CombinerSource();
            }
            CombinerScale();
        }

        // ---- state commands
        void ParseStateCommands()
        {
            // Stops at the first token that is no state command and leaves it for the caller.
            while (ParseStateCommand())
            {
            }
        }

        // Handles one command and returns true, or returns false with nothing consumed. Commands
        // that set a plain value overwrite what was given earlier or inherited; Tags and
        // BindChannels add to it instead.
        bool ParseStateCommand()
        {
            // Both references point into m_Stack and become invalid once a case calls Push.
            // Material, Fog and Stencil therefore go through Top again and do not touch e or s
            // afterwards.
            StateEntry& e = Top();
            ParserRenderState& s = e.state;
            switch (m_Tok)
            {
                case kTokLod: Advance(); e.lod = static_cast<int>(ExpectNumber()); return true;
                // Stored in upper case, so a later lookup by pass name meets that form.
                case kTokName: Advance(); e.name = Upper(ExpectString()); return true;
                case kTokTags: Advance(); ParseTags(e.tags); return true;
                case kTokBindChannels:
                {
                    Advance();
                    Expect('{');
                    // Bindings add to the inherited ones; a target that is bound again takes the
                    // new source.
                    while (Accept(kTokBind))
                    {
                        const std::string sourceName = Upper(ExpectString());
                        Expect(',');
                        if (m_Tok != kTokVertexChannel)
                            Fail();
                        const int target = m_Value;
                        Advance();
                        static const char* const kSources[] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};
                        int source = -1;
                        for (int i = 0; i < 8; ++i)
                            if (sourceName == kSources[i])
                                source = i;
                        // The source is the index into the table above. VERTEX goes to target 0,
                        // NORMAL to 2, COLOR to 1, the texture coordinates and TANGENT to 3
                        // through 11, while targets 12 to 27 take any source. COLOR on target 2 is
                        // therefore refused.
                        const bool valid = (source == 0 && target == 0) || (target >= 12 && target <= 27) || (source == 1 && target == 2) ||
                                           (source == 2 && target == 1) || (source >= 3 && source <= 7 && target >= 3 && target <= 11);
                        if (!valid)
                        {
                            // This does not throw: the binding is left out, an error is recorded
                            // and parsing goes on with the next Bind.
                            m_Errors.AddError(FormatString("Invalid channel binding (%d to %d)", source, target), 0, false);
                            continue;
                        }
                        // TEXCOORD1 (4) on target 5 sets source[5] = 4, the bit of value 32 in
                        // targetMask and the bit of value 16 in sourceMask. The modulo keeps the
                        // shift below 32, beyond which it would be undefined.
                        s.channels.source[target] = source;
                        s.channels.targetMask |= 1u << target;
                        s.channels.sourceMask |= 1u << (static_cast<uint32_t>(source) % 32);
                    }
                    Expect('}');
                    return true;
                }
                case kTokMaterial:
                {
                    Advance();
                    Expect('{');
                    // Material, Fog and Stencil share one scheme: push a copy, fill it, set it
                    // aside, pop, then write the block's own fields to the outer entry. Since the
                    // pushed copy starts with the outer values, fields that the block does not
                    // mention stay as they were.
                    Push();
                    ParserRenderState& inner = Top().state;
                    while (m_Tok != '}')
                    {
                        if (Accept(kTokAmbient))
                            inner.ambient = ColorValue();
                        else if (Accept(kTokDiffuse))
                            inner.diffuse = ColorValue();
                        else if (Accept(kTokSpecular))
                            inner.specular = ColorValue();
                        else if (Accept(kTokEmission))
                            inner.emission = ColorValue();
                        else if (Accept(kTokShininess))
                            inner.shininess = FloatValue();
                        else
                            Fail();
                    }
                    Expect('}');
                    // Has to be a copy by value, as inner refers to the entry that Pop destroys.
                    const ParserRenderState copy = inner;
                    Pop();
                    ParserRenderState& outer = Top().state;
                    outer.ambient = copy.ambient;
                    outer.diffuse = copy.diffuse;
                    outer.specular = copy.specular;
                    outer.emission = copy.emission;
                    outer.shininess = copy.shininess;
                    return true;
                }
                case kTokFog:
                {
                    Advance();
                    Expect('{');
                    Push();
                    ParserRenderState& inner = Top().state;
                    // Density and Range are stored apart, so giving one does not clear the other,
                    // and an empty block changes nothing.
                    while (m_Tok != '}')
                    {
                        if (Accept(kTokColor))
                            inner.fogColor = ColorValue();
                        else if (Accept(kTokMode))
                        {
                            // The mode has to be a keyword; a property in brackets fails here,
                            // unlike for the other fog values.
                            if (m_Tok != kTokFogMode)
                                Fail();
                            inner.fogMode = m_Value;
                            Advance();
                        }
                        else if (Accept(kTokDensity))
                            inner.fogDensity = FloatValue();
                        else if (Accept(kTokRange))
                        {
                            inner.fogStart = FloatValue();
                            Expect(',');
                            inner.fogEnd = FloatValue();
                        }
                        else
                            Fail();
                    }
                    Expect('}');
                    const ParserRenderState copy = inner;
                    Pop();
                    ParserRenderState& outer = Top().state;
                    outer.fogColor = copy.fogColor;
                    outer.fogMode = copy.fogMode;
                    outer.fogDensity = copy.fogDensity;
                    outer.fogStart = copy.fogStart;
                    outer.fogEnd = copy.fogEnd;
                    return true;
                }
                case kTokStencil:
                {
                    Advance();
                    Expect('{');
                    Push();
                    ParserRenderState& inner = Top().state;
                    while (m_Tok != '}')
                    {
                        // The keyword is saved before Advance, so that its value is already the
                        // current token when the case below reads it.
                        const int t = m_Tok;
                        Advance();
                        switch (t)
                        {
                            case kTokRef: inner.stencilRef = FloatValue(); break;
                            case kTokReadMask: inner.stencilReadMask = FloatValue(); break;
                            case kTokWriteMask: inner.stencilWriteMask = FloatValue(); break;
                            // stencil[0] holds the plain commands, [1] the Front and [2] the Back
                            // ones. A plain command does not spread to the other two: after Comp
                            // alone, [1].comp and [2].comp keep their inherited values.
                            case kTokComp: inner.stencil[0].comp = PropertyOr(kTokCompareFunction); break;
                            case kTokCompFront: inner.stencil[1].comp = PropertyOr(kTokCompareFunction); break;
                            case kTokCompBack: inner.stencil[2].comp = PropertyOr(kTokCompareFunction); break;
                            case kTokPassOp: inner.stencil[0].pass = PropertyOr(kTokStencilOperation); break;
                            case kTokFailOp: inner.stencil[0].fail = PropertyOr(kTokStencilOperation); break;
                            case kTokZFailOp: inner.stencil[0].zFail = PropertyOr(kTokStencilOperation); break;
                            case kTokPassFront: inner.stencil[1].pass = PropertyOr(kTokStencilOperation); break;
                            case kTokFailFront: inner.stencil[1].fail = PropertyOr(kTokStencilOperation); break;
                            case kTokZFailFront: inner.stencil[1].zFail = PropertyOr(kTokStencilOperation); break;
                            case kTokPassBack: inner.stencil[2].pass = PropertyOr(kTokStencilOperation); break;
                            case kTokFailBack: inner.stencil[2].fail = PropertyOr(kTokStencilOperation); break;
                            case kTokZFailBack: inner.stencil[2].zFail = PropertyOr(kTokStencilOperation); break;
                            default: Fail();
                        }
                    }
                    Expect('}');
                    // Copied by value for the same reason as in Material.
                    const ParserRenderState copy = inner;
                    Pop();
                    ParserRenderState& outer = Top().state;
                    outer.stencilRef = copy.stencilRef;
                    outer.stencilReadMask = copy.stencilReadMask;
                    outer.stencilWriteMask = copy.stencilWriteMask;
                    for (int i = 0; i < 3; ++i)
                        outer.stencil[i] = copy.stencil[i];
                    return true;
                }
                case kTokColor: Advance(); s.color = ColorValue(); return true;
                case kTokLighting: Advance(); s.lighting = OnOff(); return true;
                case kTokSeparateSpecular: Advance(); s.separateSpecular = OnOff(); return true;
                case kTokAlphaToMask: Advance(); s.alphaToMask = Toggle(); return true;
                case kTokZWrite: Advance(); s.zWrite = Toggle(); return true;
                case kTokZTest:
                    Advance();
                    // On and Off map to the fixed values 4 and 0; otherwise a comparison keyword
                    // or a property is expected.
                    if (Accept(kTokOn))
                        s.zTest = ParserFloat{4, -1};
                    else if (Accept(kTokOff))
                        s.zTest = ParserFloat{0, -1};
                    else
                        s.zTest = PropertyOr(kTokCompareFunction);
                    return true;
                case kTokColorMaterial:
                    Advance();
                    if (m_Tok != kTokColorMaterialMode)
                        Fail();
                    // The value belongs to the current token, so it is read before Advance; a
                    // property is not accepted for this state.
                    s.colorMaterial = m_Value;
                    Advance();
                    return true;
                case kTokColorMask:
                    Advance();
                    if (Accept(kTokOff))
                        s.colorMask = ParserFloat{0, -1};
                    else
                        s.colorMask = PropertyOr(kTokColorMaskValue);
                    return true;
                case kTokAlphaTest:
                    Advance();
                    // Off keeps the inherited reference value, while On and the named comparisons
                    // require a new one.
                    if (Accept(kTokOff))
                        s.alphaTestFunction = 0;
                    else if (Accept(kTokOn))
                    {
                        s.alphaTestFunction = 4;
                        s.alphaTestRef = FloatValue();
                    }
                    else
                    {
                        const ParserFloat f = PropertyOr(kTokCompareFunction);
                        // The function is a plain integer with no room for a property name, so a
                        // property here gives 0. The reference that follows may still be a
                        // property.
                        s.alphaTestFunction = f.name == -1 ? static_cast<int>(f.value) : 0;
                        s.alphaTestRef = FloatValue();
                    }
                    return true;
                case kTokCull:
                    Advance();
                    if (Accept(kTokOff))
                        s.cull = ParserFloat{0, -1};
                    else
                        s.cull = PropertyOr(kTokCullMode);
                    return true;
                case kTokBlend:
                    Advance();
                    if (Accept(kTokOff))
                    {
                        // Off is written out as source factor 1 and destination factor 0, for
                        // colour and alpha both, instead of as a switch of its own.
                        s.srcBlend = s.srcBlendAlpha = ParserFloat{1, -1};
                        s.dstBlend = s.dstBlendAlpha = ParserFloat{0, -1};
                        return true;
                    }
                    s.srcBlend = PropertyOr(kTokBlendFactor);
                    s.dstBlend = PropertyOr(kTokBlendFactor);
                    if (Accept(','))
                    {
                        s.srcBlendAlpha = PropertyOr(kTokBlendFactor);
                        s.dstBlendAlpha = PropertyOr(kTokBlendFactor);
                    }
                    else
                    {
                        // Without a second pair the alpha factors follow the colour factors, which
                        // also replaces separate ones inherited from outside. "Blend A B" gives A
                        // B for alpha, and "Blend A B, C D" gives C D.
                        s.srcBlendAlpha = s.srcBlend;
                        s.dstBlendAlpha = s.dstBlend;
                    }
                    return true;
                case kTokBlendOp:
                    Advance();
                    s.blendOp = PropertyOr(kTokBlendOperation);
                    // The same rule as for the factors: one operation serves both unless a second
                    // follows the comma.
                    s.blendOpAlpha = Accept(',') ? PropertyOr(kTokBlendOperation) : s.blendOp;
                    return true;
                case kTokOffset:
                    Advance();
                    // The source gives the factor first and the units second.
                    s.offsetFactor = FloatValue();
                    Expect(',');
                    s.offsetUnits = FloatValue();
                    return true;
                case kTokGpuProgramID: Advance(); s.gpuProgramID = static_cast<int>(ExpectNumber()); return true;
                // The result goes to m_Programs, not to the stack entry, so Pop does not undo it.
                case kTokProgram: ParseProgram(); return true;
                default: return false;
            }
        }

        // ---- programs and sub-programs
        void ParseProgram()
        {
            // Reads the variants of one stage. Their order matters, because CreateProgram can mark
            // only the one at index 0 as the first variant.
            Expect(kTokProgram);
            const std::string type = ExpectString();
            Expect('{');
            std::unique_ptr<ParserSubProgramList> list(new ParserSubProgramList);
            while (Accept(kTokSubProgram))
            {
                bool keep = true;
                // A SubProgram without a platform string is kept for whichever renderer is in use.
                if (m_Tok == kTokString)
                    keep = !IsSubProgramSkipped(m_Renderer, ExpectString());
                Expect('{');
                // A skipped variant still has to be read up to its closing brace; the null
                // description tells ParseSubProgramBody to consume without storing.
                std::unique_ptr<GpuProgramDescription> sub(keep ? new GpuProgramDescription : nullptr);
                ParseSubProgramBody(sub.get());
                Expect('}');
                if (sub)
                    list->push_back(std::move(sub));
            }
            Expect('}');
            // The position in the table is the slot: vp 1, fp 2, gp 3, hp 4, dp 5. The search
            // starts at 1, so slot 0 is left to mean that the type was not recognised.
            static const char* const kSlots[] = {"", "vp", "fp", "gp", "hp", "dp"};
            int slot = 0;
            for (int i = 1; i < 6; ++i)
                if (type == kSlots[i])
                    slot = i;
            if (slot == 0)
            {
                // The whole block has been consumed by now, so parsing can go on after its list is
                // dropped.
                m_Errors.AddError("Shader program had errors", Line(), false);
                return;
            }
            // A second block for the same stage is an error, yet its list takes the place of the
            // first. A list is stored even when its variants were skipped, so a filled slot does
            // not promise any variant.
            if (m_Programs[slot])
                m_Errors.AddError(FormatString("Shader program of type '%s' already exists", type.c_str()), Line(), false);
            m_Programs[slot] = std::move(list);
        }

        // Takes commands in any order until it meets a token it does not know, normally the
        // closing brace. d is null for a skipped variant, so each case has to consume all its
        // tokens before it tests d, or the parser would lose its place.
        void ParseSubProgramBody(GpuProgramDescription* d)
        {
            for (;;)
            {
                switch (m_Tok)
                {
                    case kTokString:
                    {
                        // A further string replaces the code instead of extending it.
                        const std::string code = ExpectString();
                        if (d)
                            d->code.assign(code.begin(), code.end());
                        break;
                    }
                    case kTokGpuProgramIndex:
                    {
                        Advance();
                        // An index other than -1 makes CreateSubProgram look for the variant in
                        // the shader's binary data first.
                        const float n = ExpectNumber();
                        if (d)
                            d->binaryDataIndex = static_cast<int32_t>(n);
                        break;
                    }
                    case kTokBind:
                    {
                        Advance();
                        // The channel name goes to FindShaderChannel as written, without the
                        // upper-casing that BindChannels does. CreateSubProgram later ignores
                        // sources outside its range.
                        const std::string source = ExpectString();
                        if (m_Tok != kTokVertexChannel)
                            Fail();
                        const int target = m_Value;
                        Advance();
                        if (d)
                        {
                            const int channel = FindShaderChannel(source.c_str());
                            d->channels.Bind(channel, target);
                        }
                        break;
                    }
                    case kTokKeywords:
                    {
                        Advance();
                        Expect('{');
                        // Starting from an empty set makes a second Keywords block replace the
                        // first.
                        if (d)
                            d->keywords = ShaderKeywordSet();
                        while (m_Tok == kTokString)
                        {
                            const std::string k = ExpectString();
                            // GetOrCreate runs for kept variants only, so a skipped one registers
                            // no keywords.
                            if (d)
                                d->keywords.Enable(ShaderKeywords::GetOrCreate(k.c_str()));
                        }
                        Expect('}');
                        break;
                    }
                    case kTokFloat:
                    case kTokScalarInt:
                    case kTokScalarBool:
                    case kTokScalarHalf:
                    case kTokScalarShort:
                    {
                        // The type codes are 0 float, 1 int, 2 bool, 3 half and 4 short, and
                        // vectors use the same ones. The code is derived before Advance, which
                        // replaces m_Tok.
                        const int type = m_Tok == kTokFloat ? 0 : m_Tok == kTokScalarInt ? 1 : m_Tok == kTokScalarBool ? 2 : m_Tok == kTokScalarHalf ? 3 : 4;
                        Advance();
                        const int index = static_cast<int>(ExpectNumber());
                        const std::string name = ExpectBracket();
                        // The scalar form has no array size, hence 0, and its dimension is fixed
                        // at 1.
                        if (d)
                            d->AddVectorParam(name, index, 0, type, 1);
                        break;
                    }
                    case kTokVector:
                    case kTokVectorInt:
                    case kTokVectorBool:
                    case kTokVectorHalf:
                    case kTokVectorShort:
                    {
                        const int type = m_Tok == kTokVector ? 0 : m_Tok == kTokVectorInt ? 1 : m_Tok == kTokVectorBool ? 2 : m_Tok == kTokVectorHalf ? 3 : 4;
                        Advance();
                        const int index = static_cast<int>(ExpectNumber());
                        const std::string name = ExpectBracket();
                        // Two optional numbers follow in fixed order, so an array size needs the
                        // component count before it. "Vector 16 [_Dirs] 3 8" means index 16, 3
                        // components and array size 8; with nothing after the name they are 4 and
                        // 0.
                        int components = 4, array = 0;
                        if (m_Tok == kTokNumber)
                        {
                            components = static_cast<int>(ExpectNumber());
                            if (m_Tok == kTokNumber)
                                array = static_cast<int>(ExpectNumber());
                        }
                        if (d)
                            d->AddVectorParam(name, index, array, type, components);
                        break;
                    }
                    case kTokMatrix:
                    case kTokMatrixHalf:
                    {
                        // Matrices come as float or half only, with the codes 0 and 3 used for
                        // scalars and vectors.
                        const int type = m_Tok == kTokMatrix ? 0 : 3;
                        Advance();
                        const int index = static_cast<int>(ExpectNumber());
                        const std::string name = ExpectBracket();
                        // As with vectors, the first number is the row count and the second the
                        // array size; 4 and 0 apply if they are missing.
                        int rows = 4, array = 0;
                        if (m_Tok == kTokNumber)
                        {
                            rows = static_cast<int>(ExpectNumber());
                            if (m_Tok == kTokNumber)
                                array = static_cast<int>(ExpectNumber());
                        }
                        if (d)
                            d->AddMatrixParam(name, index, array, type, rows);
                        break;
                    }
                    case kTokSetTexture:
                    {
                        Advance();
                        // The form without an index numbers textures by position: the third one
                        // added gets 2 for both texture and sampler.
                        if (m_Tok == kTokBracketName)
                        {
                            const std::string name = ExpectBracket();
                            if (m_Tok != kTokTextureDimension)
                                Fail();
                            const int dim = m_Value;
                            Advance();
                            if (d)
                            {
                                const int n = static_cast<int>(d->textureParams.size());
                                d->AddTextureParam(name, n, n, dim);
                            }
                            break;
                        }
                        const int index = static_cast<int>(ExpectNumber());
                        const std::string name = ExpectBracket();
                        if (m_Tok != kTokTextureDimension)
                            Fail();
                        const int dim = m_Value;
                        Advance();
                        // The sampler follows the texture index unless a number of its own comes
                        // last: texture 1 uses sampler 1, but with a trailing 4 it uses sampler 4.
                        int sampler = index;
                        if (m_Tok == kTokNumber)
                            sampler = static_cast<int>(ExpectNumber());
                        if (d)
                            d->AddTextureParam(name, index, sampler, dim);
                        break;
                    }
                    case kTokConstBuffer:
                    {
                        Advance();
                        const std::string name = ExpectString();
                        // Kept as given; CreateSubProgram rounds the size up to a multiple of 16.
                        const int size = static_cast<int>(ExpectNumber());
                        if (d)
                            d->AddConstantBuffer(name, size);
                        break;
                    }
                    case kTokBindCB:
                    {
                        Advance();
                        // CreateSubProgram matches bindings to buffers by name, so BindCB may
                        // stand before or after its constant buffer.
                        const std::string name = ExpectString();
                        const int point = static_cast<int>(ExpectNumber());
                        if (d)
                            d->AddConstantBufferBinding(name, point);
                        break;
                    }
                    case kTokSetBuffer:
                    {
                        Advance();
                        const int index = static_cast<int>(ExpectNumber());
                        const std::string name = ExpectBracket();
                        if (d)
                            d->AddBufferParam(name, index);
                        break;
                    }
                    // The token is not consumed, so a stray one fails at the caller's Expect('}').
                    default: return;
                }
            }
        }

        Scanner m_Scanner;
        // Used only to filter SubProgram blocks through IsSubProgramSkipped; the rest of the
        // grammar does not depend on it.
        int m_Renderer;
        ShaderErrors& m_Errors;
        // Never empty: the constructor adds the base entry, and each Pop follows a Push of its
        // own.
        std::vector<StateEntry> m_Stack;
        // Stage programs of the pass being read, indexed by slot, until ParsePass moves them out.
        std::unique_ptr<ParserSubProgramList> m_Programs[6];
        // Owned here while parsing; Run moves it out at the end, which leaves it null.
        std::unique_ptr<ParserShader> m_Shader;
        // The look-ahead token with its payload below, written by Advance after construction.
        // Which payload value counts depends on the token.
        int m_Tok = 0;
        std::string m_Text;
        float m_Number = 0;
        int m_Value = 0;
    };
}

// A UTF-8 byte order mark is stepped over, since the first token has to be the Shader keyword. A
// text of just the mark leaves a length of 0, and a shorter text is not examined for one.
std::unique_ptr<ParserShader> ParseShaderLabSource(const char* text, size_t length, int rendererType, ShaderErrors& errors)
{
    if (length > 2 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
    {
        text += 3;
        length -= 3;
    }
    // Not `= " "`: gcc 12 sees an overlapping copy in the literal assignment here (-Wrestrict).
    CurrentShaderName().assign(1, ' ');
    // Until ParseShader reads the name, NameOf finds the single space and turns to the shader
    // object's own name, so a message does not carry the name of an earlier parse.
    Parser parser(text, length, rendererType, errors);
    return parser.Run();
}
}
