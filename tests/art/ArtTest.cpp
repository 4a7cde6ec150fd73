/*
 * Checks the images embedded in the program against two hand-written tables, and the generator
 * that draws them against the embedded bytes. The pixel tests share one path: a resource name is
 * looked up in one of two generated indexes, its bytes are copied out and decoded, and the picture
 * is measured. The tables give both the order of the indexes and the files the generator must
 * write, so an added or moved image needs its row at the matching place. The last test runs the
 * generator twice, compares the runs, then holds the first against the embedded bytes. The layout
 * test reads numbers only.
 */
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include "BinaryData.h"
#include "ScratchFolder.h"
#include "view/DesignCoordinates.h"
#include "MetallicData.h"

#include <vector>

namespace
{
    struct ExpectedArt
    {
        // The key for the lookup. It is unique within an index, while fileName may repeat:
        // random.png stands behind both random_png and random_png2.
        const char* name;
        const char* fileName;
        // Size in pixels after decoding, not the size at which the image is drawn.
        int width, height;
    };

    // Row order counts: the rows are compared by position with the tail of the general index.
    const std::vector<ExpectedArt> generalImages {
        { "faceplate_png", "faceplate.png", 2336, 1844 },
        { "knob_png", "knob.png", 648, 654 },
        { "compact_dark_knob_png", "compact_dark_knob.png", 200, 200 },
        { "small_cream_knob_png", "small_cream_knob.png", 1254, 1254 },
        { "metal_step_rail_png", "metal_step_rail.png", 48, 512 },
        { "metal_step_thumb_png", "metal_step_thumb.png", 168, 110 },
        { "button_flip_png", "button_flip.png", 1983, 793 },
        { "arrow_left_png", "arrow_left.png", 94, 94 },
        { "arrow_right_png", "arrow_right.png", 94, 94 },
        { "brimvale_logo_png", "brimvale_logo.png", 2108, 401 },
    };

    // Row i must describe entry i of the metallic index, which holds these images and nothing
    // else.
    const std::vector<ExpectedArt> metallicImages {
        { "faceplate_png", "faceplate.png", 1168, 912 },
        { "big_dial_gold_1_png", "big_dial_gold_1.png", 1254, 1254 },
        { "big_dial_gold_2_png", "big_dial_gold_2.png", 1254, 1254 },
        { "big_dial_gold_3_png", "big_dial_gold_3.png", 1254, 1254 },
        { "big_dial_copper_1_png", "big_dial_copper_1.png", 1254, 1254 },
        { "big_dial_copper_2_png", "big_dial_copper_2.png", 1254, 1254 },
        { "big_dial_copper_3_png", "big_dial_copper_3.png", 1254, 1254 },
        { "step_slider_square_v1_png", "step_slider_square_v1.png", 1254, 1254 },
        { "step_slider_square_v2_png", "step_slider_square_v2.png", 1254, 1254 },
        { "step_slider_square_v3_png", "step_slider_square_v3.png", 1254, 1254 },
        { "clear_png", "clear.png", 92, 44 },
        { "flip_png", "flip.png", 94, 44 },
        { "shape_png", "shape.png", 96, 44 },
        { "random_png", "random.png", 106, 44 },
        { "shift_left_png", "shift_left.png", 48, 50 },
        { "shift_right_png", "shift_right.png", 48, 50 },
        { "target_previous_png", "target_previous.png", 48, 50 },
        { "target_next_png", "target_next.png", 48, 50 },
        { "modulator_on_red_lit_png", "modulator_on_red_lit.png", 72, 50 },
        { "modulator_on_red_unlit_png", "modulator_on_red_unlit.png", 72, 50 },
        { "modulator_on_cream_lit_png", "modulator_on_cream_lit.png", 70, 50 },
        { "modulator_on_cream_unlit_png", "modulator_on_cream_unlit.png", 70, 50 },
        { "vol_png", "vol.png", 840, 840 },
        { "clip_png", "clip.png", 370, 370 },
        { "depth_png", "depth.png", 440, 440 },
        { "smoothing_png", "smoothing.png", 500, 500 },
        { "mode_previous_png", "mode_previous.png", 48, 48 },
        { "mode_next_png", "mode_next.png", 48, 48 },
        { "preset_previous_png", "preset_previous.png", 48, 48 },
        { "preset_next_png", "preset_next.png", 48, 48 },
        { "save_png", "save.png", 86, 48 },
        { "settings_png", "settings.png", 50, 48 },
        { "random_png2", "random.png", 110, 48 },
        { "edit_png", "edit.png", 86, 48 },
        { "sync_png", "sync.png", 94, 44 },
        { "free_png", "free.png", 94, 44 },
        { "minus_png", "minus.png", 48, 50 },
        { "plus_png", "plus.png", 48, 50 },
        { "metallic_button_plate_normal_png", "metallic_button_plate_normal.png", 2000, 800 },
        { "metallic_button_plate_pressed_png", "metallic_button_plate_pressed.png", 2000, 800 },
    };

    // One resource index, reached through the functions and lists both generated namespaces share.
    struct Index
    {
        const char* (*getNamedResource) (const char*, int&);
        const char** names;
        const char** fileNames;
        // The length of both names and fileNames; entry i of one belongs to entry i of the other.
        int count;
    };

    const Index generalIndex { BinaryData::getNamedResource, BinaryData::namedResourceList, BinaryData::originalFilenames,
                               BinaryData::namedResourceListSize };
    const Index metallicIndex { MetallicData::getNamedResource, MetallicData::namedResourceList,
                                MetallicData::originalFilenames, MetallicData::namedResourceListSize };

    // Copies a resource out of its index. An unknown name gives an empty block instead of a
    // failure here; the block then decodes to an invalid image, which the callers' isValid checks
    // report under the resource's name.
    juce::MemoryBlock resourceBytes (const Index& index, const char* name)
    {
        int size = 0;
        const char* data = index.getNamedResource (name, size);
        return data != nullptr && size > 0 ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
    }

    // The format is recognised from the bytes themselves; bytes no format can read give an invalid
    // image.
    juce::Image decode (const juce::MemoryBlock& bytes)
    {
        return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
    }

    // The bounding box of the pixels that count as body (alpha 9 and up), as the skin crops its art.
    juce::Rectangle<int> bodyBounds (const juce::Image& image)
    {
        // Grows by one pixel at a time and stays empty when no pixel reaches alpha 9. Body pixels
        // at (10, 5) and (30, 7) alone would give x 10, y 5, width 21, height 3; right and bottom
        // lie one past the last body pixel.
        juce::Rectangle<int> body;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (pixels.getPixelColour (x, y).getAlpha() >= 9)
                    body = body.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : body.getUnion ({ x, y, 1, 1 });
        return body;
    }

    // The images of the general index follow its data files: they are its last entries.
    int firstGeneralImage() { return generalIndex.count - (int) generalImages.size(); }
}

TEST (Art, IndexesListTheImagesInOrder)
{
    // Stops the test on a different count, because the loop below uses one index for both lists
    // and would run past the shorter one.
    ASSERT_EQ (metallicIndex.count, (int) metallicImages.size());
    for (int i = 0; i < metallicIndex.count; ++i)
    {
        EXPECT_STREQ (metallicIndex.names[i], metallicImages[(size_t) i].name) << "metallic entry " << i;
        EXPECT_STREQ (metallicIndex.fileNames[i], metallicImages[(size_t) i].fileName) << "metallic entry " << i;
    }

    // The four data files come first.
    ASSERT_EQ (firstGeneralImage(), 4);
    // With 14 entries and 10 images the first image is entry 4, so row 0 is held against entry 4
    // and row 9 against entry 13.
    for (size_t i = 0; i < generalImages.size(); ++i)
    {
        const int entry = firstGeneralImage() + (int) i;
        EXPECT_STREQ (generalIndex.names[entry], generalImages[i].name) << "general entry " << entry;
        EXPECT_STREQ (generalIndex.fileNames[entry], generalImages[i].fileName) << "general entry " << entry;
    }
}

TEST (Art, EveryImageDecodesAtItsBoundSize)
{
    // Pairs each index with its own table. Pointers keep the tables from being copied into the
    // list.
    for (const auto& [index, images] : { std::pair (&generalIndex, &generalImages), std::pair (&metallicIndex, &metallicImages) })
        for (const auto& art : *images)
        {
            const auto image = decode (resourceBytes (*index, art.name));
            ASSERT_TRUE (image.isValid()) << art.name;
            EXPECT_EQ (image.getWidth(), art.width) << art.name;
            EXPECT_EQ (image.getHeight(), art.height) << art.name;
        }
}

TEST (Art, TheTwoRandomButtonsAreDifferentImages)
{
    // Both resources come from a file called random.png, so only the resource name tells them
    // apart. The widths below show that each name leads to its own picture and that the two were
    // not swapped.
    const auto modulatorRandom = resourceBytes (metallicIndex, "random_png");
    const auto topBarRandom = resourceBytes (metallicIndex, "random_png2");
    EXPECT_NE (modulatorRandom, topBarRandom);
    EXPECT_EQ (decode (modulatorRandom).getWidth(), 106);
    EXPECT_EQ (decode (topBarRandom).getWidth(), 110);
}

// The skin crops these to their body and centres the result on the control: a shadow on one side
// only would move the dial off its socket.
TEST (Art, RoundArtIsCentredInItsBody)
{
    for (const char* name : { "big_dial_gold_1_png", "big_dial_gold_2_png", "big_dial_gold_3_png", "big_dial_copper_1_png",
                              "big_dial_copper_2_png", "big_dial_copper_3_png", "vol_png", "clip_png", "depth_png", "smoothing_png" })
    {
        const auto image = decode (resourceBytes (metallicIndex, name));
        ASSERT_TRUE (image.isValid()) << name;
        // An even shadow around the dial passes, a lopsided one does not. In an 840 pixel wide
        // image a body from 20 to 820 has its centre at 420, as the image has; 10 more pixels of
        // shadow on the right move it to 425, beyond the tolerance of 1.
        const auto body = bodyBounds (image);
        EXPECT_NEAR (body.getWidth(), body.getHeight(), 1) << name;
        EXPECT_NEAR (body.getCentreX(), image.getWidth() / 2, 1) << name;
        EXPECT_NEAR (body.getCentreY(), image.getHeight() / 2, 1) << name;
    }
}

// The steel plate is sliced with caps of about half its height: its ends must be round, its sides alike.
TEST (Art, MetallicPlatesHaveRoundEnds)
{
    for (const char* name : { "metallic_button_plate_normal_png", "metallic_button_plate_pressed_png" })
    {
        const auto image = decode (resourceBytes (metallicIndex, name));
        ASSERT_TRUE (image.isValid()) << name;
        const auto body = bodyBounds (image);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        const int midY = body.getCentreY();
        // Where a half-round left cap ends: half the body's height in from its left edge. For a
        // body at (100, 50) of 1000 x 400 this is x = 300. The probes then lie at (200, 52), which
        // a round end leaves clear, and at (302, 52), where the straight top edge has begun. A
        // square end would fill the first probe.
        const int capEnd = body.getX() + body.getHeight() / 2;
        // The outline is still curving just inside the cap and straight just outside it.
        EXPECT_LT (pixels.getPixelColour (capEnd - body.getHeight() / 4, body.getY() + 2).getAlpha(), 9) << name;
        EXPECT_GE (pixels.getPixelColour (capEnd + 2, body.getY() + 2).getAlpha(), 9) << name;
        // Both probes are the fourth column from their end: getRight() is one past the last
        // column, hence 4 on the right against 3 on the left.
        EXPECT_EQ (pixels.getPixelColour (body.getX() + 3, midY).getAlpha(), pixels.getPixelColour (body.getRight() - 4, midY).getAlpha()) << name;
    }
}

// Keys and plates stretch by three slices: everything between the two caps must repeat column for column.
TEST (Art, SlicedArtHasAUniformMiddle)
{
    struct Sliced
    {
        // A reference, so it must name an index that outlives the table of cases, as the two
        // constants above do.
        const Index& index;
        const char* name;
        bool croppedToBody;
        juce::Rectangle<int> cut; // the part the skin slices, when not cropped to its body
        // Width of one cap as a share of the height of the sliced area, not of its width.
        float capShare;
    };
    const Sliced cases[] = {
        { generalIndex, "button_flip_png", false, { 120, 70, 1983 - 240, 793 - 140 }, 0.33690658f },
        { metallicIndex, "metallic_button_plate_normal_png", true, {}, 0.49846154f },
        { metallicIndex, "metallic_button_plate_pressed_png", true, {}, 0.49846154f },
    };

    for (const auto& sliced : cases)
    {
        const auto image = decode (resourceBytes (sliced.index, sliced.name));
        ASSERT_TRUE (image.isValid()) << sliced.name;
        const auto area = sliced.croppedToBody ? bodyBounds (image) : sliced.cut;
        const int cap = juce::roundToInt ((float) area.getHeight() * sliced.capShare);
        // The first and last columns of the middle slice, just inside the caps. For
        // button_flip_png the area is 1743 x 653 at (120, 70) and the cap is 653 * 0.33690658,
        // rounded to 220, so left is 340 and right is 1863 - 220 - 1 = 1642.
        const int left = area.getX() + cap, right = area.getRight() - cap - 1;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        // Counts the rows in which the two columns differ. Colours are compared exactly, alpha
        // included, so a single row off by one step fails.
        int differing = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            differing += pixels.getPixelColour (left, y) != pixels.getPixelColour (right, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << sliced.name;
    }
}

// The printed detail of the faceplates is drawn from these numbers; they must match the desktop layout.
TEST (Art, DesignCoordinatesMatchTheDesktopLayout)
{
    namespace dc = DesignCoordinates;
    const auto stepEditor = dc::stepEditor;
    EXPECT_EQ (juce::Rectangle<float> (stepEditor.x, stepEditor.y, stepEditor.w, stepEditor.h), juce::Rectangle<float> (33, 366, 654, 106));
    // The difference of two floats may carry a rounding error, hence the small tolerance.
    EXPECT_NEAR (dc::stepLabelX0 - stepEditor.x, 17.9f, 1.0e-4f);
    EXPECT_FLOAT_EQ (dc::stepLabelY - stepEditor.y, 95.0f);
    // The row of boxes sits 2 inside the editor on both sides: the editor spans 33 to 33 + 654 =
    // 687, the boxes 35 to 685.
    EXPECT_FLOAT_EQ (dc::stepBox (0).x, 35.0f);
    EXPECT_FLOAT_EQ (dc::stepBox (15).right(), 685.0f);

    // Left edges in the order of globalKnobs. The spacing is not even, so each is listed: 90
    // apart, but 138 before the fourth and 139 before the sixth.
    const float knobX[] = { 42, 132, 222, 360, 450, 589 };
    for (size_t i = 0; i < std::size (knobX); ++i)
    {
        EXPECT_FLOAT_EQ (dc::globalKnobs[i].bounds.x, knobX[i]) << i;
        EXPECT_FLOAT_EQ (dc::globalKnobs[i].bounds.y, 209.0f) << i;
    }
    EXPECT_FLOAT_EQ (dc::modeDial (4).bounds.x, 23 + 9 + 360.0f);
    EXPECT_FLOAT_EQ (dc::volDial.bounds.x, 631.0f);
    EXPECT_FLOAT_EQ (dc::clipDial.bounds.y, 133.0f);
    // Measured from the canvas height, so the box must keep its distance of 14 from the bottom if
    // the canvas grows.
    EXPECT_FLOAT_EQ (dc::info.box.bottom(), dc::canvasHeight - 14);
}

namespace
{
    using testfolders::ScratchFolder;

    // The output folder comes before the font folder on the generator's command line.
    bool runGenerator (const juce::File& outDir)
    {
        return testfolders::runToCompletion ({ BRIMVALE_ART_GENERATOR, outDir.getFullPathName(), BRIMVALE_ART_FONT_DIR });
    }

    std::vector<juce::File> pngFilesIn (const juce::File& dir)
    {
        // Searches subfolders too, since the art is written into several. Directory listings come
        // in no fixed order, so sorting is what lets two runs be compared by position.
        auto files = dir.findChildFiles (juce::File::findFiles, true, "*.png");
        files.sort();
        return { files.begin(), files.end() };
    }
}

TEST (Art, GeneratorRepeatsItsOutputByteForByte)
{
    const ScratchFolder first, second;
    ASSERT_TRUE (runGenerator (first.folder));
    ASSERT_TRUE (runGenerator (second.folder));

    const auto a = pngFilesIn (first.folder), b = pngFilesIn (second.folder);
    // 10 general images, 40 metallic ones and the sheet make 51 files. An image missing from the
    // tables, or one that overwrote another, shows up here.
    ASSERT_EQ (a.size(), generalImages.size() + metallicImages.size() + 1); // and the contact sheet
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Relative paths, because the two runs have different root folders. A mismatch ends the
        // test, as the bytes compared next would belong to different images.
        ASSERT_EQ (a[i].getRelativePathFrom (first.folder), b[i].getRelativePathFrom (second.folder));
        juce::MemoryBlock bytesA, bytesB;
        ASSERT_TRUE (a[i].loadFileAsData (bytesA) && b[i].loadFileAsData (bytesB));
        EXPECT_TRUE (bytesA == bytesB) << a[i].getRelativePathFrom (first.folder);
    }

    // What the plug-in embeds is this same output.
    const auto general = first.folder.getChildFile ("general");
    for (const auto& art : generalImages)
    {
        // A new block for each image: loadFileAsData appends to what the block already holds.
        juce::MemoryBlock fresh;
        ASSERT_TRUE (general.getChildFile (art.fileName).loadFileAsData (fresh)) << art.fileName;
        EXPECT_TRUE (fresh == resourceBytes (generalIndex, art.name)) << art.name;
    }
    for (const auto& art : metallicImages)
    {
        // The second random.png needs a folder of its own, or it would overwrite the first. The
        // name is wrapped in a juce::String so that == compares text and not pointers.
        const auto folder = juce::String (art.name) == "random_png2" ? "metallic2" : "metallic";
        juce::MemoryBlock fresh;
        ASSERT_TRUE (first.folder.getChildFile (folder).getChildFile (art.fileName).loadFileAsData (fresh)) << art.name;
        EXPECT_TRUE (fresh == resourceBytes (metallicIndex, art.name)) << art.name;
    }
}
