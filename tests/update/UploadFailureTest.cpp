// Every way an upload ends short of success: the bootloader's refusals and silence, the
// power-cycle box, a device that answers too little, and the checks before the probe.
#include <QLabel>
#include <QListWidget>

#include "UpdateFixture.h"
#include "link/TForm3.h"
#include "support/ScriptedDevice.h"

namespace tv::test {
namespace {

using sim::BootAnswer;

// The same text serves as the device's version line and as the end of the expected "interface
// detected" line in LogToPages, so the two must stay identical.
const std::string Version0 = "ver,ORVEX-FMS_HW0_v3.4.44-sha8c1f2d7";

// The attempt number is the judge's counter, not the number of transmissions: an N uses up two
// attempts, so three N in a row log 1, 3 and 5.
QString Retry(int attempt)
{
    return QStringLiteral("ERROR : in sending block  , reties : %1").arg(attempt);
}

// The wire pieces of pages: [page][0] the header, [page][1 + k] block k.
std::vector<std::vector<std::string>> Pieces(const std::string& pages)
{
    std::vector<std::vector<std::string>> pieces;
    // The pages must be whole. A cut one would still run through every block, with short or empty
    // pieces at the end.
    for (std::size_t at = 0; at < pages.size();) {
        pieces.emplace_back();
        for (int k = -1; k < UpdateBlocksPerPage; ++k) {
            // k = -1 takes the 6-byte header and every later k a 198-byte block, so block k lands
            // at index k + 1 of its page.
            std::string piece = pages.substr(at, k < 0 ? 6 : 198);
            at += piece.size();
            // The exchange is done on each piece by itself, after the position has moved on,
            // because the wire order differs from the order in the file within every header and
            // block.
            ExchangeBytes3And4(piece);
            pieces.back().push_back(piece);
        }
    }
    return pieces;
}

// Byte strings compared without printing kilobytes of them.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    // When one string is the beginning of the other, the loop stops at the shorter length: "abc"
    // against "abcd" reports 3 bytes where 4 were expected, first difference at 3.
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                         << " were expected, first difference at " << at;
}

class UploadFailureTest : public UpdateFixture {
protected:
    // The log of an upload of generation 0 up to its first page.
    static QStringList LogToPages()
    {
        // These lines come before any page handshake, so each bootloader case only adds its own
        // ending. In the greeting, the first digit of the second byte is the generation: 01 for
        // generation 0, 31 for generation 3.
        return {"Entering in CFG mode !",
                QString::fromStdString("ORVEX FMS interface detected : " + Version0),
                "Try to enter in update mode!", "DEVICE version is : B1 01 03 04",
                "Open and reading the UPD file "};
    }
};

// One bootloader fault with all it should lead to. The wire holds only the bytes of the page
// transfer, without "#CFG", "#RESET" and the greeting byte, and the log holds only the lines that
// follow LogToPages.
struct BootloaderCase {
    const char* name;
    sim::BootFault fault;
    std::string wire;
    QStringList log;
    bool success;
};

// Two pages let a fault strike page 1 after page 0 has gone through whole, and let a recovered
// fault in page 0 be followed by an undisturbed page.
const std::string RefusedPages = Pages(5, 2);

std::string Times(const std::string& bytes, int n)
{
    std::string all;
    for (int i = 0; i < n; ++i)
        all += bytes;
    return all;
}

// Builds the case for a test parameter. A fault names its page, then its block, with -1 for the
// header, then the answers given in turn. The wire pieces count from the header, so the fault {1,
// 2, ...} hits piece[1][3].
BootloaderCase Case(int index)
{
    const auto piece = Pieces(RefusedPages);
    const std::string page0 = OnTheWire(RefusedPages.substr(0, UpdatePageSize));
    const std::string page1 = OnTheWire(RefusedPages.substr(UpdatePageSize));
    switch (index) {
    // The header is sent three times and no block follows it, since blocks go out only after the
    // page erase is accepted. Refused headers log no retry line, only the final error.
    case 0:
        return {"three N to the page erase",
                {0, -1, {BootAnswer::N, BootAnswer::N, BootAnswer::N}},
                Times(piece[0][0], 3),
                {"ERROR : in erasing the page . Please retry "},
                false};
    // Page 0 is complete on the wire, then come the header and blocks 0 and 1 of page 1, then
    // block 2 three times. The third N brings the count to six and ends the upload.
    case 1:
        return {"three N to a block",
                {1, 2, {BootAnswer::N, BootAnswer::N, BootAnswer::N}},
                page0 + piece[1][0] + piece[1][1] + piece[1][2] + Times(piece[1][3], 3),
                {Retry(1), Retry(3), Retry(5), "ERROR : in sending block . Please retry "},
                false};
    // Only the refused block is repeated, not its page: piece[0][4] appears twice and the rest
    // follows once. One retry line is logged and the upload still succeeds.
    case 2:
        return {"one N then K",
                {0, 3, {BootAnswer::N}},
                piece[0][0] + piece[0][1] + piece[0][2] + piece[0][3] + piece[0][4] +
                    piece[0][4] + piece[0][5] + piece[0][6] + piece[0][7] + piece[0][8] + page1,
                {Retry(1), "UPDATE SUCCESSFULLY !!!"},
                true};
    // Index 3 arrives here. Silence costs one attempt per transmission, so the block goes out six
    // times, and without an N there is no retry line.
    default:
        return {"a silent block",
                {0, 0, std::vector<BootAnswer>(6, BootAnswer::Silence)},
                piece[0][0] + Times(piece[0][1], 6),
                {"ERROR : in sending block . Please retry "},
                false};
    }
}

class BootloaderAnswers : public UploadFailureTest, public ::testing::WithParamInterface<int> {};

TEST_P(BootloaderAnswers, RefusalsRetriesAndSilence)
{
    const BootloaderCase c = Case(GetParam());
    SCOPED_TRACE(c.name);
    sim::DeviceOptions options = Device(0);
    options.bootFaults = {c.fault};
    Serve(options);
    // A length field of 0 marks a single image without sections. It is accepted here because the
    // device is generation 0; a generation 3 device would be refused before the first page.
    UseFile(LengthField(0) + RefusedPages);
    Connect(9600);
    Upload();
    EXPECT_TRUE(SameBytes(ReceivedInUpdate(), c.wire));
    QStringList log = LogToPages();
    log += c.log;
    EXPECT_EQ(Log(), log);
    // A failed page transfer is told in the log alone; only success brings up a box.
    EXPECT_EQ(messages.Texts(), c.success ? QStringList{"UPDATE SUCCESSFUL !!!"} : QStringList{});
    if (c.success) {
        EXPECT_EQ(With([](sim::OrvexDevice& d) { return d.UpdateImage(); }), RefusedPages);
    }
    EXPECT_EQ(page->ProgressText->text().startsWith("stopped at page "), !c.success);
    // Success and failure leave the link alike once pages have been sent: capture and timer off,
    // and the port still at the bootloader's rate.
    EXPECT_FALSE(link().ReplyCaptureActive);
    EXPECT_FALSE(link().Timer_serial.isActive());
    EXPECT_EQ(link().ComPort1.BaudRate(), 115200);
    EXPECT_FALSE(form1->Form3()->Waiting());
}

// Range leaves out its upper bound, so the parameters are 0 to 3. A new case needs a larger bound
// as well as its own label before the default.
INSTANTIATE_TEST_SUITE_P(Cases, BootloaderAnswers, ::testing::Range(0, 4));

// A device that no longer answers "#CFG" or "#RESET": the user powers it off and on at the box.
class PowerCycleOnTheBox : public ScriptedMessages {
public:
    explicit PowerCycleOnTheBox(std::function<void()> powerCycle) : cycle_(std::move(powerCycle))
    {
    }
    MsgResult Answer(QWidget* owner, const Message& message) override
    {
        // The success box passes through here too, so the text check keeps the device from being
        // cycled a second time. The cycle runs before the answer is returned, so the device is
        // back when the upload goes on.
        if (message.text.startsWith("If you want force upgrade"))
            cycle_();
        return ScriptedMessages::Answer(owner, message);
    }

private:
    std::function<void()> cycle_;
};

TEST_F(UploadFailureTest, ThePowerCycleBoxWithOk)
{
    sim::DeviceOptions options = Device(0);
    options.silent = true;
    Serve(options);
    Connect(9600);
    const std::string pages = Pages(6, 1);
    UseFile(LengthField(0) + pages);
    PowerCycleOnTheBox box([this] {
        // The device is made to answer again before it is power-cycled, so that it can respond to
        // the greeting once it starts.
        With([](sim::OrvexDevice& d) {
            d.Options().silent = false;
            d.PowerCycle();
        });
    });
    Upload();
    // The unanswered "#CFG" does not end the upload: "#RESET" still goes out, and after the box
    // the greeting and pages follow without either command being repeated.
    EXPECT_EQ(Received(), "#CFG\r\n#RESET\r\n\xC1" + OnTheWire(pages));
    EXPECT_EQ(Log(), (QStringList{"Entering in CFG mode !",
                                  "ERROR : No response from ORVEX FMS interface . Please "
                                  "disconect and reconect the interface",
                                  "Try to enter in update mode!", "DEVICE version is : B1 01 03 04",
                                  "Open and reading the UPD file ", "UPDATE SUCCESSFULLY !!!"}));
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[0].text,
              "If you want force upgrade please follow the next steps:\r\n1. disconnect the "
              "power of FMS interface\r\n2. press OK\r\n3. connect the power of FMS "
              "interface\r\n\r\nThe time out is 20 sec ! Please wait ...\r\nPlease check serial "
              "connection !!!");
    EXPECT_EQ(box.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(box.shown[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(box.shown[1].text, "UPDATE SUCCESSFUL !!!");
}

// Devices that answer only part of the way, played by a scripted device.
class ScriptedUploadTest : public UpdateFixture {
protected:
    void SetUp() override
    {
        UpdateFixture::SetUp();
        // The scripted peer is a member, so its port path already exists when the program is
        // started on it.
        StartWith(QString::fromStdString(peer.Path()), 9600);
        Connect(9600);
        UseFile(LengthField(0) + Pages(1, 1));
    }
    PtyPeer peer;
};

TEST_F(ScriptedUploadTest, CancelAtThePowerCycleBoxRestoresTheUsersRate)
{
    // Only "#CFG" has an answer. The silence after "#RESET" is what brings up the power-cycle box,
    // and the queued Cancel answers it.
    peer.Answer("#CFG\r\n", "ver,FMS 1.0\r\n");
    messages.Queue(MsgResult::Cancel);
    Upload();
    EXPECT_EQ(peer.Received(), "#CFG\r\n#RESET\r\n");
    EXPECT_EQ(Log(), (QStringList{"Entering in CFG mode !",
                                  "ORVEX FMS interface detected : ver,FMS 1.0",
                                  "Try to enter in update mode!",
                                  "ERROR : entering in upgrade mode . Please retry ."}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith("If you want force upgrade"));
    // Unlike a failure during the pages, Cancel puts back the user's 9600 and leaves the timer
    // running.
    EXPECT_EQ(link().ComPort1.BaudRate(), 9600);
    EXPECT_FALSE(link().ReplyCaptureActive);
    EXPECT_TRUE(link().Timer_serial.isActive());
    EXPECT_FALSE(form1->Form3()->Waiting());
}

TEST_F(ScriptedUploadTest, AnswersThatStopShortOfTheUpload)
{
    // Each case gets one step further. Without a line end the version cannot be read, so the
    // upload stops before "#RESET", still at 9600 and with capture on. The other two have already
    // switched to 115200 and stay there. A lone K passes as a greeting, logged as 4B, but is too
    // short to hold the hardware version.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> answers;
        std::string wire;
        QStringList log;
        bool capture;
        int rate;
    } cases[] = {
        {"a version line without its line end",
         {{"#CFG\r\n", "ver,FMS 1.0"}},
         "#CFG\r\n",
         {"Entering in CFG mode !",
          "ERROR : decoding version 2. Please disconect and reconect the interface."},
         true,
         9600},
        {"no K to the greeting",
         {{"#CFG\r\n", "ver,FMS 1.0\r\n"}, {"#RESET\r\n", "booting\r\n"}},
         "#CFG\r\n#RESET\r\n\xC1",
         {"Entering in CFG mode !", "ORVEX FMS interface detected : ver,FMS 1.0",
          "Try to enter in update mode!", "ERROR : no K received from bootloader"},
         false,
         115200},
        {"a greeting without the hardware version",
         {{"#CFG\r\n", "ver,FMS 1.0\r\n"}, {"#RESET\r\n", "booting\r\n"}, {"\xC1", "K"}},
         "#CFG\r\n#RESET\r\n\xC1",
         {"Entering in CFG mode !", "ORVEX FMS interface detected : ver,FMS 1.0",
          "Try to enter in update mode!", "DEVICE version is : 4B",
          "ERROR : the bootloader's answer is too short to tell the hardware version"},
         false,
         115200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link().ComPort1.Close();
        // A fresh script drops the answers and recorded bytes of the previous case, so the
        // received bytes can be compared from the start.
        peer.With([](ScriptedDevice& d) { d = ScriptedDevice(); });
        for (const auto& [trigger, reply] : c.answers)
            peer.Answer(trigger, reply);
        // Reconnecting also brings the rate back to 9600, which the later cases leave at 115200.
        Connect(9600);
        page->Memo1->clear();
        Upload();
        EXPECT_EQ(peer.Received(), c.wire);
        EXPECT_EQ(Log(), c.log);
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(link().ReplyCaptureActive, c.capture);
        EXPECT_TRUE(link().Timer_serial.isActive());
        EXPECT_EQ(link().ComPort1.BaudRate(), c.rate);
        EXPECT_FALSE(form1->Form3()->Waiting());
    }
}

TEST_F(ScriptedUploadTest, ChecksBeforeTheProbe)
{
    page->LabeledEdit4->setText("...");
    Upload();
    EXPECT_EQ(Log(), QStringList{"ERROR : UPD file not exist !"});
    EXPECT_EQ(messages.Texts(), QStringList{"No UPD file!"});
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);

    page->Memo1->clear();
    messages.shown.clear();
    UseFile(LengthField(0) + Pages(1, 1));
    // The file is valid again by now, so the closed port is the only thing left to stop the
    // upload.
    link().ComPort1.Close();
    Upload();
    EXPECT_EQ(Log(), QStringList{"ERROR : Please connect to serial port first!"});
    EXPECT_EQ(messages.Texts(), QStringList{"Please connect to serial port first!"});
    EXPECT_TRUE(form1->Form2()->isVisible());
    // Covers both halves of the test: neither refusal sent a byte to the device.
    EXPECT_EQ(peer.Received(), "");
    EXPECT_FALSE(form1->Form3()->Waiting());
}

}  // namespace
}  // namespace tv::test
