/*
 * Checks the resource provider the editor serves the page from, reached through the fixture's
 * access helper. Each page file must come back byte for byte equal to its source on disk, with a
 * MIME type that follows from its name. Any path that is not an exact match must give no resource
 * and log exactly one line naming it. Every request must get its own copy of the data.
 */
#include "EditorFixture.h"
#include "common/TestPaths.h"

namespace
{
    juce::MemoryBlock bytesOf (const juce::WebBrowserComponent::Resource& resource)
    {
        // Copies the resource's bytes into a MemoryBlock, so they compare with file contents
        // through the block's equality.
        return { resource.data.data(), resource.data.size() };
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        // A file that cannot be read fails the test here, instead of being compared as an empty
        // block.
        EXPECT_TRUE (file.loadFileAsData (block)) << file.getFullPathName();
        return block;
    }

    bool startsWithPngSignature (const juce::WebBrowserComponent::Resource& resource)
    {
        const unsigned char signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        // Data shorter than the signature answers false before memcmp could read past its end.
        return resource.data.size() >= sizeof (signature)
                && std::memcmp (resource.data.data(), signature, sizeof (signature)) == 0;
    }
}

class ResourceProvider  : public EditorFixture {};

TEST_F (ResourceProvider, ServesEveryPageFileWholeUnderItsPathWithItsType)
{
    const juce::File web (TestPaths::webFolder());
    const juce::File juceScripts (TestPaths::jucePageScripts());

    struct Case
    {
        const char* path;
        juce::File source;
        const char* mimeType;
    };

    // The root path serves index.html. The JUCE scripts come from a separate folder but are served
    // under /js/juce.
    const Case cases[] =
    {
        { "/",                                web.getChildFile ("index.html"),                   "text/html" },
        { "/index.html",                      web.getChildFile ("index.html"),                   "text/html" },
        { "/js/juce/index.js",                juceScripts.getChildFile ("index.js"),             "text/javascript" },
        { "/js/juce/check_native_interop.js", juceScripts.getChildFile ("check_native_interop.js"), "text/javascript" },
        { "/img/paper.jpg",                   web.getChildFile ("img/paper.jpg"),                "image/jpeg" },
        { "/img/carrot.png",                  web.getChildFile ("img/carrot.png"),               "image/png" },
        { "/modules/preset-manager.js",       web.getChildFile ("modules/preset-manager.js"),    "text/javascript" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);

        const auto resource = access->getResource (c.path);
        ASSERT_TRUE (resource.has_value());

        EXPECT_EQ (resource->mimeType.toStdString(), c.mimeType);
        // Checked on its own, so an empty source file cannot pass by matching an empty answer.
        EXPECT_GT (resource->data.size(), 0u);
        EXPECT_TRUE (bytesOf (*resource) == bytesOf (c.source))
            << "the served bytes differ from " << c.source.getFullPathName();
    }

    // Successful requests log nothing.
    EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("\n");
}

TEST_F (ResourceProvider, ServesBothPicturesAsPngData)
{
    // The paper texture is PNG data under a .jpg name, and keeps the type its name gives.
    const auto paper = access->getResource ("/img/paper.jpg");
    const auto carrot = access->getResource ("/img/carrot.png");

    ASSERT_TRUE (paper.has_value());
    ASSERT_TRUE (carrot.has_value());

    EXPECT_TRUE (startsWithPngSignature (*paper));
    EXPECT_TRUE (startsWithPngSignature (*carrot));
    EXPECT_EQ (paper->mimeType.toStdString(), "image/jpeg");
    EXPECT_EQ (carrot->mimeType.toStdString(), "image/png");
}

TEST_F (ResourceProvider, AnswersNothingForNearMissesAndLogsEachOneExactly)
{
    // Each path differs from a served one only by case, a trailing slash, a query, a missing
    // leading slash, a dot segment, a fragment or percent-encoding, or else names a folder or is
    // empty. Lookups are exact and nothing is normalised.
    const char* const nearMisses[] =
    {
        "/Index.html",
        "/index.html/",
        "/index.html?v=2",
        "index.html",
        "/img/../index.html",
        "/js/juce/index.js#top",
        "/modules/preset%2Dmanager.js",
        "/img",
        "",
    };

    for (auto* path : nearMisses)
    {
        SCOPED_TRACE (path);
        log.clear();

        EXPECT_FALSE (access->getResource (path).has_value());
        // The whole log must be exactly one line naming the path as it was asked for.
        EXPECT_EQ (log.getLines().joinIntoString ("\n").toStdString(), "Resource not found: " + std::string (path));
    }
}

TEST_F (ResourceProvider, LogsAMissEveryTimeItIsAskedFor)
{
    // Misses are not remembered: three requests log three lines.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (access->getResource ("/favicon.ico").has_value());

    EXPECT_EQ (log.getLines().size(), 3);
    EXPECT_EQ (log.linesStartingWith ("Resource not found: /favicon.ico").size(), 3);
}

TEST_F (ResourceProvider, GivesEveryRequestItsOwnCopy)
{
    auto first = access->getResource ("/img/carrot.png");
    const auto second = access->getResource ("/img/carrot.png");

    ASSERT_TRUE (first.has_value());
    ASSERT_TRUE (second.has_value());
    ASSERT_EQ (first->data, second->data);
    // Equal contents at different addresses, so the two answers do not share storage.
    EXPECT_NE (first->data.data(), second->data.data());

    // Spoiling one answer must leave the next request untouched.
    std::fill (first->data.begin(), first->data.end(), std::byte { 0 });

    // Zeroing the first answer must not reach whatever the provider serves from.
    const auto third = access->getResource ("/img/carrot.png");
    ASSERT_TRUE (third.has_value());
    EXPECT_EQ (third->data, second->data);
}
