/*
 * Picks the image for one hardware generation out of an update file in memory and cuts it into
 * page headers and blocks ready to send. SelectImage moves the position to the image's first page,
 * and NextPageHeader and NextBlock walk on from there through Take. ReadUpdateImage runs this
 * whole path and keeps the pages, while CheckUpdateFileFor stops after the selection and judges
 * the image by its length. The first failing status is handed back unchanged.
 */
#include "update/UpdateFile.h"

#include <utility>

namespace tv {

std::string_view UpdateFileLogMessage(UpdateFileStatus status)
{
    switch (status) {
    case UpdateFileStatus::Ok:
    case UpdateFileStatus::NotForThisHardware: return {};
    case UpdateFileStatus::SingleImageForOldHardware:
        return "ERROR : this UPD is only for version 1 or 2";
    case UpdateFileStatus::EndsInLengthField: return "ERROR : UPD file ends inside a length field";
    case UpdateFileStatus::EndsInPageHeader: return "ERROR : UPD file ends inside a page header";
    case UpdateFileStatus::EndsInBlock: return "ERROR : UPD file ends inside a block";
    case UpdateFileStatus::EmptyImage:
        return "ERROR : the image for this hardware version in the UPD file holds no page";
    case UpdateFileStatus::PartialImage:
        return "ERROR : the UPD file ends before the end of the image for this hardware version";
    case UpdateFileStatus::NotWholePages:
        return "ERROR : the image for this hardware version in the UPD file is not made of whole "
               "pages";
    }
    return {};
}

// The field needs at least 6 bytes, since the length is not checked. Bytes 00 00 00 00 06 3C give
// 6 * 256 + 60 = 1596, a section of one page with its own field. Six bytes fit in 64 bits, so the
// value is not negative.
std::int64_t LengthFieldValue(std::string_view field)
{
    std::int64_t value = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(UpdateLengthFieldSize); ++i)
        value = (value << 8) | static_cast<std::uint8_t>(field[i]);
    return value;
}

// A file of 3186 bytes gives 3180 / 1590 = 2; one shorter than the field gives 0, as the division
// drops the fraction.
std::int64_t InitialProgressMaximum(std::int64_t fileSize)
{
    return (fileSize - UpdateLengthFieldSize) / UpdatePageSize;
}

void ExchangeBytes3And4(std::string& bytes)
{
    if (bytes.size() > 4)
        std::swap(bytes[3], bytes[4]);
}

UpdateFileReader::UpdateFileReader(std::string_view file) : file_(file) {}

UpdateFileStatus UpdateFileReader::Take(std::int64_t count, UpdateFileStatus shortStatus,
                                        std::string& out)
{
    // Checked before anything moves, so a short read leaves both the position and `out` as they
    // were.
    if (FileSize() - pos_ < count)
        return shortStatus;
    out.assign(file_.substr(static_cast<std::size_t>(pos_), static_cast<std::size_t>(count)));
    pos_ += count;
    return UpdateFileStatus::Ok;
}

UpdateFileStatus UpdateFileReader::SelectImage(int generation)
{
    std::string field;
    if (const auto status = Take(UpdateLengthFieldSize, UpdateFileStatus::EndsInLengthField, field);
        status != UpdateFileStatus::Ok)
        return status;
    std::int64_t length = LengthFieldValue(field);

    // A first length of 0 marks a file with a single image, which generations above 2 cannot use.
    if (length == 0 && generation > 2)
        return UpdateFileStatus::SingleImageForOldHardware;
    // Generations outside 3 to 5 stay at the first section. Generation 4 skips two and lands on
    // the third.
    if (length > 0 && generation >= 3 && generation <= 5) {
        for (int skipped = 0; skipped < generation - 2; ++skipped) {
            // The section's bytes are dropped one by one, and reaching the end of the file after
            // any of them means the file has no section for this generation.
            const std::int64_t drop = length - UpdateLengthFieldSize;
            // The length counts its own field, which is already read: 1596 leaves 1590 bytes to
            // drop, and 6 or less leaves none.
            if (drop >= 1) {
                if (drop >= FileSize() - pos_)
                    return UpdateFileStatus::NotForThisHardware;
                pos_ += drop;
            }
            if (const auto status =
                    Take(UpdateLengthFieldSize, UpdateFileStatus::EndsInLengthField, field);
                status != UpdateFileStatus::Ok)
                return status;
            length = LengthFieldValue(field);
        }
    }

    runsToEnd_ = length == 0;
    if (length > 0) {
        remaining_ = length - UpdateLengthFieldSize;
        // For whole pages this is one less than their number: 3186 bytes hold two pages and give
        // 3174 / 1590 = 1.
        progressMaximum_ = (length - 12) / UpdatePageSize;
    } else {
        // Counted from the start of the file, so after skipped sections it exceeds what is left.
        // PagesDone then ends on AtEnd, and ImageSize works from the position instead.
        remaining_ = FileSize() - UpdateLengthFieldSize;
        progressMaximum_ = (FileSize() - 12) / UpdatePageSize;
    }
    return UpdateFileStatus::Ok;
}

UpdateFileStatus UpdateFileReader::CheckSelectedImage() const
{
    const std::int64_t size = ImageSize();
    // A length field of 6 or less leaves a size of 0 or below, and 0 would pass the whole-page
    // test further down.
    if (size <= 0)
        return UpdateFileStatus::EmptyImage;
    if (size > FileSize() - pos_)
        return UpdateFileStatus::PartialImage;
    if (size % UpdatePageSize != 0)
        return UpdateFileStatus::NotWholePages;
    return UpdateFileStatus::Ok;
}

UpdateFileStatus UpdateFileReader::NextPageHeader(std::string& header)
{
    const auto status = Take(UpdatePageHeaderSize, UpdateFileStatus::EndsInPageHeader, header);
    // remaining_ drops only after a successful read, so it stays in step with the position.
    if (status == UpdateFileStatus::Ok) {
        remaining_ -= UpdatePageHeaderSize;
        ExchangeBytes3And4(header);
    }
    return status;
}

UpdateFileStatus UpdateFileReader::NextBlock(std::string& block)
{
    const auto status = Take(UpdateBlockSize, UpdateFileStatus::EndsInBlock, block);
    if (status == UpdateFileStatus::Ok) {
        remaining_ -= UpdateBlockSize;
        ExchangeBytes3And4(block);
    }
    return status;
}

// On failure the status tells why, and `pages` keeps the complete pages read so far without the
// broken one. A page is read before PagesDone is asked, so for generation 0 a file with only a
// zero length field ends as EndsInPageHeader. CheckSelectedImage is not part of this path.
UpdateImage ReadUpdateImage(std::string_view file, int generation)
{
    UpdateImage image;
    UpdateFileReader reader(file);
    image.status = reader.SelectImage(generation);
    if (image.status != UpdateFileStatus::Ok)
        return image;
    image.progressMaximum = reader.ProgressMaximum();
    do {
        UpdateImagePage page;
        image.status = reader.NextPageHeader(page.header);
        if (image.status != UpdateFileStatus::Ok)
            return image;
        for (std::string& block : page.blocks) {
            image.status = reader.NextBlock(block);
            if (image.status != UpdateFileStatus::Ok)
                return image;
        }
        image.pages.push_back(std::move(page));
    } while (!reader.PagesDone());
    return image;
}

UpdateFileStatus CheckUpdateFileFor(std::string_view file, int generation)
{
    UpdateFileReader reader(file);
    const UpdateFileStatus status = reader.SelectImage(generation);
    return status == UpdateFileStatus::Ok ? reader.CheckSelectedImage() : status;
}

}  // namespace tv
