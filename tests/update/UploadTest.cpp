// The upload from the Update page against the simulated bootloader on a real serial port: the
// bytes on the wire, the update log and the boxes of every outcome.
#include <QProgressBar>
#include <QLabel>
#include <QTimer>

#include "UpdateFixture.h"
#include "link/TForm3.h"
#include "support/ScriptedDevice.h"

namespace tv::test {
namespace {

std::string Version(int generation)
{
    return "ver,ORVEX-FMS_HW" + std::to_string(generation) + "_v3.4.44-sha8c1f2d7";
}

std::string Greeting(int generation)
{
    char text[64];
    std::snprintf(text, sizeof text, "DEVICE version is : B1 %X1 03 04", generation);
    return text;
}

QStringList Concat(QStringList a, const QStringList& b)
{
    a += b;
    return a;
}

const QStringList Success = {"Open and reading the UPD file ", "UPDATE SUCCESSFULLY !!!"};

class UploadTest : public UpdateFixture {};

// Sections for generations 0-2 (and 6-15), 3, 4 and 5, each with pages of its own.
const std::vector<std::string> SectionPages = {Pages(1, 2), Pages(2, 1), Pages(3, 2), Pages(4, 1)};

class EveryGeneration : public UpdateFixture, public ::testing::WithParamInterface<int> {};

TEST_P(EveryGeneration, UploadsItsSectionByteForByte)
{
    const int generation = GetParam();
    Serve(Device(generation));
    Connect(9600);
    UseFile(Sectioned(SectionPages));
    Upload();

    const int section = generation >= 3 && generation <= 5 ? generation - 2 : 0;
    const std::string& pages = SectionPages[static_cast<std::size_t>(section)];
    EXPECT_EQ(Received(), "#CFG\r\n#RESET\r\n\xC1" + OnTheWire(pages));
    EXPECT_EQ(With([](sim::OrvexDevice& d) { return d.UpdateImage(); }), pages);
    EXPECT_EQ(Log(), Concat(LogToGreeting(Version(generation), Greeting(generation)), Success));
    EXPECT_EQ(messages.Texts(), QStringList{"UPDATE SUCCESSFUL !!!"});
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Information);

    const int pageCount = static_cast<int>(pages.size() / UpdatePageSize);
    EXPECT_EQ(page->progress_download->maximum(), pageCount);
    EXPECT_EQ(page->progress_download->value(), pageCount);
    EXPECT_TRUE(page->ProgressText->text().startsWith(
        QStringLiteral("%1 of %1 pages sent in 0:").arg(pageCount)));
    // The port stays at the bootloader's rate with the pump off until the button is left.
    EXPECT_EQ(link().ComPort1.BaudRate(), 115200);
    EXPECT_FALSE(link().Timer_serial.isActive());
    EXPECT_FALSE(link().ReplyCaptureActive);
    EXPECT_FALSE(form1->Form3()->Waiting());
    EXPECT_TRUE(form1->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Generations, EveryGeneration, ::testing::Values(0, 2, 3, 4, 5, 6, 15));

TEST_F(UploadTest, SingleImageForTheFirstGenerationsOnly)
{
    const std::string pages = Pages(7, 2);
    Serve(Device(1));
    Connect(9600);
    UseFile(LengthField(0) + pages);
    Upload();
    EXPECT_EQ(Received(), "#CFG\r\n#RESET\r\n\xC1" + OnTheWire(pages));
    EXPECT_EQ(Log().last(), "UPDATE SUCCESSFULLY !!!");

    // A newer generation: refused after the greeting, before any page.
    host.reset();
    form1.reset();
    messages.shown.clear();
    Serve(Device(3));
    Connect(9600);
    UseFile(LengthField(0) + pages);
    Upload();
    EXPECT_EQ(Received(), "#CFG\r\n#RESET\r\n\xC1");
    EXPECT_EQ(Log(), Concat(LogToGreeting(Version(3), Greeting(3)),
                            {"Open and reading the UPD file ",
                             "ERROR : this UPD is only for version 1 or 2"}));
    EXPECT_EQ(messages.Texts(), QStringList{"This UPD is only for version 1 or 2 !\r\nPlease send "
                                            "us an e-mail : help@orvex.example "});
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
    EXPECT_TRUE(link().ReplyCaptureActive);
    EXPECT_FALSE(link().Timer_serial.isActive());
    EXPECT_FALSE(form1->Form3()->Waiting());
}

TEST_F(UploadTest, NoSectionForThisHardware)
{
    Serve(Device(4));
    Connect(9600);
    UseFile(Sectioned({Pages(1, 1), Pages(2, 1)}));
    Upload();
    EXPECT_EQ(ReceivedInUpdate(), "");
    EXPECT_EQ(Log(), Concat(LogToGreeting(Version(4), Greeting(4)),
                            {"Open and reading the UPD file "}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Error in upgrade file : not for this hardware verion ... !");
    EXPECT_EQ(messages.shown[0].source, MsgSource::Plain);
}

// A misaligned or empty image is refused after the greeting and before the first erase; once the
// device's hardware version is known, before the reset. (Files that serve hardware version 3.)
TEST_F(UploadTest, ImagesThatAreNotWholePagesAreRefusedBeforeTheFirstErase)
{
    const std::string misaligned =
        LengthField(6 + UpdatePageSize + 1) + Pages(1, 1) + "\x05" + Sectioned({Pages(2, 1)});
    const char* misalignedLog =
        "ERROR : the image for this hardware version in the UPD file is not made of whole pages";
    sim::DeviceOptions options = Device(2);
    options.bootloaderWaitMs = 400;
    Serve(options);
    Connect(9600);
    UseFile(misaligned);
    Upload();
    EXPECT_EQ(Received(), "#CFG\r\n#RESET\r\n\xC1");
    EXPECT_EQ(Log(), Concat(LogToGreeting(Version(2), Greeting(2)),
                            {"Open and reading the UPD file ", misalignedLog}));
    EXPECT_EQ(messages.Texts(), QStringList{misalignedLog});
    EXPECT_FALSE(link().ReplyCaptureActive);

    const struct {
        std::string file;
        const char* log;
    } known[] = {
        {misaligned, misalignedLog},
        {LengthField(6) + Sectioned({Pages(2, 1)}),
         "ERROR : the image for this hardware version in the UPD file holds no page"},
    };
    for (const auto& c : known) {
        PowerCycle();
        Connect(9600);
        messages.shown.clear();
        page->Memo1->clear();
        UseFile(c.file);
        Upload();
        const QString refusal = QString::fromLatin1(c.log) +
                                " (hardware version 2 from the last update); nothing was sent to "
                                "the device";
        EXPECT_EQ(Received(), "#CFG\r\n") << c.log;
        EXPECT_EQ(Log(), (QStringList{"Entering in CFG mode !",
                                      QString::fromStdString("ORVEX FMS interface detected : " +
                                                             Version(2)),
                                      refusal}));
        EXPECT_EQ(messages.Texts(), QStringList{refusal});
    }
}

// A file with no usable image for any hardware version is refused before the device hears a
// byte: no "#CFG", no "#RESET", no greeting.
TEST_F(UploadTest, AFileThatServesNoHardwareIsRefusedBeforeTheDeviceIsTouched)
{
    const QString refusal =
        "ERROR : the UPD file has no image usable on any hardware version; it cannot be uploaded";
    std::string text;
    while (text.size() < 2308)
        text += "Release notes: this text file is no firmware.\r\n";
    text.resize(2308);
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"a text file", text},
        {"the file ends inside its only image", LengthField(6 + 3 * UpdatePageSize) + Pages(1, 2)},
        {"a single image that is not whole pages", LengthField(0) + Pages(1, 1).substr(0, 1000)},
        {"shorter than a length field", std::string("\0\0\0", 3)},
    };
    Serve(Device(2));
    Connect(9600);
    for (const auto& c : cases) {
        messages.shown.clear();
        page->Memo1->clear();
        UseFile(c.file);
        Upload();
        EXPECT_EQ(Received(), "") << c.name;
        EXPECT_EQ(Log(), QStringList{refusal}) << c.name;
        EXPECT_EQ(messages.Texts(), QStringList{refusal}) << c.name;
        EXPECT_EQ(link().ComPort1.BaudRate(), 9600) << c.name;
        EXPECT_FALSE(link().ReplyCaptureActive) << c.name;
        EXPECT_FALSE(form1->Form3()->Waiting()) << c.name;
        EXPECT_TRUE(form1->isEnabled()) << c.name;
    }
}

// The time beside the bar is the pages' own: it is said when the last page is in, before the
// success box, and the box's time is not added to it.
TEST_F(UploadTest, ThePagesTimeIsToldBeforeTheSuccessBox)
{
    class LabelAtBox : public ScriptedMessages {
    public:
        explicit LabelAtBox(QLabel* label) : label_(label) {}
        MsgResult Answer(QWidget* owner, const Message& message) override
        {
            atBox = label_->text();
            // A user reads the box for a while.
            Delay(1200);
            return ScriptedMessages::Answer(owner, message);
        }
        QString atBox;

    private:
        QLabel* label_;
    };
    Serve(Device(0));
    Connect(9600);
    UseFile(Sectioned(SectionPages));
    LabelAtBox box(page->ProgressText);
    Upload();
    ASSERT_EQ(box.Texts(), QStringList{"UPDATE SUCCESSFUL !!!"});
    EXPECT_TRUE(QRegularExpression("^2 of 2 pages sent in 0:\\d\\d$").match(box.atBox).hasMatch())
        << box.atBox.toStdString();
    EXPECT_EQ(page->ProgressText->text(), box.atBox);
}

TEST_F(UploadTest, AFileKnownNotToServeTheDeviceIsRefusedBeforeTheReset)
{
    sim::DeviceOptions options = Device(4);
    options.bootloaderWaitMs = 400;
    Serve(options);
    Connect(9600);
    UseFile(Sectioned(SectionPages));
    Upload();
    ASSERT_EQ(Log().last(), "UPDATE SUCCESSFULLY !!!");
    PowerCycle();
    Connect(9600);
    messages.shown.clear();
    page->Memo1->clear();

    UseFile(Sectioned({Pages(1, 1), Pages(2, 1)}), QStringLiteral("old.upd"));
    Upload();
    const QString refusal =
        "ERROR : UPD file : the file has no section for it (hardware version 4 from the last "
        "update); nothing was sent to the device";
    EXPECT_EQ(Received(), "#CFG\r\n");
    EXPECT_EQ(Log(), (QStringList{"Entering in CFG mode !",
                                  QString::fromStdString("ORVEX FMS interface detected : " +
                                                         Version(4)),
                                  refusal}));
    EXPECT_EQ(messages.Texts(), QStringList{refusal});
    EXPECT_EQ(link().ComPort1.BaudRate(), 9600);
    EXPECT_TRUE(link().Timer_serial.isActive());
}

TEST_F(UploadTest, TheResetLeavesAtTheUsersRateBeforeTheSwitch)
{
    sim::DeviceOptions options = Device(3, 2400);
    Serve(options);
    Connect(2400);
    UseFile(Sectioned(SectionPages));
    // Until "#RESET" is heard, the host reads what the program wrote each time the program
    // processes events: on a busy machine its thread might otherwise get its turn only after the
    // switch, and the device would hear "#RESET" at the new rate however long the program waited.
    QTimer settle;
    QObject::connect(&settle, &QTimer::timeout, [&] {
        host->Settle();
        if (Received().find("#RESET\r\n") != std::string::npos)
            settle.stop();
    });
    settle.start(0);
    Upload();
    settle.stop();
    // Each byte heard with the line speed it was heard at; a command may arrive in several chunks.
    const auto [bytes, speeds] = With([](sim::OrvexDevice& d) {
        std::pair<std::string, std::vector<int>> heard;
        for (const sim::ReceivedChunk& chunk : d.Recording()) {
            heard.first += chunk.bytes;
            heard.second.insert(heard.second.end(), chunk.bytes.size(), chunk.lineSpeed);
        }
        return heard;
    });
    const std::size_t reset = bytes.find("#RESET\r\n");
    ASSERT_NE(reset, std::string::npos);
    for (std::size_t i = reset; i < reset + 8; ++i)
        EXPECT_EQ(speeds[i], 2400) << "byte " << i - reset << " of #RESET";
    EXPECT_EQ(Log().last(), "UPDATE SUCCESSFULLY !!!");
}

}  // namespace
}  // namespace tv::test
