#include "Tools/orvan-shaderblob/ShaderBlobBuilder.h"

#include <cctype>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Runtime/Core/Files/Compression.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialize/GpuProgramBlob.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Shaders/ShaderLabParser.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    bool ReadFile(const std::string& path, std::string& out)
    {
        std::ifstream f(path, std::ios::binary);
        if (!f)
            return false;
        out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        return true;
    }

    void PutWord(std::vector<uint8_t>& out, size_t at, uint32_t w) { std::memcpy(&out[at], &w, 4); }

    int ProgramTypeFor(const std::string& platform)
    {
        if (platform.find("gles3 ") != std::string::npos)
            return kShaderGpuProgramGLES3;
        if (platform.find("gles ") != std::string::npos)
            return kShaderGpuProgramGLES;
        return 0;
    }

    struct Replacement
    {
        size_t begin, end;
        std::string text;
    };
}

std::vector<uint8_t> BuildSubProgramTable(const std::vector<std::vector<uint8_t>>& entries)
{
    std::vector<uint8_t> out(4 + 8 * entries.size());
    PutWord(out, 0, static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        PutWord(out, 4 + 8 * i, static_cast<uint32_t>(out.size()));
        PutWord(out, 8 + 8 * i, static_cast<uint32_t>(entries[i].size()));
        out.insert(out.end(), entries[i].begin(), entries[i].end());
        while (out.size() % 4)
            out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> CompressSubProgramTable(const std::vector<uint8_t>& table)
{
    ICompressor* lz4 = CreateCompressor(kCompressionLZ4, kMemTempAlloc);
    if (!lz4)
        return {};
    std::vector<uint8_t> out(lz4->GetMaxCompressedSize(static_cast<uint32_t>(table.size())));
    size_t size = out.size();
    const bool ok = lz4->CompressMemory(table.data(), table.size(), out.data(), size);
    DestroyCompressor(lz4, kMemTempAlloc);
    if (!ok)
        return {};
    out.resize(size);
    return out;
}

bool BuildShaderSource(const std::string& text, const std::string& folder, const std::string& assetName, BuiltShaderSource& out, std::string& error)
{
    out = BuiltShaderSource();
    out.assetName = assetName;
    ShaderErrors errors;
    ShaderLab::Scanner scanner;
    scanner.BeginBuffer(text.data(), text.size(), &errors);
    std::vector<std::vector<uint8_t>> entries;
    std::vector<Replacement> replacements;
    for (int tok = scanner.NextToken(); tok != ShaderLab::kTokEnd; tok = scanner.NextToken())
    {
        if (tok != ShaderLab::kTokSubProgram)
            continue;
        if (scanner.NextToken() != ShaderLab::kTokString)
            continue;   // a sub-program without platform stays as written
        const std::string platform = scanner.Text();
        const int type = ProgramTypeFor(platform);
        if (scanner.NextToken() != '{')
        {
            error = assetName + ": '{' expected after SubProgram \"" + platform + "\"";
            return false;
        }
        const size_t bodyStart = scanner.TokenEnd();
        GpuProgramDescription d;
        d.programType = static_cast<uint32_t>(type);
        Replacement code{bodyStart, bodyStart, ""};
        bool haveCode = false;
        int depth = 1;
        while (depth > 0)
        {
            const int t = scanner.NextToken();
            if (t == ShaderLab::kTokEnd)
            {
                error = assetName + ": SubProgram \"" + platform + "\" not closed";
                return false;
            }
            if (t == '{')
                ++depth;
            else if (t == '}')
                --depth;
            else if (t == ShaderLab::kTokKeywords)
            {
                if (scanner.NextToken() != '{')
                    continue;
                for (int k = scanner.NextToken(); k == ShaderLab::kTokString; k = scanner.NextToken())
                    d.keywords.Enable(ShaderKeywords::GetOrCreate(scanner.Text().c_str()));
            }
            else if (t == ShaderLab::kTokBind || t == ShaderLab::kTokConstBuffer || t == ShaderLab::kTokBindCB)
                scanner.NextToken();   // their strings are names, not code
            else if (t == ShaderLab::kTokString && depth == 1)
            {
                std::string body = scanner.Text();
                if (body.rfind("file:", 0) == 0)
                {
                    const std::string path = folder + "/" + body.substr(5);
                    if (!ReadFile(path, body))
                    {
                        error = assetName + ": cannot read " + path;
                        return false;
                    }
                }
                d.code.assign(body.begin(), body.end());
                code = {scanner.TokenStart(), scanner.TokenEnd(), ""};
                haveCode = true;
            }
        }
        if (type == 0)
            continue;   // other platforms keep their text
        (void)haveCode;
        code.text = " GpuProgramIndex " + std::to_string(entries.size()) + " ";
        replacements.push_back(code);
        entries.push_back(WriteGpuProgramBlob(d));
    }
    if (errors.HasErrors())
    {
        error = assetName + ": " + errors.Records().begin()->message;
        return false;
    }
    out.script = text;
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it)
        out.script.replace(it->begin, it->end - it->begin, it->text);
    out.entryCount = static_cast<uint32_t>(entries.size());
    out.blob = BuildSubProgramTable(entries);
    out.compressedBlob = CompressSubProgramTable(out.blob);
    if (out.compressedBlob.empty())
    {
        error = assetName + ": compression failed";
        return false;
    }
    return true;
}

bool BuildShaderFile(const std::string& path, BuiltShaderSource& out, std::string& error)
{
    std::string text;
    if (!ReadFile(path, text))
    {
        error = "cannot read " + path;
        return false;
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return BuildShaderSource(text, folder, name, out, error);
}

bool BuildShaderFolder(const std::string& folder, std::vector<BuiltShaderSource>& out, std::string& error)
{
    out.clear();
    DIR* dir = opendir(folder.c_str());
    if (!dir)
    {
        error = "cannot open " + folder;
        return false;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir))
    {
        const std::string n = e->d_name;
        if (n.size() > 7 && n.compare(n.size() - 7, 7, ".shader") == 0)
            names.push_back(n);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
    {
        BuiltShaderSource s;
        if (!BuildShaderFile(folder + "/" + n, s, error))
            return false;
        out.push_back(std::move(s));
    }
    return true;
}

Shader* CreateBuiltShader(const BuiltShaderSource& source, Shader* shader)
{
    shader->SetName(source.assetName.c_str());
    // Stored as the asset holds it: the text, the compressed blob for writing, the table for a parse now.
    static_cast<TextAsset*>(shader)->TextAsset::SetScript(core::string(source.script.c_str()), false);
    shader->SetCompressedBlob(source.compressedBlob, static_cast<uint32_t>(source.blob.size()));
    shader->SetSubProgramBlob(source.blob.data(), source.blob.size());
    return shader;
}

int AddBuiltShaders(SerializedFileBuilder& builder, const std::vector<BuiltShaderSource>& shaders, int64_t firstLocalID)
{
    int added = 0;
    for (const BuiltShaderSource& s : shaders)
        if (Shader* shader = static_cast<Shader*>(builder.Produce(Shader::kClassID, firstLocalID + added)))
        {
            CreateBuiltShader(s, shader);
            ++added;
        }
    return added;
}

namespace
{
// A shader the built-in table names takes the table's identifier, the others the next free one.
std::vector<int64_t> AssignBuiltinShaderIdentifiers(const std::vector<BuiltShaderSource>& shaders, int64_t firstFreeLocalID)
{
    std::vector<int64_t> ids;
    int64_t next = firstFreeLocalID;
    for (const BuiltShaderSource& s : shaders)
    {
        int64_t id = 0;
        for (const BuiltinResourceManager::TableEntry& e : BuiltinResourceManager::GetTable())
            if (e.classID == Shader::kClassID && s.assetName == e.name)
                id = e.localIdentifier;
        ids.push_back(id ? id : next++);
    }
    return ids;
}
} // namespace

std::string GetDeclaredShaderName(const std::string& text)
{
    // The first "Shader" keyword outside comments, followed by its quoted name.
    size_t i = 0;
    while (i < text.size())
    {
        if (text.compare(i, 2, "//") == 0)
        {
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
            continue;
        }
        if (text.compare(i, 2, "/*") == 0)
        {
            i = text.find("*/", i + 2);
            if (i == std::string::npos)
                break;
            i += 2;
            continue;
        }
        if (text.compare(i, 6, "Shader") == 0 && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]))))
        {
            size_t q = i + 6;
            while (q < text.size() && std::isspace(static_cast<unsigned char>(text[q])))
                ++q;
            if (q < text.size() && text[q] == '"')
            {
                const size_t end = text.find('"', q + 1);
                return end == std::string::npos ? std::string() : text.substr(q + 1, end - q - 1);
            }
        }
        ++i;
    }
    return std::string();
}

bool ListBuiltinShaderIdentities(int64_t firstFreeLocalID, std::vector<BuiltinShaderIdentity>& out, std::string& error)
{
    std::vector<BuiltShaderSource> shaders;
    if (!BuildShaderFolder(GetBuiltinShaderSourceFolder(), shaders, error))
        return false;
    const std::vector<int64_t> ids = AssignBuiltinShaderIdentifiers(shaders, firstFreeLocalID);
    out.clear();
    for (size_t i = 0; i < shaders.size(); ++i)
        out.push_back({shaders[i].assetName, GetDeclaredShaderName(shaders[i].script), ids[i]});
    return true;
}

int AddBuiltinShadersToResources(SerializedFileBuilder& builder, int64_t firstFreeLocalID, std::string& error)
{
    std::vector<BuiltShaderSource> shaders;
    if (!BuildShaderFolder(GetBuiltinShaderSourceFolder(), shaders, error))
        return -1;
    const std::vector<int64_t> ids = AssignBuiltinShaderIdentifiers(shaders, firstFreeLocalID);
    int added = 0;
    for (size_t i = 0; i < shaders.size(); ++i)
    {
        const BuiltShaderSource& s = shaders[i];
        if (Shader* shader = static_cast<Shader*>(builder.Produce(Shader::kClassID, ids[i])))
        {
            CreateBuiltShader(s, shader);
            ++added;
        }
    }
    return added;
}

std::string GetBuiltinShaderSourceFolder() { return std::string(ORVAN_SHADER_SOURCE_DIR); }
