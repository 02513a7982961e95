#pragma once
// TfrmSelectValeDir chooses the Vale folder; TfrmParamFile chooses the parameter file
// named in kvx.ini.
#include <QDialog>
#include <string>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;

namespace tarvik {

class SettingsStore;
struct RegIniData_type;
struct KvxIniData_type;

// The places offered in place of drive letters: the file system's roots, the home
// folder and the mounted volumes.
std::vector<std::string> valeDriveList();

class TfrmSelectValeDir : public QDialog {
    Q_OBJECT
public:
    TfrmSelectValeDir(RegIniData_type& reg, SettingsStore& settings, QWidget* parent = nullptr);
    QTreeView* DirectoryListBox1;
    QComboBox* DriveCombo;
    QLabel* RzLabel_Dir;
    QPushButton* RzBitBtn_Accept;
    QPushButton* RzBitBtn_Cancel;
    std::string selectedFolder() const;
    // Points the tree at a folder; false when it does not exist.
    bool setFolder(const std::string& folder);

public slots:
    void RzBitBtn_AcceptClick();

private:
    RegIniData_type& reg_;
    SettingsStore& settings_;
    QFileSystemModel* model_;
    std::string selected_;
};

class TfrmParamFile : public QDialog {
    Q_OBJECT
public:
    TfrmParamFile(const std::string& valeFolder, KvxIniData_type& kvx, QWidget* parent = nullptr);
    QLabel* RzLabel_ValeFolder;
    QListWidget* FileListBox_ParamFile;
    QLineEdit* Edit_ParamFileName;
    QPushButton* RzBitBtn_Accept;
    QPushButton* RzBitBtn_Exit;

public slots:
    void RzBitBtn_AcceptClick();

private:
    void fillList();
    std::string vale_;
    KvxIniData_type& kvx_;
};

}  // namespace tarvik
