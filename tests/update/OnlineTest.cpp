// The online checks and the firmware download as the user meets them, against a web server on
// 127.0.0.1 that the program trusts only through its start-up options.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "app/Platform.h"
#include "config/SettingsPage.h"
#include "faults/FullDisk.h"
#include "link/OperationRunner.h"
#include "link/TForm3.h"
#include "support/ProgramTest.h"
#include "support/ScriptedDevice.h"
#include "support/ScriptedFiles.h"
#include "support/TestWebServer.h"
#include "update/OnlineActions.h"
#include "update/TForm7.h"
#include "update/UpdatePage.h"

namespace tv::test {
namespace {

// Paths under the server's base address. A test routes them on `server` and later looks for them
// in server.Paths(), so one spelling serves both sides.
const QByteArray AppPath = "/Tarnivolator/Tarnivolator_version.txt";
const QByteArray FirmwarePath = "/Tarnivolator/interface_version.txt";
const QByteArray ListPath = "/Tarnivolator/firmware/firmware_list.txt";
// Only the fixed start of the message. What follows "Exception: " depends on the failure, so most
// tests compare with startsWith and one compares the whole text.
const QString ConnectionMessage = "Please check your internet connection.\r\n\r\nException: ";

// Routes go onto `server` first, then StartOnline() runs the program against it, then the test
// waits. Client and server share one thread, so a wait has to keep the event loop running: a
// blocking call would keep the server from ever answering.
class OnlineTest : public ProgramTest {
protected:
    // Call it once in a test, after the routes that the start-up check needs. It returns void
    // because ASSERT_NE can only stand in a function without a result.
    void StartOnline(int textTimeoutMs = 10000, const QString& baseUrl = {})
    {
        StartupOptions options = DefaultStartupOptions();
        options.systemPorts = false;
        // An empty `baseUrl` means the fixture's own server. A test passes another address to put
        // a different server in its place.
        options.serverBaseUrl = baseUrl.isEmpty() ? server.BaseUrl() : baseUrl;
        // The tests never fetch this address; they only compare what is built from it.
        options.supportPortalUrl = "https://127.0.0.1:9/help";
        options.supportEmail = "help@example.test";
        // The server's certificate comes from the test authority, which no system trusts by
        // itself. Without this line every https request here would end in a failed handshake.
        options.web.extraAuthorities = TestAuthority();
        options.web.textTimeoutMs = textTimeoutMs;
        // Settings are reached through form1, so DIR_UPD can be set only after this call.
        Start(options);
        // The folder of update files in the test's own folder, not beside the test program.
        form1->Settings().values.DIR_UPD = (FolderPath() + "/UPD").toStdString();
        actions = form1->findChild<OnlineActions*>();
        ASSERT_NE(actions, nullptr);
    }
    // Waits for the start-up check to end.
    void WaitForStartupCheck() { WaitFor(&OnlineActions::ApplicationChecked); }
    // Runs `action`, then waits for `signal` of the online actions.
    void WaitFor(void (OnlineActions::*signal)(), const std::function<void()>& action = {})
    {
        // The lambda below holds a reference to this local, so the connection must not outlive the
        // function.
        bool done = false;
        // Connected before `action` runs, so a signal emitted inside the action is counted too. A
        // signal emitted before this line is missed, and the wait would then run to its limit.
        const QMetaObject::Connection connection =
            QObject::connect(actions, signal, [&done] { done = true; });
        // The start-up check needs no action, as Start() has set it going; an empty std::function
        // tests as false.
        if (action)
            action();
        // EXPECT rather than ASSERT: after a wait that ran out, the function must still reach the
        // disconnect below.
        EXPECT_TRUE(WaitUntil([&] { return done; }));
        // Without this, a later emission would write to `done` after it has gone out of scope.
        QObject::disconnect(connection);
    }
    TForm7* Form7() { return form1->Form7(); }
    // Needs "/" and ListPath served. It waits for at least one item, so a list with no usable name
    // cannot be opened with it; such a test has to wait for ListState instead.
    void OpenList()
    {
        // BitBtn3 sits on the update page, which has to be the current page for the button to be
        // on screen.
        form1->SetActivePage(form1->TabSheet_update);
        QTest::mouseClick(form1->TabSheet_update->BitBtn3, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return Form7()->isVisible() && !Form7()->Items().isEmpty(); }));
    }
    // Hidden files are included so that a part file left under a hidden name is found as well. A
    // missing folder gives an empty list, so "no files" also holds when UPD was never made. It
    // looks in the test's default folder, not in whatever DIR_UPD was changed to.
    QStringList UpdFiles() const
    {
        return QDir(FolderPath() + "/UPD").entryList(QDir::Files | QDir::Hidden);
    }

    // Built before the test body runs, so its port is known when StartOnline() puts the address
    // into the options.
    TestWebServer server;
    // Records the addresses handed to the browser (`urls`) and the file dialogs asked for
    // (`requests`), so tests can check them without opening either.
    ScriptedFiles files;
    // Null until StartOnline() has found it in the main window.
    OnlineActions* actions = nullptr;
};

// One answer of the server to the start-up check, and whether the user is asked about it.
struct AppCase {
    // Becomes part of the test's name, so it must be unique in its suite and made of letters,
    // digits and underscores.
    const char* name;
    QByteArray published;
    int status;
    bool asks;
};

// Uses WithParamInterface because OnlineTest already brings in ::testing::Test; TestWithParam
// would add a second copy of that base.
class ApplicationCheckTest : public OnlineTest, public ::testing::WithParamInterface<AppCase> {};

TEST_P(ApplicationCheckTest, OnlyANewerPublishedVersionAsks)
{
    // Published before the start, because the check runs on its own once the program is up.
    server.Text(AppPath, GetParam().published, GetParam().status);
    StartOnline();
    WaitForStartupCheck();
    // The whole list is compared: one request, with no second try and no fetch of the installer by
    // the program itself.
    EXPECT_EQ(server.Paths(), QList<QByteArray>{AppPath});
    // At start-up, a failure is as quiet as "nothing new": the 404 and the garbled page must show
    // no box either.
    if (!GetParam().asks) {
        EXPECT_TRUE(messages.shown.empty());
        return;
    }
    // ASSERT, because the lines below read element 0.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].source, MsgSource::Dialog);
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Information);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);
    // The text is fixed, so each case with `asks` set has to publish V1.28. The line end that the
    // server sent after the version must not show up in the question.
    EXPECT_EQ(messages.shown[0].text,
              "New version available : V1.28\r\nDo you want to download the latest version ?");
    // Yes, the scripted default: the browser gets the address of this system's installer.
    ASSERT_EQ(files.urls.size(), 1u);
    // The Windows name keeps the "V" and the Debian name drops it: V1.28 gives "setup_V1.28.exe"
    // but "1.28_amd64.deb".
    EXPECT_EQ(files.urls[0].toString(),
              server.BaseUrl() + (ThisSystem == System::Windows
                                      ? "/Tarnivolator/Tarnivolator_setup_V1.28.exe"
                                      : "/Tarnivolator/tarnivolator_1.28_amd64.deb"));
}

// The cases are measured against the program's own V1.27. "oversize" would be V1.28 once its 70000
// blanks were trimmed, so only the length of the answer can be what rules it out. "errorPage"
// shows that a body sent with status 404 is not read as a version.
INSTANTIATE_TEST_SUITE_P(
    Published, ApplicationCheckTest,
    ::testing::Values(AppCase{"newer", "V1.28\r\n", 200, true},
                      AppCase{"same", "V1.27\r\n", 200, false},
                      AppCase{"older", "V1.26", 200, false},
                      AppCase{"errorPage", "<html>V1.28</html>", 404, false},
                      AppCase{"garbled", "<html>V1.28</html>", 200, false},
                      // a version that cannot be compared is not offered without being asked
                      AppCase{"otherForm", "v1.28", 200, false},
                      AppCase{"oversize", "V1.28" + QByteArray(70000, ' '), 200, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A check that blocked the thread would fail here at once: the test's own server could not even
// record the request.
TEST_F(OnlineTest, NoAnswerFromASlowServerAndTheWindowStaysResponsive)
{
    WebRoute stall;
    stall.mode = WebRoute::Mode::Stall;
    server.Route(AppPath, stall);
    // Cut from 10000 ms to 400 so that the request gives up within the test, yet late enough for
    // the steps below to run while it is still pending.
    StartOnline(400);
    // From here on the request has reached the server and stays unanswered.
    ASSERT_TRUE(WaitUntil([&] { return server.requests.size() == 1; }));
    // While the request is pending, the window takes input and timers run.
    bool timerRan = false;
    // A zero timer fires only when control returns to the event loop, which makes it a direct
    // probe for a blocked thread.
    QTimer::singleShot(0, [&] { timerRan = true; });
    ASSERT_TRUE(WaitUntil([&] { return timerRan; }));
    EXPECT_TRUE(form1->isEnabled());
    // Index 3 is the fourth tab. The click goes to the centre of that tab, in the tab bar's own
    // coordinates.
    QTest::mouseClick(form1->TpageControl1->tabBar(), Qt::LeftButton, {},
                      form1->TpageControl1->tabBar()->tabRect(3).center());
    EXPECT_EQ(form1->TpageControl1->currentWidget(), form1->TabSheet_update);
    // ApplicationChecked must also come when the request times out. This wait has to start before
    // the time-out, or it would miss the signal.
    WaitForStartupCheck();
    EXPECT_TRUE(messages.shown.empty());
}

// One answer to the check that the user asks for in the menu, with the box that it must bring.
struct HelpCase {
    const char* name;
    QByteArray published;
    int status;
    MsgKind kind;
    const char* text;  // the start of the box's text
};

// Unlike the start-up check, the menu's check has to answer in every case, since the user is
// waiting for a result.
class CheckForUpdatesTest : public OnlineTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(CheckForUpdatesTest, SaysWhatItFound)
{
    StartOnline();
    WaitForStartupCheck();  // nothing served yet: the start-up check says nothing
    EXPECT_TRUE(messages.shown.empty());
    // The route is set only after the quiet start-up check, so a box below can come only from the
    // second check, which must fetch the text again.
    server.Text(AppPath, GetParam().published, GetParam().status);
    // The action is found by its object name; renaming it in the program would make findChild
    // return null here.
    WaitFor(&OnlineActions::ApplicationChecked,
            [&] { form1->findChild<QAction*>("MenuCheckForUpdates")->trigger(); });
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, GetParam().kind);
    // Only the start is compared, as the "notFound" and "newer" texts go on after the part given
    // in the case.
    EXPECT_TRUE(messages.shown[0].text.startsWith(QString::fromLatin1(GetParam().text)))
        << messages.shown[0].text.toStdString();
}

// A 404 and a garbled page, both silent at start-up, are warnings here. "lowerCaseV" arrives with
// a line end, but the message must quote the trimmed "v1.28".
INSTANTIATE_TEST_SUITE_P(
    Answers, CheckForUpdatesTest,
    ::testing::Values(
        HelpCase{"upToDate", "V1.27", 200, MsgKind::Information, "Tarnivolator V1.27 is up to date."},
        HelpCase{"newer", "V1.30", 200, MsgKind::Information, "New version available : V1.30\r\n"},
        HelpCase{"notFound", "", 404, MsgKind::Warning,
                 "The latest version could not be fetched.\r\n\r\nThe server answered with "
                 "status 404"},
        // another form of version, or none: said so, with both texts, never "up to date"
        HelpCase{"lowerCaseV", "v1.28\r\n", 200, MsgKind::Warning,
                 "The version published on the server, \"v1.28\", cannot be compared with "
                 "Tarnivolator V1.27, so whether it is newer is not known."},
        HelpCase{"withoutV", "1.28", 200, MsgKind::Warning,
                 "The version published on the server, \"1.28\", cannot be compared with "
                 "Tarnivolator V1.27, so whether it is newer is not known."},
        HelpCase{"garbled", "<html>V1.28</html>", 200, MsgKind::Warning,
                 "The version published on the server, \"<html>V1.28</html>\", cannot be "
                 "compared with Tarnivolator V1.27, so whether it is newer is not known."}),
    [](const auto& info) { return std::string(info.param.name); });

// A version line as the device sends it, set against the text that the server publishes.
struct FirmwareCase {
    const char* name;
    // The version is the part from the "v" after "_" up to "-sha": "ver,FMS_v3.4.44-sha1" gives
    // v3.4.44.
    const char* versionLine;
    QByteArray published;
    const char* message;  // empty: none
};

class FirmwareCheckTest : public OnlineTest, public ::testing::WithParamInterface<FirmwareCase> {};

TEST_P(FirmwareCheckTest, ANewerFirmwareIsNamedWithTheSupportAddress)
{
    StartOnline();
    WaitForStartupCheck();
    server.Text(FirmwarePath, GetParam().published);
    // The signal is emitted by hand in place of a device that was read. FirmwareChecked has to
    // follow in each case, even when the line names no version and nothing is fetched; otherwise
    // the wait would fail.
    WaitFor(&OnlineActions::FirmwareChecked, [&] {
        Q_EMIT form1->TabSheet_settings->ConfigurationRead(GetParam().versionLine);
    });
    // All the lines in the cases hold "_v", so "-sha" alone decides whether there is a version to
    // compare. Without one, the server must not be asked.
    const bool lineNamesAVersion = QString(GetParam().versionLine).contains("-sha");
    EXPECT_EQ(server.Paths().contains(FirmwarePath), lineNamesAVersion);
    if (QString(GetParam().message).isEmpty()) {
        EXPECT_TRUE(messages.shown.empty());
        return;
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].source, MsgSource::Plain);
    EXPECT_EQ(messages.shown[0].text, GetParam().message);
}

// Parts compare as numbers: v3.4.100 is newer than v3.4.44 although "1" sorts before "4", and
// v3.4.9 is older although "9" sorts after it. "otherForm" has a capital V where the device has a
// small one, so the two do not compare.
INSTANTIATE_TEST_SUITE_P(
    Versions, FirmwareCheckTest,
    ::testing::Values(
        FirmwareCase{"newer", "ver,FMS_v3.4.44-sha1", "v3.4.45\r\n",
                     "New firmware version available : v3.4.45\r\nPlease contact us at e-mail : "
                     "help@example.test"},
        FirmwareCase{"newerByNumber", "ver,FMS_v3.4.44-sha1", "v3.4.100",
                     "New firmware version available : v3.4.100\r\nPlease contact us at e-mail : "
                     "help@example.test"},
        FirmwareCase{"same", "ver,FMS_v3.4.44-sha1", "v3.4.44\r\n", ""},
        FirmwareCase{"older", "ver,FMS_v3.4.44-sha1", "v3.4.9", ""},
        FirmwareCase{"garbled", "ver,FMS_v3.4.44-sha1", "<html>v9</html>", ""},
        FirmwareCase{"otherForm", "ver,FMS_v3.4.44-sha1", "V3.4.45", ""},
        FirmwareCase{"lineWithoutSha", "ver,FMS_v3.4.44", "v3.4.45", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading the configuration starts the firmware check, and a server that never answers must not
// hold up the user.
TEST_F(OnlineTest, GetConfigDoesNotWaitForTheServer)
{
    WebRoute stall;
    stall.mode = WebRoute::Mode::Stall;
    server.Route(FirmwarePath, stall);
    PtyPeer peer;
    StartOnline();
    WaitForStartupCheck();
    OpenPort(QString::fromStdString(peer.Path()));
    // Sent before the click, so the device's whole answer is ready for the exchange that the click
    // starts.
    peer.Send("ver,ORVEX FMS HW2.1 SW1.4_v3.4.44-sha7c1d2e0\r\nsbaud,19200,1\r\n"
              "cbaud,1000000,0\r\nsint,5,0,1,0,0,0,0,0,0,2\r\nsoff,1,2,3,4,5,6,7,8,9,10\r\n"
              "mask,0000FF01\r\ncalib,1.030000,0.980000\r\nspt,[;]\r\npfx,[NULL]\r\n"
              "sfx,[CR][LF]\r\n",
              1000);
    // The exchange with the port runs inside this click, which is why the results below are
    // checked without a wait.
    QTest::mouseClick(form1->TabSheet_settings->Button1, Qt::LeftButton);
    // The exchange ended before the server answered: the overlay is gone, the window free.
    EXPECT_EQ(form1->TabSheet_settings->LabeledEdit7->text(),
              "ver,ORVEX FMS HW2.1 SW1.4_v3.4.44-sha7c1d2e0");
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    // This one needs a wait: the request leaves only when the event loop runs. It also proves that
    // the check did start and that the server is the one holding it.
    ASSERT_TRUE(WaitUntil([&] { return server.Paths().contains(FirmwarePath); }));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(OnlineTest, DownloadFirmwareListsSafeNamesAndSelectDownloadsTheVisibleChoice)
{
    server.Text("/", "<html>welcome</html>");
    // Split at the commas and trimmed, this leaves a.upd, b.upd and c.upd. "../evil.upd" and
    // "/etc/passwd" are refused because they name a place outside the folder, and the empty entry
    // is dropped.
    server.Text(ListPath, " a.upd, b.upd\r\n,../evil.upd,,/etc/passwd,c.upd\r\n");
    const QByteArray image(70000, 'U');
    server.Text("/Tarnivolator/firmware/c.upd", image);
    StartOnline();
    OpenList();
    EXPECT_EQ(Form7()->Items(), (QStringList{"a.upd", "b.upd", "c.upd"}));
    EXPECT_FALSE(form1->isEnabled());  // the window holds the main window while shown
    QList<QAbstractButton*> items = Form7()->findChildren<QAbstractButton*>("Firmware_list_item");
    ASSERT_EQ(items.size(), 3);
    // The last item is chosen when the window opens, so Select without any other click takes
    // c.upd. Other tests here rely on this as well.
    EXPECT_TRUE(items.back()->isChecked());
    QTest::mouseClick(Form7()->Select, Qt::LeftButton);
    // The window closes by itself only after a download that succeeded; after a failure it stays
    // open.
    ASSERT_TRUE(WaitUntil([&] { return !Form7()->isVisible(); }));
    EXPECT_EQ(form1->TabSheet_update->LabeledEdit4->text(),
              QDir::currentPath() + "/UPD/c.upd");
    QFile file(FolderPath() + "/UPD/c.upd");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole body is compared, so a file that is cut short or has bytes twice fails.
    EXPECT_EQ(file.readAll(), image);
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_TRUE(messages.shown.empty());
}

// The file's content plays no part: "kept" is taken as it is, under the name alone.
TEST_F(OnlineTest, AFileAlreadyInUpdIsUsedWithoutDownloading)
{
    server.Text("/", "ok");
    // b.upd is last and therefore the one chosen, and it has no route on the server, so a download
    // of it could not succeed.
    server.Text(ListPath, "a.upd,b.upd");
    StartOnline();
    QDir().mkpath(FolderPath() + "/UPD");
    QFile existing(FolderPath() + "/UPD/b.upd");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();
    OpenList();
    QTest::mouseClick(Form7()->Select, Qt::LeftButton);
    // No wait here: with nothing to fetch, the window must close within the click itself.
    EXPECT_FALSE(Form7()->isVisible());
    EXPECT_EQ(form1->TabSheet_update->LabeledEdit4->text(), QDir::currentPath() + "/UPD/b.upd");
    EXPECT_FALSE(server.Paths().contains("/Tarnivolator/firmware/b.upd"));
    // The path without a download must not leave the runner marked as busy, or later operations
    // would be refused.
    EXPECT_FALSE(form1->Context().runner->Running());
}

// A folder where the file would go is neither used as firmware nor blamed on the connection.
TEST_F(OnlineTest, AFolderInTheFilesPlaceIsRefusedPlainly)
{
    server.Text("/", "ok");
    server.Text(ListPath, "a.upd,b.upd");
    StartOnline();
    // Takes the name of the last item, the one that Select will use. An exists() test alone would
    // take this folder for a file that is already there.
    ASSERT_TRUE(QDir().mkpath(FolderPath() + "/UPD/b.upd"));
    OpenList();
    const QString before = form1->TabSheet_update->LabeledEdit4->text();
    QTest::mouseClick(Form7()->Select, Qt::LeftButton);
    // Comparing the whole list also proves that there was just one message.
    EXPECT_EQ(messages.Texts(),
              QStringList{QDir::toNativeSeparators(QDir::currentPath() + "/UPD/b.upd") +
                          " is in the way: it is not a file."});
    // The window stays open so that another item can be chosen, and the field keeps the path it
    // had.
    EXPECT_TRUE(Form7()->isVisible());
    EXPECT_EQ(form1->TabSheet_update->LabeledEdit4->text(), before);
    EXPECT_FALSE(server.Paths().contains("/Tarnivolator/firmware/b.upd"));
    EXPECT_FALSE(form1->Context().runner->Running());
}

// The file goes where the Update page's file dialog opens, whatever folder the program was
// started from, and only there.
TEST_F(OnlineTest, TheDownloadGoesToTheFolderOfUpdateFiles)
{
    server.Text("/", "ok");
    server.Text(ListPath, "fw.upd");
    server.Text("/Tarnivolator/firmware/fw.upd", "FIRMWARE");
    StartOnline();
    // Neither this folder nor its parent exists yet, so the download has to make both. The blank
    // in the name and the slash at the end are on purpose: the path below must not get a second
    // slash.
    const QString folder = FolderPath() + "/data/update files/";
    // Replaces the folder that StartOnline() has set, so it must come after that call.
    form1->Settings().values.DIR_UPD = folder.toStdString();
    OpenList();
    QTest::mouseClick(Form7()->Select, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !Form7()->isVisible(); }));
    EXPECT_EQ(form1->TabSheet_update->LabeledEdit4->text(), folder + "fw.upd");
    // Hidden files count too, so neither a probe nor a part file may be left beside the download.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"fw.upd"});
    QFile file(folder + "fw.upd");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "FIRMWARE");
    // The folder set at first must not be made on the side.
    EXPECT_FALSE(QFileInfo::exists(FolderPath() + "/UPD"));
    EXPECT_TRUE(messages.shown.empty());

    // The page's file dialog opens in that folder.
    QTest::mouseClick(form1->TabSheet_update->BitBtn1, Qt::LeftButton);
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].directory, folder);
}

// A folder that cannot take the file is named in a message of its own; the connection is not
// blamed and nothing is fetched.
TEST_F(OnlineTest, AFolderThatCannotTakeTheFileIsNamed)
{
    server.Text("/", "ok");
    server.Text(ListPath, "fw.upd");
    server.Text("/Tarnivolator/firmware/fw.upd", "FIRMWARE");
    StartOnline();
    // A plain file in the place of a parent folder, which makes it impossible to create
    // "blocker/UPD" for any user.
    QFile blocker(FolderPath() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A file where the folder would be made, and a folder that takes no file even from root.
    for (const QString& folder : {FolderPath() + "/blocker/UPD", QStringLiteral("/proc/self")}) {
        // Cleared in each round, so that the count of one below belongs to this folder alone.
        messages.shown.clear();
        form1->Settings().values.DIR_UPD = folder.toStdString();
        OpenList();
        const QString before = form1->TabSheet_update->LabeledEdit4->text();
        QTest::mouseClick(Form7()->Select, Qt::LeftButton);
        // Checked right after the click: the folder is tried before anything is fetched, so the
        // message needs no answer from the server.
        ASSERT_EQ(messages.shown.size(), 1u) << folder.toStdString();
        EXPECT_EQ(messages.shown[0].source, MsgSource::Plain);
        // The text after the colon is the reason, which differs between the two folders, so it is
        // left out.
        EXPECT_TRUE(messages.shown[0].text.startsWith(
            "The firmware file cannot be saved in the folder " + QDir::toNativeSeparators(folder) +
            ": "))
            << messages.shown[0].text.toStdString();
        EXPECT_FALSE(messages.shown[0].text.contains("internet"));
        EXPECT_TRUE(Form7()->isVisible());
        EXPECT_EQ(form1->TabSheet_update->LabeledEdit4->text(), before);
        // OpenList() waits for a visible window with items. Left open, this window would satisfy
        // that at once in the next round.
        Form7()->FormClose();
    }
    // Looks at both rounds together: neither may have asked for the file.
    EXPECT_FALSE(server.Paths().contains("/Tarnivolator/firmware/fw.upd"));
    EXPECT_FALSE(QFileInfo::exists(FolderPath() + "/UPD"));
}

// A folder that takes the probe but not the file's bytes (here a disk that fills up): the file
// and what failed are named, and the connection is not blamed.
TEST_F(OnlineTest, AFileThatCannotBeWrittenIsNamed)
{
    server.Text("/", "ok");
    server.Text(ListPath, "fw.upd");
    server.Text("/Tarnivolator/firmware/fw.upd", QByteArray(70000, 'U'));
    StartOnline();
    OpenList();
    const QString before = form1->TabSheet_update->LabeledEdit4->text();
    {
        // Lives only in this block, so the shortage is over before the checks below run. The
        // message has to arrive inside it, hence the wait in the same block.
        const FullDisk full(1000);
        QTest::mouseClick(Form7()->Select, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }));
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].source, MsgSource::Plain);
    const QString text = messages.shown[0].text;
    // Compared in two parts because the number between them, the bytes that were taken, depends on
    // how the data was split into writes.
    EXPECT_TRUE(text.startsWith("The file " +
                                QDir::toNativeSeparators(FolderPath() + "/UPD/fw.upd") +
                                " could not be written: only "))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(" bytes were taken; the disk may be full")) << text.toStdString();
    EXPECT_FALSE(text.contains("internet"));
    // The difference from a folder that refuses the probe: here the transfer did begin and failed
    // at the writing.
    EXPECT_TRUE(server.Paths().contains("/Tarnivolator/firmware/fw.upd"));
    // The bytes that did reach the disk must be removed again.
    EXPECT_EQ(UpdFiles(), QStringList());
    EXPECT_TRUE(Form7()->isVisible());
    EXPECT_EQ(Form7()->Items(), QStringList{"fw.upd"});
    EXPECT_EQ(form1->TabSheet_update->LabeledEdit4->text(), before);
    EXPECT_FALSE(form1->Context().runner->Running());
}

// Names that the window refuses are not "no firmware": the user learns the list held names, none
// of them usable.
TEST_F(OnlineTest, AListWhoseEveryNameIsRefusedSaysSo)
{
    server.Text("/", "ok");
    // Four entries, but three refused names: the empty one between the commas is no name and does
    // not count.
    server.Text(ListPath, "../evil.upd,,/etc/passwd,C:\\fw.upd\r\n");
    StartOnline();
    form1->SetActivePage(form1->TabSheet_update);
    QTest::mouseClick(form1->TabSheet_update->BitBtn3, Qt::LeftButton);
    const QString loading = "Loading the firmware list ...";
    // OpenList() would never finish, as no item appears. The wait has to pass over the empty text
    // and the loading text to reach the final one.
    ASSERT_TRUE(WaitUntil([&] {
        return Form7()->isVisible() && !Form7()->ListState->text().isEmpty() &&
               Form7()->ListState->text() != loading;
    }));
    EXPECT_EQ(Form7()->ListState->text(),
              "The firmware list holds no usable file name: 3 names were refused.");
    EXPECT_TRUE(Form7()->Items().isEmpty());
    EXPECT_FALSE(Form7()->Select->isEnabled());

    // A list with no name at all is still nothing published.
    Form7()->FormClose();
    // Both entries are blank once trimmed, so no name was refused and the other text is due.
    server.Text(ListPath, " ,\r\n");
    QTest::mouseClick(form1->TabSheet_update->BitBtn3, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] {
        return Form7()->isVisible() && !Form7()->ListState->text().isEmpty() &&
               Form7()->ListState->text() != loading;
    }));
    EXPECT_EQ(Form7()->ListState->text(), "No firmware is published.");
    // Both results are shown in the window's own label and not in a message box.
    EXPECT_TRUE(messages.shown.empty());
}

// One way for the server to spoil a download, with the words that the message must then hold.
struct DownloadFailure {
    const char* name;
    WebRoute route;
    // An empty string is found in any text, so such a case checks only the start of the message.
    const char* errorPart;
};

class DownloadFailureTest : public OnlineTest,
                            public ::testing::WithParamInterface<DownloadFailure> {};

// Each failure must leave the program as it was before the click: no file, the list still open,
// the field unchanged, so the user can try again.
TEST_P(DownloadFailureTest, LeavesNoFileAndKeepsTheList)
{
    server.Text("/", "ok");
    server.Text(ListPath, "fw.upd");
    server.Route("/Tarnivolator/firmware/fw.upd", GetParam().route);
    StartOnline();
    OpenList();
    const QString before = form1->TabSheet_update->LabeledEdit4->text();
    QTest::mouseClick(Form7()->Select, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }));
    EXPECT_TRUE(messages.shown[0].text.startsWith(ConnectionMessage));
    EXPECT_TRUE(messages.shown[0].text.contains(QString::fromLatin1(GetParam().errorPart)))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(UpdFiles(), QStringList());
    EXPECT_TRUE(Form7()->isVisible());
    EXPECT_EQ(Form7()->Items(), QStringList{"fw.upd"});
    EXPECT_EQ(form1->TabSheet_update->LabeledEdit4->text(), before);
}

// With `announced` at -1 the Content-Length is the body's real size. A larger number makes the
// client expect bytes that never come.
WebRoute Answer(int status, QByteArray body, qint64 announced = -1)
{
    WebRoute route;
    route.status = status;
    route.body = std::move(body);
    route.announced = announced;
    return route;
}

// "truncated" sends 5000 bytes but announces 9000. Without a check of the length, the short file
// would pass for a whole one.
INSTANTIATE_TEST_SUITE_P(
    Failures, DownloadFailureTest,
    ::testing::Values(DownloadFailure{"notFound", Answer(404, "<html>no</html>"), "status 404"},
                      DownloadFailure{"truncated", Answer(200, QByteArray(5000, 'U'), 9000),
                                      ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineTest, ARedirectToPlainHttpIsRefused)
{
    // A second server without TLS, the target of the redirect. It does serve the file, so
    // following the redirect would succeed and show up in its requests.
    TestWebServer plain(false);
    plain.Text("/fw.upd", "evil");
    server.Text("/", "ok");
    server.Text(ListPath, "fw.upd");
    WebRoute moved = Answer(302, "");
    moved.headers = {{"Location", (plain.BaseUrl() + "/fw.upd").toUtf8()}};
    server.Route("/Tarnivolator/firmware/fw.upd", moved);
    StartOnline();
    OpenList();
    QTest::mouseClick(Form7()->Select, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }));
    EXPECT_TRUE(messages.shown[0].text.startsWith(ConnectionMessage));
    // The refusal must come before the new address is asked, not after its answer was read.
    EXPECT_TRUE(plain.requests.isEmpty());
    EXPECT_EQ(UpdFiles(), QStringList());
}

TEST_F(OnlineTest, CancelEndsTheDownloadWithoutAMessage)
{
    server.Text("/", "ok");
    server.Text(ListPath, "fw.upd");
    WebRoute held = Answer(200, QByteArray(500000, 'U'));
    held.mode = WebRoute::Mode::HoldAfter;
    // 102400 bytes are exactly 100.0 KiB. Of 500000 that is 20.48 percent, shown as 20, and 500000
    // / 1024 = 488.28 is shown as 488.2.
    held.sent = 102400;
    server.Route("/Tarnivolator/firmware/fw.upd", held);
    StartOnline();
    OpenList();
    QTest::mouseClick(Form7()->Select, Qt::LeftButton);
    // The progress window must exist as soon as the click returns, before any byte has arrived.
    ASSERT_NE(Form7()->DownloadProgress, nullptr);
    EXPECT_TRUE(Form7()->DownloadProgress->isVisible());
    EXPECT_TRUE(Form7()->DownloadProgress->labelText().startsWith("Downloading fw.upd\n"));
    ASSERT_TRUE(WaitUntil([&] { return server.requests.size() == 3; }));
    // The bytes that arrived are shown against the announced length.
    ASSERT_TRUE(WaitUntil([&] {
        return Form7()->DownloadProgress->labelText() ==
               "Downloading fw.upd\n100.0 KiB of 488.2 KiB (20 %)";
    })) << Form7()->DownloadProgress->labelText().toStdString();
    EXPECT_EQ(Form7()->DownloadProgress->value(), 20);
    QPushButton* cancel = Form7()->DownloadProgress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Cancel takes effect within its click: the progress window is gone without a further turn of
    // the event loop.
    EXPECT_EQ(Form7()->DownloadProgress, nullptr);
    // The user chose to stop, so it is not reported as a failed connection.
    EXPECT_TRUE(messages.shown.empty());
    // The 100 KiB that had arrived must not stay behind as a file.
    EXPECT_EQ(UpdFiles(), QStringList());
    EXPECT_TRUE(Form7()->isVisible());
    EXPECT_TRUE(Form7()->Select->isEnabled());
}

// The download is the program's one operation while it runs: the port's operations are refused
// until its stop, the progress window's Cancel, has aborted the transfer.
TEST_F(OnlineTest, AStalledDownloadIsTheOneOperationUntilItsStop)
{
    server.Text("/", "ok");
    server.Text(ListPath, "fw.upd");
    WebRoute stall;
    stall.mode = WebRoute::Mode::Stall;
    server.Route("/Tarnivolator/firmware/fw.upd", stall);
    StartOnline();
    OpenList();
    QTest::mouseClick(Form7()->Select, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return server.requests.size() == 3; }));
    OperationRunner& runner = *form1->Context().runner;
    EXPECT_TRUE(runner.Running());
    // Called while the transfer is pending. Run() has to return at once with Busy and must not
    // call the function; the failure inside it would show that it did.
    const OperationResult refused = runner.Run("Get config", Stoppable::Yes, [] {
        ADD_FAILURE() << "a second operation ran";
        return OperationResult::Done();
    });
    EXPECT_EQ(refused.outcome, Outcome::Busy);
    EXPECT_EQ(refused.message, "Another operation is still running.");

    ASSERT_NE(Form7()->DownloadProgress, nullptr);
    QPushButton* cancel = Form7()->DownloadProgress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Waited for, as the runner may become free only after the click has returned.
    ASSERT_TRUE(WaitUntil([&] { return !runner.Running(); }));
    EXPECT_EQ(Form7()->DownloadProgress, nullptr);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(UpdFiles(), QStringList());
    EXPECT_TRUE(Form7()->Select->isEnabled());
    // Closing the window gives the main window back, which it had disabled while shown.
    Form7()->close();
    EXPECT_TRUE(form1->isEnabled());
}

TEST_F(OnlineTest, AfterACancelTheNextDownloadsFailAndSucceedOnTheirOwn)
{
    server.Text("/", "ok");
    // The order gives the indexes used below: 0 stalls, 1 is missing, 2 succeeds.
    server.Text(ListPath, "slow.upd,missing.upd,good.upd");
    WebRoute stall;
    stall.mode = WebRoute::Mode::Stall;
    server.Route("/Tarnivolator/firmware/slow.upd", stall);
    server.Text("/Tarnivolator/firmware/missing.upd", "<html>no</html>", 404);
    server.Text("/Tarnivolator/firmware/good.upd", "GOOD");
    StartOnline();
    OpenList();
    // Fetched once and used for all three rounds, which works because the window and its items
    // stay in place after a cancel and after a failure.
    QList<QAbstractButton*> items = Form7()->findChildren<QAbstractButton*>("Firmware_list_item");
    ASSERT_EQ(items.size(), 3);
    const QString before = form1->TabSheet_update->LabeledEdit4->text();
    const auto select = [&](int item) {
        // On the round mark: a radio button takes clicks on its mark and text only.
        QTest::mouseClick(items[item], Qt::LeftButton, {}, QPoint(8, items[item]->height() / 2));
        // Leaves only the lambda when it fails, so Select is not clicked with the wrong item
        // chosen.
        ASSERT_TRUE(items[item]->isChecked());
        QTest::mouseClick(Form7()->Select, Qt::LeftButton);
    };

    select(0);
    // Cancelled only after the request has reached the server, so there is a real transfer to
    // abort.
    ASSERT_TRUE(WaitUntil([&] { return server.Paths().contains("/Tarnivolator/firmware/slow.upd"); }));
    ASSERT_NE(Form7()->DownloadProgress, nullptr);
    QTest::mouseClick(Form7()->DownloadProgress->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_EQ(Form7()->DownloadProgress, nullptr);

    // Starts straight after the cancel: the end of the first transfer must neither close this one
    // nor be reported in its place.
    select(1);
    ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }));
    // Exactly one message, the one for this download; the cancelled one adds none.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].source, MsgSource::Plain);
    EXPECT_EQ(messages.shown[0].text,
              ConnectionMessage + "The server answered with status 404 (Not Found) for " +
                  server.BaseUrl() + "/Tarnivolator/firmware/missing.upd");
    EXPECT_EQ(UpdFiles(), QStringList());
    EXPECT_EQ(form1->TabSheet_update->LabeledEdit4->text(), before);
    EXPECT_TRUE(Form7()->isVisible());
    EXPECT_EQ(Form7()->DownloadProgress, nullptr);

    // Works in the same window after a cancel and a failure, with nothing reopened in between.
    select(2);
    ASSERT_TRUE(WaitUntil([&] { return !Form7()->isVisible(); }));
    EXPECT_EQ(form1->TabSheet_update->LabeledEdit4->text(), QDir::currentPath() + "/UPD/good.upd");
    EXPECT_EQ(UpdFiles(), QStringList{"good.upd"});
    // Still the single message of the missing file, since the list was not cleared.
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(OnlineTest, AnUntrustedServerIsNoConnection)
{
    // A certificate that the test authority does not vouch for, while the program still trusts
    // that authority.
    TestWebServer stranger(true, ServerCertificate::Stranger);
    stranger.Text("/", "ok");
    // 10000 repeats the default; it is there only so that the address can follow.
    StartOnline(10000, stranger.BaseUrl());
    form1->SetActivePage(form1->TabSheet_update);
    QTest::mouseClick(form1->TabSheet_update->BitBtn3, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }));
    EXPECT_EQ(messages.shown[0].source, MsgSource::Plain);
    EXPECT_TRUE(messages.shown[0].text.startsWith(ConnectionMessage));
    EXPECT_FALSE(Form7()->isVisible());
    // The client breaks off during the TLS handshake, so not even the request line reaches the
    // server.
    EXPECT_TRUE(stranger.requests.isEmpty());
    // The button has to be usable again, so that the user can retry once the connection works.
    EXPECT_TRUE(form1->TabSheet_update->BitBtn3->isEnabled());
}

TEST_F(OnlineTest, ManualsAndSupportOpensThePortal)
{
    StartOnline();
    QTest::mouseClick(form1->TabSheet_update->BitBtn4, Qt::LeftButton);
    ASSERT_EQ(files.urls.size(), 1u);
    // The portal's path is added to the configured address and keeps its "/help". The browser gets
    // it within the click, with no request to the server.
    EXPECT_EQ(files.urls[0].toString(), "https://127.0.0.1:9/help/servicedesk/customer/portals");
}

}  // namespace
}  // namespace tv::test
