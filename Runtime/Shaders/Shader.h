#pragma once
// The shader asset: ShaderLab text plus the LZ4-compressed binary sub-programs,
// and the run-time shader parsed from them (or the error shader's, when
// nothing usable results).
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Serialize/PPtr.h"

namespace ShaderLab
{
    class RuntimeShader;
    class Pass;
}

class ShaderPropertySheet;

class Shader : public TextAsset
{
    ORVAN_DECLARE_OBJECT(Shader, TextAsset)
    ORVAN_DECLARE_SERIALIZE(Shader)
public:
    static constexpr const char* kErrorShaderName = "Internal-ErrorShader.shader";
    static constexpr const char* kClearShaderName = "Internal-Clear.shader";

    void AwakeAfterLoad(int awakeMode) override;
    void AwakeOnLoadingThread() override;
    void CleanupBeforeDestroy() override;
    bool SetScript(const core::string& text, bool flag) override;
    using TextAsset::SetScript;
    const core::string& GetScriptClassName() const override { return m_DeclaredName; }

    // The name the source declares (empty before the first parse).
    const char* GetName() const override { return m_DeclaredName.c_str(); }
    const char* GetAssetName() const { return NamedObject::GetName(); }
    bool IsSupported() const;
    // The run-time shader as this device runs it. The first call compiles the first variant of each of
    // its programs (not the load: most shaders loaded are never drawn), and a sub shader the device
    // cannot compile gives way to the next right there, or the error shader's stands in.
    ShaderLab::RuntimeShader* GetRuntimeShader() const
    {
        if (m_ProgramsUnchecked)
            CheckProgramsOnDevice();
        return m_Shader;
    }
    // As parsed, its programs perhaps not compiled yet: for the default properties and the state
    // properties, which no compile changes. Which sub shaders and passes run is GetRuntimeShader's.
    ShaderLab::RuntimeShader* GetRuntimeShaderUnchecked() const { return m_Shader; }
    int GetActiveSubShaderIndex() const;
    ShaderLab::Pass* GetShadowCasterPass() const;
    ShaderLab::Pass* GetShadowCasterPassToUse(int subShaderIndex, int& passIndex) const;
    bool IsBatchingDisabled(float lodFade) const;
    int GetSubShaderWithTagValue(int tagId, int valueId) const;
    Shader* GetDependency(const std::string& name);
    bool GetSubProgramBlobEntry(int index, const uint8_t*& bytes, uint32_t& size) const;
    bool NeedsParsing() const { return m_NeedsParsing || !m_Shader; }
    void ParseIfNeeded();

    // Tools and tests: the decompressed blob as the next parse will read it; the
    // compressed form is what the file stores (see Transfer).
    void SetSubProgramBlob(const uint8_t* bytes, size_t size);
    void SetCompressedBlob(const std::vector<uint8_t>& compressed, uint32_t decompressedSize);
    std::vector<int32_t>& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }

    static Shader* GetDefault();
    // The default shader when it was loaded already (loads nothing).
    static Shader* GetDefaultIfLoaded();
    static Shader* GetScreenClearShader();
    // Applies pass 0..7 of the clear shader (one per combination of colour, depth and stencil);
    // false when the shader is missing or its active sub-shader has not exactly eight passes.
    static bool ApplyScreenClearPass(int pass, const ShaderPropertySheet* properties);
    static void LoadDefaultShaders();
    static void UnloadDefaultShaderLabShader();
    static void CleanupShaderLab();
    static ShaderLab::RuntimeShader* GetDefaultRuntimeShader();
    static void ScheduleErrorShaderReplacement(Shader* shader);
    static void ScheduleSubShaderRecheck(Shader* shader);
    static void ProcessPendingShaderChanges();
    static int GetGlobalMaximumLOD();
    // Since the process started: the parses that made a shader of its own, and the declared names
    // (sorted) of the shaders whose GPU programs were compiled (the player's -verbose summary).
    static size_t GetParsedShaderCount();
    static std::vector<std::string> GetCompiledShaderNames();
    // The last supported live shader whose source declares the name (for runs without a script mapper).
    static Shader* FindLoadedShader(const std::string& name);
    // A shader of the built-in resources by its file name ("Internal-Halo.shader"), loaded on first use.
    static Shader* FindBuiltinShader(const char* assetName);
    // Where GetDefault finds built-in shaders (the built-in resource manager installs it).
    typedef Shader* (*BuiltinShaderLookup)(const char* name);
    static void SetBuiltinShaderLookup(BuiltinShaderLookup lookup);

protected:
    Shader(MemoryLabel label, ObjectCreationMode mode);
    ~Shader() override;

private:
    void Parse();
    void SetupRuntimeShader();
    void FindFirstShadowCasterPass();
    void CheckProgramsOnDevice() const;
    static bool ErrorShaderMayCastShadows();
    void DestroyOwnedRuntimeShader();
    // Joins and leaves the live list (main thread); leaving also frees the default and clear slots.
    void List();
    void Unlist();

    ShaderLab::RuntimeShader* m_Shader = nullptr;
    // The run-time shader whose every sub shader failed on the device: kept until the next parse,
    // as a caller of GetRuntimeShaderUnchecked may still hold it.
    ShaderLab::RuntimeShader* m_Failed = nullptr;
    bool m_ProgramsUnchecked = false;
    ShaderLab::Pass* m_ShadowCasterPass = nullptr;
    int m_ShadowCasterPassIndex = 0;
    core::string m_DeclaredName;
    dynamic_array<uint8_t> m_SubProgramBlob;
    // Written only by tools: what the next write stores instead of an empty blob.
    std::vector<uint8_t> m_CompressedBlob;
    uint32_t m_CompressedDecompressedSize = 0;
    std::vector<int32_t> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParsing = false;
    // Set while this shader's source is being converted: a use-pass or fallback
    // that leads back here must not start the parse again.
    bool m_Parsing = false;
    bool m_Listed = false;
};
