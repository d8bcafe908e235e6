// main() of the tests above the core: a real application object on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QDir>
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

}  // namespace

int main(int argc, char** argv)
{
    defaultHandler = qInstallMessageHandler(FilterMessages);
    // The tests run headless unless a platform is chosen explicitly (for example to watch them).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = QDir::tempPath().toUtf8() + "/tv-runtime";
        QDir().mkpath(QString::fromUtf8(runtime));
        QFile::setPermissions(QString::fromUtf8(runtime),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    tv::Application application(argc, argv);
    return RUN_ALL_TESTS();
}
