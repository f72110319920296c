// Fuzzes the reading of a request's head from a remote peer: any bytes, in pieces whose sizes come from the
// input. Whatever comes, the reader ends in one state, never holds more than its limit, and a complete head
// has the fields it promises.
#include "fuzz_check.h"
#include "http_head.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int piece = 1 + data[0] % 64;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    zenir::HttpHeadReader reader;
    qsizetype taken = 0; // the bytes fed while the head was still being read (later ones are not its)
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        const auto before = reader.state();
        const qsizetype n = std::min<qsizetype>(piece, bytes.size() - at);
        const auto now = reader.feed(bytes.sliced(at, n));
        FUZZ_CHECK(before == zenir::HttpHeadReader::State::Reading || now == before);
        if (before == zenir::HttpHeadReader::State::Reading) taken += n;
    }
    if (reader.state() == zenir::HttpHeadReader::State::Complete) {
        const auto& h = reader.head();
        FUZZ_CHECK(h.method == "GET" || h.method == "HEAD");
        FUZZ_CHECK(h.path.startsWith('/'));
        FUZZ_CHECK(!h.field("host").isEmpty());
        FUZZ_CHECK(h.fields.size() <= static_cast<std::size_t>(zenir::HttpHeadReader::kMaxFields));
        // The head itself (what the reader took less what followed it) is within the limit.
        FUZZ_CHECK(taken - reader.after_head().size() <= zenir::HttpHeadReader::kMaxHeadBytes);
    }
    if (reader.state() == zenir::HttpHeadReader::State::Refused) FUZZ_CHECK(reader.status() >= 400);
    return 0;
}
