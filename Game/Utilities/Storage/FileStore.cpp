/*
 * Turns a name into a path below one of two engine folders and reads or writes the whole file
 * there, through the data cipher where the caller or the build flag asks for it. Writes that may
 * be encrypted meet in WriteBytesAt and reads in ReadBytesAt, which turn exceptions into false or
 * null. Texts, JSON objects and textures are layered over these byte calls. A texture takes two
 * files, its raw data under the name and a descriptor beside it, and loading needs both. No state
 * is kept between calls.
 */
#include "Game/Utilities/Storage/FileStore.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "Game/Base/Errors.h"
#include "Game/Utilities/Storage/DataCipher.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace fs = std::filesystem;

namespace
{
// Roots are the engine's, asked for on every call.
fs::path PersistentRoot() { return fs::path(OrvanEngine::ToUTF8(OrvanEngine::Application::get_persistentDataPath())); }
fs::path DataRoot() { return fs::path(OrvanEngine::ToUTF8(OrvanEngine::Application::get_dataPath())); }

// The platform's path combination: an absolute name replaces the root.
fs::path Under(const fs::path& root, std::string_view name) { return root / fs::path(std::string(name)); }

// The whole file, or an error text.
bool ReadWholeFile(const fs::path& path, FileStore::Bytes& out, std::string& error)
{
    std::error_code ec;
    // With an error code the check answers false instead of throwing, so a folder or an
    // unreachable path also ends as "could not find".
    if (!fs::is_regular_file(path, ec))
    {
        error = "Could not find file \"" + path.string() + "\".";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "Access to the path \"" + path.string() + "\" is denied.";
        return false;
    }
    // The size comes from seeking to the end; tellg gives -1 on failure, which must be caught
    // before the cast to size_t would make it huge.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
    {
        error = "The file \"" + path.string() + "\" could not be read.";
        return false;
    }
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<size_t>(size));
    // An empty file skips the read and succeeds with an empty buffer, so callers can tell it from
    // a missing one.
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size))
    {
        error = "The file \"" + path.string() + "\" could not be read.";
        return false;
    }
    return true;
}

bool WriteWholeFile(const fs::path& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    if (size > 0)
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffered bytes, so the stream is tested only afterwards; a disk that
    // fills up at the flush still gives false.
    out.close();
    return static_cast<bool>(out);
}

bool MakeParentFolder(const fs::path& path)
{
    // A bare file name without any folder has an empty parent and is refused.
    const fs::path parent = path.parent_path();
    if (parent.empty())
        return false;
    std::error_code ec;
    fs::create_directories(parent, ec);
    // The result of create_directories is not used, because it is also false when the folder
    // already exists; the error code and the folder check decide.
    return !ec && fs::is_directory(parent, ec);
}

// Every failure of the file system or the cipher is the answer false.
bool WriteBytesAt(const fs::path& path, const FileStore::Bytes& bytes, bool encrypt, bool overwrite)
{
    try
    {
        std::error_code ec;
        // Tested before any folder is made, so a refused write leaves the disk as it was. A folder
        // of that name counts as existing too.
        if (!overwrite && fs::exists(path, ec))
            return false;
        if (!MakeParentFolder(path))
            return false;
        if (encrypt)
        {
            // Opening the file truncates it, so a cipher error has to come first to leave the old
            // content in place. The file is longer than the input: 20 bytes are stored as 32.
            const FileStore::Bytes cipher = DataCipher::EncryptBytes(bytes);
            return WriteWholeFile(path, cipher.data(), cipher.size());
        }
        return WriteWholeFile(path, bytes.data(), bytes.size());
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// The decrypted content, or an error text.
std::optional<FileStore::Bytes> ReadBytesAt(const fs::path& path, bool decrypt, std::string& error)
{
    try
    {
        FileStore::Bytes bytes;
        if (!ReadWholeFile(path, bytes, error))
            return std::nullopt;
        // A cipher error goes to the catch below, where its message becomes the error text.
        if (decrypt)
            bytes = DataCipher::DecryptBytes(bytes);
        return bytes;
    }
    catch (const std::exception& e)
    {
        error = ErrorMessage(e);
        return std::nullopt;
    }
}

// Keeps null apart from empty: no bytes object gives null, a file of zero bytes gives an empty
// text.
NullableText AsText(std::optional<FileStore::Bytes>&& bytes)
{
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

FileStore::Bytes Utf8Bytes(std::string_view text) { return FileStore::Bytes(text.begin(), text.end()); }

[[noreturn]] void ThrowIO(const std::string& message)
{
    OrvanEngine::RaiseScriptException(nullptr, "System.IO", "IOException", message);
}
} // namespace

// The result is a full path, meant for the AtPath calls. With a root of /data, "a/b.json" gives
// /data/a/b.json, while "/tmp/b.json" stays as it is.
std::string FileStore::GetPath(std::string_view name) { return Under(PersistentRoot(), name).string(); }

bool FileStore::Exists(std::string_view name)
{
    std::error_code ec;
    return fs::is_regular_file(Under(PersistentRoot(), name), ec);
}

bool FileStore::ExistsAtPath(std::string_view path)
{
    std::error_code ec;
    return fs::is_regular_file(fs::path(std::string(path)), ec);
}

bool FileStore::ExistsInDataPath(std::string_view name)
{
    std::error_code ec;
    return fs::is_regular_file(Under(DataRoot(), name), ec);
}

bool FileStore::WriteBytes(const Bytes& bytes, std::string_view name, bool encrypt, bool overwrite)
{
    return WriteBytesAt(Under(PersistentRoot(), name), bytes, encrypt, overwrite);
}

bool FileStore::WriteText(std::string_view text, std::string_view name, bool encrypt, bool overwrite)
{
    return WriteBytes(Utf8Bytes(text), name, encrypt, overwrite);
}

bool FileStore::WriteTextToDataPath(std::string_view text, std::string_view name, bool encrypt, bool overwrite)
{
    return WriteBytesAt(Under(DataRoot(), name), Utf8Bytes(text), encrypt, overwrite);
}

bool FileStore::WritePlainText(std::string_view text, std::string_view name)
{
    // ReadText decrypts whenever this flag is set, so a plain file written now could not be read
    // back through it.
    if (BuildConfig::EncryptLocalFiles)
    {
        LogError("Plain text files are not written while local files are encrypted: " + std::string(name));
        return false;
    }
    try
    {
        const fs::path path = Under(PersistentRoot(), name);
        if (!MakeParentFolder(path))
            return false;
        return WriteWholeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    catch (const std::exception&)
    {
        return false;
    }
}

std::optional<FileStore::Bytes> FileStore::ReadBytes(std::string_view name)
{
    // Decryption follows the build flag, not the file, which carries no mark of its own. A file
    // written with the other encrypt choice has to be read through an AtPath call with a matching
    // decrypt value.
    return ReadBytesAtPath(GetPath(name), BuildConfig::EncryptLocalFiles);
}

std::optional<FileStore::Bytes> FileStore::ReadBytesAtPath(std::string_view path, bool decrypt)
{
    // The error text is dropped here; the caller sees just null.
    std::string error;
    return ReadBytesAt(fs::path(std::string(path)), decrypt, error);
}

NullableText FileStore::ReadText(std::string_view name) { return AsText(ReadBytes(name)); }

NullableText FileStore::ReadTextAtPath(std::string_view path, bool decrypt) { return AsText(ReadBytesAtPath(path, decrypt)); }

NullableText FileStore::ReadTextFromDataPath(std::string_view name, bool decrypt)
{
    std::string error;
    // Goes to ReadBytesAt directly, not through ReadBytesAtPath, to have the error text for the
    // log.
    NullableText text = AsText(ReadBytesAt(Under(DataRoot(), name), decrypt, error));
    if (!text)
        LogError("The data file '" + std::string(name) + "' could not be read: " + error);
    return text;
}

std::optional<std::vector<std::string>> FileStore::ListFiles(std::string_view folder)
{
    try
    {
        std::error_code ec;
        std::vector<std::string> names;
        // The loop ends when opening or advancing reports an error, and the names gathered so far
        // are then dropped for null. Names come without their folder, in the order the file system
        // gives them.
        for (fs::directory_iterator it(Under(PersistentRoot(), folder), ec), end; !ec && it != end; it.increment(ec))
            if (!it->is_directory(ec))
                names.push_back(it->path().filename().string());
        if (ec)
            return std::nullopt;
        return names;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

bool FileStore::Delete(std::string_view name)
{
    try
    {
        const fs::path path = Under(PersistentRoot(), name);
        std::error_code ec;
        // The name must lie in an existing folder and must not be a folder itself.
        if (!fs::is_directory(path.parent_path(), ec) || fs::is_directory(path, ec))
            return false;
        // Removing a file that is not there sets no error code, so the answer is still true.
        fs::remove(path, ec);
        return !ec;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool FileStore::Move(std::string_view source, std::string_view target)
{
    try
    {
        const fs::path from = Under(PersistentRoot(), source);
        const fs::path to = Under(PersistentRoot(), target);
        std::error_code ec;
        // rename would replace the target; the caller deletes it first.
        if (!fs::is_regular_file(from, ec) || fs::exists(to, ec))
            return false;
        // No folders are made for the target, unlike in the write calls; if its folder is missing,
        // rename fails and the answer is false.
        fs::rename(from, to, ec);
        return !ec;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void FileStore::CopyInDataPath(std::string_view source, std::string_view target, bool overwrite)
{
    const fs::path from = Under(DataRoot(), source);
    const fs::path to = Under(DataRoot(), target);
    std::error_code ec;
    if (!fs::is_regular_file(from, ec))
        ThrowIO("Could not find file \"" + from.string() + "\".");
    if (!overwrite && fs::exists(to, ec))
        ThrowIO("The file \"" + to.string() + "\" already exists.");
    // Overwriting can be allowed unconditionally here, because an existing target without the
    // overwrite flag has already raised above. A missing target folder is not created and ends as
    // the IOException below.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec)
        ThrowIO(ec.message() + ": \"" + to.string() + "\"");
}

// The full image alone counts as one mip level, so a count of 1 records no mipmaps and 2 or more
// records them.
FileStore::TextureFileInfo::TextureFileInfo(const OrvanEngine::Texture2D& texture)
    : Width(texture.get_width()), Height(texture.get_height()), Format(texture.get_format()), HasMipmaps(texture.get_mipmapCount() > 1)
{
}

OrvanEngine::Ref<OrvanEngine::Texture2D> FileStore::TextureFileInfo::CreateTexture() const
{
    return OrvanEngine::New<OrvanEngine::Texture2D>(Width, Height, Format, HasMipmaps, false);
}

bool FileStore::SaveTexture(const OrvanEngine::Ref<OrvanEngine::Texture2D>& texture, std::string_view name, bool overwrite)
{
    // A null texture raises here, before either file is touched.
    const TextureFileInfo info(Deref(texture));
    if (!WriteObject(info, std::string(name) + kTextureInfoSuffix))
        return false;
    // The data is stored without size or format, so the descriptor is what makes it readable
    // again.
    OrvanEngine::Ref<OrvanEngine::Array<uint8_t>> raw = texture->GetRawTextureData();
    const Bytes bytes(Deref(raw).begin(), raw->end());
    return WriteBytes(bytes, name, BuildConfig::EncryptLocalFiles, overwrite);
}

OrvanEngine::Ref<OrvanEngine::Texture2D> FileStore::LoadTexture(std::string_view name)
{
    const std::optional<TextureFileInfo> info = ReadObject<TextureFileInfo>(std::string(name) + kTextureInfoSuffix);
    if (!info)
        return nullptr;
    const std::optional<Bytes> raw = ReadBytes(name);
    // The script array's length is an int32_t, so larger data is refused before the cast below
    // could overflow.
    if (!raw || raw->size() > static_cast<size_t>(INT32_MAX))
        return nullptr;
    // The texture is made from the descriptor first, so that the raw bytes meet the size, format
    // and mip setting they were saved with.
    OrvanEngine::Ref<OrvanEngine::Texture2D> texture = info->CreateTexture();
    OrvanEngine::Ref<OrvanEngine::Array<uint8_t>> data = OrvanEngine::New<OrvanEngine::Array<uint8_t>>(static_cast<int32_t>(raw->size()));
    std::copy(raw->begin(), raw->end(), data->begin());
    texture->LoadRawTextureData(data);
    texture->Apply(true, false);
    return texture;
}
} // namespace Game
