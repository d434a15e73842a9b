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
// A "metal " sub-program is written in the Metal stand-in's dialect, one file with
// both entries: under Program "vp" it becomes a vertex program (type 23) holding the
// shared text and the vertex entry, under "fp" a fragment program (24) with the
// fragment entry. Metal programs are not reflected by the device, so their entries
// carry the layout read from the source here: the std140 block vbuffer_0 or
// fbuffer_0 (float, vec4 and mat4 members, offsets by std140), the samplers
// ftexture_N / vtexture_N with the engine's name given by "#define _MainTex
// ftexture_0", and the vertex inputs in_POSITION, in_NORMAL, in_COLOR,
// in_TEXCOORD0..3, in_TANGENT at layout(location = n), bound to input 12 + n.
#include <cstdint>
#include <string>
#include <vector>

class SerializedFileBuilder;
class Shader;
struct GpuProgramDescription;

struct BuiltShaderSource
{
    std::string assetName;        // the file name, e.g. "Internal-ErrorShader.shader"
    std::string script;           // ShaderLab text with GpuProgramIndex references
    std::vector<uint8_t> blob;    // the decompressed entry table
    std::vector<uint8_t> compressedBlob;
    uint32_t entryCount = 0;
};

// One stage of a Metal source as its entry stores it: the code cut to the shared text
// and the stage's entry, and the layout. False with the reason when the source
// lacks the entry or declares what the layout cannot hold.
bool DescribeMetalProgram(const std::string& source, bool vertexStage, GpuProgramDescription& out, std::string& error);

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
// The folder of the engine's own shaders: this source tree's, or the one set (a test bundle's
// shaders). Set it before the first build that lists or writes them: the build is kept.
std::string GetBuiltinShaderSourceFolder();
void SetBuiltinShaderSourceFolder(const std::string& folder);
