#include "Runtime/Procedural/ProceduralClasses.h"

#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Shaders/ShadersClasses.h"

namespace
{
Material* CloneProceduralMaterial(Material& source) { return static_cast<ProceduralMaterial&>(source).Clone(); }
void ReloadProceduralMaterials(bool unload, bool reload) { ProceduralMaterial::ReloadAll(unload, reload); }
void InitializeProceduralMaterialClass()
{
    Material::SetProceduralCloneHook(&CloneProceduralMaterial);
    Texture::SetProceduralReloadHook(&ReloadProceduralMaterials);
}
void CleanupProceduralMaterialClass()
{
    Material::SetProceduralCloneHook(nullptr);
    Texture::SetProceduralReloadHook(nullptr);
}

const ClassImplementation kProceduralImplementations[] = {
    {ClassID(SubstanceArchive), &RegisterClassDescriptor<SubstanceArchive>, nullptr, nullptr, nullptr},
    {ClassID(ProceduralMaterial), &RegisterClassDescriptor<ProceduralMaterial>, &InitializeProceduralMaterialClass, nullptr, &CleanupProceduralMaterialClass},
    {ClassID(ProceduralTexture), &RegisterClassDescriptor<ProceduralTexture>, nullptr, nullptr, nullptr},
};

void AddProceduralModuleClassesAtStart(void*) { AddProceduralModuleClasses(); }
StaticInitCleanupEntry s_ProceduralClasses(&AddProceduralModuleClassesAtStart, nullptr, 0);
} // namespace

void AddProceduralModuleClasses()
{
    AddClassImplementations(kProceduralImplementations, sizeof(kProceduralImplementations) / sizeof(kProceduralImplementations[0]));
}

void InitializeProceduralModuleClasses()
{
    AddProceduralModuleClasses();
    InitializeShadersModuleClasses();
}
