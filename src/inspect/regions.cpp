/*
 * Reads DS9 region files into TRegionFile and writes them back. ParseDs9Regions cuts the text into
 * lines for one TParser; Line sorts out comments and splits the rest at semicolons, and Part turns
 * each piece into a setting or a region, by way of TakeProperty, Numbers and Shape. Points are
 * flipped into Korimo's coordinates on reading and back in FormatDs9Regions, so both directions
 * need the same image height. A piece that Part cannot take ends in an ERegionFile with the line
 * number, so a caller gets a whole file or none.
 */
#include "inspect/regions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "rtl/atomic_file.h"
#include "rtl/messages.h"
#include "rtl/number_text.h"

namespace korimo::inspect {

// The same flip serves both ways, since applying it twice gives p back. With height 100, y = 1
// becomes 100 and the image's edge at 0.5 becomes 100.5.
TImagePoint ToDs9Image(TImagePoint p, int height) {
    return {p.x, (height + 1.0) - p.y};
}

TImagePoint FromDs9Image(TImagePoint p, int height) {
    return {p.x, (height + 1.0) - p.y};
}

// These names are also the keywords that FormatDs9Regions writes, so they must stay among the
// words Part accepts.
const char* ShapeName(TRegionShape shape) {
    switch (shape) {
        case TRegionShape::Circle:
            return "circle";
        case TRegionShape::Ellipse:
            return "ellipse";
        case TRegionShape::Box:
            return "box";
        case TRegionShape::Polygon:
            return "polygon";
        case TRegionShape::Point:
            return "point";
        case TRegionShape::Text:
            return "text";
    }
    return "?";
}

bool TRegion::HasArea() const {
    return shape != TRegionShape::Point && shape != TRegionShape::Text;
}

namespace {

bool IsBlank(char c) {
    // The carriage return is among the blanks, so lines ending in CR LF lose it when trimmed.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for a negative char, hence the cast. Each character maps to one, so
    // positions in the result match those in s; TakeProperty depends on this.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// The parts of a line between the ";" that separate regions; a ";" inside a property's value in
// braces or quotes does not separate.
std::vector<std::string_view> SplitParts(std::string_view line) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The delimiter that would end the current value, 0 outside one. A quote opens a value only
    // right after "=", so an apostrophe elsewhere does not hide a semicolon. If the closing one is
    // missing, the rest of the line stays one part.
    char closing = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (closing != 0) {
            if (c == closing) closing = 0;
        } else if (c == '{') {
            closing = '}';
        } else if ((c == '"' || c == '\'') && i > 0 && line[i - 1] == '=') {
            closing = c;
        } else if (c == ';') {
            parts.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(line.substr(start));
    return parts;
}

// A delimited value at the start of s ({...}, "..." or '...'): its content and the length taken;
// nullopt when s does not start with a delimiter or the closing one is missing.
struct TDelimited {
    std::string_view content;
    std::size_t length = 0;
};
bool TakeDelimited(std::string_view s, TDelimited& out) {
    if (s.empty()) return false;
    const char open = s.front();
    const char close = open == '{' ? '}' : open;
    if (open != '{' && open != '"' && open != '\'') return false;
    // The first closing delimiter ends the value: there is no nesting and no escape. For {M 31}
    // followed by more text, content is M 31 and length is 6, both braces included.
    const std::size_t end = s.find(close, 1);
    if (end == std::string_view::npos) return false;
    out.content = s.substr(1, end - 1);
    out.length = end + 1;
    return true;
}

// Takes the property key=value out of properties (the first, at the start of a word), its value
// into value; true when it was there.
bool TakeProperty(std::string& properties, std::string_view key, std::string& value) {
    // The search runs on a lowered copy, so key must be in lower case, while the value is cut from
    // properties itself and keeps its case.
    const std::string lower = Lower(properties);
    std::size_t at = 0;
    while ((at = lower.find(key, at)) != std::string::npos) {
        const bool wordStart = at == 0 || !IsWordChar(lower[at - 1]);
        std::size_t i = at + key.size();
        while (i < lower.size() && IsBlank(lower[i])) ++i;
        if (!wordStart || i >= lower.size() || lower[i] != '=') {
            at += key.size();
            continue;
        }
        ++i;
        while (i < lower.size() && IsBlank(lower[i])) ++i;
        std::size_t end = i;
        TDelimited delimited;
        if (TakeDelimited(std::string_view(properties).substr(i), delimited)) {
            value = std::string(delimited.content);
            end = i + delimited.length;
        } else {
            while (end < properties.size() && !IsBlank(properties[end])) ++end;
            value = properties.substr(i, end - i);
        }
        while (end < properties.size() && IsBlank(properties[end])) ++end;
        // Taking color out of "color=red width=2" leaves "width=2" and the value red. The blanks
        // that follow go too, so no gap is left.
        properties.erase(at, end - at);
        properties = std::string(Trim(properties));
        return true;
    }
    return false;
}

// The shapes that DS9 writes after "# " (so that other programs pass over them).
constexpr std::string_view kCommentedShapes[] = {"text",    "composite",  "vector", "ruler",
                                                 "compass", "projection", "segment"};
// Words that name a marker when "point" follows. Two of them are also shapes, so Part decides by
// the next word.
constexpr std::string_view kPointTypes[] = {"circle", "box",   "diamond",  "cross",
                                            "x",      "arrow", "boxcircle"};

// Collects one file: Line is called for each line in order, then Take once. A failure throws out
// of Line, and the regions gathered so far are lost with the parser.
class TParser {
public:
    explicit TParser(int height) : height_(height) {}

    void Line(std::string_view line, int number) {
        number_ = number;
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty()) return;
        if (trimmed.front() == '#') {
            // "# text(...)" and DS9's other shapes for DS9 alone; any other such line is a
            // comment.
            std::string_view rest = Trim(trimmed.substr(1));
            std::size_t n = 0;
            while (n < rest.size() && IsWordChar(rest[n])) ++n;
            const std::string word = Lower(rest.substr(0, n));
            std::string_view after = Trim(rest.substr(n));
            const bool shape = !after.empty() && after.front() == '(' &&
                               std::find(std::begin(kCommentedShapes), std::end(kCommentedShapes),
                                         word) != std::end(kCommentedShapes);
            if (shape) {
                // The rest of the line is one part here, semicolons included. Part accepts text
                // and reports the other listed shapes as unsupported, rather than letting them
                // pass as comments.
                Part(rest);
            } else if (Lower(trimmed).rfind("# region file format", 0) != 0) {
                // Kept for FormatDs9Regions. That writes a format line of its own, so keeping the
                // one read would add another each time a file is read and written.
                file_.comments.emplace_back(trimmed);
            }
            return;
        }
        for (const std::string_view part : SplitParts(trimmed)) Part(Trim(part));
    }

    TRegionFile Take() { return std::move(file_); }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw ERegionFile(rtl::RegionFileLine(number_, what));
    }

    void Part(std::string_view part) {
        if (part.empty()) return;
        bool exclude = false;
        if (part.front() == '+' || part.front() == '-') {
            exclude = part.front() == '-';
            part.remove_prefix(1);
        }
        std::size_t n = 0;
        while (n < part.size() && IsWordChar(part[n])) ++n;
        if (n == 0) Fail(rtl::kMsgRegionNotARegion);
        const std::string word = Lower(part.substr(0, n));
        std::string_view rest = part.substr(n);
        if (word == "global") {
            const std::string_view properties = Trim(rest);
            // Several global lines add up to one string, joined by blanks; it is kept as text and
            // not applied to the regions.
            if (!file_.global.empty() && !properties.empty()) file_.global += ' ';
            file_.global += properties;
            return;
        }
        // Both systems are read as image pixels, without conversion. The word must stand alone:
        // "image; circle(1,2,3)" passes, as the semicolon has split it, while "image
        // circle(1,2,3)" fails.
        if (word == "image" || word == "physical") {
            if (!Trim(rest).empty()) Fail(rtl::kMsgRegionNotARegion);
            return;
        }
        if (IsCoordinateSystem(word)) Fail(rtl::RegionSystemUnsupported(std::string(word)));

        TRegion region;
        region.exclude = exclude;
        region.line = number_;
        std::string pointType;
        {
            // DS9's "circle point", "x point", ...
            const std::string_view after = Trim(rest);
            // "circle point(10,20)" is a point with a circle as its marker, while
            // "circle(10,20,5)" is a circle. The character after "point" must not continue the
            // word.
            if (after.size() >= 5 && Lower(after.substr(0, 5)) == "point" &&
                (after.size() == 5 || !IsWordChar(after[5])) &&
                std::find(std::begin(kPointTypes), std::end(kPointTypes), word) !=
                    std::end(kPointTypes)) {
                pointType = word;
                rest = after.substr(5);
            }
        }
        const std::string shapeName = pointType.empty() ? word : "point";
        if (shapeName == "circle") {
            region.shape = TRegionShape::Circle;
        } else if (shapeName == "ellipse") {
            region.shape = TRegionShape::Ellipse;
        } else if (shapeName == "box") {
            region.shape = TRegionShape::Box;
        } else if (shapeName == "polygon") {
            region.shape = TRegionShape::Polygon;
        } else if (shapeName == "point") {
            region.shape = TRegionShape::Point;
        } else if (shapeName == "text") {
            region.shape = TRegionShape::Text;
        } else {
            Fail(rtl::RegionShapeUnsupported(std::string(word)));
        }

        // The parameters, in parentheses or up to "#"; then the properties.
        std::string_view params;
        std::string_view properties;
        rest = Trim(rest);
        if (!rest.empty() && rest.front() == '(') {
            const std::size_t close = FindClosing(rest);
            if (close == std::string_view::npos) Fail(rtl::kMsgRegionNotARegion);
            params = rest.substr(1, close - 1);
            rest = Trim(rest.substr(close + 1));
            if (!rest.empty() && rest.front() != '#') {
                if (rest.substr(0, 2) == "||") Fail(rtl::RegionShapeUnsupported("composite"));
                // DS9's own "# text(x,y) text={...}" has its properties without "#".
                if (region.shape != TRegionShape::Text) Fail(rtl::kMsgRegionNotARegion);
                properties = rest;
            } else if (!rest.empty()) {
                properties = Trim(rest.substr(1));
            }
        } else {
            // The form without parentheses, as in "circle 10 20 5 # color=red". When there is no
            // "#", hash is npos and substr takes everything.
            const std::size_t hash = rest.find('#');
            params = rest.substr(0, hash);
            if (hash != std::string_view::npos) properties = Trim(rest.substr(hash + 1));
        }

        std::string props(properties);
        std::string value;
        // include=0 means the same as a leading minus. Any other value is dropped and does not
        // undo the minus.
        if (TakeProperty(props, "include", value) && Trim(value) == "0") region.exclude = true;
        // What has a field of its own is taken out of props, so that the writer, which puts out
        // both the fields and the rest, does not write it twice.
        TakeProperty(props, "color", region.colour);
        TakeProperty(props, "text", region.text);
        // Put back as a property, so "x point 10 20" is later written as "point(10,20) # point=x".
        if (!pointType.empty()) props = "point=" + pointType + (props.empty() ? "" : " " + props);
        region.properties = props;

        // Runs after the text property was taken: a text in the parameters fills region.text only
        // if it is still empty.
        std::vector<double> v = Numbers(params, region);
        Shape(region, v);
        file_.regions.push_back(std::move(region));
    }

    static std::size_t FindClosing(std::string_view s) {
        char closing = 0;
        // Starts behind the opening parenthesis. Text in braces is passed over, so the label in
        // "text(10,20,{a) b})" does not end the list early.
        for (std::size_t i = 1; i < s.size(); ++i) {
            const char c = s[i];
            if (closing != 0) {
                if (c == closing) closing = 0;
            } else if (c == '{') {
                closing = '}';
            } else if (c == ')') {
                return i;
            }
        }
        return std::string_view::npos;
    }

    static bool IsCoordinateSystem(const std::string& word) {
        static const char* const kSystems[] = {
            "fk4", "fk5",  "icrs",   "galactic",  "ecliptic", "j2000",         "b1950",
            "wcs", "wcs0", "linear", "amplifier", "detector", "helioecliptic", "tile"};
        for (const char* s : kSystems)
            if (word == s) return true;
        return word.size() == 4 && word.rfind("wcs", 0) == 0 && word[3] >= 'a' && word[3] <= 'z';
    }

    // The numbers of params, split at commas and blanks; a text mark's text in braces or quotes
    // goes into the region.
    std::vector<double> Numbers(std::string_view params, TRegion& region) const {
        std::vector<double> numbers;
        std::size_t i = 0;
        while (i < params.size()) {
            const char c = params[i];
            // Commas and blanks both separate, in any number, so "10, 20" and "10,,20" both give
            // two numbers; Shape checks the count.
            if (IsBlank(c) || c == ',') {
                ++i;
                continue;
            }
            TDelimited delimited;
            if (region.shape == TRegionShape::Text && TakeDelimited(params.substr(i), delimited)) {
                if (region.text.empty()) region.text = std::string(delimited.content);
                i += delimited.length;
                continue;
            }
            std::size_t end = i;
            while (end < params.size() && !IsBlank(params[end]) && params[end] != ',') ++end;
            numbers.push_back(Number(params.substr(i, end - i)));
            i = end;
        }
        return numbers;
    }

    double Number(std::string_view token) const {
        std::string_view digits = token;
        // A trailing i is dropped, so "12.5i" reads as 12.5. from_chars accepts no leading plus,
        // so that goes too.
        if (!digits.empty() && (digits.back() == 'i' || digits.back() == 'I'))
            digits.remove_suffix(1);
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        double x = 0;
        // from_chars ignores the locale and stops at the first foreign character; requiring end to
        // be the end of the token rejects 5" or 10p. It also reads inf and nan, hence the
        // finiteness check.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), x);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
            !std::isfinite(x)) {
            Fail(rtl::RegionNotANumber(std::string(token)));
        }
        return x;
    }

    TImagePoint Point(double x, double y) const { return FromDs9Image({x, y}, height_); }

    void Shape(TRegion& r, const std::vector<double>& v) const {
        const std::string name = ShapeName(r.shape);
        // Ends in Fail, which throws, so a wrong count never reaches the v[...] accesses that
        // follow each check.
        const auto needs = [&](const char* what) {
            Fail(rtl::RegionParameterCount(name, what, v.size()));
        };
        const auto positive = [&](std::initializer_list<double> sizes) {
            for (const double s : sizes)
                if (!(s > 0)) Fail(rtl::kMsgRegionSizeNotPositive);
        };
        switch (r.shape) {
            case TRegionShape::Circle:
                if (v.size() != 3) needs(rtl::kRegionNeedsCircle);
                r.centre = Point(v[0], v[1]);
                r.radius = v[2];
                positive({r.radius});
                break;
            case TRegionShape::Ellipse:
                if (v.size() > 5) Fail(rtl::RegionShapeUnsupported("ellipse annulus"));
                if (v.size() != 4 && v.size() != 5) needs(rtl::kRegionNeedsEllipse);
                r.centre = Point(v[0], v[1]);
                r.radiusX = v[2];
                r.radiusY = v[3];
                // The angle may be left out and is then 0. It is stored as read, not flipped with
                // the centre, because RegionMask applies it in DS9's orientation.
                r.angle = v.size() == 5 ? v[4] : 0;
                positive({r.radiusX, r.radiusY});
                break;
            case TRegionShape::Box:
                if (v.size() > 5) Fail(rtl::RegionShapeUnsupported("box annulus"));
                if (v.size() != 4 && v.size() != 5) needs(rtl::kRegionNeedsBox);
                r.centre = Point(v[0], v[1]);
                r.width = v[2];
                r.height = v[3];
                r.angle = v.size() == 5 ? v[4] : 0;
                positive({r.width, r.height});
                break;
            case TRegionShape::Polygon:
                // Six numbers are three vertices; an odd count would leave an x without its y.
                if (v.size() < 6 || v.size() % 2 != 0) needs(rtl::kRegionNeedsPolygon);
                for (std::size_t i = 0; i < v.size(); i += 2)
                    r.vertices.push_back(Point(v[i], v[i + 1]));
                break;
            case TRegionShape::Point:
                if (v.size() != 2) needs(rtl::kRegionNeedsPoint);
                r.centre = Point(v[0], v[1]);
                break;
            case TRegionShape::Text:
                if (v.size() != 2) needs(rtl::kRegionNeedsText);
                r.centre = Point(v[0], v[1]);
                break;
        }
    }

    int height_;
    int number_ = 0;
    TRegionFile file_;
};

std::string Number(double x) {
    return rtl::ShortestText(x);
}

std::string PointText(TImagePoint p, int height) {
    const TImagePoint d = ToDs9Image(p, height);
    return Number(d.x) + "," + Number(d.y);
}

// A property's value in braces, or in quotes where it holds a closing brace.
std::string Delimited(const std::string& value) {
    // TakeDelimited stops at the first closing delimiter, so one is chosen that the value does not
    // contain: a}b becomes "a}b" in double quotes.
    if (value.find('}') == std::string::npos) return "{" + value + "}";
    if (value.find('"') == std::string::npos) return "\"" + value + "\"";
    if (value.find('\'') == std::string::npos) return "'" + value + "'";
    // The value holds all three closing characters and there is no escape, so each closing brace
    // is changed to a parenthesis; the text then reads back altered.
    std::string v = value;
    std::replace(v.begin(), v.end(), '}', ')');
    return "{" + v + "}";
}

}  // namespace

TRegionFile ParseDs9Regions(std::string_view text, int height) {
    // A byte order mark (EF BB BF) before the first line.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.remove_prefix(3);
    TParser parser(height);
    int number = 0;
    std::size_t start = 0;
    // With start equal to the size there is one more, empty line, after a final newline or for an
    // empty text; Line ignores it. At the last line end is the size, so start passes it and the
    // loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        parser.Line(text.substr(start, end - start), ++number);
        start = end + 1;
    }
    return parser.Take();
}

TRegionFile ReadDs9RegionFile(const std::string& path, int height) {
    // Opened in binary so that the bytes arrive unchanged; carriage returns are trimmed later as
    // blanks. An empty file gives a TRegionFile with no regions.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ERegionFile(rtl::kMsgRegionFileUnreadable);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw ERegionFile(rtl::kMsgRegionFileUnreadable);
    return ParseDs9Regions(text.str(), height);
}

std::string FormatDs9Regions(const TRegionFile& file, int height) {
    std::string out = "# Region file format: DS9 version 4.1\n";
    for (const std::string& comment : file.comments) out += comment + "\n";
    if (!file.global.empty()) out += "global " + file.global + "\n";
    // Written whatever system the file named, since the points are put out as image coordinates.
    out += "image\n";
    for (const TRegion& r : file.regions) {
        // Text marks start with "# " and have no second "#" before their properties, the form that
        // Line and Part read back: "# text(10,20) text={M 31}".
        std::string line = r.shape == TRegionShape::Text ? "# " : "";
        if (r.exclude) line += "-";
        line += ShapeName(r.shape);
        line += "(";
        switch (r.shape) {
            case TRegionShape::Circle:
                line += PointText(r.centre, height) + "," + Number(r.radius);
                break;
            case TRegionShape::Ellipse:
                line += PointText(r.centre, height) + "," + Number(r.radiusX) + "," +
                        Number(r.radiusY) + "," + Number(r.angle);
                break;
            case TRegionShape::Box:
                line += PointText(r.centre, height) + "," + Number(r.width) + "," +
                        Number(r.height) + "," + Number(r.angle);
                break;
            case TRegionShape::Polygon:
                for (std::size_t i = 0; i < r.vertices.size(); ++i) {
                    if (i > 0) line += ",";
                    line += PointText(r.vertices[i], height);
                }
                break;
            case TRegionShape::Point:
            case TRegionShape::Text:
                line += PointText(r.centre, height);
                break;
        }
        line += ")";
        std::string properties;
        if (!r.colour.empty()) properties += "color=" + r.colour;
        if (!r.text.empty() || r.shape == TRegionShape::Text) {
            if (!properties.empty()) properties += ' ';
            properties += "text=" + Delimited(r.text);
        }
        if (!r.properties.empty()) {
            if (!properties.empty()) properties += ' ';
            properties += r.properties;
        }
        if (!properties.empty()) line += (r.shape == TRegionShape::Text ? " " : " # ") + properties;
        out += line + "\n";
    }
    return out;
}

void WriteDs9RegionFile(const std::string& path, const TRegionFile& file, int height) {
    // The whole text is made before the file is opened, so a failure in formatting does not touch
    // it.
    const std::string text = FormatDs9Regions(file, height);
    rtl::TAtomicFile out(path);
    out.Open();
    out.Write(text.data(), text.size());
    out.Commit(true);
}

}  // namespace korimo::inspect
