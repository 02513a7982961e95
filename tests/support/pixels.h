#pragma once
// Reading a rendered window back: where text was drawn and where a meter's lit
// segments end, so a test can check that a scale label sits where its value lands.
#include <QImage>
#include <algorithm>
#include <climits>
#include <QLabel>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

namespace tarvik::test {

// r of a widget, in the coordinates of one of its ancestors (the grabbed window).
inline QRect rectIn(const QWidget* w, const QWidget* ancestor)
{
    return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size());
}

// Centre of the pixels in r that differ from the colour of r's top-left pixel (the
// text of a label on its background); nothing when r holds no ink.
inline std::optional<QPointF> inkCentre(const QImage& img, const QRect& r)
{
    const QRect in = r.intersected(img.rect());
    const QColor bg = img.pixelColor(in.topLeft());
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            if (img.pixelColor(x, y) != bg) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (left > right) return std::nullopt;
    return QPointF((left + right + 1) / 2.0, (top + bottom + 1) / 2.0);
}

// Where the lit part of a bar ends, read along the bar's middle line: for a horizontal
// bar the x just past its right-most lit pixel, for a vertical one the y of the edge
// above its top-most lit pixel. lit() tells a lit pixel from an unlit one or a gap.
inline std::optional<int> litEnd(const QImage& img, const QRect& bar, Qt::Orientation o,
                                 const std::function<bool(const QColor&)>& lit)
{
    if (o == Qt::Horizontal) {
        const int y = bar.top() + bar.height() / 3;  // above a tick band at the bottom
        for (int x = bar.right(); x >= bar.left(); --x)
            if (lit(img.pixelColor(x, y))) return x + 1;
    } else {
        const int x = bar.left() + bar.width() / 3;
        for (int y = bar.top(); y <= bar.bottom(); ++y)
            if (lit(img.pixelColor(x, y))) return y;
    }
    return std::nullopt;
}

}  // namespace tarvik::test
