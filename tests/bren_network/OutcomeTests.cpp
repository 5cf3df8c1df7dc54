#include <gmock/gmock.h>

#include "platform/Text.h"
#include "tests/bren_network/NetworkFixture.h"

namespace bren::test {
namespace {

using OutcomeTest = NetworkTest;
using namespace std::chrono_literals;

constexpr auto ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
constexpr auto tenOfHundred = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789";

TEST_F(OutcomeTest, TellsWhyThereIsNoAnswer) {
    expectWarning("failed: connection lost");
    expectWarning("failed: time-out");
    expectWarning("failed: other failure");
    auto read = &RawServer::readHeader;
    auto write = &RawServer::write;
    for (auto& [name, script, kind] : std::vector<std::tuple<std::string, RawServer::Script, std::string>>{
             {"answers", RawServer::answering(ok), "none"},
             {"closes at once", [=](int s) { read(s); }, "connection lost"},
             {"resets before the answer", [=](int s) { read(s), RawServer::reset(s); }, "connection lost"},
             {"truncates the body", RawServer::answering(tenOfHundred), "connection lost"},
             {"resets in the body", [=](int s) { read(s), write(s, tenOfHundred), RawServer::reset(s); },
              "connection lost"},
             {"truncates a chunk",
              RawServer::answering("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n64\r\nabc"),
              "connection lost"},
             {"says nothing", &RawServer::waitForClose, "time-out"},
             {"stands still in the body", [=](int s) { read(s), write(s, tenOfHundred), RawServer::waitForClose(s); },
              "time-out"},
             {"is no web server", RawServer::answering("SSH-2.0-x\r\n\r\n"), "other failure"},
             {"lies about its encoding",
              RawServer::answering("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc"),
              "other failure"},
         }) {
        RawServer server(script);
        auto task = taskFor(server.url("/path?secret=1"));
        task.request.timeout = kind == "time-out" ? 150ms : 60'000ms;
        auto answer = ask(std::move(task));
        EXPECT_EQ(kindOf(answer), kind) << name;
        EXPECT_EQ(answer.data.text(), kind == "none" ? "ok" : "") << name;
    }
    RawServer silent(&RawServer::waitForClose);
    auto handshake = taskFor("https://127.0.0.1:" + std::to_string(silent.port()));
    handshake.request.timeout = 150ms;
    EXPECT_EQ(kindOf(ask(std::move(handshake))), "time-out") << "a handshake that stands still";
}

TEST_F(OutcomeTest, TellsWhatCannotBeSent) {
    expectWarning("refused: invalid URL");
    expectWarning("failed: cannot connect");
    expectWarning("refused: file cannot be read");
    auto refused = "http://127.0.0.1:" + std::to_string(unusedPort());
    for (auto& [url, kind] : std::map<std::string, std::string>{{"", "invalid URL"},
                                                                {"no url", "invalid URL"},
                                                                {"file:///etc/passwd", "invalid URL"},
                                                                {"https://", "invalid URL"},
                                                                {refused, "cannot connect"},
                                                                {"https://name.invalid/", "cannot connect"}}) {
        auto answer = ask(taskFor(url));
        EXPECT_EQ(kindOf(answer), kind) << url;
        EXPECT_FALSE(answer.response) << url;
    }
    auto gone = upload(taskFor(refused), {{"f", "n", BrenFileUploadInfo::FileURL{"/no/such/file"}, ""}});
    EXPECT_EQ(kindOf(gone), "file cannot be read");
    auto folder = upload(taskFor(refused), {{"f", "n", BrenFileUploadInfo::FileURL{"/tmp"}, ""}});
    EXPECT_EQ(kindOf(folder), "file cannot be read");
}

TEST_F(OutcomeTest, RefusesWhatWouldBreakOutOfTheHeader) {
    expectWarning("malformed");
    auto url = "http://127.0.0.1:" + std::to_string(unusedPort());
    for (auto& [name, value] : std::vector<std::pair<std::string, std::string>>{{"X", "a\r\nEvil: secret"},
                                                                                {"X", "a\nsecret"},
                                                                                {"X", std::string("a\0secret", 8)},
                                                                                {"X: y\r\nZ", "secret"}}) {
        auto task = taskFor(url);
        task.request.headers.add(name, value);
        auto answer = ask(std::move(task));
        EXPECT_EQ(kindOf(answer), "other failure");
        EXPECT_EQ(answer.error->message.find("secret"), std::string::npos);
    }
    auto task = taskFor(url, "GET / HTTP/1.1\r\n\r\nGET");
    EXPECT_EQ(kindOf(ask(std::move(task))), "other failure");
    task = taskFor(url);
    task.authorization = "token\r\nEvil: 1";
    EXPECT_EQ(kindOf(ask(std::move(task))), "other failure");
}

TEST_F(OutcomeTest, TrustsTheFurtherAuthorityOnlyWhileItIsSet) {
    expectWarning("failed: certificate of");
    expectWarning("holds no certificate");
    expectWarning("Cannot read file");
    SecureServer server([](const Seen&) { return Reply{200, "ok", {}}; });
    EXPECT_EQ(kindOf(ask(taskFor(server.url("/")))), "none");
    ASSERT_TRUE(manager.setFurtherAuthorityFile(""));
    auto unknown = ask(taskFor(server.url("/")));
    EXPECT_EQ(kindOf(unknown), "certificate not trusted");
    EXPECT_THAT(unknown.error->message, ::testing::StartsWith("certificate of an unknown authority: "));
    ASSERT_TRUE(manager.setFurtherAuthorityFile(SecureServer::authorityFile()));
    EXPECT_EQ(kindOf(ask(taskFor("https://localhost:" + std::to_string(server.port())))), "none");
    // The authority is known, but its certificate does not name this host.
    auto another = ask(taskFor("https://other.localhost:" + std::to_string(server.port())));
    EXPECT_EQ(kindOf(another), "certificate not trusted");
    EXPECT_THAT(another.error->message, ::testing::StartsWith("certificate of another host: "));
    EXPECT_FALSE(manager.setFurtherAuthorityFile("/no/such/file"));
    EXPECT_FALSE(manager.setFurtherAuthorityFile("/etc/hostname"));
    EXPECT_EQ(kindOf(ask(taskFor(server.url("/")))), "none");
}

TEST_F(OutcomeTest, AnAnswerThatGrowsTooLargeEndsItsRequest) {
    expectWarning("answer too large");
    manager.setMaximumBodyKilobytes(64);
    // 128 KiB of zeros, packed with gzip.
    const auto bomb =
        std::string(
            "\037\213\010\000\000\000\000\000\002\003\355\301\061\001\000\000\000\302\240\365\117\355\141\015\240",
            25) +
        std::string(127, '\0') + std::string("\156\315\315\350\176\000\000\002\000", 9);
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"", std::string(64 * 1024, 'a'), "none"},
        {"", std::string(64 * 1024 + 1, 'a'), "answer too large"},
        {"Content-Encoding: gzip\r\n", bomb, "answer too large"}};
    for (auto& [header, body, kind] : cases) {
        RawServer server(RawServer::answering("HTTP/1.1 200 OK\r\n" + header +
                                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
        auto answer = ask(taskFor(server.url("/")));
        EXPECT_EQ(kindOf(answer), kind) << header << body.size();
        EXPECT_EQ(answer.data.size(), kind == "none" ? body.size() : 0) << header << body.size();
    }
    manager.setMaximumBodyKilobytes(256 * 1024);
}

TEST_F(OutcomeTest, DoesNotRepeatWhatTheServerMayHaveDone) {
    expectWarning("failed: connection lost");
    for (auto& [method, times] : std::map<std::string, int>{{"POST", 2}, {"GET", 3}}) {
        std::atomic<int> requests = 0;
        // Answers the first request of a connection and drops it at the second.
        RawServer server([&](int socket) {
            if (!RawServer::readHeader(socket)) return;
            ++requests;
            RawServer::write(socket, ok);
            if (RawServer::readHeader(socket)) ++requests;
        });
        EXPECT_EQ(kindOf(ask(taskFor(server.url("/")))), "none");
        EXPECT_EQ(kindOf(ask(taskFor(server.url("/"), method))), method == "GET" ? "none" : "connection lost");
        EXPECT_EQ(requests, times) << method;
    }
}

TEST_F(OutcomeTest, EndsRedirections) {
    expectWarning("failed: other failure");
    SecureServer server([&](const Seen& seen) {
        if (seen.target == "/once") return Reply{302, "", {{"Location", "/there"}}};
        if (seen.target == "/there") return Reply{200, "there", {}};
        if (seen.target == "/down") return Reply{302, "", {{"Location", "http://127.0.0.1/"}}};
        if (seen.target == "/file") return Reply{302, "", {{"Location", "file:///etc/passwd"}}};
        return Reply{302, "", {{"Location", seen.target}}};
    });
    auto once = ask(taskFor(server.url("/once")));
    EXPECT_EQ(once.data.text(), "there");
    EXPECT_EQ(once.response->url, server.url("/there"));
    for (auto path : {"/loop", "/down", "/file"}) EXPECT_EQ(kindOf(ask(taskFor(server.url(path)))), "other failure");
}

TEST_F(OutcomeTest, KeepsAuthorizationFromOtherHosts) {
    std::vector<bool> hadToken;
    auto note = [&](const Seen& seen) { hadToken.push_back(seen.headers.contains("authorization")); };
    SecureServer other([&](const Seen& seen) {
        note(seen);
        return Reply{200, "", {}};
    });
    SecureServer server([&](const Seen& seen) {
        note(seen);
        auto elsewhere = "https://localhost:" + std::to_string(other.port()) + "/";
        return Reply{302, "", {{"Location", seen.target == "/1" ? "/2" : elsewhere}}};
    });
    auto task = taskFor(server.url("/1"));
    task.authorization = "token";
    EXPECT_EQ(kindOf(ask(std::move(task))), "none");
    EXPECT_EQ(hadToken, (std::vector{true, true, false}));
}

TEST_F(OutcomeTest, PutsNoSecretIntoLogOrMessage) {
    expectWarning("failed: connection lost");
    expectWarning("refused: invalid URL");
    RawServer server([](int socket) { RawServer::readHeader(socket); });
    auto task = taskFor("http://user:SECRET@127.0.0.1:" + std::to_string(server.port()) + "/p?t=SECRET", "POST");
    task.authorization = "SECRET";
    task.request.headers.add("X-Key", "SECRET");
    task.request.body = Data("SECRET");
    task.params = tarvo::ValueMap{{"q", "SECRET"}};
    auto answer = ask(std::move(task));
    EXPECT_EQ(kindOf(answer), "connection lost");
    EXPECT_EQ(answer.error->message.find("SECRET"), std::string::npos);
    ask(taskFor("no url?t=SECRET"));
    auto lines = log();
    EXPECT_NE(lines.find("connection lost"), std::string::npos);
    EXPECT_EQ(lines.find("SECRET"), std::string::npos) << lines;
}

}  // namespace
}  // namespace bren::test
