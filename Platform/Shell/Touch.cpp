/*
 * Converts a touch's stored window points into a view's coordinates; a null view yields window
 * coordinates.
 */
#include "Platform/Shell/Touch.h"
#include "Platform/Shell/View.h"

namespace pal
{
    Point Touch::LocationInView(const View* v) const { return v ? v->ConvertFromWindow(m_Location) : m_Location; }
    Point Touch::PreviousLocationInView(const View* v) const { return v ? v->ConvertFromWindow(m_Previous) : m_Previous; }
}
