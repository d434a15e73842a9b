/*
 * Asks fontconfig for the font nearest to a family, weight and slant, and passes the answer on
 * only if the font really lists that family. A lookup runs against the private configuration when
 * a test has set one, and otherwise against the system's. Both the private configuration and the
 * library's initialised state are kept in unguarded statics, so calls must not overlap. They are
 * torn down at program exit, or earlier when the test folders are reset.
 */
#include "Platform/SystemFonts/SystemFonts.h"

#include <cstdlib>

#include <fontconfig/fontconfig.h>

namespace
{
FcConfig* s_PrivateConfig = nullptr;
int s_LookupCount = 0;
bool s_Initialised = false;

// fontconfig keeps its configuration until FcFini: released when the program ends, so that a
// lookup leaves nothing behind (sanitized runs report it otherwise).
void ReleaseFontconfigAtExit()
{
    // The private configuration goes before FcFini, which tears down the library it belongs to.
    // Both checks let this run after a reset has already released everything.
    if (s_PrivateConfig)
    {
        FcConfigDestroy(s_PrivateConfig);
        s_PrivateConfig = nullptr;
    }
    if (s_Initialised)
        FcFini();
    s_Initialised = false;
}

bool InitialiseFontconfig()
{
    if (!FcInit())
        return false;
    if (!s_Initialised)
    {
        // A static local, so the handler is registered once even when a reset clears s_Initialised
        // and fontconfig is started again.
        static const bool registered = std::atexit(&ReleaseFontconfigAtExit) == 0;
        (void)registered;
    }
    s_Initialised = true;
    return true;
}

// Returns a copy, because fontconfig's pointer is into the pattern and dies with it. A missing
// value gives an empty string.
std::string GetString(FcPattern* pattern, const char* object, int index = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || !value)
        return std::string();
    return std::string(reinterpret_cast<const char*>(value));
}

// Family names of a match: a font may list several (localised ones, aliases).
bool HasFamily(FcPattern* pattern, const char* name)
{
    for (int i = 0;; ++i)
    {
        FcChar8* value = nullptr;
        if (FcPatternGetString(pattern, FC_FAMILY, i, &value) != FcResultMatch)
            return false;
        // The comparison is exact and case counts: "dejavu sans" does not match a font that lists
        // "DejaVu Sans".
        if (value && std::string(reinterpret_cast<const char*>(value)) == name)
            return true;
    }
}
} // namespace

SystemFontMatch LookupSystemFont(const char* familyName, bool bold, bool italic)
{
    SystemFontMatch result;
    // Counted before the checks, so a call with an empty name counts as well.
    ++s_LookupCount;
    if (!familyName || !*familyName || !InitialiseFontconfig())
        return result;
    FcConfig* config = s_PrivateConfig;   // null: the current (system) configuration
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // FcFontMatch expects both substitutions to have been done first: the configuration's rules,
    // then defaults for whatever is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult outcome = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &outcome);
    FcPatternDestroy(pattern);
    if (!match)
        return result;
    if (outcome == FcResultMatch && HasFamily(match, familyName))
    {
        result.path = GetString(match, FC_FILE);
        // This is the first name the font lists, which may differ from the alias that was asked
        // for.
        result.familyName = GetString(match, FC_FAMILY);
        result.styleName = GetString(match, FC_STYLE);
        result.postScriptName = GetString(match, FC_POSTSCRIPT_NAME);
        // These values stand when the match lacks a property, as the results of the reads are not
        // checked.
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        result.faceIndex = index;
        // Traits come from the font found, not from the request: asking for bold in a family that
        // has only a regular face gives false. An oblique slant counts as italic.
        result.bold = weight >= FC_WEIGHT_BOLD;
        result.italic = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return result;
}

void SetSystemFontFoldersForTesting(const std::vector<std::string>& folders)
{
    if (s_PrivateConfig)
    {
        FcConfigDestroy(s_PrivateConfig);
        s_PrivateConfig = nullptr;
    }
    if (folders.empty())
    {
        // Back to the system's configuration, loaded again on the next lookup.
        if (s_Initialised)
            FcFini();
        s_Initialised = false;
        return;
    }
    InitialiseFontconfig();
    // A configuration of these folders only, with a cache folder it may write.
    std::string xml = "<?xml version=\"1.0\"?><fontconfig>";
    for (const std::string& folder : folders)
        xml += "<dir>" + folder + "</dir>";
    const char* tmp = std::getenv("TMPDIR");
    xml += std::string("<cachedir>") + (tmp && *tmp ? tmp : "/tmp") + "/orvan-fontconfig-cache</cachedir></fontconfig>";
    s_PrivateConfig = FcConfigCreate();
    // Building scans the folders that parsing has just added, so the order matters. If either
    // fails the pointer goes back to null, and lookups use the system's configuration.
    if (!FcConfigParseAndLoadFromMemory(s_PrivateConfig, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue) ||
        !FcConfigBuildFonts(s_PrivateConfig))
    {
        FcConfigDestroy(s_PrivateConfig);
        s_PrivateConfig = nullptr;
    }
}

int GetSystemFontLookupCount() { return s_LookupCount; }
