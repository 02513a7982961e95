/*
 * Edits the I2C device settings held in the EEMEM image and sends DAC changes live to the
 * controller. The constructor builds and connects the widgets, reads the file again and fills the
 * controls; the DAC values arrive later through TakeDacRead. Grid edits are stored in Tasks and
 * showRow draws a row from it, with filling_ set so that drawing does not count as editing. Accept
 * puts Tasks and the other controls into the image through UpdateEememIni. Accept and Exit both
 * end in done, which cancels the DAC requests and makes late answers leave the controls alone.
 */
#include "config/i2c_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/messages.h"
#include "common/runtime.h"
#include "config/i2c_link.h"
#include "core/eemem_ini.h"
#include "core/frame.h"
#include "core/model.h"
#include "link/usb_link.h"
#include "widgets/screen_fit.h"

namespace tarvik {

namespace {

// 192 is 0xC0, so this is the same grey as the #c0c0c0 in the style sheets of the switched-off
// grid. Change them together.
const QColor Silver(192, 192, 192);
const QColor SkyBlue(166, 202, 240);

// Labels hold one byte per character. Byte 0xE9 becomes one accented letter here, where reading it
// as UTF-8 would not. The delegate's toLatin1 is the way back.
QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

QLabel* note(const QString& t, QWidget* parent, const char* colour = "black")
{
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QString("color: %1;").arg(colour));
    return l;
}

// Items are added in array order, so a combo index equals the array index. setupFromImage and
// acceptClicked rely on this, because they exchange bare indexes with the image.
template <size_t N>
QComboBox* list(const std::array<const char*, N>& items, const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (const char* t : items) c->addItem(t);
    return c;
}

}  // namespace

// Label cells take at most 20 characters when typed (a longer label from the file is
// kept whole); group cells take a number, which the window clamps.
class I2cCellDelegate final : public QStyledItemDelegate {
public:
    // The window is passed on as the QObject parent, which deletes the delegate with it;
    // setItemDelegate takes no ownership.
    I2cCellDelegate(TfrmI2C* w) : QStyledItemDelegate(w), w_(w) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        auto* e = new QLineEdit(parent);
        // The validator lets up to three digits through, so 12 can be typed; it is SetGroup that
        // brings it down to 4.
        if (index.column() == TfrmI2C::ColGroup)
            e->setValidator(new QIntValidator(0, 999, e));
        else
            e->setMaxLength(20);
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The editor starts from the row and not from the cell's text, since a group cell may read
        // "X" while the row still holds a number.
        const I2cTaskRow& r = w_->Tasks[size_t(index.row())];
        static_cast<QLineEdit*>(editor)->setText(
            index.column() == TfrmI2C::ColGroup ? QString::number(r.GROUP) : latin1(r.LABEL));
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        const QString t = static_cast<QLineEdit*>(editor)->text();
        if (index.column() == TfrmI2C::ColGroup) {
            // SetGroup redraws the row, so the cell shows the clamped number, or "X" again if the
            // operation uses no group.
            w_->SetGroup(index.row(), t.toInt());
        } else {
            // Stored in the one-byte form that latin1() reads. The data is copied with its
            // explicit size, not up to a terminating zero.
            const QByteArray b = t.toLatin1();
            w_->Tasks[size_t(index.row())].LABEL = std::string(b.constData(), size_t(b.size()));
            // Only the cell's text needs setting, as nothing else in the row depends on the label.
            // The itemChanged handler ignores this column.
            w_->dxDBGrid_Tasks->item(index.row(), TfrmI2C::ColLabel)->setText(t);
        }
    }

private:
    TfrmI2C* w_;
};

TfrmI2C::TfrmI2C(Frame& frame, QWidget* parent) : QDialog(parent), frame_(frame)
{
    setObjectName("TfrmI2C");
    setWindowTitle("Tarvik - Setup I2C bus devices");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* top = new QVBoxLayout(this);
    // The grid has to exist before the bands, whose widths are summed from its columns. It still
    // goes into the layout below them.
    buildGrid();
    auto* bands = new QWidget(this);
    auto* bandRow = new QHBoxLayout(bands);
    bandRow->setContentsMargins(0, 0, 0, 0);
    bandRow->setSpacing(0);
    softKeysBandLabel = new QLabel("Quelta soft key organisation", bands);
    softKeysBandLabel->setObjectName("softKeysBandLabel");
    addressBandLabel = new QLabel("Address", bands);
    addressBandLabel->setObjectName("addressBandLabel");
    dataWordBandLabel = new QLabel("16 bit data word", bands);
    dataWordBandLabel->setObjectName("dataWordBandLabel");
    // Sums the widths of neighbouring columns so that a band covers them exactly. No to Group is
    // 30 + 110 + 255 + 44 = 439 pixels, and the sixteen bit columns are 16 * 24 = 384.
    auto span = [this](int from, int to) {
        int w = 0;
        for (int c = from; c <= to; ++c) w += dxDBGrid_Tasks->columnWidth(c);
        return w;
    };
    softKeysBandLabel->setFixedWidth(span(ColNo, ColGroup));
    addressBandLabel->setFixedWidth(span(ColAddr, ColAddr));
    dataWordBandLabel->setFixedWidth(span(ColBit15, ColBit(0)));
    for (QLabel* b : {softKeysBandLabel, addressBandLabel, dataWordBandLabel}) {
        b->setAlignment(Qt::AlignCenter);
        b->setFrameStyle(QFrame::Box | QFrame::Plain);
        bandRow->addWidget(b);
    }
    bandRow->addStretch(1);
    top->addWidget(bands);
    top->addWidget(dxDBGrid_Tasks);

    auto* enableRow = new QHBoxLayout;
    RzChBox_EnablePCA9555 = new QCheckBox("Enable PCA9555 control", this);
    RzChBox_EnablePCA9555->setObjectName("RzChBox_EnablePCA9555");
    enableRow->addWidget(RzChBox_EnablePCA9555);
    enableRow->addWidget(note("Valid group numbers are 1 to 4 ", this, "maroon"));
    enableRow->addWidget(note("Dataword:  A checked box signifies a logical 1.", this, "maroon"));
    top->addLayout(enableRow);
    top->addWidget(note("Groups:  Three SET BIT items sharing a common non-zero group number will "
                        "behave as radio buttons, ie: when one bit is set, the other two will "
                        "clear.",
                        this));
    top->addWidget(note("A task with operation= \"Load data word at system start\"  will be "
                        "executed when Quelta powers up or reboots. It specifies all 16 bits of "
                        "the data word. If there is no such task selected then the dataword "
                        "initialises to all zeros.",
                        this));
    top->addWidget(note("Button / touchpad label: Space is limited.  Lower case is narrower.  Use "
                        "hyphen as line separator",
                        this));

    auto* panels = new QWidget(this);
    buildPanels(panels);
    top->addWidget(panels);

    top->addWidget(note("This data is loaded to this window from the queltaeemem.ini file and is "
                        "saved back to the queltaeemem.ini file.",
                        this, "green"));
    top->addWidget(note("It can then be sent to Quelta using EEMEM load.", this, "green"));

    auto* buttons = new QHBoxLayout;
    RzBitBtn_Help = new QPushButton("Help", this);
    RzBitBtn_Help->setObjectName("RzBitBtn_Help");
    acceptButton = new QPushButton("Accept", this);
    acceptButton->setObjectName("acceptButton");
    RzBitBtn_Exit = new QPushButton("Exit", this);
    RzBitBtn_Exit->setObjectName("RzBitBtn_Exit");
    // In a dialog, push buttons are auto-default, so Enter pressed in a spin box could click one
    // of them. Switching that off leaves Enter to the field being edited.
    for (QPushButton* b : {RzBitBtn_Help, acceptButton, RzBitBtn_Exit}) b->setAutoDefault(false);
    buttons->addWidget(RzBitBtn_Help);
    buttons->addStretch(1);
    buttons->addWidget(acceptButton);
    buttons->addWidget(RzBitBtn_Exit);
    top->addLayout(buttons);

    connect(RzBitBtn_Help, &QPushButton::clicked, this, &TfrmI2C::RzBitBtn_HelpClick);
    connect(acceptButton, &QPushButton::clicked, this, &TfrmI2C::acceptClicked);
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(RzChBox_EnablePCA9555, &QCheckBox::toggled, this, &TfrmI2C::RzChBox_EnablePCA9555Click);
    connect(RzChBox_Roofer, &QCheckBox::toggled, this, &TfrmI2C::RzChBox_RooferClick);
    connect(RzChBox_Mixer, &QCheckBox::toggled, this, &TfrmI2C::RzChBox_MixerClick);
    // The button ids are the step sizes themselves (see buildPanels), so the id arrives in
    // IncrementClick as the step.
    connect(incrementButtonGroup, &QButtonGroup::idClicked, this, &TfrmI2C::IncrementClick);
    // valueChanged comes for arrows, typing and setValue alike, but only when the value differs.
    // Typing 1200 into an empty box passes through 1, 12, 120 and 1200, which is why sends are
    // gathered in RequestDacSend.
    connect(mixerSpinBox, &QSpinBox::valueChanged, this, [this] { DacChange('M'); });
    connect(squarerSpinBox, &QSpinBox::valueChanged, this, [this] { DacChange('S'); });

    // Opening: a fresh read of the file, the controls from it, then the DAC values from
    // the controller.
    const EememIniRead read = ReadEememIni(frame_.model().regIniData().ValeFolder, frame_.model().eememImage());
    // A failed read is reported but does not stop the opening: setupFromImage fills the controls
    // from the image the model holds.
    if (!read.read())
        appMessages().warning(read.failureText() +
                                  ".\r\nThe window shows the settings as they were before; Accept "
                                  "cannot save them until the file can be read.");
    setupFromImage();
    fitDialogToScreen(this, top, 1);
    RequestDacRead();
}

TfrmI2C::~TfrmI2C() = default;

// Creates the grid with its cells, combo boxes and handlers but no task data; fillGrid brings that
// in later. The row accessors and showRow use the cells without checking for null, so this must
// run first and fill each row completely.
void TfrmI2C::buildGrid()
{
    dxDBGrid_Tasks = new QTableWidget(8, ColumnCount, this);
    dxDBGrid_Tasks->setObjectName("dxDBGrid_Tasks");
    QStringList headers = {"No", "Label", "Operation", "Group", "     A2 A1 A0"};
    // Bit columns run from 15 on the left down to 00 on the right, with the number padded to two
    // digits.
    for (int b = 15; b >= 0; --b) headers << QString("%1").arg(b, 2, 10, QChar('0'));
    headers << "Data";
    dxDBGrid_Tasks->setHorizontalHeaderLabels(headers);
    // The hidden column holds the data word as a decimal number; showRow keeps it in step with the
    // bits.
    dxDBGrid_Tasks->setColumnHidden(ColData, true);
    dxDBGrid_Tasks->verticalHeader()->hide();
    dxDBGrid_Tasks->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dxDBGrid_Tasks->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dxDBGrid_Tasks->setItemDelegate(new I2cCellDelegate(this));
    // A single click is enough to open the editor of a label or group cell.
    dxDBGrid_Tasks->setEditTriggers(QAbstractItemView::AllEditTriggers);
    dxDBGrid_Tasks->setSelectionMode(QAbstractItemView::NoSelection);
    const int widths[] = {30, 110, 255, 44, 92};
    for (int c = 0; c < 5; ++c) dxDBGrid_Tasks->setColumnWidth(c, widths[c]);
    for (int b = 0; b < 16; ++b) dxDBGrid_Tasks->setColumnWidth(ColBit(b), 24);
    dxDBGrid_Tasks->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dxDBGrid_Tasks->verticalHeader()->setDefaultSectionSize(24);

    for (int row = 0; row < 8; ++row) {
        auto* no = new QTableWidgetItem(QString::number(row + 1));
        // Leaving out the editable flag keeps the task number from being typed over, even with all
        // edit triggers on.
        no->setFlags(Qt::ItemIsEnabled);
        dxDBGrid_Tasks->setItem(row, ColNo, no);
        dxDBGrid_Tasks->setItem(row, ColLabel, new QTableWidgetItem);
        dxDBGrid_Tasks->setItem(row, ColGroup, new QTableWidgetItem);
        dxDBGrid_Tasks->item(row, ColGroup)->setTextAlignment(Qt::AlignCenter);
        // list() adds the items before the handler is connected. The jump to index 0 caused by the
        // first item is therefore not taken for a choice by the user.
        auto* op = list(PcaOperationTexts, "Operation", dxDBGrid_Tasks);
        dxDBGrid_Tasks->setCellWidget(row, ColOp, op);
        auto* addr = list(TaskAddressTexts, "Address", dxDBGrid_Tasks);
        dxDBGrid_Tasks->setCellWidget(row, ColAddr, addr);
        // A new operation can switch the group cell between "X" and a number, so the whole row is
        // redrawn. The row's GROUP is left alone and reappears when an operation that uses it is
        // chosen.
        connect(op, &QComboBox::currentIndexChanged, this, [this, row, op] {
            if (filling_) return;
            Tasks[size_t(row)].OP = op->currentText().toStdString();
            showRow(row);
        });
        // No redraw here: no other cell depends on the address.
        connect(addr, &QComboBox::currentIndexChanged, this, [this, row, addr] {
            if (!filling_) Tasks[size_t(row)].ADDR = addr->currentText().toStdString();
        });
        for (int b = 0; b < 16; ++b) {
            auto* bit = new QTableWidgetItem;
            // Enabled and checkable but not editable: a click toggles the box and opens no text
            // editor.
            bit->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            dxDBGrid_Tasks->setItem(row, ColBit(b), bit);
        }
        dxDBGrid_Tasks->setItem(row, ColData, new QTableWidgetItem);
    }
    // Connected after the loop, because placing items emits itemChanged too. Later on, filling_
    // and the column test let through only the user's clicks on bit boxes.
    connect(dxDBGrid_Tasks, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (filling_ || it->column() < ColBit15 || it->column() > ColBit(0)) return;
        // Turns the column back into a bit number: the leftmost bit column gives 15, the fourth
        // from the left gives 15 - 3 = 12.
        const int bit = 15 - (it->column() - ColBit15);
        Tasks[size_t(it->row())].setBit(bit, it->checkState() == Qt::Checked);
        showRow(it->row());
    });

    // With the scroll bars off, a cell outside the fixed size could not be reached. The width is
    // 439 + 92 + 384 = 915 pixels plus the frame on both sides; the hidden data column is left
    // out.
    int w = 2 * dxDBGrid_Tasks->frameWidth();
    for (int c = 0; c < ColData; ++c) w += dxDBGrid_Tasks->columnWidth(c);
    const int h = 2 * dxDBGrid_Tasks->frameWidth() + dxDBGrid_Tasks->horizontalHeader()->sizeHint().height() +
                  8 * dxDBGrid_Tasks->rowHeight(0);
    dxDBGrid_Tasks->setFixedSize(w, h);
}

// Builds the BPF and front end panels. The captions beside the mixer, squarer and roofer controls
// are kept as members so that the two enabling handlers can grey them together with their fields.
void TfrmI2C::buildPanels(QWidget* host)
{
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);

    auto* bpf = new QGroupBox("IC2 BPF control using PCA9555 I2C to 16 bit I/O port.", host);
    auto* bg = new QGridLayout(bpf);
    bg->addWidget(new QLabel("BPF type", bpf), 0, 0);
    RzCombo_BpfType = list(BpfTypeTexts, "RzCombo_BpfType", bpf);
    bg->addWidget(RzCombo_BpfType, 0, 1);
    bg->addWidget(new QLabel("Address", bpf), 1, 0);
    RzCombo_BpfAddress = list(PortAddressTexts, "RzCombo_BpfAddress", bpf);
    bg->addWidget(RzCombo_BpfAddress, 1, 1);
    bg->addWidget(note("PCA9555 I2C address: 0 1 0 0 A2 A1 A0", bpf, "gray"), 2, 0, 1, 2);
    bg->setRowStretch(3, 1);
    row->addWidget(bpf);

    auto* fe = new QGroupBox("Dravel I2C bus front end control", host);
    auto* fg = new QGridLayout(fe);
    RzChBox_Roofer = new QCheckBox("SSB/CW roofer switching", fe);
    RzChBox_Roofer->setObjectName("RzChBox_Roofer");
    fg->addWidget(RzChBox_Roofer, 0, 0, 1, 2);
    rooferLabel = new QLabel("PCF8574A roofer switching address", fe);
    rooferLabel->setObjectName("rooferLabel");
    fg->addWidget(rooferLabel, 1, 0);
    RzCombo_Roofer = list(PortAddressTexts, "RzCombo_Roofer", fe);
    fg->addWidget(RzCombo_Roofer, 1, 1);
    RzChBox_Mixer = new QCheckBox("H-mode mixer control", fe);
    RzChBox_Mixer->setObjectName("RzChBox_Mixer");
    fg->addWidget(RzChBox_Mixer, 2, 0, 1, 2);
    squarerAddressLabel = new QLabel("AD5321 squarer symmetry address", fe);
    squarerAddressLabel->setObjectName("squarerAddressLabel");
    fg->addWidget(squarerAddressLabel, 3, 0);
    RzCombo_SquarerAddress = list(SquarerAddressTexts, "RzCombo_SquarerAddress", fe);
    fg->addWidget(RzCombo_SquarerAddress, 3, 1);
    mixerAddressLabel = new QLabel("AD5321 Hmode-mixer bias address", fe);
    mixerAddressLabel->setObjectName("mixerAddressLabel");
    fg->addWidget(mixerAddressLabel, 4, 0);
    RzCombo_MixerAddress = list(MixerAddressTexts, "RzCombo_MixerAddress", fe);
    fg->addWidget(RzCombo_MixerAddress, 4, 1);
    squarerLabel = new QLabel("Squarer symmetry DAC", fe);
    squarerLabel->setObjectName("squarerLabel");
    fg->addWidget(squarerLabel, 5, 0);
    squarerSpinBox = new QSpinBox(fe);
    squarerSpinBox->setObjectName("squarerSpinBox");
    fg->addWidget(squarerSpinBox, 5, 1);
    mixerLabel = new QLabel("MIxer bias DAC", fe);
    mixerLabel->setObjectName("mixerLabel");
    fg->addWidget(mixerLabel, 6, 0);
    mixerSpinBox = new QSpinBox(fe);
    mixerSpinBox->setObjectName("mixerSpinBox");
    fg->addWidget(mixerSpinBox, 6, 1);
    // Must come before any setValue: a spin box starts with the range 0 to 99 and would cut a
    // value of 2048 to 99. With this range, values above 4095 are cut to 4095.
    for (QSpinBox* s : {squarerSpinBox, mixerSpinBox}) s->setRange(0, 4095);
    adjustIncrementGroup = new QGroupBox("Adjust increment", fe);
    adjustIncrementGroup->setObjectName("adjustIncrementGroup");
    incrementButtonGroup = new QButtonGroup(this);
    incrementButtonGroup->setObjectName("incrementButtonGroup");
    auto* ir = new QHBoxLayout(adjustIncrementGroup);
    for (int step : {1, 10, 50}) {
        auto* r = new QRadioButton(QString::number(step), adjustIncrementGroup);
        // The step doubles as the button's id, used by idClicked and by button(1) in
        // setupFromImage.
        incrementButtonGroup->addButton(r, step);
        ir->addWidget(r);
    }
    // Starts in row 5 and spans two rows, so the increment choice stands beside both DAC boxes.
    fg->addWidget(adjustIncrementGroup, 5, 2, 2, 1);
    fg->addWidget(note("PCF8574A I2C address: 0 1 1 1 A2 A1 A0.  AD5321 I2C address: 0 0 0 1 1 "
                       "A1 A0",
                       fe, "gray"),
                  7, 0, 1, 3);
    fg->addWidget(note("When this window initialises, the squarer and mixer DAC values are loaded "
                       "via USB from Quelta EEMEM. (If this fails then they will load from "
                       "queltaeemem.ini.)",
                       fe, "blue"),
                  8, 0, 1, 3);
    fg->addWidget(note("DAC adjustments are sent immediately to Quelta to allow real-time mixer "
                       "and squarer adjustment. You need to click Accept to save them to "
                       "queltaeemem.ini.",
                       fe, "blue"),
                  9, 0, 1, 3);
    dacStatusLabel = new QLabel(fe);
    dacStatusLabel->setObjectName("dacStatusLabel");
    dacStatusLabel->setWordWrap(true);
    dacStatusLabel->setStyleSheet("color: #b00000; font-weight: bold;");
    fg->addWidget(dacStatusLabel, 10, 0, 1, 3);
    row->addWidget(fe, 1);
}

// The cast is unchecked and relies on buildGrid having put a QComboBox into this column of each
// row. addressCombo does the same.
QComboBox* TfrmI2C::operationCombo(int row) const
{
    return static_cast<QComboBox*>(dxDBGrid_Tasks->cellWidget(row, ColOp));
}

QComboBox* TfrmI2C::addressCombo(int row) const
{
    return static_cast<QComboBox*>(dxDBGrid_Tasks->cellWidget(row, ColAddr));
}

// Brings the image into Tasks and the controls. The DAC boxes are left out, since TakeDacRead
// fills them from the controller or, failing that, from the image.
void TfrmI2C::setupFromImage()
{
    const EememIniData_type& d = frame_.model().eememImage();
    Tasks = taskRowsFromImage(d);
    fillGrid();
    // A type outside 0 to 2 leaves the list without a selection. The address lists below turn
    // small negative values into the first item, so a roofer address of -1 shows " 0 0 0  ".
    RzCombo_BpfType->setCurrentIndex(listIndexFor(d.PCA9555BpfType, 3, 0));
    RzCombo_BpfAddress->setCurrentIndex(listIndexFor(d.PCA9555BpfAddress, 8, 8));
    RzCombo_Roofer->setCurrentIndex(listIndexFor(d.RooferAddress, 8, 8));
    RzCombo_SquarerAddress->setCurrentIndex(listIndexFor(d.SquarerAddress, 4, 4));
    // Five items but a negative limit of 4: 4 selects the last, blank entry, -4 gives the first,
    // and -5 gives no selection.
    RzCombo_MixerAddress->setCurrentIndex(listIndexFor(d.MixerAddress, 5, 4));
    RzChBox_Mixer->setChecked(d.MixerEnable > 0);
    RzChBox_Roofer->setChecked(d.RooferSwitchEnable > 0);
    RzChBox_EnablePCA9555->setChecked(d.EnablePCA9555 == 1);
    // setChecked does not emit idClicked, so the step has to be set by the direct call that
    // follows.
    incrementButtonGroup->button(1)->setChecked(true);
    IncrementClick(1);
    // toggled is emitted only when a box changes. A box that was unchecked and stays so would
    // leave its controls enabled, so the three handlers are called directly.
    RzChBox_EnablePCA9555Click();
    RzChBox_RooferClick();
    RzChBox_MixerClick();
}

void TfrmI2C::fillGrid()
{
    for (int row = 0; row < 8; ++row) showRow(row);
}

// Draws one row from Tasks. Setting texts, indexes and check states emits the same signals as a
// user's edit. Without filling_ the handlers would write back into Tasks in the middle of drawing,
// and the operation and bit handlers would call showRow again from inside it.
void TfrmI2C::showRow(int row)
{
    filling_ = true;
    const I2cTaskRow& r = Tasks[size_t(row)];
    dxDBGrid_Tasks->item(row, ColNo)->setText(QString::number(r.ID));
    dxDBGrid_Tasks->item(row, ColLabel)->setText(latin1(r.LABEL));
    // findText compares the whole text, blanks included. The empty text of an unknown operation
    // matches no item and gives -1, which shows the list without a selection.
    operationCombo(row)->setCurrentIndex(operationCombo(row)->findText(QString::fromStdString(r.OP)));
    addressCombo(row)->setCurrentIndex(addressCombo(row)->findText(QString::fromStdString(r.ADDR)));
    const GroupCell g = groupCell(r);
    QTableWidgetItem* gi = dxDBGrid_Tasks->item(row, ColGroup);
    gi->setText(QString::fromStdString(g.text));
    // The empty brush takes back a silver set by an earlier drawing, for instance when the group
    // goes from 0 to 2.
    gi->setForeground(g.silver ? QBrush(Silver) : QBrush());
    for (int b = 0; b < 16; ++b)
        dxDBGrid_Tasks->item(row, ColBit(b))->setCheckState(r.bit(b) ? Qt::Checked : Qt::Unchecked);
    dxDBGrid_Tasks->item(row, ColData)->setText(QString::number(r.Data));
    filling_ = false;
}

// The one entry for a typed group: the row never receives a number outside 0 to 4, and the redraw
// shows what was stored. Typing 7 stores and shows 4.
void TfrmI2C::SetGroup(int row, int group)
{
    Tasks[size_t(row)].GROUP = clampGroup(group);
    showRow(row);
}

// Enables or greys the grid and its three bands. Tasks is not touched, so the rows come back
// unchanged, and acceptClicked stores them even while the grid is off.
void TfrmI2C::RzChBox_EnablePCA9555Click()
{
    const bool on = RzChBox_EnablePCA9555->isChecked();
    dxDBGrid_Tasks->setEnabled(on);
    // name() gives "#a6caf0". The grid line colour stands in both sheets because setStyleSheet
    // replaces the previous sheet as a whole.
    const QString sky = SkyBlue.name();
    dxDBGrid_Tasks->setStyleSheet(
        on ? QString("QTableWidget { gridline-color: %1; } QHeaderView::section { color: maroon; }")
                 .arg(sky)
           : QString("QTableWidget { gridline-color: %1; color: #c0c0c0; } "
                     "QHeaderView::section { color: #c0c0c0; } QComboBox { color: #c0c0c0; }")
                 .arg(sky));
    for (QLabel* b : {softKeysBandLabel, addressBandLabel, dataWordBandLabel})
        b->setStyleSheet(on ? "color: blue;" : "color: #c0c0c0;");
}

void TfrmI2C::RzChBox_RooferClick()
{
    const bool on = RzChBox_Roofer->isChecked();
    RzCombo_Roofer->setEnabled(on);
    rooferLabel->setEnabled(on);
}

void TfrmI2C::RzChBox_MixerClick()
{
    const bool on = RzChBox_Mixer->isChecked();
    // The list type is spelled out because the pointers are of different widget classes, from
    // which the compiler could not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{
             squarerAddressLabel, RzCombo_SquarerAddress, mixerAddressLabel,
             RzCombo_MixerAddress, squarerLabel, squarerSpinBox, mixerLabel,
             mixerSpinBox, adjustIncrementGroup})
        w->setEnabled(on);
}

// One increment serves both DAC boxes. It changes how far an arrow click moves, not the values, so
// nothing is sent.
void TfrmI2C::IncrementClick(int step)
{
    squarerSpinBox->setSingleStep(step);
    mixerSpinBox->setSingleStep(step);
}

// Marks the DAC as waiting and stamps it with a new number from the shared counter. TakeDacSend
// compares that number to tell whether an answer covers this change or an earlier one.
void TfrmI2C::DacChange(char which)
{
    LastDac = which;
    (which == 'M' ? MixerPending : SquarerPending) = true;
    (which == 'M' ? mixerChange_ : squarerChange_) = ++changes_;
    RequestDacSend();
}

namespace {
// One DAC value on its way out. It is copied into the request, so the exchange reads no widgets.
struct DacSend {
    char which;
    int value;
};
// Result of the opening read. When read is false the values are not meaningful and TakeDacRead
// turns to the image instead.
struct DacRead {
    bool read = false;
    DacValues values;
};
}  // namespace

void TfrmI2C::RequestDacSend()
{
    // Each DAC changed since the last send goes once, with its value now; the edit
    // changed last goes last. A request the link has not taken yet is replaced.
    std::vector<DacSend> sends;
    // If the mixer was changed last, the squarer goes first and the mixer second. The last entry
    // of the answer then belongs to the DAC the user is working on.
    const char first = LastDac == 'M' ? 'S' : 'M';
    for (char which : {first, LastDac}) {
        // The flags stay set until an answer arrives. A request that replaces a waiting one
        // therefore still carries the other DAC's change.
        if (!(which == 'M' ? MixerPending : SquarerPending)) continue;
        sends.push_back({which, (which == 'M' ? mixerSpinBox : squarerSpinBox)->value()});
    }
    if (sends.empty()) return;
    // The answer's function captures the counter as it stands now, not as it will be when the
    // answer arrives. That copy marks the newest change this send can contain.
    frame_.link().request<std::vector<bool>>(
        SlotDacSend, this,
        [sends](TUsb& usb) {
            // Each value is tried even if the one before it failed, so sent has one entry per item
            // in the same order.
            std::vector<bool> sent;
            for (const DacSend& d : sends) sent.push_back(sendDac(usb, d.which, d.value));
            return sent;
        },
        [this, changes = changes_](const std::vector<bool>& sent) { TakeDacSend(changes, sent); });
}

// Example: mixer change 5 goes out and squarer change 6 is made before the answer. The answer
// brings 5, so the mixer is cleared (5 <= 5) and the squarer stays waiting (6 > 5). Had the mixer
// itself moved again as change 6, it would stay waiting too.
void TfrmI2C::TakeDacSend(int changes, const std::vector<bool>& sent)
{
    // What this send carried has gone; a change made since is still to go (its own
    // request follows).
    if (MixerPending && mixerChange_ <= changes) MixerPending = false;
    if (SquarerPending && squarerChange_ <= changes) SquarerPending = false;
    // The last entry decides the status text. The list is tested first, because back() on an empty
    // vector is undefined.
    if (!closed_ && !sent.empty()) ShowDacStatus(sent.back());
}

void TfrmI2C::ShowDacStatus(bool reached)
{
    // The window edits the file without the controller; only the DACs need it, and
    // they say so rather than fail unseen.
    dacStatusLabel->setText(reached ? QString()
                                       : QStringLiteral("No controller: the DAC values shown are those of "
                                                        "QueltaEemem.ini, and changes reach Quelta only when it "
                                                        "is connected again."));
}

// Asks for the stored DAC values once at opening. The exchange fills a result of its own, and only
// the answer's function touches the window.
void TfrmI2C::RequestDacRead()
{
    frame_.link().request<DacRead>(
        SlotDacRead, this,
        [](TUsb& usb) {
            DacRead r;
            r.read = readDacs(usb, r.values);
            return r;
        },
        [this](const DacRead& r) { TakeDacRead(r.read, r.values.Mixer, r.values.Squarer); });
}

// Shows the controller's values when the read worked and the image's otherwise, with the status
// line saying which. After done has run it changes nothing.
void TfrmI2C::TakeDacRead(bool read, uint16_t mixer, uint16_t squarer)
{
    if (closed_) return;
    ShowDacStatus(read);
    if (read) {
        mixerSpinBox->setValue(mixer);
        squarerSpinBox->setValue(squarer);
    } else {
        const EememIniData_type& d = frame_.model().eememImage();
        squarerSpinBox->setValue(d.SquarerDAC);
        mixerSpinBox->setValue(d.MixerDAC);
    }
}

// Gathers the controls into locals first, then changes the image inside the function given to
// UpdateEememIni. That function sets only the fields this window edits, so the image's other
// fields keep what they hold.
void TfrmI2C::acceptClicked()
{
    // The rows come from Tasks, not from the cells, so a group hidden behind "X" is stored with
    // its number.
    const I2cTaskTable rows = Tasks;
    const int32_t bpfType = RzCombo_BpfType->currentIndex();
    const int32_t bpfAddress = RzCombo_BpfAddress->currentIndex();
    const int32_t enablePca = RzChBox_EnablePCA9555->isChecked() ? 1 : 0;
    const int32_t roofer = RzCombo_Roofer->currentIndex();
    const int32_t squarer = RzCombo_SquarerAddress->currentIndex();
    const int32_t mixer = RzCombo_MixerAddress->currentIndex();
    const int32_t mixerEnable = RzChBox_Mixer->isChecked() ? 1 : 0;
    const int32_t rooferEnable = RzChBox_Roofer->isChecked() ? 1 : 0;
    const int32_t squarerDac = squarerSpinBox->value();
    const int32_t mixerDac = mixerSpinBox->value();
    const bool written = UpdateEememIni(frame_.model().regIniData().ValeFolder, frame_.model().eememImage(),
                                        [&](EememIniData_type& d) {
                                            applyTaskRows(rows, d);
                                            d.PCA9555BpfType = bpfType;
                                            d.PCA9555BpfAddress = bpfAddress;
                                            d.EnablePCA9555 = enablePca;
                                            d.RooferAddress = roofer;
                                            d.SquarerAddress = squarer;
                                            d.MixerAddress = mixer;
                                            d.MixerEnable = mixerEnable;
                                            d.RooferSwitchEnable = rooferEnable;
                                            d.SquarerDAC = squarerDac;
                                            d.MixerDAC = mixerDac;
                                        });
    // When the file could not be written the window stays open with the user's work.
    if (written) accept();
}

void TfrmI2C::RzBitBtn_HelpClick() { frame_.ShowWebPage(HelpPage); }

// QDialog's accept and reject both come through here, so this one place covers Accept, Exit and
// the title bar's close button.
void TfrmI2C::done(int r)
{
    // The requests go with the window; a DAC change not sent yet is dropped with it, and
    // an answer still on its way changes nothing.
    closed_ = true;
    // Cancelled before the base class finishes the dialog; both requests have answer functions
    // that use this window.
    for (int s : {SlotDacSend, SlotDacRead}) frame_.link().cancel(s);
    QDialog::done(r);
}

}  // namespace tarvik
