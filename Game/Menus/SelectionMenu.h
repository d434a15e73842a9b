#pragma once
// A content whose entries are chosen one at a time: the id of the entry chosen now (0: none), and
// what choosing it leads to, as the content's own control for it does.
#include <cstdint>

namespace Game
{
class ISelectionMenu
{
public:
    virtual ~ISelectionMenu() = default;
    virtual int32_t CurrentSelectionId() const = 0;
    virtual void ActivateSelection() = 0;
};
} // namespace Game
