/*
 * Describes in plain lines what an update file holds and which hardware versions it serves, by
 * trying UpdateFileReader on generations 0 to 15. DescribeUpdateFile puts size and layout first,
 * then the usable images, then the reasons for refusal. Generations that share an image or a
 * reason share a line, with their numbers shortened by GenerationRanges. ServesAnyHardware makes
 * the same test but stops at the first success.
 */
#include "update/UpdateFileSummary.h"

#include <algorithm>
#include <map>
#include <utility>

namespace tv {

namespace {

constexpr int Generations = 16;
// Bounds the walk through a file of very short sections; a count that reaches it is reported as
// "1000 or more".
constexpr int SectionCountLimit = 1000;

// The section a sectioned file gives a generation, counted from 1.
int SectionOf(int generation)
{
    // Mirrors SelectImage, which skips generation - 2 sections for 3 to 5 and none otherwise. The
    // two must change together, or the lines name the wrong section.
    return generation >= 3 && generation <= 5 ? generation - 1 : 1;
}

// The length fields of a sectioned file's chain that lie inside the file.
int CountSections(std::string_view file)
{
    std::int64_t pos = 0;
    const auto size = static_cast<std::int64_t>(file.size());
    int count = 0;
    // LengthFieldValue reads six bytes unchecked, so a whole field must lie ahead. Two sections of
    // 1596 bytes in a file of 3192 put the position at 0, 1596 and 3192, which counts 2.
    while (pos + UpdateLengthFieldSize <= size && count < SectionCountLimit) {
        const std::int64_t length =
            LengthFieldValue(file.substr(static_cast<std::size_t>(pos)));
        ++count;
        // A zero length runs to the end of the file and a length beyond the end leaves no next
        // field; either way this section has been counted.
        if (length == 0 || length > size - pos)
            break;
        // A length below 6 still moves past its own field, as in SelectImage, so the walk cannot
        // stand still.
        pos += std::max(length, UpdateLengthFieldSize);
    }
    return count;
}

std::string Plural(std::int64_t n, const char* word)
{
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string Versions(const std::vector<int>& generations)
{
    return (generations.size() == 1 ? "hardware version " : "hardware versions ") +
           GenerationRanges(generations);
}

}  // namespace

// Expects ascending numbers: 0, 1, 2, 5 become "0-2, 5", and an empty list gives an empty text.
std::string GenerationRanges(const std::vector<int>& generations)
{
    std::string text;
    for (std::size_t i = 0; i < generations.size();) {
        std::size_t last = i;
        while (last + 1 < generations.size() && generations[last + 1] == generations[last] + 1)
            ++last;
        if (!text.empty())
            text += ", ";
        text += std::to_string(generations[i]);
        if (last > i)
            text += "-" + std::to_string(generations[last]);
        i = last + 1;
    }
    return text;
}

bool ServesAnyHardware(std::string_view file)
{
    for (int generation = 0; generation < Generations; ++generation)
        if (CheckUpdateFileFor(file, generation) == UpdateFileStatus::Ok)
            return true;
    return false;
}

// Unlike UpdateFileLogMessage, this has words for NotForThisHardware too. The phrases follow "not
// usable for ... : " in a line, hence the lower case.
std::string_view UpdateFileRefusalReason(UpdateFileStatus status)
{
    switch (status) {
    case UpdateFileStatus::Ok: return {};
    case UpdateFileStatus::SingleImageForOldHardware:
        return "a single image serves hardware versions 0-2 only";
    case UpdateFileStatus::NotForThisHardware: return "the file has no section for it";
    case UpdateFileStatus::EndsInLengthField: return "the file ends inside a length field";
    case UpdateFileStatus::EndsInPageHeader: return "the file ends inside a page header";
    case UpdateFileStatus::EndsInBlock: return "the file ends inside a block";
    case UpdateFileStatus::EmptyImage: return "its image holds no page";
    case UpdateFileStatus::PartialImage: return "the file ends before the end of its image";
    case UpdateFileStatus::NotWholePages: return "its image is not made of whole pages";
    }
    return {};
}

// A file with one section of 1596 bytes gives "section 1 for hardware versions 0-2, 6-15 : 1 page"
// and "not usable for hardware versions 3-5 : the file has no section for it".
std::vector<std::string> DescribeUpdateFile(std::string_view file)
{
    std::vector<std::string> lines;
    // Has to come before LengthFieldValue, which would read past the end of a shorter file.
    if (file.size() < static_cast<std::size_t>(UpdateLengthFieldSize)) {
        lines.push_back("UPD file : " + Plural(static_cast<std::int64_t>(file.size()), "byte") +
                        ", too short for an update file");
        return lines;
    }
    const bool single = LengthFieldValue(file) == 0;
    std::string layout = "UPD file : " + Plural(static_cast<std::int64_t>(file.size()), "byte");
    if (single) {
        layout += ", a single image";
    } else {
        const int sections = CountSections(file);
        layout += ", " + (sections >= SectionCountLimit ? std::string("1000 or more sections")
                                                        : Plural(sections, "section"));
    }
    lines.push_back(layout);

    // Usable images by where they start; refusals by their reason.
    std::map<std::int64_t, std::pair<std::int64_t, std::vector<int>>> images;
    // A vector keeps the reasons in the order in which they first appear, while the map above
    // sorts the images by their place in the file.
    std::vector<std::pair<UpdateFileStatus, std::vector<int>>> refused;
    for (int generation = 0; generation < Generations; ++generation) {
        UpdateFileReader reader(file);
        UpdateFileStatus status = reader.SelectImage(generation);
        if (status == UpdateFileStatus::Ok)
            status = reader.CheckSelectedImage();
        if (status == UpdateFileStatus::Ok) {
            // The first generation creates the entry. Later ones with the same start have the same
            // image, so writing the page count again changes nothing.
            auto& image = images[reader.Position()];
            image.first = reader.ImagePages();
            image.second.push_back(generation);
        } else {
            const auto same = std::find_if(refused.begin(), refused.end(),
                                           [status](const auto& r) { return r.first == status; });
            if (same == refused.end())
                refused.push_back({status, {generation}});
            else
                same->second.push_back(generation);
        }
    }
    for (const auto& [start, image] : images) {
        const auto& [pages, generations] = image;
        // Generations grouped by the same start share a section, so the first one is enough to
        // number it.
        std::string line = single ? std::string("image")
                                  : "section " + std::to_string(SectionOf(generations.front()));
        line += " for " + Versions(generations) + " : " + Plural(pages, "page");
        lines.push_back(line);
    }
    for (const auto& [status, generations] : refused)
        lines.push_back("not usable for " + Versions(generations) + " : " +
                        std::string(UpdateFileRefusalReason(status)));
    return lines;
}

}  // namespace tv
