#include "blog/VornickBlogTemplateResourcePolicy.h"

#include "tests/blog/TemplateResourcePolicyTestSupport.h"

#include "documents/VornickDiskWebResourceCache.h"
#include "platform/net/URLResponse.h"

#include <unistd.h>

namespace brevanton {
namespace {

using namespace templatepolicytest;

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

} // namespace
} // namespace brevanton
