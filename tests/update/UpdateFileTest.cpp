/*
 * Checks how an update file's bytes become the pages sent to a device, with files built in memory
 * so that the expected pages, sizes and statuses follow from plain sums. Field, Page and Pages
 * make the parts, Sectioned joins them, and Tags reduces a parsed image to the numbers its pages
 * were marked with. The files then go through ReadUpdateImage, which collects a whole image,
 * through UpdateFileReader step by step, where SelectImage comes first, and through
 * CheckUpdateFileFor and DescribeUpdateFile, which judge and describe a file. The sums rest on a
 * 6-byte length field that counts itself and a page of 1590 bytes: a 6-byte header and eight
 * blocks of 198.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/UpdateFile.h"
#include "update/UpdateFileSummary.h"

namespace tv {
namespace {

// Writes the value as six bytes, highest first, the form LengthFieldValue reads back. Field(1596)
// gives 00 00 00 00 06 3C, since 6 * 256 + 60 = 1596. Bits above the 48th are dropped.
std::string Field(std::int64_t value)
{
    std::string field(6, '\0');
    for (int i = 5; i >= 0; --i, value >>= 8)
        field[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    return field;
}

// A page whose every byte tells where it came from: the tag, then the byte's offset.
std::string Page(int tag)
{
    std::string page(static_cast<std::size_t>(UpdatePageSize), '\0');
    // Odd bytes keep the low eight bits of half their offset, so the pattern repeats after 512
    // bytes. The tag sits on the even offsets, which puts it at byte 0 of the header, where Tags
    // looks for it.
    for (std::size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<char>(i % 2 == 0 ? tag : i / 2);
    return page;
}

std::string Pages(int tag, int count)
{
    std::string pages;
    for (int i = 0; i < count; ++i)
        pages += Page(tag);
    return pages;
}

// Section n (from 1) holds `pagesPerSection[n - 1]` pages tagged n.
std::string Sectioned(const std::vector<int>& pagesPerSection)
{
    std::string file;
    for (std::size_t n = 0; n < pagesPerSection.size(); ++n) {
        // The length includes the field's own 6 bytes: a section of one page says 1596, one of two
        // pages 3186.
        file += Field(6 + UpdatePageSize * pagesPerSection[n]);
        file += Pages(static_cast<int>(n + 1), pagesPerSection[n]);
    }
    return file;
}

// The tag of every page sent, read from its header.
std::vector<int> Tags(const UpdateImage& image)
{
    std::vector<int> tags;
    // Byte 0 is not touched by the exchange of bytes 3 and 4, so it still holds the tag. The cast
    // through unsigned char keeps a tag above 127 from turning negative.
    for (const UpdateImagePage& page : image.pages)
        tags.push_back(static_cast<unsigned char>(page.header[0]));
    return tags;
}

TEST(UpdateFile, SingleImageOnlyForGenerationsUpToTwo)
{
    // A first length field of 0 marks a single image that runs to the end of the file, here 6 + 3
    // * 1590 = 4776 bytes.
    const std::string file = Field(0) + Pages(9, 3);
    for (int generation = 0; generation <= 15; ++generation) {
        const UpdateImage image = ReadUpdateImage(file, generation);
        if (generation <= 2) {
            EXPECT_EQ(image.status, UpdateFileStatus::Ok);
            EXPECT_EQ(Tags(image), (std::vector<int>{9, 9, 9}));
            // three pages sent, one position step each, against a maximum of 2
            EXPECT_EQ(image.progressMaximum, 2);
        } else {
            EXPECT_EQ(image.status, UpdateFileStatus::SingleImageForOldHardware) << generation;
            EXPECT_TRUE(image.pages.empty());
        }
    }
    // The maximum worked out from the file size alone is one higher than the selected image's:
    // (4776 - 6) / 1590 = 3, while (4776 - 12) / 1590 rounds down to 2.
    EXPECT_EQ(InitialProgressMaximum(static_cast<std::int64_t>(file.size())), 3);
}

TEST(UpdateFile, SectionOfEveryGeneration)
{
    // Generations 3, 4 and 5 take sections 2, 3 and 4; the others take section 1. The fifth
    // section is there to show that no generation reaches it. Differing page counts make a wrong
    // choice show in the number of tags as well as in their values.
    const std::string file = Sectioned({1, 2, 1, 3, 1});
    const std::vector<std::vector<int>> expected = {
        {1}, {1}, {1}, {2, 2}, {3}, {4, 4, 4}, {1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}};
    for (int generation = 0; generation <= 15; ++generation) {
        const UpdateImage image = ReadUpdateImage(file, generation);
        const std::vector<int>& tags = expected[static_cast<std::size_t>(generation)];
        EXPECT_EQ(image.status, UpdateFileStatus::Ok) << generation;
        EXPECT_EQ(Tags(image), tags) << generation;
        // With a section length of 6 + 1590 * n, (length - 12) / 1590 comes to n - 1: for two
        // pages, 3174 / 1590 = 1.
        EXPECT_EQ(image.progressMaximum, static_cast<std::int64_t>(tags.size()) - 1);
    }
}

TEST(UpdateFile, NoSectionForThisHardware)
{
    // Generation 3 skips one section and finds the second. Generations 4 and 5 have to skip two
    // and three, so they run out of file.
    const std::string twoSections = Sectioned({1, 1});
    EXPECT_EQ(ReadUpdateImage(twoSections, 3).status, UpdateFileStatus::Ok);
    // reaching the end of the file while skipping, even right after the last byte of a section
    EXPECT_EQ(ReadUpdateImage(twoSections, 4).status, UpdateFileStatus::NotForThisHardware);
    EXPECT_EQ(ReadUpdateImage(twoSections, 5).status, UpdateFileStatus::NotForThisHardware);
    EXPECT_EQ(ReadUpdateImage(Sectioned({1}), 3).status, UpdateFileStatus::NotForThisHardware);
    // a length beyond the file
    EXPECT_EQ(ReadUpdateImage(Field(0xFFFFFFFFFFFF) + Page(1), 3).status,
              UpdateFileStatus::NotForThisHardware);
    // a section of nothing but its length field: there is nothing to skip
    EXPECT_EQ(ReadUpdateImage(Field(6), 3).status, UpdateFileStatus::EndsInLengthField);
}

TEST(UpdateFile, SelectedSectionOfLengthZeroRunsToTheEnd)
{
    // Generation 3 skips the 1596 bytes of section 1 and lands on a length of 0, which in a
    // selected section means all the bytes that follow.
    const std::string file = Sectioned({1}) + Field(0) + Pages(7, 2);
    const UpdateImage image = ReadUpdateImage(file, 3);
    EXPECT_EQ(image.status, UpdateFileStatus::Ok);
    EXPECT_EQ(Tags(image), (std::vector<int>{7, 7}));
    // computed from the file size
    EXPECT_EQ(image.progressMaximum, (static_cast<std::int64_t>(file.size()) - 12) / 1590);
    // The file has 1596 + 6 + 3180 = 4782 bytes, and 4770 / 1590 is exactly 3. The skipped section
    // is counted in, so the maximum is well above the last position step of the two pages sent.
    EXPECT_EQ(image.progressMaximum, 3);
}

TEST(UpdateFile, ShortSectionLengthSkipsNothing)
{
    // A skipped length of 6 or less drops no byte: the next length field follows at once.
    const std::string file = Field(3) + Field(6 + UpdatePageSize) + Page(2);
    EXPECT_EQ(Tags(ReadUpdateImage(file, 3)), std::vector<int>{2});
}

TEST(UpdateFile, BytesThreeAndFourExchanged)
{
    std::string page = Page(1);
    // Six different bytes without a zero among them, so the literal converts to a string at full
    // length and any wrong exchange shows.
    const std::string header = "\x10\x20\x30\x40\x50\x60";
    page.replace(0, 6, header);
    const UpdateImage image = ReadUpdateImage(Field(0) + page, 0);
    ASSERT_EQ(image.pages.size(), 1u);
    EXPECT_EQ(image.pages[0].header, "\x10\x20\x30\x50\x40\x60");
    // The exchange is made anew inside each block, not once per page. In Page(1) the two bytes
    // differ in all eight blocks: block 0 has 4 at offset 9 and the tag 1 at offset 10, so a
    // missed exchange cannot pass unnoticed.
    for (int k = 0; k < UpdateBlocksPerPage; ++k) {
        std::string block = page.substr(static_cast<std::size_t>(6 + k * UpdateBlockSize),
                                        static_cast<std::size_t>(UpdateBlockSize));
        std::swap(block[3], block[4]);
        EXPECT_EQ(image.pages[0].blocks[static_cast<std::size_t>(k)], block);
    }
}

TEST(UpdateFile, FileThatEndsInsideAnElement)
{
    // The pages column counts complete pages. A cut of 6 + 198 * 3 + 100 = 700 bytes leaves the
    // header, three whole blocks and part of a fourth, and that page is not kept. Where a whole
    // page comes before the cut, it stays in the image although the status is an error.
    const struct {
        std::string file;
        int generation;
        UpdateFileStatus status;
        std::size_t pages;
    } cases[] = {
        {"", 0, UpdateFileStatus::EndsInLengthField, 0},
        {Field(0).substr(0, 5), 0, UpdateFileStatus::EndsInLengthField, 0},
        {Field(0), 0, UpdateFileStatus::EndsInPageHeader, 0},
        {Field(0) + "\x01\x02\x03", 0, UpdateFileStatus::EndsInPageHeader, 0},
        {Field(0) + Page(1).substr(0, 6 + 198 * 3 + 100), 1, UpdateFileStatus::EndsInBlock, 0},
        {Field(0) + Page(1) + Page(2).substr(0, 7), 2, UpdateFileStatus::EndsInBlock, 1},
        // skipping section 1 leaves three bytes of the next length field
        {Sectioned({1}) + std::string(3, '\0'), 3, UpdateFileStatus::EndsInLengthField, 0},
        // a section longer than the file that follows
        {Field(6 + 2 * UpdatePageSize) + Page(1) + Page(2).substr(0, 1000), 6,
         UpdateFileStatus::EndsInBlock, 1},
    };
    for (const auto& c : cases) {
        const UpdateImage image = ReadUpdateImage(c.file, c.generation);
        EXPECT_EQ(image.status, c.status) << c.file.size();
        EXPECT_EQ(image.pages.size(), c.pages) << c.file.size();
    }
    EXPECT_EQ(UpdateFileLogMessage(UpdateFileStatus::EndsInLengthField),
              "ERROR : UPD file ends inside a length field");
    EXPECT_EQ(UpdateFileLogMessage(UpdateFileStatus::EndsInPageHeader),
              "ERROR : UPD file ends inside a page header");
    EXPECT_EQ(UpdateFileLogMessage(UpdateFileStatus::EndsInBlock),
              "ERROR : UPD file ends inside a block");
    EXPECT_EQ(UpdateFileLogMessage(UpdateFileStatus::SingleImageForOldHardware),
              "ERROR : this UPD is only for version 1 or 2");
    // This status has no log text of its own, so a caller that logs it has to cope with an empty
    // message.
    EXPECT_TRUE(UpdateFileLogMessage(UpdateFileStatus::NotForThisHardware).empty());
}

TEST(UpdateFileReader, WalksTheUploadStepByStep)
{
    // One byte more than a page in section 1: the page loop does not stop at the section's end
    // and reads a second page across the next section's length field.
    const std::string file = Field(6 + UpdatePageSize + 1) + Page(1) + "\x05" + Sectioned({1});
    UpdateFileReader reader(file);
    ASSERT_EQ(reader.SelectImage(0), UpdateFileStatus::Ok);
    EXPECT_EQ(reader.Remaining(), UpdatePageSize + 1);
    // (1597 - 12) / 1590 is 0, although two pages will be read.
    EXPECT_EQ(reader.ProgressMaximum(), 0);

    std::string header;
    std::string block;
    int pages = 0;
    // The test for the end comes after a page, not before it. With 1 byte of the section left
    // PagesDone is still false, so another full page is read.
    do {
        ASSERT_EQ(reader.NextPageHeader(header), UpdateFileStatus::Ok);
        for (int k = 0; k < UpdateBlocksPerPage; ++k)
            ASSERT_EQ(reader.NextBlock(block), UpdateFileStatus::Ok);
        ++pages;
        if (pages == 1) {
            EXPECT_EQ(reader.Remaining(), 1);
            EXPECT_FALSE(reader.PagesDone());
        }
    } while (!reader.PagesDone());
    EXPECT_EQ(pages, 2);
    // The count goes below zero, to 1 - 1590 = -1589, when a page overruns its section. Code that
    // uses Remaining must therefore allow for negative values.
    EXPECT_EQ(reader.Remaining(), 1 - UpdatePageSize);
    EXPECT_EQ(reader.Position(), 6 + 2 * UpdatePageSize);
    // The position is 6 + 3180 = 3186, which leaves 7 of the 3193 bytes unread. The end of the
    // image and the end of the file are separate conditions.
    EXPECT_FALSE(reader.AtEnd());

    // A read past the end fails and consumes nothing.
    const std::string shortFile = Field(0) + "\x01\x02";
    UpdateFileReader shortReader(shortFile);
    ASSERT_EQ(shortReader.SelectImage(0), UpdateFileStatus::Ok);
    EXPECT_EQ(shortReader.NextPageHeader(header), UpdateFileStatus::EndsInPageHeader);
    EXPECT_EQ(shortReader.Position(), 6);
    EXPECT_EQ(shortReader.Remaining(), 2);
}

TEST(UpdateFile, LengthFieldsHoldFortyEightBits)
{
    // Four of these bytes are 0x80 or more, so the value comes out wrong if a signed char is
    // widened without masking.
    EXPECT_EQ(LengthFieldValue(Field(0xFEDCBA987654)), 0xFEDCBA987654);
    // The explicit size is needed because the literal begins with zero bytes, and a string made
    // from the pointer alone would be empty.
    EXPECT_EQ(LengthFieldValue(std::string("\x00\x00\x00\x00\x06\x3C", 6)), 1596);
    // An empty file must give 0 rather than a negative maximum; the next two lines hold the step
    // from 0 to 1 at exactly one page after the length field.
    EXPECT_EQ(InitialProgressMaximum(0), 0);
    EXPECT_EQ(InitialProgressMaximum(6 + 1589), 0);
    EXPECT_EQ(InitialProgressMaximum(6 + 1590), 1);
    // a huge selected length gives a huge maximum, computed on 64 bits
    const std::string file = Field(0xFFFFFFFFFFFF) + Page(1);
    UpdateFileReader reader(file);
    ASSERT_EQ(reader.SelectImage(0), UpdateFileStatus::Ok);
    EXPECT_EQ(reader.ProgressMaximum(), (0xFFFFFFFFFFFF - 12) / 1590);
}

TEST(UpdateFile, TheSelectedImageMustBeWholePagesThatTheFileHolds)
{
    // These rules are stricter than the page loop's. The file with one byte too many, which
    // UpdateFileReader walks through as two pages, is refused here as NotWholePages, and a section
    // of only its length field counts as empty.
    const struct {
        std::string file;
        int generation;
        UpdateFileStatus status;
    } cases[] = {
        {Field(0) + Pages(1, 2), 0, UpdateFileStatus::Ok},
        {Sectioned({1, 3}), 3, UpdateFileStatus::Ok},
        // a section that claims two pages where the file holds one
        {Field(6 + 2 * UpdatePageSize) + Page(1), 0, UpdateFileStatus::PartialImage},
        {Sectioned({1}) + Field(6 + 3 * UpdatePageSize) + Pages(2, 2), 3,
         UpdateFileStatus::PartialImage},
        // a section of one page and one byte would send the next section's bytes as a page
        {Field(6 + UpdatePageSize + 1) + Page(1) + "\x05" + Sectioned({1}), 0,
         UpdateFileStatus::NotWholePages},
        {Field(0) + Page(1) + "\x01", 1, UpdateFileStatus::NotWholePages},
        {Field(6) + Sectioned({1}), 0, UpdateFileStatus::EmptyImage},
        {Field(0), 2, UpdateFileStatus::EmptyImage},
        {Sectioned({1}) + Field(0), 3, UpdateFileStatus::EmptyImage},
        // the selection's own refusals come first
        {Field(0) + Page(1), 3, UpdateFileStatus::SingleImageForOldHardware},
        {Sectioned({1, 1}), 4, UpdateFileStatus::NotForThisHardware},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckUpdateFileFor(c.file, c.generation), c.status)
            << c.file.size() << " bytes, generation " << c.generation;
        // Only Ok and NotForThisHardware may come without a log message; a refusal of another kind
        // must have one.
        EXPECT_FALSE(UpdateFileLogMessage(c.status).empty() && c.status != UpdateFileStatus::Ok &&
                     c.status != UpdateFileStatus::NotForThisHardware);
    }
    // SelectImage chooses the section, CheckSelectedImage then judges it, and ImagePages gives its
    // page count: 5 from the second section, not the 7 in the whole file.
    const std::string file = Sectioned({2, 5});
    UpdateFileReader reader(file);
    ASSERT_EQ(reader.SelectImage(3), UpdateFileStatus::Ok);
    ASSERT_EQ(reader.CheckSelectedImage(), UpdateFileStatus::Ok);
    EXPECT_EQ(reader.ImagePages(), 5);
}

TEST(UpdateFileSummary, TellsTheLayoutTheVersionsServedAndThePages)
{
    // Generations that share an image are gathered into one line, and those that cannot be served
    // get a line with the reason.
    EXPECT_EQ(DescribeUpdateFile(Field(0) + Pages(9, 3)),
              (std::vector<std::string>{
                  "UPD file : 4776 bytes, a single image",
                  "image for hardware versions 0-2 : 3 pages",
                  "not usable for hardware versions 3-15 : a single image serves hardware "
                  "versions 0-2 only"}));
    EXPECT_EQ(DescribeUpdateFile(Sectioned({1, 2, 1, 3})),
              (std::vector<std::string>{"UPD file : 11154 bytes, 4 sections",
                                        "section 1 for hardware versions 0-2, 6-15 : 1 page",
                                        "section 2 for hardware version 3 : 2 pages",
                                        "section 3 for hardware version 4 : 1 page",
                                        "section 4 for hardware version 5 : 3 pages"}));
    // The third section claims two pages and holds one. It still counts among the 3 sections, but
    // generation 4 is refused for it, and generation 5, which needs a fourth section, is refused
    // for another reason.
    EXPECT_EQ(DescribeUpdateFile(Sectioned({1, 1}) + Field(6 + 2 * UpdatePageSize) + Page(3)),
              (std::vector<std::string>{
                  "UPD file : 4788 bytes, 3 sections",
                  "section 1 for hardware versions 0-2, 6-15 : 1 page",
                  "section 2 for hardware version 3 : 1 page",
                  "not usable for hardware version 4 : the file ends before the end of its image",
                  "not usable for hardware version 5 : the file has no section for it"}));
    // Two zero bytes are less than one length field, so the layout cannot be told and a single
    // line is the whole description.
    EXPECT_EQ(DescribeUpdateFile(std::string("\0\0", 2)),
              std::vector<std::string>{"UPD file : 2 bytes, too short for an update file"});
}

TEST(UpdateFileSummary, GenerationRanges)
{
    EXPECT_EQ(GenerationRanges({}), "");
    EXPECT_EQ(GenerationRanges({4}), "4");
    // Neighbouring numbers join into a range, even when there are just two of them, and a number
    // standing alone stays bare.
    EXPECT_EQ(GenerationRanges({0, 1, 2, 6, 7, 9}), "0-2, 6-7, 9");
}

}  // namespace
}  // namespace tv
