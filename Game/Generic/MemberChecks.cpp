#include "Game/Generic/MemberChecks.h"

namespace Game
{
void CheckFactory::RecordSite(std::string& file, int32_t& line, const SourceSite& site)
{
    std::string_view f = site.file;
    if (f.empty() || site.line == 0)
    {
        file.clear();
        line = -1;
        return;
    }
    // From the source root on: the part from the last top-level folder of the game.
    for (std::string_view root : {"/Game/", "/ScriptApi/", "/Tools/"})
        if (size_t at = f.rfind(root); at != std::string_view::npos)
        {
            f.remove_prefix(at + 1);
            break;
        }
    file.assign(f);
    line = static_cast<int32_t>(site.line);
}
} // namespace Game
