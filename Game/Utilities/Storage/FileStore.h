#pragma once
// The game's own files: the player's saves and their backup, stored copies of
// configuration documents, cached images and other JSON documents, under the
// persistent data folder (reads also from the application's data folder).
// Content passes through the data cipher when local files are encrypted (the
// build flag); an encrypted file is the raw cipher output, no header.
//
// File-system and cipher failures come back as false or null, logged only
// where noted. A missing or unreadable document reads as null, also through
// ReadObject and LoadTexture; text that is not the document's JSON still
// raises the JSON helper's error.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Base/Text.h"
#include "Game/CoreServices/BuildConfig.h"
#include "Game/Generic/JsonHelper.h"
#include "ScriptApi/Texture.h"

namespace Game
{
template <>
struct JsonCodec<OrvanEngine::TextureFormat>
{
    static void Read(const JsonIn& in, OrvanEngine::TextureFormat& v)
    {
        int32_t n = 0;
        JsonCodec<int32_t>::Read(in, n);
        v = static_cast<OrvanEngine::TextureFormat>(n);
    }
    static void Write(JsonOut& out, OrvanEngine::TextureFormat v) { out.Int(static_cast<int32_t>(v)); }
};

struct FileStore
{
    using Bytes = std::vector<uint8_t>;

    // The descriptor stored beside a texture's raw data.
    struct TextureFileInfo
    {
        int32_t Width = 0;
        int32_t Height = 0;
        OrvanEngine::TextureFormat Format = OrvanEngine::TextureFormat(0);
        bool HasMipmaps = false;

        TextureFileInfo() = default;
        explicit TextureFileInfo(const OrvanEngine::Texture2D& texture);
        // A new texture of the descriptor's size, format and mip setting, in gamma space.
        OrvanEngine::Ref<OrvanEngine::Texture2D> CreateTexture() const;
        static void Describe(JsonFields<TextureFileInfo>& f)
        {
            f("Width", &TextureFileInfo::Width)("Height", &TextureFileInfo::Height)("Format", &TextureFileInfo::Format)("HasMipmaps", &TextureFileInfo::HasMipmaps);
        }
    };
    // Follows a texture's name for its descriptor file.
    static constexpr const char* kTextureInfoSuffix = ".info";

    // A relative name goes below the folder; an absolute one stands for itself.
    static std::string GetPath(std::string_view name);
    static bool Exists(std::string_view name);
    // A file at a full path (what GetPath gave), not joined to the folder again.
    static bool ExistsAtPath(std::string_view path);
    static bool ExistsInDataPath(std::string_view name);

    // With overwrite false an existing file is kept and the answer is false.
    // Missing folders are made; encryption happens before the file is opened.
    static bool WriteBytes(const Bytes& bytes, std::string_view name, bool encrypt, bool overwrite);
    static bool WriteText(std::string_view text, std::string_view name, bool encrypt, bool overwrite);
    static bool WriteTextToDataPath(std::string_view text, std::string_view name, bool encrypt, bool overwrite);
    // Never encrypted: refused (an error logged, nothing written) while local
    // files are encrypted.
    static bool WritePlainText(std::string_view text, std::string_view name);

    static std::optional<Bytes> ReadBytes(std::string_view name);
    static std::optional<Bytes> ReadBytesAtPath(std::string_view path, bool decrypt);
    static NullableText ReadText(std::string_view name);
    static NullableText ReadTextAtPath(std::string_view path, bool decrypt);
    // Logs one error on any failure.
    static NullableText ReadTextFromDataPath(std::string_view name, bool decrypt);

    // The names of the files directly in the folder; null when it cannot be listed.
    static std::optional<std::vector<std::string>> ListFiles(std::string_view folder);
    // A missing file in an existing folder counts as deleted.
    static bool Delete(std::string_view name);
    // False, changing nothing, when the source is missing or the target exists.
    static bool Move(std::string_view source, std::string_view target);
    // Errors reach the caller (System.IO.IOException).
    static void CopyInDataPath(std::string_view source, std::string_view target, bool overwrite);

    // The descriptor, then the raw data; false when either write fails.
    static bool SaveTexture(const OrvanEngine::Ref<OrvanEngine::Texture2D>& texture, std::string_view name, bool overwrite);
    // Null when the descriptor or the data cannot be read.
    static OrvanEngine::Ref<OrvanEngine::Texture2D> LoadTexture(std::string_view name);

    template <class T>
    static bool WriteObject(const T& value, std::string_view name)
    {
        const std::string json = JsonHelper::Serialize(value);
        if (WriteText(json, name, BuildConfig::EncryptLocalFiles, true))
            return true;
        LogError("The file '" + std::string(name) + "' could not be written.");
        return false;
    }
    // Null for a file that is missing or cannot be read or decrypted.
    template <class T>
    static std::optional<T> ReadObject(std::string_view name)
    {
        NullableText text = ReadText(name);
        if (!text)
            return std::nullopt;
        return JsonHelper::Deserialize<T>(text, true);
    }
    template <class T>
    static std::optional<T> ReadObjectFromDataPath(std::string_view name)
    {
        NullableText text = ReadTextFromDataPath(name, false);
        if (!text)
            return std::nullopt;
        return JsonHelper::Deserialize<T>(text, true);
    }
};
} // namespace Game
