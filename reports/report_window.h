#pragma once
// TfrmRtf: the rich-text report window. Shows a report built into the data file, lets
// the user touch it up with a small word-processor tool set, save it as RTF, print it
// with the workstation's kept page settings, or hand it to another program. The
// calibration summary and the project printout are the same window with their own
// ReportWindowConfig; the modal pieces (file, print, font and export dialogs, starting
// programs, help) are ReportDialogs that tests replace.
#include <QDialog>
#include <QPrinter>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/settings.h"
#include "reports/print_engine.h"
#include "reports/summary_export.h"

class QAction;
class QActionGroup;
class QFontComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QSpinBox;
class QStatusBar;
class QTextCharFormat;
class QTextDocument;
class QToolBar;

namespace tarvik {

class Frame;
class RtfEditor;
class Ruler;
class RulerMarker;

// What tells one report window from its twin.
struct ReportWindowConfig {
    QString objectName = "TfrmRtf";
    // The caption is the prefix, the file name without its folder, and " ]".
    QString captionPrefix = " Quelta SWR - Calibration summary: [ ";
    QString preSetupCaption = " Summary builder SUMMARY printing setup";
    QString exportCaption = " Export the summary as a *.RTF file to another program";
    std::string printSection = "DxSummaryPrinting";
    int helpTopic = 2700;
    QString helpPage = "report_window.html";
    QString printedBy = "Printed by Tarvik";
    bool exportEnabled = true;
    // The builder's reason (when it gives one) follows "Error creating RTF file".
    bool showBuildReason = false;
    // When valid, the window opens centred on the screen with this size (cut to the
    // screen) and reads no place from the settings; it still stores its place on closing.
    QSize designedSize;
    // The window's place and size among the settings, and how they are written.
    int RegIniData_type::*left = &RegIniData_type::SummFormLeft;
    int RegIniData_type::*top = &RegIniData_type::SummFormTop;
    int RegIniData_type::*width = &RegIniData_type::SummFormWidth;
    int RegIniData_type::*height = &RegIniData_type::SummFormHeight;
    void (*writeCoords)(SettingsStore&, const RegIniData_type&) = WriteCalFormCoords;
};

ReportWindowConfig calSummaryConfig();

struct ReportDialogs {
    // A file to open, or empty; *readOnly: the user ticked "Open as read-only".
    std::function<QString(QWidget* parent, const QString& folder, bool* readOnly)> openFile;
    // A file to save to, or empty.
    std::function<QString(QWidget* parent, const QString& folder)> saveFile;
    // The printer's own dialog; false when the user cancels.
    std::function<bool(QWidget* parent, QPrinter& printer)> printDialog;
    // The preview: paint(printer) draws the pages; setup may be changed by the user.
    std::function<void(QWidget* parent, QPrinter& printer, ReportPageSetup& setup,
                       const std::function<void(QPrinter*)>& paint)>
        preview;
    // The pre-setup note; true on "Proceed".
    std::function<bool(QWidget* parent, const QString& caption)> preSetup;
    std::function<bool(QWidget* parent, QFont& font)> fontDialog;
    // The export dialog; a launch only when the user executed it.
    std::function<std::optional<ExportLaunch>(QWidget* parent, Frame& frame, const QString& caption)>
        exportDialog;
    // Starts a program detached (or opens a file with the desktop's program for it).
    std::function<bool(const ExportLaunch& launch, QString& error)> launch;
    // Empty in the standard set: Help opens "qrc:/help/" + the page through the frame.
    std::function<void(const QString& helpPage, int topic)> openHelp;

    static ReportDialogs standard();
};

class TfrmRtf : public QDialog {
    Q_OBJECT
public:
    TfrmRtf(Frame& frame, ReportWindowConfig config, QWidget* parent = nullptr,
            ReportDialogs dialogs = ReportDialogs::standard());
    ~TfrmRtf() override;

    // Builds a report into dataFile and loads it (the report's building sequence):
    // builder gets the data file and the column unit in pixels, and returns false with
    // a reason when the file could not be written.
    using ReportBuilder = std::function<bool(const std::string& dataFile, int columnUnit, std::string& error)>;
    void LoadReport(const std::string& dataFile, const ReportBuilder& builder);
    // The width of "23/12/2004" in the window's own font, the builders' column unit.
    int columnUnit() const;

    // Commands.
    void FileNew();
    void FileOpen();
    void FileSave();
    void FileSaveAs();
    // Closes this window (not the program).
    void FileExit();
    void FilePrint();
    void FilePrintSetup();
    void EditFont();
    void OpenInAnotherProgram();
    // The window's page built into the program (ReportDialogs::openHelp when a test
    // sets one).
    void Help();
    // Before the document is closed or replaced (Exit, close box, New, Open, a drop):
    // true at once when it has no unsaved changes, else after the user's Yes (saved),
    // No or Cancel.
    bool MayClose();
    // Opens a file as the Open command does; false (with the error shown) when it fails.
    bool OpenPath(const QString& path, bool readOnly = false);
    // Writes the document as RTF; false (with the error shown) when it fails.
    bool WriteRtf(const QString& path);
    // Several files dropped: the first is opened.
    void FilesDropped(const QStringList& paths);

    // The print engine made ready for one print or preview: the kept settings applied,
    // the selection or the whole document, the footer texts. Returns the document to
    // print (the editor's, or a copy of the selection).
    const QTextDocument& PreparePrint();
    const ReportPageSetup& pageSetup() const { return setup_; }
    QPrinter& printer() { return printer_; }

    const QString& fileName() const { return FileName; }
    const ReportWindowConfig& config() const { return config_; }

    void SelectionChange();
    void RulerMarkerDropped(RulerMarker* marker, int halfWidth);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // Controls (tests find them by these object names).
    RtfEditor* Editor;
    Ruler* ruler;
    QMenuBar* MainMenu;
    QMenu* Menu_File;
    QMenu* Menu_Edit;
    QMenu* EditorMenu;  // the editor's context menu
    QToolBar* ToolBar;
    QStatusBar* StatusBar;
    QLabel* StatusPane_Left;
    QFontComboBox* FontName;
    QSpinBox* FontSize;
    QAction* FileNewItem;
    QAction* FileOpenItem;
    QAction* FileSaveItem;
    QAction* FileSaveAsItem;
    QAction* FilePrintItem;
    QAction* FilePrintSetupItem;
    QAction* FileExitItem;
    QAction* EditUndoItem;
    QAction* EditCutItem;
    QAction* EditCopyItem;
    QAction* EditPasteItem;
    QAction* EditSelectAllItem;
    QAction* EditFontItem;
    QAction* OpenButton;
    QAction* SaveButton;
    QAction* PrintButton;
    QAction* PrintSetupButton;
    QAction* UndoButton;
    QAction* CutButton;
    QAction* CopyButton;
    QAction* PasteButton;
    QAction* BoldButton;
    QAction* ItalicButton;
    QAction* UnderlineButton;
    QAction* LeftAlign;
    QAction* CenterAlign;
    QAction* RightAlign;
    QAction* BulletsButton;
    QAction* ExportButton;
    QAction* HelpButton;

    void buildMenus();
    void buildToolBar();
    void setFileName(const QString& name);
    void showCaption();
    void placeWindow();
    void setControlsEnabled(bool on);
    void updateStatus();
    void updatePaste();
    void applyCharFormat(const QTextCharFormat& f);
    void applyAlignment(Qt::Alignment a);
    void toggleBullets(bool on);
    bool loadDataFile(const QString& path);
    bool readDocument(const QString& path, QString& error, bool& truncated, bool& damaged);

    Frame& frame_;
    ReportWindowConfig config_;
    ReportDialogs dialogs_;
    QString FileName;
    bool updating_ = false;
    bool closed_ = false;
    QPrinter printer_;
    ReportPageSetup setup_;
    std::unique_ptr<QTextDocument> selectionDoc_;
    QMetaObject::Connection clipboardWatch_;
};

}  // namespace tarvik
