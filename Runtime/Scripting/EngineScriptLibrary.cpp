/*
 * Turns script stack frames, raw trace text and exception chains into readable text, and logs
 * exceptions that reach the unhandled-exception hook. Captured frames run through
 * FormatStackFrames, which ExtractStackTrace and ExtractStringFromExceptionInternal both reach by
 * way of FormatCallerFrames; existing trace text is cleaned line by line in PostprocessStacktrace.
 * Both routes cut out the project folder, a shared string behind a mutex that has to be set first
 * if paths are to come out short. The registration functions at the end make the classes and the
 * internal call known to the script runtime.
 */
#include "Runtime/Scripting/EngineScriptLibrary.h"

#include <mutex>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"

namespace OrvanEngine
{
namespace
{
// Guards s_ProjectFolder; SetProjectFolder and GetProjectFolder take it, and neither holds it
// while formatting.
std::mutex s_FolderLock;
std::string s_ProjectFolder;

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps the length, so a text shorter than the prefix simply compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The size test has to come first: for a shorter text the unsigned subtraction would wrap and
    // substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool Contains(std::string_view text, std::string_view what)
{
    return text.find(what) != std::string_view::npos;
}

// Removes the occurrences found left to right in the original text. The joined result is not
// searched again, so removing "ab" from "aabb" leaves "ab".
void RemoveAll(std::string& text, const std::string& what)
{
    // An empty search string matches at every position without advancing, so the loop below would
    // never end. The project folder is empty until it is set, which makes this a normal case.
    if (what.empty())
        return;
    // One pass: erasing in place would move the tail once per occurrence.
    size_t at = text.find(what);
    if (at == std::string::npos)
        return;
    std::string kept;
    kept.reserve(text.size());
    size_t from = 0;
    for (; at != std::string::npos; at = text.find(what, from))
    {
        kept.append(text, from, at - from);
        from = at + what.size();
    }
    // Copies the tail after the last match; without it everything behind that match would be lost.
    kept.append(text, from, std::string::npos);
    text = std::move(kept);
}

std::string Trim(std::string_view text)
{
    const char* const space = " \t\r\n";
    const size_t first = text.find_first_not_of(space);
    // Text of nothing but whitespace ends here; past this point a last non-space character is
    // certain to exist.
    if (first == std::string_view::npos)
        return std::string();
    const size_t last = text.find_last_not_of(space);
    return std::string(text.substr(first, last - first + 1));
}

// Frames whose file is never shown: the logging entry points.
constexpr std::pair<const char*, const char*> kNoLocationFrames[] = {
    {"Debug", "OrvanEngine"}, {"Logger", "OrvanEngine"}, {"DebugLogHandler", "OrvanEngine"}, {"Assert", "OrvanEngine.Assertions"}};
// The namespaces of the scripting runtime's own libraries.
constexpr const char* kSystemFramePrefixes[] = {"System.", "Mono.", "Microsoft.", "OrvanCorlib.", "ScriptRuntime.", "Internal.Runtime."};

// Markers of the stack-trace text (the runtime's frame lines, and what the log sink adds).
constexpr const char* kSkipMarker = "OrvanEngine.StackTraceUtility:";
// With stripping on, a line that starts with this ends the whole output, not just that line.
constexpr const char* kStopMarker = "OrvanEngine.SetupCoroutine:";
constexpr const char* kArgumentMarker = " (";
// Searched for anywhere in a line, unlike the skip and stop markers, because the test runs before
// a leading "at " or wrapper text is removed.
constexpr const char* kDropMarkers[] = {"OrvanEngine.Debug:", "OrvanEngine.Logger:", "OrvanEngine.DebugLogHandler:"};
constexpr const char* kOpenMarker = "<native";
constexpr const char* kCloseMarker = ">";
constexpr const char* kPrefixMarker = "at ";
constexpr const char* kAddressMarker = " [0x";
constexpr const char* kAddressCloseMarker = "]";
constexpr const char* kWrapperMarker = "<native> ";
constexpr const char* kLocationMarker = " in: ";
// PostprocessStacktrace uses these two lengths as bare numbers, 3 for erasing "at " and 5 for
// replacing " in: ", so a change to either marker must be carried through here and there.
static_assert(sizeof(" in: ") - 1 == 5 && sizeof("at ") - 1 == 3);

// An exception's own trace text without its last line end.
std::string OwnTrace(const ExceptionObject& e)
{
    std::string t = e.GetStackTrace();
    if (!t.empty() && t.back() == '\n')
        t.pop_back();
    return t;
}

// Compares class name and namespace as text, so it depends on the same names that
// RegisterEngineScriptLibraryClasses registers.
bool IsOwnFrame(const ScriptMethod* m)
{
    return m && m->klass && m->klass->name == "StackTraceUtility" && m->klass->nameSpace == "OrvanEngine";
}
} // namespace

std::vector<ScriptStackFrame> StackTraceUtility::CurrentFrames(int skipFrames)
{
    std::vector<ScriptStackFrame> frames;
    const std::vector<const ScriptMethod*> methods = CaptureScriptFrameMethods();
    for (size_t i = static_cast<size_t>(skipFrames < 0 ? 0 : skipFrames); i < methods.size(); ++i)
        frames.push_back(ScriptStackFrame{methods[i], std::string(), 0});
    return frames;
}

std::string StackTraceUtility::FormatStackFrames(std::span<const ScriptStackFrame* const> frames)
{
    std::string text;
    text.reserve(255);
    // Fetched once as a copy, so the whole trace uses one folder even if another thread changes it
    // meanwhile.
    const std::string folder = GetProjectFolder();
    for (const ScriptStackFrame* frame : frames)
    {
        if (!frame)
            RaiseNullException("%s", "");
        const ScriptMethod* m = frame->method;
        if (!m || !m->klass)
            continue;
        const ScriptClass* type = m->klass;
        if (!type->nameSpace.empty())
            text += type->nameSpace + ".";
        text += type->name + ":" + m->name + " (";
        for (size_t i = 0; i < m->params.size(); ++i)
        {
            if (i)
                text += ',';
            text += ScriptTypeName(m->params[i]);
        }
        text += ')';
        if (!frame->fileName.empty())
        {
            // A logging frame that knows its file still gets its method line; only the location is
            // held back.
            bool hidden = false;
            for (const auto& [name, ns] : kNoLocationFrames)
                hidden = hidden || (type->name == name && type->nameSpace == ns);
            if (hidden)
            {
                text += '\n';
                continue;
            }
            std::string file = frame->fileName;
            if (!folder.empty() && StartsWith(file, folder))
                file.erase(0, folder.size());
            text += kLocationOpener + file + ":" + std::to_string(frame->lineNumber) + ")";
        }
        text += '\n';
    }
    return text;
}

namespace
{
// The frames above this class's own (the engine calls it through the runtime, which
// pushes its frame; C++ callers push none).
std::string FormatCallerFrames()
{
    std::vector<ScriptStackFrame> frames = StackTraceUtility::CurrentFrames(0);
    size_t own = 0;
    // Stops at the first foreign frame, so frames of this class deeper in the stack stay in the
    // text.
    while (own < frames.size() && IsOwnFrame(frames[own].method))
        ++own;
    // These point into frames, which must stay alive and unchanged until formatting is done.
    std::vector<const ScriptStackFrame*> pointers;
    for (size_t i = own; i < frames.size(); ++i)
        pointers.push_back(&frames[i]);
    return StackTraceUtility::FormatStackFrames(pointers);
}
} // namespace

Ref<String> StackTraceUtility::ExtractStackTrace()
{
    return String::New(FormatCallerFrames());
}

bool StackTraceUtility::IsSystemFrameLine(const Ref<String>& line)
{
    if (line.IsNullReference())
        RaiseNullException("%s", "");
    const std::string text = line->ToUTF8();
    for (const char* prefix : kSystemFramePrefixes)
        if (StartsWith(text, prefix))
            return true;
    return false;
}

// Splits the text into trimmed lines first, because the system-frame test has to look one line
// ahead. Each line is then either dropped or rewritten, and every line kept ends in a line feed. A
// null trace gives an empty string.
Ref<String> StackTraceUtility::PostprocessStacktrace(Ref<String> trace, bool stripEngineInternalInformation)
{
    if (trace.IsNullReference())
        return String::New("");
    const std::string raw = trace->ToUTF8();
    const std::string folder = GetProjectFolder();
    std::vector<std::string> lines;
    for (size_t start = 0;;)
    {
        const size_t end = raw.find('\n', start);
        lines.push_back(Trim(std::string_view(raw).substr(start, end == std::string::npos ? std::string::npos : end - start)));
        // Text that ends in a line feed yields one more, empty entry, which the main loop skips.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    auto isSystem = [](const std::string& l) { return IsSystemFrameLine(String::New(l)); };
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::string line = lines[i];
        if (line.empty() || line[0] == '\n' || StartsWith(line, kSkipMarker))
            continue;
        if (stripEngineInternalInformation)
        {
            if (StartsWith(line, kStopMarker))
                break;
            // Of a run of system frames only the last survives, shortened to its name: "System.A:X
            // ()", "System.B:Y ()", "Game.C:Z ()" becomes "System.B:Y", "Game.C:Z ()". The last
            // entry of the list has no successor and is left whole.
            if (i + 1 < lines.size() && isSystem(line))
            {
                if (isSystem(lines[i + 1]))
                    continue;
                if (const size_t at = line.find(kArgumentMarker); at != std::string::npos)
                    line.erase(at);
            }
        }
        bool drop = false;
        for (const char* marker : kDropMarkers)
            drop = drop || Contains(line, marker);
        // A line that is one "<native...>" marker from end to end goes only when stripping. A line
        // with "<native> " in front of a frame stays, and loses just that wrapper below.
        if (drop || (stripEngineInternalInformation && StartsWith(line, kOpenMarker) && EndsWith(line, kCloseMarker)))
            continue;
        // From here the line is certain to be kept and is only rewritten. With folder "/proj/",
        // "at Game.A:Run () [0x00012] in: /proj/A.cs:7" ends up as "Game.A:Run () (at A.cs:7)".
        if (StartsWith(line, kPrefixMarker))
            line.erase(0, 3);
        if (const size_t at = line.find(kAddressMarker); at != std::string::npos)
        {
            const size_t close = line.find(kAddressCloseMarker, at);
            // An address without its closing bracket is left alone, since there is no telling
            // where it ends.
            if (close != std::string::npos && close > at)
                line.erase(at, close - at + 1);
        }
        RemoveAll(line, kWrapperMarker);
        RemoveAll(line, folder);
        for (char& c : line)
            if (c == '\\')
                c = '/';
        // Takes the last " in: " as the start of the location, so an earlier one in the line stays
        // as text. The closing bracket is added only when the opener was put in.
        if (const size_t at = line.rfind(kLocationMarker); at != std::string::npos)
        {
            line.replace(at, 5, kLocationOpener);
            line += ')';
        }
        out += line;
        out += '\n';
    }
    return String::New(out);
}

// Walks from the outer exception inwards, then joins the pieces in reverse and adds the caller's
// current frames. For A wrapping B the text is B's trace, "Rethrow as A: message", A's trace, then
// those frames. Either output pointer may be null and is then not written.
void StackTraceUtility::ExtractStringFromExceptionInternal(Ref<ScriptObject> exceptionObject, Ref<String>* message, Ref<String>* stackTrace)
{
    if (exceptionObject.IsNullReference())
        RaiseArgumentException("%s", "ExtractStringFromExceptionInternal called with null exception");
    const Ref<ExceptionObject> exception = exceptionObject.As<ExceptionObject>();
    // The earlier test covers a null argument; this one catches an object whose cast to an
    // exception fails.
    if (exception.IsNullReference())
        RaiseArgumentException("%s", "ExtractStringFromExceptionInternal called with an object that is not an exception");
    // Each level goes in front of the text so far; the pieces are kept in that order
    // and joined once, so a deep chain costs its length, not its length squared.
    std::vector<std::string> prepended;
    // Serves both as the size to reserve and as the sign that text already exists, in which case
    // the next trace needs a line feed after it.
    size_t traceLength = 0;
    std::string line;
    for (const ExceptionObject* current = exception.Get(); current; current = current->_innerException.Get())
    {
        std::string own = OwnTrace(*current);
        if (traceLength != 0)
            own += '\n';
        traceLength += own.size();
        prepended.push_back(std::move(own));
        const ScriptClass* k = current->GetScriptClass();
        // Overwritten at each level, so after the loop it describes the innermost exception, which
        // is what message receives.
        line = k ? k->name : std::string("Exception");
        const std::string text = current->GetMessage();
        // Trim only decides whether there is a message worth showing; the text itself is added
        // untrimmed.
        if (!Trim(text).empty())
            line += ": " + text;
        if (!current->_innerException.IsNullReference())
        {
            std::string rethrow = kRethrowPrefix + line + "\n";
            traceLength += rethrow.size();
            prepended.push_back(std::move(rethrow));
        }
    }
    std::string full;
    full.reserve(traceLength + 512);
    for (auto piece = prepended.rbegin(); piece != prepended.rend(); ++piece)
        full += *piece;
    full += '\n';
    full += FormatCallerFrames();
    if (message)
        *message = String::New(line);
    if (stackTrace)
        *stackTrace = String::New(full);
}

void StackTraceUtility::SetProjectFolder(Ref<String> folder)
{
    std::lock_guard<std::mutex> guard(s_FolderLock);
    s_ProjectFolder = ToUTF8(folder);
}

std::string StackTraceUtility::GetProjectFolder()
{
    // The string is copied while the lock is held, so callers can use the result without locking.
    std::lock_guard<std::mutex> guard(s_FolderLock);
    return s_ProjectFolder;
}

void UnhandledExceptionHandler::RegisterUECatcher()
{
    SubscribeUnhandledException(&HandleUnhandledException);
}

// Writes one error record per exception in the chain, outermost first. A null exception logs
// nothing, but the native handler is still called.
void UnhandledExceptionHandler::HandleUnhandledException(const Ref<ExceptionObject>& exception)
{
    if (!exception.IsNullReference())
    {
        auto text = [](const ExceptionObject* e) {
            const ScriptClass* k = e->GetScriptClass();
            const std::string m = e->GetMessage();
            return (k ? k->name : std::string("Exception")) + (m.empty() ? std::string() : ": " + m);
        };
        LogMessage((std::string(kPrefix) + text(exception.Get())).c_str(), 0, "", 0, kLogModeError, 0, 0, 0);
        for (const ExceptionObject* inner = exception->_innerException.Get(); inner; inner = inner->_innerException.Get())
            LogMessage((std::string(kInnerPrefix) + text(inner)).c_str(), 0, "", 0, kLogModeError, 0, 0, 0);
    }
    static InternalCall<void()> native{"OrvanEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler()"};
    native();
}

void RegisterEngineScriptLibraryClasses()
{
    ScriptImageBuilder img = RegisterScriptImage(kEngineImageName);
    // The names given here are how the runtime finds these methods: MonoManager looks up
    // RegisterUECatcher by text and skips the call if it is not found, so a renamed entry would
    // silently leave the hook unsubscribed.
    img.Class<StackTraceUtility>("OrvanEngine", "StackTraceUtility", kScriptClassSealed)
        .StaticMethod("ExtractStackTrace", &StackTraceUtility::ExtractStackTrace)
        .StaticMethod("PostprocessStacktrace", &StackTraceUtility::PostprocessStacktrace)
        .StaticMethod("ExtractStringFromExceptionInternal", &StackTraceUtility::ExtractStringFromExceptionInternal)
        .StaticMethod("SetProjectFolder", &StackTraceUtility::SetProjectFolder)
        .StaticMethod("IsSystemFrameLine", &StackTraceUtility::IsSystemFrameLine);
    img.Class<UnhandledExceptionHandler>("OrvanEngine", "UnhandledExceptionHandler", kScriptClassSealed)
        .StaticMethod("RegisterUECatcher", &UnhandledExceptionHandler::RegisterUECatcher);
}

void RegisterEngineScriptLibraryInternalCalls()
{
    RegisterInternalCall("OrvanEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler", &NativeUnhandledExceptionHandler);
}
} // namespace OrvanEngine
