/*
 * Declares a material held in two forms. The saved form is m_Shader, m_SavedProperties and the
 * keyword text; the drawing form is the block behind m_SharedData, with its own property sheet,
 * keyword set, hashes and flags. OrvanPropertySheet links the two, since ApplyTo takes a drawing
 * sheet to fill and AddMissingFrom takes one to read. A draw goes through SetPass or ApplyPass on
 * the material, or through SetPassWithSharedMaterialData on a block acquired earlier, which needs
 * no Material at that point.
 */
#pragma once
// A material: a shader with saved property values, keywords, a render-queue
// override and tag overrides. Drawing state lives in a reference-counted
// SharedMaterialData that render nodes may hold; the material copies it before
// changing it while anybody else holds it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class Shader;
class Texture;
struct ChannelAssignments;
class GrabPassCache;
namespace ShaderLab
{
    class Pass;
    class SubProgram;
}

struct OrvanTexEnv
{
    // The defaults leave texture coordinates as they are: 0.25 * 1 + 0 is still 0.25.
    Vector2f scale{1, 1};
    Vector2f offset{0, 0};
    int32_t texture = 0;   // instance ID
};

// The saved form of a material's properties, keyed by property-name handle.
class OrvanPropertySheet
{
public:
    // The maps iterate in handle order, which says nothing about name order. If handle 3 is "b"
    // and handle 7 is "a", a walk gives b, a, while the GetSorted functions give a, b. Output that
    // must not depend on handle numbering needs the latter.
    std::map<int32_t, OrvanTexEnv> texEnvs;
    std::map<int32_t, float> floats;
    std::map<int32_t, ColorRGBAf> colors;

    // A missing name is inserted with the default scale, offset and texture 0, so calling this
    // merely to look something up grows the saved sheet. The reference survives later insertions
    // because std::map nodes do not move.
    OrvanTexEnv& GetOrAddTexEnv(int32_t name) { return texEnvs[name]; }
    void ApplyTo(ShaderPropertySheet& sheet) const;
    bool AddMissingFrom(const ShaderPropertySheet& sheet);
    void MergeMissing(const OrvanPropertySheet& other);
    // Entries in the byte-wise order of their names (the order a written material lists them).
    std::vector<std::pair<int32_t, OrvanTexEnv>> GetSortedTexEnvs() const;
    std::vector<std::pair<int32_t, float>> GetSortedFloats() const;
    std::vector<std::pair<int32_t, ColorRGBAf>> GetSortedColors() const;
};

class SharedMaterialData : public ThreadSharedObject
{
public:
    // Separate bits, so a block can be both at once (1 | 2 = 3); test them with a mask, not with
    // ==. A new block starts at 0, neither built nor dirty.
    enum Flags : uint32_t { kBuilt = 1, kHashesDirty = 2 };
    SharedMaterialData();
    // Declared by hand, so whoever adds a field must check that the definition carries it over.
    // Declaring it also suppresses the implicit move, so moving a block copies its vectors.
    SharedMaterialData(const SharedMaterialData& other);
    ~SharedMaterialData() override = default;

    int32_t FindOverrideTag(int32_t tagId) const;
    void SetOverrideTag(int32_t tagId, int32_t valueId);

    Shader* shader = nullptr;
    ShaderPropertySheet properties;
    ShaderKeywordSet keywords;
    int32_t programParamsHash = 0;
    int32_t stateKey = 0;
    uint32_t flags = 0;
    int32_t materialInstanceID = 0;
    // Pairs of tag id and value id. Code that inserts must keep the order, so a new tag 5 goes
    // between 3 and 9 instead of at the end.
    std::vector<std::pair<int32_t, int32_t>> overrideTags;   // sorted by tag id
};

class Material : public NamedObject
{
    ORVAN_DECLARE_OBJECT(Material, NamedObject)
    ORVAN_DECLARE_SERIALIZE(Material)
public:
    static constexpr uint32_t kLightmapFlagsDefault = 5;

    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    void CleanupBeforeDestroy() override;
    size_t GetRuntimeMemorySize() const override;

    static Material* CreateMaterial(Shader* shader, uint32_t hideFlags);
    static Material* CreateMaterialCopy(const Material& source, uint32_t hideFlags);
    static Material* GetInstantiatedMaterial(Material* material, const Object& renderer);
    // How a procedural material (class 185) makes its per-renderer copy; set by its module.
    typedef Material* (*ProceduralCloneHook)(Material& source);
    // The hook is a plain function pointer, so it cannot carry captured state.
    static void SetProceduralCloneHook(ProceduralCloneHook hook);
    // Destination comes first. Both parameters are non-const Material&, so swapped arguments still
    // compile and would overwrite the wrong material.
    static void CopyPropertiesFromMaterial(Material& destination, Material& source);
    void CopySettingsFromOther(Material& source);

    void SetShader(Shader* shader);
    Shader* GetShader() const;
    PPtr<Shader> GetShaderPPtr() const { return m_Shader; }

    void SetFloat(int32_t name, float value);
    float GetFloat(int32_t name);
    void SetColor(int32_t name, const ColorRGBAf& color);
    void SetColorIndexed(int32_t name, int component, float value);
    ColorRGBAf GetColor(int32_t name);
    void SetTexture(int32_t name, Texture* texture);
    Texture* GetTexture(int32_t name);
    void SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset);
    void SetTextureScaleAndOffsetIndexed(int32_t name, int component, float value);
    void SetMatrix(int32_t name, const Matrix4x4f& matrix);
    void SetComputeBuffer(int32_t name, int32_t buffer);
    bool HasProperty(int32_t name);

    void EnableKeyword(const std::string& name);
    void DisableKeyword(const std::string& name);
    std::vector<std::string> GetShaderKeywords() const;
    void SetShaderKeywords(const std::vector<std::string>& names);
    void SetShaderKeywordSet(const ShaderKeywordSet& set);
    const core::string& GetShaderKeywordText() const { return m_ShaderKeywords; }

    int GetActualRenderQueue() const;
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue)
    {
        // Touches this member alone and leaves the shared block as it is, so changing the queue
        // forces no copy of a block that a render node holds.
        if (queue != m_CustomRenderQueue)
            m_CustomRenderQueue = queue;
    }
    void SetOverrideTag(const std::string& tag, const std::string& value);
    void SetOverrideTagId(int32_t tagId, int32_t valueId);
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }
    int32_t GetOwnerRenderer() const { return m_OwnerRenderer; }

    void BuildProperties();
    void CompleteSavedProperties();
    void ClearProperties();
    uint32_t ComputeCRC() const;
    void CollectReferencedObjects(std::vector<int32_t>& out) const;

    // Drawing: the channel bindings of the chosen vertex program, or null.
    int GetPassCount();
    const ChannelAssignments* SetPass(int pass, PassRenderContext& context, int subShaderIndex = 0);
    const ChannelAssignments* ApplyPass(ShaderLab::Pass& pass, PassRenderContext& context, Shader* shader);
    SharedMaterialData* AcquireSharedMaterialData();
    SharedMaterialData* TryAcquireSharedMaterialData();
    // Read access for tests and render loops.
    const SharedMaterialData* GetSharedMaterialData() const { return m_SharedData; }
    const ShaderPropertySheet& GetProperties();
    const OrvanPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    // Edits made through this reference reach the saved maps and nothing else; the drawing sheet
    // in m_SharedData keeps its old values until something carries them over.
    OrvanPropertySheet& GetSavedPropertiesForEdit() { return m_SavedProperties; }

    static Material* GetDefaultMaterial();
    static Material* GetStencilWriteMaterial();
    static Material* GetEmptySlotMaterial();
    static void CreateEmptySlotMaterial();
    static void CleanupClass();

protected:
    // Constructor and destructor are both protected, so a Material cannot be a local variable or
    // be deleted directly by outside code; new ones come from static functions such as
    // CreateMaterial.
    Material(MemoryLabel label, ObjectCreationMode mode);
    ~Material() override;

private:
    void UnshareMaterialData();
    void EnsureSharedData();
    void BuildIfNeeded();
    void ResetAfterShaderChange();
    void UpdateKeywordString();
    void UpdateHashes();
    void UpdateHashesOnPropertyChange(int32_t name);

    PPtr<Shader> m_Shader;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_OwnerRenderer = 0;
    OrvanPropertySheet m_SavedProperties;
    // The text counterpart of the ShaderKeywordSet in the shared block. The two describe the same
    // choice, so code that changes one has to bring the other into line.
    core::string m_ShaderKeywords;
    uint32_t m_LightmapFlags = kLightmapFlagsDefault;
    // Null at first. GetSharedMaterialData returns it as it stands, building nothing and adding no
    // reference, so its callers must handle null and must not keep the pointer for later use.
    SharedMaterialData* m_SharedData = nullptr;
};

// Sets up one pass for a draw queued with an acquired block.
const ChannelAssignments* SetPassWithSharedMaterialData(SharedMaterialData& data, PassRenderContext& context, Shader* shader, ShaderLab::Pass& pass,
                                                        GrabPassCache* grabCache, ShaderLab::SubProgram** out);
