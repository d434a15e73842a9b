// orvan-archive: packs folders into archives, lists and extracts them.
//
//   orvan-archive create [--lz4|--none] [--chunk BYTES] [--temp] OUT.orvan3d INPUT...
//   orvan-archive list ARCHIVE
//   orvan-archive extract ARCHIVE OUTDIR [NODE...]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Runtime/Core/Files/ArchiveStorageCreator.h"
#include "Runtime/Core/Files/ArchiveStorageReader.h"
#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/Core/Memory/Memory.h"

namespace
{
// Asked for (--help): on standard output, and success; a wrong command line: on
// standard error, status 2.
int Usage(bool asked = false)
{
    std::fprintf(asked ? stdout : stderr,
                 "usage: orvan-archive create [--lz4|--none] [--chunk BYTES] [--temp] OUT INPUT...\n"
                 "       orvan-archive list ARCHIVE\n"
                 "       orvan-archive extract ARCHIVE OUTDIR [NODE...]\n");
    return asked ? 0 : 2;
}

// One file to pack. Create opens `path` for the bytes and stores them under `node`, so the two may
// differ: for the argument "data", the file "data/a/b.txt" becomes the node "a/b.txt".
struct Input
{
    std::string path;  // on disk
    std::string node;  // inside the archive
};

// stat follows symbolic links, so a link to a folder counts as a folder. A path that cannot be
// examined gives false, the same answer as for a plain file, so callers that care must test for
// existence themselves.
bool IsDirectoryPath(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder contributes its files under their paths relative to it; a file its own name.
bool CollectInputs(const std::string& arg, std::vector<Input>& inputs)
{
    std::string root = arg;
    // Node names are found below by skipping root.size() + 1 characters, so extra slashes at the
    // end would shift them. "data//" becomes "data", and a lone "/" is kept rather than cut to an
    // empty path.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (!IsDirectoryPath(root))
    {
        FileEntry e(root.c_str());
        if (!e.Exists())
        {
            std::fprintf(stderr, "orvan-archive: no such file: %s\n", root.c_str());
            return false;
        }
        inputs.push_back({root, e.GetFileName()});
        return true;
    }
    FileEntryInfoList list;
    if (!EnumerateDirectory(root.c_str(), list, true, kFileFilterSkipIgnoredNames | kFileFilterSkipTmpFiles))
        return false;
    std::vector<Input> found;
    for (const FileEntryInfo& info : list)
        if (!info.isDirectory)
            found.push_back({info.path, std::string(info.path + root.size() + 1)});
    // Sorting by node name makes the archive's order independent of the order in which the folder
    // is enumerated. Only this argument's files are sorted; the arguments themselves keep their
    // command line order.
    std::sort(found.begin(), found.end(), [](const Input& a, const Input& b) { return a.node < b.node; });
    inputs.insert(inputs.end(), found.begin(), found.end());
    return true;
}

// Packed files carry no mark of their own; a node is taken as a serialized file by
// the rule readers apply where the format stores no flags: no extension, or the
// extension "assets" or "sharedAssets".
uint32_t NodeFlagsFor(const std::string& node)
{
    const size_t slash = node.rfind('/');
    const size_t dot = node.rfind('.');
    // A dot before the last slash belongs to a folder name. In "v1.2/level0" the dot is at 2 and
    // the slash at 4, so the file has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return kArchiveNodeSerializedFile;
    const std::string extension = node.substr(dot + 1);
    // The comparison is case-sensitive, so "a.Assets" gets no flag, while a name ending in a dot
    // has an empty extension and does.
    return extension.empty() || extension == "assets" || extension == "sharedAssets" ? uint32_t(kArchiveNodeSerializedFile) : 0u;
}

// Returns 0 on success, 1 when a file or the archive fails, and 2 for a wrong command line. All
// inputs are gathered before the creator is opened, so a missing input ends the run before the
// output is touched.
int Create(int argc, char** argv)
{
    uint32_t type = kCompressionLZ4;
    uint32_t chunk = 131072;
    bool temporary = false;
    int i = 0;
    // Options must come first: the first argument without a leading '-' ends them, and everything
    // after it is taken as a path.
    for (; i < argc && argv[i][0] == '-'; ++i)
    {
        if (!std::strcmp(argv[i], "--lz4"))
            type = kCompressionLZ4;
        else if (!std::strcmp(argv[i], "--none"))
            type = kCompressionNone;
        else if (!std::strcmp(argv[i], "--temp"))
            temporary = true;
        else if (!std::strcmp(argv[i], "--chunk") && i + 1 < argc)
        {
            // strtol gives 0 for text without digits, which the lower bound refuses. The upper
            // bound, 64 << 20 or 67108864, keeps the value well inside uint32_t for the cast.
            long v = std::strtol(argv[++i], nullptr, 10);
            if (v <= 0 || v > (64l << 20))
                return Usage();
            chunk = uint32_t(v);
        }
        else
            return Usage();
    }
    if (argc - i < 2)
        return Usage();
    const char* out = argv[i++];
    std::vector<Input> inputs;
    for (; i < argc; ++i)
        if (!CollectInputs(argv[i], inputs))
            return 1;

    ArchiveStorageCreator creator;
    if (!creator.Open(out, temporary))
        return 1;
    // The chunk size is passed on only for LZ4; with --none a --chunk value is checked but has no
    // effect.
    bool ok = type == kCompressionNone ? creator.BeginBlock(kCompressionNone, 0) : creator.BeginBlock(type, 1, chunk);
    if (!ok)
        return 1;
    // Position in the uncompressed data, where files lie back to back: files of 100 and 50 bytes
    // get offsets 0 and 100. It must advance by exactly the bytes given to AddData, or later nodes
    // would point at the wrong data.
    uint64_t offset = 0;
    std::vector<uint8_t> buffer(1 << 20);
    for (const Input& in : inputs)
    {
        FileAccessor f;
        if (!f.OpenPath(in.path.c_str(), kFileOpenRead))
        {
            std::fprintf(stderr, "orvan-archive: cannot read %s\n", in.path.c_str());
            return 1;
        }
        // The length is taken once and exactly that many bytes are copied. If the file ends early,
        // the read returns nothing and the run fails instead of looping forever. An empty file
        // skips the loop and still gets a node of size 0.
        uint64_t size = f.GetFileLength(), done = 0;
        while (done < size)
        {
            uint64_t got = 0;
            if (!f.Read(std::min<uint64_t>(buffer.size(), size - done), buffer.data(), &got) || got == 0 ||
                !creator.AddData(buffer.data(), got))
            {
                std::fprintf(stderr, "orvan-archive: failed while adding %s\n", in.path.c_str());
                return 1;
            }
            done += got;
        }
        if (!creator.AddNode(in.node.c_str(), NodeFlagsFor(in.node), offset, size))
            return 1;
        offset += size;
    }
    if (!creator.Finish(nullptr))
        return 1;
    std::printf("%s: %zu files, %llu bytes, %zu blocks\n", out, inputs.size(), (unsigned long long)offset, creator.GetBlocks().size());
    return 0;
}

// Returns a reader that the caller must close and release, or null after printing the message.
ArchiveStorageReader* OpenReader(const char* path)
{
    ArchiveStorageReader* r = ORVAN_NEW(ArchiveStorageReader, kMemFile)();
    if (r->Initialize(path, 0) != 0)
    {
        r->Release();
        std::fprintf(stderr, "orvan-archive: cannot read archive %s\n", path);
        return nullptr;
    }
    // The directory of a single-stream archive sits at the start of its stream.
    if (!r->IsDirectoryComplete())
    {
        std::vector<uint8_t> head(65536);
        uint64_t got = 0;
        // The loop has no body because the reads matter only for their effect on the reader; the
        // bytes in `head` are thrown away. It stops once the directory is complete, or when a read
        // fails or returns nothing.
        for (uint64_t at = 0; !r->IsDirectoryComplete() && r->Read(at, head.size(), head.data(), &got) && got; at += got)
        {
        }
    }
    return r;
}

int List(const char* path)
{
    ArchiveStorageReader* r = OpenReader(path);
    if (!r)
        return 1;
    // This refers to data inside the reader, so it may be used only until Release.
    const ArchiveStorageHeader& h = r->GetHeader();
    std::printf("%s version %u (%s, %s), %zu blocks, %llu bytes uncompressed\n", h.signature.c_str(), h.version, h.versionFamily.c_str(),
                h.engineVersion.c_str(), r->GetBlocks().size(), (unsigned long long)r->GetUncompressedSize());
    for (const StorageNode& n : r->GetNodes())
        std::printf("%12llu %12llu %c%c %s\n", (unsigned long long)n.offset, (unsigned long long)n.size,
                    (n.flags & kArchiveNodeDirectory) ? 'd' : '-', (n.flags & kArchiveNodeSerializedFile) ? 's' : '-', n.path.c_str());
    r->CloseArchiveFile();
    r->Release();
    return 0;
}

// Creates each missing folder above the last component: for "out/a/b.txt" it tries "out" and then
// "out/a". The search starts at 1 so that the leading slash of an absolute path does not yield an
// empty folder name.
bool MakeParents(const std::string& path)
{
    for (size_t p = path.find('/', 1); p != std::string::npos; p = path.find('/', p + 1))
    {
        std::string dir = path.substr(0, p);
        if (!IsDirectoryPath(dir) && mkdir(dir.c_str(), 0755) != 0)
            return false;
    }
    return true;
}

// With no node names (argc is 0) everything is extracted. A node that fails sets the status to 1
// and the loop goes on, so one bad entry does not keep the others from being written.
int Extract(const char* path, const char* outDir, int argc, char** argv)
{
    ArchiveStorageReader* r = OpenReader(path);
    if (!r)
        return 1;
    int status = 0;
    std::vector<uint8_t> buffer(1 << 20);
    for (const StorageNode& n : r->GetNodes())
    {
        if (n.flags & kArchiveNodeDirectory)
            continue;
        // A name must equal the whole node path; naming a folder does not select the files below
        // it.
        if (argc > 0 && std::none_of(argv, argv + argc, [&](const char* a) { return n.path == a; }))
            continue;
        // Node paths come from the archive: keep them inside the output folder.
        if (n.path.empty() || n.path[0] == '/' || n.path == ".." || n.path.rfind("../", 0) == 0 ||
            n.path.find("/../") != std::string::npos || (n.path.size() >= 3 && n.path.compare(n.path.size() - 3, 3, "/..") == 0))
        {
            std::fprintf(stderr, "orvan-archive: skipping unsafe node path %s\n", n.path.c_str());
            status = 1;
            continue;
        }
        std::string target = std::string(outDir) + "/" + n.path;
        FileAccessor out;
        if (!MakeParents(target) || !out.OpenPath(target.c_str(), kFileOpenWrite))
        {
            std::fprintf(stderr, "orvan-archive: cannot write %s\n", target.c_str());
            status = 1;
            continue;
        }
        // Copies at most 1 MiB at a time: with full reads, 2500000 bytes take pieces of 1048576,
        // 1048576 and 402848. A short read advances only by what arrived, and an empty one ends
        // the copy as a failure.
        for (uint64_t done = 0; done < n.size;)
        {
            uint64_t got = 0, put = 0;
            if (!r->Read(n.offset + done, std::min<uint64_t>(buffer.size(), n.size - done), buffer.data(), &got) || got == 0 ||
                !out.Write(got, buffer.data(), &put))
            {
                std::fprintf(stderr, "orvan-archive: failed reading %s\n", n.path.c_str());
                status = 1;
                break;
            }
            done += got;
        }
        out.Close();
    }
    r->CloseArchiveFile();
    r->Release();
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    // Help wins wherever it stands on the command line, so "create -h x" prints the usage and
    // creates nothing.
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
            return Usage(true);
    std::string cmd = argv[1];
    int result;
    if (cmd == "create")
        result = Create(argc - 2, argv + 2);
    else if (cmd == "list" && argc == 3)
        result = List(argv[2]);
    else if (cmd == "extract" && argc >= 4)
        result = Extract(argv[2], argv[3], argc - 4, argv + 4);
    else
        result = Usage();
    // The commands store their status rather than returning it from main, so that this cleanup
    // runs after success and failure alike.
    DestroyFileSystem();
    return result;
}
