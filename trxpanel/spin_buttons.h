#pragma once
// A pair of small up/down buttons, the panel's "spin buttons" for tuning and band
// steps. Repeats while held, as a tuning knob would.
#include <QWidget>

class QToolButton;

namespace tarvik {

class SpinButtons : public QWidget {
    Q_OBJECT
public:
    explicit SpinButtons(QWidget* parent = nullptr);
    QToolButton* up() const { return up_; }
    QToolButton* down() const { return down_; }

signals:
    void upClicked();
    void downClicked();

private:
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace tarvik
