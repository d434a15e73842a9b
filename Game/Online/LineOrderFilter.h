#pragma once
// A filter of the interface texts' pipeline. The line-order filter, first in
// the list, reverses the lines of a text that carries its trigger (a
// right-to-left mark, which such multi-line texts start their lines with) and
// stops the pipeline there; other texts pass untouched.
#include <string>

namespace Game::Online
{
class ITextFilter
{
public:
    virtual ~ITextFilter() = default;
    // False stops the pipeline and keeps the text as it is now.
    virtual bool Apply(std::string& text) = 0;
    virtual bool Restore(std::string& text) = 0;
};

class LineOrderFilter final : public ITextFilter
{
public:
    // U+200F, the right-to-left mark, in UTF-8.
    static constexpr const char* kTrigger = "\xE2\x80\x8F";
    bool Apply(std::string& text) override;
    bool Restore(std::string&) override { return true; }

private:
    char separator = '\n';
};
} // namespace Game::Online
