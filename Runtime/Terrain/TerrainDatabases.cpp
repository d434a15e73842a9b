/*
 * Defines how the splat, detail and tree settings are stored. One template per type serves
 * writing, plain and byte-swapped reading, reference remapping, and building or reading by a type
 * tree, so the order of the calls is the format for all of them. Remapping visits the object
 * references and skips plain values, which is why several types branch on it. Data flows from a
 * database to its lists and their elements, and the detail database also carries the tree
 * database's fields.
 */
#include "Runtime/Terrain/TerrainDatabases.h"

#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainFields.h"

// The template bodies are visible in this source file alone, so other code can link only to the
// instantiations listed here; a new transfer kind needs its own line. The method is a parameter
// because the tree database's template is called TransferFields, not Transfer.
#define ORVAN_TERRAIN_INSTANTIATE(Type, Method)                                          \
    template void Type::Method<BinaryWriteTransfer>(BinaryWriteTransfer&);               \
    template void Type::Method<BinaryReadTransfer>(BinaryReadTransfer&);                 \
    template void Type::Method<SwappedBinaryReadTransfer>(SwappedBinaryReadTransfer&);   \
    template void Type::Method<PPtrRemapTransfer>(PPtrRemapTransfer&);                   \
    template void Type::Method<TypeTreeBuildTransfer>(TypeTreeBuildTransfer&);           \
    template void Type::Method<TypeTreeReadTransfer>(TypeTreeReadTransfer&);

template <class TransferFunction>
void SplatPrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(normalMap, "normalMap");
    // The two references come first and are all that remapping needs. The other branch is
    // discarded at compile time for that transfer, so the field wrappers below need not support
    // it.
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else
    {
        TerrainVector2Field size{tileSize}, offset{tileOffset};
        TerrainVector4Field specular{specularMetallic};
        transfer.Transfer(size, "tileSize", kTerrainKeepFlag);
        transfer.Transfer(offset, "tileOffset", kTerrainKeepFlag);
        transfer.Transfer(specular, "specularMetallic", kTerrainKeepFlag);
        transfer.Transfer(smoothness, "smoothness");
    }
}
ORVAN_TERRAIN_INSTANTIATE(SplatPrototype, Transfer)

template <class TransferFunction>
void SplatDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Splats, "m_Splats");
    transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else
    {
        transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
        transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        transfer.Transfer(m_MaterialRequiresMetallic, "m_MaterialRequiresMetallic");
        transfer.Transfer(m_MaterialRequiresSmoothness, "m_MaterialRequiresSmoothness");
        // Ends the record on an aligned offset, whatever width the switches above take, so the
        // next field in the stream starts aligned.
        transfer.Align();
    }
}
ORVAN_TERRAIN_INSTANTIATE(SplatDatabase, Transfer)

namespace
{
// Stored type trees mark the byte list's "Array" as the node the stream aligns after,
// as for a string, rather than the list itself.
void RecordAlignedTerrainBytes(TypeTreeBuildTransfer& transfer, std::vector<uint8_t>& bytes, const char* name)
{
    transfer.BeginField(name, SerializeTraits<std::vector<uint8_t>>::GetTypeString(), &bytes, 0);
    transfer.BeginArrayField("Array", "Array", nullptr, 0);
    // A type tree describes shape, not content, so one dummy element stands for a list of any
    // length and its value does not matter.
    uint8_t element = 0;
    transfer.Transfer(element, "data");
    transfer.EndArrayField();
    // Has to come after the array is closed and before the list is: one step later the mark would
    // fall on the list's own node.
    transfer.Align();
    transfer.EndField();
}
} // namespace

template <class TransferFunction>
void DetailPatch::Transfer(TransferFunction& transfer)
{
    TerrainAABBField box{bounds};
    transfer.Transfer(box, "bounds");
    if constexpr (TransferFunction::kIsTypeTreeBuilding)
    {
        // This branch describes the bytes that the other one reads and writes, so the two must
        // change together. If they differ, a reader that follows the tree loses its place in the
        // stream.
        RecordAlignedTerrainBytes(transfer, layerIndices, "layerIndices");
        RecordAlignedTerrainBytes(transfer, numberOfObjects, "numberOfObjects");
    }
    else
    {
        transfer.Transfer(layerIndices, "layerIndices");
        // A byte list can end at any offset, so both are padded separately. Two layers of 8 by 8
        // samples give 2 layer indices and 2 * 8 * 8 = 128 object counts, and the padding after
        // the first list keeps the second one aligned.
        transfer.Align();
        transfer.Transfer(numberOfObjects, "numberOfObjects");
        transfer.Align();
    }
}
ORVAN_TERRAIN_INSTANTIATE(DetailPatch, Transfer)

template <class TransferFunction>
void DetailPrototype::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(prototype, "prototype");
    transfer.Transfer(prototypeTexture, "prototypeTexture");
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else
    {
        transfer.Transfer(minWidth, "minWidth");
        transfer.Transfer(maxWidth, "maxWidth");
        transfer.Transfer(minHeight, "minHeight");
        transfer.Transfer(maxHeight, "maxHeight");
        transfer.Transfer(noiseSpread, "noiseSpread");
        transfer.Transfer(bendFactor, "bendFactor");
        TerrainColorField healthy{healthyColor}, dry{dryColor};
        transfer.Transfer(healthy, "healthyColor", kTerrainKeepFlag);
        transfer.Transfer(dry, "dryColor", kTerrainKeepFlag);
        transfer.Transfer(lightmapFactor, "lightmapFactor");
        transfer.Transfer(renderMode, "renderMode");
        // In version 1 data the value is replaced right after this: 1 if the prototype resolves to
        // a game object, otherwise 0. That works only because the prototype reference has been
        // read at the top. The test is compiled just for reading by type tree, so the plain binary
        // reads take the layout as current.
        transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
        // Prototypes stored before the mesh switch drew their mesh whenever they had one.
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            if (transfer.StoredVersionIs(1))
                usePrototypeMesh = static_cast<GameObject*>(prototype) != nullptr ? 1 : 0;
    }
}
ORVAN_TERRAIN_INSTANTIATE(DetailPrototype, Transfer)

template <class TransferFunction>
void TreeInstance::Transfer(TransferFunction& transfer)
{
    // There is no remapping branch because a tree instance holds no object references; the tree
    // database leaves the whole list out of that pass.
    TerrainVector3Field where{position};
    transfer.Transfer(where, "position", kTerrainKeepFlag);
    transfer.Transfer(widthScale, "widthScale");
    transfer.Transfer(heightScale, "heightScale");
    transfer.Transfer(rotation, "rotation");
    TerrainPackedColorField tint{color}, lightmap{lightmapColor};
    transfer.Transfer(tint, "color");
    transfer.Transfer(lightmap, "lightmapColor");
    transfer.Transfer(index, "index");
}
ORVAN_TERRAIN_INSTANTIATE(TreeInstance, Transfer)

template <class TransferFunction>
void TreePrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(prefab, "prefab");
    if constexpr (!TransferFunction::kIsRemapping)
        transfer.Transfer(bendFactor, "bendFactor");
}
ORVAN_TERRAIN_INSTANTIATE(TreePrototype, Transfer)

template <class TransferFunction>
void TreeDatabase::TransferFields(TransferFunction& transfer)
{
    if constexpr (!TransferFunction::kIsRemapping)
        transfer.Transfer(m_Instances, "m_TreeInstances");
    // Prototypes hold the prefab references, so they take part in every pass, remapping included.
    transfer.Transfer(m_Prototypes, "m_TreePrototypes");
}
ORVAN_TERRAIN_INSTANTIATE(TreeDatabase, TransferFields)

template <class TransferFunction>
void DetailDatabase::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    if constexpr (TransferFunction::kIsRemapping)
    {
        // Only members that lead to object references are visited here; patches hold bounds and
        // bytes, so they are left out.
        transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
        m_Trees->TransferFields(transfer);
        transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
        return;
    }
    else
    {
        transfer.Transfer(m_Patches, "m_Patches");
        transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
        // The layout is read after the patches it describes, so comparing the two has to wait
        // until the transfer is done.
        transfer.Transfer(m_PatchCount, "m_PatchCount");
        transfer.Transfer(m_PatchSamples, "m_PatchSamples");
        transfer.Transfer(m_RandomRotations, "m_RandomRotations", kTerrainKeepFlag);
        TerrainColorField tint{m_WavingGrassTint};
        // The stored name lacks the m_ prefix its neighbours have. Changing it to match the member
        // would change the type tree.
        transfer.Transfer(tint, "WavingGrassTint", kTerrainKeepFlag);
        transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
        transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
        transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
        // Adds the tree fields straight into this record, with no enclosing field of their own. It
        // must run before the version step below, which adjusts the trees just read from data of
        // version 1 or older; in the opposite order the read would replace the adjusted instances.
        m_Trees->TransferFields(transfer);
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            if (transfer.StoredVersionAtMost(1))
                m_Trees->SetUnitScale();
        transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
    }
}
ORVAN_TERRAIN_INSTANTIATE(DetailDatabase, Transfer)
