/*
 * Builds a constant table that describes the image header field by field: a name, a keyword, a
 * byte offset, a size and a kind. Three small helpers make the entries, one for each kind, so that
 * size and kind cannot disagree within the four-byte kinds. The offsets come from the compiler
 * through offsetof, so an entry follows its member when the header's layout changes. The table
 * holds no header values, only where they lie.
 */
#include "korimolib/raw_fields.h"

namespace korimo {

namespace {
// The size is fixed at 4 and not taken from the member, so a member that changes its width needs
// another helper. Name and keyword are both character pointers: swapped arguments would still
// compile.
constexpr TRawField Int(const char* name, const char* keyword, std::size_t offset) {
    return {name, keyword, offset, 4, TFieldKind::Int32};
}
// Differs from Int only in the kind, as both take four bytes. Choosing the wrong helper therefore
// shifts no offset but changes the meaning of the bits: a float 1.0 (0x3F800000) taken as an
// integer is 1065353216.
constexpr TRawField Float(const char* name, const char* keyword, std::size_t offset) {
    return {name, keyword, offset, 4, TFieldKind::Float32};
}
// The size is the caller's, since byte fields differ in length. The four remarks use this to split
// the one member Bem: Bem3 starts 2 * kRemarkLength bytes after the start of Bem and ends where
// Bem4 begins.
constexpr TRawField Bytes(const char* name, const char* keyword, std::size_t offset,
                          std::size_t size) {
    return {name, keyword, offset, size, TFieldKind::Bytes};
}
}  // namespace

// Keywords: "OES" and the first five letters of the field's name, upper-cased; where two fields
// would meet (PxRtDiv and PxRtDis, Magic1 and Magic2) the last letter tells them apart.
const std::array<TRawField, kRawFieldCount> kRawFields = {{
    Int("dx", "OESDX", offsetof(TOESHeader, dx)),
    Int("dy", "OESDY", offsetof(TOESHeader, dy)),
    Int("PxLen", "OESPXLEN", offsetof(TOESHeader, PxLen)),
    Int("Sign", "OESSIGN", offsetof(TOESHeader, Sign)),
    Int("Typ", "OESTYP", offsetof(TOESHeader, Typ)),
    Int("Status", "OESSTATU", offsetof(TOESHeader, Status)),
    Float("YeMoDa", "OESYEMOD", offsetof(TOESHeader, YeMoDa)),
    Float("HoMiSe", "OESHOMIS", offsetof(TOESHeader, HoMiSe)),
    Float("StarTime", "OESSTART", offsetof(TOESHeader, StarTime)),
    Float("JulDat", "OESJULDA", offsetof(TOESHeader, JulDat)),
    Int("SeqNum", "OESSEQNU", offsetof(TOESHeader, SeqNum)),
    Int("FrameNum", "OESFRAME", offsetof(TOESHeader, FrameNum)),
    Int("ImagStat", "OESIMAGS", offsetof(TOESHeader, ImagStat)),
    Float("ImagRot", "OESIMAGR", offsetof(TOESHeader, ImagRot)),
    Float("PxWidth", "OESPXWID", offsetof(TOESHeader, PxWidth)),
    Int("PxRtDiv", "OESPXRDV", offsetof(TOESHeader, PxRtDiv)),
    Int("PxRtDis", "OESPXRDS", offsetof(TOESHeader, PxRtDis)),
    Float("Rektas", "OESREKTA", offsetof(TOESHeader, Rektas)),
    Float("Deklin", "OESDEKLI", offsetof(TOESHeader, Deklin)),
    Float("Longitude", "OESLONGI", offsetof(TOESHeader, Longitude)),
    Float("Latitude", "OESLATIT", offsetof(TOESHeader, Latitude)),
    Int("DispStat", "OESDISPS", offsetof(TOESHeader, DispStat)),
    Float("Maximum", "OESMAXIM", offsetof(TOESHeader, Maximum)),
    Float("Minimum", "OESMINIM", offsetof(TOESHeader, Minimum)),
    Int("XMax", "OESXMAX", offsetof(TOESHeader, XMax)),
    Int("YMax", "OESYMAX", offsetof(TOESHeader, YMax)),
    Int("XMin", "OESXMIN", offsetof(TOESHeader, XMin)),
    Int("YMin", "OESYMIN", offsetof(TOESHeader, YMin)),
    Int("CamStat", "OESCAMST", offsetof(TOESHeader, CamStat)),
    Int("Camera", "OESCAMER", offsetof(TOESHeader, Camera)),
    Float("Integration", "OESINTEG", offsetof(TOESHeader, Integration)),
    Float("Transfer", "OESTRANS", offsetof(TOESHeader, Transfer)),
    Float("Temperature", "OESTEMPE", offsetof(TOESHeader, Temperature)),
    Bytes("Reserved", "OESRES", offsetof(TOESHeader, Reserved), sizeof(TOESHeader::Reserved)),
    Float("FixOffset", "OESFIXOF", offsetof(TOESHeader, FixOffset)),
    Float("FixDynamic", "OESFIXDY", offsetof(TOESHeader, FixDynamic)),
    Int("Magic1", "OESMAGI1", offsetof(TOESHeader, Magic1)),
    Int("Magic2", "OESMAGI2", offsetof(TOESHeader, Magic2)),
    Bytes("Bem1", "OESBEM1", offsetof(TOESHeader, Bem) + 0 * kRemarkLength, kRemarkLength),
    Bytes("Bem2", "OESBEM2", offsetof(TOESHeader, Bem) + 1 * kRemarkLength, kRemarkLength),
    Bytes("Bem3", "OESBEM3", offsetof(TOESHeader, Bem) + 2 * kRemarkLength, kRemarkLength),
    Bytes("Bem4", "OESBEM4", offsetof(TOESHeader, Bem) + 3 * kRemarkLength, kRemarkLength),
}};

}  // namespace korimo
