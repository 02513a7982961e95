/*
 * Runs a window in which a built report, or an RTF or text file, is shown, edited, printed, saved
 * and handed to another program. LoadReport and OpenPath both read through readDocument, while
 * Save, Save As and export write through WriteRtf. The document's modified flag is the shared
 * record of unsaved work: MayClose reads it before New, Open, a drop or closing, and a successful
 * save clears it. SelectionChange copies the state at the cursor into the tool bar and ruler under
 * the updating_ flag, which keeps those controls from writing it back to the text.
 */
#include "reports/report_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QSaveFile>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QStringDecoder>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "common/file_io.h"
#include "common/messages.h"
#include "common/runtime.h"
#include "core/frame.h"
#include "core/model.h"
#include "reports/print_settings.h"
#include "reports/report_dialogs.h"
#include "reports/report_editor.h"
#include "reports/rtf_codepages.h"
#include "reports/rtf_qt.h"
#include "reports/ruler_widget.h"
#include "widgets/screen_fit.h"

namespace tarvik {

namespace {

// Both a caption and a marker: FileSave compares FileName with this value and goes to Save As on a
// match. Reports and documents cut at the limit get this name so that Save cannot write over a
// file unasked.
const QString Untitled = QStringLiteral("Untitled");

// Why a file could not be read, in the words the window has always used: the system's
// for a missing or unreadable file, its own for a folder and a file over the limit.
QString readFailureText(const QString& path, const FileReadResult& r)
{
    switch (r.status) {
    case ReadStatus::TooLarge: return QStringLiteral("the file is larger than 256 MB");
    case ReadStatus::NotAFile:
        // The status covers more than folders, so the path is looked at again to tell a folder
        // apart. What is not a folder leaves the switch and gets the general text, as does a
        // failure that came without a reason.
        if (QFileInfo(path).isDir()) return QStringLiteral("file to open is a directory");
        break;
    default:
        if (!r.reason.empty()) return QString::fromLocal8Bit(r.reason);
        break;
    }
    return QString::fromStdString(readFailureReason(r, rtf::MaxFileBytes));
}
// Shared by the Open and Save As dialogs. It only narrows what they list: readDocument judges a
// file by its content, whatever its suffix.
const QString FileFilter = QStringLiteral(
    "Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt);;All Files (*)");
// The pause comes before each attempt but the first, so a file that never loads costs 3 x 100 =
// 300 ms of waiting before LoadReport gives up.
constexpr int LoadAttempts = 4;
constexpr int LoadRetryPauseMs = 100;

// Tool bar pictures: the desktop theme's icon when there is one, else a small drawing
// of ours (no theme is installed on a bare system).
enum class Picture { Open, Save, Print, PrintSetup, Undo, Cut, Copy, Paste, Bullets, Export, Help };

// Draws on a transparent 20 x 20 canvas, so the coordinates below are pixels from its top left
// corner. Ink and paper come from the palette as it is when the icon is made; a later palette
// change does not recolour an icon already drawn.
QIcon drawnIcon(Picture what)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = QApplication::palette().color(QPalette::ButtonText);
    const QColor paper = QApplication::palette().color(QPalette::Base);
    p.setPen(QPen(ink, 1.2));
    p.setBrush(paper);
    // A sheet with lines of text, 3 below the top and then every 2.5, stopping short of the bottom
    // edge. The printer's sheet runs from y = 1.5 to 8.5, so it gets lines at 4.5 and 7; the next,
    // at 9.5, is past the limit of 7.5.
    auto page = [&p](QRectF r) {
        p.drawRect(r);
        for (qreal y = r.top() + 3; y < r.bottom() - 1; y += 2.5) p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    };
    switch (what) {
    case Picture::Open:
        p.setBrush(QColor(230, 190, 90));
        p.drawPolygon(QPolygonF({{2, 6}, {8, 6}, {10, 8}, {18, 8}, {18, 17}, {2, 17}}));
        break;
    case Picture::Save:
        p.setBrush(QColor(90, 120, 200));
        p.drawRect(QRectF(2.5, 2.5, 15, 15));
        p.setBrush(paper);
        p.drawRect(QRectF(5.5, 2.5, 9, 6));
        p.drawRect(QRectF(5, 12, 10, 5.5));
        break;
    case Picture::Print:
    case Picture::PrintSetup:
        page(QRectF(5.5, 1.5, 9, 7));
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(QRectF(2.5, 8.5, 15, 7));
        p.setBrush(paper);
        p.drawRect(QRectF(5.5, 13.5, 9, 5));
        if (what == Picture::PrintSetup) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(200, 60, 40), 1.6));
            p.drawEllipse(QRectF(10, 9, 6, 6));
            p.drawLine(QPointF(15, 14), QPointF(18.5, 17.5));
        }
        break;
    case Picture::Undo:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 1.8));
        // Qt counts arc angles in sixteenths of a degree, from three o'clock and anticlockwise.
        // This one starts at the top and sweeps 230 degrees clockwise, ending at the lower left;
        // the arrow head is drawn separately at the start.
        p.drawArc(QRectF(4, 5, 12, 11), 90 * 16, -230 * 16);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({{2, 6}, {8, 2}, {8, 10}}));
        break;
    case Picture::Cut:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 13, 5, 5));
        p.drawEllipse(QRectF(12, 13, 5, 5));
        p.drawLine(QPointF(7, 13.5), QPointF(14, 2));
        p.drawLine(QPointF(13, 13.5), QPointF(6, 2));
        break;
    case Picture::Copy:
        page(QRectF(2.5, 2.5, 10, 12));
        page(QRectF(7.5, 6.5, 10, 12));
        break;
    case Picture::Paste:
        p.setBrush(QColor(190, 150, 100));
        p.drawRect(QRectF(3.5, 3.5, 12, 15));
        page(QRectF(8.5, 8.5, 9, 10));
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(6.5, 2, 6, 3));
        break;
    case Picture::Bullets:
        p.setBrush(ink);
        // Rows are 5.5 apart. A dot 3 high that starts at 3.5 has its middle at 5, which is where
        // the line beside it is drawn, and the same offset holds for the other two rows.
        for (int i = 0; i < 3; ++i) {
            p.drawEllipse(QRectF(2.5, 3.5 + i * 5.5, 3, 3));
            p.drawLine(QPointF(8, 5 + i * 5.5), QPointF(18, 5 + i * 5.5));
        }
        break;
    case Picture::Export:
        page(QRectF(2.5, 5.5, 11, 13));
        p.setPen(QPen(QColor(30, 140, 60), 2));
        p.drawLine(QPointF(9, 11), QPointF(17.5, 2.5));
        p.drawLine(QPointF(12, 2.5), QPointF(17.5, 2.5));
        p.drawLine(QPointF(17.5, 2.5), QPointF(17.5, 8));
        break;
    case Picture::Help: {
        p.setBrush(QColor(60, 110, 200));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(1.5, 1.5, 17, 17));
        QFont f;
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(pm.rect(), Qt::AlignCenter, "?");
        break;
    }
    }
    return QIcon(pm);
}

QIcon toolIcon(const char* theme, Picture fallback)
{
    // fromTheme gives a null icon when the theme has no such name, and that is the test for
    // falling back to the drawing.
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(theme));
    return themed.isNull() ? drawnIcon(fallback) : themed;
}

// B, I and U as the letter in its own style.
QIcon letterIcon(const char* theme, const QString& letter, const QFont& style)
{
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(theme));
    if (!themed.isNull()) return themed;
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = style;
    // Only the family and size are replaced here; the bold, italic or underline set by the caller
    // stays and is what tells the three letters apart.
    f.setFamily("Liberation Serif");
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(QApplication::palette().color(QPalette::ButtonText));
    p.drawText(pm.rect(), Qt::AlignCenter, letter);
    return QIcon(pm);
}

// Documents name Windows fonts; their metric twins keep a document's lines and tab
// columns where its writer put them. "Ariel" is how the summary spells Arial.
void installFontSubstitutes()
{
    // The static's initialiser runs once per process however many windows are opened, so the lists
    // are not added to again by each constructor. Qt looks at a substitute only when the named
    // family is not installed. The misspelt name lists the twins itself and does not depend on the
    // entry for Arial.
    static const bool done = [] {
        QFont::insertSubstitutions("Ariel", {"Arial", "Liberation Sans", "Arimo"});
        QFont::insertSubstitutions("Arial", {"Liberation Sans", "Arimo"});
        QFont::insertSubstitutions("Times New Roman", {"Liberation Serif", "Tinos"});
        QFont::insertSubstitutions("Courier New", {"Liberation Mono", "Cousine"});
        QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arimo"});
        return true;
    }();
    (void)done;
}

QIcon alignIcon(Qt::Alignment a)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QApplication::palette().color(QPalette::ButtonText), 2));
    const int widths[] = {16, 10, 14, 8};
    for (int i = 0; i < 4; ++i) {
        const int w = widths[i];
        const int x = a == Qt::AlignLeft ? 2 : a == Qt::AlignRight ? 18 - w : (20 - w) / 2;
        p.drawLine(x, 4 + i * 4, x + w, 4 + i * 4);
    }
    return QIcon(pm);
}

QFont styled(bool bold, bool italic, bool underline)
{
    QFont f;
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

}  // namespace

// The defaults of ReportWindowConfig are this window's settings, so changing a default there
// changes this window too.
ReportWindowConfig calSummaryConfig() { return ReportWindowConfig{}; }

// Fills the callables through which TfrmRtf puts up its dialogs and starts programs; the window
// takes them as a constructor argument, so others can stand in. An empty path from the two file
// dialogs, false from the others that return a bool, and an empty result from the export dialog
// stop the command that asked.
ReportDialogs ReportDialogs::standard()
{
    ReportDialogs d;
    d.openFile = [](QWidget* parent, const QString& folder, bool* readOnly) {
        QFileDialog dlg(parent, "Open", folder, FileFilter);
        dlg.setFileMode(QFileDialog::ExistingFile);
        // The platform dialog has no read-only box: ours carries one.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        auto* box = new QCheckBox("Open as read-only", &dlg);
        // Qt's own dialog lays itself out in a grid. The box goes into a new row below the last
        // one, and the column span of -1 stretches it to the right edge. The cast keeps a
        // different layout from being used as a grid.
        if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) grid->addWidget(box, grid->rowCount(), 0, 1, -1);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
        // Written only when a file was chosen; on Cancel the caller's value stays, so the caller
        // must set it beforehand.
        if (readOnly) *readOnly = box->isChecked();
        return dlg.selectedFiles().first();
    };
    d.saveFile = [](QWidget* parent, const QString& folder) {
        QFileDialog dlg(parent, "Save As", folder, FileFilter);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // Added when the name is typed without a suffix: "notes" becomes "notes.RTF". The window's
        // own overwrite question then sees the completed name.
        dlg.setDefaultSuffix("RTF");
        // The window asks "OK to overwrite" itself.
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
        return dlg.selectedFiles().first();
    };
    d.printDialog = [](QWidget* parent, QPrinter& printer) {
        // The dialog writes the user's choices straight into the caller's printer, which is why
        // only acceptance needs to be returned.
        QPrintDialog dlg(&printer, parent);
        return dlg.exec() == QDialog::Accepted;
    };
    d.preview = [](QWidget* parent, QPrinter& printer, ReportPageSetup& setup,
                   const std::function<void(QPrinter*)>& paint) {
        QPrintPreviewDialog dlg(&printer, parent);
        // Emitted whenever the preview needs its pages, so paint can run many times. Holding it by
        // reference is sound because exec below does not return until the dialog is closed.
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&paint](QPrinter* p) { paint(p); });
        // Qt's page setup holds paper, orientation and margins; the page titles and the
        // scale have a dialog of ours in the preview's tool bar.
        if (auto* bar = dlg.findChild<QToolBar*>()) {
            QAction* titles = bar->addAction("Header, footer and scale…");
            titles->setObjectName("PageTitlesAction");
            QObject::connect(titles, &QAction::triggered, &dlg, [&dlg, &setup] {
                PageTitlesDialog t(setup, &dlg);
                if (t.exec() != QDialog::Accepted) return;
                // The new values must be in setup before updatePreview, which has the pages
                // painted again. The caller's paint function reads the same setup object, and that
                // is how the change becomes visible.
                t.takeInto(setup);
                if (auto* w = dlg.findChild<QPrintPreviewWidget*>()) w->updatePreview();
            });
        }
        dlg.exec();
    };
    d.preSetup = [](QWidget* parent, const QString& caption) {
        TfrmPreSetup dlg(caption, parent);
        return dlg.exec() == QDialog::Accepted;
    };
    d.fontDialog = [](QWidget* parent, QFont& font) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, parent);
        // The caller's font is left alone when the dialog is cancelled.
        if (ok) font = chosen;
        return ok;
    };
    d.exportDialog = [](QWidget* parent, Frame& frame, const QString& caption) {
        TfrmSummaryExport dlg(frame, caption, parent);
        dlg.exec();
        return dlg.result;
    };
    // On failure the error is a clause without capital or full stop, because OpenInAnotherProgram
    // sets it into a sentence of its own after "Cannot start" and the program's name.
    d.launch = [](const ExportLaunch& l, QString& error) {
        if (l.openWithDesktop) {
            if (QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(l.exportPath)))) return true;
            error = "there is no program set to open it";
            return false;
        }
        // No shell: the program and each argument are passed as they are.
        QStringList args;
        for (const std::string& a : l.arguments) args << QString::fromStdString(a);
        // Started detached, the other program goes on running after this one ends. Success means
        // only that it was started, not that it could read the file.
        if (QProcess::startDetached(QString::fromStdString(l.program), args)) return true;
        error = "the program could not be started";
        return false;
    };
    // Left empty: the window opens its page built into the program through the frame.
    return d;
}

// The order matters. The editor exists before the menus and the tool bar, whose commands connect
// to it, and both are built before the connections to SelectionChange, which sets their buttons
// and would otherwise meet pointers not yet filled. The name and the controls' state come last,
// once the modified flag has been cleared, so that the first caption has no star.
TfrmRtf::TfrmRtf(Frame& frame, ReportWindowConfig config, QWidget* parent, ReportDialogs dialogs)
    : QDialog(parent), frame_(frame), config_(std::move(config)), dialogs_(std::move(dialogs)),
      printer_(QPrinter::HighResolution)
{
    installFontSubstitutes();
    setObjectName(config_.objectName);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    // For files dropped on the window outside the editor. The editor takes its own drops and
    // reports them by filesDropped; both ways end in FilesDropped.
    setAcceptDrops(true);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName("MainMenu");
    v->setMenuBar(MainMenu);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setIconSize(QSize(18, 18));
    v->addWidget(ToolBar);
    ruler = new Ruler(this);
    v->addWidget(ruler);
    Editor = new RtfEditor(this);
    v->addWidget(Editor, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    StatusPane_Left = new QLabel(this);
    StatusPane_Left->setObjectName("StatusPane_Left");
    StatusPane_Left->setMinimumWidth(120);
    StatusBar->addWidget(StatusPane_Left);
    v->addWidget(StatusBar);

    buildMenus();
    buildToolBar();

    // Three signals are needed because each can come without the others: the cursor moves, the
    // selection changes, or the format at a resting cursor changes, as when Bold is switched on
    // before typing.
    connect(Editor, &QTextEdit::cursorPositionChanged, this, &TfrmRtf::SelectionChange);
    connect(Editor, &QTextEdit::selectionChanged, this, &TfrmRtf::SelectionChange);
    connect(Editor, &QTextEdit::currentCharFormatChanged, this, &TfrmRtf::SelectionChange);
    connect(Editor->document(), &QTextDocument::modificationChanged, this, &TfrmRtf::updateStatus);
    connect(Editor, &QTextEdit::undoAvailable, this, [this](bool on) {
        EditUndoItem->setEnabled(on);
        UndoButton->setEnabled(on);
    });
    connect(Editor, &RtfEditor::filesDropped, this, &TfrmRtf::FilesDropped);
    connect(ruler, &Ruler::markerDropped, this, &TfrmRtf::RulerMarkerDropped);
    Editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Editor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { EditorMenu->exec(Editor->mapToGlobal(at)); });

    placeWindow();

    // The editor's own set-up (its margins) is no change of the user's.
    Editor->document()->setModified(false);
    setFileName(Untitled);
    SelectionChange();
    // Watching the clipboard keeps Paste in step while the window is open.
    clipboardWatch_ = connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TfrmRtf::updatePaste);
    updatePaste();
}

TfrmRtf::~TfrmRtf() = default;

void TfrmRtf::buildMenus()
{
    // Makes an entry that calls a member function of the window. The inner lambda takes no
    // argument, which drops the checked flag that triggered carries, and an empty key leaves the
    // entry without a shortcut.
    auto item = [this](QMenu* m, const QString& text, const char* name, const QKeySequence& key,
                       void (TfrmRtf::*slot)()) {
        QAction* a = m->addAction(text);
        a->setObjectName(name);
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    Menu_File = MainMenu->addMenu("File");
    Menu_File->setObjectName("Menu_File");
    FileNewItem = item(Menu_File, "&New", "FileNewItem", QKeySequence("Ctrl+N"), &TfrmRtf::FileNew);
    FileOpenItem = item(Menu_File, "&Open", "FileOpenItem", QKeySequence("Ctrl+O"), &TfrmRtf::FileOpen);
    FileSaveItem = item(Menu_File, "&Save", "FileSaveItem", QKeySequence("Ctrl+S"), &TfrmRtf::FileSave);
    // Ctrl+A is Select all and Ctrl+X is Cut, as in every editor: Save As and Exit
    // go without a key rather than run on a slip of the finger.
    FileSaveAsItem = item(Menu_File, "Save &As", "FileSaveAsItem", QKeySequence(), &TfrmRtf::FileSaveAs);
    Menu_File->addSeparator();
    FilePrintItem = item(Menu_File, "&Print", "FilePrintItem", QKeySequence("Ctrl+P"), &TfrmRtf::FilePrint);
    FilePrintSetupItem =
        item(Menu_File, "Print &Setup", "FilePrintSetupItem", QKeySequence("Ctrl+U"), &TfrmRtf::FilePrintSetup);
    Menu_File->addSeparator();
    FileExitItem = item(Menu_File, "E&xit", "FileExitItem", QKeySequence(), &TfrmRtf::FileExit);

    Menu_Edit = MainMenu->addMenu("Edit");
    Menu_Edit->setObjectName("Menu_Edit");
    EditUndoItem = Menu_Edit->addAction("&Undo", Editor, &QTextEdit::undo);
    EditUndoItem->setObjectName("EditUndoItem");
    Menu_Edit->addSeparator();
    EditCutItem = Menu_Edit->addAction("Cut", Editor, &QTextEdit::cut);
    EditCutItem->setObjectName("EditCutItem");
    EditCutItem->setShortcut(QKeySequence("Ctrl+X"));
    EditCopyItem = Menu_Edit->addAction("Copy", Editor, &QTextEdit::copy);
    EditCopyItem->setObjectName("EditCopyItem");
    EditCopyItem->setShortcut(QKeySequence("Ctrl+C"));
    EditPasteItem = Menu_Edit->addAction("Paste", Editor, &QTextEdit::paste);
    EditPasteItem->setObjectName("EditPasteItem");
    EditPasteItem->setShortcut(QKeySequence("Ctrl+V"));
    Menu_Edit->addSeparator();
    EditSelectAllItem = Menu_Edit->addAction("Select &all", Editor, &QTextEdit::selectAll);
    EditSelectAllItem->setObjectName("EditSelectAllItem");
    EditSelectAllItem->setShortcut(QKeySequence("Ctrl+A"));
    Menu_Edit->addSeparator();
    EditFontItem = item(Menu_Edit, "&Font...", "EditFontItem", QKeySequence(), &TfrmRtf::EditFont);
    EditUndoItem->setEnabled(false);

    EditorMenu = new QMenu(this);
    EditorMenu->setObjectName("EditorMenu");
    QAction* undo = EditorMenu->addAction("Undo", Editor, &QTextEdit::undo);
    EditorMenu->addAction("Cut", Editor, &QTextEdit::cut);
    EditorMenu->addAction("Copy", Editor, &QTextEdit::copy);
    QAction* paste = EditorMenu->addAction("Paste", Editor, &QTextEdit::paste);
    EditorMenu->addAction("Select all", Editor, &QTextEdit::selectAll);
    // The context menu has its own Undo and Paste actions, which the undoAvailable and clipboard
    // handlers do not touch. They are judged afresh each time the menu is about to open instead.
    connect(EditorMenu, &QMenu::aboutToShow, this, [this, undo, paste] {
        undo->setEnabled(Editor->document()->isUndoAvailable());
        paste->setEnabled(Editor->canPaste());
    });
}

void TfrmRtf::buildToolBar()
{
    auto button = [this](QAction* a, const char* name, const QString& tip) {
        a->setObjectName(name);
        a->setToolTip(tip);
        ToolBar->addAction(a);
        return a;
    };
    // Wraps a member function so that it can be connected to triggered, whose checked flag the
    // lambda ignores. The wrapper holds the window's pointer and the slot by value, so it outlives
    // this method.
    auto command = [this](void (TfrmRtf::*slot)()) { return [this, slot] { (this->*slot)(); }; };
    OpenButton = button(new QAction(toolIcon("document-open", Picture::Open), "Open", this), "OpenButton", "Open");
    connect(OpenButton, &QAction::triggered, this, command(&TfrmRtf::FileOpen));
    SaveButton = button(new QAction(toolIcon("document-save", Picture::Save), "Save", this), "SaveButton", "Save");
    connect(SaveButton, &QAction::triggered, this, command(&TfrmRtf::FileSave));
    PrintButton = button(new QAction(toolIcon("document-print", Picture::Print), "Print", this), "PrintButton", "Print");
    connect(PrintButton, &QAction::triggered, this, command(&TfrmRtf::FilePrint));
    PrintSetupButton = button(new QAction(toolIcon("document-print-preview", Picture::PrintSetup), "Print setup", this),
                              "PrintSetupButton", "Print setup");
    connect(PrintSetupButton, &QAction::triggered, this, command(&TfrmRtf::FilePrintSetup));
    ToolBar->addSeparator();
    UndoButton = button(new QAction(toolIcon("edit-undo", Picture::Undo), "Undo", this), "UndoButton", "Undo");
    connect(UndoButton, &QAction::triggered, Editor, &QTextEdit::undo);
    UndoButton->setEnabled(false);
    CutButton = button(new QAction(toolIcon("edit-cut", Picture::Cut), "Cut", this), "CutButton", "Cut");
    connect(CutButton, &QAction::triggered, Editor, &QTextEdit::cut);
    CopyButton = button(new QAction(toolIcon("edit-copy", Picture::Copy), "Copy", this), "CopyButton", "Copy");
    connect(CopyButton, &QAction::triggered, Editor, &QTextEdit::copy);
    PasteButton = button(new QAction(toolIcon("edit-paste", Picture::Paste), "Paste", this), "PasteButton", "Paste");
    connect(PasteButton, &QAction::triggered, Editor, &QTextEdit::paste);
    ToolBar->addSeparator();

    FontName = new QFontComboBox(this);
    FontName->setObjectName("FontName");
    FontName->setToolTip("Font Name");
    FontName->setMaximumWidth(130);
    ToolBar->addWidget(FontName);
    connect(FontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        // SelectionChange sets this box as the cursor moves, and that emits the same signal as a
        // choice by the user. Without the test, selecting text in two fonts would give the whole
        // selection the font found at the cursor.
        if (updating_) return;
        QTextCharFormat cf;
        cf.setFontFamilies(QStringList{f.family()});
        applyCharFormat(cf);
    });
    FontSize = new QSpinBox(this);
    FontSize->setObjectName("FontSize");
    FontSize->setToolTip("Font Size");
    FontSize->setRange(1, 1638);
    ToolBar->addWidget(FontSize);
    connect(FontSize, &QSpinBox::textChanged, this, [this](const QString& text) {
        if (updating_) return;
        bool ok = false;
        const int size = text.trimmed().toInt(&ok, 10);
        // An empty box or text that is no positive number changes nothing, so the text keeps its
        // size while the user is between two entries.
        if (!ok || size <= 0) return;
        QTextCharFormat cf;
        cf.setFontPointSize(size);
        applyCharFormat(cf);
    });
    ToolBar->addSeparator();

    auto toggle = [&](QAction* a, const char* name, const QString& tip) {
        a->setCheckable(true);
        return button(a, name, tip);
    };
    BoldButton = toggle(new QAction(letterIcon("format-text-bold", "B", styled(true, false, false)), "Bold", this),
                        "BoldButton", "Bold");
    // Connected to triggered and not toggled: setChecked in SelectionChange emits only toggled, so
    // following the cursor does not come back here as a command. The Italic, Underline and Bullets
    // buttons work the same way.
    connect(BoldButton, &QAction::triggered, this, [this](bool on) {
        if (updating_) return;
        QTextCharFormat cf;
        cf.setFontWeight(on ? QFont::Bold : QFont::Normal);
        applyCharFormat(cf);
    });
    ItalicButton = toggle(new QAction(letterIcon("format-text-italic", "I", styled(false, true, false)), "Italic", this),
                          "ItalicButton", "Italic");
    connect(ItalicButton, &QAction::triggered, this, [this](bool on) {
        if (updating_) return;
        QTextCharFormat cf;
        cf.setFontItalic(on);
        applyCharFormat(cf);
    });
    UnderlineButton = toggle(
        new QAction(letterIcon("format-text-underline", "U", styled(false, false, true)), "Underline", this),
        "UnderlineButton", "Underline");
    connect(UnderlineButton, &QAction::triggered, this, [this](bool on) {
        if (updating_) return;
        QTextCharFormat cf;
        cf.setFontUnderline(on);
        applyCharFormat(cf);
    });
    ToolBar->addSeparator();

    // Being given the group as parent puts each of the three actions into it. The group unchecks
    // the others when one is checked, and SelectionChange relies on this: it checks the right one
    // and clears none.
    auto* align = new QActionGroup(this);
    align->setExclusive(true);
    LeftAlign = toggle(new QAction(alignIcon(Qt::AlignLeft), "Align Left", align), "LeftAlign", "Align Left");
    CenterAlign = toggle(new QAction(alignIcon(Qt::AlignHCenter), "Center", align), "CenterAlign", "Center");
    RightAlign = toggle(new QAction(alignIcon(Qt::AlignRight), "Align Right", align), "RightAlign", "Align Right");
    LeftAlign->setChecked(true);
    connect(LeftAlign, &QAction::triggered, this, [this] { applyAlignment(Qt::AlignLeft); });
    connect(CenterAlign, &QAction::triggered, this, [this] { applyAlignment(Qt::AlignHCenter); });
    connect(RightAlign, &QAction::triggered, this, [this] { applyAlignment(Qt::AlignRight); });
    BulletsButton = toggle(new QAction(toolIcon("format-list-unordered", Picture::Bullets), "Bullets", this), "BulletsButton",
                           "Bullets");
    connect(BulletsButton, &QAction::triggered, this, [this](bool on) {
        if (!updating_) toggleBullets(on);
    });
    ToolBar->addSeparator();
    ExportButton = button(new QAction(toolIcon("document-send", Picture::Export), "Open in another program", this),
                          "ExportButton", "Open in another program");
    ExportButton->setVisible(config_.exportEnabled);
    connect(ExportButton, &QAction::triggered, this, command(&TfrmRtf::OpenInAnotherProgram));
    HelpButton = button(new QAction(toolIcon("help-contents", Picture::Help), "Help", this), "HelpButton", "Help");
    connect(HelpButton, &QAction::triggered, this, command(&TfrmRtf::Help));
}

// ---- building and loading a report ----

int TfrmRtf::columnUnit() const { return QFontMetrics(font()).horizontalAdvance(QStringLiteral("23/12/2004")); }

// The builder writes the report to dataFile, and this method reads it back into the editor. A
// failed build leaves the editor's text as it was and does not remove the file. The controls are
// off throughout because events are processed between attempts, and a command run then would meet
// a half-loaded document; both outcomes reach the lines that switch them on again.
void TfrmRtf::LoadReport(const std::string& dataFile, const ReportBuilder& builder)
{
    placeWindow();
    setControlsEnabled(false);
    StatusPane_Left->clear();
    std::string error;
    if (!builder(dataFile, columnUnit(), error)) {
        // The reason is added only if the configuration asks for it and the builder gave one; an
        // empty reason does not leave blank lines under the message.
        appMessages().warning(config_.showBuildReason && !error.empty() ? "Error creating RTF file\n\n" + error
                                                                             : std::string("Error creating RTF file"));
    } else {
        Editor->clear();
        Editor->setAcceptRichText(true);
        const QString path = QString::fromStdString(dataFile);
        bool loaded = false;
        for (int attempt = 0; attempt < LoadAttempts && !loaded; ++attempt) {
            // A file still held by its writer gets a moment before the next attempt.
            if (attempt > 0) appClock().pause(LoadRetryPauseMs);
            loaded = loadDataFile(path);
            appClock().processMessages();
        }
        // The data file is the builder's scratch copy: gone once read (or given up on).
        QFile::remove(path);
        if (!loaded) appMessages().warning("Data display: Failed to load file " + dataFile);
        // Filling the editor is not the user's work. With the flag left set, MayClose would ask
        // about saving a report nobody had touched.
        Editor->document()->setModified(false);
        StatusPane_Left->clear();
        // The scratch file is gone by now, so the report must not keep its path: as Untitled, its
        // first Save asks where to put it.
        setFileName(Untitled);
    }
    setControlsEnabled(true);
    SelectionChange();
}

bool TfrmRtf::loadDataFile(const QString& path)
{
    QString error;
    bool truncated = false, damaged = false;
    // Only readability counts here. The reason for a failure is dropped, since LoadReport has its
    // own message, and a report that was cut or damaged still counts as loaded and is not tried
    // again.
    return readDocument(path, error, truncated, damaged);
}

// Reads a file into the editor: RTF by its header, anything else as text. The editor
// is touched only once the file has been read and judged usable.
bool TfrmRtf::readDocument(const QString& path, QString& error, bool& truncated, bool& damaged)
{
    // Larger files are refused outright; up to it, the text is read up to the editor's
    // limit. A FIFO or a device is refused unread.
    std::string data;
    const FileReadResult got = readFileCapped(QFile::encodeName(path).toStdString(), rtf::MaxFileBytes, data);
    if (!got.ok()) {
        error = readFailureText(path, got);
        return false;
    }
    const QByteArray bytes = QByteArray::fromStdString(data);
    // Tested before the search for zero bytes below, because a valid RTF file may carry raw binary
    // data with zeros in it.
    if (rtf::looksLikeRtf(data)) {
        const rtf::ReadResult r = rtf::read(data);
        truncated = r.truncated;
        damaged = r.unbalanced;
        {
            // The controls follow the cursor once, after the whole document is in.
            const QSignalBlocker quiet(Editor);
            rtf::toQTextDocument(r.doc, *Editor->document());
        }
        Editor->moveCursor(QTextCursor::Start);
        return true;
    }
    // Text in UTF-8 or code page 1252 has no use for a zero byte, so one is taken as the sign of a
    // binary file. UTF-16 text with plain Latin letters has them too and is refused here.
    if (bytes.contains('\0')) {
        error = "it is neither a rich-text (RTF) nor a text file";
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One invalid sequence makes the whole file be read again as code page 1252, one character per
    // byte. A lone byte E9 followed by a space is not UTF-8, for example, and becomes é on the
    // second pass. The half-decoded text has to be cleared first, as the loop appends.
    if (utf8.hasError()) {
        text.clear();
        text.reserve(bytes.size());
        for (char c : bytes) text += QChar(rtf::decodeByte(static_cast<unsigned char>(c), 1252));
    }
    // The size counts UTF-16 units, so a character outside the basic plane, such as an emoji, uses
    // up two. The flag is only ever raised on this path, never lowered, so callers must pass it in
    // as false.
    if (text.size() > rtf::MaxDocumentChars) {
        text.truncate(rtf::MaxDocumentChars);
        truncated = true;
    }
    Editor->setPlainText(text);
    Editor->moveCursor(QTextCursor::Start);
    return true;
}

void TfrmRtf::placeWindow()
{
    // A configuration with a designed size is centred and ignores the stored place. Otherwise
    // left, top, width and height are pointers to members that name this window's own fields in
    // the settings record; done writes to the same fields.
    if (config_.designedSize.isValid()) {
        // The designed size where the screen has room for it (title bar included).
        placeCentred(this, config_.designedSize);
        return;
    }
    const RegIniData_type& r = frame_.model().regIniData();
    move(r.*config_.left, r.*config_.top);
    resize(r.*config_.width, r.*config_.height);
    // The stored place, as far as the screen shows it whole.
    keepOnScreen(this);
}

// ---- file commands ----

void TfrmRtf::setFileName(const QString& name)
{
    FileName = name;
    showCaption();
}

void TfrmRtf::showCaption()
{
    // A document with changes not yet saved carries a star after its name.
    const QString mark = Editor->document()->isModified() ? QStringLiteral(" *") : QString();
    setWindowTitle(config_.captionPrefix + QFileInfo(FileName).fileName() + " ]" + mark);
}

// Answers whether the present text may be given up. No allows it and leaves the modified flag set;
// Cancel, or any answer other than Yes and No, keeps the document. FileSave returns nothing, so
// after Yes the flag itself is the evidence: a cancelled Save As or a failed write leaves it set,
// and the answer is then false.
bool TfrmRtf::MayClose()
{
    if (!Editor->document()->isModified()) return true;
    const QString name = QFileInfo(FileName).fileName();
    const MsgButton b = appMessages().show(
        MsgIcon::Question, "", ("Save the changes to " + name + "?").toStdString(),
        BtnYes | BtnNo | BtnCancel);
    if (b == BtnNo) return true;
    if (b != BtnYes) return false;
    FileSave();
    // Closes only when the document went to a file.
    return !Editor->document()->isModified();
}

void TfrmRtf::FileNew()
{
    if (!MayClose()) return;
    Editor->clear();
    // The document before this one may have been opened read-only, and the editor keeps that state
    // through clear.
    Editor->setReadOnly(false);
    setFileName(Untitled);
    Editor->document()->setModified(false);
    // modificationChanged comes only when the flag flips, so the status text and caption are
    // brought up to date directly as well.
    updateStatus();
}

void TfrmRtf::FileOpen()
{
    // Asked before the file is chosen. If the user answers No and then cancels the dialog, the
    // document and its modified flag are still as they were.
    if (!MayClose()) return;
    bool readOnly = false;
    const QString path =
        dialogs_.openFile(this, QString::fromStdString(frame_.places().programDataFolder), &readOnly);
    if (!path.isEmpty()) OpenPath(path, readOnly);
}

// Does not ask about unsaved changes; FileOpen and FilesDropped call MayClose first, and a new
// caller must do so too. When the file cannot be read, the editor's text, FileName and the
// read-only state stay those of the document already open.
bool TfrmRtf::OpenPath(const QString& path, bool readOnly)
{
    QString error;
    bool truncated = false, damaged = false;
    if (!readDocument(path, error, truncated, damaged)) {
        appMessages().error(("Cannot open " + path + ": " + error + ".").toStdString());
        return false;
    }
    const QString shown = QFileInfo(path).fileName();
    // A document cut at the editor's limit is not the file: saving must not replace it
    // unasked, so it opens untitled.
    setFileName(truncated ? Untitled : path);
    Editor->setFocus();
    Editor->document()->setModified(false);
    // Set on every open, in both directions, so an editable file does not inherit the lock of a
    // read-only one before it.
    Editor->setReadOnly(readOnly);
    updateStatus();
    SelectionChange();
    // One notice at most: a document both cut and damaged is reported as cut. It comes last, when
    // the window already shows the document it speaks of.
    if (truncated)
        appMessages().warning((shown + " is longer than the editor's 1,000,000 characters: only its "
                                           "beginning is shown, as an untitled document.").toStdString());
    else if (damaged)
        appMessages().warning((shown + " is damaged: it is shown as far as it could be read.").toStdString());
    return true;
}

void TfrmRtf::FilesDropped(const QStringList& paths)
{
    // The window holds one document, so only the first of several files is opened. The empty list
    // is tested first, so that it does not raise the question about saving.
    if (!paths.isEmpty() && MayClose()) OpenPath(paths.first());
}

// Reports its own failure, so callers just stop on false. It leaves FileName and the modified flag
// alone: FileSave and FileSaveAs clear the flag after success, while the export writes a copy and
// the document still counts as unsaved.
bool TfrmRtf::WriteRtf(const QString& path)
{
    // Written beside the old file and put in its place at the end: a failed write
    // leaves the old file as it was.
    QSaveFile f(path);
    const std::string rtfText = rtf::saveRtf(*Editor->document());
    // The steps run left to right and stop at the first failure, so a file that was not opened is
    // not written, and a short write is not committed. Until commit succeeds the data is in a
    // temporary file, which QSaveFile discards when it goes out of scope.
    if (!f.open(QIODevice::WriteOnly) || f.write(rtfText.data(), qint64(rtfText.size())) != qint64(rtfText.size()) ||
        !f.commit()) {
        appMessages().error(("Cannot write " + path + ": " + f.errorString() + ".").toStdString());
        return false;
    }
    return true;
}

void TfrmRtf::FileSave()
{
    if (FileName == Untitled) {
        FileSaveAs();
        return;
    }
    // After a failed write the flag stays set; MayClose depends on this to keep the window open.
    if (WriteRtf(FileName)) Editor->document()->setModified(false);
}

void TfrmRtf::FileSaveAs()
{
    const QString path = dialogs_.saveFile(this, QString::fromStdString(frame_.places().programDataFolder));
    if (path.isEmpty()) return;
    if (QFileInfo::exists(path)) {
        const MsgButton b = appMessages().show(MsgIcon::Question, "", ("OK to overwrite " + path).toStdString(),
                                                   BtnYes | BtnNo | BtnCancel);
        // No and Cancel both give up the save; the file dialog is not shown again.
        if (b != BtnYes) return;
    }
    if (!WriteRtf(path)) return;
    // Changed only after the write succeeded, so a failed Save As leaves the document tied to its
    // former file. Naming comes before clearing the flag, and the signal from that then redraws
    // the caption with the new name and no star.
    setFileName(path);
    Editor->document()->setModified(false);
}

void TfrmRtf::FileExit()
{
    // Closes this window only (asking first when the document has unsaved changes);
    // the program and the radio's other windows go on.
    done(QDialog::Rejected);
}

// ---- printing ----

const QTextDocument& TfrmRtf::PreparePrint()
{
    // Readies printer_ and setup_ and returns the document to print. The stored settings are read
    // anew each time, so changes made in an earlier preview and not saved are dropped. The
    // reference returned is to the editor's document or to selectionDoc_, and in the second case
    // it holds only until the next call.
    PrintSettings_type settings;
    LoadPrintSettings(frame_.settings(), config_.printSection, settings);
    setup_ = ApplyPrintSettings(settings);
    applyToPrinter(setup_, printer_);
    const QTextDocument* doc = Editor->document();
    const QTextCursor c = Editor->textCursor();
    if (c.hasSelection()) {
        // With text selected, only that is printed, from a document of its own. The default font,
        // text option and margin are copied first because the fragment carries only formats set on
        // the text itself; the rest would fall back to Qt's defaults and the lines would break
        // elsewhere.
        selectionDoc_ = std::make_unique<QTextDocument>();
        selectionDoc_->setDefaultFont(doc->defaultFont());
        selectionDoc_->setDefaultTextOption(doc->defaultTextOption());
        selectionDoc_->setDocumentMargin(doc->documentMargin());
        QTextCursor(selectionDoc_.get()).insertFragment(c.selection());
        doc = selectionDoc_.get();
    } else {
        selectionDoc_.reset();
    }
    // Set after ApplyPrintSettings, so these titles replace any it supplied. Titles edited in the
    // preview therefore last only until the next PreparePrint.
    setup_.header.texts = {};
    setup_.footer.texts = {config_.printedBy, QString(), QStringLiteral("Page [Page #] of [Total Pages]")};
    return *doc;
}

void TfrmRtf::FilePrint()
{
    // Comes before the dialog so that it opens on the stored page settings. What the user then
    // changes goes into printer_, which printReport uses.
    const QTextDocument& doc = PreparePrint();
    if (!dialogs_.printDialog(this, printer_)) return;
    if (printReport(doc, printer_, setup_) == 0)
        appMessages().error("The printer could not be started.");
}

void TfrmRtf::FilePrintSetup()
{
    if (!dialogs_.preSetup(this, config_.preSetupCaption)) return;
    const QTextDocument& doc = PreparePrint();
    // The preview and the paint function share setup_, so an edit in its titles dialog reaches the
    // next painting. The document's reference stays valid, as nothing calls PreparePrint again
    // before preview returns.
    dialogs_.preview(this, printer_, setup_, [this, &doc](QPrinter* p) { printReport(doc, *p, setup_); });
    const MsgButton b = appMessages().show(
        MsgIcon::Question, "", "Do you want to save your changes as defaults for this workstation ?", BtnYes | BtnNo);
    if (b != BtnYes) return;
    // The settings come from two places: titles and scale were edited in setup_, while Qt's page
    // setup put paper, orientation and margins into the printer's layout.
    SavePrintSettings(frame_.settings(), config_.printSection, TakePrintSettings(setup_, printer_.pageLayout()));
}

// ---- export and help ----

void TfrmRtf::OpenInAnotherProgram()
{
    const std::optional<ExportLaunch> launch = dialogs_.exportDialog(this, frame_, config_.exportCaption);
    // An empty result means the dialog was cancelled. Without a program name the command also ends
    // here, before anything is written.
    if (!launch || launch->program.empty()) return;
    // The file has to be complete before the other program is started on it; a failed write has
    // already been reported, so nothing is launched.
    if (!WriteRtf(QString::fromStdString(launch->exportPath))) return;
    QString error;
    if (!dialogs_.launch(*launch, error))
        appMessages().error(("Cannot start " + QString::fromStdString(launch->program) + ": " + error + ".")
                                    .toStdString());
}

void TfrmRtf::Help()
{
    if (dialogs_.openHelp) {
        dialogs_.openHelp(config_.helpPage, config_.helpTopic);
        return;
    }
    frame_.ShowWebPage(("qrc:/help/" + config_.helpPage).toStdString());
}

// ---- editing ----

void TfrmRtf::applyCharFormat(const QTextCharFormat& f)
{
    // The selection when there is one, else what is typed next.
    Editor->mergeCurrentCharFormat(f);
}

void TfrmRtf::applyAlignment(Qt::Alignment a)
{
    if (updating_) return;
    Editor->setAlignment(a);
}

void TfrmRtf::toggleBullets(bool on)
{
    // The edit block joins the changes to several paragraphs into one step, so a single Undo takes
    // them all back.
    QTextCursor c = Editor->textCursor();
    c.beginEditBlock();
    if (on) {
        // A cursor already in a list is left alone, so switching on does not start a second list
        // inside the first.
        if (!c.currentList()) {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDisc);
            c.createList(lf);
        }
    } else {
        const QTextDocument* doc = Editor->document();
        QTextBlock b = doc->findBlock(c.selectionStart());
        const QTextBlock last = doc->findBlock(c.selectionEnd());
        while (b.isValid()) {
            if (QTextList* l = b.textList()) l->remove(b);
            // Compared before moving on, so the last paragraph of the selection is handled too.
            // Without a selection both ends lie in the same paragraph and the loop runs once.
            // Taking a paragraph out of its list leaves the paragraph itself in place, so next
            // still works.
            if (b == last) break;
            b = b.next();
        }
    }
    c.endEditBlock();
    // The cursor has not moved, so no signal can be counted on to refresh the button and the
    // ruler.
    SelectionChange();
}

void TfrmRtf::EditFont()
{
    // The format at the cursor may set only some attributes. The document's default font fills in
    // the others, so the dialog opens on the font as it is seen.
    QFont font = Editor->currentCharFormat().font().resolve(Editor->document()->defaultFont());
    if (!dialogs_.fontDialog(this, font)) return;
    QTextCharFormat cf;
    // Sets every font property, unlike the tool bar's single ones: accepting the dialog gives the
    // whole selection one family, size and style.
    cf.setFont(font);
    applyCharFormat(cf);
}

void TfrmRtf::SelectionChange()
{
    // Stays set until the last control is filled, and the controls' handlers return at once while
    // it is. An early return added below must clear it, or the tool bar would stop having any
    // effect.
    updating_ = true;
    const QTextCharFormat cf = Editor->currentCharFormat();
    const QFont f = cf.font().resolve(Editor->document()->defaultFont());
    // DemiBold, weight 600, and heavier count as bold; Medium, at 500, does not.
    BoldButton->setChecked(f.weight() >= QFont::DemiBold);
    ItalicButton->setChecked(f.italic());
    UnderlineButton->setChecked(f.underline());
    const QTextCursor c = Editor->textCursor();
    BulletsButton->setChecked(c.currentList() != nullptr);
    // The point size is -1 for a font set in pixels; at 96 pixels to the inch a pixel is 0.75
    // point, so 16 pixels show as 12. The box holds whole numbers: 10.5 points show as 11, and the
    // text keeps its 10.5 because updating_ is set.
    FontSize->setValue(qRound(f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 0.75));
    FontName->setCurrentFont(f);
    // The mask removes the vertical bits. Text that is neither centred nor right-aligned,
    // justified text included, shows as left.
    const Qt::Alignment a = Editor->alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter) CenterAlign->setChecked(true);
    else if (a & Qt::AlignRight) RightAlign->setChecked(true);
    else LeftAlign->setChecked(true);
    ruler->showIndents(rtf::paragraphIndents(c.block()));
    const bool undo = Editor->document()->isUndoAvailable();
    EditUndoItem->setEnabled(undo);
    UndoButton->setEnabled(undo);
    updating_ = false;
}

void TfrmRtf::RulerMarkerDropped(RulerMarker* marker, int halfWidth)
{
    // Takes the indents of the cursor's paragraph, replaces the one whose marker was moved and
    // writes the set back. The marker's place is in ruler pixels, so the first indent is worked
    // out with the left marker's place at hand and the right one with the ruler's width.
    QTextCursor c = Editor->textCursor();
    rtf::ParaIndents p = rtf::paragraphIndents(c.block());
    switch (marker->kind()) {
    case RulerMarker::FirstIndent:
        p = RulerGeometry::dropFirst(p, marker->x(), halfWidth, ruler->LeftInd->x());
        break;
    case RulerMarker::LeftIndent:
        p = RulerGeometry::dropLeft(p, marker->x(), halfWidth);
        break;
    case RulerMarker::RightIndent:
        p = RulerGeometry::dropRight(p, marker->x(), halfWidth, ruler->width());
        break;
    }
    rtf::setParagraphIndents(c, p);
    // Read back from the document, so the markers stand where the indents were really stored and
    // not just where the mouse let go.
    ruler->showIndents(rtf::paragraphIndents(c.block()));
}

// ---- state ----

void TfrmRtf::setControlsEnabled(bool on)
{
    ToolBar->setEnabled(on);
    ruler->setEnabled(on);
    Menu_File->setEnabled(on);
    Menu_Edit->setEnabled(on);
    // A menu and its entry in the menu bar are enabled separately; the action is the one that
    // greys the title there.
    Menu_File->menuAction()->setEnabled(on);
    Menu_Edit->menuAction()->setEnabled(on);
}

void TfrmRtf::updateStatus()
{
    StatusPane_Left->setText(Editor->document()->isModified() ? QStringLiteral("Modified") : QString());
    showCaption();
}

void TfrmRtf::updatePaste()
{
    // Depends on the editor as well as the clipboard: a read-only editor cannot paste, whatever is
    // on offer.
    const bool can = Editor->canPaste();
    EditPasteItem->setEnabled(can);
    PasteButton->setEnabled(can);
}

void TfrmRtf::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // State may have changed while the window was hidden, so the caption, Undo and Paste are read
    // again on each show.
    updateStatus();
    const bool undo = Editor->document()->isUndoAvailable();
    EditUndoItem->setEnabled(undo);
    UndoButton->setEnabled(undo);
    Editor->setFocus();
    updatePaste();
}

// Exit and the title bar's close button both arrive here, the latter through QDialog's reject.
// Returning without calling QDialog::done is what keeps the window open. closed_ makes a second
// call skip the question and the storing of the place.
void TfrmRtf::done(int r)
{
    if (!closed_ && !MayClose()) return;
    if (!closed_) {
        // The place is kept and the clipboard no longer watched.
        closed_ = true;
        RegIniData_type& reg = frame_.model().regIniData();
        // Read while the window is still on screen. x and y include the frame and width and height
        // do not, which matches the move and resize calls that placeWindow makes with these
        // values.
        reg.*config_.left = x();
        reg.*config_.top = y();
        reg.*config_.width = width();
        reg.*config_.height = height();
        config_.writeCoords(frame_.settings(), reg);
        disconnect(clipboardWatch_);
    }
    QDialog::done(r);
}

void TfrmRtf::keyPressEvent(QKeyEvent* e)
{
    // Escape is the editor's, not a way out of the window.
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

void TfrmRtf::dragEnterEvent(QDragEnterEvent* e)
{
    // Unless the drag is accepted on entry, Qt sends no drop to the window. Data without local
    // files is left unaccepted, so the pointer shows that it cannot be dropped.
    if (!droppedFiles(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TfrmRtf::dropEvent(QDropEvent* e)
{
    const QStringList files = droppedFiles(e->mimeData());
    if (files.isEmpty()) return;
    e->acceptProposedAction();
    // May ask about unsaved changes first, like Open; after Cancel the drop has no effect on the
    // document.
    FilesDropped(files);
}

}  // namespace tarvik
