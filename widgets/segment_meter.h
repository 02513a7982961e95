#pragma once
// A bar of equal segments, lit from one end, each lit segment in its own colour; with
// optional tick marks below. The DSP panel's level bars and S-meter and the DDS
// panel's S-meter and power bars are all drawn by it. It repaints only when the
// number of lit segments or the colours change.
#include <QColor>
#include <QWidget>
#include <functional>
#include <vector>

namespace tarvik {

class SegmentMeter : public QWidget {
    Q_OBJECT
public:
    explicit SegmentMeter(QWidget* parent = nullptr);

    void setSegmentCount(int n);
    int segmentCount() const { return count_; }
    // Lit segments, clamped to 0..segmentCount().
    void setLit(int n);
    int lit() const { return lit_; }
    // Colour of segment i (0 is the first lit) when lit; unlit segments use unlitColor.
    void setSegmentColors(std::vector<QColor> colors);
    void setUniformColor(const QColor& c);
    void setUnlitColor(const QColor& c);
    // Segment indexes that get a tick mark below the bar.
    void setTicks(std::vector<int> ticks);
    void setOrientation(Qt::Orientation o);
    Qt::Orientation orientation() const { return orientation_; }
    void setGap(int px);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int count_ = 20;
    int lit_ = 0;
    int gap_ = 1;
    Qt::Orientation orientation_ = Qt::Horizontal;
    std::vector<QColor> colors_;
    QColor unlit_{40, 40, 40};
    std::vector<int> ticks_;
};

}  // namespace tarvik
