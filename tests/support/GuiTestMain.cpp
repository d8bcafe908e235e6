// main() of the tests above the core: a real application object on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "app/Application.h"

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform cannot raise windows and says so each time; that is noise here.
void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text == QStringLiteral("This plugin does not support raise()"))
        return;
    defaultHandler(type, context, text);
}

// The offscreen platform's screen is 800 x 800 at 96 dpi; the tests get a screen of their own:
// TV_TEST_SCREEN="WIDTHxHEIGHT@DPI", a common desktop unless a test binary asks for another. The
// file that describes it is this process's own, in the build folder (programs a test starts read
// it too); returns its path, to be removed when the tests are done.
QString UseTestScreen()
{
    if (std::strcmp(std::getenv("QT_QPA_PLATFORM"), "offscreen") != 0)
        return {};
    const char* wanted = std::getenv("TV_TEST_SCREEN");
    int width = 1920, height = 1080, dpi = 96;
    if (wanted && std::sscanf(wanted, "%dx%d@%d", &width, &height, &dpi) != 3) {
        std::fprintf(stderr, "TV_TEST_SCREEN: expected WIDTHxHEIGHT@DPI, got %s\n", wanted);
        std::exit(2);
    }
    QDir().mkpath(QStringLiteral(TV_TEST_SCREEN_DIR));
    const QString path = QDir(QStringLiteral(TV_TEST_SCREEN_DIR))
                             .filePath(QStringLiteral("screen-%1x%2-%3-%4.json")
                                           .arg(width)
                                           .arg(height)
                                           .arg(dpi)
                                           .arg(QCoreApplication::applicationPid()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, "
                              "\"width\": %1, \"height\": %2, \"logicalDpi\": %3, "
                              "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(width)
                   .arg(height)
                   .arg(dpi)
                   .toUtf8());
    if (!file.commit())
        return {};
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toLocal8Bit().constData(), 1);
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    defaultHandler = qInstallMessageHandler(FilterMessages);
    // The tests run headless unless a platform is chosen explicitly (for example to watch them).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const QString screen = UseTestScreen();
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = QDir::tempPath().toUtf8() + "/tv-runtime";
        QDir().mkpath(QString::fromUtf8(runtime));
        QFile::setPermissions(QString::fromUtf8(runtime),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    tv::Application application(argc, argv);
    const int status = RUN_ALL_TESTS();
    if (!screen.isEmpty())
        QFile::remove(screen);
    return status;
}
