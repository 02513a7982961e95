/*
 * Turns the joined database result into rows of shown text and sort keys, then turns those rows
 * into the flat list of headings and project lines that the grid shows and gridAsText() prints.
 * load() fills the rows, and compare() gives the one ordering that both sorting and group
 * boundaries rely on. The view keeps a reference to the data and stores row numbers in its
 * entries, so the data must outlive the view, and rebuild() must follow each load() or clear()
 * before the entries are used. Changes to sorting, grouping or expansion end in rebuild(), while
 * moving a column touches only the header lists.
 */
#include "projects/project_grid_data.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <numeric>

#include "projects/project_codes.h"

namespace tarvik {

namespace {

// Sort key of a cell without a usable number. As the smallest qint64 it puts rows without a valid
// date before all dated ones in ascending order.
constexpr qint64 NoNumber = LLONG_MIN;

// The match is exact and case-sensitive, which is enough because the callers pass the names from
// the column table.
bool isDateField(const char* field)
{
    return qstrcmp(field, "startdate") == 0 || qstrcmp(field, "qsodate") == 0;
}

}  // namespace

// A column's position in this table is its number in texts, sort keys, header lists, grouping and
// sorting. headerRow must stay within 0 to 2, because resetColumns() uses it as an index without a
// check.
const std::vector<GridColumn>& projectGridColumns()
{
    // The three rows of the header as designed: who and when; the boards fitted; the
    // free-text parts and the address.
    static const std::vector<GridColumn> columns = {
        {"username", nullptr, 0, 90},
        {"name", nullptr, 0, 130},
        {"callsign", nullptr, 0, 80},
        {"title", "project title", 0, 260},
        {"startdate", nullptr, 0, 80},
        {"qsodate", nullptr, 0, 80},
        {"controller", nullptr, 1, 80},
        {"valepcbs", nullptr, 1, 120},
        {"encoder", nullptr, 1, 70},
        {"display", nullptr, 1, 110},
        {"touchpanel", nullptr, 1, 70},
        {"encoders8", nullptr, 1, 90},
        {"bpf", nullptr, 1, 80},
        {"mixer", nullptr, 2, 130},
        {"roofer", nullptr, 2, 130},
        {"url", "URL of project description on a website", 2, 400},
    };
    return columns;
}

QString dateText(const QVariant& v, const QLocale& locale, const QVariant& stored)
{
    const QString text = stored.isNull() ? QString() : stored.toString().trimmed();
    // A null value alone does not end the search: when stored text such as 2023-02-31 exists, the
    // last line can still show it.
    if (v.isNull() && text.isEmpty()) return {};
    QDate d;
    // Other types are read as text cut to the ten characters of an ISO date, so 2024-05-01
    // 12:30:00 is read as 2024-05-01.
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        d = v.toDate();
    else
        d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    if (d.isValid()) return locale.toString(d, QLocale::ShortFormat);
    // A zero date means "none"; any other date the calendar lacks is shown as stored.
    static const QRegularExpression zero(QStringLiteral("^[0\\-: ]*$"));
    // The pattern matches the empty text as well as 0000-00-00 00:00:00, so both come out empty,
    // while 2023-02-31 passes through unchanged.
    return zero.match(text).hasMatch() ? QString() : text;
}

QString storedDateField(const char* field) { return QLatin1String(field) + QStringLiteral("_stored"); }

QString previewText(const QString& description, const QString& comment)
{
    // LF comes before CR here; plainLines() takes the pair as one break.
    const QString br = QStringLiteral("\n\r");
    QString p;
    if (!description.isEmpty()) {
        p = QStringLiteral("  DESCRIPTION:") + br + description;
        if (!comment.isEmpty()) p += br;
    }
    if (!comment.isEmpty()) p += QStringLiteral("  COMMENTS:") + br + comment;
    return p;
}

// Equal break characters never pair up: LF LF gives two breaks, LF CR LF CR also gives two, and CR
// LF LF gives two.
QString plainLines(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            // A pair of different break characters is one break.
            if (i + 1 < text.size() && (text[i + 1] == u'\r' || text[i + 1] == u'\n') && text[i + 1] != c) ++i;
            out += u'\n';
        } else {
            out += c;
        }
    }
    return out;
}

QString previewShown(const QString& preview)
{
    // Cutting before splitting bounds the work for a very long description. If the cut falls
    // inside a break pair, the lone character left still counts as one break.
    QStringList lines = plainLines(preview.left(PreviewMaxChars)).split(u'\n');
    if (lines.size() > PreviewMaxLines) lines.resize(PreviewMaxLines);
    return lines.join(u'\n');
}

int ProjectGridData::columnOf(const QString& field)
{
    const auto& cols = projectGridColumns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (field.compare(QLatin1String(cols[i].field), Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void ProjectGridData::clear() { rows_.clear(); }

// Field positions are looked up once, before the row loop, and a negative position marks a field
// the result lacks.
void ProjectGridData::load(const ProjectResult& result, const CommentList& comments, const QLocale& locale)
{
    const auto& cols = projectGridColumns();
    std::vector<int> at(cols.size());
    std::vector<const CodeTable*> tables(cols.size());
    std::vector<int> storedAt(cols.size(), -1);
    for (size_t c = 0; c < cols.size(); ++c) {
        at[c] = result.field(QLatin1String(cols[c].field));
        tables[c] = codeTableOf(cols[c].field);
        if (isDateField(cols[c].field)) storedAt[c] = result.field(storedDateField(cols[c].field));
    }
    const int idAt = result.field("id");
    const int descriptionAt = result.field("description");
    const int urlAt = result.field("url");
    numeric_.assign(cols.size(), false);
    // Codes and dates compare by number because their shown text has the wrong order: as text,
    // 15.01.2024 would come after 01.02.2024.
    for (size_t c = 0; c < cols.size(); ++c) numeric_[c] = tables[c] || isDateField(cols[c].field);
    collator_ = QCollator(locale);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);

    rows_.clear();
    rows_.reserve(result.rows.size());
    for (const QVector<QVariant>& r : result.rows) {
        Row row;
        row.id = idAt >= 0 ? r[idAt].toLongLong() : 0;
        row.texts.resize(cols.size());
        // Both lists get full width even when a field is missing, since text() and compare() index
        // them without checks. A missing column then has empty texts and equal keys, so sorting by
        // it changes nothing.
        row.numbers.assign(cols.size(), NoNumber);
        for (size_t c = 0; c < cols.size(); ++c) {
            if (at[c] < 0) continue;
            const QVariant& v = r[at[c]];
            if (tables[c]) {
                // A NULL code reads as 0, as it shows.
                const std::optional<qint64> code = v.isNull() ? std::nullopt : std::optional(v.toLongLong());
                row.texts[c] = codeText(*tables[c], code);
                row.numbers[c] = code.value_or(0);
            } else if (isDateField(cols[c].field)) {
                row.texts[c] = dateText(v, locale, storedAt[c] >= 0 ? r[storedAt[c]] : QVariant());
                const QDate d = v.toDate();
                // A value that gives no valid date keeps NoNumber, so such rows compare equal to
                // each other and before the real dates.
                if (d.isValid()) row.numbers[c] = d.toJulianDay();
            } else {
                row.texts[c] = v.toString();
            }
        }
        const QString description = descriptionAt >= 0 ? r[descriptionAt].toString() : QString();
        // The comment is found by project id, so row.id has to be set before this step.
        row.preview = previewText(description, comments.find(row.id));
        row.url = urlAt >= 0 ? r[urlAt].toString() : QString();
        rows_.push_back(std::move(row));
    }
}

int ProjectGridData::compare(int column, int a, int b) const
{
    const Row& ra = rows_[size_t(a)];
    const Row& rb = rows_[size_t(b)];
    if (numeric_[size_t(column)]) {
        const qint64 x = ra.numbers[size_t(column)], y = rb.numbers[size_t(column)];
        // Compared rather than subtracted, because NoNumber minus a positive key would overflow.
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return collator_.compare(ra.texts[size_t(column)], rb.texts[size_t(column)]);
}

// Only the header lists are filled here; entries() stays empty until the first rebuild().
ProjectGridView::ProjectGridView(const ProjectGridData& data) : data_(data) { resetColumns(); }

void ProjectGridView::resetColumns()
{
    header_.assign(3, {});
    const auto& cols = projectGridColumns();
    for (size_t c = 0; c < cols.size(); ++c) header_[size_t(cols[c].headerRow)].push_back(int(c));
}

// The index counts positions as they were before the move. A bad header row, or taking the last
// column out of another row, leaves everything as it was.
void ProjectGridView::moveColumn(int column, int headerRow, int index)
{
    if (headerRow < 0 || headerRow >= int(header_.size())) return;
    for (size_t r = 0; r < header_.size(); ++r) {
        auto& row = header_[r];
        const auto it = std::find(row.begin(), row.end(), column);
        if (it == row.end()) continue;
        // A header row never loses its last column: the row would have no cells.
        if (row.size() == 1 && int(r) != headerRow) return;
        const int from = int(it - row.begin());
        row.erase(it);
        // Erasing shifts the later columns left, so the target moves with them. In a row 4, 5, 6,
        // moving 4 to index 2 lowers the index to 1 and gives 5, 4, 6, which is still just before
        // 6.
        if (int(r) == headerRow && from < index) --index;
        break;
    }
    auto& target = header_[size_t(headerRow)];
    // An index past the end appends the column.
    index = std::clamp(index, 0, int(target.size()));
    target.insert(target.begin() + index, column);
}

// The order is taken as given, so reversing it on a second click is up to the caller. A negative
// column leaves rows in loaded order within their groups.
void ProjectGridView::sortBy(int column, Qt::SortOrder order)
{
    sortColumn_ = column;
    sortOrder_ = order;
    rebuild();
}

bool ProjectGridView::groupBy(int column, int position)
{
    if (column < 0 || column >= data_.columnCount() || !canGroupBy(projectGridColumns()[size_t(column)].field))
        return false;
    // Removing the column first makes a repeated call move it instead of listing it twice. The
    // position counts in the shortened list: with grouping 3, 8, placing 3 at position 1 gives 8,
    // 3.
    std::erase(grouping_, column);
    position = position < 0 ? int(grouping_.size()) : std::min(position, int(grouping_.size()));
    grouping_.insert(grouping_.begin() + position, column);
    rebuild();
    return true;
}

void ProjectGridView::ungroup(int column)
{
    std::erase(grouping_, column);
    rebuild();
}

void ProjectGridView::clearGrouping()
{
    // The expanded keys are kept, so setting up the same grouping again finds the same groups
    // open.
    grouping_.clear();
    rebuild();
}

void ProjectGridView::setExpanded(const QString& key, bool expanded)
{
    if (expanded)
        expanded_.insert(key);
    else
        expanded_.remove(key);
    rebuild();
}

void ProjectGridView::expandAll()
{
    expandAllNew_ = true;
    rebuild();
}

// The entry must be a heading, because a project line has column -1. The value comes from the
// group's first row.
QString ProjectGridView::groupTitle(const GridEntry& e) const
{
    return projectGridColumns()[size_t(e.column)].title() + " : " + data_.text(e.row, e.column) +
           QStringLiteral("  (%1)").arg(e.count);
}

int ProjectGridView::focusedRow() const
{
    if (focus_ < 0 || focus_ >= int(entries_.size()) || entries_[size_t(focus_)].group) return -1;
    return entries_[size_t(focus_)].row;
}

void ProjectGridView::setFocus(int entry)
{
    // The empty case is handled apart because clamp needs an upper bound no lower than the lower
    // one.
    focus_ = entries_.empty() ? -1 : std::clamp(entry, 0, int(entries_.size()) - 1);
}

// Works in four steps: sort the row numbers, build every heading and project line, drop the lines
// under closed headings, then find the focus again in the new list.
void ProjectGridView::rebuild()
{
    // What had the focus, to find it again.
    const int focusRow = focus_ >= 0 && focus_ < int(entries_.size()) ? entries_[size_t(focus_)].row : -1;
    const bool focusOnGroup = focus_ >= 0 && focus_ < int(entries_.size()) && entries_[size_t(focus_)].group;
    const QString focusKey = focusOnGroup ? entries_[size_t(focus_)].key : QString();

    std::vector<int> order(size_t(data_.rowCount()));
    std::iota(order.begin(), order.end(), 0);
    // Grouping columns come first and always ascend; the chosen order applies only to the sort
    // column. The stable sort keeps loaded order among equal rows.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        for (int g : grouping_)
            if (const int c = data_.compare(g, a, b)) return c < 0;
        if (sortColumn_ >= 0) {
            const int c = data_.compare(sortColumn_, a, b);
            // Both directions use a strict test, so equal rows give false, as the sort requires.
            return sortOrder_ == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });

    // Every line with every group open, then only those under open groups.
    std::vector<GridEntry> all;
    all.reserve(order.size() + (grouping_.empty() ? 0 : order.size() / 4));
    const int levels = int(grouping_.size());
    std::vector<size_t> open(static_cast<size_t>(levels));  // index in `all` of each level's heading
    std::vector<QString> keys(static_cast<size_t>(levels));
    int prev = -1;
    for (int row : order) {
        // The outermost level whose value changes, or levels when the row stays in the same
        // groups. With two levels and rows (1,1), (1,2), (2,2), the first opens both headings, the
        // second only the inner one, and the third both again.
        int from = levels;
        if (prev < 0) {
            from = 0;
        } else {
            for (int l = 0; l < levels; ++l)
                if (data_.compare(grouping_[size_t(l)], prev, row) != 0) {
                    from = l;
                    break;
                }
        }
        for (int l = from; l < levels; ++l) {
            const int col = grouping_[size_t(l)];
            GridEntry g;
            g.group = true;
            g.level = l;
            g.row = row;
            g.column = col;
            // The key starts with the parent's key, so the same value under two parents gives two
            // groups that open and close separately.
            g.key = (l > 0 ? keys[size_t(l - 1)] + QChar(0x1f) : QString()) +
                    QLatin1String(projectGridColumns()[size_t(col)].field) + "=" + data_.text(row, col);
            keys[size_t(l)] = g.key;
            open[size_t(l)] = all.size();
            all.push_back(g);
        }
        // Each open heading counts this row, so an outer count covers its inner groups. Indexes
        // are kept instead of pointers because the vector may move its elements as it grows.
        for (int l = 0; l < levels; ++l) ++all[open[size_t(l)]].count;
        GridEntry e;
        // Project lines lie one level deeper than the innermost heading, so a closed heading at
        // any level hides them.
        e.level = levels;
        e.row = row;
        all.push_back(e);
        prev = row;
    }
    if (expandAllNew_)
        for (const GridEntry& e : all)
            if (e.group) expanded_.insert(e.key);

    entries_.clear();
    entries_.reserve(all.size());
    int hiddenBelow = INT_MAX;  // level of the closed heading whose lines are hidden
    for (const GridEntry& e : all) {
        // After a closed heading at level 0, entries at levels 1 and 2 are skipped until the next
        // level 0 heading arrives and resets the limit.
        if (e.level > hiddenBelow) continue;
        hiddenBelow = INT_MAX;
        entries_.push_back(e);
        if (e.group && !expanded_.contains(e.key)) hiddenBelow = e.level;
    }

    // The focus stays on its project (or heading), else on the heading that now hides it.
    int f = entries_.empty() ? -1 : 0;
    bool found = false;
    for (size_t i = 0; i < entries_.size() && !found; ++i) {
        const GridEntry& e = entries_[i];
        if (focusOnGroup ? (e.group && e.key == focusKey) : (!e.group && e.row == focusRow)) {
            f = int(i);
            found = true;
        }
    }
    if (!found && !focusOnGroup && focusRow >= 0) {
        QHash<QString, int> shown;
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].group) shown.insert(entries_[i].key, int(i));
        const auto at = std::find_if(all.begin(), all.end(), [&](const GridEntry& e) {
            return !e.group && e.row == focusRow;
        });
        // Its headings, deepest first: the first one shown.
        int want = levels - 1;
        // Headings precede their rows, so walking back meets the row's own heading at each wanted
        // level first; other project lines and deeper headings are passed over. If the inner
        // heading is hidden too, the outer one takes the focus.
        for (auto it = at; it != all.begin() && want >= 0;) {
            --it;
            if (!it->group || it->level != want) continue;
            if (const auto s = shown.constFind(it->key); s != shown.cend()) {
                f = *s;
                break;
            }
            --want;
        }
    }
    focus_ = f;
}

// The view must have been built over this same data, since the row numbers in its entries index
// it. expandAll() changes the view and rebuilds its lines before they are read.
QString gridAsText(const ProjectGridData& data, ProjectGridView& view)
{
    view.expandAll();
    std::vector<int> columns;
    // Columns follow the current header rows from top to bottom, so moved columns print in their
    // new places.
    for (const auto& r : view.headerRows()) columns.insert(columns.end(), r.begin(), r.end());
    QStringList titles;
    for (int c : columns) titles << projectGridColumns()[size_t(c)].title();
    QString out = titles.join('\t') + "\n";
    for (const GridEntry& e : view.entries()) {
        // Two spaces per level: with one grouping level a project line starts after two spaces and
        // its preview lines after six.
        const QString indent(2 * e.level, u' ');
        if (e.group) {
            out += indent + view.groupTitle(e) + "\n";
            continue;
        }
        QStringList cells;
        for (int c : columns) cells << data.text(e.row, c);
        out += indent + cells.join('\t') + "\n";
        // The preview as the grid shows it: at most PreviewMaxLines lines.
        const QString p = data.preview(e.row);
        if (p.isEmpty()) continue;
        for (const QString& l : previewShown(p).split(u'\n')) out += indent + "    " + l + "\n";
    }
    return out;
}

}  // namespace tarvik
