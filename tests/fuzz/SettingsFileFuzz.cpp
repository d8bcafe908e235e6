// The settings file text: read, and when it reads, written and read back to the same values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "app/SettingsFile.h"

// Reads the input as settings text and checks that success agrees with the separate malformed-text
// test. Settings that read are formatted and read into a fresh object, which must hold equal
// values.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tv::AppSettings values;
    const bool read = tv::ReadSettingsText(text, values);
    FUZZ_CHECK(read == !tv::IsMalformedSettingsText(text));
    if (!read) {
        // After a failed read both folders must be ".", with nothing kept from the rejected text.
        FUZZ_CHECK(values.CURRENT_DIR == "." && values.DIR_UPD == ".");
        return 0;
    }
    const std::string written = tv::FormatSettingsFile(values, values.CURRENT_DIR);
    // Formatting can make the text longer than the size limit, so such a result is not read back.
    if (written.size() > tv::MaxSettingsFileSize)
        return 0;
    tv::AppSettings again;
    FUZZ_CHECK(tv::ReadSettingsText(written, again));
    FUZZ_CHECK(again.CURRENT_DIR == values.CURRENT_DIR);
    FUZZ_CHECK(again.DIR_CONFIGURATION == values.DIR_CONFIGURATION);
    FUZZ_CHECK(again.DIR_UPD == values.DIR_UPD);
    FUZZ_CHECK(again.DIR_CAN_LOG == values.DIR_CAN_LOG);
    FUZZ_CHECK(again.LAST_COM == values.LAST_COM);
    return 0;
}
