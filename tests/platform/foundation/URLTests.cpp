#include "platform/foundation/URL.h"

#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unordered_set>

using namespace brevanton;

static URL url(std::string_view string, const URL* base = nullptr)
{
    auto parsed = URL::create(string, base);
    EXPECT_TRUE(parsed.has_value()) << string;
    return parsed.value_or(*URL::create("about:blank"));
}

TEST(URL, ComponentsOfAnAbsoluteURL)
{
    URL u = url("HTTPS://user:p%40ss@Example.com:8080/a/b%20c/d.tar.gz?x=1&y=2#frag");
    EXPECT_EQ(u.scheme(), u"https");
    EXPECT_EQ(u.user(), u"user");
    EXPECT_EQ(u.password(), u"p@ss");
    EXPECT_EQ(u.host(), u"Example.com");
    EXPECT_EQ(u.port(), 8080);
    EXPECT_EQ(u.path(), u"/a/b c/d.tar.gz");
    EXPECT_EQ(u.percentEncodedPath(), u"/a/b%20c/d.tar.gz");
    EXPECT_EQ(u.query(), u"x=1&y=2");
    EXPECT_EQ(u.fragment(), u"frag");
    EXPECT_EQ(u.lastPathComponent(), u"d.tar.gz");
    EXPECT_EQ(u.pathExtension(), u"gz");
    EXPECT_EQ(u.pathComponents(), (std::vector<std::u16string> { u"/", u"a", u"b c", u"d.tar.gz" }));

    URL ipv6 = url("http://[::1]:80/");
    EXPECT_EQ(ipv6.host(), u"::1");
    EXPECT_EQ(ipv6.port(), 80);

    URL bare = url("mailto:someone@example.com");
    EXPECT_FALSE(bare.host().has_value());
    EXPECT_EQ(bare.path(), u"someone@example.com");
    EXPECT_FALSE(bare.query().has_value());

    URL emptyQuery = url("http://h/p?#");
    EXPECT_EQ(emptyQuery.query(), u"");
    EXPECT_EQ(emptyQuery.fragment(), u"");
}

TEST(URL, InvalidStringsAreRefused)
{
    EXPECT_FALSE(URL::create("http://a b/").has_value());
    EXPECT_FALSE(URL::create("http://h/%zz").has_value());
    EXPECT_FALSE(URL::create("http://h/%4").has_value());
    EXPECT_FALSE(URL::create(u"http://h/caf\u00e9").has_value());
    EXPECT_FALSE(URL::create("http://h/a\"b").has_value());
}

TEST(URL, RelativeReferencesResolveAsRFC3986Examples)
{
    URL base = url("http://a/b/c/d;p?q");
    struct { const char* reference; const char* expected; } cases[] = {
        { "g:h", "g:h" }, { "g", "http://a/b/c/g" }, { "./g", "http://a/b/c/g" },
        { "g/", "http://a/b/c/g/" }, { "/g", "http://a/g" }, { "//g", "http://g" },
        { "?y", "http://a/b/c/d;p?y" }, { "g?y", "http://a/b/c/g?y" }, { "#s", "http://a/b/c/d;p?q#s" },
        { "g;x?y#s", "http://a/b/c/g;x?y#s" }, { "", "http://a/b/c/d;p?q" }, { ".", "http://a/b/c/" },
        { "..", "http://a/b/" }, { "../..", "http://a/" }, { "../../../g", "http://a/g" },
        { "g/../h", "http://a/b/c/h" }, { "g;x=1/../y", "http://a/b/c/y" },
    };
    for (auto& testCase : cases) {
        URL resolved = url(testCase.reference, &base);
        EXPECT_EQ(resolved.absoluteString(), u16(testCase.expected)) << testCase.reference;
        EXPECT_EQ(resolved.relativeString(), u16(testCase.reference));
        ASSERT_NE(resolved.baseURL(), nullptr);
        EXPECT_EQ(*resolved.baseURL(), base);
    }
}

TEST(URL, PathAndFileComponentsOfBareReferences)
{
    EXPECT_EQ(url("file:///").path(), u"/");
    EXPECT_EQ(url("file:///").lastPathComponent(), u"/");
    EXPECT_EQ(url("file:///").pathExtension(), u"");
    EXPECT_EQ(url("http://h").path(), u"");
    EXPECT_TRUE(url("http://h").pathComponents().empty());
    EXPECT_EQ(url("http://h/a%2Fb").pathComponents(), (std::vector<std::u16string> { u"/", u"a/b" }));
    EXPECT_EQ(url("http://h/a%2Fb").lastPathComponent(), u"a/b");
    EXPECT_EQ(url("file:///dir.d/").pathExtension(), u"d");
    EXPECT_EQ(url("file:///name.").pathExtension(), u"");
}

// Components decode escapes of ASCII and of UTF-8 alike; a byte that makes
// no UTF-8 reads as U+FFFD.
TEST(URL, ComponentsDecodeEveryKindOfEscape)
{
    EXPECT_EQ(url("file:///a/post%201.json").lastPathComponent(), u"post 1.json");
    EXPECT_EQ(url("file:///a/b%41").lastPathComponent(), u"bA");
    EXPECT_EQ(url("file:///a/caf%C3%A9%20x").lastPathComponent(), u"caf\u00e9 x");
    EXPECT_EQ(url("file:///a/caf%c3%a9").lastPathComponent(), u"caf\u00e9");
    EXPECT_EQ(url("file:///a/x%FFy").lastPathComponent(), u"x\ufffdy");
    EXPECT_EQ(url("file:///a%20b/c%25d").path(), u"/a b/c%d");
    EXPECT_EQ(url("file:///a%20b/c%25d").fileSystemPath(), "/a b/c%d");
    EXPECT_TRUE(url("FILE:///a").isFileURL());
    EXPECT_EQ(url("FILE:///a").fileSystemPath(), "/a");
    EXPECT_FALSE(url("files:///a").isFileURL());
}

TEST(URL, ReferenceWithoutBaseStaysRelative)
{
    URL relative = url("img/a.png");
    EXPECT_EQ(relative.scheme(), u"");
    EXPECT_EQ(relative.absoluteString(), u"img/a.png");
    EXPECT_EQ(relative.pathComponents(), (std::vector<std::u16string> { u"img", u"a.png" }));
    URL rootRelative = url("/img/a.png");
    EXPECT_EQ(rootRelative.scheme(), u"");
    EXPECT_FALSE(rootRelative.host().has_value());
    // A relative base cannot anchor a reference.
    EXPECT_FALSE(URL::create("b", &relative).has_value());
}

TEST(URL, PathOperations)
{
    URL folder = url("http://h/a/b/?q#f");
    EXPECT_TRUE(folder.hasDirectoryPath());
    EXPECT_EQ(folder.path(), u"/a/b");
    EXPECT_EQ(folder.lastPathComponent(), u"b");
    EXPECT_EQ(folder.URLByAppendingPathComponent(u"c d#1.html", false).absoluteString(),
              u"http://h/a/b/c%20d%231.html?q#f");
    EXPECT_EQ(folder.URLByAppendingPathComponent(u"sub", true).absoluteString(), u"http://h/a/b/sub/?q#f");
    EXPECT_EQ(url("http://h").URLByAppendingPathComponent(u"x", false).absoluteString(), u"http://h/x");
    EXPECT_EQ(url("http://h/a/b/c.html").URLByDeletingLastPathComponent().absoluteString(), u"http://h/a/b/");
    EXPECT_EQ(folder.URLByDeletingLastPathComponent().absoluteString(), u"http://h/a/?q#f");
    EXPECT_EQ(url("http://h/").URLByDeletingLastPathComponent().absoluteString(), u"http://h/");

    URL file = url("file:///tmp/x.y/name.tar.gz");
    EXPECT_EQ(file.URLByDeletingPathExtension().absoluteString(), u"file:///tmp/x.y/name.tar");
    EXPECT_EQ(url("file:///tmp/x.y/name").URLByDeletingPathExtension().absoluteString(), u"file:///tmp/x.y/name");
    EXPECT_EQ(url("file:///tmp/.hidden").pathExtension(), u"");
    EXPECT_EQ(url("file:///tmp/.hidden").URLByDeletingPathExtension().absoluteString(), u"file:///tmp/.hidden");
    EXPECT_EQ(url("file:///tmp/name").URLByAppendingPathExtension(u"html").absoluteString(), u"file:///tmp/name.html");
    EXPECT_EQ(url("file:///tmp/pkg/").URLByAppendingPathExtension(u"app").absoluteString(), u"file:///tmp/pkg.app/");
}

TEST(URL, StandardizedRemovesDotSegments)
{
    EXPECT_EQ(url("http://h/a/./b/../c/").standardized().absoluteString(), u"http://h/a/c/");
    EXPECT_EQ(url("http://h/a/b/..").standardized().absoluteString(), u"http://h/a/");
    EXPECT_EQ(url("http://h/../../x?q=../").standardized().absoluteString(), u"http://h/x?q=../");
    EXPECT_EQ(url("../a/./b/../c").standardized().absoluteString(), u"../a/c");
}

TEST(URL, FilePathsRoundTripWithEscaping)
{
    const char* paths[] = { "/tmp/a b/c#d?e;f%g.html", "/tmp/caf\xc3\xa9/\xe6\x97\xa5.txt", "/" };
    for (const char* path : paths) {
        URL file = URL::fileURLWithPath(path, false);
        EXPECT_TRUE(file.isFileURL());
        EXPECT_EQ(file.fileSystemPath(), std::string(path));
        EXPECT_EQ(URL::create(file.absoluteString())->fileSystemPath(), std::string(path));
    }
    URL escaped = URL::fileURLWithPath("/tmp/a b/c#d?e;f%g.html", false);
    EXPECT_EQ(escaped.absoluteString(), u"file:///tmp/a%20b/c%23d%3Fe%3Bf%25g.html");
    EXPECT_FALSE(escaped.query().has_value());
    EXPECT_FALSE(escaped.fragment().has_value());
    EXPECT_EQ(escaped.lastPathComponent(), u"c#d?e;f%g.html");

    URL directory = URL::fileURLWithPath("/tmp/dir", true);
    EXPECT_EQ(directory.absoluteString(), u"file:///tmp/dir/");
    EXPECT_EQ(directory.fileSystemPath(), "/tmp/dir");

    EXPECT_EQ(url("file://localhost/etc/hosts").fileSystemPath(), "/etc/hosts");
    EXPECT_FALSE(url("file://elsewhere/etc/hosts").fileSystemPath().has_value());
    EXPECT_FALSE(url("file:///a%00b").fileSystemPath().has_value());
    EXPECT_FALSE(url("http://h/a").fileSystemPath().has_value());
}

TEST(URL, FileURLOfRelativePathAndExistingFolder)
{
    auto cwd = std::filesystem::current_path().string();
    EXPECT_EQ(URL::fileURLWithPath("x.html", false).fileSystemPath(), cwd + "/x.html");
    auto temporary = std::filesystem::temp_directory_path().string();
    EXPECT_TRUE(URL::fileURLWithPath(temporary).hasDirectoryPath());
}

TEST(URL, EqualityAndHashingFollowTheRelativeStringAndBase)
{
    URL base = url("http://h/dir/");
    URL relative = url("a.html", &base);
    URL absolute = url("http://h/dir/a.html");
    EXPECT_EQ(relative.absoluteString(), absolute.absoluteString());
    EXPECT_NE(relative, absolute);
    EXPECT_EQ(relative.absoluteURL(), absolute);
    EXPECT_EQ(relative, url("a.html", &base));

    std::unordered_set<URL> set { absolute, relative, url("http://h/dir/a.html") };
    EXPECT_EQ(set.size(), 2u);
}

TEST(PercentEscaping, EncodesUTF8BytesOutsideTheAllowedSet)
{
    EXPECT_EQ(percentEncode(u"a b/\u00e9%", CharacterSet::urlPathAllowed()), u"a%20b/%C3%A9%25");
    EXPECT_EQ(percentEncode(u"\U0001F600", CharacterSet::urlQueryAllowed()), u"%F0%9F%98%80");
    EXPECT_EQ(percentEncode(u"a&b=c d", CharacterSet::urlUnreserved()), u"a%26b%3Dc%20d");
    // A set that allows "%" still escapes it: decoding must give the text back.
    EXPECT_EQ(percentEncode(u"100%", CharacterSet::fromCharacters(u"%0123456789")), u"100%25");
}

TEST(PercentEscaping, DecodingRejectsMalformedEscapesAndInvalidUTF8)
{
    EXPECT_EQ(percentDecode(u"a%20b%C3%A9"), u"a b\u00e9");
    EXPECT_EQ(percentDecode(u"%e6%97%a5"), u"\u65e5");
    EXPECT_FALSE(percentDecode(u"%").has_value());
    EXPECT_FALSE(percentDecode(u"%4").has_value());
    EXPECT_FALSE(percentDecode(u"%G0").has_value());
    EXPECT_FALSE(percentDecode(u"%C3").has_value());
    EXPECT_FALSE(percentDecode(u"%FF%FE").has_value());
    // Escapes of ASCII, among ASCII and not, at either end; a malformed
    // escape after them; text that is not ASCII after ASCII escapes.
    EXPECT_EQ(percentDecode(u"%20post%7e 1%2Fx%00%41"), std::u16string(u" post~ 1/x\0A", 12));
    EXPECT_FALSE(percentDecode(u"post%20one%2").has_value());
    EXPECT_FALSE(percentDecode(u"post%20%\u00e9A").has_value());
    EXPECT_EQ(percentDecode(u"caf%20\u00e9%20%C3%A9"), u"caf \u00e9 \u00e9");
    for (std::u16string text : { u"", u"plain", u"\u00e9 & %", u"\U0001F600?#", u"post 12 \u2014 10% off.brevantonblogpost" })
        EXPECT_EQ(percentDecode(percentEncode(text, CharacterSet::urlUnreserved())), text);
}

TEST(URL, TheLastPathComponentIsTheLastOfTheComponents)
{
    for (const char* text : { "file:///", "file:///a/b/", "file:///a//b//", "http://h/a%2Fb", "http://h", "http://h/x.tar.gz?q#f",
                              "file:///Caf%C3%A9%20Blog/post%201.brevantonblogpost", "file:///bad%FFname", "relative/path/", "name" }) {
        SCOPED_TRACE(text);
        auto parsed = URL::create(toUTF16(text));
        ASSERT_TRUE(parsed);
        auto components = parsed->pathComponents();
        EXPECT_EQ(parsed->lastPathComponent(), components.empty() ? std::u16string() : components.back());
    }
}
