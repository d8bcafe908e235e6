#pragma once
// The Update page's tests: update files made to order, a simulated device on a real serial port,
// and the update log read back line by line.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/FileDialogs.h"
#include "link/Delay.h"
#include "link/DeviceLink.h"
#include "link/Protocol.h"
#include "link/TForm2.h"
#include "support/ProgramTest.h"
#include "support/ScriptedFiles.h"
#include "support/ServedDevice.h"
#include "update/UpdateFile.h"
#include "update/UpdatePage.h"

namespace tv::test {

inline std::string LengthField(std::int64_t value)
{
    std::string field(6, '\0');
    for (int i = 5; i >= 0; --i, value >>= 8)
        field[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    return field;
}

// `count` pages whose bytes tell their tag, page and offset apart.
inline std::string Pages(int tag, int count)
{
    std::string bytes;
    for (int page = 0; page < count; ++page)
        for (std::int64_t i = 0; i < UpdatePageSize; ++i)
            bytes += static_cast<char>((tag * 53 + page * 17 + i * 7 + i / 251) & 0xFF);
    return bytes;
}

// One section per entry: its length field, then its pages.
inline std::string Sectioned(const std::vector<std::string>& sections)
{
    std::string file;
    for (const std::string& pages : sections)
        file += LengthField(6 + static_cast<std::int64_t>(pages.size())) + pages;
    return file;
}

// Pages as they go onto the line: every header and block with its bytes 3 and 4 exchanged.
inline std::string OnTheWire(const std::string& pages)
{
    std::string wire;
    for (std::size_t at = 0; at < pages.size();) {
        const bool header = (at % UpdatePageSize) == 0;
        std::string piece = pages.substr(at, header ? 6 : 198);
        ExchangeBytes3And4(piece);
        wire += piece;
        at += header ? 6 : 198;
    }
    return wire;
}

class UpdateFixture : public ProgramTest, public ServedDevice {
protected:
    static constexpr const char* SupportEmail = "help@orvex.example";

    void TearDown() override
    {
        ProgramTest::TearDown();
        StopServing();
    }

    // A simulated device at `rate`, strict about it, with no frames of its own.
    static sim::DeviceOptions Device(int generation, int rate = 9600)
    {
        sim::DeviceOptions options;
        options.hardwareGeneration = generation;
        options.config.repeat = {};
        options.config.uartRate = rate;
        options.strictBaud = true;
        return options;
    }

    // Starts the program with the device's port listed; the dialog's rate is the device's.
    void Serve(const sim::DeviceOptions& options)
    {
        ServeDevice(options);
        StartWith(PortPath(), options.config.uartRate);
    }
    void StartWith(const QString& path, int rate)
    {
        StartupOptions startup = DefaultStartupOptions();
        startup.systemPorts = false;
        startup.ports = {path};
        startup.supportEmail = QString::fromLatin1(SupportEmail);
        Start(startup);
        page = form1->TabSheet_update;
        ClickTab(3);
        TForm2* dialog = form1->Form2();
        for (int i = 0; i < 7; ++i)
            if (UartRates[static_cast<std::size_t>(i)] == rate)
                dialog->RadioButton[i]->setChecked(true);
        const QSignalBlocker quiet(dialog->ListBox1);
        dialog->ListBox1->setCurrentRow(0);
        portPath = path;
    }
    void Connect(int rate)
    {
        link().ComPort1.SetBaudRate(rate);
        OpenPort(portPath);
    }
    // The file, written to the test's folder; it becomes the page's file.
    QString UseFile(const std::string& bytes, const QString& name = QStringLiteral("fw.upd"))
    {
        const QString path = FolderPath() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.close();
        page->LabeledEdit4->setText(path);
        return path;
    }
    void Upload() { QTest::mouseClick(page->BitBtn2, Qt::LeftButton); }

    // The update log's lines after the first, each checked for its time stamp and shown without.
    QStringList Log()
    {
        static const QRegularExpression stamp(
            QStringLiteral("^\\[\\d\\d\\W\\d\\d\\W\\d{4} \\d\\d\\W\\d\\d\\W\\d\\d\\] "));
        QStringList lines = page->Memo1->toPlainText().split(QLatin1Char('\n'));
        QStringList messages;
        for (const QString& line : lines) {
            if (line.isEmpty())
                continue;
            const QRegularExpressionMatch match = stamp.match(line);
            EXPECT_TRUE(match.hasMatch()) << line.toStdString();
            messages << line.mid(match.capturedLength());
        }
        return messages;
    }

    // The port closed and the device's power cycled: it runs its application again, with its
    // recording cleared.
    void PowerCycle()
    {
        link().ComPort1.Close();
        const int restarts = With([](sim::OrvexDevice& d) {
            d.PowerCycle();
            return d.Restarts();
        });
        ASSERT_TRUE(WaitUntil([&] {
            return With([restarts](sim::OrvexDevice& d) {
                return d.Restarts() > restarts && d.Mode() == sim::DeviceMode::Fms;
            });
        }));
        With([](sim::OrvexDevice& d) { d.ClearRecording(); });
    }
    // What the bootloader heard after its greeting.
    std::string ReceivedInUpdate()
    {
        return With([](sim::OrvexDevice& d) {
            std::string bytes;
            for (const sim::ReceivedChunk& chunk : d.Recording())
                if (chunk.mode == sim::DeviceMode::Update)
                    bytes += chunk.bytes;
            return bytes;
        });
    }
    DeviceLink& link() { return form1->Link(); }

    UpdatePage* page = nullptr;
    QString portPath;
};

// The log of an upload up to the greeting, for a device that answers "#CFG".
inline QStringList LogToGreeting(const std::string& versionLine, const std::string& greeting)
{
    return {"Entering in CFG mode !",
            QString::fromStdString("ORVEX FMS interface detected : " + versionLine),
            "Try to enter in update mode!", QString::fromStdString(greeting)};
}

}  // namespace tv::test
