#include "support/ProgramTest.h"

#include <QApplication>
#include <QElapsedTimer>

#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include "link/DeviceLink.h"

namespace tv::test {

bool WaitUntil(const std::function<bool()>& done, int guardMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // The condition is asked again before the guard is looked at, so one met in the last round
        // of events still counts.
        if (timer.elapsed() > guardMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QWidget* TopLevel(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name)
            return widget;
    return nullptr;
}

void ProgramTest::SetUp()
{
    ASSERT_TRUE(folder_.isValid());
    previous_ = QDir::currentPath();
    QDir::setCurrent(folder_.path());
}

void ProgramTest::TearDown()
{
    // The forms go first, so a relative path used while they close still resolves in the test's
    // folder.
    form1.reset();
    QDir::setCurrent(previous_);
}

void ProgramTest::Start(const StartupOptions& options)
{
    StartupOptions local = options;
    // A program test never reaches outside this machine: without a server of its own, the
    // checks find no address and end at once, before any connection or TLS set-up.
    if (QUrl(local.serverBaseUrl).host() != QStringLiteral("127.0.0.1"))
        local.serverBaseUrl.clear();
    local.web.systemProxy = false;
    form1 = CreateForms(local);
}

void ProgramTest::StartWithPorts(const QStringList& ports)
{
    StartupOptions options = DefaultStartupOptions();
    options.systemPorts = false;
    options.ports = ports;
    Start(options);
}

void ProgramTest::OpenPort(const QString& path)
{
    DeviceLink& link = form1->Link();
    // At the rate the port holds, which becomes the link's, as a connect makes it.
    ASSERT_TRUE(link.Session.Open(path, {}, link.ComPort1.BaudRate()))
        << link.ComPort1.LastError().toStdString();
}

}  // namespace tv::test

namespace tv::test {

void ProgramTest::ClickTab(int index)
{
    QTabBar* bar = form1->TpageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

}  // namespace tv::test
