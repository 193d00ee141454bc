// Cards into the header of a FITS file in memory, by the conventions of the cards themselves: a
// number as its text, a float that is no number as a string, a string on one card or continued
// by the long string convention, a comment broken between words. Which keywords a file gets is
// fits_keywords.h's business.
#pragma once

#include <cstdint>
#include <string>

#include "export/memory_fits.h"

namespace korimo::exporter {

// Writes cards into the current header of fits. cfitsio keeps the first error in the file's
// status and does nothing after it; the caller checks the file.
class TKeywordWriter {
public:
    explicit TKeywordWriter(TMemoryFits& fits) : file_(fits.File()), status_(fits.Status()) {}

    // A value that is already FITS text: a number.
    void Number(const char* keyword, const std::string& value, const std::string& comment);
    void Integer(const char* keyword, std::int64_t value, const std::string& comment);
    // A float; one that is not finite, which no FITS number can be, as the string 'NaN',
    // 'Infinity' or '-Infinity', with its bits in the comment in place of its place (for room).
    // The comment: name, ", float32 " and place.
    void Float(const char* keyword, float value, const std::string& name, const std::string& place);
    // A printable ASCII string, without its trailing blanks, which FITS strings do not keep.
    // One that does not fit one card, its apostrophes doubled, continues on CONTINUE cards, the
    // comment on the first of them with room for it (readers join the comments of the cards).
    // The first long string announces the convention (keyword LONGSTRN).
    void String(const char* keyword, const std::string& value, const std::string& comment);
    // A COMMENT, broken between words into cards of at most 72 characters.
    void Comment(const std::string& text);
    void History(const std::string& text);

private:
    fitsfile* file_;
    int* status_;
    bool longStrings_ = false;
};

}  // namespace korimo::exporter
