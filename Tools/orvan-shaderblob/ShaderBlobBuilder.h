#pragma once
// Turns authored shaders (ShaderLab text whose sub-programs name GLSL ES files)
// into what a shader asset stores: the text with each sub-program pointing at
// a binary entry (GpuProgramIndex), and the LZ4-compressed table of entries.
// The engine's own shader writer drops compiled programs, so built-in shaders
// are made only here.
//
// Authoring: inside `SubProgram "gles3 " { ... }` (or "gles ") the code string
// "file:<name>" is read from the shader's folder; an inline string is taken as
// the code; no string gives an empty program (the fragment half of a combined
// GLSL program). The platform string gives the program type ("gles3 " 4, "gles " 5).
#include <cstdint>
#include <string>
#include <vector>

class SerializedFileBuilder;
class Shader;

struct BuiltShaderSource
{
    std::string assetName;        // the file name, e.g. "Internal-ErrorShader.shader"
    std::string script;           // ShaderLab text with GpuProgramIndex references
    std::vector<uint8_t> blob;    // the decompressed entry table
    std::vector<uint8_t> compressedBlob;
    uint32_t entryCount = 0;
};

// The uncompressed table: count, (offset, size) per entry, then the entries.
std::vector<uint8_t> BuildSubProgramTable(const std::vector<std::vector<uint8_t>>& entries);
std::vector<uint8_t> CompressSubProgramTable(const std::vector<uint8_t>& table);

bool BuildShaderSource(const std::string& text, const std::string& folder, const std::string& assetName, BuiltShaderSource& out, std::string& error);
bool BuildShaderFile(const std::string& path, BuiltShaderSource& out, std::string& error);
// Every *.shader of the folder, in name order.
bool BuildShaderFolder(const std::string& folder, std::vector<BuiltShaderSource>& out, std::string& error);
// A shader object holding the built text and blob (not yet parsed).
Shader* CreateBuiltShader(const BuiltShaderSource& source, Shader* into);
// Adds each shader to a file being built, local identifiers from firstLocalID on; returns how many.
int AddBuiltShaders(SerializedFileBuilder& builder, const std::vector<BuiltShaderSource>& shaders, int64_t firstLocalID);
// The engine's own shaders into the built-in resource file: a shader the built-in
// table names (file name, class 48) takes the table's identifier, the others
// follow from firstFreeLocalID on. Returns how many were added, -1 with error.
int AddBuiltinShadersToResources(SerializedFileBuilder& builder, int64_t firstFreeLocalID, std::string& error);
// The local identifier each built-in shader gets in the built-in resource file
// (as AddBuiltinShadersToResources gives them), by the name the shader declares
// ("Shader \"Orvan/Lit\""). False with error when the folder cannot be built.
struct BuiltinShaderIdentity
{
    std::string assetName;
    std::string shaderName;
    int64_t localIdentifier = 0;
};
bool ListBuiltinShaderIdentities(int64_t firstFreeLocalID, std::vector<BuiltinShaderIdentity>& out, std::string& error);
// The name a ShaderLab text declares, empty when it declares none.
std::string GetDeclaredShaderName(const std::string& text);
// The folder of the engine's own shaders in this source tree.
std::string GetBuiltinShaderSourceFolder();
