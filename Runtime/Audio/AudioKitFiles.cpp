/*
 * Lets the kit open, read, seek and close sound files through the engine's FileAccessor. The
 * handle given to the kit is the accessor itself, so each successful open needs one close to free
 * it. The root folder is looked up at every open, so changing it affects later opens only.
 */
#include "Runtime/Audio/AudioKitFiles.h"

#include <algorithm>
#include <new>

#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Core/Memory/Memory.h"

namespace
{
std::string s_Root;

// With root "/data", "a.wav" becomes "/data/a.wav". Absolute names, and every name while the root
// is empty, are used as they stand.
std::string Resolve(const char* name)
{
    const std::string path(name);
    if (path.empty() || path[0] == '/' || s_Root.empty())
        return path;
    return s_Root + "/" + path;
}

// Each open file is an accessor of the engine's file system (archives mounted in it open like any
// other file), in audio memory.
int OpenAudioFile(const char* name, unsigned* size, void** handle, void*)
{
    if (!name || !size || !handle)
        return audiokit::kErrInvalidParam;
    // A name climbing out of the data folder is not one of ours.
    const std::string path(name);
    // Two dots are refused anywhere in the name, so "a..b.wav" is not found either.
    if (path.empty() || path.find("..") != std::string::npos)
        return audiokit::kErrFileNotFound;
    void* memory = AllocateMemory(sizeof(FileAccessor), 16, kMemAudio, kAllocateOptionMayFail, "audio file", __LINE__);
    if (!memory)
        return audiokit::kErrMemory;
    FileAccessor* file = new (memory) FileAccessor();
    if (!file->OpenPath(Resolve(name).c_str(), kFileOpenRead))
    {
        ORVAN_DELETE(file, kMemAudio);
        return audiokit::kErrFileNotFound;
    }
    const uint64_t length = file->GetFileLength();
    // The kit takes the length as 32 bits; a larger one would be cut to a wrong size by the cast.
    if (length > 0xffffffffu)
    {
        file->Close();
        ORVAN_DELETE(file, kMemAudio);
        return audiokit::kErrFileBad;
    }
    *size = static_cast<unsigned>(length);
    *handle = file;
    return audiokit::kOk;
}

int CloseAudioFile(void* handle, void*)
{
    if (!handle)
        return audiokit::kErrFileBad;
    FileAccessor* file = static_cast<FileAccessor*>(handle);
    // The accessor is freed even when closing fails, so the handle is dead after either result.
    const bool closed = file->Close();
    ORVAN_DELETE(file, kMemAudio);
    return closed ? audiokit::kOk : audiokit::kErrFileBad;
}

// A missing handle is the kit's own fault, not the file's.
int ReadAudioFile(void* handle, void* buffer, unsigned size, unsigned* read, void*)
{
    if (!handle || !read)
        return audiokit::kErrInternal;
    *read = 0;
    uint64_t got = 0;
    if (!static_cast<FileAccessor*>(handle)->Read(size, buffer, &got))
        return audiokit::kErrFileBad;
    *read = static_cast<unsigned>(std::min<uint64_t>(got, size));
    // A short read still delivers its bytes: asking for 4096 with 1000 left gives a count of 1000
    // and the end-of-file result.
    return *read < size ? audiokit::kErrFileEOF : audiokit::kOk;
}

int SeekAudioFile(void* handle, unsigned position, void*)
{
    if (!handle)
        return audiokit::kErrInternal;
    return static_cast<FileAccessor*>(handle)->Seek(int64_t(position), kFileOriginBegin) ? audiokit::kOk : audiokit::kErrFileBad;
}
} // namespace

void SetAudioFileRoot(const std::string& folder)
{
    s_Root = folder;
}

const std::string& GetAudioFileRoot()
{
    return s_Root;
}

audiokit::FileSystem GetAudioKitFileSystem()
{
    audiokit::FileSystem files;
    files.open = &OpenAudioFile;
    files.close = &CloseAudioFile;
    files.read = &ReadAudioFile;
    files.seek = &SeekAudioFile;
    return files;
}
