#pragma once
// The ruler above the report editor: tick bars at the default tab stops, a base line,
// and three draggable indent markers (first line above the line, left indent below it,
// right indent at the right end). The ruler only moves markers; the window turns a
// dropped marker into indents (RulerGeometry) and places the markers again.
#include <QWidget>

#include "reports/ruler_geometry.h"

namespace tarvik {

class RulerMarker : public QWidget {
    Q_OBJECT
public:
    enum Kind { FirstIndent, LeftIndent, RightIndent };
    RulerMarker(Kind kind, QWidget* parent);
    Kind kind() const { return kind_; }

signals:
    void dropped(RulerMarker* marker, int halfWidth);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Kind kind_;
    bool dragging_ = false;
    int halfWidth_ = 0;
};

class Ruler : public QWidget {
    Q_OBJECT
public:
    explicit Ruler(QWidget* parent = nullptr);
    RulerMarker* FirstInd;
    RulerMarker* LeftInd;
    RulerMarker* RightInd;

    // Places the markers for a paragraph's indents.
    void showIndents(const rtf::ParaIndents& p);
    int baseLineWidth() const { return baseLineWidth_; }

signals:
    void markerDropped(RulerMarker* marker, int halfWidth);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int baseLineWidth_ = 0;
    rtf::ParaIndents indents_;
};

}  // namespace tarvik
