#include "view/header_texts.h"

#include <cmath>
#include <cstring>

#include "rtl/errors.h"
#include "rtl/extended.h"
#include "rtl/number_text.h"

namespace korimo::view {

const std::array<THeaderLabel, kHeaderLabelCount> kHeaderLabels = {{
    {"Label1", "dx", "Ldx"},
    {"Label2", "dy", "Ldy"},
    {"Label3", "PxLen", "LpxLen"},
    {"Label4", "Sign", "LSign"},
    {"Label5", "Typ", "LTyp"},
    {"Label6", "Status", "LStatus"},
    {"Label7", "YeMoDa", "LYeMoDa"},
    {"Label8", "HoMiSe", "LHoMiSe"},
    {"Label9", "StarTime", "LStarTime"},
    {"Label10", "JulDat", "LJulDat"},
    {"Label11", "SeqNum", "LSeqNum"},
    {"Label12", "FrameNum", "LFrameNum"},
    {"Label13", "ImagStat", "LImagStat"},
    {"Label14", "ImagRot", "LImagRot"},
    {"Label15", "PxWidth", "LPxWidth"},
    {"Label16", "PxRtDiv", "LPxRtDiv"},
    {"Label17", "PxRtDis", "LPxRtDis"},
    {"Label18", "Rektas", "LRektas"},
    {"Label19", "Deklin", "LDeklin"},
    {"Label20", "Longitude", "LLongitude"},
    {"Label21", "Latitude", "LLatitude"},
    {"Label22", "DispStat", "LDispStat"},
    {"Label23", "Maximum", "LMaximum"},
    {"Label24", "Minimum", "LMinimum"},
    {"Label25", "XMax", "LXMax"},
    {"Label26", "YMax", "LYMax"},
    {"Label27", "XMin", "LXMin"},
    {"Label28", "YMin", "LYMin"},
    {"Label29", "CamStat", "LCamStat"},
    {"Label30", "Camera", "LCamera"},
    {"Label31", "Integration", "LIntegration"},
    {"Label32", "Transfer", "LTransfer"},
    {"Label33", "Temperat.", "LTemperature"},
    {"Label34", "FixOffset", "LFixOffset"},
    {"Label35", "FixDynamic", "LFixDynamic"},
    {"Label36", "Bem(1)", "LBem1"},
    {"Label37", "Bem(2)", "LBem2"},
    {"Label38", "Bem(3)", "LBem3"},
    {"Label39", "Bem(4)", "LBem4"},
}};

namespace {

// The dialog reads every held part as a signed 16-bit number.
constexpr THeldAs kHeld = THeldAs::Signed;
constexpr const char* kDegree = "\xB0";
constexpr const char* kSecondsSign = "\"";

std::string Int(std::int64_t n) {
    return rtl::FormatInt(n);
}

// A whole third part: cut toward zero and held as a signed 16-bit number.
std::int16_t WholeSeconds(long double third) {
    return static_cast<std::int16_t>(rtl::Low16(rtl::Trunc(third)));
}

// The general text of a stored 4-byte value; a signalling not-a-number is an invalid operation.
std::string General(float x, char separator) {
    if (rtl::IsSignallingNaN(x)) rtl::RaiseInvalidOp();
    return rtl::FormatGeneral(static_cast<long double>(x), separator);
}

std::string FirstChars(std::string text, std::size_t k) {
    if (text.size() > k) text.resize(k);
    return text;
}

std::string DateText(float v) {
    const TDateParts d = SplitDate(v, kHeld);
    return Int(d.Day.Signed()) + "." + Int(d.Month.Signed()) + "." + Int(d.Year.Signed());
}

std::string TimeOfDayText(float v) {
    const THMSParts t = SplitHMS(v, kHeld);
    return Int(t.First.Signed()) + "." + Int(t.Second.Signed()) + "." + Int(WholeSeconds(t.Third));
}

std::string RightAscensionText(float v) {
    const THMSParts t = SplitHMS(v, kHeld);
    return Int(t.First.Signed()) + "h" + Int(t.Second.Signed()) + "'" + Int(WholeSeconds(t.Third)) +
           kSecondsSign;
}

// Degrees, minutes and seconds of the magnitude, "-" before them for a value that is not
// greater than or equal to zero (so -0.0 shows no sign). A not-a-number fails at that test.
std::string SignedAngleText(float v) {
    if (std::isnan(v)) rtl::RaiseInvalidOp();
    const bool negative = !(v >= 0.0f);
    const THMSParts t = SplitHMS(std::fabs(v), kHeld);
    return std::string(negative ? "-" : "") + Int(t.First.Signed()) + kDegree +
           Int(t.Second.Signed()) + "'" + Int(WholeSeconds(t.Third)) + kSecondsSign;
}

// Minutes and fractional seconds; the whole hours are split off and not shown.
std::string IntegrationText(float v) {
    const THMSParts t = SplitHMS(v, kHeld);
    return Int(t.Second.Signed()) + "'" + rtl::FormatFixed(static_cast<float>(t.Third), 6, 3) +
           kSecondsSign;
}

std::string TransferText(float v) {
    const THMSParts t = SplitHMS(v, kHeld);
    return Int(t.Second.Signed()) + "'" + Int(WholeSeconds(t.Third)) + kSecondsSign;
}

// The remark's bytes up to the first NUL byte, all 64 without one.
std::string RemarkText(const std::uint8_t (&bem)[kRemarkLength]) {
    const auto* bytes = reinterpret_cast<const char*>(bem);
    const void* nul = std::memchr(bytes, 0, kRemarkLength);
    const std::size_t length =
        nul == nullptr ? kRemarkLength
                       : static_cast<std::size_t>(static_cast<const char*>(nul) - bytes);
    return std::string(bytes, length);
}

}  // namespace

void FillHeaderTexts(const TOESHeader& h, char separator,
                     const std::function<void(std::size_t, const std::string&)>& setText) {
    std::size_t index = 0;
    const auto set = [&](const std::string& text) { setText(index++, text); };
    set(Int(h.dx));
    set(Int(h.dy));
    set(Int(h.PxLen));
    set(Int(h.Sign));
    set(Int(h.Typ));
    set(Int(h.Status));
    set(DateText(h.YeMoDa));
    set(TimeOfDayText(h.HoMiSe));
    set(TimeOfDayText(h.StarTime));
    set(General(h.JulDat, separator));
    set(Int(h.SeqNum));
    set(Int(h.FrameNum));
    set(Int(h.ImagStat));
    set(General(h.ImagRot, separator));
    set(General(h.PxWidth, separator));
    set(Int(h.PxRtDiv));
    set(Int(h.PxRtDis));
    set(RightAscensionText(h.Rektas));
    set(SignedAngleText(h.Deklin));
    set(SignedAngleText(h.Longitude));
    set(SignedAngleText(h.Latitude));
    set(Int(h.DispStat));
    set(FirstChars(General(h.Maximum, separator), 10));
    set(FirstChars(General(h.Minimum, separator), 10));
    set(Int(h.XMax));
    set(Int(h.YMax));
    set(Int(h.XMin));
    set(Int(h.YMin));
    set(Int(h.CamStat));
    set(Int(h.Camera));
    set(IntegrationText(h.Integration));
    set(TransferText(h.Transfer));
    set(FirstChars(General(h.Temperature, separator), 9) + kDegree);
    set(FirstChars(General(h.FixOffset, separator), 10));
    set(FirstChars(General(h.FixDynamic, separator), 10));
    for (const auto& bem : h.Bem) set(RemarkText(bem));
}

}  // namespace korimo::view
