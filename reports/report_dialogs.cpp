/*
 * Builds three modal-style dialogs for printing and exporting reports and carries their choices
 * back. The first only explains the preview and returns accept or reject. The second edits a page
 * setup on its own controls and font copies, which reach the setup only through a separate call.
 * The third fills its fields from the model's stored settings, rebuilds the displayed command on
 * each edit, and leaves a launch description in its result when executed. Its Exit button, close
 * box and Escape key all run one exit routine, which records the window position before rejecting.
 */
#include "reports/report_dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/messages.h"
#include "common/runtime.h"
#include "core/frame.h"
#include "core/model.h"
#include "reports/print_engine.h"
#include "widgets/decimal_point.h"

namespace tarvik {

namespace {
QLabel* note(const QString& text, QWidget* parent)
{
    // The parent owns the label. Wrapping keeps a long paragraph from dictating the width of the
    // dialog.
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}
}  // namespace

// ---- TfrmPreSetup ----

TfrmPreSetup::TfrmPreSetup(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setObjectName("TfrmPreSetup");
    setWindowTitle(caption);
    auto* v = new QVBoxLayout(this);
    for (const char* t :
         {"Click Proceed to display a print preview window. This allows margin setting.",
          "You can click the page-setup button to set header and footer parameters, paper size etc etc.",
          "After closing the preview window you will be given the option of saving your changes as "
          "default settings for this workstation.",
          "Note that printer selection and paper source are not saved and so wil l not be applied to "
          "subsequent printing.",
          "Printing therefore always starts with this workstation's default printer and paper source. "
          "Change them in the workstation's printer settings, or choose another printer or paper "
          "source at the time of printing."})
        v->addWidget(note(QString::fromUtf8(t), this));
    auto* row = new QHBoxLayout;
    Button_Proceed = new QPushButton("Proceed", this);
    Button_Proceed->setObjectName("Button_Proceed");
    // As the default button, Proceed is also what Return presses.
    Button_Proceed->setDefault(true);
    Button_Exit = new QPushButton("Exit", this);
    Button_Exit->setObjectName("Button_Exit");
    row->addStretch();
    row->addWidget(Button_Proceed);
    row->addWidget(Button_Exit);
    v->addLayout(row);
    connect(Button_Proceed, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Exit, &QPushButton::clicked, this, &QDialog::reject);
    setFixedWidth(440);
    setFixedHeight(sizeHint().height());
}

// ---- PageTitlesDialog ----

PageTitlesDialog::PageTitlesDialog(ReportPageSetup& setup, QWidget* parent)
    : QDialog(parent), headerFont_(setup.header.font), footerFont_(setup.footer.font)
{
    // The setup is only read here and no reference to it is kept. Edits live in the controls and
    // the two font members until takeInto() is called, so cancelling changes nothing by itself.
    setObjectName("PageTitlesDialog");
    setWindowTitle("Page header, footer and scale");
    auto* form = new QFormLayout(this);
    showHeaderCheck = new QCheckBox("Print the page header", this);
    showHeaderCheck->setObjectName("showHeaderCheck");
    showHeaderCheck->setChecked(setup.showHeader);
    showFooterCheck = new QCheckBox("Print the page footer", this);
    showFooterCheck->setObjectName("showFooterCheck");
    showFooterCheck->setChecked(setup.showFooter);
    headerFontButton = new QPushButton(this);
    headerFontButton->setObjectName("headerFontButton");
    footerFontButton = new QPushButton(this);
    footerFontButton->setObjectName("footerFontButton");
    headerMmSpin = new QDoubleSpinBox(this);
    headerMmSpin->setObjectName("headerMmSpin");
    footerMmSpin = new QDoubleSpinBox(this);
    footerMmSpin->setObjectName("footerMmSpin");
    // Range and decimals are set before the values go in, because the spin box fits a value to
    // them as it is set: 6.35 stays 6.35, 6.354 becomes 6.35 and 120 becomes 100.
    for (QDoubleSpinBox* s : {headerMmSpin, footerMmSpin}) {
        s->setRange(0, 100);
        s->setDecimals(2);
        useDecimalPoint(s);
        s->setSuffix(" mm");
    }
    headerMmSpin->setValue(setup.headerMm);
    footerMmSpin->setValue(setup.footerMm);
    reverseCheck = new QCheckBox("Swap left and right titles on even pages", this);
    reverseCheck->setObjectName("reverseCheck");
    reverseCheck->setChecked(setup.reverseTitlesOnEvenPages);
    numberingCombo = new QComboBox(this);
    numberingCombo->setObjectName("numberingCombo");
    // The order must follow PageNumberFormat, because the index is cast to and from the
    // enumeration: "i, ii, iii" is item 3 and stands for pnfRoman, which has the value 3.
    numberingCombo->addItems({"1, 2, 3", "a, b, c", "A, B, C", "i, ii, iii", "I, II, III"});
    numberingCombo->setCurrentIndex(int(setup.numberFormat));
    // The two radio buttons share this dialog as parent, so Qt keeps them exclusive. That is why
    // takeInto() needs to look at only one of them.
    fitRadio = new QRadioButton("Fit to the page width", this);
    fitRadio->setObjectName("fitRadio");
    scaleRadio = new QRadioButton("Scale by", this);
    scaleRadio->setObjectName("scaleRadio");
    scaleSpin = new QSpinBox(this);
    scaleSpin->setObjectName("scaleSpin");
    scaleSpin->setRange(10, 400);
    scaleSpin->setSuffix(" %");
    // A factor outside the range is shown at the nearest limit, and takeInto() then hands back
    // that limit: 5 comes in as 10 and goes out as 10.
    scaleSpin->setValue(std::clamp(setup.scaleFactor, 10, 400));
    (setup.scaleMode == ScaleMode::smFit ? fitRadio : scaleRadio)->setChecked(true);

    form->addRow(showHeaderCheck);
    form->addRow("Header font", headerFontButton);
    form->addRow("Header from the top edge", headerMmSpin);
    form->addRow(showFooterCheck);
    form->addRow("Footer font", footerFontButton);
    form->addRow("Footer from the bottom edge", footerMmSpin);
    form->addRow(reverseCheck);
    form->addRow("Page numbers", numberingCombo);
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(fitRadio);
    scaleRow->addWidget(scaleRadio);
    scaleRow->addWidget(scaleSpin);
    form->addRow("Scale", scaleRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The chosen font is kept in headerFont_ because the button shows only its family and size;
    // bold, italic and the rest would be lost if the font were rebuilt from the caption.
    // Cancelling the font dialog leaves ok false and the font unchanged.
    connect(headerFontButton, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, headerFont_, this, "Header font");
        if (ok) headerFont_ = f;
        showFonts();
    });
    connect(footerFontButton, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, footerFont_, this, "Footer font");
        if (ok) footerFont_ = f;
        showFonts();
    });
    showFonts();
}

void PageTitlesDialog::showFonts()
{
    // Gives captions such as "Arial, 8 pt".
    auto text = [](const QFont& f) { return QString("%1, %2 pt").arg(f.family()).arg(f.pointSize()); };
    headerFontButton->setText(text(headerFont_));
    footerFontButton->setText(text(footerFont_));
}

void PageTitlesDialog::takeInto(ReportPageSetup& setup) const
{
    // Only the fields edited here are assigned; whatever else the setup holds keeps its value.
    setup.showHeader = showHeaderCheck->isChecked();
    setup.showFooter = showFooterCheck->isChecked();
    setup.header.font = headerFont_;
    setup.footer.font = footerFont_;
    setup.headerMm = headerMmSpin->value();
    setup.footerMm = footerMmSpin->value();
    setup.reverseTitlesOnEvenPages = reverseCheck->isChecked();
    setup.numberFormat = PageNumberFormat(numberingCombo->currentIndex());
    setup.scaleMode = fitRadio->isChecked() ? ScaleMode::smFit : ScaleMode::smAdjust;
    // Taken even when fitting to the width is selected, so the percentage is not lost if the mode
    // is switched later.
    setup.scaleFactor = scaleSpin->value();
}

// ---- TfrmSummaryExport ----

TfrmSummaryExport::TfrmSummaryExport(Frame& frame, const QString& caption, QWidget* parent)
    : QDialog(parent), frame_(frame)
{
    setObjectName("TfrmSummaryExport");
    setWindowTitle(caption);
    auto* grid = new QGridLayout(this);

    // The folder is typed or chosen with the desktop's own folder dialog.
    Edit_Folder = new QLineEdit(this);
    Edit_Folder->setObjectName("Edit_Folder");
    Button_Folder = new QPushButton("Browse...", this);
    Button_Folder->setObjectName("Button_Folder");
    // Without this, Qt would make Browse a candidate for the dialog's default button, as it does
    // for push buttons in a dialog.
    Button_Folder->setAutoDefault(false);
    // Held in a replaceable function so that the folder choice can be made without opening a real
    // dialog. An empty string means that nothing was chosen.
    chooseFolder = [](QWidget* parent, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, "Export folder", start);
    };

    Edit_File = new QLineEdit(this);
    Edit_File->setObjectName("Edit_File");
    Edit_Before = new QLineEdit(this);
    Edit_Before->setObjectName("Edit_Before");
    Edit_After = new QLineEdit(this);
    Edit_After->setObjectName("Edit_After");
    Label_Command = new QLabel(this);
    Label_Command->setObjectName("Label_Command");
    Label_Command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label_Command->setWordWrap(true);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Folder", this));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(Edit_Folder, 1);
    folderRow->addWidget(Button_Folder);
    left->addLayout(folderRow);
    left->addStretch();
    // The folder column spans both rows, while the right column holds the explanations in row 0
    // and the buttons in row 1. Only the right column stretches when the window is widened.
    grid->addLayout(left, 0, 0, 2, 1);
    grid->setColumnMinimumWidth(0, 260);

    auto* right = new QVBoxLayout;
    right->addWidget(note("The executed command is:  \"Text_before\"  \"Folder/Filename.rtf\"  \"Text_after\"", this));
    right->addWidget(Label_Command);
    auto* boxes = new QFormLayout;
    boxes->addRow("Filename.rtf", Edit_File);
    boxes->addRow("Text_before", Edit_Before);
    boxes->addRow("Text_after", Edit_After);
    right->addLayout(boxes);
    for (const char* t :
         {"The window allows you to export the summary to another program  The Summary is first saved "
          "as a *.rtf file specified by the 'Folder ' and 'Filename' control.  The save file is then "
          "launched in the new program.",
          "If the 'Text_before' and 'Text_after' fields are clear, then the *.rtf file is launched just "
          "as if you had doubled-clicked the file in explorer. A *.rtf file will open in the default "
          "program for *rtf files. This is usually your default wordprocessor (eg: MS Word).",
          "The 'Text_before' field can be used to specify a program name. The *.rtf filename is then "
          "the first command line parameter for the file and 'Text_after' is an optional second "
          "command line parameter.",
          "Eg:  Setting Text_before to 'Word' will execute the command: 'Word  filename.rtf' which will "
          "force Word to open the *rtf file.",
          "The 'Save' button saves the settings on this window as default for this wokstation."})
        right->addWidget(note(QString::fromUtf8(t), this));
    right->addStretch();
    grid->addLayout(right, 0, 1);

    auto* buttons = new QHBoxLayout;
    Button_Execute = new QPushButton("Execute", this);
    Button_Execute->setObjectName("Button_Execute");
    Button_Execute->setToolTip("Accept any changes made.");
    Button_Exit = new QPushButton("Exit", this);
    Button_Exit->setObjectName("Button_Exit");
    Button_Exit->setToolTip("Reject any changes made.");
    Button_Save = new QPushButton("Save", this);
    Button_Save->setObjectName("Button_Save");
    buttons->addStretch();
    buttons->addWidget(Button_Execute);
    buttons->addWidget(Button_Exit);
    buttons->addWidget(Button_Save);
    grid->addLayout(buttons, 1, 1);
    grid->setColumnStretch(1, 1);
    resize(760, 480);

    // The signals are connected before the fields are filled below, so the stored file name passes
    // through fileChanged() just as a typed one does.
    connect(Button_Execute, &QPushButton::clicked, this, &TfrmSummaryExport::Button_ExecuteClick);
    connect(Button_Exit, &QPushButton::clicked, this, &TfrmSummaryExport::Button_ExitClick);
    connect(Button_Save, &QPushButton::clicked, this, &TfrmSummaryExport::Button_SaveClick);
    connect(Edit_File, &QLineEdit::textChanged, this, &TfrmSummaryExport::fileChanged);
    connect(Edit_Before, &QLineEdit::textChanged, this, &TfrmSummaryExport::showCommand);
    connect(Edit_After, &QLineEdit::textChanged, this, &TfrmSummaryExport::showCommand);
    connect(Edit_Folder, &QLineEdit::textChanged, this, &TfrmSummaryExport::showCommand);
    connect(Button_Folder, &QPushButton::clicked, this, &TfrmSummaryExport::Button_FolderClick);

    // Opening: no results, the stored choices, the command they make, and the position
    // kept for the summary window.
    result.reset();
    // A reference to the model's own record, which Save and Exit later update in place.
    const RegIniData_type& r = frame_.model().regIniData();
    selectFolder(QString::fromStdString(r.SummaryExportFolder));
    Edit_File->setText(QString::fromStdString(r.SummaryExportFile));
    Edit_Before->setText(QString::fromStdString(r.SummaryExportBefore));
    Edit_After->setText(QString::fromStdString(r.SummaryExportAfter));
    // Needed even though the edits above trigger it: setText() emits nothing when the text stays
    // the same, so with all fields blank the label would never be filled.
    showCommand();
    move(r.SummFormLeft, r.SummFormTop);
}

void TfrmSummaryExport::selectFolder(const QString& folder)
{
    // Cleaning removes doubled separators, "." and ".." parts and a trailing slash, so
    // "C:/a//b/../c/" becomes "C:/a/c" and is then shown with the platform's separators. An empty
    // folder stays empty, which Execute treats as none selected.
    Edit_Folder->setText(folder.isEmpty() ? QString() : QDir::toNativeSeparators(QDir::cleanPath(folder)));
}

void TfrmSummaryExport::Button_FolderClick()
{
    // Starts where the field points (the stored choice when the window opened).
    const QString chosen = chooseFolder ? chooseFolder(this, QDir::fromNativeSeparators(Edit_Folder->text())) : QString();
    // A cancelled dialog returns an empty string, and the folder already in the field is kept.
    if (!chosen.isEmpty()) selectFolder(chosen);
}

// The one place where the controls are read, so the command shown, the launch and the saved
// settings all start from the same values. Only the folder is trimmed; the other texts are taken
// exactly as typed.
SummaryExportFields TfrmSummaryExport::fields() const
{
    SummaryExportFields f;
    f.folder = Edit_Folder->text().trimmed().toStdString();
    f.file = Edit_File->text().toStdString();
    f.before = Edit_Before->text().toStdString();
    f.after = Edit_After->text().toStdString();
    return f;
}

void TfrmSummaryExport::fileChanged()
{
    // setText() below emits textChanged and so re-enters this slot; the flag makes that inner call
    // return at once instead of normalising again.
    if (editing_) return;
    editing_ = true;
    int caret = 0;
    const QString fixed =
        QString::fromStdString(normaliseExportFileName(Edit_File->text().toStdString(), &caret));
    if (fixed != Edit_File->text()) Edit_File->setText(fixed);
    // setText() moves the cursor to the end of the field, so the caret position reported by the
    // normalising function is put back. Without it, typing in the middle of the name would jump to
    // the end.
    Edit_File->setCursorPosition(caret);
    editing_ = false;
    // The nested call returned early, so the command is refreshed here, once the final name is in
    // place.
    showCommand();
}

// Runs on every edit of any of the four fields; it only changes the label and starts nothing.
void TfrmSummaryExport::showCommand()
{
    SummaryExportFields f = fields();
    // The folder shown always ends with a separator.
    Label_Command->setText(QString::fromStdString(exportCommandText(f)));
}

void TfrmSummaryExport::Button_ExecuteClick()
{
    const SummaryExportFields f = fields();
    // Without a folder the export file would land wherever the program happens to run.
    if (f.folder.empty() || !QFileInfo(QString::fromStdString(f.folder)).isDir()) {
        appMessages().show(MsgIcon::Warning, "",
                               "Choose the folder to export the summary to: no folder is selected.", BtnOk);
        // The dialog stays open and result is untouched, so the user can correct the folder and
        // try again.
        return;
    }
    // Built before the overwrite question, so the path being checked is the same one that is
    // handed over in result.
    const ExportLaunch launch = exportLaunch(f);
    const QString path = QString::fromStdString(launch.exportPath);
    if (QFileInfo::exists(path)) {
        // Shortens only the text in the message, to 500 pixels with the middle cut out, so the
        // drive and the file name both stay visible. The check above used the full path.
        const QString shown = fontMetrics().elidedText(path, Qt::ElideMiddle, 500);
        const MsgButton b = appMessages().show(
            MsgIcon::Question, "", ("File " + shown + " exists.\nDo you want to overwrite it ?").toStdString(),
            BtnYes | BtnNo);
        // Any answer other than Yes returns to the open dialog with nothing set.
        if (b != BtnYes) return;
    }
    // The dialog itself neither writes the file nor starts the program; it leaves the launch
    // description here for whoever opened it. The field texts are not stored as defaults, which is
    // what Save is for.
    result = launch;
    leaving_ = true;
    accept();
}

void TfrmSummaryExport::Button_ExitClick()
{
    RegIniData_type& r = frame_.model().regIniData();
    // x() and y() include the window frame, as move() does in the constructor, so the window
    // reopens at the same spot rather than creeping by the height of the title bar.
    r.SummFormLeft = x();
    r.SummFormTop = y();
    WriteCalFormCoords(frame_.settings(), r);
    // An empty result together with Rejected tells the opener that nothing is to be exported.
    result.reset();
    // Set before reject() so that a close event arriving from here on goes to QDialog instead of
    // running Exit a second time.
    leaving_ = true;
    reject();
}

// Stores the four fields in the model's record and writes the record to the settings. The window
// stays open and result is not touched, so saving and executing are independent steps.
void TfrmSummaryExport::Button_SaveClick()
{
    const SummaryExportFields f = fields();
    RegIniData_type& r = frame_.model().regIniData();
    r.SummaryExportFolder = f.folder;
    r.SummaryExportFile = f.file;
    r.SummaryExportBefore = f.before;
    r.SummaryExportAfter = f.after;
    WriteMainSettings(frame_.settings(), r);
}

// The window's close box is "Exit".
void TfrmSummaryExport::closeEvent(QCloseEvent* e)
{
    // Closing from the title bar arrives here without either button having run. The event is
    // refused and Exit does the closing, so the position is recorded on this path too.
    if (!leaving_) {
        e->ignore();
        Button_ExitClick();
        return;
    }
    QDialog::closeEvent(e);
}

void TfrmSummaryExport::keyPressEvent(QKeyEvent* e)
{
    // Escape leaves as Exit does; Return does not execute by accident.
    if (e->key() == Qt::Key_Escape) {
        // QDialog would answer Escape with a plain reject(), which skips recording the position.
        Button_ExitClick();
        return;
    }
    // Return pressed in a line edit travels up to the dialog, where QDialog would click the
    // default button. Dropping it here means that finishing a file name with Return does not start
    // the export.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(e);
}

}  // namespace tarvik
