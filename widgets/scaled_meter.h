#pragma once
// A segment meter with its scale: each label is centred on the edge where the meter's
// reading reaches the label's value, so "100" sits exactly where ten segments of a
// 0..31 power bar end. Labels go to the right of a vertical meter and below a
// horizontal one; a trailing label (a unit such as "dB") follows the bar's end. The
// labels stay ordinary QLabels owned by the caller's naming (tests find them by name).
#include <QWidget>
#include <vector>

class QLabel;

namespace tarvik {

class SegmentMeter;

class ScaledMeter : public QWidget {
    Q_OBJECT
public:
    // Takes the meter as its child; the meter keeps its own thickness.
    explicit ScaledMeter(SegmentMeter* meter, QWidget* parent = nullptr);

    // label centred on the edge of `segments` lit segments (0 is the bar's start).
    void addLabel(QLabel* label, int segments);
    // label placed just past the bar's end, on the labels' line.
    void setTrailingLabel(QLabel* label);

    SegmentMeter* meter() const { return meter_; }
    // Offset along the bar of the edge where `segments` lit segments end, in this
    // widget's coordinates: x for a horizontal meter, y for a vertical one.
    int edgeAt(int segments) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Mark {
        QLabel* label;
        int segments;
    };
    void place();
    bool vertical() const;
    int labelWidth() const;
    int labelHeight() const;
    // Room kept before the bar's start and after its end, so end labels fit.
    int leadMargin() const;
    int tailMargin() const;

    SegmentMeter* meter_;
    std::vector<Mark> marks_;
    QLabel* trailing_ = nullptr;
};

}  // namespace tarvik
