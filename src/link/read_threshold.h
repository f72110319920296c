#pragma once
// How many received bytes a serial port must hold before it wakes its reader. A reply comes in many pieces
// (a USB adapter hands one over every millisecond, a slow line a few bytes at a time), and each piece that
// wakes the program costs a round of the event loop and a read, to learn only that the reply is not in yet.
// Once a reply has begun and the bytes that can decide it next are known, the Linux terminal driver is asked
// to report the port readable only when that many are in (the MIN count of non-canonical input, with no
// inter-byte timer); the bytes themselves are received and kept by the driver as before. The count goes back
// to one byte as soon as the reader wakes, and before anything asks how much is waiting. While a count is
// held, the driver hands over at most 64 bytes a read (its continued reads stop short of the count): the
// reader takes the rest with one more read once the count is released. Elsewhere nothing is held back.

#include <memory>

namespace zenir {

class ReadThreshold {
public:
    ReadThreshold();
    ~ReadThreshold();
    ReadThreshold(const ReadThreshold&) = delete;
    ReadThreshold& operator=(const ReadThreshold&) = delete;

    // Takes the open port `handle` with its settings as they are now; nothing is held yet.
    void attach(int handle);
    // Forgets the port (its handle is about to close), releasing a count still held.
    void detach();
    // Wakes the reader only once `bytes` are waiting (at most 255 can be asked for). Returns whether the
    // driver took it; a count of one byte or less holds nothing.
    bool hold(int bytes);
    // Wakes the reader at the first byte again.
    void release();
    bool held() const { return held_; }
    // The count held, 0 when none.
    int count() const { return held_ ? count_ : 0; }

private:
    struct Saved; // the port's terminal settings, as attach() found them
    std::unique_ptr<Saved> saved_;
    int handle_ = -1;
    bool held_ = false;
    int count_ = 0;
};

} // namespace zenir
