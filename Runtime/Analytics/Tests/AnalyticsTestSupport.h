#pragma once
// Helpers of the analytics cases: an independent reader (python3's json) over written text.
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

namespace analytics_test
{
inline std::string TempPath(const char* stem)
{
    return std::string(::testing::TempDir()) + "/" + stem + "-" + std::to_string(::getpid());
}

// Runs python3 over the text (a file named by sys.argv[1]); false when python3 is missing.
inline bool RunPython(const std::string& text, const std::string& script, std::string& out)
{
    const std::string dataPath = TempPath("orvan-analytics-data");
    const std::string scriptPath = TempPath("orvan-analytics-script.py");
    std::ofstream(dataPath, std::ios::binary) << text;
    std::ofstream(scriptPath, std::ios::binary) << script;
    const std::string command = "python3 " + scriptPath + " " + dataPath + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return false;
    char buffer[4096];
    out.clear();
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    const int status = ::pclose(p);
    std::remove(dataPath.c_str());
    std::remove(scriptPath.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) != 127;
}
}
