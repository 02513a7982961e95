/*
 * Edits the frequency slots in grids that all read one MemoryTable. A typed cell goes from the
 * delegate through the grid model to takeCell(), while paste, import and VFO A build slot changes
 * themselves; all of them end in applyChanges(), which updates the table and has the grids redraw.
 * Edits stay in the table until saveIfModified() writes them to the file, and sending to the
 * controller saves first. Work handed to the host ends later in callbacks that must first check
 * that the window still exists. An unreadable file blocks editing, saving and transfers.
 */
#include "memories/memories_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "common/file_io.h"
#include "common/messages.h"
#include "common/runtime.h"
#include "core/frame.h"
#include "core/model.h"
#include "memories/memories_host.h"
#include "memories/memory_csv.h"
#include "memories/memory_store.h"

namespace tarvik {

// ---- The grid ----

MemoryGridModel::MemoryGridModel(const MemoryTable& table, FmGroup group, EditFn edit, QObject* parent)
    : QAbstractTableModel(parent), table_(table), group_(group), first_(fmGroupFirst(group)), edit_(std::move(edit))
{
}

// The table is flat: a valid parent is a cell, and cells have no children.
int MemoryGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : fmGroupSize(group_);
}

// Column 0 names the slot, so the fields begin at column 1; other code here adds or skips that one
// column.
int MemoryGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1 + SlotFieldCount; }

// Values are read from the shared table at the time of asking and nothing is cached here, so a
// change shows once slotsChanged() has told the view.
QVariant MemoryGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int slot = slotIndex(index.row());
    const FmSlotInfo& info = fmSlots()[size_t(slot)];
    if (index.column() == 0) {
        if (role == Qt::DisplayRole) return QString::fromStdString(info.row);
        if (role == Qt::ToolTipRole) return QString::fromStdString(info.label + " (" + info.id + ")");
        return {};
    }
    const SlotField f = fieldOfColumn(index.column());
    const int32_t v = fieldOf(table_.slot(slot), f);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return QString::fromStdString(fieldText(f, v));
    case Qt::TextAlignmentRole:
        return f == SlotField::Freq ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    // The cell is compared with the table's baseline, so a value changed and then changed back
    // loses its bold without further bookkeeping.
    case Qt::FontRole: {
        // Not saved yet: bold.
        if (fieldOf(table_.baseline(slot), f) == v) return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    // takeCell() keeps refused text out, so red marks values that came in another way, for example
    // from the file. Marked values are allowed and only tinted yellow.
    case Qt::BackgroundRole: {
        const ValueCheck c = checkField(group_, f, v);
        if (c.level == ValueCheck::Refused) return QColor(0xFF, 0xC8, 0xC8);
        if (c.level == ValueCheck::Marked) return QColor(0xFF, 0xF0, 0xB4);
        return {};
    }
    case Qt::ToolTipRole: {
        const ValueCheck c = checkField(group_, f, v);
        return c.level == ValueCheck::Ok ? QVariant() : QString::fromStdString(c.reason);
    }
    default: return {};
    }
}

QVariant MemoryGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    return section == 0 ? QString("Slot") : QString(slotFieldTitle(fieldOfColumn(section)));
}

// Read-only grids stay enabled and selectable, so their rows can still be copied when the file
// could not be read.
Qt::ItemFlags MemoryGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() > 0 && editable_) f |= Qt::ItemIsEditable;
    return f;
}

// Hands the text to the window and returns its verdict; false makes the delegate report a refusal.
// dataChanged is not emitted here, because an accepted edit comes back through applyChanges() and
// slotsChanged().
bool MemoryGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() == 0 || !editable_) return false;
    return edit_(slotIndex(index.row()), fieldOfColumn(index.column()), value.toString());
}

// Takes indices over all slots and picks out its own rows. With first_ at 10 and six rows, index
// 12 redraws row 2, while 9 and 16 fall outside and are skipped. The whole row is announced, as
// bold and tints can change along with the text.
void MemoryGridModel::slotsChanged(const std::vector<int>& indices)
{
    for (int i : indices) {
        const int row = i - first_;
        if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, SlotFieldCount));
    }
}

namespace {

// Mode, filter, front end and colour: the names to choose from, any number to type.
QWidget* namesEditor(SlotField f, QWidget* parent)
{
    // Null tells createEditor() to use Qt's standard editor for the frequency.
    if (f == SlotField::Freq) return nullptr;
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    // Keeps typed text from being added to the list of names; it only goes to the cell.
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& n : fieldNames(f)) combo->addItem(QString::fromStdString(n));
    return combo;
}

}  // namespace

QWidget* MemoryCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    if (QWidget* w = namesEditor(MemoryGridModel::fieldOfColumn(index.column()), parent)) return w;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

// Runs when an editor opens, and fills it with the model's text or, after a refusal, with what the
// user had typed.
void MemoryCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    QString text = index.data(Qt::EditRole).toString();
    // The kept text serves one opening of its own cell and is then forgotten, so a later edit
    // starts from the stored value again.
    if (pendingIndex_.isValid() && pendingIndex_ == index) {
        text = pending_;
        pendingIndex_ = QPersistentModelIndex();
    }
    // Sets the text rather than choosing an entry, so a number without a name in the list is shown
    // as well.
    if (auto* combo = qobject_cast<QComboBox*>(editor)) combo->setEditText(text);
    else if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(text);
    else QStyledItemDelegate::setEditorData(editor, index);
}

void MemoryCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) text = combo->currentText();
    else if (auto* line = qobject_cast<QLineEdit*>(editor)) text = line->text();
    else return QStyledItemDelegate::setModelData(editor, model, index);
    // Text as shown: nothing typed, nothing to take.
    if (text == model->data(index, Qt::EditRole).toString()) return;
    // The model returns false when the window did not take the text. The signal carries that text
    // along, because the cell itself still holds the old value.
    if (!model->setData(index, text, Qt::EditRole)) emit refused(index, text);
}

// Only stores the text; setEditorData() uses it when the view next opens this cell. There is room
// for one refusal, and a second replaces the first.
void MemoryCellDelegate::reopenWith(const QModelIndex& index, const QString& typed)
{
    pendingIndex_ = index;
    pending_ = typed;
}

namespace {

QPushButton* button(const char* caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // In a dialog, Qt makes push buttons auto-default, and Enter in a cell editor could then press
    // one of them.
    b->setAutoDefault(false);
    return b;
}

// The tabs and the groups on each.
struct Page {
    const char* title;
    std::vector<FmGroup> groups;
    int columns;  // groups side by side
};
// The order here is the order of the tabs: the tab handler uses the tab's number as an index into
// this list, and pageOf() returns such a number.
const std::vector<Page>& pages()
{
    static const std::vector<Page> p = {
        {"Last used", {FmGroup::Bandlast}, 1},
        {"SSB stack", {FmGroup::Bandssb}, 1},
        {"CW stack", {FmGroup::Bandcw}, 1},
        {"Memories", {FmGroup::Mem67, FmGroup::Mem68, FmGroup::Mem69, FmGroup::Mem60}, 2},
        {"VFO and power-on", {FmGroup::Vfo, FmGroup::Poweron}, 1},
    };
    return p;
}

// Gives the tab number of the page that holds the group: Mem68 is on the fourth page, so 3. A
// group on no page would give the first tab.
int pageOf(FmGroup g)
{
    const auto& p = pages();
    for (size_t i = 0; i < p.size(); ++i)
        if (std::find(p[i].groups.begin(), p[i].groups.end(), g) != p[i].groups.end()) return int(i);
    return 0;
}

}  // namespace

// ---- The window ----

MemoriesWindow::MemoriesWindow(Frame& frame, MemoriesHost* host, QWidget* parent)
    : QDialog(parent), frame_(frame), host_(host)
{
    setObjectName("MemoriesWindow");
    setWindowTitle("Memories and band stacks");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The file is the master copy: the window starts from it, not from the image (which
    // it shows, unchanged, when the file cannot be read).
    EememIniData_type fresh = frame_.model().eememImage();
    std::string fallbacks;
    // Returns an empty string on success. The fallbacks are a separate list: the file was
    // readable, but some values were replaced by defaults, which the user is told further down.
    unreadable_ = readMemoryImage(frame_.model().regIniData().ValeFolder, fresh, &fallbacks);
    // The program's shared image is replaced only after a good read, so a broken file leaves it as
    // it was.
    if (unreadable_.empty()) frame_.model().eememImage() = fresh;
    table_.reset(fresh);

    // The table has to be filled by now, since the grids read it. The notes and the setEditable()
    // calls further down need the label and models made here.
    buildControls();

    // Kept as a replaceable function, so the choice of a file can come from somewhere other than a
    // dialog. An empty path means the user cancelled, and callers test for that.
    fileChooser = [this](const FileRequest& r) {
        QStringList filters;
        for (const std::string& f : r.filters) filters << QString::fromStdString(f);
        QFileDialog d(this, QString::fromStdString(r.title), QString::fromStdString(r.start));
        d.setNameFilters(filters);
        d.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        d.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (r.save) d.setDefaultSuffix("csv");
        FileChoice c;
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return c;
        c.path = d.selectedFiles().first().toStdString();
        // indexOf gives -1 for a filter it does not find, and max turns that into 0, the first
        // filter. Export picks its format by this number.
        c.filter = std::max(0, int(filters.indexOf(d.selectedNameFilter())));
        return c;
    };

    if (!unreadable_.empty()) {
        // Never saved over and never sent: the user mends the file first.
        for (MemoryGridModel* m : models_) m->setEditable(false);
        note(unreadable_ + "\nNothing is saved or sent from this window until the file can be read.", true);
    } else if (!fallbacks.empty()) {
        note("These values in QueltaEemem.ini are not numbers; their defaults are shown in their place:\n" +
                 fallbacks,
             true);
    }
    updateButtons();
}

MemoriesWindow::~MemoriesWindow()
{
    // The grids go while the table they show is alive: an open cell editor commits as it
    // goes (hiding the dialog moves the focus), and what it commits now is dropped.
    closing_ = true;
    // Takes the pages and their views along. The models belong to the window and go later, in the
    // base destructor, when no view is left to ask them for data.
    delete groupTabs;
}

// Builds the tabs first, then the note line and the two button rows, and connects the buttons
// last. The initial button states are left to the constructor's updateButtons().
void MemoriesWindow::buildControls()
{
    auto* top = new QVBoxLayout(this);
    groupTabs = new QTabWidget(this);
    groupTabs->setObjectName("groupTabs");
    for (const Page& p : pages()) {
        auto* page = new QWidget(groupTabs);
        auto* grid = new QGridLayout(page);
        for (size_t i = 0; i < p.groups.size(); ++i) {
            const FmGroup g = p.groups[i];
            QWidget* holder = page;
            QLayout* into = nullptr;
            // A page with one group gives it the whole area; with several, each gets a titled box
            // so the grids can be told apart.
            if (p.groups.size() > 1) {
                auto* box = new QGroupBox(fmGroupTitle(g), page);
                into = new QVBoxLayout(box);
                holder = box;
                // Fills row by row: with two columns, the fourth group (i = 3) lands in row 3 / 2
                // = 1, column 3 % 2 = 1.
                grid->addWidget(box, int(i) / p.columns, int(i) % p.columns);
            }
            QTableView* view = makeGrid(g, holder);
            if (into) into->addWidget(view);
            else grid->addWidget(view, 0, 0);
        }
        groupTabs->addTab(page, p.title);
    }
    // Connected after the tabs are added, because adding the first tab already emits
    // currentChanged and updateButtons() needs buttons that do not exist yet at that point.
    connect(groupTabs, &QTabWidget::currentChanged, this, [this](int page) {
        // A newly shown page starts with its first group as the target of copy, paste, tune and
        // store, until a cell in another of its grids becomes current.
        current_ = pages()[size_t(page)].groups.front();
        updateButtons();
    });
    top->addWidget(groupTabs, 1);

    noteLabel = new QLabel(this);
    noteLabel->setObjectName("noteLabel");
    noteLabel->setWordWrap(true);
    noteLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(noteLabel);

    auto* row1 = new QHBoxLayout;
    tuneButton = button("Tune", "tuneButton", this);
    tuneButton->setToolTip("The row's frequency and mode to the transceiver's active VFO");
    storeCurrentButton = button("Store current", "storeCurrentButton", this);
    storeCurrentButton->setToolTip("The row takes VFO A's frequency, mode, filter, front end and colour set");
    undoButton = button("Undo", "undoButton", this);
    redoButton = button("Redo", "redoButton", this);
    copyButton = button("Copy", "copyButton", this);
    copyButton->setToolTip("The selected rows, tab-separated as spreadsheets copy them");
    pasteButton = button("Paste", "pasteButton", this);
    pasteButton->setToolTip("Rows or cells copied here or in a spreadsheet, from the current cell on");
    importButton = button("Import CSV…", "importButton", this);
    exportButton = button("Export CSV…", "exportButton", this);
    for (QPushButton* b : {tuneButton, storeCurrentButton}) row1->addWidget(b);
    row1->addSpacing(12);
    for (QPushButton* b : {undoButton, redoButton, copyButton, pasteButton}) row1->addWidget(b);
    row1->addSpacing(12);
    for (QPushButton* b : {importButton, exportButton}) row1->addWidget(b);
    row1->addStretch(1);
    top->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    saveButton = button("&Save", "saveButton", this);
    saveButton->setToolTip("The changed slots to QueltaEemem.ini; the file's other lines stay as they are");
    sendToControllerButton = button("Send to controller", "sendToControllerButton", this);
    sendToControllerButton->setToolTip("Saves, then loads QueltaEemem.ini into the controller's EEMEM");
    readFromControllerButton = button("Read from controller", "readFromControllerButton", this);
    readFromControllerButton->setToolTip("Saves the controller's EEMEM to QueltaEemem.ini and shows it here");
    helpButton = button("Help", "helpButton", this);
    exitButton = button("&Exit", "exitButton", this);
    for (QPushButton* b : {saveButton, sendToControllerButton, readFromControllerButton}) row2->addWidget(b);
    row2->addStretch(1);
    row2->addWidget(helpButton);
    row2->addWidget(exitButton);
    top->addLayout(row2);

    connect(tuneButton, &QPushButton::clicked, this, &MemoriesWindow::tuneClicked);
    connect(storeCurrentButton, &QPushButton::clicked, this, &MemoriesWindow::storeCurrentClicked);
    connect(undoButton, &QPushButton::clicked, this, &MemoriesWindow::undoClicked);
    connect(redoButton, &QPushButton::clicked, this, &MemoriesWindow::redoClicked);
    connect(copyButton, &QPushButton::clicked, this, &MemoriesWindow::copyClicked);
    connect(pasteButton, &QPushButton::clicked, this, &MemoriesWindow::pasteClicked);
    connect(importButton, &QPushButton::clicked, this, &MemoriesWindow::importClicked);
    connect(exportButton, &QPushButton::clicked, this, &MemoriesWindow::exportClicked);
    connect(saveButton, &QPushButton::clicked, this, &MemoriesWindow::saveClicked);
    connect(sendToControllerButton, &QPushButton::clicked, this, &MemoriesWindow::sendToControllerClicked);
    connect(readFromControllerButton, &QPushButton::clicked, this, &MemoriesWindow::readFromControllerClicked);
    connect(helpButton, &QPushButton::clicked, this, [this] { frame_.ShowWebPage(HelpPage); });
    // Goes through close(), so closeEvent() can ask about unsaved changes first.
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);

    // The shortcuts call the same functions as the buttons but do not stop when a button is
    // disabled. That is why undo, redo and paste test isEnabled() themselves.
    auto shortcut = [this](QKeySequence::StandardKey k, void (MemoriesWindow::*fn)()) {
        auto* s = new QShortcut(QKeySequence(k), this);
        connect(s, &QShortcut::activated, this, fn);
    };
    shortcut(QKeySequence::Undo, &MemoriesWindow::undoClicked);
    shortcut(QKeySequence::Redo, &MemoriesWindow::redoClicked);
    shortcut(QKeySequence::Copy, &MemoriesWindow::copyClicked);
    shortcut(QKeySequence::Paste, &MemoriesWindow::pasteClicked);

    resize(640, 470);
}

// Makes the model, view and delegate for one group and files the model and view under the group's
// number, where the rest of the window looks them up.
QTableView* MemoriesWindow::makeGrid(FmGroup g, QWidget* parent)
{
    // The model calls back into the window for edits, and it has the window as its parent, not the
    // view, so it outlives the view.
    auto* model = new MemoryGridModel(
        table_, g, [this](int index, SlotField f, const QString& text) { return takeCell(index, f, text); }, this);
    models_[size_t(g)] = model;
    auto* view = new QTableView(parent);
    view->setObjectName(QString("Grid_") + fmGroupKey(g));
    view->setModel(model);
    auto* delegate = new MemoryCellDelegate(view);
    view->setItemDelegate(delegate);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setStretchLastSection(true);
    Grids[size_t(g)] = view;
    // Must follow setModel(), which creates the selection model connected here. It makes the grid
    // last used the current one when a page shows several.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, g] {
        current_ = g;
        updateButtons();
    });
    // A refused cell opens again with what was typed; the note says why.
    connect(delegate, &MemoryCellDelegate::refused, this, [view, delegate](const QModelIndex& index, const QString& typed) {
        // Stored before the cell is opened again, because setEditorData() looks for it at that
        // moment.
        delegate->reopenWith(index, typed);
        QPointer<QTableView> v(view);
        const QPersistentModelIndex at(index);
        // Waits for the next turn of the event loop: the refused editor is still closing while
        // this signal runs. The view or the cell may be gone by then, so both are held in pointers
        // that notice it.
        QTimer::singleShot(0, view, [v, at] {
            if (!v || !at.isValid()) return;
            v->setCurrentIndex(at);
            v->edit(at);
        });
    });
    return view;
}

// Returns the index over all slots of the current grid's current cell, or -1 when none is chosen;
// callers must test for that before using it.
int MemoriesWindow::currentSlot() const
{
    const QTableView* v = Grids[size_t(current_)];
    const QModelIndex i = v->currentIndex();
    return i.isValid() ? models_[size_t(current_)]->slotIndex(i.row()) : -1;
}

// Shows a slot wherever it is: brings up its tab, focuses its grid and makes the field's cell
// current. The index must be valid, as it is used unchecked.
void MemoriesWindow::selectSlot(int index, SlotField field)
{
    const FmSlotInfo& info = fmSlots()[size_t(index)];
    groupTabs->setCurrentIndex(pageOf(info.group));
    // Set again after the tab switch, because the tab handler chooses the page's first group: for
    // a slot in Mem69 it would leave Mem67 current.
    current_ = info.group;
    QTableView* v = Grids[size_t(info.group)];
    v->setFocus();
    // Slot numbers count from 1 within their group and rows from 0, so number 3 is row 2. The
    // added 1 skips the name column.
    v->setCurrentIndex(v->model()->index(info.number - 1, 1 + static_cast<int>(field)));
    updateButtons();
}

// Checks one typed cell and puts it into the table. False means the text was not taken, and the
// delegate then opens the cell again with it.
bool MemoriesWindow::takeCell(int index, SlotField f, const QString& text)
{
    // A cell editor can still commit while the destructor takes the grids down; changing the table
    // or the note at that point would be too late.
    if (closing_) return false;
    const FmSlotInfo& info = fmSlots()[size_t(index)];
    const CellInput in = parseCell(info.group, f, text.toStdString());
    if (in.check.level == ValueCheck::Refused) {
        note(info.label + ", " + slotFieldTitle(f) + ": " + in.check.reason + ". The cell keeps " +
                 fieldText(f, fieldOf(table_.slot(index), f)) + ".",
             true);
        return false;
    }
    // Works on a copy of the slot with one field replaced, so the table changes only through
    // applyChanges().
    FmSlot s = table_.slot(index);
    // Relies on parseCell giving a value whenever the check is not Refused.
    setField(s, f, *in.value);
    std::vector<std::string> notes;
    if (in.check.level == ValueCheck::Marked) notes.push_back(info.label + ": " + in.check.reason);
    applyChanges(std::string(slotFieldTitle(f)) + " of " + info.label, {{index, s}}, notes);
    // Also true when the text meant the value already stored: nothing changes then, but the cell
    // need not open again.
    return true;
}

// The common end of cell edits, paste, import and storing VFO A. The changes go to the table in
// one apply() under one label, so a paste of five rows is handed over as a single action.
void MemoriesWindow::applyChanges(const std::string& label, const std::vector<SlotChange>& changes,
                                const std::vector<std::string>& notes)
{
    std::vector<int> indices;
    for (const SlotChange& c : changes) indices.push_back(c.index);
    // False means the table already held these values; the grids need no redraw, and the extra
    // notes are not shown.
    if (!table_.apply(label, changes)) {
        note(label + ": nothing changed.");
        return;
    }
    refresh(indices);
    std::string text = label + ".";
    for (const std::string& n : notes) text += "\n" + n;
    note(text);
}

// Offers the list to the models of all groups, each of which picks out its own rows, so callers
// need not know which grid a slot is in.
void MemoriesWindow::refresh(const std::vector<int>& indices)
{
    for (MemoryGridModel* m : models_) m->slotsChanged(indices);
    updateButtons();
}

// Works out the button states and the title from the table, the host and the readability of the
// file. Call it after anything that changes one of these. Copy and export are not touched, so they
// stay usable with an unreadable file.
void MemoriesWindow::updateButtons()
{
    const bool readable = unreadable_.empty();
    // The null test comes first, as the window can run without a host; tune and store are then
    // disabled.
    const bool radio = host_ && host_->hasRadio() && readable;
    const bool transfers = host_ && host_->hasTransfers() && readable;
    tuneButton->setEnabled(radio);
    storeCurrentButton->setEnabled(radio);
    undoButton->setEnabled(readable && table_.canUndo());
    undoButton->setToolTip(table_.canUndo() ? QString::fromStdString("Undo " + table_.undoLabel()) : QString());
    redoButton->setEnabled(readable && table_.canRedo());
    redoButton->setToolTip(table_.canRedo() ? QString::fromStdString("Redo " + table_.redoLabel()) : QString());
    pasteButton->setEnabled(readable);
    importButton->setEnabled(readable);
    saveButton->setEnabled(readable && table_.modified());
    sendToControllerButton->setEnabled(transfers);
    readFromControllerButton->setEnabled(transfers);
    setWindowTitle(table_.modified() ? "Memories and band stacks *" : "Memories and band stacks");
}

// Replaces the previous note, so where several steps write one, the last stays. Problems are red,
// other notes green.
void MemoriesWindow::note(const std::string& text, bool problem)
{
    noteLabel->setText(QString::fromStdString(text));
    noteLabel->setStyleSheet(problem ? "color: #B00000;" : "color: #006000;");
}

void MemoriesWindow::undoClicked()
{
    if (!undoButton->isEnabled()) return;
    // Read before undo(), since afterwards the table's label belongs to the next step that can be
    // undone.
    const std::string label = table_.undoLabel();
    const std::vector<int> changed = table_.undo();
    refresh(changed);
    // Brings the first affected slot into view, as the change may be on a tab that is not showing.
    if (!changed.empty()) selectSlot(changed.front());
    note("Undone: " + label + ".");
}

void MemoriesWindow::redoClicked()
{
    if (!redoButton->isEnabled()) return;
    const std::string label = table_.redoLabel();
    const std::vector<int> changed = table_.redo();
    refresh(changed);
    if (!changed.empty()) selectSlot(changed.front());
    note("Redone: " + label + ".");
}

void MemoriesWindow::copyClicked()
{
    QTableView* v = Grids[size_t(current_)];
    // A set, so several chosen cells of one row count once and the rows are copied from top to
    // bottom, whatever the order of selection.
    std::set<int> rows;
    for (const QModelIndex& i : v->selectionModel()->selectedIndexes()) rows.insert(i.row());
    // Without a selection the row of the current cell is copied.
    if (rows.empty() && v->currentIndex().isValid()) rows.insert(v->currentIndex().row());
    if (rows.empty()) {
        note("Choose the rows to copy.");
        return;
    }
    std::vector<FmSlot> copied;
    for (int r : rows) copied.push_back(table_.slot(models_[size_t(current_)]->slotIndex(r)));
    QGuiApplication::clipboard()->setText(QString::fromStdString(copyRowsText(copied)));
    note(std::to_string(rows.size()) + (rows.size() == 1 ? " row" : " rows") + " copied.");
}

void MemoriesWindow::pasteClicked()
{
    if (!pasteButton->isEnabled()) return;
    QTableView* v = Grids[size_t(current_)];
    const QModelIndex at = v->currentIndex();
    // With no current cell, pasting starts at the first row. A current cell in the name column,
    // which cannot be changed, starts it at the frequency.
    const int row = at.isValid() ? at.row() : 0;
    const SlotField field = at.isValid() && at.column() > 0 ? MemoryGridModel::fieldOfColumn(at.column()) : SlotField::Freq;
    const PasteResult p = pasteCells(QGuiApplication::clipboard()->text().toStdString(), current_, row, field,
                                     [this](int i) { return table_.slot(i); });
    // An error covers the whole paste: it returns before applyChanges(), so no part of the
    // clipboard reaches the table.
    if (!p.error.empty()) {
        note(p.error + " Nothing was pasted.", true);
        return;
    }
    applyChanges("Paste into " + std::string(fmGroupTitle(current_)), p.changes, p.notes);
}

void MemoriesWindow::importClicked()
{
    if (!importButton->isEnabled()) return;
    const FileChoice c = fileChooser({false, "Import memories", {"CSV files (*.csv *.txt)", "All files (*)"},
                                      frame_.model().regIniData().ValeFolder});
    if (c.path.empty()) return;
    // The importer gets the slots as the window shows them, unsaved edits included, not as the
    // file holds them.
    const MemoryImport imp = importMemoriesFile(c.path, [this](int i) { return table_.slot(i); });
    const std::string name = QFileInfo(QString::fromStdString(c.path)).fileName().toStdString();
    // All or nothing: one error in the file leaves the table unchanged. The box lists the
    // problems, and the shorter note stays in the window.
    if (!imp.ok()) {
        appMessages().warning(name + ": nothing was imported.\n" + problemText(imp.errors));
        note(name + ": nothing was imported.", true);
        return;
    }
    std::vector<std::string> notes;
    for (const CsvProblem& p : imp.notes) notes.push_back("line " + std::to_string(p.line) + ": " + p.reason);
    // The import goes into the table only, where it can be looked over or undone before Save
    // writes it.
    applyChanges("Import of " + name + " (" + std::to_string(imp.changes.size()) + " slots)", imp.changes, notes);
}

void MemoriesWindow::exportClicked()
{
    // The order of the filters matters: number 0 is read below as CHIRP's layout, anything else as
    // the plain one.
    const FileChoice c = fileChooser({true, "Export memories", {"CHIRP CSV (*.csv)", "Spreadsheet CSV (*.csv)"},
                                      frame_.model().regIniData().ValeFolder});
    if (c.path.empty()) return;
    // What the window shows, changes not saved yet included.
    EememIniData_type d;
    for (int i = 0; i < FmSlotCount; ++i) fmSlot(d, i) = table_.slot(i);
    const MemoryCsvFormat format = c.filter == 0 ? MemoryCsvFormat::Chirp : MemoryCsvFormat::Plain;
    if (!writeFileAtomically(c.path, exportMemoriesCsv(d, format))) {
        appMessages().warning("Unable to write to " + c.path);
        return;
    }
    note(std::to_string(FmSlotCount) + " slots exported to " + c.path +
         (format == MemoryCsvFormat::Chirp ? " in CHIRP's layout." : "."));
}

// True means the file now holds what the window shows, also when there was nothing to save; that
// lets sending go on. False means the caller must stop, and the unsaved edits are still in the
// table.
bool MemoriesWindow::saveIfModified()
{
    if (!unreadable_.empty()) return false;
    if (!table_.modified()) return true;
    std::string error;
    std::vector<int> refreshed;
    // Taken before the save, while the table still counts these slots as changed; they are needed
    // afterwards for the redraw and the count.
    const std::vector<int> saved = table_.modifiedSlots();
    const SlotWrite w = saveMemoryTable(frame_.model().regIniData().ValeFolder, table_, frame_.model().eememImage(), error, &refreshed);
    // An unreadable file gets a message box as well; the other failures show only in the note.
    if (w == SlotWrite::Unreadable) appMessages().warning(error);
    if (w != SlotWrite::Written) {
        note(error, true);
        return false;
    }
    // The saved slots are added to those the save itself refreshed, so their bold goes and new
    // values appear in one redraw.
    refreshed.insert(refreshed.end(), saved.begin(), saved.end());
    refresh(refreshed);
    note(std::to_string(saved.size()) + (saved.size() == 1 ? " slot" : " slots") + " saved to QueltaEemem.ini.");
    return true;
}

bool MemoriesWindow::saveClicked()
{
    if (!saveButton->isEnabled()) return false;
    return saveIfModified();
}

// Tries the cheap checks first: a row, its frequency, its mode and a controller. Each failure
// leaves a note and returns before the host is asked.
void MemoriesWindow::tuneClicked()
{
    if (!tuneButton->isEnabled()) return;
    const int index = currentSlot();
    if (index < 0) {
        note("Choose the row to tune to.", true);
        return;
    }
    // A copy, so the values checked here are the ones handed over, whatever happens to the table
    // later.
    const FmSlot s = table_.slot(index);
    const std::string label = fmSlots()[size_t(index)].label;
    // What the DDS panel itself could set: a frequency in its range and one of its modes.
    if (s.Freq < TunedLowHz || s.Freq > TunedHighHz) {
        note(label + ": " + mhzText(s.Freq) + " MHz is outside 1.8 to 54 MHz. Nothing was sent.", true);
        return;
    }
    if (!fieldKnown(SlotField::Mode, s.Mode)) {
        note(label + ": mode " + std::to_string(s.Mode) + " is not one the panel can set. Nothing was sent.", true);
        return;
    }
    if (!frame_.model().controllerPresent()) {
        note("No controller: nothing was sent.", true);
        return;
    }
    // The callback can run after the window is gone. The weak pointer expires with the window, and
    // testing it before touching any member keeps the callback off a deleted object.
    std::weak_ptr<int> alive = alive_;
    // Written before the request, so that the result replaces this note and not the other way
    // round.
    note(label + ": tuning to " + mhzText(s.Freq) + " MHz " + fieldText(SlotField::Mode, s.Mode) + "…");
    host_->tune(s, [this, alive](const TuneResult& r) {
        if (alive.lock()) note(r.text, !r.ok);
    });
}

void MemoriesWindow::storeCurrentClicked()
{
    if (!storeCurrentButton->isEnabled()) return;
    const int index = currentSlot();
    if (index < 0) {
        note("Choose the row to store VFO A in.", true);
        return;
    }
    if (!frame_.model().controllerPresent()) {
        note("No controller: nothing was stored.", true);
        return;
    }
    std::weak_ptr<int> alive = alive_;
    // The row is fixed at the click: moving to another cell while the read runs does not change
    // where VFO A is stored.
    host_->readVfoA([this, alive, index](const std::optional<FmSlot>& vfoA) {
        if (!alive.lock()) return;
        const FmSlotInfo& info = fmSlots()[size_t(index)];
        if (!vfoA) {
            note("VFO A could not be read: nothing was stored in " + info.label + ".", true);
            return;
        }
        // The whole slot is checked before storing, because the target group may refuse what the
        // VFO holds. Marked values are stored with a note.
        const ValueCheck c = checkSlot(info.group, *vfoA);
        if (c.level == ValueCheck::Refused) {
            note(info.label + " cannot hold VFO A: " + c.reason + ".", true);
            return;
        }
        std::vector<std::string> notes;
        if (c.level == ValueCheck::Marked) notes.push_back(info.label + ": " + c.reason);
        // Treated as an ordinary edit: it can be undone and is not in the file until saved.
        applyChanges("VFO A stored in " + info.label, {{index, *vfoA}}, notes);
    });
}

void MemoriesWindow::sendToControllerClicked()
{
    if (!sendToControllerButton->isEnabled()) return;
    if (!frame_.model().controllerPresent()) {
        note("No controller: nothing was sent.", true);
        return;
    }
    // The transfer sends the file: what the window shows goes there first.
    if (!saveIfModified()) return;
    // Comes after the save, which writes a note of its own that this one replaces.
    note("Sending QueltaEemem.ini to the controller…");
    std::weak_ptr<int> alive = alive_;
    host_->sendToController([this, alive](bool ok) {
        if (alive.lock()) note(ok ? "Sent to the controller." : "Sending to the controller failed.", !ok);
    });
}

void MemoriesWindow::readFromControllerClicked()
{
    if (!readFromControllerButton->isEnabled()) return;
    if (!frame_.model().controllerPresent()) {
        note("No controller: nothing was read.", true);
        return;
    }
    // Asked only when there are unsaved edits, since a successful read overwrites the table. Any
    // answer but Yes leaves everything as it is.
    if (table_.modified() &&
        appMessages().show(MsgIcon::Question, "",
                               "Reading from the controller replaces the changes not saved yet.\nRead now?",
                               BtnYes | BtnNo) != BtnYes)
        return;
    note("Reading the controller's EEMEM…");
    std::weak_ptr<int> alive = alive_;
    host_->readFromController([this, alive](bool ok) {
        if (!alive.lock()) return;
        if (ok) {
            // The transfer wrote the file and the image: the window shows them.
            table_.reset(frame_.model().eememImage());
            // Any slot may have changed, so all indices are listed and every grid redraws fully,
            // bold included.
            std::vector<int> all(FmSlotCount);
            for (int i = 0; i < FmSlotCount; ++i) all[size_t(i)] = i;
            refresh(all);
            note("Read from the controller and saved to QueltaEemem.ini.");
        } else {
            note("Reading from the controller failed; the window shows what it showed before.", true);
        }
    });
}

// Yes saves and closes, No closes and drops the edits, and Cancel keeps the window open. With an
// unreadable file no question is asked, since nothing could be saved.
void MemoriesWindow::closeEvent(QCloseEvent* e)
{
    if (unreadable_.empty() && table_.modified()) {
        const MsgButton b = appMessages().show(MsgIcon::Question, "",
                                                   "Save the changed slots to QueltaEemem.ini?",
                                                   BtnYes | BtnNo | BtnCancel);
        // A save that fails also keeps the window open, so the edits are not lost with it.
        if (b == BtnCancel || (b == BtnYes && !saveIfModified())) {
            e->ignore();
            return;
        }
    }
    QDialog::closeEvent(e);
}

}  // namespace tarvik
