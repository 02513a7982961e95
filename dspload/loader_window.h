#pragma once
// TfrmLoading, the loader window, and the five confirmation dialogs in front of it.
//
// A USB load asks first (its confirmation dialog, on the user-interface thread), then
// opens the loader window, which asks the link for the loader's slot with what it read
// from the files: the transfer runs on the link's thread, its labels come to the
// window as it goes, and Exit stays disabled until it has ended (a code load is never
// cut short: the controller would keep half a program; the program closing lets it
// finish). The direct load to the DSP's COM port still runs in the window (not the
// controller's link).
#include <QDialog>
#include <memory>
#include <string>

#include "dspload/loader.h"

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace tarvik {

class TParams;
class TUsb;
class UsbLink;
class ValeComPort;

// The result a loader window closes with when its files are missing.
constexpr int LoaderAbortResult = 3;

class TfrmLoading : public QDialog {
    Q_OBJECT
public:
    TfrmLoading(TParams& params, TUsb* usb, ValeComPort* port, QWidget* parent = nullptr);
    // Mode, flags and files, before the window is shown.
    void SetUp(const LoaderSetup& setup);
    // A USB load runs on the link, as the exchange of this slot.
    void UseLink(UsbLink& link, int slot);
    DspLoader& loader() { return loader_; }

public slots:
    void Timer_LoadingStartTimer();

    // Escape and the close box: refused while Exit is disabled, so the window stays
    // up with its result texts until the transfer has ended.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Controls (tests find them by these object names).
    QLabel* RzLabel_bytes1;
    QLabel* RzLabel_checksum;
    QLabel* RzLabel_Checksum_PC;
    QLabel* RzLabel_Checksum_AVR;
    QLabel* RzLabel_bytes2;
    QLabel* RzLabel_bytes3;
    QLabel* RzLabel_bytes4;
    QPushButton* RzBitBtn_Exit;
    QTimer* Timer_LoadingStart;

    QLabel* labelOf(LoaderLabel l) const;
    void startOnLink();
    void ended(DspLoader::Result r);
    DspLoader loader_;
    bool started_ = false;
    UsbLink* link_ = nullptr;
    int slot_ = -1;
};

// A confirmation dialog: fixed texts, "&Proceed" (OK) and "&Cancel".
class LoaderConfirmDialog : public QDialog {
    Q_OBJECT
public:
    LoaderConfirmDialog(const QString& objectName, const QString& caption,
                         const QStringList& texts, QWidget* parent);

protected:
    // Controls (tests find them by these object names).
    QPushButton* proceedButton;
    QPushButton* cancelButton;
    QVBoxLayout* texts_;
};

class TfrmLoadCodeParams : public LoaderConfirmDialog {
    Q_OBJECT
public:
    explicit TfrmLoadCodeParams(QWidget* parent = nullptr);
};
class TfrmLoadCode : public LoaderConfirmDialog {
    Q_OBJECT
public:
    explicit TfrmLoadCode(QWidget* parent = nullptr);
};
class TfrmLoadParams : public LoaderConfirmDialog {
    Q_OBJECT
public:
    explicit TfrmLoadParams(QWidget* parent = nullptr);
};
class TfrmDirectDSP : public LoaderConfirmDialog {
    Q_OBJECT
public:
    explicit TfrmDirectDSP(QWidget* parent = nullptr);
};
class TfrmDownloadParams : public LoaderConfirmDialog {
    Q_OBJECT
public:
    TfrmDownloadParams(TParams& params, QWidget* parent = nullptr);
public slots:
    void RzBitBtn_BackupClick();

private:
    // Controls (tests find them by these object names).
    QLabel* RzLabel_ParamFile;
    QPushButton* RzBitBtn_Backup;
    // What the last Backup did.
    QLabel* backupLabel;
    TParams& params_;
};

// The Backup button's work. Writes the .BAK files only from a table read whole from
// the parameter files: a table left empty or half-filled by a failed read would
// replace a good backup.
bool backupParams(TParams& params);

}  // namespace tarvik
