/*
 * Raises a cell's conversion error again under its own script class, with the cell's position in
 * the message.
 */
#include "Game/Generic/TableCells.h"

#include "Game/Base/Errors.h"

namespace Game
{
void RaiseAtCell(const OrvanEngine::ScriptException& e, const std::string& source, int32_t line, int32_t cell)
{
    const OrvanEngine::ScriptClass* k = e.GetScriptClass();
    // Line index 0 is shown as 1; the cell keeps its index.
    const std::string where = source + ": line " + std::to_string(line + 1) + ", cell " + std::to_string(cell) + ": " + ErrorMessage(e);
    if (!k)
        OrvanEngine::RaiseScriptException(nullptr, "System", "FormatException", where);
    OrvanEngine::RaiseScriptException(nullptr, k->nameSpace.c_str(), k->name.c_str(), where);
}
} // namespace Game
