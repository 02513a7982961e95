/*
 * Takes one channel's calibration from a blank grid to the controller. EnteredRecord is the master
 * copy: gridRecord() gathers the grid, spin boxes and memo over it, RecordToGrid() shows a record
 * again, and Normalise() fills NormalisedRecord from it. ShowingNormalised tells which of the two
 * the grid holds, and code that reads the grid back depends on it, so that a derived curve is not
 * taken for typed points. SetUp() has to run before the window is shown, the first showEvent()
 * starts a blank calibration, and done() handles unsaved work, the timers and a waiting send on
 * closing.
 */
#include "calib/cal_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "calib/cal_caption.h"
#include "calib/cal_grid.h"
#include "calib/cal_reader.h"
#include "common/runtime.h"
#include "core/frame.h"
#include "core/model.h"
#include "link/usb_link.h"
#include "widgets/decimal_point.h"

namespace tarvik {

namespace {

// Hands back the pointer it was given, with its own type, so a control can be created, named and
// stored in one expression.
template <class T>
T* named(T* w, const char* name)
{
    w->setObjectName(name);
    return w;
}

QPushButton* button(QWidget* parent, const char* caption, const char* name)
{
    auto* b = named(new QPushButton(caption, parent), name);
    // Enter in the grid's editor must never press a button.
    b->setAutoDefault(false);
    return b;
}

// The memo's line breaks are CR LF in the file, as the calibration files have them.
std::string memoToRecordText(const QString& memo)
{
    QString t = memo;
    // The memo gives bare line feeds, so "a", a line feed and "b" are three characters here and
    // four bytes in the record.
    t.replace("\n", "\r\n");
    return t.toLatin1().toStdString();
}

// The reverse of memoToRecordText(). If the CR LF pairs stayed in the memo's text, reading the
// comment back could differ from the record and look like an unsaved change.
QString recordTextToMemo(const std::string& text)
{
    QString t = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    t.replace("\r\n", "\n");
    return t;
}

}  // namespace

// Builds the controls but starts nothing: the reader and its polling wait for SetUp(), the LED
// timer for the first showEvent().
TfrmCal::TfrmCal(Frame& frame, CalChannel channel, QWidget* parent)
    : QDialog(parent), Channel(channel), frame_(frame)
{
    setObjectName("TfrmCal");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    buildControls();
    // Opening accepts existing files only, saving accepts a new name. A name typed without a
    // suffix gets the channel's default one, which matters because tarvik-cli tells the channel
    // from the file's suffix.
    fileChooser = [this](const FileRequest& r) {
        QFileDialog d(this, QString::fromStdString(r.title), QString(), QString::fromStdString(r.filter));
        d.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        d.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        d.setDefaultSuffix(QString::fromStdString(r.defaultSuffix));
        d.selectFile(QString::fromStdString(r.start));
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::string();
        return d.selectedFiles().first().toStdString();
    };
}

// done() ends only a send that is still waiting. For one already on the wire sending_ stays true,
// and since the override cursor belongs to the whole application, it has to be taken back here.
TfrmCal::~TfrmCal()
{
    // A send still asked for goes with the window.
    if (sending_) QApplication::restoreOverrideCursor();
}

TfrmCalibrationReader* TfrmCal::reader() const { return reader_.data(); }

// Runs once, from the constructor, and sets every control pointer; the other methods use them
// without a check.
void TfrmCal::buildControls()
{
    auto* top = new QHBoxLayout(this);

    // Left: heading, live reading, grid.
    auto* left = new QVBoxLayout;
    RzLabel_Heading = named(new QLabel(this), "RzLabel_Heading");
    QFont hf = RzLabel_Heading->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 3);
    RzLabel_Heading->setFont(hf);
    RzLabel_Heading->setStyleSheet("color: #000080");
    left->addWidget(RzLabel_Heading);

    auto* ledRow = new QHBoxLayout;
    ledRow->addWidget(new QLabel("ADC output", this));
    RzLEDDisplay = named(new QLCDNumber(4, this), "RzLEDDisplay");
    RzLEDDisplay->setSegmentStyle(QLCDNumber::Flat);
    RzLEDDisplay->setFixedSize(110, 40);
    RzLEDDisplay->setStyleSheet("QLCDNumber { background: black; color: #FFFF00; }");
    RzLEDDisplay->display(QStringLiteral("----"));
    ledRow->addWidget(RzLEDDisplay);
    ledRow->addStretch();
    left->addLayout(ledRow);

    GridTable = named(new CalGridModel(this), "GridTable");
    dxDBGridCal = named(new QTableView(this), "dxDBGridCal");
    dxDBGridCal->setModel(GridTable);
    // A view does not take ownership of a column delegate, so the delegate gets the view as its
    // parent.
    dxDBGridCal->setItemDelegateForColumn(CalGridModel::ColWatts, new CalWattsDelegate(dxDBGridCal));
    dxDBGridCal->verticalHeader()->hide();
    // Row height must stay at 17 pixels because the grid's fixed height is computed from it: 32
    // rows take 544 pixels, plus header and frame.
    dxDBGridCal->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dxDBGridCal->verticalHeader()->setMinimumSectionSize(16);
    dxDBGridCal->verticalHeader()->setDefaultSectionSize(17);
    dxDBGridCal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dxDBGridCal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dxDBGridCal->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double-click stores the live reading; a power is typed over a selected cell.
    dxDBGridCal->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::SelectedClicked);
    // The three widths add up to 230 and have to fit the fixed width of 234, as there is no
    // horizontal scroll bar to reach a wider column.
    dxDBGridCal->setColumnWidth(CalGridModel::ColId, 40);
    dxDBGridCal->setColumnWidth(CalGridModel::ColAdc, 90);
    dxDBGridCal->setColumnWidth(CalGridModel::ColWatts, 100);
    // All 32 rows in view: the grid has no scroll bars.
    dxDBGridCal->setFixedSize(234, dxDBGridCal->horizontalHeader()->sizeHint().height() +
                                       17 * CalRecord::PointCount + 2 * dxDBGridCal->frameWidth());
    // Queued: the box comes once the editor that typed the power has closed.
    connect(
        GridTable, &CalGridModel::powerRefused, this,
        [](int row, double watts) {
            // Rows count from 0 in the model and from 1 for the user, so row 4 is reported as
            // point 5.
            appMessages().error("Point " + std::to_string(row + 1) + ": " +
                                QString::number(watts, 'f', 2).toStdString() +
                                " W is more than the 655.35 W the controller's calibration can hold "
                                "(hundredths of a watt in 16 bits). The power was not taken.");
        },
        Qt::QueuedConnection);
    connect(dxDBGridCal, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { dxDBGridCalDblClick(i.row()); });
    left->addWidget(dxDBGridCal);
    top->addLayout(left);

    // Right: settings, comment, display choice, buttons.
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel("Power meter full scale range (watts)", this));
    RzSpinEdit_FsWatts = named(new QSpinBox(this), "RzSpinEdit_FsWatts");
    // A spin box clamps what setValue() gives it: a record with a full scale of 1200 shows 1000,
    // and gridRecord() then reads back 1000. The mismatch boxes behave the same way within their
    // own ranges.
    RzSpinEdit_FsWatts->setRange(0, 1000);
    right->addWidget(RzSpinEdit_FsWatts);

    auto* mismatch = new QGridLayout;
    mismatchWattsLabel = named(new QLabel("Mismatch watts", this), "mismatchWattsLabel");
    RzSpinEdit_MismatchWatts = named(new QDoubleSpinBox(this), "RzSpinEdit_MismatchWatts");
    RzSpinEdit_MismatchWatts->setRange(0, 500);
    RzSpinEdit_MismatchWatts->setDecimals(1);
    useDecimalPoint(RzSpinEdit_MismatchWatts);
    RzSpinEdit_MismatchWatts->setSingleStep(0.1);
    mismatchSecondsLabel = named(new QLabel("Mismatch seconds", this), "mismatchSecondsLabel");
    RzSpinEdit_MismatchSeconds = named(new QSpinBox(this), "RzSpinEdit_MismatchSeconds");
    RzSpinEdit_MismatchSeconds->setRange(0, 20);
    mismatch->addWidget(mismatchWattsLabel, 0, 0);
    mismatch->addWidget(RzSpinEdit_MismatchWatts, 0, 1);
    mismatch->addWidget(mismatchSecondsLabel, 1, 0);
    mismatch->addWidget(RzSpinEdit_MismatchSeconds, 1, 1);
    right->addLayout(mismatch);

    right->addWidget(new QLabel("Comment", this));
    RzMemo_Comment = named(new QPlainTextEdit(this), "RzMemo_Comment");
    RzMemo_Comment->setFixedHeight(80);
    connect(RzMemo_Comment, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = RzMemo_Comment->toPlainText();
        // setPlainText() fires textChanged again, but the text is then 255 characters long, so the
        // second call does nothing and the recursion ends.
        if (t.size() > 255) RzMemo_Comment->setPlainText(t.left(255));
    });
    right->addWidget(RzMemo_Comment);

    RzRadioGroup_CalAB = named(new QGroupBox("Displayed calibration", this), "RzRadioGroup_CalAB");
    auto* rg = new QVBoxLayout(RzRadioGroup_CalAB);
    enteredRadio = named(new QRadioButton("Data as entered", RzRadioGroup_CalAB), "enteredRadio");
    normalisedRadio = named(new QRadioButton("Data normalised", RzRadioGroup_CalAB), "normalisedRadio");
    enteredRadio->setChecked(true);
    rg->addWidget(enteredRadio);
    rg->addWidget(normalisedRadio);
    auto* group = new QButtonGroup(RzRadioGroup_CalAB);
    group->addButton(enteredRadio, 0);
    group->addButton(normalisedRadio, 1);
    // A switch toggles two buttons, one off and one on; only the one going on runs the handler.
    // The connection is made after the first setChecked(), so building the window does not trigger
    // it.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) RzRadioGroup_CalABClick(id);
    });
    right->addWidget(RzRadioGroup_CalAB);

    RzBitBtn_New = button(this, "New cal.", "RzBitBtn_New");
    RzBitBtn_Open = button(this, "Open from file", "RzBitBtn_Open");
    RzBitBtn_Save = button(this, "Save to file", "RzBitBtn_Save");
    RzBitBtn_Cal = button(this, " ADC cal. 32*n", "RzBitBtn_Cal");
    RzBitBtn_Vale = button(this, "Send to Vale", "RzBitBtn_Vale");
    RzBitBtn_Help = button(this, "Help", "RzBitBtn_Help");
    RzBitBtn_Exit = button(this, "Close and exit", "RzBitBtn_Exit");
    connect(RzBitBtn_New, &QPushButton::clicked, this, &TfrmCal::RzBitBtn_NewClick);
    connect(RzBitBtn_Open, &QPushButton::clicked, this, &TfrmCal::RzBitBtn_OpenClick);
    connect(RzBitBtn_Save, &QPushButton::clicked, this, &TfrmCal::RzBitBtn_SaveClick);
    connect(RzBitBtn_Cal, &QPushButton::clicked, this, &TfrmCal::RzBitBtn_CalClick);
    connect(RzBitBtn_Vale, &QPushButton::clicked, this, &TfrmCal::RzBitBtn_ValeClick);
    connect(RzBitBtn_Help, &QPushButton::clicked, this, &TfrmCal::RzBitBtn_HelpClick);
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &QDialog::close);
    for (QPushButton* b : {RzBitBtn_New, RzBitBtn_Open, RzBitBtn_Save, RzBitBtn_Cal, RzBitBtn_Vale,
                           RzBitBtn_Help, RzBitBtn_Exit})
        right->addWidget(b);
    right->addStretch();
    top->addLayout(right);

    // This timer only copies the reader's latest reading to the display; the polling itself runs
    // on the reader's own Timer_ADC.
    TimerAdc = named(new QTimer(this), "TimerAdc");
    TimerAdc->setInterval(200);
    connect(TimerAdc, &QTimer::timeout, this, &TfrmCal::TimerAdcTimer);
}

void TfrmCal::SetUp()
{
    // A second call keeps the existing reader and only refreshes the placement, captions and
    // channel controls.
    if (!reader_) {
        reader_ = new TfrmCalibrationReader(frame_, this);
        reader_->SetUpReader();
    }
    move(frame_.model().regIniData().CalFormLeft, frame_.model().regIniData().CalFormTop);
    ShowingNormalised = false;
    ShowCaption();
    const bool forward = Channel == CalChannel::Forward;
    RzLabel_Heading->setText(forward ? "Forward power calibration" : "Relfected power calibration");
    // Hidden for the forward channel, yet the boxes keep their values, and gridRecord() stores
    // them for both channels.
    for (QWidget* w : std::initializer_list<QWidget*>{mismatchWattsLabel, RzSpinEdit_MismatchWatts,
                                                      mismatchSecondsLabel, RzSpinEdit_MismatchSeconds})
        w->setVisible(!forward);
    fileFilter_ = forward ? "Forward calibration files (*.fwd)" : "Reflected calibration files (*.ref)";
    defaultSuffix_ = forward ? "fwd" : "ref";
    reader_->Timer_ADC->start();
}

void TfrmCal::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Qt sends a show event each time the window reappears; without this latch a later one would
    // wipe the typed points.
    if (shown_) return;
    shown_ = true;
    NewCalibration();
    RzBitBtn_Cal->setEnabled(true);
    TimerAdc->start();
}

// Compares whole records, so a changed setting or comment counts as well as a point. While the
// normalised curve is shown the grid holds derived figures, and EnteredRecord, stored when the
// view changed, is compared instead.
bool TfrmCal::HasUnsavedPoints()
{
    const CalRecord now = ShowingNormalised ? EnteredRecord : gridRecord(EnteredRecord);
    return now != SavedRecord;
}

// Has to build the record exactly as HasUnsavedPoints() does, or a calibration just marked as
// saved would count as changed.
void TfrmCal::MarkSaved() { SavedRecord = ShowingNormalised ? EnteredRecord : gridRecord(EnteredRecord); }

bool TfrmCal::MayClose()
{
    if (!HasUnsavedPoints()) return true;
    const MsgButton b = appMessages().show(
        MsgIcon::Question, "",
        "The calibration has changes that are not saved to a file.\r\nSave them before closing?",
        BtnYes | BtnNo | BtnCancel);
    if (b == BtnNo) return true;
    // Cancel, or any answer other than Yes and No, keeps the window open.
    if (b != BtnYes) return false;
    RzBitBtn_SaveClick();
    // Closes only when the file now holds what the window shows.
    return !HasUnsavedPoints();
}

// Both the close button and the title bar end up here through QDialog. Returning without calling
// the base class leaves the window open. closed_ makes the shutdown run once, and a window that
// was never shown closes without a question.
void TfrmCal::done(int r)
{
    if (!closed_ && shown_ && !MayClose()) return;
    if (!closed_) {
        closed_ = true;
        TimerAdc->stop();
        if (reader_) {
            reader_->Timer_ADC->stop();
            // The poll is cancelled before its reader goes, so none of its requests stays waiting
            // in the link. Deleting the reader also clears the QPointer, which TimerAdcTimer()
            // tests.
            frame_.link().cancel(TfrmCalibrationReader::SlotAdc);
            delete reader_.data();
        }
        // A send not on the wire yet is not made once the window has closed.
        if (frame_.link().isPending(SlotSend)) {
            frame_.link().cancel(SlotSend);
            EndSend();
        }
        frame_.model().regIniData().CalFormLeft = x();
        frame_.model().regIniData().CalFormTop = y();
        WriteCalFormCoords(frame_.settings(), frame_.model().regIniData());
    }
    QDialog::done(r);
}

void TfrmCal::ShowCaption()
{
    const QFontMetrics fm = fontMetrics();
    setWindowTitle(QString::fromStdString(calCaption(CalFileName, [&fm](const std::string& s) {
        return fm.horizontalAdvance(QString::fromStdString(s));
    })));
}

void TfrmCal::NewCalibration()
{
    // Cleared before the grid is refilled: SelectDisplayed(0), which "New cal." runs next, then
    // stores these blank rows instead of bringing the old EnteredRecord back.
    ShowingNormalised = false;
    setEntryEditable(true);
    CalFileName = "untitled";
    ShowCaption();
    std::vector<CalGridRow> rows;
    for (int i = 1; i <= CalRecord::PointCount; ++i) rows.push_back({i, 0, 0.0, 0});
    GridTable->setRows(std::move(rows));
    RzSpinEdit_FsWatts->setValue(150);
    RzSpinEdit_MismatchWatts->setValue(30.0);
    RzSpinEdit_MismatchSeconds->setValue(6);
    RzMemo_Comment->clear();
    // Must precede MarkSaved(), so that EnteredRecord, the grid and SavedRecord agree and closing
    // straight away asks nothing.
    GridToRecord();
    MarkSaved();  // nothing typed yet
}

// Starts from base so that whatever the controls do not show is carried over unchanged. It alters
// no member, which lets the unsaved check call it freely.
CalRecord TfrmCal::gridRecord(const CalRecord& base) const
{
    CalRecord r = base;
    for (const CalGridRow& row : GridTable->rows()) {
        // Ids run from 1 to PointCount and the array from 0; a row with an Id outside that range
        // is ignored.
        if (row.Id < 1 || row.Id > CalRecord::PointCount) continue;
        CalPoint& p = r.Point[size_t(row.Id - 1)];
        p.Adc = row.Adc;
        // The exact integer is preferred when the row carries one; only a row without it is
        // converted from watts.
        p.Power = row.Hundredths ? *row.Hundredths : wattsToHundredths(row.Watts);
    }
    r.FullScale = RzSpinEdit_FsWatts->value();
    // The record counts mismatch power in tenths of a watt: 30.0 in the box is stored as 300, and
    // RecordToGrid() divides by 10 again.
    r.MismatchPower = static_cast<int32_t>(std::trunc(RzSpinEdit_MismatchWatts->value() * 10));
    r.MismatchTime = RzSpinEdit_MismatchSeconds->value();
    r.setComment(memoToRecordText(RzMemo_Comment->toPlainText()));
    return r;
}

void TfrmCal::GridToRecord() { EnteredRecord = gridRecord(EnteredRecord); }

void TfrmCal::RecordToGrid(const CalRecord& record)
{
    std::vector<CalGridRow> rows;
    for (int i = 1; i <= CalRecord::PointCount; ++i) {
        const CalPoint& p = record.Point[size_t(i - 1)];
        // A power of 1234 shows as 12.34 W, and 1234 travels with it, so gridRecord() can return
        // the same integer without going through a floating-point value.
        rows.push_back({i, p.Adc, p.Power / 100.0, p.Power});
    }
    GridTable->setRows(std::move(rows));
    RzSpinEdit_FsWatts->setValue(record.FullScale);
    RzSpinEdit_MismatchWatts->setValue(record.MismatchPower / 10.0);
    RzSpinEdit_MismatchSeconds->setValue(record.MismatchTime);
    RzMemo_Comment->setPlainText(recordTextToMemo(record.comment()));
}

void TfrmCal::checkDisplayed(int index)
{
    QRadioButton* b = index == 0 ? enteredRadio : normalisedRadio;
    // With the group's signals blocked, the button moves without running
    // RzRadioGroup_CalABClick(). Callers use this to bring the button in line with a view they set
    // themselves.
    const QSignalBlocker block(b->group());
    b->setChecked(true);
}

void TfrmCal::setEntryEditable(bool on)
{
    // The normalised curve is only looked at: nothing typed over it would be kept.
    GridTable->setWattsEditable(on);
    RzSpinEdit_FsWatts->setReadOnly(!on);
    RzSpinEdit_MismatchWatts->setReadOnly(!on);
    RzSpinEdit_MismatchSeconds->setReadOnly(!on);
    RzMemo_Comment->setReadOnly(!on);
}

// Runs the handler itself, because choosing the button that is already checked gives no toggle
// signal and the view would not be refreshed.
void TfrmCal::SelectDisplayed(int index)
{
    checkDisplayed(index);
    RzRadioGroup_CalABClick(index);
}

void TfrmCal::RzRadioGroup_CalABClick(int index)
{
    // Has to come before the rows are replaced: powers typed since the last store exist only in
    // the grid.
    if (!ShowingNormalised) GridToRecord();
    if (index == 0) {
        ShowingNormalised = false;
        setEntryEditable(true);
        RecordToGrid(EnteredRecord);
        RzBitBtn_Cal->setEnabled(true);
        return;
    }
    // When the points are refused after entry, the grid still holds them as typed, so only the
    // radio button has to go back. ShowingNormalised left false is also how SendCalibration()
    // learns of the refusal.
    if (const std::optional<CalBox> box = Normalise(EnteredRecord, NormalisedRecord)) {
        appMessages().show(MsgIcon::Error, "", box->text, box->button);
        checkDisplayed(0);
        ShowingNormalised = false;
        return;
    }
    setEntryEditable(false);
    RecordToGrid(NormalisedRecord);
    ShowingNormalised = true;
    RzBitBtn_Cal->setEnabled(false);
}

void TfrmCal::RzBitBtn_NewClick()
{
    NewCalibration();
    RzBitBtn_Cal->setEnabled(true);
    SelectDisplayed(0);
}

void TfrmCal::RzBitBtn_CalClick() { SelectDisplayed(1); }

// Returns a reference into the shared settings, so assigning to it changes them in memory;
// WriteMainSettings() must follow for the name to be stored.
std::string& TfrmCal::calFileSetting()
{
    RegIniData_type& reg = frame_.model().regIniData();
    return Channel == CalChannel::Forward ? reg.FwdCalFile : reg.RefCalFile;
}

std::string TfrmCal::chooseFile(bool save)
{
    FileRequest r;
    r.save = save;
    r.title = save ? "Save calibration to disc file" : "Load calibration from disc file";
    r.filter = fileFilter_;
    r.defaultSuffix = defaultSuffix_;
    r.start = calFileSetting();
    return fileChooser ? fileChooser(r) : std::string();
}

void TfrmCal::RzBitBtn_SaveClick()
{
    // From the normalised view this step is skipped: EnteredRecord already holds the typed points,
    // and the grid would overwrite them with the derived ones.
    if (!ShowingNormalised) GridToRecord();
    // Saving goes on when the points cannot be normalised: the file then keeps the
    // last normalised data.
    if (const std::optional<CalBox> box = Normalise(EnteredRecord, NormalisedRecord))
        appMessages().show(MsgIcon::Error, "", box->text, box->button);
    const std::string name = chooseFile(true);
    if (name.empty()) return;
    // The name is remembered before the file is written, so the next file dialog starts from it
    // even after a failed write. CalFileName and SavedRecord change only after success, which is
    // what MayClose() relies on.
    calFileSetting() = name;
    WriteMainSettings(frame_.settings(), frame_.model().regIniData());
    if (!writeCalFile(name, EnteredRecord)) {
        appMessages().error("Failed to save .. ? folder doesn't exist ?");
        return;
    }
    CalFileName = name;
    SavedRecord = EnteredRecord;
    ShowCaption();
}

void TfrmCal::RzBitBtn_OpenClick()
{
    const std::string name = chooseFile(false);
    if (name.empty()) return;
    calFileSetting() = name;
    WriteMainSettings(frame_.settings(), frame_.model().regIniData());
    // Read into a local record, so a failed read leaves EnteredRecord as it was.
    CalRecord read;
    bool opened = false;
    if (readCalFile(name, read)) {
        EnteredRecord = read;
        CalFileName = name;
        opened = true;
    } else {
        appMessages().error("Faioed to save .. ? file doesn't exist ?");
        // The grid goes on showing the calibration as it was, typed powers included.
        if (!ShowingNormalised) GridToRecord();
    }
    setEntryEditable(true);
    RecordToGrid(EnteredRecord);
    ShowingNormalised = false;
    checkDisplayed(0);
    RzBitBtn_Cal->setEnabled(true);
    ShowCaption();
    // Taken through the controls instead of copied from the file: a value the spin boxes clamped
    // would otherwise count as an unsaved change at once.
    if (opened) MarkSaved();  // the file's points, as the grid holds them
}

void TfrmCal::RzBitBtn_ValeClick() { SendCalibration(); }

void TfrmCal::RzBitBtn_HelpClick()
{
    frame_.ShowWebPage(HelpPage);
}

void TfrmCal::dxDBGridCalDblClick(int row)
{
    if (ShowingNormalised) return;
    // The first row is the zero point: it gets ADC 0 whatever the live reading is. Other rows take
    // the last reading the timer stored.
    GridTable->setAdc(row, row == 0 ? 0 : LiveAdc);
}

void TfrmCal::TimerAdcTimer()
{
    // Without a reading the display shows dashes, while LiveAdc keeps its previous value.
    if (!reader_ || !reader_->HasReading) {
        LedText = QStringLiteral("----");
    } else {
        LiveAdc = Channel == CalChannel::Forward ? reader_->Live.Forward : reader_->Live.Reflected;
        LedText = QString::number(LiveAdc);
    }
    RzLEDDisplay->display(LedText);
}

void TfrmCal::SendCalibration()
{
    // One send at a time; a second request is ignored until EndSend() has run.
    if (sending_) return;
    // Stores the typed points and normalises them afresh, so the packet matches what the user
    // sees. If they are refused, the entered view is restored and nothing is requested.
    SelectDisplayed(1);
    if (!ShowingNormalised) {
        SelectDisplayed(0);
        return;
    }
    sending_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RzBitBtn_Vale->setEnabled(false);
    // The packet is built now and captured by value, so the link's thread works on its own copy
    // and later edits cannot reach it. One of the two callbacks then releases the window:
    // SendDone() with the result, or EndSend() when the request was dropped.
    frame_.link().request<CalSendResult>(
        SlotSend, this,
        [packet = BuildCalPacket(NormalisedRecord, Channel)](TUsb& usb) { return SendCalPacket(usb, packet); },
        [this](const CalSendResult& r) { SendDone(r); },
        // A failed status poll dropped it: nothing went out.
        [this] { EndSend(); });
}

// Reached from the answer, from a dropped request and from done(). The guard keeps cursor calls
// paired: override cursors stack, and an extra restore would remove one set elsewhere.
void TfrmCal::EndSend()
{
    if (!sending_) return;
    sending_ = false;
    QApplication::restoreOverrideCursor();
    RzBitBtn_Vale->setEnabled(true);
}

void TfrmCal::SendDone(const CalSendResult& r)
{
    // Comes before the box, which would otherwise wait for the user under the hourglass.
    EndSend();
    LastSend = r;
    appMessages().show(MsgIcon::Information, "", calSendText(r), BtnOk);
}

}  // namespace tarvik
