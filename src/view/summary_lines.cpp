#include "view/summary_lines.h"

#include "rtl/cp1252.h"
#include "rtl/extended.h"
#include "rtl/file_name.h"
#include "rtl/number_text.h"

namespace korimo::view {

namespace {
// FormatInt padded with blanks on the left to width characters.
std::string PaddedInt(std::int64_t n, std::size_t width) {
    std::string text = rtl::FormatInt(n);
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string Int(std::int64_t n) {
    return rtl::FormatInt(n);
}
}  // namespace

void AddSummaryLines(const std::string& path, std::int16_t dx, std::int16_t dy, float integration,
                     float temperature, const TOESHeader& header, std::vector<std::string>& lines) {
    // The parts of the date and the times are held as unsigned 16-bit numbers here.
    constexpr THeldAs kHeld = THeldAs::Unsigned;

    lines.push_back(rtl::FileNameToCp1252(rtl::ExtractFileName(path)));
    lines.push_back("Bildgr\xF6sse: " + Int(dx) + " x " + Int(dy));

    const TDateParts date = SplitDate(header.YeMoDa, kHeld);
    const THMSParts time = SplitHMS(header.HoMiSe, kHeld);
    const std::uint16_t seconds = rtl::Low16(rtl::Trunc(time.Third));
    lines.push_back("Aufnahmezeitpunkt: " + Int(date.Day.Unsigned()) + "." +
                    Int(date.Month.Unsigned()) + "." + Int(date.Year.Unsigned()) + " " +
                    Int(time.First.Unsigned()) + ":" + Int(time.Second.Unsigned()) + ":" +
                    Int(seconds));

    const THMSParts exposure = SplitHMS(integration, kHeld);
    lines.push_back("Integrationszeit: " + PaddedInt(exposure.First.Unsigned(), 2) + "h " +
                    PaddedInt(exposure.Second.Unsigned(), 2) + "' " +
                    rtl::FormatFixed(static_cast<float>(exposure.Third), 6, 3) + "\"");

    lines.push_back("Temperatur: " + rtl::FormatFixed(temperature, 6, 1) +
                    "\xB0"
                    "C");
}

}  // namespace korimo::view
