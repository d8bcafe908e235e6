// The web client against real servers on 127.0.0.1: what counts as a text, what a download
// leaves behind, and what it refuses to trust.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

#include "net/WebClient.h"
#include "support/ProgramTest.h"
#include "support/TestWebServer.h"

namespace tv::test {
namespace {

// Returned by value, so a test can tighten one limit or clear the authority without touching the
// others. Limits not set here keep their defaults, and the text cases below depend on the default
// size cap.
WebLimits TestLimits()
{
    WebLimits limits;
    limits.extraAuthorities = TestAuthority();
    // Keeps a proxy configured on the machine from standing between the client and the local
    // server.
    limits.systemProxy = false;
    return limits;
}

// Runs the request to its end; the guard only catches a hang.
WebResult Wait(WebReply* reply)
{
    // An optional tells "Done has not come yet" apart from a result that reports failure.
    std::optional<WebResult> result;
    // The request has already been started when this connects, so Done must be emitted later, from
    // the event loop. A Done raised inside GetText or GetFile would be missed and the wait would
    // run into its guard.
    QObject::connect(reply, &WebReply::Done, [&result](const WebResult& r) { result = r; });
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value. After a time-out the caller gets a default WebResult.
    EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }));
    return result.value_or(WebResult{});
}

// The letters a to w repeat every 23 bytes. Since 23 shares no factor with powers of two, a block
// of such a size that is lost, repeated or moved changes the content and doesn't line up with the
// pattern again.
QByteArray Filled(qint64 size)
{
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i % 23);
    return bytes;
}

// An empty errorPart is contained in any string, so such a case leaves the wording of the error
// unchecked.
struct TextCase {
    const char* name;
    WebRoute route;
    bool ok;
    const char* errorPart;  // a part of the error's description
};

class WebTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(WebTextTest, OnlyAWholeShortAnswerWithStatus200IsAText)
{
    TestWebServer server;
    server.Route("/t.txt", GetParam().route);
    WebLimits limits = TestLimits();
    // Short only for the server that never answers: a loaded machine may take longer than that
    // for a whole answer, which must not turn into a time-out.
    if (GetParam().route.mode == WebRoute::Mode::Stall)
        limits.textTimeoutMs = 300;
    WebClient client(limits);
    const WebResult result = Wait(client.GetText(QUrl(server.BaseUrl() + "/t.txt")));
    EXPECT_EQ(result.ok, GetParam().ok) << result.error.toStdString();
    if (GetParam().ok)
        EXPECT_EQ(result.text, GetParam().route.body);
    else
        EXPECT_TRUE(result.text.isEmpty());
    // This runs for the successful cases too, where the empty errorPart makes it pass.
    EXPECT_TRUE(result.error.contains(QString::fromLatin1(GetParam().errorPart)))
        << result.error.toStdString();
    // Exactly one request also shows that a failed answer isn't asked for again. It must be fatal,
    // since the next line indexes the list.
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].userAgent, "iTarnivolator");
}

// announced is the length the server claims. The cases leave it at -1 for an ordinary answer, pass
// -2 where no length is to be given, and pass a number larger than the body to imitate a
// connection that breaks off early.
WebRoute Make(int status, QByteArray body, qint64 announced = -1,
              WebRoute::Mode mode = WebRoute::Mode::Whole)
{
    WebRoute route;
    route.status = status;
    route.body = std::move(body);
    route.announced = announced;
    route.mode = mode;
    return route;
}

// The cap is inclusive: 64 * 1024 = 65536 bytes pass and 65537 fail. The unannounced case has no
// length to judge by, so the client has to count what arrives. In "truncated" 4 of 100 promised
// bytes come, and that partial text must not be handed out.
INSTANTIATE_TEST_SUITE_P(
    Answers, WebTextTest,
    ::testing::Values(
        TextCase{"plain", Make(200, "V1.28\r\n"), true, ""},
        TextCase{"exactlyTheCap", Make(200, Filled(64 * 1024)), true, ""},
        TextCase{"noLengthEndsAtClose", Make(200, "v3.4.45", -2), true, ""},
        TextCase{"errorPage", Make(404, "<html>V9.9</html>"), false, "status 404"},
        TextCase{"serverError", Make(500, "oops"), false, "status 500"},
        TextCase{"oversizeAnnounced", Make(200, Filled(64 * 1024 + 1)), false, "more than"},
        TextCase{"oversizeUnannounced", Make(200, Filled(200 * 1024), -2), false, "more than"},
        TextCase{"truncated", Make(200, "V1.2", 100), false, ""},
        TextCase{"stalled", Make(200, "", -1, WebRoute::Mode::Stall), false, "did not answer"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TrustCase {
    const char* name;
    ServerCertificate certificate;
    bool trustTestAuthority;
    bool ok;
};

class WebTrustTest : public ::testing::TestWithParam<TrustCase> {};

TEST_P(WebTrustTest, CertificatesAndHostNamesAreAlwaysVerified)
{
    // The first argument selects https, and the second picks the certificate the server presents.
    TestWebServer server(true, GetParam().certificate);
    server.Text("/t.txt", "V1.28");
    WebLimits limits = TestLimits();
    // Without the extra authority even the good certificate must fail, which shows that the
    // positive case passes because of the authority and not because checking is off.
    if (!GetParam().trustTestAuthority)
        limits.extraAuthorities.clear();
    WebClient client(limits);
    const WebResult result = Wait(client.GetText(QUrl(server.BaseUrl() + "/t.txt")));
    EXPECT_EQ(result.ok, GetParam().ok) << result.error.toStdString();
    // A refused server never sees the request.
    EXPECT_EQ(server.requests.size(), GetParam().ok ? 1 : 0);
}

// Success needs both a certificate from the given authority and a matching host name. Each of the
// three failing rows breaks just one condition, so a failure points at the check that was lost.
INSTANTIATE_TEST_SUITE_P(
    Servers, WebTrustTest,
    ::testing::Values(TrustCase{"trusted", ServerCertificate::Trusted, true, true},
                      TrustCase{"authorityNotGiven", ServerCertificate::Trusted, false, false},
                      TrustCase{"unknownAuthority", ServerCertificate::Stranger, true, false},
                      TrustCase{"otherHostName", ServerCertificate::OtherHost, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The plain server would answer this path properly, so the failure comes from the client. The
// empty request list shows that it refuses before sending anything.
TEST(WebClientTest, PlainHttpIsNeverAsked)
{
    TestWebServer plain(false);
    plain.Text("/t.txt", "V1.28");
    WebClient client(TestLimits());
    const WebResult result = Wait(client.GetText(QUrl(plain.BaseUrl() + "/t.txt")));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.startsWith("Only https addresses are used")) << result.error.toStdString();
    EXPECT_TRUE(plain.requests.isEmpty());
}

TEST(WebClientTest, RedirectsAreFollowedButNeverFromHttpsToHttp)
{
    TestWebServer server;
    TestWebServer plain(false);
    plain.Text("/t.txt", "V6.66");
    server.Text("/t.txt", "V1.28");
    // Both targets exist and would return a text; they differ in scheme, so the expected outcome
    // depends on that alone.
    for (const auto& [target, ok] : {std::pair{server.BaseUrl() + "/t.txt", true},
                                     std::pair{plain.BaseUrl() + "/t.txt", false}}) {
        WebRoute moved = Make(302, "");
        moved.headers = {{"Location", target.toUtf8()}};
        // Replaces the route of the previous round, so one server serves both rounds.
        server.Route("/moved", moved);
        WebClient client(TestLimits());
        const WebResult result = Wait(client.GetText(QUrl(server.BaseUrl() + "/moved")));
        EXPECT_EQ(result.ok, ok) << target.toStdString() << ": " << result.error.toStdString();
        // A refused redirect must also leave the text empty, so that neither the 302 body nor
        // V6.66 leaks into the result.
        EXPECT_EQ(result.text, ok ? QByteArray("V1.28") : QByteArray());
    }
    EXPECT_TRUE(plain.requests.isEmpty());
}

TEST(WebClientTest, StatusCheckDropsAnyBody)
{
    TestWebServer server;
    // 300 KiB is well above the 64 KiB cap that GetText enforces, so success here means the text
    // cap does not apply to a status check.
    server.Text("/", Filled(300 * 1024));
    WebClient client(TestLimits());
    EXPECT_TRUE(Wait(client.GetStatus(QUrl(server.BaseUrl() + "/"))).ok);
    // Same path with status 404: the result follows the status even though a body comes with it.
    server.Text("/", "gone", 404);
    EXPECT_FALSE(Wait(client.GetStatus(QUrl(server.BaseUrl() + "/"))).ok);
}

// What a download leaves in its folder.
class WebFileTest : public ::testing::Test {
protected:
    // Hidden files are listed as well, so a temporary file whose name starts with a dot can't
    // escape the checks.
    QStringList Files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }
    QString Target() const { return folder.path() + "/fw.upd"; }

    // Created afresh for each test and removed with its contents when the fixture is destroyed, so
    // leftovers of one test can't reach another.
    QTemporaryDir folder;
    TestWebServer server;
};

struct FileCase {
    const char* name;
    WebRoute route;
    qint64 cap;
    int stallMs;
    const char* errorPart;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from WebFileTest.
class WebFileFailureTest : public WebFileTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(WebFileFailureTest, NoPartialFileIsLeft)
{
    server.Route("/fw.upd", GetParam().route);
    WebLimits limits = TestLimits();
    limits.maxFileBytes = GetParam().cap;
    limits.downloadStallMs = GetParam().stallMs;
    WebClient client(limits);
    const WebResult result = Wait(client.GetFile(QUrl(server.BaseUrl() + "/fw.upd"), Target()));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QString::fromLatin1(GetParam().errorPart)))
        << result.error.toStdString();
    // Neither the target nor a temporary file may remain, whichever way the download failed.
    EXPECT_EQ(Files(), QStringList());
}

// Each row lets one limit act: where size is not the subject the cap is 1 MiB, and where stalling
// is not the subject the wait is 60 seconds. The over-cap rows send 5000 bytes against 4096, once
// with the length known beforehand and once without.
INSTANTIATE_TEST_SUITE_P(
    Downloads, WebFileFailureTest,
    ::testing::Values(
        FileCase{"notFound", Make(404, "<html>no</html>"), 1 << 20, 60000, "status 404"},
        FileCase{"truncated", Make(200, Filled(5000), 9000), 1 << 20, 60000, ""},
        FileCase{"overCapAnnounced", Make(200, Filled(5000)), 4096, 60000, "more than"},
        FileCase{"overCapUnannounced", Make(200, Filled(5000), -2), 4096, 60000, "more than"},
        FileCase{"stalledMidway",
                 [] {
                     // Make has no parameter for sent, hence the lambda. The server stops after
                     // 1000 of 5000 bytes, so the 300 ms stall limit has to end a download that
                     // had already begun.
                     WebRoute route = Make(200, Filled(5000), -1, WebRoute::Mode::HoldAfter);
                     route.sent = 1000;
                     return route;
                 }(),
                 1 << 20, 300, "did not answer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebFileTest, AWholeDownloadLandsUnderItsName)
{
    // Larger than the 64 KiB text cap, which therefore must not limit files.
    const QByteArray body = Filled(200 * 1024);
    server.Text("/fw.upd", body);
    WebClient client(TestLimits());
    WebReply* reply = client.GetFile(QUrl(server.BaseUrl() + "/fw.upd"), Target());
    // Starts at -1 so that a download without any Progress signal fails the comparison with the
    // body size.
    qint64 lastReceived = -1;
    QObject::connect(reply, &WebReply::Progress,
                     [&](qint64 received, qint64) { lastReceived = received; });
    EXPECT_TRUE(Wait(reply).ok);
    EXPECT_EQ(lastReceived, body.size());
    // The exact list also proves that no temporary file stays beside the finished one.
    EXPECT_EQ(Files(), QStringList{"fw.upd"});
    QFile file(Target());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);
}

TEST_F(WebFileTest, CancelRemovesTheTemporaryFile)
{
    WebRoute route = Make(200, Filled(5000), -1, WebRoute::Mode::HoldAfter);
    route.sent = 1000;
    server.Route("/fw.upd", route);
    WebClient client(TestLimits());
    WebReply* reply = client.GetFile(QUrl(server.BaseUrl() + "/fw.upd"), Target());
    // Wait can't be used here, because it would block until Done and this server holds the answer
    // back.
    std::optional<WebResult> result;
    QObject::connect(reply, &WebReply::Done, [&](const WebResult& r) { result = r; });
    // Cancelling before the request reached the server would test a different situation.
    ASSERT_TRUE(WaitUntil([&] { return server.requests.size() == 1; }));
    // What has arrived so far is never under the final name.
    EXPECT_FALSE(QFile::exists(Target()));
    reply->Cancel();
    // Checked without running the event loop again, so Cancel has to emit Done before it returns.
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->cancelled);
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(Files(), QStringList());
}

TEST_F(WebFileTest, AFolderThatCannotTakeTheFileFailsClearly)
{
    server.Text("/fw.upd", "bytes");
    WebClient client(TestLimits());
    // The subfolder "no" doesn't exist, so the target can't be opened although the server's answer
    // is good.
    const WebResult result =
        Wait(client.GetFile(QUrl(server.BaseUrl() + "/fw.upd"), folder.path() + "/no/fw.upd"));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains("could not be created")) << result.error.toStdString();
}

}  // namespace
}  // namespace tv::test
