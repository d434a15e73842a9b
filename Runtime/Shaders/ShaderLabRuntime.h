#pragma once
// The run-time shader: sub-shaders of reference-counted passes, each pass a
// render state with one program per stage, whose keyword variants are picked
// per draw. Plus the process-wide tag table, the shader error list and the
// set-up that drops what the device cannot run.
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Utilities/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class GfxDevice;
class GpuProgram;
class GrabPassCache;
class Shader;
class GrabPassCache;

// ---------------------------------------------------------------- errors and tags

class ShaderErrors
{
public:
    struct Record
    {
        std::string message, details, file;
        int platform = -1;
        int line = 0;
        bool warning = false;
        bool programError = false;
        bool operator<(const Record& o) const;
    };
    void AddError(std::string_view message, int line, bool warning, bool programError = false);
    void Cleanup();   // drops every record without the program-error flag
    bool HasErrors() const;
    const std::set<Record>& Records() const { return m_Records; }

private:
    std::set<Record> m_Records;
};

namespace ShaderTagRegistry
{
    enum : int32_t
    {
        kLightMode = 0, kShadowCaster, kShadowCollector, kVertex, kVertexLM, kVertexLMRGBM, kTrue, kQueue, kRequireOptions,
        kForceNoShadowCasting, kIgnoreProjector, kShadowSupport, kPassFlags,
    };
    void Initialize();
    void Cleanup();
    int32_t GetTagId(const std::string& text);
    std::string GetTagName(int32_t id);
}
typedef std::map<int32_t, int32_t> ShaderTagMap;

bool ParseRenderQueue(const std::string& text, int& queue);

namespace ShaderLab
{
    class Pass;
    class Program;

    // A reader/writer spin lock in one word: readers count up, a writer holds -15.
    class SpinRWLock
    {
    public:
        void ReadLock();
        void ReadUnlock() { m_Word.fetch_sub(1, std::memory_order_release); }
        void WriteLock();
        void WriteUnlock() { m_Word.store(0, std::memory_order_release); }

    private:
        std::atomic<int64_t> m_Word{0};
    };

    struct FloatOrProperty
    {
        float value = 0.0f;
        int32_t name = -1;
        FloatOrProperty() = default;
        FloatOrProperty(float v, int32_t n = -1) : value(v), name(n) {}
    };

    enum PassLightMode
    {
        kLightModeAlways = 0, kLightModeVertex, kLightModeVertexLM, kLightModeVertexLMRGBM, kLightModeForwardBase, kLightModeForwardAdd,
        kLightModePrepassBase, kLightModePrepassFinal, kLightModeShadowCaster, kLightModeShadowCollector, kLightModeDeferred,
        kLightModeMeta, kLightModeMotionVectors, kLightModeCount,
    };
    const char* GetLightModeName(int mode);
    int GetLightModePathGroup(int mode);
    bool IsLightModePathSpecific(int mode);

    // ---------------------------------------------------------------- programs

    class SubProgram
    {
    public:
        SubProgram(int programType, const std::vector<uint8_t>& code, const ShaderKeywordSet& keywords, const std::string& name);
        ~SubProgram();

        void CreateGpuProgram();
        GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
        GpuProgramParameters& GetParams() { return m_Params; }
        const GpuProgramParameters& GetParams() const { return m_Params; }
        const ChannelAssignments& GetChannels() const { return m_Channels; }
        ChannelAssignments& GetChannels() { return m_Channels; }
        const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
        int GetProgramType() const { return m_ProgramType; }
        void SetPropertyList(std::vector<int32_t>* list) { m_PropertyList = list; }
        bool HasCode() const { return !m_Code.empty(); }

    private:
        GpuProgramParameters m_Params;
        ChannelAssignments m_Channels;
        GpuProgram* m_GpuProgram = nullptr;
        ShaderKeywordSet m_Keywords;
        int m_ProgramType;
        std::vector<uint8_t> m_Code;
        std::string m_Name;
        std::vector<int32_t>* m_PropertyList = nullptr;
    };

    class Program : public ThreadSharedObject
    {
    public:
        Program(int expectedVariants, int programType);
        ~Program() override;

        // False when the device refused its GPU program: the sub-program is deleted.
        bool AddSubProgram(SubProgram* subProgram);
        // The variant that decides whether the program runs on this device: compiled when the shader's
        // programs are first checked (CompileFirstVariant), and dropped then if the device refuses it.
        void SetFirstVariant(SubProgram* subProgram) { m_FirstVariant = subProgram; }
        void CompileFirstVariant();
        // status: 0, or 2 when the chosen variant's GPU program is unsupported.
        SubProgram* FindSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet& resolved, int& status);
        int FindBestMatch(const ShaderKeywordSet& requested, const std::vector<ShaderKeywordSet>& excluded) const;
        void AddUnsupportedSet(const ShaderKeywordSet& set);
        std::vector<ShaderKeywordSet> GetUnsupportedSets();
        bool HasUnsupported(const std::vector<ShaderKeywordSet>& sets);
        void RemoveSubPrograms(const std::vector<ShaderKeywordSet>& sets);
        bool HasSubPrograms() const { return m_HasHadSubPrograms && !m_SubPrograms.empty(); }
        bool HasShadowVariants() const;
        int GetSubProgramCount() const { return static_cast<int>(m_SubPrograms.size()); }
        SubProgram* GetSubProgram(int i) const { return m_SubPrograms[i]; }

        int sourceProgramID = -1;
        int programType;

    private:
        struct KeywordHash
        {
            size_t operator()(const ShaderKeywordSet& s) const { return std::hash<uint64_t>()(s.words[0] * 0x9E3779B97F4A7C15ull ^ s.words[1]); }
        };
        std::vector<SubProgram*> m_SubPrograms;
        std::vector<ShaderKeywordSet> m_KeywordSets;
        std::unordered_map<ShaderKeywordSet, SubProgram*, KeywordHash> m_Cache;
        std::vector<ShaderKeywordSet> m_Unsupported;
        SubProgram* m_FirstVariant = nullptr;
        SpinRWLock m_Lock;
        bool m_HasHadSubPrograms = false;
    };

    // ---------------------------------------------------------------- pass state

    struct StencilFaceOps
    {
        FloatOrProperty comp{8}, pass{0}, fail{0}, zFail{0};
        bool IsUnset() const
        {
            return comp.name == -1 && pass.name == -1 && fail.name == -1 && zFail.name == -1 && comp.value == 8 && pass.value == 0 &&
                   fail.value == 0 && zFail.value == 0;
        }
    };

    struct StateObjectEntry
    {
        int key = 0;
        const DeviceBlendState* blend = nullptr;
        const DeviceDepthState* depth = nullptr;
        const DeviceRasterState* raster = nullptr;
        const DeviceStencilState* stencil = nullptr;
        GfxBlendState blendDesc;
    };

    enum RenderStateValue
    {
        kSrcBlend = 0, kDstBlend, kSrcBlendAlpha, kDstBlendAlpha, kBlendOp, kBlendOpAlpha, kColorMask, kAlphaToMask, kZWrite, kZTest,
        kCull, kOffsetUnits, kOffsetFactor, kRenderStateCount,
    };

    class PassState
    {
    public:
        PassState();
        ~PassState();

        void SetProgram(int slot, Program* program);
        Program* GetProgram(int slot) const { return m_Programs[slot]; }
        void RemoveUnsupportedSubPrograms();
        // Compiles each program's first variant once (a pass may be shared by several shaders) and drops
        // what the device refuses; a program left without variants empties its slot (a missing program).
        void CompileFirstVariants();
        void CollectStateProperties(const ShaderPropertySheet& defaults, std::vector<int32_t>& shaderList);
        bool EnsureStateObjects(int key, const ShaderPropertySheet* local, const ShaderPropertySheet* global);
        StateObjectEntry CreateStateObjects(GfxDevice& device, const ShaderPropertySheet* local, const ShaderPropertySheet* global) const;
        void SelectSubPrograms(Shader* shader, PassRenderContext& context, SubProgram* out[kShaderStageCount]);
        const ChannelAssignments* Apply(int key, const ShaderPropertySheet* local, PassRenderContext& context, Shader* shader,
                                        SubProgram** out);
        bool IsBlendSupported() const;
        bool HasMissingProgram() const { return m_MissingProgram; }
        const std::vector<StateObjectEntry>& StateObjects() const { return m_StateObjects; }

        FloatOrProperty values[kRenderStateCount];
        FloatOrProperty stencilRef{0};
        FloatOrProperty stencilReadMask{255}, stencilWriteMask{255};
        StencilFaceOps stencil[3];   // both faces, front, back
        int gpuProgramID = -1;

    private:
        void SetStateObjects(GfxDevice& device, PassRenderContext& context, const ShaderPropertySheet* local, const StateObjectEntry& entry);
        void MergeUnsupportedSets();

        Program* m_Programs[kShaderStageCount] = {};
        std::vector<StateObjectEntry> m_StateObjects;
        std::vector<int32_t> m_StateProperties;
        std::vector<ShaderKeywordSet> m_Unsupported;
        SpinRWLock m_Lock;
        bool m_MissingProgram = false;
        bool m_DependsOnMissingProperties = false;
        bool m_FirstVariantsCompiled = false;
    };

    class Pass
    {
    public:
        enum Type { kNormal = 0, kUsePass = 1, kGrabPass = 2 };
        explicit Pass(Type type);

        void AddRef() { ++m_RefCount; }
        void Release();
        int GetRefCount() const { return m_RefCount; }

        void ParseLightModeTags();
        bool CheckSupported() const;
        // The channel bindings of the chosen vertex sub-program, or null.
        const ChannelAssignments* ApplyPass(int stateKey, const ShaderPropertySheet* local, PassRenderContext& context, Shader* shader,
                                            ::GrabPassCache* grabCache = nullptr, SubProgram** out = nullptr);

        PassState state;
        int lightMode = 0;
        std::string name;
        Type type;
        int passFlags = 0;
        ShaderTagMap tags;
        int32_t grabTexture = -1;
        std::vector<int32_t> propertyHandles;   // sorted

    private:
        ~Pass() = default;
        int m_RefCount = 1;
    };

    class SubShader
    {
    public:
        SubShader() = default;
        ~SubShader();
        SubShader(const SubShader&) = delete;
        SubShader& operator=(const SubShader&) = delete;

        SubShader* Clone() const;
        void AddPass(Pass* pass) { m_Passes.push_back(pass); }   // takes the caller's reference
        int GetPassCount() const { return static_cast<int>(m_Passes.size()); }
        Pass* GetPass(int i) const { return m_Passes[i]; }
        void FindPassesByName(const std::string& name, std::vector<Pass*>& out) const;
        // parseTags: false when the light modes were read already (a second read would log a bad one twice).
        bool RemoveUnsupportedPasses(bool parseTags = true);
        int FindShadowCasterPass() const;
        // quiet: the sub shader's messages were logged by its first set-up.
        void Setup(bool quiet = false);

        ShaderTagMap tags;
        int lod = 0;
        int renderPathMask = 0;
        bool hasForwardAdd = false;
        bool forwardBaseOnlyDirectional = false;
        bool forwardAddShadowSupport = false;
        bool usesClassicPath = false;
        bool castsShadows = true;
        int shadowCasterPass = -1;
        int renderQueue = -1;

    private:
        std::vector<Pass*> m_Passes;
    };

    class RuntimeShader
    {
    public:
        RuntimeShader();
        ~RuntimeShader();
        RuntimeShader(const RuntimeShader&) = delete;
        RuntimeShader& operator=(const RuntimeShader&) = delete;

        void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }
        int GetSubShaderCount() const { return static_cast<int>(m_SubShaders.size()); }
        SubShader& GetSubShader(int i) const { return *m_SubShaders[i]; }
        SubShader& GetActiveSubShader() const { return *m_SubShaders[activeSubShader]; }

        void ResolveFallback(std::vector<int32_t>& dependencies, uint32_t flags);
        void ResolveDependencies(std::vector<int32_t>& dependencies, uint32_t flags);
        void RemoveUnsupportedSubShaders(bool parseTags = true);
        void DestroyRemovedSubShaders();
        // Compiles the first variant of every program and removes the passes and sub shaders the device
        // cannot run: what a compile at load decided. True when anything went (run PostLoadSetup(true)).
        // Removed sub shaders stay allocated until this shader goes: a caller may still hold one.
        bool CompileFirstVariants();
        // recheck: after CompileFirstVariants; logs only what the first set-up did not.
        void PostLoadSetup(bool recheck = false);
        int GetTag(int32_t nameId, bool activeOnly) const;
        int GetSubShaderRenderQueue(int index) const;
        const std::string* FindDependency(const std::string& name) const;
        void EnsureStateObjects(int key, const ShaderPropertySheet* local, const ShaderPropertySheet* global);

        int pathSubShader[6] = {-1, -1, -1, -1, -1, -1};
        int activeSubShader = 0;
        int renderQueue = 2000;
        int maximumLOD = -1;
        bool ignoreProjector = false;
        int disableBatching = 0;
        bool usesClassicPath = false;
        std::vector<int32_t> stateProperties;
        ShaderPropertySheet* defaultProperties;
        std::string customEditorName, fallbackName;
        std::vector<std::pair<std::string, std::string>> dependencies;

    private:
        std::vector<SubShader*> m_SubShaders;
        std::vector<SubShader*> m_Removed;
        // Its queue's error was logged by the first set-up.
        const SubShader* m_ActiveBeforeCheck = nullptr;
    };

    // Run-time lookups of Part of the parameter resolution.
    int64_t MakeLookupCode(int source, int index);

    // The module's start-up (keywords, tags, the property-name table) and shutdown.
    void InitializeModule();
    void CleanupModule();
    // The name of the shader being parsed, for messages.
    std::string& CurrentShaderName();
    int GetGlobalMaximumLOD();
    void SetGlobalMaximumLOD(int lod);
    void EnsureGlobalMaximumLOD();
    void ResetGlobalMaximumLODOnce();

    // Resolution of parameter values (local sheet, then global, then device built-ins).
    const float* FindFloatProperty(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, int64_t* code,
                                   int* arraySize = nullptr);
    const float* FindVectorProperty(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, int64_t* code,
                                    int* arraySize = nullptr);
    const float* FindMatrixProperty(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, int64_t* code,
                                    int* arraySize = nullptr);
    // The texture id found (0: the device default for the dimension).
    int32_t FindTextureProperty(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, int dimension,
                                int64_t* code);
    int32_t FindBufferProperty(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, int64_t* code);
    float FindFloat(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name);
    void SetTimeParams(float time);

    // What the device's value writer reads: the two sheets and the built-ins.
    class SheetLookup : public ShaderPropertyLookup
    {
    public:
        SheetLookup(const ShaderPropertySheet* local, const ShaderPropertySheet* global) : m_Local(local), m_Global(global) {}
        Value FindValue(int kind, int32_t nameID) const override;
        Texture FindTexture(int32_t nameID, int dimension) const override;
        Value FindBuffer(int32_t nameID) const override;

    private:
        const ShaderPropertySheet* m_Local;
        const ShaderPropertySheet* m_Global;
    };

    int ComputeStateKey(const std::vector<int32_t>& list, const ShaderPropertySheet* local, const ShaderPropertySheet* global);
    int ComputeProgramParamsHash(Pass& pass, const ShaderKeywordSet& keywords, const ShaderPropertySheet* local, PassRenderContext& context);

    // The platform names sub-programs are chosen by on the running device ("gles ", "gles3 ").
    std::vector<std::string> GetDevicePlatformNames();
}
