#pragma once
// TfrmTFTflash, "Program Yant  or  eDIPTFT-ATP flash": picks a "*.DF" file and sends it
// to the TFT display's flash through the controller (slot 49), then shows our checksum
// beside the controller's.
#include <QDialog>
#include <string>
#include <vector>

class QFileSystemModel;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeView;

namespace tarvik {

class Frame;

class TfrmTFTflash : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTFTflash(Frame& frame, QWidget* parent = nullptr);
    ~TfrmTFTflash() override;

    std::vector<uint8_t> FlashImage;
    std::string SelectedFile;
    // A transfer is running: the window cannot be closed under it.
    bool Busy = false;

    QTreeView* RzDirectoryTree;
    QListWidget* RzFileList;
    QLabel *RzLabel_Path, *RzLabel_Report, *RzLabel_ChecksumSend, *RzLabel_ChecksumBack;
    QPushButton *RzBitBtn_Program, *RzBitBtn_Help, *RzBitBtn_Exit;

    void ProgramFlash();  // 49
    void RzBitBtn_ProgramClick();
    // The folder shown in the tree and listed in the file list.
    void ShowFolder(const std::string& folder);
    std::string Folder() const { return folder_; }
    void SelectFile(const std::string& name);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    Frame& frame_;
    QFileSystemModel* dirs_;
    std::string folder_;
};

}  // namespace tarvik
