#pragma once
// "Firmware Download": the firmware files the maker's server offers. The chosen one is downloaded
// into the folder of update files (or taken from there when it is already there) and handed to
// the Update page.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "update/OnlineChecks.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QProgressDialog;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace tv {

struct ProgramContext;

// The folder of update files: where the Update page's file dialog opens and downloads go.
QString UpdateFilesFolder(const ProgramContext& context);

class TForm7 : public QWidget {
    Q_OBJECT
public:
    TForm7();

    QGroupBox* Firmware_list;   // "Firmware List:", one radio button per file
    QPushButton* Select;
    QLabel* ListState;          // loading, or why the list is empty
    QProgressDialog* DownloadProgress = nullptr;  // while a file downloads
    // The chosen file's name; kept for the program's lifetime.
    QString SelectedFirmware;

    void Attach(ProgramContext& context, OnlineChecks& checks);
    // Holds the main window disabled, shows the window and loads the list once.
    void ShowList();
    QStringList Items() const;

    void FormActivate();
    void FormSelection();
    void SelectClick();
    void FormClose();

Q_SIGNALS:
    // The file to upload, in the folder of update files.
    void FirmwareChosen(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ClearItems();
    void Chosen(const QString& path);
    void DownloadDone(const DownloadResult& result);
    // The runner is free again, once, however the download ended.
    void EndDownloadOperation();
    // The progress window's Cancel: the user's stop of the download.
    void StopDownload();

    ProgramContext* context_ = nullptr;
    OnlineChecks* checks_ = nullptr;
    QButtonGroup* group_;
    QVBoxLayout* items_;
    QPointer<WebReply> download_;
    bool downloadHeld_ = false;  // the program's runner counts the download as its operation
    int load_ = 0;  // which load of the list an answer belongs to
    bool holdingMainWindow_ = false;
};

}  // namespace tv
