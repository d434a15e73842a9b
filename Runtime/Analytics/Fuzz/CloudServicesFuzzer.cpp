// What reaches the cloud services' code from outside: the first byte picks the reader.
// 0: a response header text (with or without an error text) as the REST client parses it;
// 1: a remote configuration document and a persistent values text;
// 2: an archived block folder, its events file and header file, loaded through a small
//    buffer, saved back and deleted.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Analytics/ConnectConfig.h"
#include "Runtime/Analytics/DataBlock.h"
#include "Runtime/Analytics/PersistentValues.h"
#include "Runtime/Analytics/RestClient.h"

namespace
{
const std::string& CloudFuzzFolder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/cloud-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

void WriteCloudFuzzFile(const std::string& path, const std::string& bytes)
{
    if (FILE* f = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0] % 3;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode == 0)
    {
        OrvanEngine::CloudWebService::WWWRestClient client;
        const size_t split = text.find('\0');
        const std::string error = split == std::string::npos ? std::string() : text.substr(split + 1);
        client.ParseResponseHeaders(text.substr(0, split), split == std::string::npos ? nullptr : &error);
        const int32_t code = client.GetResponseCode();
        if (split == std::string::npos && code == 0)
            __builtin_trap();   // without an error text a code is always found or 200
        for (const auto& [name, value] : client.GetResponseHeaders())
        {
            if (!client.GetResponseHeader(name))
                __builtin_trap();
            if (!value.empty() && value.back() == '\r')
                __builtin_trap();
        }
        return 0;
    }
    if (mode == 1)
    {
        OrvanEngine::Connect::ConnectConfig config;
        config.Parse(text);
        if (config.dispatchRetryInSec.empty() || config.dispatchRetryInSec.size() > OrvanEngine::Connect::ConnectConfig::kMaxRetryDelays)
            __builtin_trap();
        OrvanEngine::Connect::PersistentValues values;
        values.FromJsonText(text);
        std::string saved;
        values.ToJsonText(saved);
        OrvanEngine::Connect::PersistentValues again;
        // Strings are written up to their first NUL byte.
        const std::string etag = values.configEtag.substr(0, values.configEtag.find('\0'));
        if (!again.FromJsonText(saved) || again.configEtag != etag || again.appInfoHash != values.appInfoHash)
            __builtin_trap();
        return 0;
    }
    // An events file and a header file, split at the first NUL.
    const size_t split = text.find('\0');
    const std::string dir = CloudFuzzFolder() + "/170000000000001.00000000";
    ::mkdir(dir.c_str(), 0755);
    WriteCloudFuzzFile(dir + "/e", text.substr(0, split));
    if (split != std::string::npos)
        WriteCloudFuzzFile(dir + "/s", text.substr(split + 1));
    else
        std::remove((dir + "/s").c_str());
    OrvanEngine::CloudWebService::DataBlock block;
    block.folder = CloudFuzzFolder();
    char buffer[64];
    if (block.Load("170000000000001.00000000", buffer, sizeof buffer))
    {
        for (const OrvanEngine::CloudWebService::EventEntry* e : block.events)
            if (e->text.find('\n') != std::string::npos)
                __builtin_trap();
        std::string body;
        block.WriteLineFramed(body, block.events.size(), "common");
        block.Save();
    }
    block.Delete("170000000000001.00000000");
    return 0;
}
