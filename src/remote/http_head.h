#pragma once
// The head of an HTTP/1.1 request from a browser, read as it comes in pieces, with hard limits: a remote
// panel is reached from the plant network, and whatever a peer sends must neither grow memory nor be
// misread. Only what a page of ours asks for is accepted: GET (or HEAD) of an origin-form target, without a
// body; anything else is refused with the status to answer.

#include <QByteArray>
#include <QByteArrayView>
#include <utility>
#include <vector>

namespace zenir {

struct HttpRequestHead {
    QByteArray method;
    QByteArray path;  // the target without its query
    QByteArray query; // after '?', without it
    // Header fields in the order sent, names in lower case, values with outer blanks trimmed.
    std::vector<std::pair<QByteArray, QByteArray>> fields;

    bool has_field(QByteArrayView lower_name) const;
    // The value of a field sent once; empty when absent. A field sent twice reads as `twice`.
    QByteArray field(QByteArrayView lower_name, bool* twice = nullptr) const;
    // The field holds `token` among its comma-separated values, in any case ("Connection: keep-alive,
    // Upgrade").
    bool field_has_token(QByteArrayView lower_name, QByteArrayView token) const;
};

class HttpHeadReader {
public:
    static constexpr int kMaxHeadBytes = 8 * 1024;
    static constexpr int kMaxFields = 64;

    enum class State { Reading, Complete, Refused };

    // Takes the next bytes from the peer. Once the state is Complete or Refused, further bytes are not read.
    State feed(QByteArrayView bytes);
    State state() const { return state_; }

    // Complete: the request, and the bytes received after its head (which a WebSocket peer may send at once).
    const HttpRequestHead& head() const { return head_; }
    QByteArray after_head() const { return buffer_.mid(head_end_); }

    // Refused: the status to answer (400, 405, 414, 431, 501, 505) and why, for the log.
    int status() const { return status_; }
    const char* reason() const { return reason_; }

private:
    State refuse(int status, const char* reason);
    State parse(int head_length);
    bool parse_request_line(QByteArrayView line);
    bool parse_field(QByteArrayView line);

    QByteArray buffer_;
    HttpRequestHead head_;
    State state_ = State::Reading;
    int head_end_ = 0;
    int status_ = 0;
    const char* reason_ = "";
};

} // namespace zenir
