#include "view/header_texts.h"

#include <cmath>
#include <cstdint>

#include "rtl/errors.h"
#include "rtl/extended.h"
#include "rtl/messages.h"
#include "rtl/number_text.h"

namespace korimo::view {

namespace {

// The dialog reads every held part as a signed 16-bit number.
constexpr THeldAs kHeld = THeldAs::Signed;
constexpr const char* kDegree = rtl::kDegreeSign;
constexpr const char* kSecondsSign = "\"";

// A whole third part: cut toward zero and held as a signed 16-bit number.
std::int16_t WholeSeconds(long double third) {
    return static_cast<std::int16_t>(rtl::Low16(rtl::Trunc(third)));
}

std::string FirstChars(std::string text, std::size_t k) {
    if (text.size() > k) text.resize(k);
    return text;
}

// The text forms of the fields' values.

std::string IntText(std::int32_t n, char) {
    return rtl::FormatInt(n);
}

// The general text of a stored 4-byte value; a signalling not-a-number is an invalid operation.
std::string GeneralText(float x, char separator) {
    if (rtl::IsSignallingNaN(x)) rtl::RaiseInvalidOp();
    return rtl::FormatGeneral(static_cast<long double>(x), separator);
}

std::string GeneralText10(float x, char separator) {
    return FirstChars(GeneralText(x, separator), 10);
}

std::string TemperatureText(float x, char separator) {
    return FirstChars(GeneralText(x, separator), 9) + kDegree;
}

std::string DateText(float v, char) {
    const TDateParts d = SplitDate(v, kHeld);
    return rtl::FormatInt(d.Day.Signed()) + "." + rtl::FormatInt(d.Month.Signed()) + "." +
           rtl::FormatInt(d.Year.Signed());
}

std::string TimeOfDayText(float v, char) {
    const THMSParts t = SplitHMS(v, kHeld);
    return rtl::FormatInt(t.First.Signed()) + "." + rtl::FormatInt(t.Second.Signed()) + "." +
           rtl::FormatInt(WholeSeconds(t.Third));
}

std::string RightAscensionText(float v, char) {
    const THMSParts t = SplitHMS(v, kHeld);
    return rtl::FormatInt(t.First.Signed()) + "h" + rtl::FormatInt(t.Second.Signed()) + "'" +
           rtl::FormatInt(WholeSeconds(t.Third)) + kSecondsSign;
}

// Degrees, minutes and seconds of the magnitude, "-" before them for a value that is not
// greater than or equal to zero (so -0.0 shows no sign). A not-a-number fails at that test.
std::string SignedAngleText(float v, char) {
    if (std::isnan(v)) rtl::RaiseInvalidOp();
    const bool negative = !(v >= 0.0f);
    const THMSParts t = SplitHMS(std::fabs(v), kHeld);
    return std::string(negative ? "-" : "") + rtl::FormatInt(t.First.Signed()) + kDegree +
           rtl::FormatInt(t.Second.Signed()) + "'" + rtl::FormatInt(WholeSeconds(t.Third)) +
           kSecondsSign;
}

// Minutes and fractional seconds; the whole hours are split off and not shown.
std::string IntegrationText(float v, char) {
    const THMSParts t = SplitHMS(v, kHeld);
    return rtl::FormatInt(t.Second.Signed()) + "'" +
           rtl::FormatFixed(static_cast<float>(t.Third), 6, 3) + kSecondsSign;
}

std::string TransferText(float v, char) {
    const THMSParts t = SplitHMS(v, kHeld);
    return rtl::FormatInt(t.Second.Signed()) + "'" + rtl::FormatInt(WholeSeconds(t.Third)) +
           kSecondsSign;
}

// The text of the header field Field in the form Form.
template <auto Field, auto Form>
std::string FieldText(const TOESHeader& header, char separator) {
    return Form(header.*Field, separator);
}

// Remark line Line (0..3) as the table's text.
template <int Line>
std::string RemarkCell(const TOESHeader& header, char) {
    return RemarkText(header, Line);
}

// The dialog's five columns: the x of the caption label and of the value label. The first row's
// first column holds two fields, dx and dy, with their own x.
constexpr int kCaptionX[] = {8, 128, 248, 360, 448};
constexpr int kValueX[] = {64, 184, 299, 403, 483};

constexpr THeaderFieldPlace Cell(int row, int column) {
    return {row, kCaptionX[column], kValueX[column]};
}

using H = TOESHeader;

}  // namespace

const std::array<THeaderField, kHeaderFieldCount> kHeaderFields = {{
    {"dx", "Label1", "Ldx", FieldText<&H::dx, IntText>, {0, 8, 32}},
    {"dy", "Label2", "Ldy", FieldText<&H::dy, IntText>, {0, 72, 88}},
    {"PxLen", "Label3", "LpxLen", FieldText<&H::PxLen, IntText>, Cell(0, 1)},
    {"Sign", "Label4", "LSign", FieldText<&H::Sign, IntText>, Cell(0, 2)},
    {"Typ", "Label5", "LTyp", FieldText<&H::Typ, IntText>, Cell(0, 3)},
    {"Status", "Label6", "LStatus", FieldText<&H::Status, IntText>, Cell(0, 4)},
    {"YeMoDa", "Label7", "LYeMoDa", FieldText<&H::YeMoDa, DateText>, Cell(1, 0)},
    {"HoMiSe", "Label8", "LHoMiSe", FieldText<&H::HoMiSe, TimeOfDayText>, Cell(1, 1)},
    {"StarTime", "Label9", "LStarTime", FieldText<&H::StarTime, TimeOfDayText>, Cell(1, 2)},
    {"JulDat", "Label10", "LJulDat", FieldText<&H::JulDat, GeneralText>, Cell(1, 3)},
    {"SeqNum", "Label11", "LSeqNum", FieldText<&H::SeqNum, IntText>, Cell(2, 0)},
    {"FrameNum", "Label12", "LFrameNum", FieldText<&H::FrameNum, IntText>, Cell(2, 1)},
    {"ImagStat", "Label13", "LImagStat", FieldText<&H::ImagStat, IntText>, Cell(3, 0)},
    {"ImagRot", "Label14", "LImagRot", FieldText<&H::ImagRot, GeneralText>, Cell(3, 1)},
    {"PxWidth", "Label15", "LPxWidth", FieldText<&H::PxWidth, GeneralText>, Cell(3, 2)},
    {"PxRtDiv", "Label16", "LPxRtDiv", FieldText<&H::PxRtDiv, IntText>, Cell(4, 0)},
    {"PxRtDis", "Label17", "LPxRtDis", FieldText<&H::PxRtDis, IntText>, Cell(4, 1)},
    {"Rektas", "Label18", "LRektas", FieldText<&H::Rektas, RightAscensionText>, Cell(5, 0)},
    {"Deklin", "Label19", "LDeklin", FieldText<&H::Deklin, SignedAngleText>, Cell(5, 1)},
    {"Longitude", "Label20", "LLongitude", FieldText<&H::Longitude, SignedAngleText>, Cell(5, 2)},
    {"Latitude", "Label21", "LLatitude", FieldText<&H::Latitude, SignedAngleText>, Cell(5, 3)},
    {"DispStat", "Label22", "LDispStat", FieldText<&H::DispStat, IntText>, Cell(6, 0)},
    {"Maximum", "Label23", "LMaximum", FieldText<&H::Maximum, GeneralText10>, Cell(6, 1)},
    {"Minimum", "Label24", "LMinimum", FieldText<&H::Minimum, GeneralText10>, Cell(6, 2)},
    {"XMax", "Label25", "LXMax", FieldText<&H::XMax, IntText>, Cell(7, 0)},
    {"YMax", "Label26", "LYMax", FieldText<&H::YMax, IntText>, Cell(7, 1)},
    {"XMin", "Label27", "LXMin", FieldText<&H::XMin, IntText>, Cell(7, 2)},
    {"YMin", "Label28", "LYMin", FieldText<&H::YMin, IntText>, Cell(7, 3)},
    {"CamStat", "Label29", "LCamStat", FieldText<&H::CamStat, IntText>, Cell(8, 0)},
    {"Camera", "Label30", "LCamera", FieldText<&H::Camera, IntText>, Cell(8, 1)},
    {"Integration", "Label31", "LIntegration", FieldText<&H::Integration, IntegrationText>,
     Cell(9, 0)},
    {"Transfer", "Label32", "LTransfer", FieldText<&H::Transfer, TransferText>, Cell(9, 1)},
    {"Temperat.", "Label33", "LTemperature", FieldText<&H::Temperature, TemperatureText>,
     Cell(9, 2)},
    {"FixOffset", "Label34", "LFixOffset", FieldText<&H::FixOffset, GeneralText10>, Cell(10, 0)},
    {"FixDynamic", "Label35", "LFixDynamic", FieldText<&H::FixDynamic, GeneralText10>, Cell(10, 1)},
    {"Bem(1)", "Label36", "LBem1", RemarkCell<0>, Cell(11, 0)},
    {"Bem(2)", "Label37", "LBem2", RemarkCell<1>, Cell(12, 0)},
    {"Bem(3)", "Label38", "LBem3", RemarkCell<2>, Cell(13, 0)},
    {"Bem(4)", "Label39", "LBem4", RemarkCell<3>, Cell(14, 0)},
}};

void FillHeaderTexts(const TOESHeader& header, char decimalSeparator,
                     const std::function<void(std::size_t, const std::string&)>& setText) {
    for (std::size_t index = 0; index < kHeaderFields.size(); ++index) {
        setText(index, kHeaderFields[index].Text(header, decimalSeparator));
    }
}

}  // namespace korimo::view
