#pragma once
// Update files (".upd"): one image, or one section per hardware generation, each a run of pages
// sent to the bootloader as a header and eight blocks.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

inline constexpr std::int64_t UpdateLengthFieldSize = 6;
inline constexpr std::int64_t UpdatePageHeaderSize = 6;
inline constexpr std::int64_t UpdateBlockSize = 198;
inline constexpr int UpdateBlocksPerPage = 8;
inline constexpr std::int64_t UpdatePageSize =
    UpdatePageHeaderSize + UpdateBlocksPerPage * UpdateBlockSize;  // 1590

enum class UpdateFileStatus {
    Ok,
    SingleImageForOldHardware,  // a single-image file and a generation above 2
    NotForThisHardware,         // the file ended while skipping to this generation's section
    EndsInLengthField,
    EndsInPageHeader,
    EndsInBlock,
    // The selected image, checked before the first page is erased:
    EmptyImage,     // no page at all
    PartialImage,   // its length field claims more bytes than the file holds
    NotWholePages,  // its length is not a whole number of pages
};

// The update log's line for a failed image selection or page read; empty for Ok and for
// NotForThisHardware, which has a message box only.
std::string_view UpdateFileLogMessage(UpdateFileStatus status);

// The number a 6-byte length field holds, most significant byte first; `field` has 6 bytes.
std::int64_t LengthFieldValue(std::string_view field);

// The progress bar's maximum before the image is chosen: (file size - 6) div 1590.
std::int64_t InitialProgressMaximum(std::int64_t fileSize);

// Exchanges the bytes at offsets 3 and 4, as every page header and block goes onto the line.
void ExchangeBytes3And4(std::string& bytes);

// Reads an update file held in memory strictly from front to back, the way the upload consumes
// it: SelectImage once, then pages until PagesDone. Never reads outside `file`, which must outlive
// the reader. A read that would run past the end fails and consumes nothing.
class UpdateFileReader {
public:
    explicit UpdateFileReader(std::string_view file);
    // The reader keeps a view: a temporary file text would be gone before the first read.
    explicit UpdateFileReader(std::string&&) = delete;

    // Reads the first length field and, for a sectioned file and generations 3, 4 and 5, skips
    // g - 2 sections; then sets Remaining and ProgressMaximum from the length field read last.
    UpdateFileStatus SelectImage(int generation);

    // The next page header, bytes 3 and 4 exchanged; Remaining drops by 6.
    UpdateFileStatus NextPageHeader(std::string& header);
    // The next block, bytes 3 and 4 exchanged; Remaining drops by 198.
    UpdateFileStatus NextBlock(std::string& block);
    // After SelectImage: whether the selected image is whole pages that the file holds in full.
    // Uploading anything else would flash a part of an image, or the next section's bytes as a
    // page.
    UpdateFileStatus CheckSelectedImage() const;
    // The pages of the selected image, once CheckSelectedImage found it whole.
    std::int64_t ImagePages() const { return ImageSize() / UpdatePageSize; }

    // After a page's eighth block: whether the upload is complete (Remaining is 0 or less, or the
    // file is at its end). Page boundaries are not checked against the section's end.
    bool PagesDone() const { return remaining_ <= 0 || AtEnd(); }

    std::int64_t Remaining() const { return remaining_; }
    std::int64_t ProgressMaximum() const { return progressMaximum_; }
    std::int64_t Position() const { return pos_; }
    std::int64_t FileSize() const { return static_cast<std::int64_t>(file_.size()); }
    bool AtEnd() const { return pos_ >= FileSize(); }

private:
    // The bytes of the selected image: a length field of 0 runs to the end of the file.
    std::int64_t ImageSize() const { return runsToEnd_ ? FileSize() - pos_ : remaining_; }
    UpdateFileStatus Take(std::int64_t count, UpdateFileStatus shortStatus, std::string& out);

    std::string_view file_;
    std::int64_t pos_ = 0;
    std::int64_t remaining_ = 0;
    std::int64_t progressMaximum_ = 0;
    bool runsToEnd_ = false;
};

struct UpdateImagePage {
    std::string header;                                   // as sent
    std::array<std::string, UpdateBlocksPerPage> blocks;  // as sent
};

struct UpdateImage {
    UpdateFileStatus status = UpdateFileStatus::Ok;
    std::int64_t progressMaximum = 0;
    std::vector<UpdateImagePage> pages;  // the whole pages read before any failure
};

// The whole upload's view of a file for one generation.
UpdateImage ReadUpdateImage(std::string_view file, int generation);

// Whether the file can serve this generation: its image is selected and checked, nothing sent.
UpdateFileStatus CheckUpdateFileFor(std::string_view file, int generation);

}  // namespace tv
