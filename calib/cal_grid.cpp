/*
 * Holds the calibration points as a flat table in which only the power column can be edited. An
 * edit starts in the delegate's spin box, goes as a number to setData, and is stored there,
 * dropped, or refused with a signal. A stored edit or a new ADC reading announces just its own
 * cell, while a new set of rows resets the whole model.
 */
#include "calib/cal_grid.h"
#include "widgets/decimal_point.h"

#include <QBrush>
#include <QColor>
#include <QDoubleSpinBox>

namespace tarvik {

namespace {
const QColor SkyBlue(0xA6, 0xCA, 0xF0);
const QColor Aqua(0x00, 0xFF, 0xFF);
const QColor Maroon(0x80, 0x00, 0x00);
const QColor Silver(0xC0, 0xC0, 0xC0);
}  // namespace

int CalGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CalGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant CalGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const CalGridRow& r = rows_[size_t(index.row())];
    // A 0 in the first row shows as "0.00"; in a later row it shows as "no data", though EditRole
    // still gives the number.
    const bool noData = index.column() == ColWatts && index.row() > 0 && r.Watts == 0;
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == ColId) return r.Id;
        if (index.column() == ColAdc) return r.Adc;
        return noData ? QStringLiteral("no data") : QString::number(r.Watts, 'f', 2);
    case Qt::EditRole:
        if (index.column() == ColId) return r.Id;
        if (index.column() == ColAdc) return r.Adc;
        return r.Watts;
    case Qt::BackgroundRole:
        if (index.column() == ColId) return QBrush(SkyBlue);
        if (index.column() == ColAdc) return QBrush(Aqua);
        if (noData) return QBrush(Silver);
        return {};
    case Qt::ForegroundRole:
        if (index.column() != ColWatts) return QBrush(Maroon);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant CalGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case ColId: return QStringLiteral("Id");
    case ColAdc: return QStringLiteral("ADC output");
    case ColWatts: return QStringLiteral("Power (W)");
    default: return {};
    }
}

Qt::ItemFlags CalGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == ColWatts && wattsEditable_) f |= Qt::ItemIsEditable;
    return f;
}

bool CalGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != ColWatts || !wattsEditable_ ||
        index.row() >= rowCount())
        return false;
    bool ok = false;
    const double w = value.toDouble(&ok);
    // Written as a negated range so that NaN, which fails every comparison, is refused too. So -1
    // is dropped silently, while 700 passes here and is refused below with the signal.
    if (!ok || !(w >= 0 && w <= 99999.99)) return false;
    if (w > MaxWatts) {
        emit powerRefused(index.row(), w);
        return false;
    }
    CalGridRow& r = rows_[size_t(index.row())];
    if (w == r.Watts) return true;  // an edit that changed nothing keeps the exact power
    r.Watts = w;
    // The record's hundredths belong to the power before the edit and would now contradict Watts.
    r.Hundredths.reset();
    emit dataChanged(index, index);
    return true;
}

void CalGridModel::setRows(std::vector<CalGridRow> rows)
{
    beginResetModel();
    // The rows may change only between the two reset calls, or views would go on using indexes
    // into the old ones.
    rows_ = std::move(rows);
    endResetModel();
}

void CalGridModel::setAdc(int row, int adc)
{
    if (row < 0 || row >= rowCount()) return;
    rows_[size_t(row)].Adc = adc;
    const QModelIndex i = index(row, ColAdc);
    emit dataChanged(i, i);
}

// Nothing is announced to the views: flags() and setData read the switch when called, so an editor
// already open has its entry refused.
void CalGridModel::setWattsEditable(bool on) { wattsEditable_ = on; }

QWidget* CalWattsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const
{
    auto* e = new QDoubleSpinBox(parent);
    // Wider than MaxWatts on purpose: a spin box limited to 655.35 would not let a larger power
    // reach setData, and powerRefused would never be emitted.
    e->setRange(0, 99999.99);
    e->setDecimals(2);
    useDecimalPoint(e);
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    e->setFrame(false);
    return e;
}

void CalWattsDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<QDoubleSpinBox*>(editor)->setValue(index.data(Qt::EditRole).toDouble());
}

void CalWattsDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    auto* e = static_cast<QDoubleSpinBox*>(editor);
    // Turns text still being typed into the value first; without it value() could return the
    // earlier number.
    e->interpretText();
    model->setData(index, e->value(), Qt::EditRole);
}

}  // namespace tarvik
