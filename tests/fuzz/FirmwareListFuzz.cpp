// The firmware list from the server and the version texts of the online checks.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "update/FirmwareList.h"
#include "update/OnlineVersions.h"

namespace {

bool IsTrimmed(std::string_view text)
{
    return tv::TrimBlanksAndControls(text) == text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Joining the entries with commas must give back the input exactly, so the split may neither
    // trim nor drop anything: "a,,b" has to keep its empty middle entry.
    const auto entries = tv::SplitFirmwareList(text);
    std::string joined;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            joined += ',';
        joined += entries[i];
        if (tv::IsSafeFirmwareFileName(entries[i])) {
            // a safe name stays a single file name inside the folder
            const std::filesystem::path local = std::filesystem::path("UPD") / entries[i];
            // A name with a directory in it, such as "a/b", fails here because the parent would be
            // "UPD/a".
            FUZZ_CHECK(local.parent_path() == "UPD");
            FUZZ_CHECK(local.filename() == entries[i]);
            // The name ".." would pass both checks above; only normalizing the path shows that it
            // leaves the folder.
            FUZZ_CHECK(local.lexically_normal() == local);
        }
    }
    FUZZ_CHECK(joined == text);

    // Two version texts, split at the first line end.
    const std::size_t cut = std::min(text.find('\n'), text.size());
    // Without a line feed the whole input is the published version and the device's is empty. The
    // clamp on the next line keeps substr from throwing in that case.
    const std::string_view published = text.substr(0, cut);
    const std::string_view device = text.substr(std::min(cut + 1, text.size()));
    const bool newer = tv::IsNewerFirmware(published, device);
    // Two trimmed versions cannot each be newer than the other.
    if (IsTrimmed(published) && IsTrimmed(device))
        FUZZ_CHECK(!(newer && tv::IsNewerFirmware(device, published)));
    FUZZ_CHECK(!tv::IsNewerFirmware(device, device));

    // A version found must be strictly shorter than the text it came from.
    if (const auto version = tv::DeviceFirmwareVersion(text))
        FUZZ_CHECK(version->size() < text.size());

    // Whatever the version text holds, the address may contain only the characters 0x21 to 0x7E:
    // no blanks, control characters or bytes outside ASCII.
    for (const char* pattern :
         {"Tarnivolator_setup_{version}.exe", "tarnivolator_{number}_amd64.deb"})
        for (char c : tv::InstallerUrl("http://example.test", tv::TrimBlanksAndControls(text),
                                       pattern))
            FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 &&
                       static_cast<unsigned char>(c) < 0x7F);
    return 0;
}
