/*
 * Draws the projects grid by hand and turns mouse and keyboard input into changes of one shared
 * view object. A group panel, a header and a scrolling body are stacked vertically; each keeps a
 * pointer back to the grid and reads the grouping, column order and entries from its view. Input
 * goes through the grid's own methods, which change the view, then call changed() to drop cached
 * heights and refresh the scroll range, and only then scroll to the focus and emit signals. The
 * scroll bar counts entries, not pixels, so painting and hit testing both walk down from the top
 * entry, adding up entry heights. Cell positions come from geometry(), which header and body share
 * so that captions stay above their cells.
 */
#include "projects/project_grid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "projects/project_codes.h"

namespace tarvik {

namespace {

// Text padding at the left and right of a cell. lineHeight() subtracts it twice from the cell
// width before wrapping, so measuring and painting must use the same value.
constexpr int CellPad = 3;
// Left indent of the preview text, used both in measuring the wrapped height and in painting; if
// the two differed, lines would break in other places than measured.
constexpr int PreviewIndent = 14;
constexpr int GroupBoxHeight = 20;

enum class CellStyle { Plain, Owner, Title };

// Picks the style by the column's field name, so it holds wherever the column is moved. Both
// lineHeight() and the body's painting ask here, because bold text is wider and may wrap sooner.
CellStyle styleOf(int column)
{
    const char* f = projectGridColumns()[size_t(column)].field;
    if (!qstrcmp(f, "username") || !qstrcmp(f, "name") || !qstrcmp(f, "callsign")) return CellStyle::Owner;
    if (!qstrcmp(f, "title")) return CellStyle::Title;
    return CellStyle::Plain;
}

QFont boldOf(QFont f)
{
    f.setBold(true);
    return f;
}

}  // namespace

// ---------------------------------------------------------------------------------
// The group panel: the grouping columns as boxes, one step lower for each level.
class ProjectGrid::GroupPanel : public QWidget {
public:
    // The fixed height leaves room for boxes at two offsets: 2 * 20 + 6 = 46 pixels, while the
    // lower box ends at 15 + 20 = 35.
    explicit GroupPanel(ProjectGrid* grid) : QWidget(grid), grid_(grid)
    {
        setObjectName("GroupPanel");
        setFixedHeight(2 * GroupBoxHeight + 6);
    }

    // Lays the boxes out from the left until it reaches the wanted column; a column that does not
    // group gives a null rectangle. With captions 40 and 60 pixels wide, the first box is at x 6,
    // 56 wide, and the second at 6 + 56 + 8 = 70, 76 wide. The vertical offset alternates between
    // 3 and 15, so a third box is back at the upper height.
    QRect boxRect(int column) const
    {
        const auto& g = grid_->view_->grouping();
        QFontMetrics fm(font());
        int x = 6;
        for (size_t i = 0; i < g.size(); ++i) {
            const int w = fm.horizontalAdvance(projectGridColumns()[size_t(g[i])].title()) + 16;
            const QRect r(x, 3 + int(i % 2) * (GroupBoxHeight / 2 + 2), w, GroupBoxHeight);
            if (g[i] == column) return r;
            x += w + 8;
        }
        return {};
    }
    // The place a box dropped at x takes among the grouping columns.
    int positionAt(int x) const
    {
        // A box's centre decides: left of it means before that box. With boxes centred near 33 and
        // 107, a drop at x 50 gives 1 and a drop at 200 gives 2, the end of the list.
        const auto& g = grid_->view_->grouping();
        for (size_t i = 0; i < g.size(); ++i)
            if (x < boxRect(g[i]).center().x()) return int(i);
        return int(g.size());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), GroupPanelColour);
        p.setPen(GroupPanelText);
        const auto& g = grid_->view_->grouping();
        if (g.empty()) {
            p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       "Drag a column header here to group by that column");
            return;
        }
        // Each box is placed by boxRect(), the same method the mouse handlers use, so what is
        // drawn is what can be grabbed.
        for (int c : g) {
            const QRect r = boxRect(c);
            p.fillRect(r, HeaderColour);
            p.setPen(GridLineColour);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignCenter, projectGridColumns()[size_t(c)].title());
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Remembers which box was pressed, or -1 for the bare panel, where a release then does
        // nothing.
        pressed_ = -1;
        for (int c : grid_->view_->grouping())
            if (boxRect(c).contains(e->position().toPoint())) pressed_ = c;
        pressPos_ = e->position().toPoint();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const QPoint pos = e->position().toPoint();
        // The distance is judged only at the release, so a plain click on a box has no effect. The
        // drop point is converted to grid coordinates, since it may lie on the header or the body.
        if (pressed_ >= 0 && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance())
            grid_->dropColumn(pressed_, true, mapTo(grid_, pos));
        pressed_ = -1;
    }

private:
    ProjectGrid* grid_;
    int pressed_ = -1;
    QPoint pressPos_;
};

// ---------------------------------------------------------------------------------
// The header: three rows of column captions; a click sorts, a drag moves or groups.
class ProjectGrid::Header : public QWidget {
public:
    explicit Header(ProjectGrid* grid) : QWidget(grid), grid_(grid)
    {
        setObjectName("Header");
        // One extra pixel below the three caption rows; columnAt() finds no row there, since 60 /
        // 20 gives 3.
        setFixedHeight(3 * HeaderRowHeight + 1);
        setMouseTracking(false);
    }
    // Where the red insertion mark stands during a drag; a row of -1 means no mark is drawn.
    int dropMarkX = -1, dropMarkRow = -1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const Geometry g = grid_->geometry();
        const auto& rows = grid_->view_->headerRows();
        // The strip above the body's group indent belongs to no column, so it is filled
        // separately; the cells start to its right.
        if (g.indent > 0) p.fillRect(QRect(0, 0, g.indent, 3 * HeaderRowHeight), HeaderColour);
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t i = 0; i < rows[r].size(); ++i) {
                const int c = rows[r][i];
                const QRect cell(g.cells[r][i].first, int(r) * HeaderRowHeight, g.cells[r][i].second,
                                 HeaderRowHeight);
                p.fillRect(cell, HeaderColour);
                p.setPen(GridLineColour);
                p.drawRect(cell.adjusted(0, 0, -1, -1));
                p.setPen(Qt::black);
                QRect text = cell.adjusted(CellPad, 0, -CellPad, 0);
                if (grid_->view_->sortColumn() == c) {
                    const QString arrow = grid_->view_->sortOrder() == Qt::AscendingOrder ? "\u25B2" : "\u25BC";
                    p.drawText(text, Qt::AlignVCenter | Qt::AlignRight, arrow);
                    // Keeps 12 pixels free for the sort arrow, so that a long caption is elided
                    // before it reaches the arrow.
                    text.adjust(0, 0, -12, 0);
                }
                p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                           p.fontMetrics().elidedText(projectGridColumns()[size_t(c)].title(), Qt::ElideRight,
                                                      text.width()));
            }
        }
        if (dropMarkRow >= 0) {
            p.fillRect(QRect(dropMarkX - 1, dropMarkRow * HeaderRowHeight, 3, HeaderRowHeight), Qt::red);
        }
    }
    // Nothing is sorted at the press, because it may still become a drag; the release decides
    // between the two.
    void mousePressEvent(QMouseEvent* e) override
    {
        pressPos_ = e->position().toPoint();
        pressed_ = grid_->columnAt(mapTo(grid_, pressPos_));
        dragging_ = false;
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (pressed_ < 0) return;
        const QPoint pos = e->position().toPoint();
        // Once the start distance has been passed the gesture remains a drag, even when the
        // pointer returns to its starting point, so it can no longer end as a sort.
        if (!dragging_ && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
            dragging_ = true;
            setCursor(Qt::DragMoveCursor);
        }
        if (!dragging_) return;
        int row = -1, index = -1;
        const QPoint gp = mapTo(grid_, pos);
        // Cleared before each hit test, so the mark disappears when the pointer leaves the header
        // rows.
        dropMarkRow = -1;
        grid_->columnAt(gp, &row, &index);
        if (grid_->headerRect().contains(gp) && row >= 0) {
            const Geometry g = grid_->geometry();
            const auto& cells = g.cells[size_t(row)];
            dropMarkRow = row;
            // The index is an insertion place and can equal the number of cells; the mark then
            // stands at the right edge of the last one.
            dropMarkX = index < int(cells.size()) ? cells[size_t(index)].first
                                                  : cells.back().first + cells.back().second;
        }
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        unsetCursor();
        dropMarkRow = -1;
        // The pressed column is taken into a local and the state reset before the grid is called,
        // so the gesture is already over when the view changes.
        const int col = pressed_;
        pressed_ = -1;
        if (col < 0) return;
        if (dragging_)
            grid_->dropColumn(col, false, mapTo(grid_, e->position().toPoint()));
        else
            grid_->sortByColumn(col);
        dragging_ = false;
        update();
    }

private:
    ProjectGrid* grid_;
    int pressed_ = -1;
    bool dragging_ = false;
    QPoint pressPos_;
};

// ---------------------------------------------------------------------------------
// The lines: group headings and projects, from the top line down.
class ProjectGrid::Body : public QAbstractScrollArea {
public:
    explicit Body(ProjectGrid* grid) : QAbstractScrollArea(grid), grid_(grid)
    {
        setObjectName("Body");
        setFocusPolicy(Qt::StrongFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The bar is permanently shown so that the viewport's width does not depend on the range.
        // Wrapped heights depend on the width and the range depends on the heights; a bar that
        // came and went would feed back into both.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setFrameShape(QFrame::NoFrame);
        // The bar's unit is one entry, so a single step moves by one heading or one project,
        // whatever its height.
        verticalScrollBar()->setSingleStep(1);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override
    {
        // A new width wraps texts differently and a new height holds a different number of
        // entries, so the range is worked out again. The header takes its cell widths from this
        // viewport and must be repainted with it.
        grid_->updateScrollRange();
        grid_->header_->update();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        const int entry = grid_->entryAt(viewport()->mapTo(grid_, e->position().toPoint()));
        if (entry < 0) return;
        // The focus moves before the toggle. The sensitive zone reaches from the left edge past
        // the box: at level 1 the box starts at x 20 and is 9 wide, and a press below x 36
        // toggles.
        const GridEntry& en = grid_->view_->entries()[size_t(entry)];
        grid_->setFocusedEntry(entry);
        // The +/- box at the heading's left.
        if (en.group && e->position().x() < (en.level + 1) * GroupIndent + 4) grid_->toggleGroup(entry);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        const int entry = grid_->entryAt(viewport()->mapTo(grid_, e->position().toPoint()));
        if (entry >= 0 && grid_->view_->entries()[size_t(entry)].group) grid_->toggleGroup(entry);
    }
    void wheelEvent(QWheelEvent* e) override
    {
        // A usual wheel notch reports 120, which gives three entries. A positive delta means
        // turning away from the user, hence the subtraction, which scrolls up.
        const int steps = e->angleDelta().y() / 40;
        verticalScrollBar()->setValue(verticalScrollBar()->value() - steps);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        ProjectGridView& v = *grid_->view_;
        const int n = int(v.entries().size());
        const int f = v.focus();
        const bool onGroup = f >= 0 && v.entries()[size_t(f)].group;
        // A heading counts as open when the next entry lies deeper. Levels 0, 1 mean open; levels
        // 0, 0, or a heading at the very end, mean closed. The painting and toggleGroup() use the
        // same test.
        const bool open = onGroup && f + 1 < n && v.entries()[size_t(f + 1)].level > v.entries()[size_t(f)].level;
        switch (e->key()) {
        case Qt::Key_Up: grid_->setFocusedEntry(f - 1); break;
        case Qt::Key_Down: grid_->setFocusedEntry(f + 1); break;
        // The page step is the number of entries that fill the last screen, set by
        // updateScrollRange(). Since heights vary, a page is a count of entries and not exactly
        // one screenful.
        case Qt::Key_PageUp: grid_->setFocusedEntry(f - std::max(1, verticalScrollBar()->pageStep())); break;
        case Qt::Key_PageDown: grid_->setFocusedEntry(f + std::max(1, verticalScrollBar()->pageStep())); break;
        case Qt::Key_Home: grid_->setFocusedEntry(0); break;
        case Qt::Key_End: grid_->setFocusedEntry(n - 1); break;
        case Qt::Key_Left:
        case Qt::Key_Minus:
            // Left and minus only close, right and plus only open, so a repeated key does not flip
            // the group back. On a project line neither does anything.
            if (open) grid_->toggleGroup(f);
            break;
        case Qt::Key_Right:
        case Qt::Key_Plus:
            if (onGroup && !open) grid_->toggleGroup(f);
            break;
        default: QAbstractScrollArea::keyPressEvent(e); return;
        }
    }

private:
    ProjectGrid* grid_;
};

// Paints from the top entry until the viewport is full; the last entry may be cut off at the
// bottom. Within a project, ly runs through the header rows and the preview, while y advances by
// entryHeight(). Both must add up the same parts, or the lines would drift away from where
// entryAt() finds them.
void ProjectGrid::Body::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    p.fillRect(area, Qt::white);
    const ProjectGridView& v = *grid_->view_;
    const ProjectGridData* data = grid_->data_;
    const Geometry g = grid_->geometry();
    const auto& rows = v.headerRows();
    const QFont plain = font();
    const QFont bold = boldOf(font());
    int y = 0;
    for (int e = grid_->topEntry(); e < int(v.entries().size()) && y < area.height(); ++e) {
        const GridEntry& en = v.entries()[size_t(e)];
        const bool focused = e == v.focus();
        const int h = grid_->entryHeight(e);
        const int x0 = en.level * GroupIndent;
        // Fills the indent left of nested entries, so it reads as a continuation of the headings
        // above.
        if (en.level > 0) p.fillRect(QRect(0, y, x0, h), SeparatorColour);
        if (en.group) {
            const QRect r(x0, y, g.width - x0, h);
            p.fillRect(r, focused ? grid_->highlight_ : SeparatorColour);
            const QRect box(x0 + 4, y + (h - 9) / 2, 9, 9);
            p.setPen(Qt::black);
            p.drawRect(box);
            p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
            const bool open = e + 1 < int(v.entries().size()) && v.entries()[size_t(e + 1)].level > en.level;
            // The horizontal stroke is always drawn and makes a minus; the vertical one is added
            // for a closed group and makes a plus.
            if (!open) p.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
            p.setPen(focused ? FocusTextColour : Qt::black);
            p.setFont(bold);
            p.drawText(r.adjusted(GroupIndent + 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, v.groupTitle(en));
            p.setFont(plain);
            p.setPen(GridLineColour);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            y += h;
            continue;
        }
        const QColor back = focused ? grid_->highlight_ : QColor(Qt::white);
        int ly = y;
        for (size_t r = 0; r < rows.size(); ++r) {
            // All cells of a header row share the height of the tallest, so their borders line up.
            const int lh = grid_->lineHeight(en.row, int(r), g);
            for (size_t i = 0; i < rows[r].size(); ++i) {
                const int c = rows[r][i];
                const QRect cell(g.cells[r][i].first, ly, g.cells[r][i].second, lh);
                p.fillRect(cell, back);
                const CellStyle s = styleOf(c);
                p.setFont(s == CellStyle::Plain ? plain : bold);
                p.setPen(focused ? FocusTextColour
                                 : s == CellStyle::Owner ? OwnerTextColour
                                 : s == CellStyle::Title ? TitleTextColour
                                                         : QColor(Qt::black));
                // The one pixel at top and bottom matches the 2 that lineHeight() adds to the
                // wrapped text's height.
                p.drawText(cell.adjusted(CellPad, 1, -CellPad, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                           data->text(en.row, c));
                p.setPen(GridLineColour);
                p.drawRect(cell.adjusted(0, 0, -1, -1));
            }
            ly += lh;
        }
        // The last cell may have left the bold font set, while previewHeight() measures with the
        // plain one.
        p.setFont(plain);
        const int ph = grid_->previewHeight(en.row, g);
        if (ph > 0) {
            const QRect pr(x0, ly, g.width - x0, ph);
            p.fillRect(pr, back);
            p.setPen(focused ? FocusTextColour : QColor(Qt::black));
            // The preview's height is capped, so longer text would run over the next entry without
            // the clip. The restore ends the clip before the border and the following entries are
            // drawn.
            p.save();
            p.setClipRect(pr);
            p.drawText(pr.adjusted(PreviewIndent, 2, -CellPad, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       grid_->previewShown(en.row));
            p.restore();
            p.setPen(GridLineColour);
            p.drawRect(pr.adjusted(0, 0, -1, -1));
            ly += ph;
        }
        p.fillRect(QRect(x0, ly, g.width - x0, SeparatorHeight), SeparatorColour);
        y += h;
    }
}

// ---------------------------------------------------------------------------------

ProjectGrid::ProjectGrid(QWidget* parent) : QWidget(parent)
{
    // The view and the data pointer are set before the children exist, because those read both
    // without a null test. Until setData() is called they refer to the empty data held by the grid
    // itself.
    view_ = std::make_unique<ProjectGridView>(empty_);
    data_ = &empty_;
    groupPanel_ = new GroupPanel(this);
    header_ = new Header(this);
    body_ = new Body(this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(groupPanel_);
    l->addWidget(header_);
    l->addWidget(body_, 1);
    // Focus given to the grid goes to the body, which handles the keys.
    setFocusProxy(body_);
}

ProjectGrid::~ProjectGrid() = default;

// Builds a new view and copies the header order, grouping and sorting from the old one before
// replacing it. The data pointer is kept, so the rows must live until the next setData(); null
// switches to the grid's own empty data. Expanded groups are not carried over here.
void ProjectGrid::setData(const ProjectGridData* data)
{
    // The view keeps its order, sorting and grouping over a reload.
    auto next = std::make_unique<ProjectGridView>(data ? *data : empty_);
    // The old view is still needed here, so it is replaced only after its settings have been read.
    next->setHeaderRows(view_->headerRows());
    for (int c : view_->grouping()) next->groupBy(c);
    if (view_->sortColumn() >= 0) next->sortBy(view_->sortColumn(), view_->sortOrder());
    data_ = data ? data : &empty_;
    view_ = std::move(next);
    view_->rebuild();
    view_->setFocus(0);
    body_->verticalScrollBar()->setValue(0);
    // No row has the number -2, so focusMoved() below emits even when the row number is the same
    // as before the reload; the row may now hold another project.
    lastFocusRow_ = -2;
    changed();
    focusMoved();
}

void ProjectGrid::setHighlight(const QColor& c)
{
    highlight_ = c;
    body_->viewport()->update();
}

void ProjectGrid::sortByColumn(int column)
{
    // Only a repeated call on an ascending column reverses it: the calls give ascending,
    // descending, ascending. Another column starts ascending, and no call leads back to unsorted.
    const Qt::SortOrder order = view_->sortColumn() == column && view_->sortOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    view_->sortBy(column, order);
    // The order matters: changed() renews the heights and the scroll range, and ensureVisible()
    // relies on both, as the scroll bar clamps its value to the range.
    changed();
    ensureVisible(view_->focus());
    focusMoved();
}

bool ProjectGrid::groupByColumn(int column, int position)
{
    // A refused column ends here, with no repaint and no signal.
    if (!view_->groupBy(column, position)) return false;
    changed();
    ensureVisible(view_->focus());
    focusMoved();
    emit groupingChanged(view_->grouped());
    return true;
}

void ProjectGrid::ungroupColumn(int column)
{
    view_->ungroup(column);
    changed();
    ensureVisible(view_->focus());
    focusMoved();
    emit groupingChanged(view_->grouped());
}

void ProjectGrid::moveColumn(int column, int headerRow, int index)
{
    view_->moveColumn(column, headerRow, index);
    changed();
}

void ProjectGrid::toggleGroup(int entry)
{
    const auto& es = view_->entries();
    if (entry < 0 || entry >= int(es.size()) || !es[size_t(entry)].group) return;
    const bool open = entry + 1 < int(es.size()) && es[size_t(entry + 1)].level > es[size_t(entry)].level;
    // The key is copied because setExpanded() changes the entries, and the reference to them must
    // not be relied on afterwards. The focus is put on the heading first.
    const QString key = es[size_t(entry)].key;
    view_->setFocus(entry);
    view_->setExpanded(key, !open);
    changed();
    ensureVisible(view_->focus());
    focusMoved();
}

void ProjectGrid::setFocusedEntry(int entry)
{
    view_->setFocus(entry);
    ensureVisible(view_->focus());
    body_->viewport()->update();
    focusMoved();
}

// Stops at the first entry, also when nothing has the focus.
void ProjectGrid::focusPrevious() { setFocusedEntry(std::max(0, view_->focus() - 1)); }
void ProjectGrid::focusNext() { setFocusedEntry(view_->focus() + 1); }

int ProjectGrid::topEntry() const { return body_->verticalScrollBar()->value(); }

// Emits only when the project row differs from the one last reported. Moving from one heading to
// another stays silent, as both give -1.
void ProjectGrid::focusMoved()
{
    const int row = view_->focusedRow();
    if (row == lastFocusRow_) return;
    lastFocusRow_ = row;
    emit focusChanged(row);
}

// To be called after any change to the entries or their layout. The caches go first, because
// updateScrollRange() measures entries at once and would otherwise reuse old heights. It neither
// scrolls nor reports the focus; callers do that afterwards.
void ProjectGrid::changed()
{
    heights_.clear();
    previewLines_.clear();
    updateScrollRange();
    groupPanel_->update();
    header_->update();
    body_->viewport()->update();
}

// Hides QWidget::geometry() within the grid; the children's own geometry() calls elsewhere are
// still Qt's. Each row of columns fills the width left of the indent's subtraction, whatever its
// designed total.
ProjectGrid::Geometry ProjectGrid::geometry() const
{
    Geometry g;
    g.width = std::max(1, body_->viewport()->width());
    g.indent = int(view_->grouping().size()) * GroupIndent;
    const auto& cols = projectGridColumns();
    for (const auto& row : view_->headerRows()) {
        // Automatic widths: the row's columns share the width in their designed proportion.
        int total = 0;
        for (int c : row) total += cols[size_t(c)].width;
        const int avail = std::max(1, g.width - g.indent);
        std::vector<std::pair<int, int>> cells;
        int acc = 0;
        for (int c : row) {
            // Both edges are rounded from the running sum, and the width is their difference, so
            // no gap or overlap arises. Three equal columns in 100 pixels get edges 0, 33, 66, 100
            // and widths 33, 33, 34. The product is formed in 64 bits to avoid overflow.
            const int x = g.indent + int(qint64(avail) * acc / std::max(1, total));
            acc += cols[size_t(c)].width;
            const int x2 = g.indent + int(qint64(avail) * acc / std::max(1, total));
            cells.emplace_back(x, x2 - x);
        }
        g.cells.push_back(std::move(cells));
    }
    return g;
}

// Returns the height of the tallest cell in one header row of a project, never below
// MinLineHeight. Empty cells are skipped, and the font matches the one used in painting.
int ProjectGrid::lineHeight(int row, int headerRow, const Geometry& g) const
{
    const auto& cols = view_->headerRows()[size_t(headerRow)];
    int h = MinLineHeight;
    const QFontMetrics plain(font()), bold(boldOf(font()));
    for (size_t i = 0; i < cols.size(); ++i) {
        const QString& t = data_->text(row, cols[i]);
        if (t.isEmpty()) continue;
        const QFontMetrics& fm = styleOf(cols[i]) == CellStyle::Plain ? plain : bold;
        const int w = g.cells[size_t(headerRow)][i].second - 2 * CellPad;
        // Most cells fit on one line; only those that do not are laid out.
        if (fm.horizontalAdvance(t) <= w && !t.contains(u'\n')) continue;
        // The height of 100000 is just a generous limit for the wrapping; the width is kept at 1
        // or more for very narrow columns.
        h = std::max(h, fm.boundingRect(QRect(0, 0, std::max(1, w), 100000), Qt::TextWordWrap, t).height() + 2);
    }
    return h;
}

QString ProjectGrid::previewShown(int row) const
{
    if (const auto it = previewLines_.constFind(row); it != previewLines_.cend()) return *it;
    // The namespace must be written out, since the plain name would find this method. The
    // shortened text does not depend on the width, so it survives a resize; changed() clears it.
    const QString s = tarvik::previewShown(data_->preview(row));
    previewLines_.insert(row, s);
    return s;
}

int ProjectGrid::previewHeight(int row, const Geometry& g) const
{
    if (data_->preview(row).isEmpty()) return 0;
    const QFontMetrics fm(font());
    const int w = std::max(1, g.width - g.indent - PreviewIndent - CellPad);
    const int h = fm.boundingRect(QRect(0, 0, w, 100000), Qt::TextWordWrap, previewShown(row)).height();
    // The text height is cut at PreviewMaxLines lines, then 4 is added for the 2 pixels painted
    // above and below. An empty preview takes no room at all.
    return std::min(h, PreviewMaxLines * fm.lineSpacing()) + 4;
}

int ProjectGrid::entryHeight(int entry) const
{
    const GridEntry& e = view_->entries()[size_t(entry)];
    if (e.group) return GroupRowHeight;
    const Geometry g = geometry();
    // The cache is valid for one width only. It starts at -1, which no real width equals, so the
    // first call also sets it. Heights are stored per project row, not per entry position.
    if (heightsWidth_ != g.width) {
        heights_.clear();
        heightsWidth_ = g.width;
    }
    if (const auto it = heights_.constFind(e.row); it != heights_.cend()) return *it;
    int h = SeparatorHeight + previewHeight(e.row, g);
    for (int r = 0; r < int(view_->headerRows().size()); ++r) h += lineHeight(e.row, r, g);
    heights_.insert(e.row, h);
    return h;
}

void ProjectGrid::updateScrollRange()
{
    // Adds heights from the last entry upwards, so only about one screenful is measured. In a view
    // 100 high, heights 22, 60, 30, 40 give 40 + 30 = 70, and 60 more is too much: the highest top
    // is 2 and the page step 2. If even the last entry is too tall, it can still become the top.
    // An empty list gives the range 0 to 0.
    const int n = int(view_->entries().size());
    const int vh = body_->viewport()->height();
    // The last top line that still fills the view.
    int top = n, used = 0;
    while (top > 0 && used + entryHeight(top - 1) <= vh) used += entryHeight(--top);
    const int maxTop = std::max(0, std::min(top, n - 1));
    QScrollBar* sb = body_->verticalScrollBar();
    sb->setRange(0, maxTop);
    sb->setPageStep(std::max(1, n - top));
}

// Scrolls no further than needed. An entry above the top becomes the top; for one below, entries
// are dropped from the top until it fits. With heights 22, 60, 30, 40, a view of 100 and top 0,
// entry 3 needs 152, then 130, then 70, so the top becomes 2. An entry taller than the view ends
// up at the top.
void ProjectGrid::ensureVisible(int entry)
{
    if (entry < 0) return;
    QScrollBar* sb = body_->verticalScrollBar();
    int top = sb->value();
    if (entry < top) {
        sb->setValue(entry);
        return;
    }
    const int vh = body_->viewport()->height();
    int used = 0;
    for (int e = top; e <= entry; ++e) used += entryHeight(e);
    while (used > vh && top < entry) used -= entryHeight(top++);
    sb->setValue(top);
}

QRect ProjectGrid::groupPanelRect() const { return groupPanel_->geometry(); }
QRect ProjectGrid::headerRect() const { return header_->geometry(); }

QRect ProjectGrid::headerCellRect(int column) const
{
    const Geometry g = geometry();
    const auto& rows = view_->headerRows();
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t i = 0; i < rows[r].size(); ++i)
            if (rows[r][i] == column)
                return QRect(g.cells[r][i].first, int(r) * HeaderRowHeight, g.cells[r][i].second, HeaderRowHeight)
                    .translated(header_->pos());
    return {};
}

QRect ProjectGrid::groupBoxRect(int column) const
{
    const QRect r = groupPanel_->boxRect(column);
    return r.isNull() ? r : r.translated(groupPanel_->pos());
}

// Takes grid coordinates. The return value is the column under the point, while headerRow and
// index describe an insertion place. They can be set even when -1 is returned: beside the cells,
// index is 0 in the indent and the cell count otherwise. Outside the header rows they are left
// untouched, so callers preset them to -1.
int ProjectGrid::columnAt(QPoint gp, int* headerRow, int* index) const
{
    const QPoint hp = gp - header_->pos();
    const int r = hp.y() / HeaderRowHeight;
    // The sign of y is tested itself, because the division rounds towards zero and -5 / 20 would
    // pass as row 0.
    if (hp.y() < 0 || r < 0 || r >= int(view_->headerRows().size())) return -1;
    const Geometry g = geometry();
    const auto& cells = g.cells[size_t(r)];
    const auto& cols = view_->headerRows()[size_t(r)];
    if (headerRow) *headerRow = r;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (hp.x() >= cells[i].first && hp.x() < cells[i].first + cells[i].second) {
            // Dropped on a column's right half: after it.
            if (index) *index = int(i) + (hp.x() >= cells[i].first + cells[i].second / 2 ? 1 : 0);
            return cols[i];
        }
    }
    if (index) *index = hp.x() < g.indent ? 0 : int(cells.size());
    return -1;
}

// The group panel is tested first: a drop there groups the column or changes its place. A box
// dropped anywhere else is ungrouped, even over the header, where it is not moved as well. A
// header caption dropped on the header moves, and one dropped elsewhere is ignored.
void ProjectGrid::dropColumn(int column, bool fromGroupPanel, QPoint gp)
{
    if (groupPanelRect().contains(gp)) {
        // Only the columns that may group are taken; another is refused where it falls.
        groupByColumn(column, groupPanel_->positionAt(gp.x() - groupPanel_->x()));
        return;
    }
    if (fromGroupPanel) {
        ungroupColumn(column);
        return;
    }
    if (headerRect().contains(gp)) {
        int row = -1, index = -1;
        columnAt(gp, &row, &index);
        if (row >= 0) moveColumn(column, row, index);
    }
}

// Runs a whole drag without mouse events, and without the start distance the real handlers
// require.
void ProjectGrid::dragColumn(QPoint from, QPoint to)
{
    if (groupPanelRect().contains(from)) {
        for (int c : view_->grouping())
            if (groupBoxRect(c).contains(from)) dropColumn(c, true, to);
        return;
    }
    const int c = columnAt(from);
    if (c >= 0) dropColumn(c, false, to);
}

int ProjectGrid::entryAt(QPoint gp) const
{
    // The viewport is tested first, so points on the panel, the header or the scroll bar give -1.
    // From the top entry the heights are then added up: with 22 and 60, a y of 30 is past the
    // first and below 82, so it is the second.
    const QPoint bp = body_->viewport()->mapFrom(this, gp);
    if (!body_->viewport()->rect().contains(bp)) return -1;
    int y = 0;
    for (int e = topEntry(); e < int(view_->entries().size()); ++e) {
        const int h = entryHeight(e);
        if (bp.y() < y + h) return e;
        y += h;
        if (y > body_->viewport()->height()) break;
    }
    return -1;
}

// Walks from the top entry as entryAt() does, but answers in grid coordinates. An entry cut off at
// the bottom is returned with its full height; one scrolled out gives a null rectangle.
QRect ProjectGrid::entryRect(int entry) const
{
    int y = 0;
    const int w = body_->viewport()->width();
    for (int e = topEntry(); e < int(view_->entries().size()) && y < body_->viewport()->height(); ++e) {
        const int h = entryHeight(e);
        if (e == entry) return QRect(body_->viewport()->mapTo(this, QPoint(0, y)), QSize(w, h));
        y += h;
    }
    return {};
}

}  // namespace tarvik
