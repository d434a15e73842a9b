/*
 * Supplies the Font and TextMesh implementations to the engine's class registration. One constant
 * table pairs each class with its registration, start-up and clean-up functions, and
 * AddTextModuleClasses passes that table on, either when called directly or through the static
 * entry s_TextClasses.
 */
#include "Runtime/Text/TextClasses.h"

#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/TransferRegistries.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/TextMesh.h"

namespace
{
// The font class owns the process's FreeType library.
void InitializeFontClass()
{
    // Starts the library along with the class, and CleanupFontClass releases it again.
    TextRenderingPrivate::InitializeFreeType();
    // Character records of the older layout named their advance "width".
    RegisterAllowedFieldRename("CharacterInfo", "width", "advance");
}
void CleanupFontClass() { TextRenderingPrivate::CleanupFreeType(); }
void InitializeTextMeshClass() { TextRenderingPrivate::TextMesh::InitializeClass(); }

// A null entry means the class has nothing to do at that step; only Font needs a clean-up.
const ClassImplementation kTextImplementations[] = {
    {ClassID(Font), &RegisterClassDescriptor<TextRenderingPrivate::Font>, &InitializeFontClass, nullptr, &CleanupFontClass},
    {ClassID(TextMesh), &RegisterClassDescriptor<TextRenderingPrivate::TextMesh>, &InitializeTextMeshClass, nullptr, nullptr},
};
} // namespace

const ClassImplementation* GetTextModuleClassImplementations(size_t* count)
{
    *count = sizeof(kTextImplementations) / sizeof(kTextImplementations[0]);
    return kTextImplementations;
}

void AddTextModuleClasses()
{
    size_t count = 0;
    const ClassImplementation* implementations = GetTextModuleClassImplementations(&count);
    AddClassImplementations(implementations, count);
}

namespace
{
void AddTextModuleClassesAtStart(void*) { AddTextModuleClasses(); }
StaticInitCleanupEntry s_TextClasses(&AddTextModuleClassesAtStart, nullptr, 0);
} // namespace

void InitializeTextModuleClasses()
{
    // The text classes are put on the class list before the graphics module's start-up runs.
    AddTextModuleClasses();
    InitializeGraphicsModuleClasses();
}
