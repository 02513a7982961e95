/*
 * Presents the rows held by DspPanelLogic to Qt views. Each data call reads the logic's current
 * row, so the logic has to be updated first and the change signalled afterwards through
 * rowChanged, rebuilt or refresh. Row counts are fixed, which is why dataChanged is enough and no
 * rows are ever inserted or removed.
 */
#include "dsppanel/dsp_models.h"

#include <QColor>
#include <QFont>

#include "dsppanel/dsp_panel_logic.h"

namespace tarvik {

// Blanks alone place the figures, so how they line up with the bar's ticks depends on the header
// font.
const char* const MeterScaleCaption =
    "0        10          20         30         40          50         60         70          "
    "80         90";

// first_ turns a model row into a panel row: row 0 of the middle grid is panel row 20.
DspGridModel::DspGridModel(const DspPanelLogic& logic, int grid, QObject* parent)
    : QAbstractTableModel(parent), logic_(logic), grid_(grid), first_(firstRowOfGrid(grid))
{
}

int DspGridModel::rowCount(const QModelIndex&) const { return rowCountOfGrid(grid_); }

QVariant DspGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int r = first_ + index.row();
    const DspGridRow& row = logic_.row(r);
    // Answered before the check for 255, because the delegate needs the row number for unused rows
    // too.
    if (role == RowIdRole) return r;
    if (role == Qt::TextAlignmentRole && (index.column() == ColNo || index.column() == ColEnc))
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    if (row.VALUE == 255) return QString();  // a parameter not in use: empty row
    switch (index.column()) {
    case ColNo: return row.USERNO;
    case ColName: return QString::fromStdString(row.PARAMNAME);
    case ColValue: return QString::fromStdString(row.DISPLAYVALUE());
    case ColEnc: return QString::fromStdString(encoderText(row.ENCODER));
    }
    return {};
}

QVariant DspGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[] = {"No", "Parameter name", "value", "enc"};
    return section >= 0 && section < ColumnCount ? QString(names[section]) : QVariant();
}

// Rows outside this grid are ignored, so a caller may offer the same row number to all three
// grids. Row 25 is model row 5 in the middle grid; in the left grid it gives 24, beyond its 19
// rows.
void DspGridModel::rowChanged(int r)
{
    const int i = r - first_;
    if (i < 0 || i >= rowCount()) return;
    emit dataChanged(index(i, 0), index(i, ColumnCount - 1));
}

// Signals every cell as changed instead of resetting the model, so a view keeps its selection and
// scroll position.
void DspGridModel::rebuilt()
{
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

MeterModel::MeterModel(const DspPanelLogic& logic, QObject* parent)
    : QAbstractTableModel(parent), logic_(logic)
{
}

QVariant MeterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const MeterRow& m = logic_.Meters[size_t(index.row() + 1)];
    // The bar's level is available under UserRole from any column; the bar column itself has no
    // display text because the delegate paints it.
    if (role == Qt::UserRole) return m.METER;
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case ColName: return QString::fromStdString(m.NAME);
    case ColHex: return QString::fromStdString(m.HEX);
    case ColPercent: return QString::fromStdString(m.PERCENT);
    case ColDb: return m.DB;
    case ColBar: return {};
    case ColMin: return m.MIN;
    case ColMax: return m.MAX;
    case ColDiff: return m.DIFF;
    }
    return {};
}

QVariant MeterModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[] = {"test point", "hex", "%", "dB", "", "min", "max", "dif"};
    // The bar's entry in the names table is blank; its caption is the dB scale.
    if (section == ColBar) return QString(MeterScaleCaption);
    return section >= 0 && section < ColumnCount ? QString(names[section]) : QVariant();
}

// Row 7 is the last of the eight meters.
void MeterModel::refresh() { emit dataChanged(index(0, 0), index(7, ColumnCount - 1)); }

GainModel::GainModel(const DspPanelLogic& logic, QObject* parent)
    : QAbstractTableModel(parent), logic_(logic)
{
}

// Only UserRole has a value: the gain cell is painted, not written as text.
QVariant GainModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::UserRole) return {};
    return logic_.Gain.METER;
}

void GainModel::refresh() { emit dataChanged(index(0, 0), index(0, 0)); }

}  // namespace tarvik
