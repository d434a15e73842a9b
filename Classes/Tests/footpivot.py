"""The root-motion mixer's planted-foot pivot, derived for the walking-sample cases."""


class FootPivot:
    """Each pass moves the root so that the foot planted last pass stays put: the pivot is
    the point between the feet weighted by how little each foot moved, kept for the next pass."""

    def __init__(self):
        self.pivot, self.weight, self.first = 0.0, 0.5, True

    def step(self, p, L, R, GL, GR, dt, correct):
        """The root's move p corrected by the last pass's pivot when `correct`; L, R are the
        feet at the pass's start, GL, GR at its end, dt the pass's weighted time."""
        left = abs(GL + p - L) / dt if dt else 0.0
        right = abs(GR + p - R) / dt if dt else 0.0
        if correct and not self.first:
            p += self.pivot - (L + (R - L) * self.weight)
        self.weight = min(1.0, max(0.0, left / (left + right))) if left + right > 0 else 0.5
        self.pivot = GL + (GR - GL) * self.weight
        self.first = False
        return p
