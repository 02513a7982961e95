#pragma once
// TfrmTFTflash, "Program Yant  or  eDIPTFT-ATP flash": picks a "*.DF" file and sends it
// to the TFT display's flash through the controller (slot 49), then shows our checksum
// beside the controller's. The transfer runs on the link's thread with a progress bar
// (bytes sent of the file's); once it is on the wire the window cannot be closed (Exit
// disabled, no Cancel: a partial image is what a failed chunk leaves too, but the user
// is told only at the end). The program closing stops it between two chunks.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tarvik {

class Frame;
struct FlashResult;

class TfrmTFTflash : public QDialog {
    Q_OBJECT
public:
    // The window's help page, built into the program (it links to the maker's page).
    static constexpr const char* HelpPage = "qrc:/help/display_flash.html";
    explicit TfrmTFTflash(Frame& frame, QWidget* parent = nullptr);
    ~TfrmTFTflash() override;

    // The file to program (a path), shown in the window.
    void SelectFile(const std::string& path);
    const std::string& selectedFile() const { return SelectedFile; }
    // Where the file dialog starts: the selected or last programmed file's folder.
    std::string StartFolder() const;

    // The file dialog (tests put their own): start folder in, chosen file or "" out.
    std::function<QString(QWidget* parent, const QString& start)> chooseFile;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    std::vector<uint8_t> FlashImage;
    std::string SelectedFile;
    // A transfer is running: the window cannot be closed under it.
    bool Busy = false;
    // Asked for, not yet ended (Program stays disabled).
    bool Requested = false;

    QLabel *pathLabel, *reportLabel, *checksumSendLabel, *checksumBackLabel;
    QPushButton *browseButton, *programButton, *RzBitBtn_Help, *RzBitBtn_Exit;
    QProgressBar* flashProgressBar;

    // Slot 49's answer.
    void FlashDone(const FlashResult& r);
    void programClicked();
    void browseClicked();
    void started();
    void ended();
    Frame& frame_;
};

}  // namespace tarvik
