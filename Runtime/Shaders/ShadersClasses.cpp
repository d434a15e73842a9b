/*
 * Lists the shader module's classes in one constant table and hands that table to the class
 * registration. AddShadersModuleClasses fetches table and count and passes them on, and
 * InitializeShadersModuleClasses does this before it starts the graphics module's classes. A new
 * class needs one more row; the count follows from the table's size.
 */
#include "Runtime/Shaders/ShadersClasses.h"

#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

namespace
{
void CleanupShaderClass() { Shader::CleanupShaderLab(); }

// The last column is the class's cleanup function, null where there is none.
const ClassImplementation kImplementations[] = {
    {ClassID(Shader), &RegisterClassDescriptor<Shader>, nullptr, nullptr, &CleanupShaderClass},
    {ClassID(ScriptMapper), &RegisterClassDescriptor<ScriptMapper>, nullptr, nullptr, nullptr},
    {ClassID(Material), &RegisterClassDescriptor<Material>, nullptr, nullptr, &Material::CleanupClass},
    {ClassID(ShaderVariantCollection), &RegisterClassDescriptor<ShaderVariantCollection>, nullptr, nullptr, nullptr},
    {ClassID(CGProgram), &RegisterClassDescriptor<CGProgram>, nullptr, nullptr, nullptr},
};
} // namespace

const ClassImplementation* GetShadersModuleClassImplementations(size_t* count)
{
    *count = sizeof(kImplementations) / sizeof(kImplementations[0]);
    // The table is static, so the pointer stays valid and the caller must not free it.
    return kImplementations;
}

void AddShadersModuleClasses()
{
    size_t count = 0;
    const ClassImplementation* implementations = GetShadersModuleClassImplementations(&count);
    AddClassImplementations(implementations, count);
}


void InitializeShadersModuleClasses()
{
    AddShadersModuleClasses();
    InitializeGraphicsModuleClasses();
}
