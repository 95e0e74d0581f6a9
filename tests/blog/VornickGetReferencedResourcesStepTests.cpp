#include "blog/VornickGetReferencedResourcesStep.h"

#include "tests/blog/LoopbackSyncStepTestSupport.h"
#include "tests/platform/net/LoopbackHTTPServer.h"

#include "blog/VornickPublishedBlog.h"
#include "blog/VornickPublishedBlogPost.h"
#include "documents/VornickDiskWebResourceCache.h"
#include "documents/VornickWebResourceCache.h"
#include "platform/net/URLResponse.h"
#include "platform/net/WebResource.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace brevanton {
namespace {

using testserver::LoopbackHTTPServer;
using testserver::TestHTTPRequest;
using testserver::TestHTTPResponse;

TestHTTPResponse resource(std::string body, std::string contentType = "image/png", int status = 200)
{
    TestHTTPResponse response;
    response.status = status;
    response.headers.emplace_back("Content-Type", std::move(contentType));
    response.body = std::move(body);
    return response;
}

std::string bodyOf(const std::shared_ptr<WebResource>& cached)
{
    return cached ? std::string(cached->data().begin(), cached->data().end()) : std::string("(not cached)");
}

// A loopback site that counts the requests for each target; it answers each
// by `answer`, by default with an image naming the target.
class CountingSite {
public:
    using Answer = std::function<TestHTTPResponse(const std::string& target)>;

    explicit CountingSite(Answer answer = [](const std::string& target) { return resource("image " + target); })
        : m_answer(std::move(answer))
    {
    }

    std::string url(const std::string& path) const { return m_server.url(path); }
    int maxConcurrentRequests() const { return m_server.maxConcurrentRequests(); }

    std::map<std::string, int> hits() const
    {
        std::lock_guard lock(m_mutex);
        return m_hits;
    }

private:
    Answer m_answer;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_hits;
    // Last: it stops answering before what its answers use goes.
    LoopbackHTTPServer m_server { [this](const TestHTTPRequest& request) {
        {
            std::lock_guard lock(m_mutex);
            ++m_hits[request.target];
        }
        return m_answer(request.target);
    } };
};

class VornickGetReferencedResourcesStepTest : public LoopbackSyncStepTest {
protected:
    void SetUp() override
    {
        LoopbackSyncStepTest::SetUp();
        Dictionary description { { u"identifierUsedByBlogService", Value(u"1") }, { u"title", Value(u"Blog") } };
        m_blog = integrator().importBlogDescription(description, nullptr, std::nullopt);
        ASSERT_TRUE(m_blog);
        addSteps();
    }

    // Gives m_session a blog step for the blog, and it the step under test.
    void addSteps()
    {
        Dictionary description { { u"identifierUsedByBlogService", Value(u"1") }, { u"title", Value(u"Blog") } };
        auto blogStep = m_session->addStepForBlogWithDescription(description);
        ASSERT_TRUE(blogStep);
        m_step = std::make_shared<VornickGetReferencedResourcesStep>(u"getResources", u"Get Referenced Images, etc.");
        std::weak_ptr<VornickGetReferencedResourcesStep> weakStep = m_step;
        m_step->setStartBlock([this, weakStep] {
            if (auto step = weakStep.lock()) {
                step->setWebResourceCache(m_cache);
                step->gatherResourceNeeds();
                step->startGettingResources();
            }
        });
        blogStep->addStep(m_step);
    }

    std::shared_ptr<VornickPublishedBlogPost> addPost(const std::string& html, std::u16string type = u"html")
    {
        auto post = std::dynamic_pointer_cast<VornickPublishedBlogPost>(context().insertNewObject(u"BlogPost"));
        post->setBlog(m_blog);
        post->setSourceContentType(type);
        post->setSourceContentString(toUTF16(html));
        return post;
    }

    std::shared_ptr<WebResource> cached(const std::string& url) { return m_cache->cachedWebResourceForURL(*URL::create(url)); }

    // The progress of every status notification of the step, repeats left out.
    std::vector<double> progressSteps(const std::vector<RecordedSyncStepStatus>& posted)
    {
        std::vector<double> values;
        for (auto& status : posted) {
            if (status.name == u"getResources" && (values.empty() || values.back() != status.progress))
                values.push_back(status.progress);
        }
        return values;
    }

    std::shared_ptr<VornickWebResourceCache> m_cache = std::make_shared<VornickWebResourceCache>();
    std::shared_ptr<VornickPublishedBlog> m_blog;
    std::shared_ptr<VornickGetReferencedResourcesStep> m_step;
};

TEST_F(VornickGetReferencedResourcesStepTest, WebAnswersAreCachedAndFailuresOnlyLogged)
{
    LoopbackHTTPServer elsewhere([](const TestHTTPRequest&) { return resource("moved image", "image/gif"); });
    std::string movedTo = elsewhere.url("/new.gif");
    LoopbackHTTPServer site([&](const TestHTTPRequest& request) {
        const std::string& path = request.target;
        if (path == "/ok.png")
            return resource("png bytes");
        if (path == "/style.css")
            return resource("p { }", "text/css; charset=ISO-8859-1");
        if (path == "/missing.png")
            return resource("<h1>Not found</h1>", "text/html", 404);
        if (path == "/broken.png")
            return resource("<h1>Oops</h1>", "text/html", 500);
        if (path == "/moved.gif")
            return TestHTTPResponse::redirect(302, movedTo);
        if (path == "/unframed.png") {
            auto response = resource("no length given");
            response.headers.clear();
            response.framing = TestHTTPResponse::Framing::CloseDelimited;
            return response;
        }
        if (path == "/slow.png") {
            auto response = resource("slow!");
            response.delayMilliseconds = 100;
            response.trickleMilliseconds = 20;
            return response;
        }
        if (path == "/truncated.png") {
            auto response = resource(std::string(4000, 'x'));
            response.resetAfterBodyBytes = 1000;
            return response;
        }
        return resource("?", "text/plain", 404);
    });
    addPost("<p><img src=\"" + site.url("/ok.png") + "\"><img src='" + site.url("/missing.png") + "'>"
            "<img src=\"" + site.url("/broken.png") + "\"><img src=\"" + site.url("/moved.gif") + "\"></p>"
            "<link rel=stylesheet href=\"" + site.url("/style.css") + "\">");
    addPost("<img src=\"" + site.url("/unframed.png") + "\"><img src=\"" + site.url("/slow.png") + "\">"
            "<img src=\"" + site.url("/truncated.png") + "\">"
            "<img src=\"file:///etc/passwd\"><img src=\"data:image/png;base64,iVBORw0KGgo=\">"
            "<img src=\"ftp://127.0.0.1/x.png\"><img src=\"relative/only.png\">"
            "<img src=\"http://user:secret@127.0.0.1:1/x.png\">");

    startSession();
    ASSERT_TRUE(runUntilSessionEnds());
    EXPECT_EQ(m_step->state(), VornickSyncStepState::Completed) << "failed loads do not fail the step";
    EXPECT_EQ(m_session->state(), VornickSyncStepState::Completed);
    EXPECT_EQ(m_step->statusMessage(), u"Done");
    EXPECT_EQ(m_step->requestedURLsCount(), 8u) << "only http and https addresses without credentials";

    EXPECT_EQ(bodyOf(cached(site.url("/ok.png"))), "png bytes");
    for (const char* path : { "/ok.png", "/style.css", "/unframed.png", "/slow.png", "/moved.gif" })
        ASSERT_TRUE(cached(site.url(path))) << path;
    EXPECT_EQ(cached(site.url("/ok.png"))->MIMEType(), u"image/png");
    EXPECT_EQ(cached(site.url("/style.css"))->textEncodingName(), u"ISO-8859-1");
    EXPECT_EQ(bodyOf(cached(site.url("/unframed.png"))), "no length given");
    EXPECT_EQ(cached(site.url("/unframed.png"))->MIMEType(), u"image/png") << "without a type, the extension's";
    EXPECT_EQ(bodyOf(cached(site.url("/slow.png"))), "slow!");
    EXPECT_EQ(bodyOf(cached(site.url("/moved.gif"))), "moved image") << "kept under the address the post refers to";
    EXPECT_EQ(cached(site.url("/moved.gif"))->MIMEType(), u"image/gif");
    EXPECT_FALSE(cached(site.url("/missing.png"))) << "error pages are not resources";
    EXPECT_FALSE(cached(site.url("/broken.png")));
    EXPECT_FALSE(cached(site.url("/truncated.png")));
    EXPECT_FALSE(cached("file:///etc/passwd"));
    EXPECT_EQ(m_cache->cachedSourceURLs().size(), 5u);

    EXPECT_EQ(site.requestCount(), 8u);
    for (auto& request : site.requests()) {
        EXPECT_FALSE(request.hasHeader("Authorization")) << request.target;
        EXPECT_FALSE(request.hasHeader("Cookie")) << request.target;
    }
    std::string log = logText();
    EXPECT_NE(log.find("Fetching 8 resources"), std::string::npos) << log;
    EXPECT_NE(log.find("Getting " + site.url("/ok.png")), std::string::npos) << log;
    EXPECT_NE(log.find("** FAILED to fetch data for resource URL=" + site.url("/missing.png")), std::string::npos) << log;
    EXPECT_NE(log.find("** FAILED to fetch data for resource URL=" + site.url("/broken.png")), std::string::npos) << log;
    EXPECT_NE(log.find("** FAILED to fetch data for resource URL=" + site.url("/truncated.png")), std::string::npos) << log;
}

TEST_F(VornickGetReferencedResourcesStepTest, EachAddressOnceAndProgressByQuarters)
{
    CountingSite site;
    m_cache->storeCachedWebResource(WebResource(Data { 'o', 'l', 'd' }, *URL::create(site.url("/cached.png")), u"image/png"));
    addPost("<img src=\"" + site.url("/a.png") + "\"><img src=\"" + site.url("/b.png") + "#top\"><img src=\"" + site.url("/cached.png") + "\">");
    addPost("<img src=\"" + site.url("/a.png") + "\"><img src=\"" + site.url("/c.png") + "\">");
    addPost("![x](" + site.url("/markdown.png") + ") <img src=\"" + site.url("/markdown.png") + "\">", u"Markdown");
    addPost("<IMG SRC=\"" + site.url("/d.png") + "\">", u"HTML");
    addPost("");

    SyncStepStatusRecorder recorder;
    startSession();
    ASSERT_TRUE(runUntilSessionEnds());
    EXPECT_EQ(m_step->state(), VornickSyncStepState::Completed);

    std::map<std::string, int> expected { { "/a.png", 1 }, { "/b.png", 1 }, { "/c.png", 1 }, { "/d.png", 1 } };
    EXPECT_EQ(site.hits(), expected) << "the same image in two posts is loaded once; cached, Markdown and fragment-only duplicates never";
    EXPECT_EQ(bodyOf(cached(site.url("/cached.png"))), "old");
    EXPECT_EQ(bodyOf(cached(site.url("/b.png"))), "image /b.png");

    std::vector<double> expectedProgress { 0.0, 0.25, 0.5, 0.75, 1.0 };
    EXPECT_EQ(progressSteps(recorder.take()), expectedProgress);
    EXPECT_EQ(site.maxConcurrentRequests(), 1) << "one load at a time";
}

TEST_F(VornickGetReferencedResourcesStepTest, NothingToLoadCompletesAtOnce)
{
    addPost("<p>No images</p>");
    startSession();
    EXPECT_EQ(m_step->state(), VornickSyncStepState::Completed);
    EXPECT_EQ(m_step->statusMessage(), u"Done");
    EXPECT_EQ(m_step->requestedURLsCount(), 0u);
    EXPECT_EQ(logText().find("Fetching"), std::string::npos);
}

TEST_F(VornickGetReferencedResourcesStepTest, PostsAreScannedAgainOnlyWhenTheirContentChanged)
{
    auto& references = integrator().postResourceReferences();
    auto first = addPost("<img src=\"https://site.example/a.png\">");
    auto second = addPost("<img src=\"https://site.example/a.png\">");
    auto urlsOf = [&](const VornickPublishedBlogPost& post) {
        std::vector<std::u16string> urls;
        for (auto& url : references.URLsReferencedByPost(post))
            urls.push_back(url.absoluteString());
        return urls;
    };
    using URLs = std::vector<std::u16string>;
    size_t scans = references.scanCount();
    EXPECT_EQ(urlsOf(*first), URLs { u"https://site.example/a.png" });
    EXPECT_EQ(urlsOf(*first), URLs { u"https://site.example/a.png" });
    EXPECT_EQ(references.scanCount(), scans + 1) << "unchanged content is not scanned again";
    EXPECT_EQ(urlsOf(*second), URLs { u"https://site.example/a.png" });
    EXPECT_EQ(references.scanCount(), scans + 2) << "each post has its own entry";

    // A change of one character is seen, and what the step gathers follows it.
    first->setSourceContentString(u"<img src=\"https://site.example/b.png\">");
    EXPECT_EQ(urlsOf(*first), URLs { u"https://site.example/b.png" });
    m_step->scheduleFetchToCacheOfResourcesReferencedByPost(*first, references);
    first->setSourceContentString(u"<img src=\"https://site.example/c.png\">");
    m_step->scheduleFetchToCacheOfResourcesReferencedByPost(*first, references);
    std::set<std::u16string> expected { u"https://site.example/b.png", u"https://site.example/c.png" };
    EXPECT_EQ(m_step->requestedURLsSet(), expected);

}

// A sync after one that changed nothing visits no post again, yet asks the
// cache again; an edit or a new post since the last sync is seen.
TEST_F(VornickGetReferencedResourcesStepTest, ChangesBetweenSyncsAreSeenAndAnUnchangedSyncAsksForNothingNew)
{
    CountingSite site([](const std::string& target) {
        if (target == "/missing.png")
            return resource("<h1>Not found</h1>", "text/html", 404);
        return resource("image " + target);
    });
    auto image = [&](const std::string& path) { return "<img src=\"" + site.url(path) + "\">"; };
    auto sync = [&] {
        m_session = std::make_shared<VornickBlogServiceSyncSession>(VornickSyncSessionType::Manual);
        addSteps();
        startSession();
        ASSERT_TRUE(runUntilSessionEnds());
        EXPECT_EQ(m_step->state(), VornickSyncStepState::Completed);
    };
    auto& references = integrator().postResourceReferences();
    auto first = addPost(image("/a.png") + image("/missing.png"));
    sync();
    EXPECT_EQ(m_step->requestedURLsCount(), 2u);

    size_t scans = references.scanCount();
    sync();
    EXPECT_EQ(m_step->requestedURLsCount(), 1u) << "what is not cached is asked for again";
    EXPECT_EQ(references.scanCount(), scans);

    first->setSourceContentString(toUTF16(image("/a.png") + image("/missing.png") + image("/b.png")));
    sync();
    EXPECT_EQ(m_step->requestedURLsCount(), 2u) << "the edited post's new image";
    EXPECT_EQ(bodyOf(cached(site.url("/b.png"))), "image /b.png");

    addPost(image("/c.png"));
    sync();
    EXPECT_EQ(m_step->requestedURLsCount(), 2u) << "the new post's image";
    EXPECT_EQ(bodyOf(cached(site.url("/c.png"))), "image /c.png");

    scans = references.scanCount();
    sync();
    EXPECT_EQ(m_step->requestedURLsCount(), 1u) << "nothing new";
    EXPECT_EQ(references.scanCount(), scans);
    std::map<std::string, int> expected { { "/a.png", 1 }, { "/b.png", 1 }, { "/c.png", 1 }, { "/missing.png", 5 } };
    EXPECT_EQ(site.hits(), expected);
}

// Entries of deleted posts go; those of the others stay, their posts
// found again without a new scan (also after the table moved them).
TEST_F(VornickGetReferencedResourcesStepTest, EntriesOfGonePostsAreForgottenAndTheOthersKept)
{
    auto& references = integrator().postResourceReferences();
    std::vector<std::shared_ptr<VornickPublishedBlogPost>> posts;
    for (int index = 0; index < 100; ++index)
        posts.push_back(addPost("<img src=\"https://site.example/" + std::to_string(index) + ".png\">"));
    for (auto& post : posts)
        (void)references.URLsReferencedByPost(*post);
    size_t scans = references.scanCount();
    references.forgetGonePosts();
    EXPECT_EQ(references.entryCount(), 100u);

    for (size_t index = 0; index < posts.size(); index += 3)
        context().deleteObject(posts[index]);
    Error error;
    ASSERT_TRUE(context().save(&error)) << error;
    std::erase_if(posts, [](auto& post) { return !post->managedObjectContext(); });
    ASSERT_EQ(posts.size(), 66u);
    // Deleted posts asked for since the last round are alive until the next.
    references.forgetGonePosts();
    references.forgetGonePosts();
    EXPECT_EQ(references.entryCount(), 66u);
    for (auto& post : posts) {
        auto& urls = references.URLsReferencedByPost(*post);
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_EQ(post->sourceContentString(), u"<img src=\"" + urls.front().absoluteString() + u"\">");
    }
    EXPECT_EQ(references.scanCount(), scans) << "no post that stayed is scanned again";
}

TEST_F(VornickGetReferencedResourcesStepTest, MediaLibraryAddressesAreLoadedIntoTheBlogsDiskCache)
{
    Error error;
    auto disk = VornickDiskWebResourceCache::createWithCacheDirectoryURL(URL::fileURLWithPath(m_folder + "/cache", true), &error);
    ASSERT_TRUE(disk) << error;
    m_cache = disk;
    LoopbackHTTPServer site([](const TestHTTPRequest& request) { return resource("media " + request.target, "image/jpeg"); });
    for (std::string path : { "/uploads/one.jpg", "/uploads/two.jpg" }) {
        auto item = context().insertNewObject(u"MediaItem");
        item->setValueForKey(Value(toUTF16(site.url(path))), u"remoteURLString");
        item->setObjectForKey(m_blog, u"blog");
    }
    auto local = context().insertNewObject(u"MediaItem");
    local->setValueForKey(Value(u"file:///home/user/secret.jpg"), u"remoteURLString");
    local->setObjectForKey(m_blog, u"blog");

    startSession();
    ASSERT_TRUE(runUntilSessionEnds());
    EXPECT_EQ(bodyOf(cached(site.url("/uploads/two.jpg"))), "media /uploads/two.jpg");
    ASSERT_TRUE(cached(site.url("/uploads/two.jpg")));
    EXPECT_EQ(cached(site.url("/uploads/two.jpg"))->MIMEType(), u"image/jpeg");
    EXPECT_TRUE(disk->cachedFileURLForURL(*URL::create(site.url("/uploads/one.jpg"))));
    EXPECT_EQ(site.requestCount(), 2u);
    EXPECT_NE(logText().find("Queued resource fetch for 2 Media Items"), std::string::npos) << logText();
}

TEST_F(VornickGetReferencedResourcesStepTest, ResourceAboveTheLimitIsSkipped)
{
    std::string big(VornickGetReferencedResourcesStep::MaximumCachedResourceLength + 1, 'b');
    std::string limit(VornickGetReferencedResourcesStep::MaximumCachedResourceLength, 'l');
    LoopbackHTTPServer site([&](const TestHTTPRequest& request) { return resource(request.target == "/big.png" ? big : limit); });
    addPost("<img src=\"" + site.url("/big.png") + "\"><img src=\"" + site.url("/limit.png") + "\">");
    startSession();
    ASSERT_TRUE(runUntilSessionEnds(60));
    EXPECT_EQ(m_step->state(), VornickSyncStepState::Completed);
    EXPECT_FALSE(cached(site.url("/big.png")));
    ASSERT_TRUE(cached(site.url("/limit.png")));
    EXPECT_EQ(cached(site.url("/limit.png"))->data().size(), limit.size()) << "a resource of exactly the limit is kept";
    EXPECT_NE(logText().find("URL=" + site.url("/big.png") + " (The reply from "), std::string::npos) << logText().substr(0, 2000);
    EXPECT_NE(logText().find("is larger than 32 MB, the most a referenced resource may have"), std::string::npos);
}

TEST_F(VornickGetReferencedResourcesStepTest, AnswerAfterCancelChangesNothing)
{
    LoopbackHTTPServer site([](const TestHTTPRequest&) {
        auto response = resource("late");
        // Late enough that the cancel comes first on a busy machine too.
        response.delayMilliseconds = 1500;
        return response;
    });
    addPost("<img src=\"" + site.url("/a.png") + "\"><img src=\"" + site.url("/b.png") + "\">");
    startSession();
    ASSERT_TRUE(pollUntil([&] { return site.requestCount() == 1; }));
    m_session->cancelUnfinishedStepsRecursively();
    EXPECT_EQ(m_step->state(), VornickSyncStepState::CancelledByUser);
    RunLoop::main().runFor(2.0);
    EXPECT_EQ(m_step->state(), VornickSyncStepState::CancelledByUser);
    EXPECT_TRUE(m_cache->cachedSourceURLs().empty());
    EXPECT_EQ(site.requestCount(), 1u) << "no further load after the cancel";
}

} // namespace
} // namespace brevanton
