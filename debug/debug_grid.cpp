/*
 * Shows debug rows in a sortable table whose cells are drawn by hand. Rows enter through setRows()
 * into DebugTableModel, pass through a QSortFilterProxyModel that holds the sort order, and are
 * painted by DebugCellDelegate. The model hands out plain field text; how a value looks is worked
 * out by debugValueCell() at paint time from the type, show-as and value of the same row.
 * cellText() calls the same function, so its text follows the same rules as the drawing.
 */
#include "debug/debug_grid.h"

#include <QHeaderView>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <algorithm>

#include "debug/debug_value.h"

namespace tarvik {

namespace {

QColor colour(uint32_t rgb) { return QColor::fromRgb(QRgb(0xFF000000u | rgb)); }

QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// The table holds the controller's bytes as Latin-1 text: back to the same bytes.
std::string bytes(const QString& s)
{
    const QByteArray b = s.toLatin1();
    return std::string(b.constData(), size_t(b.size()));
}

// Reads a neighbouring cell through the index's own model, which is the proxy in DebugGrid, so the
// fields still belong to one row after sorting. Hidden columns can be read this way too.
std::string text(const QModelIndex& index, int column)
{
    return bytes(index.sibling(index.row(), column).data().toString());
}

}  // namespace

DebugTableModel::DebugTableModel(const std::array<QString, ColumnCount>& captions, QObject* parent)
    : QAbstractTableModel(parent), captions_(captions)
{
}

void DebugTableModel::setRows(std::vector<DebugTableRow> rows)
{
    // The reset makes the proxy drop its row mapping and build it anew; without this pair it would
    // go on using the rows of the old table.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int DebugTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int DebugTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DebugTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    if (role != Qt::DisplayRole) return {};
    const DebugTableRow& r = rows_[size_t(index.row())];
    switch (index.column()) {
    case ColID: return r.ID;  // a number, so the Id column sorts as one
    case ColVARNAME: return latin1(r.VARNAME);
    case ColVARVALUE: return latin1(r.VARVALUE);
    case ColVARTYPE: return latin1(r.VARTYPE);
    case ColSHOWAS: return latin1(r.SHOWAS);
    default: return {};
    }
}

QVariant DebugTableModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return captions_[size_t(section)];
    return QAbstractTableModel::headerData(section, o, role);
}

void DebugCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    // The pen, font and clip set below are undone by restore(), so each branch has to end in break
    // and not in return.
    p->save();
    // The grid's own colour, never a selection or focus look.
    p->fillRect(option.rect, option.palette.base());
    p->setClipRect(option.rect);
    const QRect r = option.rect.adjusted(DebugCellInset, DebugCellInset, 0, 0);
    const std::string showAs = text(index, DebugTableModel::ColSHOWAS);
    QFont plain = option.font;
    p->setFont(plain);
    const QString own = index.data().toString();
    switch (index.column()) {
    case DebugTableModel::ColID:
        p->setPen(colour(DebugColour::Teal));
        p->drawText(r, Qt::AlignHCenter | Qt::AlignTop, own);
        break;
    case DebugTableModel::ColVARNAME:
        p->setPen(colour(DebugColour::Name));
        p->drawText(r.adjusted(0, 0, -DebugNameRightGap, 0), Qt::AlignRight | Qt::AlignTop, own);
        break;
    case DebugTableModel::ColVARVALUE: {
        const DebugValueCell c =
            debugValueCell(text(index, DebugTableModel::ColVARTYPE), showAs, bytes(own));
        if (c.kind == DebugValueCell::Kind::Blank) break;
        if (c.kind == DebugValueCell::Kind::Plain) {
            p->setPen(colour(c.Colour));
            p->drawText(r, Qt::AlignLeft | Qt::AlignTop, own);
            break;
        }
        QFont italic = plain;
        italic.setItalic(true);
        QFont bold = plain;
        bold.setBold(true);
        // The value follows its label at the documented offset; with a wider font
        // than the form's it moves right rather than run into the label.
        auto part = [&](int x, const std::string& label, const std::string& value, uint32_t c2) {
            p->setFont(italic);
            p->setPen(colour(DebugColour::Teal));
            const QString l = latin1(label);
            p->drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignTop, l);
            // A label 40 pixels wide puts the value 41 pixels in, unless DebugLabelOffset is
            // larger. The width is measured in italic because the label is drawn in it.
            const int vx = x + std::max(DebugLabelOffset, QFontMetrics(italic).horizontalAdvance(l) + 1);
            p->setFont(bold);
            p->setPen(colour(c2));
            const QString v = latin1(value);
            // In a narrow column vx can lie past the right edge; the width then becomes 0 rather
            // than negative.
            p->drawText(QRect(vx, r.top(), std::max(0, r.right() - vx), r.height()),
                        Qt::AlignLeft | Qt::AlignTop, v);
            return vx + QFontMetrics(bold).horizontalAdvance(v);
        };
        const int end = part(r.left(), c.Label, c.Text, c.Colour);
        if (!c.BinLabel.empty()) {
            // The binary part starts at a fixed column, so it lines up from row to row, unless the
            // first value reaches too far: one that ends at x = 90 pushes it to at least 96.
            const int bx = std::max(option.rect.left() + DebugBinaryColumn, end + 6);
            part(bx, c.BinLabel, c.BinText, DebugColour::Navy);
        }
        break;
    }
    default:
        p->setPen(colour(debugRowColour(showAs)));
        p->drawText(r, Qt::AlignLeft | Qt::AlignTop, own);
        break;
    }
    p->restore();
}

DebugGrid::DebugGrid(DebugTableModel* table, const std::array<int, DebugTableModel::ColumnCount>& minWidths,
                     std::initializer_list<int> hidden, QWidget* parent)
    : QTableView(parent), table_(table), minWidths_(minWidths)
{
    // The drawing offsets (25 and 65 pixels) are laid out for an 8-point face.
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(table_);
    // The model has to be set before columns are hidden, since the header has no sections until
    // then.
    setModel(proxy_);
    setItemDelegate(new DebugCellDelegate(this));
    for (int c : hidden) setColumnHidden(c, true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrap(false);
    verticalHeader()->hide();
    // Measured with the 8-point font set above, so the font has to come first.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* h = horizontalHeader();
    h->setStretchLastSection(false);
    h->setSectionsMovable(false);
    h->setMinimumSectionSize(1);
    h->setStyleSheet("QHeaderView::section { color: #800000; font-weight: bold; }");
    // No order until a header is clicked: rows stand as the controller listed them.
    h->setSortIndicator(-1, Qt::AscendingOrder);
    // Switching sorting on sorts at once by the header's current indicator, so the -1 has to be in
    // place before this call; otherwise the rows would start out ordered by a column.
    setSortingEnabled(true);
    connect(h, &QHeaderView::sectionResized, this, [this, h](int column, int, int size) {
        if (bounding_) return;
        const int least = minWidths_[size_t(column)];
        if (size < least) {
            // resizeSection() emits sectionResized again before it returns, and the flag makes
            // that inner call leave early. With a bound of 50 and a drag to 30, the inner call for
            // 50 is ignored and columnResized goes out once, when the column already has its final
            // width.
            bounding_ = true;
            h->resizeSection(column, least);
            bounding_ = false;
        }
        emit columnResized(column);
    });
}

QString DebugGrid::cellText(int row, int column) const
{
    // row counts in the sorted order, so the index has to come from the proxy and not from table_.
    const QModelIndex i = proxy_->index(row, column);
    if (column != DebugTableModel::ColVARVALUE) return i.data().toString();
    const DebugValueCell c = debugValueCell(text(i, DebugTableModel::ColVARTYPE),
                                            text(i, DebugTableModel::ColSHOWAS), bytes(i.data().toString()));
    return latin1(debugCellText(c));
}

}  // namespace tarvik
