/*
 * Sets up the surroundings in which procedural materials can be tested: a graphics device that
 * keeps a copy of each 2D upload, a small package in the kit's text form, and materials that go
 * through the same steps as loaded ones. A device has to exist before textures awake, and a
 * package before the materials that refer to it. MakeTestMaterial fills and awakes the textures
 * first and the material last, because awaking the material may queue its generation. The caller
 * owns what the helpers return, and DestroyTestMaterial takes a material down together with its
 * textures. DrainSubstanceSystem then steps the processing system until it is idle.
 */
#pragma once
// A recording device, and materials, textures and packages made the way loading
// makes them: produced, filled, then awoken.
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceSystem.h"

// Installs itself as the global device for as long as it lives, so two of these must not overlap.
class ProceduralTestDevice : public LoggingGfxDevice
{
public:
    // The bytes are a copy, so they stay readable after the caller has released its image. They
    // are empty when the upload came without data.
    struct Upload
    {
        TextureID texture;
        std::vector<uint8_t> bytes;
        int width, height, format, mips;
        uint32_t flags;
    };
    std::vector<Upload> uploads;

    ProceduralTestDevice()
    {
        // The capabilities are global. They are set back to defaults before the limit is applied,
        // so nothing an earlier test changed remains.
        GetGfxDeviceCaps() = GfxDeviceCaps();
        GetGfxDeviceCaps().maxTextureSize = 4096;
        SetGfxDevice(this);
        SetRealGfxDevice(this);
    }
    ~ProceduralTestDevice() override
    {
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        GetGfxDeviceCaps() = GfxDeviceCaps();
    }
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, size_t size, int width, int height, int format, int mips,
                         uint32_t flags, int colorSpace) override
    {
        // The braces fill Upload by position, so the order here must follow the order of its
        // fields.
        uploads.push_back({texture, data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>(), width, height, format, mips, flags});
        LoggingGfxDevice::UploadTexture2D(texture, dim, data, size, width, height, format, mips, flags, colorSpace);
    }
};

// The kit's text form: a checker of two colours and a flat colour in one package.
inline const char* kTestAssembly = "sbsasm 1\n"
                                   "graph tiles\n"
                                   "input 1 $outputsize 8 2 2 0 0\n"
                                   "input 2 cells 4 2 0 0 0\n"
                                   "input 3 colourA 3 1 0 0 1\n"
                                   "input 4 colourB 3 0 0 1 1\n"
                                   "output 10 checker 2 3 4\n"
                                   "graph flat\n"
                                   "input 21 $outputsize 8 1 1 0 0\n"
                                   "input 22 colour 3 0.25 0.5 0.75 1\n"
                                   "output 30 flat 22\n";

// The object comes back only produced. Reset, filling in and AwakeAfterLoad are left to the
// caller, which can set fields between those steps.
template <class T>
T* ProduceForTest()
{
    return static_cast<T*>(ProduceObject(T::kClassID, AllocateRuntimeInstanceID(), kMemBaseObject, kCreateObjectDefault));
}

inline SubstanceArchive* MakeTestPackage(const char* assembly = kTestAssembly)
{
    SubstanceArchive* package = CreateObjectFromCode<SubstanceArchive>();
    package->SetPackageBytes(std::vector<uint8_t>(assembly, assembly + std::strlen(assembly)));
    return package;
}

// Values beyond the fourth are ignored, and missing ones keep the default of a new SubstanceInput.
// For example {2, 2} sets components 0 and 1 only.
inline SubstanceInput TestInput(const char* name, uint32_t identifier, int internalType, std::vector<float> value, std::vector<uint32_t> alters)
{
    SubstanceInput input;
    input.name = name;
    input.label = name;
    input.internalIdentifier = identifier;
    input.internalType = internalType;
    for (size_t i = 0; i < value.size() && i < 4; ++i)
        input.value.scalar[i] = value[i];
    for (uint32_t uid : alters)
        input.alteredTexturesUID.Insert(uid);
    return input;
}

// The defaults match the "tiles" graph. For "flat", the prototype, the outputs ({30}) and
// checkerInputs (false) have to change together, or the inputs will not fit the graph.
struct TestMaterialSetup
{
    const char* prototype = "tiles";
    int behaviour = ProceduralMaterialData::kGenerateAtLoad;
    uint32_t flags = ProceduralMaterialData::kReadable;
    std::vector<uint32_t> outputs = {10};
    bool checkerInputs = true;
    Hash128 hash = Hash128(1, 2);
    std::vector<SubstanceInput> inputs;   // when given, the material's inputs
};

// A material of the test package, produced and awoken as a loaded one is.
inline ProceduralMaterial* MakeTestMaterial(SubstanceArchive* package, const TestMaterialSetup& setup = {})
{
    ProceduralMaterial* m = ProduceForTest<ProceduralMaterial>();
    m->Reset();
    m->SetName(setup.prototype);
    m->SetSubstancePackage(PPtr<SubstanceArchive>(package));
    ProceduralMaterialData& d = m->GetData();
    d.prototypeName = setup.prototype;
    d.loadingBehavior = setup.behaviour;
    d.flags = setup.flags | ProceduralMaterialData::kRegenerateAll;
    d.hash = setup.hash;
    // Inputs given by the caller win over checkerInputs. An empty list means "not given", so a
    // material without inputs cannot be asked for this way.
    if (!setup.inputs.empty())
        d.inputs = setup.inputs;
    else if (setup.checkerInputs)
        d.inputs = {TestInput("$outputsize", 1, 8, {2, 2}, {10}), TestInput("cells", 2, 4, {2}, {10}), TestInput("colourA", 3, 3, {1, 0, 0, 1}, {10}),
                    TestInput("colourB", 4, 3, {0, 0, 1, 1}, {10})};
    else
        d.inputs = {TestInput("$outputsize", 21, 8, {1, 1}, {30}), TestInput("colour", 22, 3, {0.25f, 0.5f, 0.75f, 1}, {30})};
    for (SubstanceInput& i : d.inputs)
        i.flags |= SubstanceInput::kDirty;
    for (uint32_t uid : setup.outputs)
    {
        ProceduralTexture* t = ProduceForTest<ProceduralTexture>();
        t->Reset();
        t->SetName((std::string(setup.prototype) + "_" + std::to_string(uid)).c_str());
        t->SetSubstanceMaterial(PPtr<ProceduralMaterial>(m));
        ProceduralOutputDescription& o = t->GetOutputDescriptionForEdit();
        // The output's number goes into both halves: 10 becomes 0x0000000A0000000A. The cast comes
        // before the shift because shifting a 32-bit value by 32 is undefined.
        o.textureUID = ((uint64_t)uid << 32) | uid;
        o.format = 1;
        o.mipmaps = 1;
        o.alphaSourceIsGrayscale = false;   // alpha from the output's own alpha
        t->AwakeAfterLoad(0);
        m->GetTextures().push_back(PPtr<ProceduralTexture>(t));
    }
    // This comes last: with a system installed it can queue a generation, which needs the inputs,
    // the package and the texture list in place.
    m->AwakeAfterLoad(0);
    return m;
}

inline void DestroyTestMaterial(ProceduralMaterial* m)
{
    // The list is copied because it belongs to the material, which is destroyed first. A texture
    // that a test has already destroyed resolves to null below and is skipped.
    std::vector<PPtr<ProceduralTexture>> textures = m->GetTextures();
    DestroyObject(m);
    for (PPtr<ProceduralTexture>& t : textures)
        if (ProceduralTexture* texture = t)
            DestroyObject(texture);
}

// Runs updates until the system is idle (at most `limit`).
inline int DrainSubstanceSystem(SubstanceSystem& system, int limit = 20)
{
    int updates = 0;
    // At least one update runs, even on an idle system. A return value equal to the limit can mean
    // that the system never became idle.
    while (updates < limit && (system.IsProcessing() || updates == 0))
    {
        system.Update(1);
        ++updates;
    }
    return updates;
}
