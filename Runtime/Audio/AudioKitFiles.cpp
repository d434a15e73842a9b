#include "Runtime/Audio/AudioKitFiles.h"

#include <cstdio>

namespace
{
std::string s_Root;

std::string Resolve(const char* name)
{
    const std::string path(name);
    if (path.empty() || path[0] == '/' || s_Root.empty())
        return path;
    return s_Root + "/" + path;
}

int OpenAudioFile(const char* name, unsigned* size, void** handle, void*)
{
    if (!name || !size || !handle)
        return audiokit::kErrInvalidParam;
    // A name climbing out of the data folder is not one of ours.
    const std::string path(name);
    if (path.find("..") != std::string::npos)
        return audiokit::kErrFileNotFound;
    std::FILE* f = std::fopen(Resolve(name).c_str(), "rb");
    if (!f)
        return audiokit::kErrFileNotFound;
    if (std::fseek(f, 0, SEEK_END) != 0)
    {
        std::fclose(f);
        return audiokit::kErrFileBad;
    }
    const long end = std::ftell(f);
    if (end < 0 || static_cast<unsigned long>(end) > 0xffffffffu)
    {
        std::fclose(f);
        return audiokit::kErrFileBad;
    }
    std::fseek(f, 0, SEEK_SET);
    *size = static_cast<unsigned>(end);
    *handle = f;
    return audiokit::kOk;
}

int CloseAudioFile(void* handle, void*)
{
    if (!handle)
        return audiokit::kErrFileBad;
    return std::fclose(static_cast<std::FILE*>(handle)) == 0 ? audiokit::kOk : audiokit::kErrFileBad;
}

// A missing handle is the kit's own fault, not the file's.
int ReadAudioFile(void* handle, void* buffer, unsigned size, unsigned* read, void*)
{
    if (!handle || !read)
        return audiokit::kErrInternal;
    std::FILE* f = static_cast<std::FILE*>(handle);
    *read = static_cast<unsigned>(std::fread(buffer, 1, size, f));
    if (*read < size && std::ferror(f))
        return audiokit::kErrFileBad;
    return *read < size ? audiokit::kErrFileEOF : audiokit::kOk;
}

int SeekAudioFile(void* handle, unsigned position, void*)
{
    if (!handle)
        return audiokit::kErrInternal;
    return std::fseek(static_cast<std::FILE*>(handle), long(position), SEEK_SET) == 0 ? audiokit::kOk : audiokit::kErrFileBad;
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
