#pragma once
// A veil over displays whose values are no longer live (the controller stopped
// answering): it dims everything under it, shows a short note in the middle, and takes
// the mouse, so nothing under it can be clicked or edited. It follows the size of the
// widget it covers and is hidden until shown.
#include <QWidget>

namespace tarvik {

class DimOverlay : public QWidget {
    Q_OBJECT
public:
    explicit DimOverlay(QWidget* covered);
    void setNote(const QString& note);
    QString note() const { return note_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    QString note_;
};

}  // namespace tarvik
