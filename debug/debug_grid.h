#pragma once
// The monitor's two grids: an in-memory table of rows (ID, VARNAME, VARVALUE,
// VARTYPE, SHOWAS), a view sorted by a click on a column header, and the cell drawing
// of debug_value.h. No selection, no focus rectangle, a vertical scroll bar only.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <array>
#include <vector>

#include "debug/debug_reply.h"

class QSortFilterProxyModel;

namespace tarvik {

class DebugTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColID, ColVARNAME, ColVARVALUE, ColVARTYPE, ColSHOWAS, ColumnCount };

    // captions: the header text of each column.
    DebugTableModel(const std::array<QString, ColumnCount>& captions, QObject* parent = nullptr);

    // Empties the table and appends the rows in order.
    void setRows(std::vector<DebugTableRow> rows);
    const std::vector<DebugTableRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    std::array<QString, ColumnCount> captions_;
    std::vector<DebugTableRow> rows_;
};

// Draws the Id (teal, centred), name (blue, right-aligned) and value cells.
class DebugCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class DebugGrid final : public QTableView {
    Q_OBJECT
public:
    // minWidths: the least width of each column (0: no bound); hidden columns are
    // not shown.
    DebugGrid(DebugTableModel* table, const std::array<int, DebugTableModel::ColumnCount>& minWidths,
              std::initializer_list<int> hidden, QWidget* parent = nullptr);
    DebugTableModel* table() const { return table_; }
    int minWidth(int column) const { return minWidths_[size_t(column)]; }
    // The text a cell shows, in the grid's current (sorted) order.
    QString cellText(int row, int column) const;

signals:
    // A column's width changed (by the user or the fitting), after its bound.
    void columnResized(int column);

private:
    DebugTableModel* table_;
    QSortFilterProxyModel* proxy_;
    std::array<int, DebugTableModel::ColumnCount> minWidths_;
    bool bounding_ = false;
};

}  // namespace tarvik
