#pragma once
// The audio kit: a small mixer of our own with its decoders and outputs, shaped
// by what the engine's audio module calls. A pull graph in float32: channel
// groups hold child groups, voices and effect units; every `update` (or, with a
// manual clock, every `mixTo`) pulls the blocks that are due through the master
// group into the output. Results are codes (0 is success); `ErrorString` gives
// their texts. No library of the decoders appears here.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace audiokit
{
enum Result : int
{
    kOk = 0,
    kErrChannelAlloc = 10,
    kErrFileBad = 19,
    kErrFileCouldNotSeek = 20,
    kErrFileEOF = 22,
    kErrFileNotFound = 23,
    kErrInternal = 33,
    kErrFormat = 25,
    kErrInvalidHandle = 36,
    kErrInvalidParam = 37,
    kErrMemory = 43,
    kErrNotReady = 54,
    kErrOutputInit = 60,
    kErrUnsupported = 80,
};

// The text of a result; "Unknown error." above 95.
const char* ResultString(int result);

enum OutputType : int
{
    kOutputAutoDetect = 0,
    kOutputNoSound = 2,
    kOutputWavWriter = 3,   // the mix into a float WAV file (setOutputFile)
    kOutputDevice = 4,      // the SDL audio device
};

// Mode bits of createSound.
enum : uint32_t
{
    kLoopOff = 0x1,
    kLoopNormal = 0x2,
    k2D = 0x8,
    k3D = 0x10,
    kSoftware = 0x40,
    kCreateStream = 0x80,
    kCreateSample = 0x100,
    kCreateCompressedSample = 0x200,
    kOpenMemory = 0x800,
    kOpenUser = 0x400,    // with kCreateStream: samples its owner writes as the kit asks for them
    kOpenRaw = 0x1000,
    kNonBlocking = 0x10000,
};

enum SoundFormat : int
{
    kFormatNone = 0,
    kFormatPCM8 = 1,
    kFormatPCM16 = 2,
    kFormatPCM24 = 3,
    kFormatPCM32 = 4,
    kFormatPCMFloat = 5,
};

enum SoundType : int
{
    kSoundTypeUnknown = 0,
    kSoundTypeBank = 6,   // our sound bank (docs/audio.md)
    kSoundTypeMPEG = 13,
    kSoundTypeOggVorbis = 14,
    kSoundTypeRaw = 16,
    kSoundTypeWav = 20,
};

// Memory of the kit's own: its objects, sample data and stream buffers. Its type's low
// 16 bits say what the block holds; higher bits are flags of the kit.
enum MemoryType : unsigned
{
    kMemoryStreamFile = 1,     // bytes read ahead for a stream
    kMemoryStreamDecode = 2,   // a stream's decoded samples
    kMemoryNormal = 3,         // systems, groups, channels, sounds
    kMemorySampleData = 4,     // a sample's decoded samples
    kMemoryDSPBuffer = 5,      // the mix's blocks
    kMemoryExtraDSP = 8,       // units made by createDSP
    kMemoryMixThread = 0x10000,
};
typedef void* (*MemoryAllocCallback)(unsigned size, unsigned type, const char* source);
typedef void* (*MemoryReallocCallback)(void* pointer, unsigned size, unsigned type, const char* source);
typedef void (*MemoryFreeCallback)(void* pointer, unsigned type, const char* source);
// Before any kit block exists (else 37; the callbacks installed already are accepted again). No pool of the kit's own: `pool` must be null and
// `length` 0. All three callbacks, or none (the C library's heap again). A null answer
// from alloc fails the call that needed the memory with 43.
int Memory_Initialize(void* pool, int length, MemoryAllocCallback alloc, MemoryReallocCallback realloc, MemoryFreeCallback free);
void* MemoryAlloc(size_t size, unsigned type, const char* source);   // null when refused
void* MemoryRealloc(void* pointer, size_t size, unsigned type, const char* source);   // null: the block stays
void MemoryFree(void* pointer, unsigned type, const char* source);
// Kit blocks not yet freed.
int64_t MemoryBlocksLive();

// A standard allocator over the kit's memory, carrying the type its blocks are given.
template <class T>
struct KitAllocator
{
    typedef T value_type;
    typedef std::true_type propagate_on_container_move_assignment;
    typedef std::true_type propagate_on_container_copy_assignment;
    typedef std::true_type propagate_on_container_swap;
    unsigned type = kMemoryNormal;
    KitAllocator() = default;
    explicit KitAllocator(unsigned t) : type(t) {}
    template <class U>
    KitAllocator(const KitAllocator<U>& other) : type(other.type) {}
    T* allocate(size_t n)
    {
        void* p = n > size_t(UINT32_MAX) / sizeof(T) ? nullptr : MemoryAlloc(n * sizeof(T), type, "container");
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { MemoryFree(p, type, "container"); }
    template <class U>
    bool operator==(const KitAllocator<U>& other) const { return type == other.type; }
    template <class U>
    bool operator!=(const KitAllocator<U>& other) const { return type != other.type; }
};
using SampleStore = std::vector<float, KitAllocator<float>>;
using ByteStore = std::vector<uint8_t, KitAllocator<uint8_t>>;
using MixBuffer = std::vector<float, KitAllocator<float>>;

// Objects of the kit come from its memory; a refused block throws std::bad_alloc, which
// the kit's calls answer with 43.
#define AUDIOKIT_MEMORY_OBJECT(type)                                                                          \
    static void* operator new(size_t size)                                                                    \
    {                                                                                                         \
        void* p = ::audiokit::MemoryAlloc(size, type, "object");                                              \
        if (!p)                                                                                               \
            throw std::bad_alloc();                                                                           \
        return p;                                                                                             \
    }                                                                                                         \
    static void operator delete(void* p) { ::audiokit::MemoryFree(p, type, "object"); }

struct Vector
{
    float x = 0, y = 0, z = 0;
};

// File access the kit uses for every file it opens (absent: the C library's).
struct FileSystem
{
    int (*open)(const char* name, unsigned* size, void** handle, void* user) = nullptr;
    int (*close)(void* handle, void* user) = nullptr;
    int (*read)(void* handle, void* buffer, unsigned size, unsigned* read, void* user) = nullptr;
    int (*seek)(void* handle, unsigned position, void* user) = nullptr;
    void* user = nullptr;
};

struct CreateSoundInfo
{
    uint64_t fileOffset = 0;   // a region of the file: where it starts
    uint64_t length = 0;       // and its bytes (0: to the end); with kOpenMemory the data's size
    int suggestedType = kSoundTypeUnknown;
    // Raw PCM (kOpenRaw): its layout.
    int format = kFormatNone;
    int channels = 0;
    int frequency = 0;
    int subsound = -1;   // a bank's sub-sound to open; -1: the first
    // kOpenUser: format kFormatPCMFloat, channels and frequency, and `length` in frames (0: endless).
    // With kCreateStream: the sound reads through these callbacks as the bytes arrive
    // (a download); the name is handed to their open as it is. Their "not ready" (54)
    // means "later": the stream opens and grows from one update to the next.
    const FileSystem* userFiles = nullptr;
};

class System;
class Channel;
class ChannelGroup;
class Sound;
class DSP;

// (unit, input, output, frames, input channels, output channels): write frames × output
// channels floats. Runs on the mixing thread.
typedef int (*DSPReadCallback)(DSP* dsp, const float* in, float* out, unsigned frames, int inChannels, int outChannels);
typedef void (*DSPReleaseCallback)(DSP* dsp);
// (unit, block, frames, channels, whether every sample is +0.0): what read would write, written over
// the block itself; true when every sample was left as it was. A unit that offers it needs no block
// of its own, and a silent block it leaves silent lets its group add nothing.
typedef bool (*DSPInPlaceCallback)(DSP* dsp, float* block, unsigned frames, int channels, bool silent);

struct DSPDescription
{
    std::string name;
    DSPReadCallback read = nullptr;
    DSPReleaseCallback release = nullptr;
    void* userData = nullptr;
    DSPInPlaceCallback inPlace = nullptr;   // optional, beside read
};

enum ChannelCallbackType : int
{
    kChannelCallbackEnd = 0,
    kChannelCallbackVirtualVoice = 1,
};
typedef void (*ChannelCallback)(Channel* channel, int type, int value);

enum SystemCallbackType : int
{
    kSystemCallbackDeviceListChanged = 0,   // the output devices came or went
    kSystemCallbackCommand = 7,
};
// Called from `update` on the thread that runs it; the result is the kit's code.
typedef int (*SystemCallback)(System* system, int type, void* commandData1, void* commandData2, void* user);

// The devices of the outputs that have none of their own (nothing, the mix file): one
// "Orvan software output" until set. Setting them is a device-list change that every
// running system notices at its next update; a refusing device does not become the
// driver of a running output (60). Process-wide: a scenario step of the shell sets them.
struct StandInDevice
{
    std::string name;
    bool refuses = false;
};
void SetStandInOutputDevices(const std::vector<StandInDevice>& devices);
void ResetStandInOutputDevices();
// The attenuation of a 3D voice at a distance (absent: inverse distance from the minimum).
typedef float (*RolloffCallback)(Channel* channel, float distance);

class DSP
{
public:
    AUDIOKIT_MEMORY_OBJECT(kMemoryExtraDSP)
    int setBypass(bool bypass);
    int getBypass(bool* bypass) const;
    int setUserData(void* data);
    int getUserData(void** data) const;
    const std::string& getName() const { return m_Name; }
    int release();

private:
    friend class System;
    friend class ChannelGroup;
    friend class Channel;
    friend struct Mixer;
    System* m_System = nullptr;
    std::string m_Name;
    DSPReadCallback m_Read = nullptr;
    DSPInPlaceCallback m_InPlace = nullptr;
    DSPReleaseCallback m_Release = nullptr;
    void* m_UserData = nullptr;
    bool m_Bypass = false;
    void* m_Owner = nullptr;   // the group or channel it is attached to
};

struct StreamState;

class Sound
{
public:
    AUDIOKIT_MEMORY_OBJECT(kMemoryNormal)
    Sound();
    ~Sound();
    int getLength(unsigned* frames) const;
    int getFormat(int* channels, int* frequency) const;
    int getNumSubSounds(int* count) const;
    // 0 ready, 1 opening in the background (kNonBlocking: finished by the next update), 2 error.
    int getOpenState() const { return m_OpenState; }
    int setLoopPoints(unsigned start, unsigned end);
    int setMode(uint32_t mode);
    uint32_t getMode() const { return m_Mode; }
    int setUserData(void* data);
    int getUserData(void** data) const;
    const SampleStore& samples() const { return m_Samples; }
    // A stream through user callbacks: false while bytes are still to come. A voice that
    // reaches the end of what arrived waits there, silent, until more is decoded.
    bool streamComplete() const { return !m_Streaming; }
    // Such a stream may be released while it still opens: nothing reads it in the background.
    bool isUserStream() const { return m_Stream != nullptr; }
    // A stream holds a window of its frames: samples()[0] is this frame. A long one drops what
    // every voice has passed and decodes a bounded time ahead of the slowest; a voice needing
    // frames before the window (a loop, a seek back) waits while the stream starts over.
    uint64_t windowStart() const { return m_WindowStart; }
    // A stream its owner writes (kOpenUser): the frames it wants now, a bounded time ahead of its
    // slowest voice, and the frame it starts over from when a voice went before its window (then
    // written from there on; -1: none). Main thread, outside the kit's calls.
    int streamWants(unsigned* frames, int64_t* restartFrom);
    // Appends interleaved frames (a non-finite value is silence); the stream ends at its length.
    int writeStream(const float* samples, unsigned frames);
    int release();

private:
    friend class System;
    friend class Channel;
    friend struct Mixer;
    System* m_System = nullptr;
    SampleStore m_Samples{KitAllocator<float>(kMemorySampleData)};   // interleaved
    int m_Channels = 0;
    int m_Frequency = 0;
    uint64_t m_Frames = 0;
    uint64_t m_LoopStart = 0;
    uint64_t m_LoopEnd = 0;
    uint32_t m_Mode = 0;
    int m_OpenState = 0;
    int m_SubSounds = 0;
    // A background opening: the bytes read and how they are to be decoded.
    ByteStore m_PendingBytes{KitAllocator<uint8_t>(kMemoryStreamFile)};
    CreateSoundInfo m_PendingInfo;
    void* m_UserData = nullptr;
    bool m_Streaming = false;
    std::unique_ptr<StreamState> m_Stream;
    void TrimStreamWindow();
    uint64_t m_WindowStart = 0;
    bool m_RewindWanted = false;
    double m_SlowestVoice = -1;   // the update's earliest voice position (-1: none plays it)
};

class Channel
{
public:
    AUDIOKIT_MEMORY_OBJECT(kMemoryNormal)
    int setPaused(bool paused);
    int getPaused(bool* paused) const;
    int setVolume(float volume);
    int getVolume(float* volume) const;
    int setPitch(float pitch);
    int setFrequency(float frequency);
    int getFrequency(float* frequency) const;
    int setPan(float pan);
    int setMute(bool mute);
    int setPriority(int priority);
    int setLoop(bool loop);
    int setPosition(unsigned frame);
    int getPosition(unsigned* frame) const;
    // Start and end on the DSP clock (0: none).
    int setDelay(uint64_t startClock, uint64_t endClock);
    int setChannelGroup(ChannelGroup* group);
    int getChannelGroup(ChannelGroup** group) const;
    int set3DAttributes(const Vector& position, const Vector& velocity);
    int set3DMinMaxDistance(float minDistance, float maxDistance);
    int set3DPanLevel(float level);
    int set3DSpread(float degrees);
    int set3DDopplerLevel(float level);
    int setReverbLevel(float level);
    int addDSP(DSP* dsp);
    int setCallback(ChannelCallback callback);
    int setUserData(void* data);
    int getUserData(void** data) const;
    int isPlaying(bool* playing) const;
    int isVirtual(bool* isVirtual) const;
    int stop();
    Sound* getSound() const { return m_Sound; }
    // Gains last mixed, left and right (tests, the virtual-voice choice).
    float audibility() const { return m_Audibility; }

private:
    friend class System;
    friend class ChannelGroup;
    friend class DSP;
    friend class Sound;
    friend struct Mixer;
    System* m_System = nullptr;
    Sound* m_Sound = nullptr;
    DSP* m_SourceDSP = nullptr;   // playDSP: the unit is the voice
    ChannelGroup* m_Group = nullptr;
    std::vector<DSP*> m_DSPs;
    double m_Position = 0;
    float m_Volume = 1, m_Pitch = 1, m_Frequency = 0, m_Pan = 0;
    bool m_Paused = false, m_Mute = false, m_Loop = false, m_Playing = true, m_Virtual = false;
    int m_Priority = 128;
    uint64_t m_StartClock = 0, m_EndClock = 0;
    bool m_Is3D = false;
    Vector m_Position3D, m_Velocity3D;
    float m_MinDistance = 1, m_MaxDistance = 10000, m_PanLevel = 1, m_Spread = 0, m_Doppler = 1, m_Reverb = 1;
    float m_Audibility = 0;
    // The channel's place among the playing ones before the voices are ranked: equal
    // ranks keep their age without a sort that needs a buffer of its own.
    size_t m_MixOrder = 0;
    ChannelCallback m_Callback = nullptr;
    void* m_UserData = nullptr;
};

class ChannelGroup
{
public:
    AUDIOKIT_MEMORY_OBJECT(kMemoryNormal)
    int addGroup(ChannelGroup* child);
    int getParentGroup(ChannelGroup** parent) const;
    int getNumGroups(int* count) const;
    int getGroup(int index, ChannelGroup** group) const;
    int getNumChannels(int* count) const;
    int getChannel(int index, Channel** channel) const;
    int setVolume(float volume);
    int getVolume(float* volume) const;
    // A second factor, multiplied with the volume (the mixers' faders).
    int setVolume2(float volume);
    int setPitch(float pitch);
    int setMute(bool mute);
    // An inactive group mixes nothing of its tree (a suspended mixer).
    int setActive(bool active);
    int getActive(bool* active) const;
    // At the head (index 0: the unit nearest the output) or at an index.
    int addDSP(DSP* dsp, int index = 0);
    int removeDSP(DSP* dsp);
    int getNumDSPs(int* count) const;
    int getDSP(int index, DSP** dsp) const;
    const std::string& getName() const { return m_Name; }
    int release();

private:
    friend class System;
    friend class Channel;
    friend class DSP;
    friend struct Mixer;
    System* m_System = nullptr;
    std::string m_Name;
    ChannelGroup* m_Parent = nullptr;
    std::vector<ChannelGroup*> m_Groups;
    std::vector<Channel*> m_Channels;
    std::vector<DSP*> m_DSPs;   // [0] is the head
    float m_Volume = 1, m_Volume2 = 1, m_Pitch = 1;
    bool m_Mute = false;
    bool m_Active = true;
};

struct SystemCounters
{
    uint64_t fileOpens = 0;
    uint64_t callbackFileOpens = 0;
    uint64_t blocksMixed = 0;
};

class System
{
public:
    AUDIOKIT_MEMORY_OBJECT(kMemoryNormal)
    static int Create(System** system);
    int release();

    int setOutput(int type);
    int getOutput(int* type) const;
    // kOutputWavWriter. With `append`, a file this kit wrote before in the same format
    // goes on where it ended (a restart of the output); anything else starts afresh.
    int setOutputFile(const std::string& path, bool append = false);
    int getNumDrivers(int* count) const;
    int getDriverInfo(int index, std::string* name, uint8_t guid[16]) const;
    int setDriver(int index);
    int getDriver(int* index) const;
    // Device-list changes and the kit's commands (absent: nobody is told).
    int setCallback(SystemCallback callback, void* user = nullptr);
    int setSoftwareFormat(int sampleRate, int outputChannels);
    int getSoftwareFormat(int* sampleRate, int* outputChannels) const;
    int setDSPBufferSize(unsigned length, int count);
    int getDSPBufferSize(unsigned* length, int* count) const;
    int setSoftwareChannels(int count);   // real voices
    // A stream of a format decoded only once all of it is there (neither WAV nor MPEG) gathers
    // its bytes; past this many (announced or arrived) it fails instead of growing without end.
    static constexpr size_t kDefaultWholeStreamLimit = size_t(64) << 20;
    int setWholeStreamLimit(size_t bytes);
    int setFileSystem(const FileSystem& files);
    int set3DRolloffCallback(RolloffCallback callback);
    int set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    int set3DListenerAttributes(int listener, const Vector& position, const Vector& velocity, const Vector& forward, const Vector& up);
    // The clock is driven by mixTo, never by the wall clock (headless, tests).
    int setManualClock(bool manual);
    int init(int virtualVoices);
    // After init: the DSP clock goes on from `clock` (a restart that keeps the timeline).
    int setDSPClock(uint64_t clock);
    int close();
    bool isInitialized() const { return m_Initialized; }

    int getMasterChannelGroup(ChannelGroup** group);
    int createChannelGroup(const std::string& name, ChannelGroup** group);
    int createSound(const char* nameOrData, uint32_t mode, const CreateSoundInfo* info, Sound** sound);
    int createDSP(const DSPDescription& description, DSP** dsp);
    int playSound(Sound* sound, ChannelGroup* group, bool paused, Channel** channel);
    int playDSP(DSP* dsp, ChannelGroup* group, bool paused, Channel** channel);
    int getDSPClock(uint32_t* hi, uint32_t* lo) const;
    uint64_t dspClock() const { return m_Clock; }

    // Real-time outputs mix what the wall clock made due; a manual clock mixes nothing here.
    int update();
    // Manual clock: mixes until the DSP clock reaches the frame.
    int mixTo(uint64_t frame);
    // The frames mixed since init (interleaved, output channels wide), when recording.
    void setRecording(bool record) { m_Recording = record; }
    const std::vector<float>& recorded() const { return m_Recorded; }
    const SystemCounters& counters() const { return m_Counters; }
    // Test face: the next playSound calls answer these results in turn (0 plays);
    // while stalled, background openings never finish.
    void scriptPlaySoundResults(std::vector<int> results) { m_ScriptedPlays = std::deque<int>(results.begin(), results.end()); }
    void setOpeningStalled(bool stalled) { m_OpeningStalled = stalled; }
    uint64_t playSoundCalls() const { return m_PlaySoundCalls; }
    // Test face: the names of the channel setters called, in order, while recording calls.
    void setCallRecording(bool record) { m_RecordingCalls = record; m_ChannelCalls.clear(); }
    const std::vector<std::string>& channelCalls() const { return m_ChannelCalls; }
    void noteChannelCall(const char* name)
    {
        if (m_RecordingCalls)
            m_ChannelCalls.emplace_back(name);
    }
    int getChannelsPlaying(int* channels, int* real) const;

    ~System();
    struct OutputState;

private:
    friend class Channel;
    friend class ChannelGroup;
    friend class DSP;
    friend class Sound;
    friend struct Mixer;
    System();
    void Mix(unsigned frames);
    void MixBlock(unsigned frames);
    void DetachChannel(Channel* channel);
    void DestroyChannel(Channel* channel);
    // Detaches a playing channel and tells its owner through the end callback.
    void EndChannel(Channel* channel);
    void FinishOpenings();
    int CreateSoundUnguarded(const char* nameOrData, uint32_t mode, const CreateSoundInfo* info, Sound** sound);
    int OpenUserStream(const char* name, uint32_t mode, const CreateSoundInfo& info, Sound** sound);
    int OpenWrittenStream(uint32_t mode, const CreateSoundInfo& info, Sound** sound);
    void PumpStreams();
    void ChooseRealVoices();
    int ReadFile(const char* name, uint64_t offset, uint64_t length, ByteStore& bytes);
    // A sound of a bank: the table, then that entry's bytes alone, through one opening (the game's bank
    // holds every sound, and reading it whole for each was most of the memory a start touched). False
    // where the region is no bank or anything in it is off: the whole read then answers as before.
    bool ReadBankSound(const char* name, const CreateSoundInfo& ci, ByteStore& bytes, int& codec, int& subsounds);
    void FinishOutput();
    // Tells the callback once when the output's device list differs from the one last seen.
    void WatchDevices();
    std::string DeviceListNow() const;

    bool m_Initialized = false;
    bool m_Manual = false;
    bool m_Recording = false;
    int m_Output = kOutputAutoDetect;
    std::string m_OutputFile;
    bool m_AppendOutput = false;
    int m_Rate = 48000, m_OutChannels = 2;
    unsigned m_BlockLength = 1024;
    int m_BlockCount = 4;
    int m_RealVoices = 32, m_VirtualVoices = 512;
    uint64_t m_Clock = 0;
    double m_WallStart = -1;
    FileSystem m_Files;
    SystemCallback m_Callback = nullptr;
    void* m_CallbackUser = nullptr;
    int m_Driver = 0;
    std::string m_DevicesSeen;
    double m_DevicesCheckedAt = -1;
    RolloffCallback m_Rolloff = nullptr;
    float m_DopplerScale = 1, m_DistanceFactor = 1, m_RolloffScale = 1;
    Vector m_ListenerPos, m_ListenerVel, m_ListenerForward{0, 0, 1}, m_ListenerUp{0, 1, 0};
    ChannelGroup* m_Master = nullptr;
    std::vector<std::unique_ptr<ChannelGroup>> m_GroupStore;
    std::vector<std::unique_ptr<Channel>> m_ChannelStore;
    std::vector<std::unique_ptr<Sound>> m_SoundStore;
    size_t m_WholeStreamLimit = kDefaultWholeStreamLimit;
    std::vector<std::unique_ptr<DSP>> m_DSPStore;
    std::vector<float> m_Recorded;
    // The mix's scratch, kept from block to block: a steady mix allocates nothing.
    std::deque<MixBuffer> m_MixScratch;
    size_t m_MixDepth = 0;
    MixBuffer m_MixOut{KitAllocator<float>(kMemoryDSPBuffer)};
    std::vector<Channel*> m_MixEnded, m_MixPlaying;
    SystemCounters m_Counters;
    std::unique_ptr<OutputState> m_OutputState;
    std::deque<int> m_ScriptedPlays;
    bool m_OpeningStalled = false;
    uint64_t m_PlaySoundCalls = 0;
    bool m_RecordingCalls = false;
    std::vector<std::string> m_ChannelCalls;
};

// Decoders, exposed for the tests and the fuzz targets: bytes → interleaved floats.
int DecodeWav(const uint8_t* data, size_t size, std::vector<float>& samples, int& channels, int& frequency);
int DecodeVorbis(const uint8_t* data, size_t size, std::vector<float>& samples, int& channels, int& frequency);
int DecodeMPEG(const uint8_t* data, size_t size, std::vector<float>& samples, int& channels, int& frequency);
// The bank: a table of sub-sounds, each a complete WAV or Ogg stream (docs/audio.md).
struct BankEntry
{
    std::string name;
    int codec = 0;   // kSoundTypeWav or kSoundTypeOggVorbis
    uint64_t offset = 0, size = 0;
};
int ReadBankTable(const uint8_t* data, size_t size, std::vector<BankEntry>& entries);
std::vector<uint8_t> WriteBank(const std::vector<std::pair<std::string, std::pair<int, std::vector<uint8_t>>>>& sounds);
std::vector<uint8_t> EncodeWavFloat(const std::vector<float>& samples, int channels, int frequency);
std::vector<uint8_t> EncodeWav16(const std::vector<float>& samples, int channels, int frequency);
// An Ogg Vorbis stream of interleaved samples (1 or 2 channels) at a VBR quality of -0.1 to 1.
int EncodeVorbis(const std::vector<float>& samples, int channels, int frequency, float quality, std::vector<uint8_t>& out);
// The constant-power pan law: gains of the left and right side for pan -1..1.
void PanGains(float pan, float& left, float& right);
} // namespace audiokit
