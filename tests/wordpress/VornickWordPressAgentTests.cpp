#include "tests/wordpress/WordPressAgentTestSupport.h"

#include "platform/foundation/Assertions.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLError.h"
#include "toolkit/VornickErrors.h"
#include "wordpress/VornickWordPressRESTPayload.h"

using namespace brevanton::testserver;

namespace brevanton {
namespace {

using VornickWordPressAgentTests = WordPressAgentTest;

TEST_F(VornickWordPressAgentTests, TablesAndSizeVariants)
{
    EXPECT_EQ(VornickWordPressAgent::constantPostFormatDescriptions().size(), 10u);
    EXPECT_EQ(VornickWordPressAgent::constantPostFormatDescriptions().at(u"chat"), Value(u"Chat"));
    EXPECT_EQ(VornickWordPressAgent::constantPostStatusDescriptions().size(), 6u);
    EXPECT_EQ(VornickWordPressAgent::constantPostStatusDescriptions().at(u"pending"), Value(u"Pending Review"));
    EXPECT_TRUE(VornickWordPressAgent::userAgentString().starts_with(u"Brevanton"));

    Dictionary sizes {
        { u"thumbnail", Value(Dictionary { { u"file", Value(u"a-150x150.jpg") }, { u"mime-type", Value(u"image/jpeg") },
                                           { u"width", Value(150) }, { u"height", Value(u"100") } }) },
        { u"broken", Value(u"not a dictionary") },
        { u"odd", Value(Dictionary { { u"width", Value(true) }, { u"height", Value(Array {}) } }) },
    };
    Dictionary variants = VornickWordPressAgent::mediaItemVariantsDictionaryForWordPressSizesDictionary(sizes);
    ASSERT_EQ(variants.size(), 2u);
    Dictionary expected { { u"filename", Value(u"a-150x150.jpg") }, { u"mimeType", Value(u"image/jpeg") },
                          { u"pixelsWide", Value(150) }, { u"pixelsHigh", Value(100) } };
    EXPECT_EQ(variants[u"thumbnail"], Value(expected));
    EXPECT_FALSE(variants[u"odd"].contains(u"pixelsHigh"));
}

TEST_F(VornickWordPressAgentTests, RESTRootsOfSitesEndpointsAndTheHostedService)
{
    auto root = [&](std::optional<std::u16string> endpoint, int version = 0) {
        m_account->setRemoteEndpointURLString(std::move(endpoint));
        auto url = m_agent->wordPressRESTAPIURLForEndpointPath(u"posts", version);
        return url ? toUTF8(url->absoluteString()) : std::string("(none)");
    };
    useSite("https://blog.example.org/site");
    EXPECT_EQ(m_agent->hostNameToWatch(), u"blog.example.org");
    EXPECT_EQ(root(std::nullopt), "https://blog.example.org/site/wp-json/wp/v2");
    EXPECT_EQ(root(u"https://api.example.org/wp-json/"), "https://api.example.org/wp-json/wp/v2");
    EXPECT_EQ(root(u"https://api.example.org/wp-json/wp/v2"), "https://api.example.org/wp-json/wp/v2/");
    EXPECT_EQ(root(u"blog.example.org/wp-json"), "https://blog.example.org/wp-json/wp/v2") << "a schemeless endpoint gets https";
    EXPECT_EQ(root(u"https://blog.example.org/?rest_route=/"), "https://blog.example.org/?rest_route=/wp/v2");
    EXPECT_THROW(root(std::nullopt, 2), InternalInconsistencyException);

    m_account->setRootURLString(u"https://wordpress.com");
    m_account->setRemoteEndpointURLString(std::nullopt);
    m_agent->updateHostNameToWatchFromWordPressAccount();
    EXPECT_EQ(m_agent->hostNameToWatch(), u"wordpress.com");
    m_account->setRestAPIVersion(1);
    EXPECT_EQ(root(std::nullopt), "https://public-api.wordpress.com/rest/v1.1/");
    EXPECT_EQ(root(std::nullopt, 2), "https://public-api.wordpress.com/wp/v2/");
}

TEST_F(VornickWordPressAgentTests, RequestsMergeTheirQueryAndCarryTheLogin)
{
    LoopbackHTTPServer server([](const TestHTTPRequest&) { return jsonReply(200, "[]"); });
    useSite(server.url("/"), u"éditor", u"pass:word");

    RESTOutcome listing;
    send(listing, u"posts?context=edit", { { u"per_page", Value(50) }, { u"search", Value(u"a&b c") }, { u"context", Value(u"view") } });
    ASSERT_TRUE(listing.succeeded) << listing.error;
    EXPECT_EQ(listing.json, Value(Array {}));
    ASSERT_EQ(server.requestCount(), 1u);
    TestHTTPRequest request = server.requests()[0];
    EXPECT_EQ(request.target, "/wp-json/wp/v2/posts?context=view&per_page=50&search=a%26b%20c");
    std::string credentials = "\xC3\xA9" "ditor:pass:word";
    EXPECT_EQ(request.header("Authorization"), "Basic w6lkaXRvcjpwYXNzOndvcmQ=") << credentials;
    EXPECT_TRUE(request.header("User-Agent").starts_with("Brevanton"));

    // A site without pretty permalinks: the path travels in "rest_route".
    m_account->setRemoteEndpointURLString(toUTF16(server.url("/?rest_route=/")));
    RESTOutcome plain;
    send(plain, u"categories", { { u"page", Value(2) } });
    EXPECT_TRUE(plain.succeeded) << plain.error;
    EXPECT_EQ(server.requests().back().target, "/?rest_route=/wp/v2/categories&page=2");

    // JSON bodies are compact.
    m_account->setRemoteEndpointURLString(std::nullopt);
    Error error;
    m_account->setLoginID(u"author");
    ASSERT_TRUE(m_account->setPassword(u"x", &error));
    RESTOutcome posted;
    send(posted, u"/posts/7", {}, std::make_shared<VornickWordPressJSONPayload>(Dictionary { { u"title", Value(u"Hi") } }), u"POST");
    request = server.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/wp-json/wp/v2/posts/7");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.body, R"({"title":"Hi"})");
    EXPECT_NE(logText().find("POST with 14 bytes JSON data"), std::string::npos);
}

TEST_F(VornickWordPressAgentTests, RepliesAreCheckedAndFailuresComposed)
{
    LoopbackHTTPServer server([](const TestHTTPRequest& request) {
        if (request.target.ends_with("/ok-with-code"))
            return jsonReply(200, R"({"code":"odd","message":"Odd."})");
        if (request.target.ends_with("/unauthorized"))
            return jsonReply(401, R"({"code":"rest_forbidden","message":"Sorry, you are not allowed to do that.","data":{"status":401}})");
        if (request.target.ends_with("/empty"))
            return jsonReply(204, "");
        if (request.target.ends_with("/html"))
            return jsonReply(200, "<html>not JSON</html>");
        if (request.target.ends_with("/crash"))
            return jsonReply(500, "");
        if (request.target.ends_with("/crash-page"))
            return jsonReply(502, "<html>Bad gateway</html>");
        if (request.target.ends_with("/reset")) {
            TestHTTPResponse reset;
            reset.resetBeforeHeaders = true;
            return reset;
        }
        return jsonReply(200, "3");
    });
    useSite(server.url("/"));
    std::string base = server.url("/wp-json/wp/v2/");

    RESTOutcome outcome;
    send(outcome, u"ok-with-code");
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.domain(), VornickHTTPErrorDomain);
    EXPECT_EQ(outcome.error.code(), 200);
    EXPECT_EQ(toUTF8(outcome.error.localizedDescription()), "HTTP Error 200: code=odd: \"Odd.\" URL=\"" + base + "ok-with-code\"");

    outcome = {};
    send(outcome, u"unauthorized");
    EXPECT_EQ(outcome.error.code(), 401);
    EXPECT_EQ(toUTF8(outcome.error.localizedDescription()),
        "HTTP Error 401: code=rest_forbidden: \"Sorry, you are not allowed to do that.\" URL=\"" + base + "unauthorized\"");
    EXPECT_EQ(outcome.error.userInfo().at(u"json")[u"code"], Value(u"rest_forbidden"));
    EXPECT_EQ(outcome.error.userInfo().at(u"DebugDescription"), Value(outcome.error.localizedDescription()));

    outcome = {};
    send(outcome, u"empty");
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.json, std::nullopt);

    outcome = {};
    send(outcome, u"value");
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.json, Value(3));

    outcome = {};
    send(outcome, u"html");
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.code(), JSONReadingError) << "the parse error itself";

    // A failing status is a failure, with or without a body that reads as JSON.
    outcome = {};
    send(outcome, u"crash");
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.domain(), VornickHTTPErrorDomain);
    EXPECT_EQ(outcome.error.code(), 500);
    EXPECT_EQ(toUTF8(outcome.error.localizedDescription()), "HTTP Error 500: URL=\"" + base + "crash\"");
    outcome = {};
    send(outcome, u"crash-page");
    EXPECT_EQ(outcome.error.code(), 502);

    // A transport failure is the failure: it says what happened, no "HTTP Error".
    outcome = {};
    send(outcome, u"reset");
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.response, nullptr);
    EXPECT_EQ(outcome.error.domain(), URLErrorDomain);
    EXPECT_EQ(outcome.error.localizedDescription().find(u"HTTP Error"), std::u16string::npos) << outcome.error;
}

TEST_F(VornickWordPressAgentTests, WithoutAStoredPasswordNothingIsSent)
{
    LoopbackHTTPServer server([](const TestHTTPRequest&) { return jsonReply(200, "[]"); });
    useSite(server.url("/"), u"editor", u"");
    RESTOutcome outcome;
    send(outcome, u"posts");
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(outcome.error.is(VornickErrorDomain, VornickAccountIncompleteError)) << outcome.error;
    EXPECT_EQ(server.requestCount(), 0u) << "no request with an empty password";
}

// An endpoint stored off the site's origin (as an older version kept one a
// home page named): the request is refused naming both addresses, and no
// Authorization reaches the other port.
TEST_F(VornickWordPressAgentTests, AStoredEndpointOnAnotherPortIsNeverSentTheLogin)
{
    LoopbackHTTPServer site([](const TestHTTPRequest&) { return jsonReply(200, "{}"); });
    LoopbackHTTPServer elsewhere([](const TestHTTPRequest&) { return jsonReply(200, "{}"); });
    useSite(site.url("/"));
    struct Row {
        std::string endpoint;
        bool sent;
    };
    for (const Row& row : { Row { site.url("/wp-json/"), true }, Row { elsewhere.url("/wp-json/"), false } }) {
        m_account->setRemoteEndpointURLString(toUTF16(row.endpoint));
        RESTOutcome outcome;
        send(outcome, u"settings");
        EXPECT_EQ(outcome.succeeded, row.sent) << row.endpoint << ": " << outcome.error;
        if (row.sent)
            continue;
        EXPECT_TRUE(outcome.error.is(VornickErrorDomain, VornickCredentialsOriginRefusedError)) << outcome.error;
        std::string text = toUTF8(outcome.error.localizedDescription());
        EXPECT_NE(text.find(site.url("/")), std::string::npos) << text;
        EXPECT_NE(text.find(elsewhere.url("/wp-json/wp/v2/settings")), std::string::npos) << text;
    }
    ASSERT_EQ(site.requestCount(), 1u);
    EXPECT_TRUE(site.requests()[0].hasHeader("Authorization"));
    EXPECT_EQ(elsewhere.requestCount(), 0u);
}

TEST_F(VornickWordPressAgentTests, LoginsGoOnlyToTheAccountsOwnHostsOverHTTPS)
{
    useSite("http://blog.example.org/");
    RESTOutcome outcome;
    send(outcome, u"settings");
    EXPECT_TRUE(outcome.error.is(URLErrorDomain, URLErrorSecureConnectionFailed)) << outcome.error;
    EXPECT_NE(toUTF8(outcome.error.localizedDescription()).find("https"), std::string::npos);
    EXPECT_EQ(outcome.response, nullptr);

    m_account->setRootURLString(u"https://blog.example.org/");
    m_account->setRemoteEndpointURLString(u"api.example.net/wp-json/");
    auto may = [&](const char* url) { return m_agent->mayCarryCredentialsToURL(*URL::create(std::string(url))); };
    EXPECT_TRUE(may("https://blog.example.org/wp-json/wp/v2/posts"));
    EXPECT_FALSE(may("https://API.example.net/wp-json/wp/v2/posts")) << "a REST endpoint a home page named: only on the site's origin";
    EXPECT_FALSE(may("https://blog.example.org:8443/wp-json/")) << "another port of the same host";
    EXPECT_FALSE(may("http://blog.example.org/wp-json/"));
    EXPECT_FALSE(may("https://evil.example.com/wp-json/"));
    EXPECT_FALSE(may("http://127.0.0.1:8080/wp-json/")) << "loopback, but not the account's host";
    m_account->setRootURLString(u"http://127.0.0.1:8080/");
    EXPECT_TRUE(may("http://127.0.0.1:8080/wp-json/"));
    EXPECT_FALSE(may("ftp://127.0.0.1/"));
    m_account->setRootURLString(u"http://127.0.0.2:8080/");
    EXPECT_TRUE(may("http://127.0.0.2:8080/wp-json/")) << "all of 127.0.0.0/8 is this computer";
    m_account->setRootURLString(u"http://127.0.0.1.example.org/");
    EXPECT_FALSE(may("http://127.0.0.1.example.org/wp-json/"));
}

// A TLS server with a certificate nobody vouches for: the request fails in
// the handshake, so no byte of it (nor the login) goes out.
TEST_F(VornickWordPressAgentTests, UnknownCertificatesFailBeforeTheRequest)
{
    std::string key = m_folder + "/key.pem", certificate = m_folder + "/certificate.pem";
    std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -days 1 -keyout "
        + key + " -out " + certificate + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "the openssl tool could not make a certificate";
    int port = 0;
    {
        LoopbackHTTPServer probe([](const TestHTTPRequest&) { return TestHTTPResponse {}; });
        port = probe.port();
    }
    std::string received = m_folder + "/received.txt";
    std::string serve = "openssl s_server -quiet -accept 127.0.0.1:" + std::to_string(port) + " -cert " + certificate + " -key " + key
        + " >" + received + " 2>/dev/null & echo $!";
    FILE* pipe = ::popen(serve.c_str(), "r");
    ASSERT_TRUE(pipe);
    int pid = 0;
    ASSERT_EQ(std::fscanf(pipe, "%d", &pid), 1);
    ::pclose(pipe);
    // Wait until it listens (up to 30 s: it may be slow to start on a busy machine).
    for (int attempt = 0; attempt < 1500; ++attempt) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        bool listening = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (listening)
            break;
        ::usleep(20000);
    }
    useSite("https://127.0.0.1:" + std::to_string(port) + "/");
    RESTOutcome outcome;
    send(outcome, u"settings");
    ::kill(pid, SIGTERM);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.domain(), URLErrorDomain);
    EXPECT_TRUE(outcome.error.code() == URLErrorServerCertificateUntrusted || outcome.error.code() == URLErrorSecureConnectionFailed)
        << outcome.error;
    auto text = readFile(received);
    EXPECT_TRUE(!text || text->empty()) << "the server read request bytes";
}

TEST_F(VornickWordPressAgentTests, SiteSettingsBecomeTheBlogDescription)
{
    std::string reply;
    int status = 200;
    LoopbackHTTPServer server([&](const TestHTTPRequest&) { return jsonReply(status, reply); });
    useSite(server.url("/"));

    reply = R"({"title":"Field Notes","description":"","url":"http://127.0.0.1/","email":"a@example.org","timezone":"Europe/Berlin",)"
            R"("date_format":"F j, Y","time_format":"g:i a","start_of_week":1,"language":"en_US","posts_per_page":10})";
    m_agent->requestBlogDescriptionsUsingWordPressRESTAPI();
    ASSERT_TRUE(waitForAnswer(1));
    ASSERT_EQ(m_delegate.received.size(), 1u);
    ASSERT_EQ(m_delegate.received[0].size(), 1u);
    Dictionary description = m_delegate.received[0][0];
    EXPECT_EQ(description[u"title"], Value(u"Field Notes"));
    EXPECT_EQ(description[u"identifierUsedByBlogService"], Value(u"1"));
    EXPECT_EQ(description[u"browseURLString"], Value(u"http://127.0.0.1/"));
    EXPECT_EQ(description[u"wordPressTimeZone"], Value(u"Europe/Berlin"));
    EXPECT_EQ(description[u"wordPressDateFormat"], Value(u"F j, Y"));
    EXPECT_EQ(description[u"postStatuses"], Value(VornickWordPressAgent::constantPostStatusDescriptions()));
    EXPECT_NE(logText().find("Known site: \"Field Notes\" at http://127.0.0.1/"), std::string::npos);
    EXPECT_EQ(server.requests()[0].target, "/wp-json/wp/v2/settings");

    reply = R"({"url":"http://127.0.0.1/"})";
    m_agent->requestBlogDescriptionsUsingWordPressRESTAPI();
    ASSERT_TRUE(waitForAnswer(2));
    EXPECT_TRUE(m_delegate.failures.back().is(VornickErrorDomain, 47));

    reply = "[1,2]";
    m_agent->requestBlogDescriptionsUsingWordPressRESTAPI();
    ASSERT_TRUE(waitForAnswer(3));
    EXPECT_TRUE(m_delegate.failures.back().is(VornickErrorDomain, 38));
}

TEST_F(VornickWordPressAgentTests, WrongLoginsAreReportedAsSuch)
{
    std::string reply;
    int status = 401;
    LoopbackHTTPServer server([&](const TestHTTPRequest&) { return jsonReply(status, reply); });
    useSite(server.url("/"));

    reply = R"({"code":"incorrect_password","message":"The provided password is an invalid application password.","data":{"status":401}})";
    m_agent->requestBlogDescriptionsUsingWordPressRESTAPI();
    ASSERT_TRUE(waitForAnswer(1));
    ASSERT_EQ(m_delegate.failures.size(), 1u);
    EXPECT_TRUE(m_delegate.failures[0].is(VornickErrorDomain, 49)) << m_delegate.failures[0];
    ASSERT_NE(m_delegate.failures[0].underlyingError(), nullptr);
    EXPECT_EQ(m_delegate.failures[0].underlyingError()->code(), 401);
    EXPECT_NE(logText().find("INVALID_PASSWORD: WordPress rejected the provided password."), std::string::npos);

    reply = R"({"code":"invalid_username","message":"Unknown username. Check again or try your email address.","data":{"status":401}})";
    m_agent->requestBlogDescriptionsUsingWordPressRESTAPI();
    ASSERT_TRUE(waitForAnswer(2));
    EXPECT_TRUE(m_delegate.failures[1].is(VornickErrorDomain, 48));

    // What WordPress 6.1 answers /settings for a wrong application password
    // or an unknown user alike.
    reply = R"({"code":"rest_forbidden","message":"Sorry, you are not allowed to do that.","data":{"status":401}})";
    m_agent->requestBlogDescriptionsUsingWordPressRESTAPI();
    ASSERT_TRUE(waitForAnswer(3));
    EXPECT_TRUE(m_delegate.failures[2].is(VornickErrorDomain, 49)) << m_delegate.failures[2];

    reply = R"({"error":"MISSING_AUTHORIZATION_HEADER"})";
    status = 403;
    m_agent->requestBlogDescriptionsUsingWordPressRESTAPI();
    ASSERT_TRUE(waitForAnswer(4));
    // "error" alone is no failure code; the 403 is.
    EXPECT_TRUE(m_delegate.failures[3].is(VornickHTTPErrorDomain, 403)) << m_delegate.failures[3];
    EXPECT_NE(logText().find("The MISSING_AUTHORIZATION_HEADER error indicates"), std::string::npos);
    EXPECT_NE(logText().find("Continuing sync, but it's likely that REST authentication is not functioning correctly"), std::string::npos);
    EXPECT_EQ(logText().find("ERROR getting /settings"), std::string::npos);
}

} // namespace
} // namespace brevanton
