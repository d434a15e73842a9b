/*
 * Maps a stored program type to the level range in which it is native and, from that, either
 * creates the program through a constructor installed by a back end or tells shader code to skip
 * the variant. Creation asks the real device and also accepts compatibility capabilities; the skip
 * test asks the main device and looks at the level range alone. Back ends have to fill the shared
 * factory table before creation can succeed, since an empty slot yields null. Separately, a text
 * scan cuts one stage's blocks out of a combined GLSL source.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
    // Both pointers start out null, so creation tests them before calling.
    GpuProgramFactories s_Factories;

    bool LevelIn(int level, int low, int high) { return level >= low && level <= high; }

    // Levels at which a GLSL type is native, or false for non-GLSL types.
    bool GLSLTypeLevels(int type, int& low, int& high)
    {
        // Ranges overlap on purpose: level 3 lies in the ranges of GLES31, GLES3 and GLES but not
        // of GLES31AEP, which needs 4. The ES ranges end at 4 and the core ones start at 6, so
        // neither family is native at the other's levels.
        switch (type)
        {
            case kShaderGpuProgramGLES31AEP: low = 4, high = 4; return true;
            case kShaderGpuProgramGLES31: low = 3, high = 4; return true;
            case kShaderGpuProgramGLES3: low = 2, high = 4; return true;
            case kShaderGpuProgramGLES: low = 1, high = 4; return true;
            case kShaderGpuProgramGLCore32: low = 6, high = 13; return true;
            case kShaderGpuProgramGLCore41: low = 9, high = 13; return true;
            case kShaderGpuProgramGLCore43: low = 11, high = 13; return true;
            default: return false;
        }
    }

    // Plain comparisons give the same answer in any locale and accept negative char values, which
    // isspace does not.
    bool IsWhiteSpace(char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' '; }
}

GpuProgramFactories& GetGpuProgramFactories() { return s_Factories; }

// Returns null when the type does not fit the device or its constructor is not installed; just the
// unrecognised types are logged.
GpuProgram* CreateGpuProgramForType(int type, const char* source, void* output)
{
    GfxDevice* real = GetUncheckedRealGfxDevice();
    const int renderer = real ? real->GetRenderer() : kGfxRendererNull;
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    int low = 0, high = 0;
    if (GLSLTypeLevels(type, low, high))
    {
        if (!IsGLSLRenderer(renderer))
            return nullptr;
        // Compatibility flags can only widen the native range: GLES3 at level 9 is outside 2 to 4,
        // so it is created only if hasES3Compatibility is set.
        bool ok = LevelIn(caps.contextLevel, low, high);
        if (type == kShaderGpuProgramGLES31AEP || type == kShaderGpuProgramGLES31)
            ok = ok || caps.hasES31Compatibility;
        else if (type == kShaderGpuProgramGLES3)
            ok = ok || caps.hasES3Compatibility;
        else if (type == kShaderGpuProgramGLES)
            ok = ok || caps.acceptsES2Programs;
        // The conditional applies to the whole "ok && createGLSL", so a missing constructor gives
        // null instead of a call through a null pointer.
        return ok && s_Factories.createGLSL ? s_Factories.createGLSL(type, source, output) : nullptr;
    }
    if (type == kShaderGpuProgramMetalVS || type == kShaderGpuProgramMetalFS)
        return renderer == kGfxRendererMetal && s_Factories.createMetal ? s_Factories.createMetal(type, source, output) : nullptr;
    // Types are stored unsigned: a negative value here is one far above the last known type.
    if (type == 0 || static_cast<uint32_t>(type) > kShaderGpuProgramMetalFS)
        ErrorString("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset from an old Orvan "
                    "version.");
    // Types 1 and 9 to 22 arrive here without a message: they are known numbers that have no
    // constructor.
    return nullptr;
}

bool IsGpuProgramTypeUnsupported(int type)
{
    GfxDevice* main = GetUncheckedGfxDevice();
    const int renderer = main ? main->GetRenderer() : kGfxRendererNull;
    // With no device, or a null one, no type is reported as unsupported, so variants are kept.
    if (renderer == kGfxRendererNull)
        return false;
    int low = 0, high = 0;
    if (GLSLTypeLevels(type, low, high))
        return !(IsGLSLRenderer(renderer) && LevelIn(GetGfxDeviceCaps().contextLevel, low, high));
    if (type == 1 || (type >= 9 && type <= 22))
        return true;
    if (type == kShaderGpuProgramMetalVS || type == kShaderGpuProgramMetalFS)
        return renderer != kGfxRendererMetal;
    return false;
}

std::string ExtractShaderSection(const char* name, const std::string& source, std::string* rest)
{
    // rest must be a different string from source, because it is emptied before source is read.
    if (rest)
        rest->clear();
    std::string result;
    const std::string opener = std::string("#ifdef ") + name;
    size_t search = 0;
    size_t previousEnd = std::string::npos;   // index of the last taken block's "#endif"
    bool unterminated = false;
    // The next "#endif" and "#if" at or after the scan position, found again only once the
    // scan has passed them: a source full of directives is read once, not once per directive.
    size_t nextEnd = 0, nextIf = 0;
    while (true)
    {
        const size_t open = source.find(opener, search);
        if (open == std::string::npos)
            break;
        const size_t afterName = open + opener.size();
        // The name has to end here, otherwise searching for "A" would also take a block opened by
        // "#ifdef AB". An opener at the very end of the source is passed over too.
        if (afterName >= source.size() || !IsWhiteSpace(source[afterName]))
        {
            search = afterName;
            continue;
        }
        int depth = 1;
        size_t scan = afterName;
        size_t endif = std::string::npos;
        while (depth > 0)
        {
            if (nextEnd < scan)
                nextEnd = source.find("#endif", scan);
            if (nextEnd == std::string::npos)
                break;
            if (nextIf < scan)
                nextIf = source.find("#if", scan);
            // "#if" also matches "#ifdef" and "#ifndef", so nested conditionals of those forms
            // raise the depth and their "#endif" does not close the block.
            if (nextIf != std::string::npos && nextIf < nextEnd)
            {
                ++depth;
                scan = nextIf + 3;
            }
            else
            {
                --depth;
                endif = nextEnd;
                scan = nextEnd + 6;
            }
        }
        if (depth > 0)
        {
            // Blocks taken earlier stay in the result; the open one is left to rest with the
            // remaining text.
            unterminated = true;
            break;
        }
        // With name "A" and source "x\n#ifdef A\ny\n#endif\nz", afterName is 10 and endif 13, so
        // the section is "\ny\n" and rest becomes "x\nz".
        result.append(source, afterName, endif - afterName);
        if (rest)
        {
            // The 7 covers "#endif" and the one character after it, normally the newline. When the
            // next opener follows "#endif" directly, the minimum keeps the length below from going
            // negative.
            const size_t from = previousEnd == std::string::npos ? 0 : std::min(previousEnd + 7, open);
            rest->append(source, from, open - from);
        }
        previousEnd = endif;
        search = endif + 1;
    }
    (void)unterminated;
    if (rest)
    {
        // A taken block contributes at least the whitespace after its name, so an empty result
        // means that no block was taken and previousEnd is still npos.
        if (result.empty())
            *rest = source;
        else if (previousEnd + 7 < source.size())
            rest->append(source, previousEnd + 7, std::string::npos);
    }
    return result;
}
