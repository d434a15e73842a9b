/*
 * Holds the state of one finger: public fields that are set directly, and private current and
 * previous locations in window points, which are converted to a view's coordinates on request. The
 * view is held weakly, so a touch does not keep it alive.
 */
#pragma once
// A touch object: one finger from down to up, with stable identity.
#include "Platform/Foundation/Geometry.h"

#include <memory>

namespace pal
{
    class View;

    enum TouchPhase { kTouchBegan = 0, kTouchMoved = 1, kTouchStationary = 2, kTouchEnded = 3, kTouchCancelled = 4 };
    enum TouchType { kTouchDirect = 0, kTouchIndirect = 1, kTouchStylus = 2 };

    class Touch
    {
    public:
        int phase = kTouchBegan;
        int type = kTouchDirect;
        int tapCount = 1;
        double timestamp = 0;
        double force = 0;
        double maximumPossibleForce = 0;
        double majorRadius = 20;
        double majorRadiusTolerance = 5;
        double altitudeAngle = 0;

        // Null once the view is gone. The raw pointer does not extend the view's life.
        View* GetView() const { return m_View.lock().get(); }
        void SetView(const std::shared_ptr<View>& v) { m_View = v; }
        // Window coordinates in points.
        void SetWindowLocation(Point p) { m_Previous = m_Location; m_Location = p; }
        // Sets both points outright instead of shifting the current one into the previous.
        void SetWindowLocations(Point now, Point previous) { m_Location = now; m_Previous = previous; }

        Point LocationInView(const View* v) const;
        Point PreviousLocationInView(const View* v) const;

    private:
        std::weak_ptr<View> m_View;
        Point m_Location;
        Point m_Previous;
    };
}
