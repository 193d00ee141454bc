/*
 * Formats values from two sources as display text: the date and time of day come from the header,
 * while image size, integration time and temperature are the caller's arguments. Lines already in
 * the vector stay, and each new one goes to its end.
 */
#include "view/summary_lines.h"

#include "rtl/cp1252.h"
#include "rtl/extended.h"
#include "rtl/file_name.h"
#include "rtl/messages.h"
#include "rtl/number_text.h"

namespace korimo::view {

void AddSummaryLines(const std::string& path, std::int16_t dx, std::int16_t dy, float integration,
                     float temperature, const TOESHeader& header, std::vector<std::string>& lines) {
    // The parts of the date and the times are held as unsigned 16-bit numbers here.
    constexpr THeldAs kHeld = THeldAs::Unsigned;

    lines.push_back(rtl::FileNameToCp1252(rtl::ExtractFileName(path)));
    lines.push_back(rtl::kSummaryImageSize + rtl::FormatInt(dx) + " x " + rtl::FormatInt(dy));

    const TDateParts date = SplitDate(header.YeMoDa, kHeld);
    const THMSParts time = SplitHMS(header.HoMiSe, kHeld);
    // The fraction is cut off, not rounded, so 7.9 seconds show as 7.
    const std::uint16_t seconds = rtl::Low16(rtl::Trunc(time.Third));
    lines.push_back(rtl::kSummaryTakenAt + rtl::FormatInt(date.Day.Unsigned()) + "." +
                    rtl::FormatInt(date.Month.Unsigned()) + "." +
                    rtl::FormatInt(date.Year.Unsigned()) + " " +
                    rtl::FormatInt(time.First.Unsigned()) + ":" +
                    rtl::FormatInt(time.Second.Unsigned()) + ":" + rtl::FormatInt(seconds));

    // Hours and minutes are padded to two places: 0 hours, 1 minute and 30.5 seconds give 0h, 1'
    // and 30.500", with a space before the 0 and the 1.
    const THMSParts exposure = SplitHMS(integration, kHeld);
    lines.push_back(rtl::kSummaryIntegration +
                    rtl::PadLeft(rtl::FormatInt(exposure.First.Unsigned()), 2) + "h " +
                    rtl::PadLeft(rtl::FormatInt(exposure.Second.Unsigned()), 2) + "' " +
                    rtl::FormatFixed(static_cast<float>(exposure.Third), 6, 3) + "\"");

    // Six places with one decimal, so -25.3 gets one leading space.
    lines.push_back(rtl::kSummaryTemperature + rtl::FormatFixed(temperature, 6, 1) +
                    rtl::kDegreeSign + "C");
}

}  // namespace korimo::view
