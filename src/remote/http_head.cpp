/*
 * Collects bytes until the blank line that ends a request head, then parses the head in one go.
 * feed() moves the state from Reading to Complete or Refused, and both are final. parse() takes
 * the request line, then the fields, then the checks that need all fields together. A failing
 * check calls refuse(), which sets status, reason and state at once, so the parsing helpers need
 * to return only a bool.
 */
#include "http_head.h"

#include "byte_split.h"

#include <algorithm>

namespace zenir {

namespace {

// The characters of a token (a method or a field name).
bool is_token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool is_token(QByteArrayView s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), is_token_char);
}

// A field value: visible characters, blanks and tabs, and bytes above 0x7F (kept as they are); no controls.
bool is_field_value(QByteArrayView s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u == '\t' || (u >= 0x20 && u != 0x7F);
    });
}

// An origin-form target: '/' and then visible ASCII only.
bool is_origin_form(QByteArrayView s) {
    return s.startsWith('/') && std::all_of(s.begin(), s.end(), [](char c) {
               const auto u = static_cast<unsigned char>(c);
               return u > 0x20 && u < 0x7F;
           });
}

QByteArrayView trimmed(QByteArrayView s) {
    while (!s.isEmpty() && (s.front() == ' ' || s.front() == '\t'))
        s = s.sliced(1);
    while (!s.isEmpty() && (s.back() == ' ' || s.back() == '\t'))
        s.chop(1);
    return s;
}

} // namespace

bool HttpRequestHead::has_field(QByteArrayView lower_name) const {
    return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == lower_name; });
}

// Counts the matches instead of stopping at the first: a repeated field gives an empty value, so a
// caller that ignores `twice` sees it as absent rather than picking one of two values.
QByteArray HttpRequestHead::field(QByteArrayView lower_name, bool* twice) const {
    QByteArray value;
    int seen = 0;
    for (const auto& [name, v] : fields) {
        if (name != lower_name) continue;
        if (seen++ == 0) value = v;
    }
    if (twice) *twice = seen > 1;
    return seen == 1 ? value : QByteArray();
}

bool HttpRequestHead::field_has_token(QByteArrayView lower_name, QByteArrayView token) const {
    for (const auto& [name, value] : fields) {
        if (name != lower_name) continue;
        for (const QByteArrayView part : split_view(value, ",")) {
            if (trimmed(part).compare(token, Qt::CaseInsensitive) == 0) return true;
        }
    }
    return false;
}

// Clearing the buffer frees the bytes that the parser's views point into, so callers return
// straight after this without touching those views.
HttpHeadReader::State HttpHeadReader::refuse(int status, const char* reason) {
    status_ = status;
    reason_ = reason;
    state_ = State::Refused;
    buffer_.clear();
    return state_;
}

HttpHeadReader::State HttpHeadReader::feed(QByteArrayView bytes) {
    if (state_ != State::Reading) return state_;
    // Only what can still belong to the head is kept; the search for its end starts where the last one ended.
    const qsizetype from = std::max<qsizetype>(0, buffer_.size() - 3);
    // While Reading, the buffer holds at most kMaxHeadBytes, so room is at least 4. With 8000
    // bytes held it is 196, however large the new piece is.
    const qsizetype room = kMaxHeadBytes + 4 - buffer_.size();
    buffer_.append(bytes.first(std::min<qsizetype>(bytes.size(), room)));
    // The four end bytes may be split over two pieces. At most three of them can already be in the
    // buffer, hence the start three bytes before its old end.
    const qsizetype end = buffer_.indexOf("\r\n\r\n", from);
    if (end < 0) {
        if (buffer_.size() > kMaxHeadBytes) return refuse(431, "request head larger than 8 KiB");
        return state_;
    }
    // The limit includes the blank line: an end found at 8188 makes exactly 8192 bytes and passes,
    // 8189 is refused.
    if (end + 4 > kMaxHeadBytes) return refuse(431, "request head larger than 8 KiB");
    if (bytes.size() > room) buffer_.append(bytes.sliced(room)); // what follows the head is kept whole
    return parse(static_cast<int>(end));
}

HttpHeadReader::State HttpHeadReader::parse(int head_length) {
    head_end_ = head_length + 4;
    const QByteArrayView head = QByteArrayView(buffer_).first(head_length);
    const std::vector<QByteArrayView> lines = split_view(head, "\r\n");
    // split_view() returns at least one piece even for empty input, so front() exists; an empty
    // line then fails as a malformed request line.
    if (!parse_request_line(lines.front())) return state_;
    if (lines.size() - 1 > kMaxFields) return refuse(431, "too many header fields");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (!parse_field(lines[i])) return state_;
    }
    bool twice = false;
    if (head_.field("host", &twice).isEmpty() || twice) return refuse(400, "no single Host field");
    // A body is never expected: a length or a transfer coding would leave bytes to be misread as a request.
    const bool length_given = head_.has_field("content-length");
    // A single "Content-Length: 0" is accepted. A repeated one is refused even if both say 0,
    // since field() then returns an empty value.
    if (head_.has_field("transfer-encoding") ||
        (length_given && head_.field("content-length", &twice) != "0") || twice)
        return refuse(400, "a request with a body");
    state_ = State::Complete;
    return state_;
}

bool HttpHeadReader::parse_request_line(QByteArrayView line) {
    const std::vector<QByteArrayView> parts = split_view(line, " ");
    // The split is at each single space, so two spaces in a row give an empty extra part and the
    // line is refused.
    if (parts.size() != 3 || !is_token(parts[0])) {
        refuse(400, "malformed request line");
        return false;
    }
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0") {
        refuse(505, "HTTP version other than 1.0 or 1.1");
        return false;
    }
    if (parts[0] != "GET" && parts[0] != "HEAD") {
        refuse(405, "method other than GET or HEAD");
        return false;
    }
    if (!is_origin_form(parts[1])) {
        refuse(400, "target not a path");
        return false;
    }
    if (parts[1].size() > 1024) {
        refuse(414, "target longer than 1 KiB");
        return false;
    }
    head_.method = parts[0].toByteArray();
    // Only the first '?' divides: "/a?b=1?c" gives the path "/a" and the query "b=1?c". Nothing is
    // percent-decoded here.
    const qsizetype q = parts[1].indexOf('?');
    head_.path = (q < 0 ? parts[1] : parts[1].first(q)).toByteArray();
    head_.query = q < 0 ? QByteArray() : parts[1].sliced(q + 1).toByteArray();
    return true;
}

bool HttpHeadReader::parse_field(QByteArrayView line) {
    const qsizetype colon = line.indexOf(':');
    // No blank before the colon and no folded continuation line: both let two readers see two requests.
    if (colon <= 0 || !is_token(line.first(colon))) {
        refuse(400, "malformed header field");
        return false;
    }
    const QByteArrayView value = trimmed(line.sliced(colon + 1));
    if (!is_field_value(value)) {
        refuse(400, "control character in a header field");
        return false;
    }
    // Lower case here is what lets the lookups compare names exactly; they must be called with
    // lower-case names.
    head_.fields.emplace_back(line.first(colon).toByteArray().toLower(), value.toByteArray());
    return true;
}

} // namespace zenir
