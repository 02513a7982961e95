#pragma once
// TfrmCalCurve, "Load AD603 calibration the Quelta": sends the AD603 table of the Vale
// folder to the controller through slot 40, on the link's thread.
#include <QDialog>
#include <array>
#include <cstdint>

class QPushButton;

namespace tarvik {

class Frame;

class TfrmCalCurve : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCalCurve(Frame& frame, QWidget* parent = nullptr);
    ~TfrmCalCurve() override;

public slots:
    void RzBitBtn_LoadClick();
    // What the slot 40 exchange did, in a box.
    void ShowSent(bool sent);

private:
    // Controls (tests find them by these object names).
    QPushButton* RzBitBtn_Load;
    QPushButton* RzBitBtn_Exit;
    QPushButton* RzBitBtn_Help;
    std::array<uint8_t, 42> SendBuffer{};

    Frame& frame_;
};

}  // namespace tarvik
