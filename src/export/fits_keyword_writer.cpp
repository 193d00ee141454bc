#include "export/fits_keyword_writer.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "rtl/number_text.h"

namespace korimo::exporter {

namespace {

// Characters of a string, its apostrophes doubled, between the quotes of one card (columns 12 to
// 79); a longer string continues on CONTINUE cards.
constexpr std::size_t kFitsStringLength = 68;
// Characters of a COMMENT card's text.
constexpr std::size_t kCommentLength = 72;

// A string as it stands between the quotes of a card: each apostrophe doubled.
std::string QuotedText(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 8);
    for (const char c : text) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted;
}

// The pieces of a string too long for one card, by the long string convention: each piece, its
// apostrophes doubled, fills at most one card's 68 characters, every piece but the last ends in
// the '&' that says "continued", and no doubled apostrophe is split between two cards.
std::vector<std::string> LongStringPieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::string rest = QuotedText(text);
    while (rest.size() > kFitsStringLength) {
        // Room for the '&'; an apostrophe pair that does not fit goes to the next piece. The
        // text before the cut holds whole pairs when an even number of apostrophes ends it.
        std::size_t cut = kFitsStringLength - 1;
        std::size_t quotes = 0;
        while (quotes < cut && rest[cut - 1 - quotes] == '\'') ++quotes;
        if (quotes % 2 == 1) --cut;
        pieces.push_back(rest.substr(0, cut) + '&');
        rest.erase(0, cut);
    }
    pieces.push_back(std::move(rest));
    return pieces;
}

}  // namespace

void TKeywordWriter::Number(const char* keyword, const std::string& value,
                            const std::string& comment) {
    char card[FLEN_CARD] = {};
    std::string text = value;
    fits_make_key(keyword, text.data(), comment.c_str(), card, status_);
    fits_write_record(file_, card, status_);
}

void TKeywordWriter::Integer(const char* keyword, std::int64_t value, const std::string& comment) {
    fits_write_key_lng(file_, keyword, value, comment.c_str(), status_);
}

void TKeywordWriter::Float(const char* keyword, float value, const std::string& name,
                           const std::string& place) {
    if (std::isfinite(value)) {
        Number(keyword, rtl::RoundTripText(value), name + ", float32 " + place);
        return;
    }
    String(keyword, std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity"),
           name + ", float32 bits 0x" + rtl::BitsText(value));
}

// The cards of a long string are made here: fits_write_key_longstr pads a piece shorter than 8
// characters with blanks and puts its '&' in the padding, which adds blanks to the text.
void TKeywordWriter::String(const char* keyword, const std::string& value,
                            const std::string& comment) {
    const std::string text = value.substr(0, value.find_last_not_of(' ') + 1);
    if (QuotedText(text).size() <= kFitsStringLength) {
        fits_write_key_str(file_, keyword, text.c_str(), comment.c_str(), status_);
        return;
    }
    if (!longStrings_) fits_write_key_longwarn(file_, status_);
    longStrings_ = true;
    const std::vector<std::string> pieces = LongStringPieces(text);
    // Room on a card: 80 columns, 10 before the value, the quotes, " / " and the comment.
    std::size_t commented = pieces.size() - 1;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (10 + pieces[i].size() + 2 + 3 + comment.size() <= kCardLength) {
            commented = i;
            break;
        }
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        char card[FLEN_CARD] = {};
        std::string quoted = "'" + pieces[i] + "'";
        fits_make_key(i == 0 ? keyword : "CONTINUE", quoted.data(),
                      i == commented ? comment.c_str() : "", card, status_);
        // A CONTINUE card has no value indicator "= ".
        if (i > 0) std::memcpy(card, "CONTINUE  ", 10);
        fits_write_record(file_, card, status_);
    }
}

void TKeywordWriter::Comment(const std::string& text) {
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > kCommentLength) {
            fits_write_comment(file_, line.c_str(), status_);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    if (!line.empty()) fits_write_comment(file_, line.c_str(), status_);
}

void TKeywordWriter::History(const std::string& text) {
    fits_write_history(file_, text.c_str(), status_);
}

}  // namespace korimo::exporter
