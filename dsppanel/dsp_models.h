#pragma once
// Item models over the panel logic's rows: the three parameter grids, the meter grid
// and the gain row. They hold no data of their own; the window tells them which rows
// changed so that only those cells repaint.
#include <QAbstractTableModel>

namespace tarvik {

class DspPanelLogic;

// Columns of a parameter grid: "No", "Parameter name", "value", "enc".
class DspGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColNo, ColName, ColValue, ColEnc, ColumnCount };
    enum Role { RowIdRole = Qt::UserRole + 1 };
    DspGridModel(const DspPanelLogic& logic, int grid, QObject* parent = nullptr);
    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return ColumnCount; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    // Grid row r (1..55) of this grid changed; a rebuild resets the whole grid.
    void rowChanged(int r);
    void rebuilt();
    int firstRow() const { return first_; }

private:
    const DspPanelLogic& logic_;
    int grid_;
    int first_;
};

// "test point", "hex", "%", "dB", the bar, "min", "max", "dif".
class MeterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColName, ColHex, ColPercent, ColDb, ColBar, ColMin, ColMax, ColDiff, ColumnCount };
    explicit MeterModel(const DspPanelLogic& logic, QObject* parent = nullptr);
    int rowCount(const QModelIndex& = {}) const override { return 8; }
    int columnCount(const QModelIndex& = {}) const override { return ColumnCount; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void refresh();

private:
    const DspPanelLogic& logic_;
};

class GainModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GainModel(const DspPanelLogic& logic, QObject* parent = nullptr);
    int rowCount(const QModelIndex& = {}) const override { return 1; }
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override;
    void refresh();

private:
    const DspPanelLogic& logic_;
};

// The bar column's caption: the dB scale.
extern const char* const MeterScaleCaption;

}  // namespace tarvik
