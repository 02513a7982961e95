#pragma once
// The report window's ruler in numbers: where its three indent markers stand for a
// paragraph's indents, and what indents a dragged marker gives back. Indents are whole
// points, the ruler counts pixels at 4/3 per point; every division truncates towards
// zero. The markers are glyphs MarkerWidth pixels wide.
#include "reports/rtf_qt.h"

namespace tarvik {

struct RulerGeometry {
    static constexpr int Height = 26;
    static constexpr int MarkerWidth = 11;
    static constexpr int LineLeft = 4;           // the base line's offset from the left edge
    static constexpr int DefaultTabPx = 48;      // a bar at every default tab stop (half an inch)

    // Left edges of the markers for a paragraph, on a ruler rulerWidth pixels wide.
    static int firstLeft(const rtf::ParaIndents& p) { return p.first * 4 / 3 + 2; }
    static int leftLeft(const rtf::ParaIndents& p) { return (p.left + p.first) * 4 / 3 + 2; }
    static int rightLeft(const rtf::ParaIndents& p, int rulerWidth)
    {
        return rulerWidth - (p.right + 6) * 4 / 3 - 6;
    }
    static int baseLineWidth(int rulerWidth) { return rulerWidth - 2 * LineLeft; }

    // The indents after a marker was let go at markerLeft (halfWidth: the half-width
    // remembered when the drag started). Dragging the first-line marker also takes the
    // left indent anew from where the left-indent marker stands (leftMarkerLeft), so the
    // other lines stay where they are.
    static rtf::ParaIndents dropFirst(rtf::ParaIndents p, int markerLeft, int halfWidth, int leftMarkerLeft)
    {
        p.first = (markerLeft + halfWidth - 6) * 3 / 4;
        return dropLeft(p, leftMarkerLeft, halfWidth);
    }
    static rtf::ParaIndents dropLeft(rtf::ParaIndents p, int markerLeft, int halfWidth)
    {
        p.left = (markerLeft + halfWidth - 6) * 3 / 4 - p.first;
        return p;
    }
    static rtf::ParaIndents dropRight(rtf::ParaIndents p, int markerLeft, int halfWidth, int rulerWidth)
    {
        p.right = (rulerWidth + halfWidth - markerLeft - 2) * 3 / 4 - 12;
        return p;
    }
};

}  // namespace tarvik
