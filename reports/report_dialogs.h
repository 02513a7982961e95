#pragma once
// The small dialogs around report printing and export: the note shown before the print
// preview, the page titles and scaling dialog offered inside the preview, and the
// summary export dialog that hands a report to another program.
#include <QDialog>
#include <functional>
#include <optional>

#include "reports/summary_export.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tarvik {

class Frame;
struct ReportPageSetup;

// Shown before the preview: "Proceed" closes with Accepted, "Exit" with Rejected.
class TfrmPreSetup : public QDialog {
    Q_OBJECT
public:
    TfrmPreSetup(const QString& caption, QWidget* parent);

private:
    QPushButton* Button_Proceed;
    QPushButton* Button_Exit;
};

// Page header and footer, numbering and scaling of a ReportPageSetup; the paper,
// orientation and margins are the page setup dialog's.
class PageTitlesDialog : public QDialog {
    Q_OBJECT
public:
    PageTitlesDialog(ReportPageSetup& setup, QWidget* parent);
    // Copies the controls into the setup (on OK).
    void takeInto(ReportPageSetup& setup) const;

private:
    QCheckBox* showHeaderCheck;
    QCheckBox* showFooterCheck;
    QPushButton* headerFontButton;
    QPushButton* footerFontButton;
    QDoubleSpinBox* headerMmSpin;
    QDoubleSpinBox* footerMmSpin;
    QCheckBox* reverseCheck;
    QComboBox* numberingCombo;
    QRadioButton* fitRadio;
    QRadioButton* scaleRadio;
    QSpinBox* scaleSpin;

    void showFonts();
    QFont headerFont_;
    QFont footerFont_;
};

class TfrmSummaryExport : public QDialog {
    Q_OBJECT
public:
    TfrmSummaryExport(Frame& frame, const QString& caption, QWidget* parent);

    // Set only when "Execute" closed the dialog.
    std::optional<ExportLaunch> result;

    SummaryExportFields fields() const;
    void selectFolder(const QString& folder);

    // The folder dialog (tests put their own): start folder in, chosen folder or "" out.
    std::function<QString(QWidget* parent, const QString& start)> chooseFolder;

public slots:
    void Button_ExecuteClick();
    void Button_ExitClick();
    void Button_SaveClick();
    void Button_FolderClick();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLineEdit* Edit_Folder;
    QPushButton* Button_Folder;
    QLineEdit* Edit_File;
    QLineEdit* Edit_Before;
    QLineEdit* Edit_After;
    QLabel* Label_Command;
    QPushButton* Button_Execute;
    QPushButton* Button_Exit;
    QPushButton* Button_Save;

    void fileChanged();
    void showCommand();
    Frame& frame_;
    bool editing_ = false;
    bool leaving_ = false;
};

}  // namespace tarvik
