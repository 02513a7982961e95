#pragma once
// The project grid as data, with no widgets: the columns and their three header rows,
// every cell's shown text (codes decoded, dates in the short date format), each row's
// preview of description and comments, and the view's state (column order, sorting,
// grouping, expanded groups, focus) that turns the rows into the list of lines the grid
// shows. The browser window draws it; tarvik-cli prints it.
#include <QCollator>
#include <QDate>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "projects/project_db.h"

namespace tarvik {

struct CodeTable;

// One column the grid shows.
struct GridColumn {
    const char* field;
    const char* caption;  // null: the field name
    int headerRow;        // 0, 1 or 2 as designed
    int width;            // designed width; the grid shares its width out in proportion
    QString title() const { return QString::fromLatin1(caption ? caption : field); }
};

// The sixteen shown columns in their designed order (id, description and comments are
// hidden; the users' id_1 and username_1 are not shown).
const std::vector<GridColumn>& projectGridColumns();

// A date as the system's short date format has it; empty for NULL or a zero date. A
// date that is no day of the calendar (2023-02-31) is shown as stored: `stored` is the
// server's text of it, when the result has it.
QString dateText(const QVariant& v, const QLocale& locale, const QVariant& stored = {});
// The column of a result that holds a date column's stored text ("startdate_stored").
QString storedDateField(const char* field);

// "  DESCRIPTION:" LF CR description, then LF CR when a comment follows, "  COMMENTS:"
// LF CR comment; empty when both are empty.
QString previewText(const QString& description, const QString& comment);
// Any line break (CR LF, LF CR, CR, LF) as one "\n", for drawing and printing.
QString plainLines(const QString& text);

// A preview shows at most this many lines, of its first PreviewMaxChars characters
// (more never fit at any width a screen has); the printout has the whole text.
constexpr int PreviewMaxLines = 10;
constexpr int PreviewMaxChars = 4000;
// The lines of a preview as the grid shows them, joined by "\n".
QString previewShown(const QString& preview);

// The loaded rows: shown texts per column, previews, sort keys.
class ProjectGridData {
public:
    // The joined result of the project query and the comment list. Fields are looked up
    // by name; a missing field shows as empty.
    void load(const ProjectResult& result, const CommentList& comments, const QLocale& locale = QLocale());
    void clear();

    int rowCount() const { return int(rows_.size()); }
    int columnCount() const { return int(projectGridColumns().size()); }
    const QString& text(int row, int column) const { return rows_[size_t(row)].texts[size_t(column)]; }
    const QString& preview(int row) const { return rows_[size_t(row)].preview; }
    const QString& url(int row) const { return rows_[size_t(row)].url; }
    qint64 id(int row) const { return rows_[size_t(row)].id; }
    // The column number of a shown field, or -1.
    static int columnOf(const QString& field);

    // < 0, 0, > 0 as row a sorts before, with or after row b in this column.
    int compare(int column, int a, int b) const;

private:
    struct Row {
        qint64 id = 0;
        std::vector<QString> texts;
        std::vector<qint64> numbers;  // codes and dates (Julian day), for sorting
        QString preview;
        QString url;
    };
    std::vector<Row> rows_;
    std::vector<bool> numeric_;  // per column: compared by number (codes, dates)
    QCollator collator_;
};

// A line of the grid: a group heading or a project row.
struct GridEntry {
    bool group = false;
    int level = 0;     // grouping depth (0: none)
    int row = -1;      // the project row, or the first row of the group
    int count = 0;     // rows in the group
    int column = -1;   // the group's column
    QString key;       // the group's path (expanded state)
};

class ProjectGridView {
public:
    explicit ProjectGridView(const ProjectGridData& data);

    // The header rows, each a list of column numbers in shown order.
    const std::vector<std::vector<int>>& headerRows() const { return header_; }
    // Moves a column to position `index` of header row `headerRow`.
    void moveColumn(int column, int headerRow, int index);
    void resetColumns();
    void setHeaderRows(const std::vector<std::vector<int>>& rows) { header_ = rows; }

    // Sorting by one column; a second click on the same column reverses it.
    void sortBy(int column, Qt::SortOrder order);
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    // Grouping: only the columns canGroupBy() allows; false for any other.
    bool groupBy(int column, int position = -1);
    void ungroup(int column);
    void clearGrouping();
    const std::vector<int>& grouping() const { return grouping_; }
    bool grouped() const { return !grouping_.empty(); }
    void setExpanded(const QString& key, bool expanded);
    void expandAll();

    // The lines as shown (collapsed groups hide their rows); rebuilt after every change
    // and after the data was reloaded.
    void rebuild();
    const std::vector<GridEntry>& entries() const { return entries_; }
    QString groupTitle(const GridEntry& e) const;

    // Focus: an index into entries(), or -1 when there are none. Kept on the same
    // project across rebuilds when it is still shown.
    int focus() const { return focus_; }
    void setFocus(int entry);
    // The focused project row, or -1 (none, or a group heading).
    int focusedRow() const;

private:
    const ProjectGridData& data_;
    std::vector<std::vector<int>> header_;
    std::vector<int> grouping_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QSet<QString> expanded_;
    bool expandAllNew_ = false;
    std::vector<GridEntry> entries_;
    int focus_ = -1;
};

// The grid as text (tarvik-cli): the header, then every line as shown with all groups
// expanded; cells separated by tabs, each preview line indented under its row.
QString gridAsText(const ProjectGridData& data, ProjectGridView& view);

}  // namespace tarvik
