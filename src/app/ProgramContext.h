#pragma once
// What the pages and dialogs share, owned by the main window.
class QWidget;

namespace tv {

class DeviceLink;
class OperationRunner;
class SettingsFile;
class TForm2;
class TForm3;
class TForm5;

struct ProgramContext {
    QWidget* mainWindow = nullptr;
    DeviceLink* link = nullptr;
    // Every exchange with the device runs through it: one at a time, under the overlay.
    OperationRunner* runner = nullptr;
    SettingsFile* settings = nullptr;
    TForm2* portDialog = nullptr;
    TForm3* overlay = nullptr;
    TForm5* canState = nullptr;  // the CAN-state popup
    // Set while the "CAN bus input" page is connected in LOG mode; page changes are refused.
    bool LogModeActive = false;

    void start_WaitState();
    void stop_WaitState();
    // Shows the port dialog (not modal), as the operations that find the port closed do.
    void ShowPortDialog();
    // While LOG mode is active: the page guard's "Please disconnect first !", and true. The port
    // and its rate are what the device listens at, and only DISCONNECT may change them.
    bool RefusedInLogMode();
    // Writes the settings file. A failure (a full disk, a read-only folder) is told once a run,
    // and the caller's operation goes on: the settings stay in memory until the program ends.
    void WriteSettingsFile();
    bool settingsWriteFailureShown = false;
};

}  // namespace tv
