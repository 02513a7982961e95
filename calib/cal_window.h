#pragma once
// TfrmCal: the modal calibration window of one channel. A double-click on a row stores
// the live ADC reading, the user types the power that belongs to it; the window checks
// and normalises the points, keeps both forms in a calibration file and sends the
// normalised curve to the controller. It never talks to the controller from a handler:
// "Send to Vale" normalises, then asks the link for slot 38 with the packet; the send
// runs on the link's thread (a short one, always finished) and its box comes with the
// answer.
#include <QDialog>
#include <QString>
#include <QPointer>
#include <functional>
#include <string>

#include "calib/cal_link.h"
#include "calib/cal_normalise.h"
#include "calib/cal_record.h"
#include "link/request_slots.h"

class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLCDNumber;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class QTimer;

namespace tarvik {

class CalGridModel;
class Frame;
class TfrmCalibrationReader;

class TfrmCal final : public QDialog {
    Q_OBJECT
public:
    static constexpr int SlotSend = Slots::CalSend;

    // A file dialog's question; the chooser returns the chosen name, or "" when the
    // user cancelled. Tests put their own chooser in place of the dialog.
    struct FileRequest {
        bool save = false;
        std::string title, filter, defaultSuffix, start;
    };
    using FileChooser = std::function<std::string(const FileRequest&)>;

    TfrmCal(Frame& frame, CalChannel channel, QWidget* parent = nullptr);
    ~TfrmCal() override;

    // The set-up before showing: the reader, placement, captions, channel controls.
    void SetUp();

    // Window state.
    const CalChannel Channel;
    CalRecord EnteredRecord;
    CalRecord NormalisedRecord;
    bool ShowingNormalised = false;
    std::string CalFileName = "untitled";
    int LiveAdc = 0;
    QString LedText = "----";  // what the LED display shows
    CalSendResult LastSend;  // what the last send reported
    // The calibration as the last New, Open or Save left it: closing asks before
    // points typed since then are lost.
    CalRecord SavedRecord;

    FileChooser fileChooser;

    TfrmCalibrationReader* reader() const;

    // Operations.
    void NewCalibration();
    void GridToRecord();
    // The grid and settings over base, as GridToRecord would store them.
    CalRecord gridRecord(const CalRecord& base) const;
    bool HasUnsavedPoints();
    // Closing: true at once when nothing is unsaved, else after the user's answer
    // (Yes saves first and closes only when the save went through).
    bool MayClose();
    void RecordToGrid(const CalRecord& record);
    // "Displayed calibration" set to 0 ("Data as entered") or 1 ("Data normalised"),
    // with what its change runs.
    void SelectDisplayed(int index);
    // "Send to Vale": the points normalised, then slot 38 asked for with the packet.
    void SendCalibration();
    // What the send reported, in its box.
    void SendDone(const CalSendResult& r);
    void EndSend();

    // Handlers (public so tests drive them as a click would).
    void RzRadioGroup_CalABClick(int index);
    void RzBitBtn_NewClick();
    void RzBitBtn_OpenClick();
    void RzBitBtn_SaveClick();
    void RzBitBtn_CalClick();
    void RzBitBtn_ValeClick();
    void RzBitBtn_HelpClick();
    void dxDBGridCalDblClick(int row);
    void TimerAdcTimer();

    // The window's help page, built into the program (it links to the maker's page).
    static constexpr const char* HelpPage = "qrc:/help/calibration.html";

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    // Controls (tests find them by these object names).
    QLabel* RzLabel_Heading;
    QLCDNumber* RzLEDDisplay;
    QTableView* dxDBGridCal;
    CalGridModel* GridTable;
    QSpinBox* RzSpinEdit_FsWatts;
    QLabel* mismatchWattsLabel;
    QDoubleSpinBox* RzSpinEdit_MismatchWatts;
    QLabel* mismatchSecondsLabel;
    QSpinBox* RzSpinEdit_MismatchSeconds;
    QPlainTextEdit* RzMemo_Comment;
    QGroupBox* RzRadioGroup_CalAB;
    QRadioButton* enteredRadio;
    QRadioButton* normalisedRadio;
    QPushButton *RzBitBtn_New, *RzBitBtn_Open, *RzBitBtn_Save, *RzBitBtn_Cal, *RzBitBtn_Vale,
        *RzBitBtn_Help, *RzBitBtn_Exit;
    QTimer* TimerAdc;

    void buildControls();
    void ShowCaption();
    void MarkSaved();
    void checkDisplayed(int index);
    void setEntryEditable(bool on);
    std::string& calFileSetting();
    std::string chooseFile(bool save);

    Frame& frame_;
    QPointer<TfrmCalibrationReader> reader_;
    std::string fileFilter_, defaultSuffix_;
    bool shown_ = false;
    bool closed_ = false;
    bool sending_ = false;  // slot 38 asked for or on the wire: the hourglass is up
};

}  // namespace tarvik
