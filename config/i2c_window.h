#pragma once
// TfrmI2C, "Tarvik - Setup I2C bus devices": the eight PCA9555 tasks, the band-pass
// filter port and the Dravel front end's roofer switching, squarer and mixer DACs. It
// reads QueltaEemem.ini when it opens and writes it on "Accept"; of all this only the
// two DAC values go to the controller, live, through slot 47 (slot 48 reads them when
// the window opens).
#include <QDialog>
#include <cstdint>
#include <vector>

#include "config/i2c_tasks.h"
#include "link/request_slots.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tarvik {

class Frame;
class I2cCellDelegate;

class TfrmI2C : public QDialog {
    Q_OBJECT
public:
    // The window's help page, built into the program (it links to the maker's page).
    static constexpr const char* HelpPage = "qrc:/help/i2c.html";
    static constexpr int SlotDacSend = Slots::I2cDacSend, SlotDacRead = Slots::I2cDacRead;
    // Grid columns.
    static constexpr int ColNo = 0, ColLabel = 1, ColOp = 2, ColGroup = 3, ColAddr = 4,
                         ColBit15 = 5, ColData = 21, ColumnCount = 22;
    static constexpr int ColBit(int bit) { return ColBit15 + (15 - bit); }

    explicit TfrmI2C(Frame& frame, QWidget* parent = nullptr);
    ~TfrmI2C() override;

    // DAC changes not gone out to the controller yet.
    bool mixerPending() const { return MixerPending; }
    bool squarerPending() const { return SquarerPending; }

    void done(int r) override;

private:
    // The grid's editor writes typed labels and groups back into the table.
    friend class I2cCellDelegate;

    // The table behind the grid.
    I2cTaskTable Tasks;
    // The DAC edit changed last ('M' mixer, 'S' squarer), and which changes have not
    // gone out yet: each change asks for slot 47 with every DAC still to go and its value
    // now, and the answer clears what it carried.
    char LastDac = 0;
    bool MixerPending = false, SquarerPending = false;

    QTableWidget* dxDBGrid_Tasks;
    QLabel* softKeysBandLabel;
    QLabel* addressBandLabel;
    QLabel* dataWordBandLabel;
    QCheckBox* RzChBox_EnablePCA9555;
    QComboBox* RzCombo_BpfType;
    QComboBox* RzCombo_BpfAddress;
    QCheckBox* RzChBox_Roofer;
    QLabel* rooferLabel;
    QComboBox* RzCombo_Roofer;
    QCheckBox* RzChBox_Mixer;
    QLabel* squarerAddressLabel;
    QComboBox* RzCombo_SquarerAddress;
    QLabel* mixerAddressLabel;
    QComboBox* RzCombo_MixerAddress;
    QLabel* squarerLabel;
    QSpinBox* squarerSpinBox;
    QLabel* mixerLabel;
    // Says when the DACs cannot reach the controller.
    QLabel* dacStatusLabel;
    QSpinBox* mixerSpinBox;
    QGroupBox* adjustIncrementGroup;
    QButtonGroup* incrementButtonGroup;
    QPushButton* RzBitBtn_Help;
    QPushButton* acceptButton;
    QPushButton* RzBitBtn_Exit;

    // The combo boxes of a row's operation and address cells.
    QComboBox* operationCombo(int row) const;
    QComboBox* addressCombo(int row) const;

    // Handlers.
    void RzChBox_EnablePCA9555Click();
    void RzChBox_RooferClick();
    void RzChBox_MixerClick();
    void IncrementClick(int step);
    void DacChange(char which);
    void acceptClicked();
    void RzBitBtn_HelpClick();
    // A typed group goes through the same rule as the grid's editor.
    void SetGroup(int row, int group);

    // Ask the link for the slot exchanges; the answers come back to the window.
    void RequestDacSend();  // 47
    void RequestDacRead();  // 48
    void ShowDacStatus(bool reached);

    void buildGrid();
    void buildPanels(QWidget* host);
    void fillGrid();
    void showRow(int row);
    void setupFromImage();

    void TakeDacSend(int changes, const std::vector<bool>& sent);
    void TakeDacRead(bool read, uint16_t mixer, uint16_t squarer);

    Frame& frame_;
    bool filling_ = false;
    bool closed_ = false;  // an answer after done() changes nothing
    // Changes counted, and the count at each DAC's last change (mixer, squarer).
    int changes_ = 0;
    int mixerChange_ = 0, squarerChange_ = 0;
};

}  // namespace tarvik
