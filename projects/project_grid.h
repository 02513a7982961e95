#pragma once
// ProjectGrid: the projects grid of the browser, drawn by itself: a group panel on
// top, a header of three rows, and per project three lines of cells with a preview of
// its description and comments under them. Headers sort on a click and can be dragged
// to another place in the header or onto the group panel (only the columns that may
// group are taken). The grid scrolls by lines (projects and group headings), so 10,000
// projects cost no more to show than the few on screen.
#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

#include "projects/project_grid_data.h"

namespace tarvik {

class ProjectGrid : public QWidget {
    Q_OBJECT
public:
    // Colours of the grid (RGB).
    static inline const QColor GridLineColour{0, 128, 128};      // teal
    static inline const QColor HeaderColour{192, 220, 192};      // light green
    static inline const QColor GroupPanelColour{0, 128, 128};    // teal
    static inline const QColor GroupPanelText{255, 255, 0};      // yellow
    static inline const QColor FocusTextColour{0, 0, 128};       // navy
    static inline const QColor OwnerTextColour{128, 0, 0};       // maroon
    static inline const QColor TitleTextColour{0, 0, 255};       // blue
    static inline const QColor SeparatorColour{212, 208, 200};
    static constexpr int MinLineHeight = 18;
    static constexpr int SeparatorHeight = 4;
    static constexpr int HeaderRowHeight = 20;
    static constexpr int GroupIndent = 16;
    static constexpr int GroupRowHeight = 22;
    // A preview shows at most this many lines; the printout has the whole text.
    static constexpr int PreviewMaxLines = tarvik::PreviewMaxLines;

    explicit ProjectGrid(QWidget* parent = nullptr);
    ~ProjectGrid() override;

    // The rows to show (owned by the caller); the view starts afresh: designed column
    // order kept, grouping and sorting kept, the focus on the first line.
    void setData(const ProjectGridData* data);
    ProjectGridView& view() { return *view_; }
    const ProjectGridData* data() const { return data_; }
    // Background of the focused line (set by the browser).
    void setHighlight(const QColor& c);
    QColor highlight() const { return highlight_; }

    // What the mouse does, callable on its own.
    void sortByColumn(int column);  // ascending, then reversed on the next call
    bool groupByColumn(int column, int position = -1);
    void ungroupColumn(int column);
    void moveColumn(int column, int headerRow, int index);
    void toggleGroup(int entry);
    void setFocusedEntry(int entry);
    void focusPrevious();
    void focusNext();
    int focusedRow() const { return view_->focusedRow(); }
    int topEntry() const;

    // Geometry in the grid's own coordinates (for the mouse and the tests).
    QRect groupPanelRect() const;
    QRect headerRect() const;
    QRect headerCellRect(int column) const;
    QRect groupBoxRect(int column) const;  // a column's box on the group panel
    // The line under a point of the grid, or -1.
    int entryAt(QPoint p) const;
    QRect entryRect(int entry) const;  // empty when not on screen
    // A column header dragged from `from` (grid coordinates) and dropped at `to`.
    void dragColumn(QPoint from, QPoint to);

signals:
    // The focused project row (-1: a group heading or none).
    void focusChanged(int row);
    void groupingChanged(bool grouped);

private:
    class GroupPanel;
    class Header;
    class Body;
    friend class GroupPanel;
    friend class Header;
    friend class Body;

    struct Geometry {
        // Per header row, the x and width of each of its columns.
        std::vector<std::vector<std::pair<int, int>>> cells;
        int indent = 0;
        int width = 0;
    };
    Geometry geometry() const;
    int columnAt(QPoint headerPos, int* headerRow = nullptr, int* index = nullptr) const;
    void dropColumn(int column, bool fromGroupPanel, QPoint gridPos);
    void changed();  // the lines or their layout changed
    void focusMoved();

    int entryHeight(int entry) const;
    int lineHeight(int row, int headerRow, const Geometry& g) const;
    int previewHeight(int row, const Geometry& g) const;
    QString previewShown(int row) const;
    void ensureVisible(int entry);
    void updateScrollRange();

    const ProjectGridData* data_ = nullptr;
    ProjectGridData empty_;
    std::unique_ptr<ProjectGridView> view_;
    GroupPanel* groupPanel_;
    Header* header_;
    Body* body_;
    QColor highlight_{240, 236, 224};
    int lastFocusRow_ = -2;
    mutable QHash<int, int> heights_;          // per project row, at the cached width
    mutable QHash<int, QString> previewLines_; // previews cut to what can be shown
    mutable int heightsWidth_ = -1;
};

}  // namespace tarvik
