#pragma once
// The calibration window's grid table: one row per point with `id` 1 to 32, the ADC
// reading and the power in watts, drawn as the window shows them (sky blue Id cells,
// aqua ADC cells, maroon text, "no data" on silver for a power of 0 below row 1).
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <optional>
#include <vector>

namespace tarvik {

struct CalGridRow {
    int Id = 0;
    int Adc = 0;
    double Watts = 0;
    // The record's own hundredths while the power has not been edited, so a calibration
    // opened and saved again keeps its powers exactly.
    std::optional<int32_t> Hundredths;
};

class CalGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColId = 0, ColAdc = 1, ColWatts = 2 };
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Empties the table and fills it again.
    void setRows(std::vector<CalGridRow> rows);
    const std::vector<CalGridRow>& rows() const { return rows_; }
    void setAdc(int row, int adc);
    // Powers cannot be typed while the grid shows a curve nothing would keep.
    void setWattsEditable(bool on);

    // The most a typed power can be: what the controller's packet carries (16-bit
    // hundredths of a watt).
    static constexpr double MaxWatts = 655.35;

signals:
    // A typed power over MaxWatts was not taken; the window says why once the editor
    // has closed.
    void powerRefused(int row, double watts);

private:
    std::vector<CalGridRow> rows_;
    bool wattsEditable_ = true;
};

// Typed powers, two decimals; the model refuses what the controller could not take.
class CalWattsDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

}  // namespace tarvik
