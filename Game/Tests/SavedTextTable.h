#pragma once
// The active text table copied when made and put back by Restore (or at the end
// of its scope). Defaults such as the statistics' unit texts are added once per
// process to the table active at the time: a case that installs its own table
// and leaves an empty one behind drops them for every later case.
#include <memory>

#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game::test
{
class SavedTextTable
{
public:
    SavedTextTable()
        : m_Saved(std::make_shared<LocalizedTextTable::Texts>(LocalizedText::ActiveTable().get_Texts()), LocalizedText::ActiveTable().get_RightToLeft())
    {
    }
    SavedTextTable(const SavedTextTable&) = delete;
    SavedTextTable& operator=(const SavedTextTable&) = delete;
    ~SavedTextTable() { Restore(); }
    void Restore() { LocalizedText::SetTable(m_Saved); }

private:
    LocalizedTextTable m_Saved;
};
} // namespace Game::test
