// Shows each page doing its job with the built-in demo device and saves what the user sees as PNG
// files (scripts/screenshots runs it on a virtual screen):
//   build/tests/tv_screenshots OUTPUT_FOLDER
// Each picture is the main window with the windows open above it, drawn by Qt itself.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/Application.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "canmon/CanBusPage.h"
#include "canmon/SignalsPanel.h"
#include "canmon/TForm5.h"
#include "canmon/CanCoverage.h"
#include "canmon/CoverageDialog.h"
#include "config/ConfigurationWriter.h"
#include "config/SettingsPage.h"
#include "fmsmon/OutputPage.h"
#include "link/TForm2.h"
#include "support/ProgramTest.h"
#include "support/ScriptedFiles.h"
#include "support/ScriptedMessages.h"
#include "update/UpdateFile.h"
#include "update/UpdatePage.h"

namespace {

using tv::test::WaitUntil;

QString output;
int failures = 0;

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "tv_screenshots: %s\n", what);
        ++failures;
    }
}

void Save(tv::TForm1& form1, const QString& name)
{
    QCoreApplication::processEvents();
    QPixmap picture = form1.grab();
    QPainter painter(&picture);
    const QPoint origin = form1.mapToGlobal(QPoint(0, 0));
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &form1 && window->isVisible() && window->windowType() != Qt::ToolTip)
            painter.drawPixmap(window->mapToGlobal(QPoint(0, 0)) - origin, window->grab());
    }
    painter.end();
    const QString path = output + "/" + name + ".png";
    Check(picture.save(path), "a picture could not be saved");
    std::printf("%s\n", qPrintable(path));
}

// A click on a disabled button is lost: on a busy machine the last step may still hold the window.
void Click(QWidget* widget)
{
    Check(WaitUntil([widget] { return widget->isEnabled(); }), "a button stayed disabled");
    QTest::mouseClick(widget, Qt::LeftButton);
}

void ClickTab(tv::TForm1& form1, int index)
{
    QTabBar* bar = form1.TpageControl1->tabBar();
    Check(WaitUntil([bar] { return bar->isEnabled(); }), "the tabs stayed disabled");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// An update file for the demo device's hardware: a section per generation, the demo's (the
// second, for generation 3) with
// enough pages to watch the bar move.
QString WriteUpdateFile(const QString& folder)
{
    std::string file;
    for (int section = 0; section < 4; ++section) {
        const int pages = section == 1 ? 60 : 1;
        std::string bytes;
        for (std::int64_t i = 0; i < pages * tv::UpdatePageSize; ++i)
            bytes += static_cast<char>((section * 53 + i * 7 + i / 251) & 0xFF);
        std::int64_t length = 6 + static_cast<std::int64_t>(bytes.size());
        std::string field(6, '\0');
        for (int i = 5; i >= 0; --i, length >>= 8)
            field[static_cast<std::size_t>(i)] = static_cast<char>(length & 0xFF);
        file += field + bytes;
    }
    const QString path = folder + "/firmware.upd";
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(file.data(), static_cast<qint64>(file.size()));
    return path;
}

// The program's settings file and folders, and the update file, go into a folder of a fixed name,
// so the path the Update page shows is the same on every run. Only our own private folder is
// ever emptied: anything else of that name stops the run.
class ScratchFolder {
public:
    ScratchFolder() : path_(QDir::tempPath() + QStringLiteral("/Tarnivolator-screenshots"))
    {
        const QFileInfo info(path_);
        if (info.exists() || info.isSymLink()) {
            if (info.isSymLink() || !info.isDir() || info.ownerId() != getuid()) {
                std::fprintf(stderr, "tv_screenshots: %s is not ours\n", qPrintable(path_));
                std::exit(1);
            }
            QDir(path_).removeRecursively();
        }
        if (!QDir().mkdir(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            std::fprintf(stderr, "tv_screenshots: cannot make %s\n", qPrintable(path_));
            std::exit(1);
        }
    }
    ~ScratchFolder() { QDir(path_).removeRecursively(); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const QString& path() const { return path_; }

private:
    QString path_;
};

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tv::Application application(argc, argv);
    output = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".")).absolutePath();
    QDir().mkpath(output);
    const ScratchFolder folder;
    QDir::setCurrent(folder.path());
    tv::test::ScriptedMessages messages;  // a box would stop the run: its first button answers

    tv::StartupOptions options = tv::DefaultStartupOptions();
    options.systemPorts = false;
    options.demo = true;
    const auto form1 = tv::CreateForms(options);
    tv::TForm2* dialog = form1->Form2();
    QCoreApplication::processEvents();

    dialog->ShowDialog();
    Save(*form1, QStringLiteral("port-dialog"));
    Click(dialog->Button3);

    dialog->QuickConnect();
    Check(form1->Link().ComPort1.Connected(), "the demo device did not connect");
    tv::SettingsPage* settings = form1->TabSheet_settings;
    Click(settings->Button1);
    Save(*form1, QStringLiteral("settings"));

    // Compared with a file that differs in the CAN rate and the fuel coefficient.
    {
        tv::DeviceConfiguration golden = settings->Configuration();
        golden.canRateIndex = 6;  // 500000
        golden.fuelCalibration = "0.980000";
        tv::test::ScriptedFiles files;
        files.next = folder.path() + "/golden.orx";
        QFile file(files.next);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::fromStdString(tv::FormatConfigurationFile(golden)));
        file.close();
        settings->CompareWithFileClick();
        Check(settings->ComparisonMarks().size() == 2, "the comparison did not mark two controls");
        Save(*form1, QStringLiteral("settings-compare"));
        Click(settings->Button1);
    }

    tv::CanBusPage* can = form1->TabSheet_can_network;
    ClickTab(*form1, 1);
    Click(can->start_LOG_mode);
    Check(WaitUntil([&] { return form1->Form5()->isVisible() && can->Decoder().Frames() > 300; }),
          "no CAN traffic or bus report");
    Save(*form1, QStringLiteral("can-bus"));
    Click(form1->Form5()->Button1);
    // The same traffic by name: the engine, the vehicle's speed and the fuel level opened, the
    // other messages closed.
    can->CanViews->setCurrentWidget(can->Signals);
    QTreeWidget* signalTree = can->Signals->SignalsView;
    const QStringList opened{"EEC1 (", "CCVS (", "DD ("};
    const auto isOpened = [&](const QTreeWidgetItem* row) {
        for (const QString& start : opened)
            if (row->text(0).startsWith(start))
                return true;
        return false;
    };
    Check(WaitUntil([&] {
              int found = 0;
              for (int i = 0; i < signalTree->topLevelItemCount(); ++i)
                  found += isOpened(signalTree->topLevelItem(i));
              return found == opened.size();
          }),
          "the Signals view lacks the engine, the speed or the fuel level");
    QTreeWidgetItem* first = nullptr;
    for (int i = 0; i < signalTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = signalTree->topLevelItem(i);
        row->setExpanded(isOpened(row));
        if (!first && isOpened(row))
            first = row;
    }
    if (first)
        signalTree->scrollToItem(first, QAbstractItemView::PositionAtTop);
    Save(*form1, QStringLiteral("can-signals"));
    can->CanViews->setCurrentIndex(0);
    Click(can->start_LOG_mode);

    // What the connection covered of the FMS standard, kept after DISCONNECT.
    Click(can->Coverage->Button);
    tv::CoverageDialog* coverage = can->Coverage->Dialog();
    if (const auto engine = coverage->Table->findItems(QStringLiteral("EEC1"), Qt::MatchExactly);
        !engine.isEmpty())
        engine.front()->setExpanded(true);
    Save(*form1, QStringLiteral("fms-coverage"));
    coverage->close();

    tv::OutputPage* rs232 = form1->TabSheet_Output_FMS;
    ClickTab(*form1, 2);
    Click(rs232->start_fms_output);
    // Long enough for every frame the demo sends, the slowest every 30 seconds, to come once.
    WaitUntil([] { return false; }, 3000);
    Save(*form1, QStringLiteral("rs232-output"));
    Click(rs232->start_fms_output);

    tv::UpdatePage* update = form1->TabSheet_update;
    ClickTab(*form1, 3);
    update->LabeledEdit4->setText(WriteUpdateFile(folder.path()));
    bool saved = false;
    QTimer watch;
    // The upload waits in nested event loops: the picture is taken from one of them.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QProgressBar* bar = update->progress_download;
        if (!saved && bar->maximum() > 0 && bar->value() * 5 >= bar->maximum() * 2) {
            saved = true;
            Save(*form1, QStringLiteral("update"));
        }
    });
    watch.start(20);
    Click(update->BitBtn2);
    watch.stop();
    Check(saved, "the upload ended before its picture was taken");
    if (!saved)
        std::fprintf(stderr, "%s\n", qPrintable(update->Memo1->toPlainText()));
    for (const QString& text : messages.Texts())
        std::printf("box: %s\n", qPrintable(QString(text).replace("\r\n", " / ")));
    return failures == 0 ? 0 : 1;
}
