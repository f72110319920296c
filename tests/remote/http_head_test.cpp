// Reading a request's head from a peer of the plant network: what a browser sends is taken, in any pieces;
// anything else is refused with its status, and nothing grows past the head's limit.
#include "http_head.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

// Connection lists two tokens and Upgrade is written with a capital, so the lookup has to split
// the list and ignore case.
constexpr const char* kBrowser = "GET /live?x=1 HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nUpgrade: websocket\r\n"
                                 "Connection: keep-alive, Upgrade\r\nOrigin: http://127.0.0.1:8080\r\n\r\n";

} // namespace

TEST(HttpHead, ABrowsersRequestIsTakenWhateverThePieces) {
    // The tail is a short WebSocket text frame: 0x81, a length of 5, then the text. The escape
    // \x05 ends before the h because h is no hex digit.
    const QByteArray request = QByteArray(kBrowser) + "\x81\x05hello";
    // Pieces of one byte part every CR from its LF, and 1000 hands over the request at once.
    for (int piece : {1, 2, 3, 7, 1000}) {
        HttpHeadReader reader;
        // Feeding stops as soon as the head is complete, so with small pieces the frame is not fed
        // in full. That is why after_head() is compared only for the single large piece.
        for (int at = 0; at < request.size() && reader.state() == HttpHeadReader::State::Reading; at += piece)
            reader.feed(QByteArrayView(request).sliced(at, std::min<qsizetype>(piece, request.size() - at)));
        ASSERT_EQ(reader.state(), HttpHeadReader::State::Complete) << piece;
        const HttpRequestHead& h = reader.head();
        EXPECT_EQ(h.method, "GET");
        EXPECT_EQ(h.path, "/live");
        EXPECT_EQ(h.query, "x=1");
        EXPECT_EQ(h.field("host"), "127.0.0.1:8080");
        EXPECT_TRUE(h.field_has_token("connection", "upgrade"));
        EXPECT_FALSE(h.field_has_token("connection", "close"));
        // What came after the head (a frame sent at once) is kept for the next reader, once the head is in.
        if (piece == 1000) {
            EXPECT_EQ(reader.after_head(), "\x81\x05hello");
        }
    }
}

// The status depends on the kind of fault: 405 for the method, 505 for the version, 414 for an
// overlong target, 431 for too many or too large fields and 400 for the rest.
TEST(HttpHead, WhatNoBrowserOfOursSendsIsRefused) {
    struct Case {
        const char* what;
        QByteArray bytes;
        int status;
    };
    // With a valid Host in a case, the refusal must come from the fault the case names and not
    // from a missing field.
    const QByteArray host = "Host: h\r\n";
    const Case cases[] = {
        {"a method that changes something", "POST / HTTP/1.1\r\n" + host + "\r\n", 405},
        {"another version", "GET / HTTP/2.0\r\n" + host + "\r\n", 505},
        {"an absolute target", "GET http://h/ HTTP/1.1\r\n" + host + "\r\n", 400},
        {"a target with a blank", "GET / x HTTP/1.1\r\n" + host + "\r\n", 400},
        {"a target of 2 KiB", "GET /" + QByteArray(2048, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 414},
        {"no Host", "GET / HTTP/1.1\r\n\r\n", 400},
        {"two Hosts", "GET / HTTP/1.1\r\n" + host + host + "\r\n", 400},
        {"a blank before the colon", "GET / HTTP/1.1\r\n" + host + "X-A : 1\r\n\r\n", 400},
        {"a folded field", "GET / HTTP/1.1\r\n" + host + "X-A: 1\r\n  2\r\n\r\n", 400},
        {"a bare line feed inside", "GET / HTTP/1.1\r\n" + host + "X-A: 1\nX-B: 2\r\n\r\n", 400},
        {"a control character", "GET / HTTP/1.1\r\n" + host + "X-A: \x01\r\n\r\n", 400},
        {"a body by length", "GET / HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\n", 400},
        {"a body by coding", "GET / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n", 400},
        {"two lengths", "GET / HTTP/1.1\r\n" + host + "Content-Length: 0\r\nContent-Length: 0\r\n\r\n", 400},
        {"too many fields", "GET / HTTP/1.1\r\n" + host + QByteArray("X: 1\r\n").repeated(65) + "\r\n", 431},
        {"a head of 9 KiB", "GET / HTTP/1.1\r\n" + host + "X: " + QByteArray(9000, 'a') + "\r\n\r\n", 431},
        {"9 KiB with no end", "GET / HTTP/1.1\r\n" + QByteArray(9000, 'a'), 431},
        {"binary noise", QByteArray(100, '\0') + "\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        HttpHeadReader reader;
        reader.feed(c.bytes);
        ASSERT_EQ(reader.state(), HttpHeadReader::State::Refused) << c.what;
        // Several cases share 400, so the case's text in the message is what tells a failure
        // apart.
        EXPECT_EQ(reader.status(), c.status) << c.what;
        EXPECT_STRNE(reader.reason(), "") << c.what;
        // Refused for good: more bytes change nothing.
        EXPECT_EQ(reader.feed(kBrowser), HttpHeadReader::State::Refused) << c.what;
    }
    // A length of zero is no body.
    HttpHeadReader zero;
    // One zero length passes, while the table above refuses two of them although they agree: the
    // repetition itself is the fault.
    EXPECT_EQ(zero.feed("GET / HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n"),
              HttpHeadReader::State::Complete);
}

// The x bytes form one field line that never ends, so the reader has to count what it holds
// without waiting for a line break.
TEST(HttpHead, AHeadWithoutEndIsRefusedAtTheLimitNotKeptGrowing) {
    HttpHeadReader reader;
    reader.feed("GET / HTTP/1.1\r\nHost: h\r\n");
    int fed = 0;
    // Only pieces that left the reader in Reading are counted, not the one that was refused, so
    // fed * 100 may reach the limit but not pass it. The bound of 1000 ends the loop if no refusal
    // comes.
    while (reader.feed(QByteArray(100, 'x')) == HttpHeadReader::State::Reading && fed < 1000)
        ++fed;
    EXPECT_EQ(reader.state(), HttpHeadReader::State::Refused);
    EXPECT_LE(fed * 100, HttpHeadReader::kMaxHeadBytes);
    EXPECT_EQ(reader.status(), 431);
}
