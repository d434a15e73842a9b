/*
 * Lists the engine classes of the graphics module, with the functions that register each one and
 * set up or tear down its shared state. The table reaches the class registry through
 * AddGraphicsModuleClasses, which runs either from a static start-up entry or from an explicit
 * call to InitializeGraphicsModuleClasses. Adding a class to the module means adding a row here.
 */
#include "Runtime/Graphics/GraphicsClasses.h"

#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/VolumeTextures.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace
{
// The live texture-ID map lives from the texture class's start-up to its clean-up.
void InitializeTextureClass() { Texture::CreateTextureIDMap(); }
void CleanupTextureClass() { Texture::DestroyTextureIDMap(); }
// The surface map and the temporary pool live while render textures can exist.
void InitializeRenderTextureClass()
{
    RenderTexture::CreateSurfaceMap();
    CreateTempBufferManager();
}
// Tears down in the reverse order of set-up, so the surface map still exists while the temporary
// pool is being destroyed.
void CleanupRenderTextureClass()
{
    DestroyTempBufferManager();
    RenderTexture::DestroySurfaceMap();
}

// Each row holds the class ID, its descriptor registration, then the start-up and clean-up hooks,
// with null where a class has none. State made by a start-up hook, such as the mesh ID pool, needs
// its counterpart in the last column.
const ClassImplementation kImplementations[] = {
    {ClassID(Texture), &RegisterClassDescriptor<Texture>, &InitializeTextureClass, nullptr, &CleanupTextureClass},
    {ClassID(Texture2D), &RegisterClassDescriptor<Texture2D>, nullptr, nullptr, nullptr},
    {ClassID(Cubemap), &RegisterClassDescriptor<Cubemap>, nullptr, nullptr, nullptr},
    {ClassID(Texture2DArray), &RegisterClassDescriptor<Texture2DArray>, nullptr, nullptr, nullptr},
    {ClassID(Texture3D), &RegisterClassDescriptor<Texture3D>, nullptr, nullptr, nullptr},
    {ClassID(RenderTexture), &RegisterClassDescriptor<RenderTexture>, &InitializeRenderTextureClass, nullptr, &CleanupRenderTextureClass},
    {ClassID(Mesh), &RegisterClassDescriptor<Mesh>, &CreateMeshIDPool, nullptr, &DestroyMeshIDPool},
    {ClassID(MeshFilter), &RegisterClassDescriptor<MeshFilter>, &MeshFilter::InitializeClass, nullptr, nullptr},
    {ClassID(LODGroup), &RegisterClassDescriptor<LODGroup>, nullptr, nullptr, nullptr},
};
} // namespace

// The count follows the array size, so new rows are picked up by themselves. The returned table is
// static and stays owned by this module.
const ClassImplementation* GetGraphicsModuleClassImplementations(size_t* count)
{
    *count = sizeof(kImplementations) / sizeof(kImplementations[0]);
    return kImplementations;
}

void AddGraphicsModuleClasses()
{
    size_t count = 0;
    const ClassImplementation* implementations = GetGraphicsModuleClassImplementations(&count);
    AddClassImplementations(implementations, count);
}

namespace
{
void AddGraphicsModuleClassesAtStart(void*) { AddGraphicsModuleClasses(); }
// Constructing this object at static initialization hands the callback over, so the table is added
// without a direct call.
StaticInitCleanupEntry s_GraphicsClasses(&AddGraphicsModuleClassesAtStart, nullptr, 0);
} // namespace

// Adds the graphics table before the loading module's classes are initialized.
void InitializeGraphicsModuleClasses()
{
    AddGraphicsModuleClasses();
    InitializeLoadingModuleClasses();
}
