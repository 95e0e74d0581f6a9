#include "blog/VornickBlogTemplateResourcePolicy.h"

#include "tests/blog/LoopbackSyncStepTestSupport.h"
#include "tests/platform/net/LoopbackHTTPServer.h"

#include "app/VornickHTMLTree.h"
#include "blog/VornickPublishedBlog.h"
#include "documents/VornickDiskWebResourceCache.h"
#include "platform/net/URLResponse.h"
#include "platform/web/WebDataSource.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebView.h"

#include <gtest/gtest.h>

#include <fstream>

namespace brevanton {
namespace {

using testserver::LoopbackHTTPServer;
using testserver::TestHTTPRequest;
using testserver::TestHTTPResponse;

TestHTTPResponse answer(std::string body, std::string type, int status = 200)
{
    TestHTTPResponse response;
    response.status = status;
    response.headers.emplace_back("Content-Type", std::move(type));
    response.body = std::move(body);
    return response;
}

void writeText(const std::string& path, const std::string& text)
{
    ASSERT_TRUE(createDirectory(path.substr(0, path.rfind('/'))));
    std::ofstream(path) << text;
}

class VornickBlogTemplateResourcePolicyTest : public LoopbackSyncStepTest {
protected:
    void SetUp() override
    {
        LoopbackSyncStepTest::SetUp();
        m_server = std::make_unique<LoopbackHTTPServer>([this](const TestHTTPRequest& request) { return respond(request); });
        Dictionary description { { u"identifierUsedByBlogService", Value(u"1") }, { u"title", Value(u"Blog") },
                                 { u"browseURLString", Value(toUTF16(m_server->url("/"))) } };
        m_blog = integrator().importBlogDescription(description, nullptr, std::nullopt);
        ASSERT_TRUE(m_blog);
        ASSERT_TRUE(m_blog->blogFolderURL());
        m_blogFolder = *m_blog->blogFolderURL()->fileSystemPath();
        m_resources = m_folder + "/application-resources";
        ASSERT_TRUE(createDirectory(m_resources));
    }

    void TearDown() override
    {
        m_blog->releaseWebResourceCache();
        m_server.reset();
        LoopbackSyncStepTest::TearDown();
    }

    virtual TestHTTPResponse respond(const TestHTTPRequest& request)
    {
        if (request.target == "/site.css")
            return answer("p { color: red }", "text/css");
        if (request.target == "/moved.css")
            return TestHTTPResponse::redirect(302, "http://localhost:" + std::to_string(m_server->port()) + "/redirected.css");
        if (request.target == "/missing.png")
            return answer("<html>Not found</html>", "text/html", 404);
        return answer("unexpected", "text/plain", 500);
    }

    VornickBlogTemplateResourcePolicy policy()
    {
        VornickBlogTemplateResourcePolicy made(m_blog);
        made.addSiteURLString(u"https://account.example/wp/");
        made.setApplicationResourcesFolderURL(URL::fileURLWithPath(m_resources, true));
        return made;
    }

    std::vector<std::string> requestedTargets() const
    {
        std::vector<std::string> targets;
        for (auto& request : m_server->requests())
            targets.push_back(request.target);
        std::sort(targets.begin(), targets.end());
        return targets;
    }

    std::unique_ptr<LoopbackHTTPServer> m_server;
    std::shared_ptr<VornickPublishedBlog> m_blog;
    std::string m_blogFolder;
    std::string m_resources;
};

TEST_F(VornickBlogTemplateResourcePolicyTest, DecidesByPlaceBeforeAnyRequest)
{
    auto decide = [&](const std::string& url) {
        auto parsed = url.starts_with("file://") ? URL::fileURLWithPath(url.substr(7), false) : URL::create(std::string_view(url));
        EXPECT_TRUE(parsed) << url;
        return parsed ? policy().requestToLoad(URLRequest(*parsed)) : std::nullopt;
    };
    writeText(m_blogFolder + "/templates/page.html", "<p>");
    writeText(m_resources + "/EmptyPostView.html", "<p>");

    EXPECT_TRUE(decide(m_server->url("/wp-content/theme.css")));
    EXPECT_TRUE(decide("https://ACCOUNT.example/wp-includes/x.js"));
    EXPECT_TRUE(decide("file://" + m_blogFolder + "/templates/page.html"));
    EXPECT_TRUE(decide("file://" + m_resources + "/EmptyPostView.html"));
    EXPECT_TRUE(decide("data:text/css,p%7Bcolor:red%7D"));

    // Another host, another scheme, credentials in the address.
    EXPECT_FALSE(decide("http://localhost:" + std::to_string(m_server->port()) + "/x.css"));
    EXPECT_FALSE(decide("https://cdn.example/x.css"));
    EXPECT_FALSE(decide("ftp://127.0.0.1/x.css"));
    EXPECT_FALSE(decide("http://user:secret@127.0.0.1:" + std::to_string(m_server->port()) + "/x.css"));
    // Root-relative references of a local page land on the disk's root.
    EXPECT_FALSE(decide("file:///wp-includes/css/dist/block-library/style.min.css"));
    EXPECT_FALSE(decide("file:///etc/passwd"));
    // ".." and links out of the blog's folder.
    EXPECT_FALSE(decide("file://" + m_blogFolder + "/templates/../../outside.html"));
    writeText(m_folder + "/outside/secret.css", "secret");
    ASSERT_EQ(::symlink((m_folder + "/outside").c_str(), (m_blogFolder + "/templates/link").c_str()), 0);
    EXPECT_FALSE(decide("file://" + m_blogFolder + "/templates/link/secret.css"));
    // A folder whose name only starts like the blog's.
    writeText(m_blogFolder + "-other/x.css", "x");
    EXPECT_FALSE(decide("file://" + m_blogFolder + "-other/x.css"));

    // A site request follows no redirect.
    auto allowed = decide(m_server->url("/site.css"));
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->maximumRedirects(), 0);
    EXPECT_TRUE(m_server->requests().empty());
}

TEST_F(VornickBlogTemplateResourcePolicyTest, CachedCopiesAnswerWithoutARequestFromAnyHost)
{
    auto cache = std::dynamic_pointer_cast<VornickDiskWebResourceCache>(m_blog->webResourceCache());
    ASSERT_TRUE(cache);
    for (auto url : { m_server->url("/cached.css"), std::string("https://fonts.example/font.css") }) {
        URLResponse response(*URL::create(std::string_view(url)), u"text/css", 3);
        std::string body = "b{}";
        ASSERT_TRUE(cache->storeCachedURLResponse(response, Data(body.begin(), body.end())));
        auto decided = policy().requestToLoad(URLRequest(response.url()));
        ASSERT_TRUE(decided);
        EXPECT_TRUE(decided->url().isFileURL()) << toUTF8(decided->url().absoluteString());
        EXPECT_EQ(decided->url(), cache->cachedFileURLForURL(response.url()));
    }
}

TEST_F(VornickBlogTemplateResourcePolicyTest, HostileTemplateLoadsOnlyWhatThePolicyAllows)
{
    std::string other = "http://localhost:" + std::to_string(m_server->port());
    writeText(m_folder + "/outside/secret.css", "body { color: blue }");
    std::string page = "<!DOCTYPE html><html><head>"
                       "<meta http-equiv=\"refresh\" content=\"0; url=" + other + "/refresh\">"
                       "<link rel=\"stylesheet\" href=\"/wp-includes/style.css\">"
                       "<link rel=\"stylesheet\" href=\"file://" + m_folder + "/outside/secret.css\">"
                       "<link rel=\"stylesheet\" href=\"" + other + "/evil.css\">"
                       "<link rel=\"stylesheet\" href=\"" + m_server->url("/site.css") + "\">"
                       "<link rel=\"stylesheet\" href=\"" + m_server->url("/moved.css") + "\">"
                       "</head><body><img src=\"" + m_server->url("/missing.png") + "\">"
                       "<iframe src=\"" + other + "/frame.html\"></iframe>"
                       "<iframe src=\"file://" + m_folder + "/outside/page.html\"></iframe></body></html>";
    writeText(m_blogFolder + "/templates/post-standard.html", page);
    writeText(m_folder + "/outside/page.html", "<p>outside</p>");

    auto tree = VornickHTMLTree::create();
    auto policy = std::make_shared<VornickBlogTemplateResourcePolicy>(this->policy());
    tree->setResourceLoadPolicy([policy](const URLRequest& request) { return policy->requestToLoad(request); });
    bool done = false;
    std::optional<Error> failure;
    tree->loadURL(URL::fileURLWithPath(m_blogFolder + "/templates/post-standard.html", false), true,
                  [&](const std::shared_ptr<WebView>&, const std::optional<Error>& error) {
                      done = true;
                      failure = error;
                  });
    ASSERT_TRUE(pollUntil([&] { return done; }));
    RunLoop::main().runFor(0.2);
    EXPECT_FALSE(failure);

    // Only the site's own sheet, the redirect's first answer and the image went out.
    EXPECT_EQ(requestedTargets(), (std::vector<std::string> { "/missing.png", "/moved.css", "/site.css" }));
    auto dataSource = tree->webView()->mainFrame()->dataSource();
    std::vector<std::u16string> loaded;
    for (auto& resource : dataSource->subresources())
        loaded.push_back(resource->url().absoluteString());
    for (auto& url : loaded)
        EXPECT_EQ(url.find(u"secret"), std::u16string::npos) << toUTF8(url);
    // Only 2xx answers count as loaded: the 404 page and the unfollowed redirect do not.
    const auto& successful = tree->successfullyLoadedURLStrings();
    EXPECT_TRUE(successful.contains(toUTF16(m_server->url("/site.css"))));
    EXPECT_FALSE(successful.contains(toUTF16(m_server->url("/missing.png"))));
    EXPECT_FALSE(successful.contains(toUTF16(m_server->url("/moved.css"))));
}

} // namespace
} // namespace brevanton
