#pragma once
// "Serial port settings": choose the port and rate, connect, disconnect, search for the device.
#include <QDialog>
#include <QList>

#include "link/PortList.h"

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;

namespace tv {

struct ProgramContext;
class PortEvents;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(ProgramContext& context, PortSources sources);

    QGroupBox* GroupBox1;
    QListWidget* ListBox1;
    QGroupBox* RadioGroup1;
    QRadioButton* RadioButton[7];  // RadioButton1 … RadioButton7: 2400 … 115200
    QPushButton* Button1;          // &Refresh
    QPushButton* CONNECT;
    QPushButton* Button3;  // Close
    QCheckBox* CheckBox1;  // Handshake
    QPushButton* Button2;  // &AUTO detect

    // Shows the dialog (FormShow): it behaves modally, the main window held disabled, until hidden.
    // Refused while LOG mode is active.
    void ShowDialog();
    // The lamp's double click: with the port closed, select the last-used port (or the first),
    // then press CONNECT. Refused while LOG mode is active.
    void QuickConnect();

    void Button1Click();  // Refresh
    void CONNECTClick();
    void Button2Click();  // AUTO detect
    // Escape: Close, unless an exchange holds the dialog.
    void reject() override;

    // The rate of the checked button, 0 when none is checked.
    int CheckedRate() const;
    const QList<PortEntry>& Entries() const { return entries_; }
    // The entry selected in the list, null when none is.
    const PortEntry* SelectedEntry() const;

    // Keeps the list current whenever `events` announces a port coming or going (the system's
    // announcements from the start; a test adds its own). Never touches the open port.
    void WatchPorts(PortEvents* events);

Q_SIGNALS:
    // The port was opened or closed by this dialog.
    void PortStateChanged();
    // CONNECT disconnected: the pages' connection captions go back to their idle texts.
    void Disconnected();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void FormClose();
    void ListBox1Click();
    void RateButtonClick();
    void CheckBox1Change(bool checked);
    // Checks the button of `rate`, none when it has none.
    void ShowRate(int rate);
    // Closes the open port and opens the selected entry at the checked rate (a list click or a
    // rate change while connected).
    void SwitchPort();
    // The list shows entries_.
    void FillList();
    // Selects a row without it counting as the user's choice.
    void SelectRow(int row);
    // CONNECT reads DISCONNECT only while the port is open as the user's connection, not a
    // search's probe.
    void ShowConnectState();
    // Wide enough for the longest port name and description, within the screen.
    void FitToEntries();
    int SelectedRow() const;
    int RowOf(const QString& name) const;
    // Tells where the device was found and closes the port.
    void ReportDetectedPort();

    // The list after a port came or went: rescanned without closing the open port or opening
    // one listed before, the same port kept selected. Waits while an exchange runs.
    void PortsChanged();
    void RescanKeepingPort();
    void NoteOpenPort();
    void RememberLostPort();

    ProgramContext& context_;
    PortSources sources_;
    QList<PortEntry> entries_;
    SeenPorts systemSeen_;  // the system's ports that the last scan met
    bool holdingMainWindow_ = false;
    // An AUTO detect result is the selection CONNECT is meant to use, until it is used.
    bool keepFoundPort_ = false;
    QTimer* portsSettled_ = nullptr;
    PortEntry inUse_;     // the open port's entry
    PortEntry lostPort_;  // the port that went away while open, until a port is opened again
};

}  // namespace tv
