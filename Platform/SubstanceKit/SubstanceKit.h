#pragma once
// The procedural-texture kit the engine's procedural materials are written
// against: a linker that takes package assemblies, re-formats their outputs
// through channel tables and links the selected outputs into one block, and an
// engine that loads such a block into a handle, takes input values and output
// requests, and renders the requested outputs when started.
//
// Assembly (a package's graphs), text, one record per line, '#' starts a comment:
//   sbsasm 1
//   graph <name>
//   input <uid> <identifier> <type> <v0> <v1> <v2> <v3>
//   output <uid> flat <colour input uid>
//   output <uid> checker <cells input uid> <colour input uid> <colour input uid>
//   output <uid> image <image input uid>
// An input or output belongs to the last graph named before it. Types are the
// engine's input types: 0..3 one to four floats, 4 one integer, 5 an image
// (its four values unused), 8..10 two to four integers. A graph's "$outputsize"
// input (two integers, log2 of width and height, default 8 8) sizes its outputs.
// A flat output is its colour input's four floats; a checker output splits the
// image into cells x cells squares (at least 1), the first colour where
// column + row is even; an image output is its image input sampled at the
// nearest pixel (transparent black until an image is pushed). Rendered outputs
// run from the bottom row up, as the engine's textures do; pushed images run from
// the top row down, so an image output shows its image upright. UIDs are non-zero
// and unique in the assembly.
//
// Linked block: text as well ("sbslnk 1"), written and read only by this kit.
//
// Every operation returns 0 on success, else a non-zero error code. One thread
// uses one context, handle or linker at a time.
#include <cstddef>
#include <cstdint>

struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;
struct SubstanceContext;
struct SubstanceHandle;

enum SubstanceKitError : uint32_t
{
    kSubstanceOK = 0,
    kSubstanceBadArgument = 1,
    kSubstanceBadData = 2,
    kSubstanceUnknownUID = 3,
    kSubstanceUnsupportedFormat = 4,
    kSubstanceIndexOutOfRange = 5,
    kSubstanceTypeMismatch = 6,
    kSubstanceNothingSelected = 7,
    kSubstanceOutOfMemory = 8,
};

enum
{
    kSubstanceLinkerVersion = 0x10001,
    kSubstanceLinkerCallbackUIDCollision = 4,
    kSubstanceSelectOutput = 1,
    kSubstanceSelectNone = 2,
    kSubstanceFlagHint = 0x800,
    kSubstanceOutputFlagRender = 0x2,
    kSubstanceHardwareRecordSize = 112,
};

// Kind 0: an output's UID was renamed; kind 1: an input's.
typedef void (*SubstanceUIDCollisionCallback)(uint32_t kind, uint32_t previousUID, uint32_t newUID);

struct SubstanceChannel
{
    uint32_t sourceUID;
    uint32_t sourceChannel;   // 0 red .. 3 alpha
    float levelAt0, levelAt1;
};
struct SubstanceChannelTable
{
    SubstanceChannel channels[4];   // destination red, green, blue, alpha
    uint32_t levelsUsed;
};

// What the engine delivers for a rendered output (the pixels of every level, back to back).
struct SubstanceKitImage
{
    void* pixels;
    uint16_t width, height;
    uint8_t format;       // 0: RGBA, 8 bits a channel
    uint8_t channelOrder;
    uint8_t mipCount;
    uint8_t unused;
};

// An image input's value (type 5), as pushed: RGBA pixels, 8 bits a channel, the top row
// first. The kit copies the pixels when the value is pushed; an all-zero value empties the input.
struct SubstanceKitInputImage
{
    const void* pixels;
    uint32_t width, height;   // 1 to 4096
    uint32_t rowBytes;        // at least width * 4
    uint32_t format;          // 0: RGBA, 8 bits a channel
    uint8_t reserved[8];
};
static_assert(sizeof(SubstanceKitInputImage) == 32, "the engine keeps 32 bytes per image input");

struct SubstanceInputDescriptor
{
    uint32_t uid;
    uint32_t type;
};

// ---- linker
uint32_t substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t version, uint32_t target);
uint32_t substanceLinkerContextSetCallback(SubstanceLinkerContext* context, uint32_t kind, SubstanceUIDCollisionCallback callback);
uint32_t substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context);
uint32_t substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* bytes, size_t size);
// A new output whose channels come from the table; only pixel format 0 is made.
uint32_t substanceLinkerHandleCreateOutputShuffled(SubstanceLinkerHandle* handle, uint32_t* newUID, uint32_t pixelFormat, int32_t mipmaps,
                                                   uint32_t mode, const SubstanceChannelTable* table);
// The input is fixed to the value in the link (and is no longer an input of the handle).
uint32_t substanceLinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, uint32_t uid, const int32_t value[4]);
// Mode 2 with UID 0 clears the selection; mode 1 selects an output and the outputs made from it.
uint32_t substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, uint32_t mode, uint32_t uid);
// The bytes belong to the linker context and live until it is released or links again.
uint32_t substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const uint8_t** bytes, size_t* size);
uint32_t substanceLinkerHandleRelease(SubstanceLinkerHandle* handle);
uint32_t substanceLinkerContextRelease(SubstanceLinkerContext* context);

// ---- engine
typedef void* (*SubstanceMallocCallback)(size_t size, size_t alignment);
// Called from substanceHandleStart for every rendered output; the receiver owns the pixels
// (allocated through the context's malloc callback).
typedef void (*SubstanceOutputCallback)(SubstanceHandle* handle, uint32_t outputUID, const SubstanceKitImage& image, void* userData);

uint32_t substanceContextInit(SubstanceContext** context, SubstanceMallocCallback malloc, SubstanceOutputCallback output);
uint32_t substanceContextRelease(SubstanceContext* context);
uint32_t substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const uint8_t* bytes, size_t size, void* userData);
uint32_t substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDescriptor* descriptor);
// Hints (flag 0x800) carry no value and change nothing here.
uint32_t substanceHandlePushSetInput(SubstanceHandle* handle, uint32_t flags, uint32_t index, uint32_t type, const void* value, void* reserved);
uint32_t substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count, uint32_t reserved);
// Renders every output pushed since the last end of batch.
uint32_t substanceHandleStart(SubstanceHandle* handle, uint32_t flags);
uint32_t substanceHandleEndBatch(SubstanceHandle* handle);
uint32_t substanceHandleSetHardwareResources(SubstanceHandle* handle, const uint8_t record[kSubstanceHardwareRecordSize]);
uint32_t substanceHandleApplyHardwareResources(SubstanceHandle* handle);
uint32_t substanceHandleRelease(SubstanceHandle* handle);

// For tests: the hardware record last applied, the number of starts and of outputs rendered.
const uint8_t* substanceHandleAppliedHardwareResources(const SubstanceHandle* handle);
uint32_t substanceHandleStartCount(const SubstanceHandle* handle);
uint32_t substanceHandleRenderedCount(const SubstanceHandle* handle);
// For tests: assemblies pushed and links made by every linker of the process so far.
uint32_t substanceLinkerPushCount();
uint32_t substanceLinkerLinkCount();
