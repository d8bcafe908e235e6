#pragma once
// The main window: four pages, status bar, connection lamp, menus, the main window's timers, and
// the device link that every page shares.
#include <QFrame>
#include <QMainWindow>
#include <QTimer>
#include <memory>

#include "app/ProgramContext.h"
#include "app/SettingsFile.h"
#include "link/DeviceLink.h"
#include "link/OperationRunner.h"

class QAction;
class QLabel;
class QMenu;
class QTabWidget;

namespace tv {

namespace sim {
class DemoDevice;
}

class CanBusPage;
class ClockLabel;
class ElidedLabel;
class OutputPage;
class SettingsPage;
class TForm2;
class TForm3;
class TForm5;
class TForm6;
class TForm7;
class UpdatePage;

// The connection lamp: red while the port is closed, green while it is open.
class ConnectionLamp : public QFrame {
    Q_OBJECT
public:
    explicit ConnectionLamp(QWidget* parent);
    void SetColour(const QColor& colour);

Q_SIGNALS:
    void DoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class TForm1 : public QMainWindow, public OutputRoute {
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    // The secondary windows, created after the main window in the design's order.
    void AttachForms(std::unique_ptr<TForm2> form2, std::unique_ptr<TForm3> form3,
                     std::unique_ptr<TForm5> form5, std::unique_ptr<TForm6> form6,
                     std::unique_ptr<TForm7> form7);

    // The built-in demo device, served for as long as the program runs.
    void SetDemoDevice(std::unique_ptr<sim::DemoDevice> demo);
    sim::DemoDevice* Demo() const { return demo_.get(); }

    ProgramContext& Context() { return context_; }
    DeviceLink& Link() { return link_; }
    SettingsFile& Settings() { return settings_; }
    // The loose files that the first run of this folder left where they were.
    const std::vector<LeftFile>& FilesLeftAtStartUp() const { return filesLeft_; }
    TForm2* Form2() const { return form2_.get(); }
    TForm3* Form3() const { return form3_.get(); }
    TForm5* Form5() const { return form5_.get(); }
    TForm6* Form6() const { return form6_.get(); }
    TForm7* Form7() const { return form7_.get(); }

    QTabWidget* TpageControl1;
    SettingsPage* TabSheet_settings;
    CanBusPage* TabSheet_can_network;
    OutputPage* TabSheet_Output_FMS;
    UpdatePage* TabSheet_update;
    ConnectionLamp* Panel1;
    QTimer Timer1;
    QTimer Timer2;
    QTimer Timer_startup;

    // Makes a page active without the page-change rules.
    void SetActivePage(QWidget* page);

    // A request to end from outside the window (a signal): the program ends as closing the
    // window ends it, as soon as it can. A running operation is stopped first (one that must not
    // be stopped is waited for), and a box or dialog that nobody is going to answer is shut as
    // Escape shuts it.
    void EndProgram();

    // OutputRoute: the receive pump's view of the RS232 Output page.
    State OutputState() const override;
    void AppendOutput(std::string_view chunk) override;

Q_SIGNALS:
    // Timer_startup's single tick: the one-time start-up work.
    void StartupWorkDue();
    // The lamp was double-clicked (quick connect through the port dialog).
    void QuickConnectRequested();
    // Help > Check for updates.
    void CheckForUpdatesRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void BuildStatusBar();
    void BuildMenus();
    bool FormCloseQuery();
    void FormClose();
    void TpageControl1Change(int index);
    void Timer1Timer();
    void Timer2Timer();
    // Status panel 1 wide enough for the note after the port name, when there is one.
    void FitConnectionPanel(bool note);
    void Timer_startupTimer();
    void MenuItem3Click();
    void MenuItem6Click();
    void MenuItem11Click();
    void MenuItem12Click();
    void MenuItem13Click();
    void CompareWithFileClick();
    void TryToEnd();

    std::unique_ptr<sim::DemoDevice> demo_;  // outlives the port that talks to it
    ProgramContext context_;
    DeviceLink link_;
    OperationRunner runner_{&link_, nullptr};
    SettingsFile settings_;
    std::vector<LeftFile> filesLeft_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TForm5> form5_;
    std::unique_ptr<TForm6> form6_;
    std::unique_ptr<TForm7> form7_;
    ElidedLabel* statusPanel1_ = nullptr;
    QLabel* statusPanel2_ = nullptr;
    ClockLabel* statusPanel3_ = nullptr;
    QAction* alwaysOnTop_ = nullptr;
    bool programmaticPageChange_ = false;
    bool ending_ = false;
    QTimer endTimer_;  // EndProgram's retries until what runs has ended
};

}  // namespace tv
