#pragma once
// TfrmPortDiagnostic, "Quelta port diagnostic facility  - ATmega2560 ports": a box per
// drivable pin of the eleven ports. "Write" (and most box clicks) drive the ports as the
// boxes say through slot 45; "Read" shows the pin levels through slot 46.
#include <QDialog>
#include <array>

#include "config/hardware_link.h"
#include "config/port_diagnostic.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace tarvik {

class Frame;

class TfrmPortDiagnostic : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPortDiagnostic(Frame& frame, QWidget* parent = nullptr);
    ~TfrmPortDiagnostic() override;

    // The boxes packed into PortBytes.
    PortBytes PackBoxes() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Boxes by port and bit; null where the pin has no box.
    std::array<std::array<QCheckBox*, 8>, PortCount> Boxes{};
    std::array<QGroupBox*, PortCount> Groups{};
    QLabel* statusLabel;
    QPushButton *writeButton, *readButton, *setAllButton, *clearAllButton, *RzBitBtn_Exit;
    QCheckBox* box(char port, int bit) const;

    // The boxes shown from PortBytes.
    void ShowPorts(const PortBytes& ports);

    // Slot 45 with what the boxes say, slot 46; both run on the link's thread (with the
    // 500 ms the controller needs after them) and their answers come back here.
    void WritePorts();
    void ReadPorts();
    void TakeWrite(XferResult r);
    void TakeRead(XferResult r, const PortBytes& ports);
    void BoxClick(char port, int bit);

    Frame& frame_;
};

}  // namespace tarvik
