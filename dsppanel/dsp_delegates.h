#pragma once
// Cell painting of the panel's grids: the parameter cells' colours, the meter bars of
// 1-dB segments in ten band colours, and the gain bar's coloured runs.
#include <QStyledItemDelegate>

namespace tarvik {

class DspPanelLogic;

class DspGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    DspGridDelegate(const DspPanelLogic& logic, QObject* parent = nullptr);
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;
    // The popup spin edit replaces the in-place editor.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return nullptr;
    }

private:
    const DspPanelLogic& logic_;
};

// Colour of 1-dB segment p (1-based) of a meter bar.
QColor meterBandColour(int p);
// Paints a bar of n 1-dB segments with tick marks every ten (ticks: how many).
void paintMeterBar(QPainter* p, const QRect& cell, int n, int ticks);
void paintGainBar(QPainter* p, const QRect& cell, int ad603, int adc, int agc);

class MeterBarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    MeterBarDelegate(const DspPanelLogic& logic, int barColumn, QObject* parent = nullptr);
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;

private:
    const DspPanelLogic& logic_;
    int barColumn_;
};

class GainBarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GainBarDelegate(const DspPanelLogic& logic, QObject* parent = nullptr);
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;

private:
    const DspPanelLogic& logic_;
};

}  // namespace tarvik
