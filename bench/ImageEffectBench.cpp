// bench-deps: OrvanShell OrvanGame
// The camera image effects through the camera's image callback on the headless OpenGL ES
// device, against the same fragment programs drawn with raw GLES calls in the same run:
// the grayscale on a 1136 x 640 image against one full-screen triangle of its program into a
// framebuffer of that size, and the fast bloom's whole chain against its passes issued as raw
// draws into textures of the chain's sizes. Each side is timed to glFinish.
//
// The fixture is the player itself, started in this process on the sample bundle (a GL context
// on EGL surfaceless, the engine and its script world); the benchmark adds a game object with a
// camera and the effect and calls the camera's filter for the effect, as a frame's chain does.
//   ImageEffectBench  (orvan-databuild is looked up beside this program)
#include <benchmark/benchmark.h>

#include <GLES3/gl32.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/OrvanAppController.h"
#include "Classes/PlayerMain.h"
#include "Game/Visuals/ImageEffects/BlurEffects.h"
#include "Game/Visuals/ImageEffects/ColorEffects.h"
#include "Platform/GL/GLContext.h"
#include "Platform/Shell/Application.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/GL.h"
#include "ScriptApi/Texture.h"
#include "bench/BenchPair.h"

namespace
{
constexpr int kWidth = 1136, kHeight = 640;
namespace oe = OrvanEngine;
namespace fx = Game::ImageEffects;

std::string BinaryFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return ".";
    const std::string s(path, static_cast<size_t>(n));
    return s.substr(0, s.rfind('/'));
}

std::string ReadSource(const std::string& name)
{
    std::ifstream in(ORVAN_SOURCE_DIR "/Runtime/Shaders/Builtin/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Quiets the player's start-up report, which would land in the benchmark's table.
struct QuietStdout
{
    int saved = -1;
    QuietStdout()
    {
        std::fflush(stdout);
        saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

// One of the effect shaders' GLSL files compiled as it is, both stages from the one source.
struct RawProgram
{
    GLuint program = 0;
    GLint mvp = -1, st = -1, parameter = -1, mainTex = -1, second = -1;
    RawProgram() = default;
    RawProgram(const RawProgram&) = delete;
    RawProgram& operator=(const RawProgram&) = delete;
    ~RawProgram()
    {
        if (program)
            glDeleteProgram(program);
    }

    static GLuint Stage(GLenum type, const std::string& source, const char* define)
    {
        const size_t line = source.find('\n') + 1;
        const std::string text = source.substr(0, line) + "#define " + define + "\n" + source.substr(line);
        const GLuint s = glCreateShader(type);
        const char* p = text.c_str();
        glShaderSource(s, 1, &p, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        return ok ? s : 0;
    }
    bool Make(const std::string& file, const char* secondTexture)
    {
        const std::string source = ReadSource(file);
        const GLuint vs = Stage(GL_VERTEX_SHADER, source, "VERTEX"), fs = Stage(GL_FRAGMENT_SHADER, source, "FRAGMENT");
        if (!vs || !fs)
            return false;
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glBindAttribLocation(program, 0, "_glesVertex");
        glBindAttribLocation(program, 1, "_glesMultiTexCoord0");
        glLinkProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok)
            return false;
        mvp = glGetUniformLocation(program, "glstate_matrix_mvp");
        st = glGetUniformLocation(program, "_MainTex_ST");
        parameter = glGetUniformLocation(program, "_Parameter");
        mainTex = glGetUniformLocation(program, "_MainTex");
        second = secondTexture ? glGetUniformLocation(program, secondTexture) : -1;
        return true;
    }
};

// A colour texture and its framebuffer.
struct RawTarget
{
    GLuint texture = 0, framebuffer = 0;
    int width = 0, height = 0;
    RawTarget() = default;
    RawTarget(const RawTarget&) = delete;
    RawTarget& operator=(const RawTarget&) = delete;
    ~RawTarget()
    {
        if (framebuffer)
            glDeleteFramebuffers(1, &framebuffer);
        if (texture)
            glDeleteTextures(1, &texture);
    }
    bool Make(int w, int h, const void* pixels)
    {
        width = w;
        height = h;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
};

// The player started on the sample bundle, with the raw side's geometry and the source image.
struct Fixture
{
    std::string error;
    std::filesystem::path work;
    std::vector<std::string> arguments;
    std::vector<const char*> argv;
    GLuint triangle = 0, vertexArray = 0;
    std::vector<uint8_t> pixels;

    Fixture()
    {
        if (!pal::IsGLAvailable())
        {
            error = "no OpenGL ES driver";
            return;
        }
        char folder[] = "/tmp/orvan-imageeffectbench-XXXXXX";
        if (!mkdtemp(folder))
        {
            error = "no work folder";
            return;
        }
        work = folder;
        const std::string bundle = (work / "bundle").string();
        const std::string databuild = BinaryFolder() + "/orvan-databuild";
        const std::string command = "'" + databuild + "' --assets '" + ORVAN_SOURCE_DIR + "/Assets' --out '" + bundle + "' > '" +
                                    (work / "databuild.log").string() + "' 2>&1";
        if (access(databuild.c_str(), X_OK) != 0 || std::system(command.c_str()) != 0)
        {
            error = "the sample bundle could not be built (" + command + ")";
            return;
        }
        setenv("ORVAN_HOME", (work / "home").c_str(), 1);
        std::filesystem::create_directories(work / "home");
        arguments = {"orvan-player", "-bundle", bundle, "-frames", "0", "-screen-width", std::to_string(kWidth), "-screen-height",
                     std::to_string(kHeight)};
        for (const std::string& a : arguments)
            argv.push_back(a.c_str());
        {
            QuietStdout quiet;
            PlayerProgramSetUp(static_cast<int>(argv.size()), argv.data());
            InitializeScriptingModuleClasses();
            const pal::ShellOptions options = pal::ParseShellOptions(static_cast<int>(argv.size()), argv.data());
            if (!pal::Application::Shared().Launch("OrvanAppController", options, pal::LaunchOptions()))
            {
                error = "the player did not launch";
                return;
            }
            pal::Application::Shared().BecomeActive();
            pal::Application::Shared().PumpMainQueue();
        }
        if (!GetShellFlags().applicationReady)
        {
            error = "the engine did not start";
            return;
        }
        // The player's own start-up quality level, which forces anisotropic filtering onto authored textures; the
        // render textures here keep their own level (on llvmpipe a forced one changed a 1:1 blit's pixels by up to
        // 59/255 and cost twice the draw), so both sides' images must still agree.
        // One triangle over the whole 0..1 square (LoadOrtho's space), its texture coordinates the same: position, then uv.
        static const float kTriangle[] = {0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 1, 2, 0, 0, 0, 0, 2, 0, 1, 0, 2, 0, 0};
        glGenBuffers(1, &triangle);
        glBindBuffer(GL_ARRAY_BUFFER, triangle);
        glBufferData(GL_ARRAY_BUFFER, sizeof(kTriangle), kTriangle, GL_STATIC_DRAW);
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 32, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(16));
        glBindVertexArray(0);
        GetGfxDevice().InvalidateState();
        // A ramp of colours, with a bright band the bloom's cut-off passes.
        pixels.resize(size_t(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                uint8_t* p = &pixels[(size_t(y) * kWidth + x) * 4];
                const bool band = y > kHeight / 3 && y < kHeight / 2;
                p[0] = band ? 255 : uint8_t(x * 255 / kWidth);
                p[1] = band ? 255 : uint8_t(y * 255 / kHeight);
                p[2] = 128;
                p[3] = 255;
            }
    }
    ~Fixture()
    {
        if (GetShellFlags().applicationReady)
        {
            QuietStdout quiet;
            pal::Application::Shared().Terminate();
        }
        std::error_code ignored;
        if (!work.empty())
            std::filesystem::remove_all(work, ignored);
    }

    // Draws the full-screen triangle through the program into the target, as the engine's blit does (no blending, no depth).
    void Draw(const RawProgram& p, const RawTarget& target, GLuint mainTex, GLuint second, const float* parameter) const
    {
        static const float kOrtho[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, target.width, target.height);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glUseProgram(p.program);
        glUniformMatrix4fv(p.mvp, 1, GL_FALSE, kOrtho);
        glUniform4f(p.st, 1, 1, 0, 0);
        if (parameter && p.parameter >= 0)
            glUniform4fv(p.parameter, 1, parameter);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, mainTex);
        glUniform1i(p.mainTex, 0);
        if (p.second >= 0)
        {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, second);
            glUniform1i(p.second, 1);
        }
        glBindVertexArray(vertexArray);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
    }
};

// Made by the first case and ended by main() before the process's static objects go (the engine's among them).
Fixture* g_Fixture = nullptr;
Fixture& GetFixture()
{
    if (!g_Fixture)
        g_Fixture = new Fixture();
    return *g_Fixture;
}

std::vector<uint8_t> ReadBack(GLuint framebuffer, int w, int h)
{
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The largest difference between the engine's image and the raw side's, in 255ths of a channel.
int LargestDifference(oe::Ref<oe::RenderTexture>& ours, const RawTarget& raw)
{
    ::RenderTexture::SetActive(static_cast<::RenderTexture*>(ours->GetCachedNative()), 0, -1, 0, 0);
    GetGfxDevice().BeginPluginRendering();
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    const std::vector<uint8_t> a = ReadBack(GLuint(bound), raw.width, raw.height), b = ReadBack(raw.framebuffer, raw.width, raw.height);
    GetGfxDevice().EndPluginRendering();
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// A game object with a camera and one effect, the camera's filter for it, and the image's source and destination.
template <class Effect>
struct EffectCamera
{
    oe::Ref<oe::GameObject> go;
    oe::Ref<Effect> effect;
    oe::Ref<oe::RenderTexture> source, destination;
    ImageFilter filter;
    std::string error;

    explicit EffectCamera(const std::vector<uint8_t>& pixels)
    {
        go = oe::New<oe::GameObject>("Bench camera");
        const oe::Ref<oe::Camera> camera = go->AddComponent<oe::Camera>();
        effect = go->AddComponent<Effect>();
        ::Camera& native = *static_cast<::Camera*>(camera->GetCachedNative());
        for (const ImageFilter& f : native.GetImageFilters().GetFilters(false))
            if (f.behaviour == effect->GetCachedNative())
                filter = f;
        if (!filter.function)
        {
            error = "the camera lists no filter for the effect";
            return;
        }
        source = oe::New<oe::RenderTexture>(kWidth, kHeight, 0, oe::RenderTextureFormat::ARGB32, oe::RenderTextureReadWrite::Linear);
        destination = oe::New<oe::RenderTexture>(kWidth, kHeight, 0, oe::RenderTextureFormat::ARGB32, oe::RenderTextureReadWrite::Linear);
        if (!source->Create() || !destination->Create())
        {
            error = "no render textures";
            return;
        }
        // The same image as the raw side's source.
        RawTarget upload;
        upload.Make(kWidth, kHeight, pixels.data());
        ::RenderTexture::SetActive(static_cast<::RenderTexture*>(source->GetCachedNative()), 0, -1, 0, 0);
        GetGfxDevice().BeginPluginRendering();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, upload.framebuffer);
        glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        GetGfxDevice().EndPluginRendering();
    }
    ~EffectCamera()
    {
        if (go != nullptr)
            oe::Object::DestroyImmediate(go);
        for (oe::Ref<oe::RenderTexture>* t : {&source, &destination})
            if (*t != nullptr)
                oe::Object::DestroyImmediate(*t);
    }
    // The camera's image callback for the effect, as a frame's chain calls it.
    void Run() const
    {
        filter.function(filter.behaviour, static_cast<::RenderTexture*>(source->GetCachedNative()),
                        static_cast<::RenderTexture*>(destination->GetCachedNative()));
        glFinish();
    }
};

// Grayscale through the camera's callback against its program as one raw full-screen triangle.
void BM_Pair_GrayscaleThroughTheCameraAgainstRawGLES(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.error.empty())
    {
        state.SkipWithError(f.error.c_str());
        return;
    }
    EffectCamera<fx::GrayscaleEffect> ours(f.pixels);
    RawProgram program;
    RawTarget source, destination, ramp;
    const uint8_t white[4] = {255, 255, 255, 255};
    if (!ours.error.empty() || !program.Make("ImageEffects-Grayscale.gles3.glsl", "_RampTex") || !source.Make(kWidth, kHeight, f.pixels.data()) ||
        !destination.Make(kWidth, kHeight, nullptr) || !ramp.Make(1, 1, white))
    {
        state.SkipWithError(ours.error.empty() ? "the raw side could not be made" : ours.error.c_str());
        return;
    }
    GetGfxDevice().InvalidateState();
    ours.Run();
    const GLint useRamp = glGetUniformLocation(program.program, "_UseRamp"), rampOffset = glGetUniformLocation(program.program, "_RampOffset");
    auto raw = [&] {
        GetGfxDevice().BeginPluginRendering();
        glUseProgram(program.program);
        glUniform1f(useRamp, 0.0f);
        glUniform1f(rampOffset, 0.0f);
        f.Draw(program, destination, source.texture, ramp.texture, nullptr);
        glFinish();
        GetGfxDevice().EndPluginRendering();
    };
    // Both sides draw the same image.
    raw();
    if (const int worst = LargestDifference(ours.destination, destination); worst > 1)
    {
        state.SkipWithError(("the raw side's image differs by " + std::to_string(worst) + "/255").c_str());
        return;
    }
    benchpair::RunPair(state, 8, [&] { ours.Run(); }, raw, benchpair::Timing::Wall);
}
BENCHMARK(BM_Pair_GrayscaleThroughTheCameraAgainstRawGLES)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fast bloom's chain (a bright pass to a quarter, one vertical and one horizontal seven-tap blur, the
// glow added back) through the camera's callback against the same four passes as raw draws.
void BM_Pair_FastBloomThroughTheCameraAgainstRawGLES(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.error.empty())
    {
        state.SkipWithError(f.error.c_str());
        return;
    }
    EffectCamera<fx::FastBloomEffect> ours(f.pixels);
    RawProgram down, vertical, horizontal, composite;
    RawTarget source, destination, a, b;
    const int w = kWidth / 4, h = kHeight / 4;
    if (!ours.error.empty() || !down.Make("ImageEffects-Down4.gles3.glsl", nullptr) || !vertical.Make("ImageEffects-Gauss7V.gles3.glsl", nullptr) ||
        !horizontal.Make("ImageEffects-Gauss7H.gles3.glsl", nullptr) || !composite.Make("ImageEffects-FastBloom-Composite.gles3.glsl", "_Bloom") ||
        !source.Make(kWidth, kHeight, f.pixels.data()) || !destination.Make(kWidth, kHeight, nullptr) || !a.Make(w, h, nullptr) || !b.Make(w, h, nullptr))
    {
        state.SkipWithError(ours.error.empty() ? "the raw side could not be made" : ours.error.c_str());
        return;
    }
    GetGfxDevice().InvalidateState();
    ours.Run();
    // The effect's defaults: step 1 at a quarter size (0.5), cut-off 0.25, strength 0.75, one iteration.
    const float parameter[4] = {ours.effect->stepScale * 0.5f, 0.0f, ours.effect->cutoff, ours.effect->strength};
    if (ours.effect->iterationCount != 1 || ours.effect->fineScale != 0 || ours.effect->passSet != 0)
    {
        state.SkipWithError("the fast bloom's defaults are not the chain the raw side draws");
        return;
    }
    auto raw = [&] {
        GetGfxDevice().BeginPluginRendering();
        f.Draw(down, a, source.texture, 0, parameter);
        f.Draw(vertical, b, a.texture, 0, parameter);
        f.Draw(horizontal, a, b.texture, 0, parameter);
        f.Draw(composite, destination, source.texture, a.texture, parameter);
        glFinish();
        GetGfxDevice().EndPluginRendering();
    };
    raw();
    if (const int worst = LargestDifference(ours.destination, destination); worst > 2)
    {
        state.SkipWithError(("the raw side's image differs by " + std::to_string(worst) + "/255").c_str());
        return;
    }
    benchpair::RunPair(state, 8, [&] { ours.Run(); }, raw, benchpair::Timing::Wall);
}
BENCHMARK(BM_Pair_FastBloomThroughTheCameraAgainstRawGLES)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    delete g_Fixture;
    g_Fixture = nullptr;
    benchmark::Shutdown();
    return 0;
}
