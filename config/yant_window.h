#pragma once
// The Yant display adapter's two windows: TfrmYant_I2Caddress ("Yant display I2C
// address", slots 12 and 13) and TfrmUsrow ("View / edit Yant AtXmeg128 User Signature
// Row (bytes 0-15)", slots 14 and 15).
#include <QDialog>
#include <array>
#include <map>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QSpinBox;

namespace tarvik {

class Frame;

class TfrmYant_I2Caddress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYant_I2Caddress(Frame& frame, QWidget* parent = nullptr);
    ~TfrmYant_I2Caddress() override;

private:
    uint8_t YantAddress = 0;  // what was read, then what Save sent
    std::optional<int> AddressRead;  // what the controller held when the window opened

    QSpinBox* RzSpinEdit_Yant_Address;
    QLabel* addressHexLabel;
    // Why the address in the field cannot be saved (hidden when it can).
    QLabel* conflictLabel;
    QPushButton *RzBitBtn_Save, *RzBitBtn_Exit;

    // Ask the link for slot 12 (after the opening's pause) and slot 13 with the address
    // it sends; the answers come back to the window.
    void ReadAddress();
    void WriteAddress(uint8_t address);
    void RzBitBtn_SaveClick();
    // Why the field's address cannot go to the adapter, or "".
    std::string Conflict() const;

    void TakeRead(bool read, uint8_t address);
    void TakeWrite(bool written);
    void ShowConflict();
    Frame& frame_;
};

class TfrmUsrow : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUsrow(Frame& frame, QWidget* parent = nullptr);
    ~TfrmUsrow() override;

    // Bytes asked to be saved and not sent yet, by index.
    const std::map<int, uint8_t>& pendingWrites() const { return PendingWrites; }

private:
    std::array<uint8_t, 16> UserSigRow{};
    bool RowRead = false;
    // Bytes asked to be saved and not sent yet, by index: a second save of the same byte
    // replaces its value, saves of different bytes each go out, one exchange each (the
    // link is asked for the first; its answer asks for the next).
    std::map<int, uint8_t> PendingWrites;

    struct Row {
        QLabel *caption, *index, *hex, *chr, *bin;
        QSpinBox* spin;
        QPushButton* save;  // null for byte 0
    };
    std::array<Row, 16> Rows{};
    QPushButton* RzBitBtn_Exit;

    void ReadRow();       // asks for 14 (after the opening's pause)
    void RequestWrite();  // asks for 15 with the first pending byte
    void SaveClick(int index);
    void ShowLabels(int index);

    void TakeRow(bool read, const std::array<uint8_t, 16>& row);
    void TakeWrite(int index, uint8_t value, bool written);
    Frame& frame_;
};

}  // namespace tarvik
