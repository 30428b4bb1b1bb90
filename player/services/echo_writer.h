#pragma once
// Message lines written to a stream by a thread of their own, in the order they were given, so
// that the thread that says them (a load warning about a million missing files) only copies
// their text: escaping it and writing it happen beside it.
#include <condition_variable>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "player/threads/thread_start.h"

namespace vantory::player {

// A text given in pieces, joined as they are: `first`, then those of `rest`. The pieces stay
// where they are; only the bytes of the joined text are copied, once.
struct text_in_pieces {
    std::string_view first;
    std::initializer_list<std::string_view> rest;

    std::size_t size() const {
        std::size_t size = first.size();
        for (std::string_view piece : rest) size += piece.size();
        return size;
    }
    std::string joined() const;
};

class echo_writer {
public:
    // Writes to `stream`, which nothing else may write to until finish() has returned.
    explicit echo_writer(std::FILE* stream) : stream_(stream) {}
    ~echo_writer() { finish(); }
    echo_writer(const echo_writer&) = delete;
    echo_writer& operator=(const echo_writer&) = delete;

    // Queues the line "source: text" as render_message_line makes it, and a line end. No thread
    // starts before there is a stream buffer's worth to write; without one, this thread writes
    // them. Throws std::bad_alloc (then nothing is queued).
    void add(std::string_view source, const text_in_pieces& text);
    // Returns once every line given is in the stream (its own buffering still applies), and
    // stops the thread; add() may be called again afterwards.
    void finish();

private:
    // Lines as their source's and text's sizes, then their bytes; not a string, which would
    // clear each byte before it is written.
    struct queue {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t capacity = 0;
    };

    // Gives what was queued to the thread, or writes it here when there is none.
    void hand_over();
    void run();
    // Writes the lines of `queued` to the stream, and empties it.
    void write_lines(queue& queued, std::string& line) const;

    std::FILE* const stream_;
    queue queued_;
    std::string line_;    // a line being written by this thread
    std::mutex mutex_;
    std::condition_variable changed_;
    queue handed_;              // what the thread writes; under mutex_
    bool handed_full_ = false;  // handed_ holds lines not yet written; under mutex_
    bool stopping_ = false;     // under mutex_
    bool without_thread_ = false;  // none could be started: this thread writes
    worker_thread thread_;
};

}  // namespace vantory::player
