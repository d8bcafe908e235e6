// Update files for every generation, read whole and step by step, checked and described, and the
// bootloader's greeting.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "update/Bootloader.h"
#include "update/UpdateFile.h"
#include "update/UpdateFileSummary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int generation = data[0] & 0x0F;
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);

    const tv::BootloaderGreeting greeting = tv::ReadBootloaderGreeting(file);
    FUZZ_CHECK(greeting.generation.has_value() == (file.size() >= 2));
    FUZZ_CHECK(!greeting.generation || (*greeting.generation >= 0 && *greeting.generation <= 15));

    const tv::UpdateImage image = tv::ReadUpdateImage(file, generation);
    FUZZ_CHECK(static_cast<std::int64_t>(image.pages.size()) * tv::UpdatePageSize <=
               static_cast<std::int64_t>(file.size()));

    // The upload's own walk through the file gives the same pages and the same outcome.
    tv::UpdateFileReader reader(file);
    tv::UpdateFileStatus status = reader.SelectImage(generation);
    std::size_t pages = 0;
    if (status == tv::UpdateFileStatus::Ok) {
        FUZZ_CHECK(reader.ProgressMaximum() == image.progressMaximum);
        std::string header;
        std::string block;
        do {
            status = reader.NextPageHeader(header);
            if (status != tv::UpdateFileStatus::Ok)
                break;
            // a page cut short is not among the whole pages
            const bool whole = pages < image.pages.size();
            FUZZ_CHECK(!whole || header == image.pages[pages].header);
            for (int k = 0; k < tv::UpdateBlocksPerPage; ++k) {
                status = reader.NextBlock(block);
                if (status != tv::UpdateFileStatus::Ok)
                    break;
                const auto kept = static_cast<std::size_t>(k);
                FUZZ_CHECK(!whole || block == image.pages[pages].blocks[kept]);
            }
            if (status != tv::UpdateFileStatus::Ok)
                break;
            ++pages;
            FUZZ_CHECK(reader.Position() <= reader.FileSize());
        } while (!reader.PagesDone());
    }
    FUZZ_CHECK(status == image.status);
    FUZZ_CHECK(pages == image.pages.size());

    // An image found whole is read in full: exactly its pages, nothing past them, no failure.
    tv::UpdateFileReader checked(file);
    if (checked.SelectImage(generation) == tv::UpdateFileStatus::Ok &&
        checked.CheckSelectedImage() == tv::UpdateFileStatus::Ok) {
        FUZZ_CHECK(tv::CheckUpdateFileFor(file, generation) == tv::UpdateFileStatus::Ok);
        FUZZ_CHECK(image.status == tv::UpdateFileStatus::Ok);
        FUZZ_CHECK(static_cast<std::int64_t>(image.pages.size()) == checked.ImagePages());
        FUZZ_CHECK(checked.ImagePages() > 0);
    }
    FUZZ_CHECK(!tv::DescribeUpdateFile(file).empty());
    return 0;
}
