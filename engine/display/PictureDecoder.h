#pragma once
// Pictures read and decoded on worker threads.
//
// A scene change asks for the next frame's pictures while its curtain
// closes: the files are read, checked and inflated into pixel buffers on
// the display's own threads (one or two), so that the frame's build only
// makes textures of them, on the main thread (an SDL renderer is not
// thread-safe). The threads start with the first picture asked for and are
// joined when the decoder goes: what is queued then is dropped, a decode
// under way is finished first.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

enum class PictureKind { Png, Jpeg, Unknown };

// A picture file read whole, its kind and size taken from its header.
struct PictureFile {
    std::string bytes;
    PictureKind kind = PictureKind::Unknown;
    uint32_t width = 0, height = 0;
};

// Reads the file at an absolute path and checks its header: a PNG or a
// JPEG, the kind its name says (a name of neither kind: whichever of the
// two its bytes are), no side of none or past `limit` pixels. Nothing, with
// `why` said, otherwise. Safe on any thread.
std::optional<PictureFile> readPicture(const std::string& path, uint32_t limit, std::string& why);

// One picture to decode ahead.
struct DecodeJob {
    // Given when it is asked for.
    std::string path;             // absolute
    std::string hdPath;           // its "@HD" variant, taken when that file exists; or ""
    uint32_t limit = 0;           // the largest side taken
    // The outcome, written by the worker before the job is done: the rows
    // of pixels as B, G, R, A bytes, 4 * pixelWidth a row. Not ok when the
    // picture is of a kind the main thread decodes (not an 8-bit RGBA PNG)
    // or cannot be decoded: the main thread then decodes it in place and
    // says why it fails.
    bool ok = false;
    std::unique_ptr<uint8_t[]> pixels;
    int pixelWidth = 0, pixelHeight = 0;
    double pixelScale = 1;

private:
    friend class PictureDecoder;
    enum class Stage { Queued, Running, Done, Withdrawn } stage = Stage::Queued;   // under the decoder's lock
};

class PictureDecoder {
public:
    using Job = std::shared_ptr<DecodeJob>;
    explicit PictureDecoder(int threads);
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // Queues a job; the threads start with the first.
    void submit(Job job);
    // Takes back a job no thread has begun: true when it was still queued
    // (the caller then decodes the picture itself), false when it is under
    // way or done (wait for it).
    bool withdraw(const Job& job);
    // Waits until a submitted job, not withdrawn, is done; meanwhile the
    // calling thread decodes jobs still queued itself, so that it does not
    // sit idle while the threads are busy (or not given the processor).
    void wait(const Job& job);
    bool done(const Job& job) const;
    // Waits until nothing is queued and nothing is being decoded.
    void waitIdle();
    // Drops every queued job.
    void clear();
    size_t threadCount() const;

    // What a worker does with a job (see DecodeJob).
    static void run(DecodeJob& job);
    // Pictures decoded by every decoder so far (of this process), on its
    // threads or by a thread waiting for one, counted before their jobs are
    // done.
    static uint64_t decodedAhead();

private:
    void work();
    // Decodes the first queued job on the calling thread (the lock held on
    // entry and on return, let go meanwhile).
    void runFront(std::unique_lock<std::mutex>& lock);
    const size_t wanted_;
    mutable std::mutex m_;
    std::condition_variable work_, finished_;
    std::deque<Job> queue_;
    size_t running_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine
