// Renders the program's windows to PNG files, for looking at the layout without a display:
//   build/tests/tv_screenshots OUTPUT_FOLDER
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "app/Application.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "link/TForm2.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tv::Application application(argc, argv);
    const QString output = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".")).absolutePath();
    QDir().mkpath(output);
    QTemporaryDir folder;  // the program's settings file and folders go here, not beside the output
    QDir::setCurrent(folder.path());

    tv::StartupOptions options = tv::DefaultStartupOptions();
    options.systemPorts = false;
    options.ports = {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")};
    const auto form1 = tv::CreateForms(options);
    QCoreApplication::processEvents();
    for (int page = 0; page < form1->TpageControl1->count(); ++page) {
        form1->SetActivePage(form1->TpageControl1->widget(page));
        QCoreApplication::processEvents();
        const QString name = output + "/" + form1->TpageControl1->widget(page)->objectName() + ".png";
        form1->grab().save(name);
        std::printf("%s\n", qPrintable(name));
    }
    form1->Form2()->ShowDialog();
    QCoreApplication::processEvents();
    form1->Form2()->grab().save(output + "/Form2.png");
    std::printf("%s\n", qPrintable(output + "/Form2.png"));
    return 0;
}
