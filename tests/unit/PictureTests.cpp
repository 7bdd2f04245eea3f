/*
 * Checks the two pictures served with the web page. Each must start with the PNG signature,
 * decode, and have the expected pixel size. Its alpha channel is also counted: the paper must be
 * fully opaque, and the carrot mostly transparent but with a real drawing on it.
 */
#include "common/TestPaths.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
    // Paths are relative to the web folder from `TestPaths`, such as "img/carrot.png".
    juce::File webFile (const char* relativePath)
    {
        return juce::File (TestPaths::webFolder()).getChildFile (relativePath);
    }

    bool startsWithPngSignature (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        // Needs strictly more bytes than the signature. A missing or empty file loads as an empty
        // block, so the check returns false.
        return data.getSize() > sizeof (signature) && std::memcmp (data.getData(), signature, sizeof (signature)) == 0;
    }

    // Pixels with partial alpha are counted in neither field, so opaque + transparent can be less
    // than the pixel count.
    struct AlphaCount { int opaque = 0; int transparent = 0; };

    AlphaCount countAlpha (const juce::Image& image)
    {
        AlphaCount count;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto alpha = pixels.getPixelColour (x, y).getAlpha();
                count.opaque += alpha == 255 ? 1 : 0;
                count.transparent += alpha == 0 ? 1 : 0;
            }

        return count;
    }
}

// The page lays these out by their pixel sizes, and serves the paper as PNG data
// under a .jpg name: a redrawn picture must keep both.
TEST (Pictures, PaperIsAnOpaquePngOf800By600)
{
    const auto file = webFile ("img/paper.jpg");
    ASSERT_TRUE (startsWithPngSignature (file)) << file.getFullPathName();

    const auto image = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 800);
    EXPECT_EQ (image.getHeight(), 600);
    // Every one of the 480,000 pixels must have alpha exactly 255. A single semi-transparent pixel
    // fails this.
    EXPECT_EQ (countAlpha (image).opaque, 800 * 600);
}

TEST (Pictures, CarrotIsAPngOf1082By1600OnATransparentGround)
{
    const auto file = webFile ("img/carrot.png");
    ASSERT_TRUE (startsWithPngSignature (file)) << file.getFullPathName();

    const auto image = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1082);
    EXPECT_EQ (image.getHeight(), 1600);
    EXPECT_TRUE (image.hasAlphaChannel());

    const auto alpha = countAlpha (image);
    // Of 1,731,200 pixels, more than 865,600 must be fully transparent.
    EXPECT_GT (alpha.transparent, 1082 * 1600 / 2);   // mostly background
    // At least 86,560 pixels, one twentieth, must be visible. This covers opaque and
    // semi-transparent pixels alike.
    EXPECT_GT (1082 * 1600 - alpha.transparent, 1082 * 1600 / 20);   // and a real drawing on it
}
