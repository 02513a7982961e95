#pragma once
// The program's hints: Qt tooltips that come up after 500 ms and stay up 4000 ms,
// everywhere in the program.
#include <QObject>
#include <QProxyStyle>

class QApplication;

namespace tarvik {

constexpr int HintPauseMs = 500;
constexpr int HintHideMs = 4000;

// The application's style with the hint pause.
class HintStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

// Shows a widget's tooltip for HintHideMs (or the widget's own duration when it has one).
class HintFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Hints on: the style and the filter, for the whole application.
void installHints(QApplication& app);

}  // namespace tarvik
