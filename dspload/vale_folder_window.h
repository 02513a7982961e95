#pragma once
// TfrmSelectValeDir chooses the Vale folder; TfrmParamFile chooses the parameter file
// named in kvx.ini.
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tarvik {

class SettingsStore;
struct RegIniData_type;
struct KvxIniData_type;

class TfrmSelectValeDir : public QDialog {
    Q_OBJECT
public:
    TfrmSelectValeDir(RegIniData_type& reg, SettingsStore& settings, QWidget* parent = nullptr);
    std::string selectedFolder() const;
    // Takes a folder as the choice; false when it does not exist.
    bool setFolder(const std::string& folder);
    // The folder dialog (tests put their own): start folder in, chosen folder or "" out.
    std::function<QString(QWidget* parent, const QString& start)> chooseFolder;

public slots:
    void acceptClicked();
    void browseClicked();

private:
    // Controls (tests find them by these object names).
    QLabel* RzLabel_Dir;
    QPushButton* browseButton;
    QPushButton* acceptButton;
    QPushButton* cancelButton;
    RegIniData_type& reg_;
    SettingsStore& settings_;
    std::string selected_;
};

class TfrmParamFile : public QDialog {
    Q_OBJECT
public:
    TfrmParamFile(const std::string& valeFolder, KvxIniData_type& kvx, QWidget* parent = nullptr);

public slots:
    void acceptClicked();

private:
    // Controls (tests find them by these object names).
    QLabel* RzLabel_ValeFolder;
    QListWidget* FileListBox_ParamFile;
    QLineEdit* Edit_ParamFileName;
    QPushButton* acceptButton;
    QPushButton* RzBitBtn_Exit;

    void fillList();
    std::string vale_;
    KvxIniData_type& kvx_;
};

}  // namespace tarvik
