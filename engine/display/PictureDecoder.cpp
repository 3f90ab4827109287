// Pictures read and decoded on worker threads (see PictureDecoder.h).
#include "engine/display/PictureDecoder.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string_view>
#include <system_error>

#include "engine/display/PngDecode.h"

namespace engine {

namespace {

// Reads picture files, checks their headers and turns queued ones into pixel buffers. A job goes
// from submit() into queue_, is taken by runFront() on a worker or on a thread inside wait(), and
// passes through run(), decodeInto() and readPicture() before its stage becomes Done. The queue,
// the stages, running_ and stop_ change under m_, while decoding goes on with the lock released. A
// job's outcome is written without the lock, so it may be read once its stage is seen as Done.
PictureKind kindOfName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return PictureKind::Unknown;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "png") return PictureKind::Png;
    if (ext == "jpg" || ext == "jpeg") return PictureKind::Jpeg;
    return PictureKind::Unknown;
}

uint32_t bigEndian(const unsigned char* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// The size a PNG's header gives (the signature, then the IHDR chunk).
bool pngSize(const std::string& bytes, uint32_t& w, uint32_t& h) {
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // The 24 bytes are the signature (8), the chunk's length and type (4 each), then width and
    // height (4 each); the size test comes first so that the later reads stay inside the file.
    if (bytes.size() < 24 || !std::equal(kSig, kSig + 8, p) || std::string_view(bytes.data() + 12, 4) != "IHDR")
        return false;
    w = bigEndian(p + 16, 4);
    h = bigEndian(p + 20, 4);
    return true;
}

// The size a JPEG's first frame header (SOFn) gives, walking the markers.
bool jpegSize(const std::string& bytes, uint32_t& w, uint32_t& h) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    size_t i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF) return false;
        const unsigned char m = p[i + 1];
        if (m == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // markers without a length
            i += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker: FF E0 00 10 at 2 gives 16, so
        // the next marker is looked for at 2 + 2 + 16 = 20.
        const size_t len = bigEndian(p + i + 2, 2);
        if (len < 2) return false;
        const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            // Length (2), precision (1), height (2) and width (2) follow the marker, so a frame at
            // 20 has its height at 25 and its width at 27.
            if (i + 9 > n) return false;
            h = bigEndian(p + i + 5, 2);
            w = bigEndian(p + i + 7, 2);
            return true;
        }
        if (m == 0xD9 || m == 0xDA) return false;  // the image data before any frame header
        i += 2 + len;
    }
    return false;
}

// The whole file at an absolute path; nothing when it cannot be read.
std::optional<std::string> readWhole(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// The picture at `path` decoded by the game's PNG decoder into a buffer of
// its own; false when it is no 8-bit RGBA PNG or cannot be decoded.
bool decodeInto(DecodeJob& job, const std::string& path) {
    std::string why;
    auto file = readPicture(path, job.limit, why);
    if (!file || file->kind != PictureKind::Png) return false;
    png::Header header;
    // The header's spans point into file->bytes, so file has to live until the decode is over.
    if (png::parse(file->bytes, header, why) != png::Parse::Fast) return false;
    const size_t w = header.width, h = header.height;
    // Both sides are within job.limit by now. Failing to get the memory counts as a failed decode
    // rather than an exception, and the job's fields are filled only after success.
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[w * h * 4]);
    if (!pixels || !png::decode(header, pixels.get(), static_cast<int>(w * 4), why)) return false;
    job.pixels = std::move(pixels);
    job.pixelWidth = static_cast<int>(w);
    job.pixelHeight = static_cast<int>(h);
    return true;
}

std::atomic<uint64_t> gDecodedAhead{0};

}  // namespace

std::optional<PictureFile> readPicture(const std::string& path, uint32_t limit, std::string& why) {
    auto bytes = readWhole(path);
    if (!bytes) {
        why = "no such file or it cannot be read";
        return std::nullopt;
    }
    PictureFile f;
    f.kind = kindOfName(path);
    bool sized = false;
    if (f.kind == PictureKind::Png || f.kind == PictureKind::Unknown) {
        sized = pngSize(*bytes, f.width, f.height);
        if (sized) f.kind = PictureKind::Png;
    }
    // JPEG data named .png is refused, as the kind is still Png here; only a name of neither kind
    // gets both tests.
    if (!sized && (f.kind == PictureKind::Jpeg || f.kind == PictureKind::Unknown)) {
        sized = jpegSize(*bytes, f.width, f.height);
        if (sized) f.kind = PictureKind::Jpeg;
    }
    if (!sized) {
        const PictureKind named = kindOfName(path);
        why = named == PictureKind::Png    ? "not a PNG picture"
              : named == PictureKind::Jpeg ? "not a JPEG picture"
                                           : "neither a PNG nor a JPEG picture";
        return std::nullopt;
    }
    // A limit of 0, which a DecodeJob starts with, refuses every picture.
    if (f.width == 0 || f.height == 0 || f.width > limit || f.height > limit) {
        why = "its size " + std::to_string(f.width) + " x " + std::to_string(f.height) +
              " is past the limit of " + std::to_string(limit) + " pixels a side";
        return std::nullopt;
    }
    f.bytes = std::move(*bytes);
    return f;
}

void PictureDecoder::run(DecodeJob& job) {
    job.ok = false;
    if (!job.hdPath.empty()) {
        std::error_code ec;
        // An existing variant settles the job: if it fails, ok stays false and the plain picture
        // is not tried.
        if (std::filesystem::is_regular_file(job.hdPath, ec)) {
            // A damaged variant is the main thread's to report.
            job.ok = decodeInto(job, job.hdPath);
            if (job.ok) job.pixelScale = 2;
            return;
        }
    }
    job.ok = decodeInto(job, job.path);
    job.pixelScale = 1;
}

PictureDecoder::PictureDecoder(int threads) : wanted_(static_cast<size_t>(std::max(1, threads))) {}

PictureDecoder::~PictureDecoder() {
    {
        // The lock has to be released before the joins, because a worker in the middle of a decode
        // needs it again to finish.
        std::lock_guard lock(m_);
        stop_ = true;
        for (const Job& j : queue_) j->stage = DecodeJob::Stage::Withdrawn;
        queue_.clear();
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void PictureDecoder::submit(Job job) {
    if (!job) return;
    {
        std::lock_guard lock(m_);
        if (stop_) return;
        job->stage = DecodeJob::Stage::Queued;
        queue_.push_back(std::move(job));
        // A thread that cannot be started leaves the job queued: whoever
        // needs the picture takes it back and decodes it in place.
        if (threads_.size() < wanted_ && threads_.size() < queue_.size() + running_) {
            try {
                // Reached when the started threads are fewer than the jobs queued or running: with
                // one thread busy and one job queued, 1 < 1 + 1 starts a second if wanted_ allows
                // it. The new thread waits on m_ until this block ends.
                threads_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
            }
        }
    }
    work_.notify_one();
}

bool PictureDecoder::withdraw(const Job& job) {
    std::lock_guard lock(m_);
    auto it = std::find(queue_.begin(), queue_.end(), job);
    if (it == queue_.end()) return false;
    queue_.erase(it);
    job->stage = DecodeJob::Stage::Withdrawn;
    return true;
}

void PictureDecoder::wait(const Job& job) {
    std::unique_lock lock(m_);
    auto over = [&] { return job->stage == DecodeJob::Stage::Done || job->stage == DecodeJob::Stage::Withdrawn; };
    while (!over()) {
        if (queue_.empty()) {
            // A submitted job that is neither queued nor over is in another thread's hands, whose
            // runFront() signals finished_ at its end.
            finished_.wait(lock, [&] { return over() || !queue_.empty(); });
            continue;
        }
        runFront(lock);
    }
}

void PictureDecoder::runFront(std::unique_lock<std::mutex>& lock) {
    // The local pointer keeps the job alive through the decode even if its asker lets go of it.
    Job job = std::move(queue_.front());
    queue_.pop_front();
    job->stage = DecodeJob::Stage::Running;
    ++running_;
    lock.unlock();
    run(*job);
    if (job->ok) ++gDecodedAhead;
    lock.lock();
    job->stage = DecodeJob::Stage::Done;
    --running_;
    // wait() and waitIdle() sleep on the same condition for different reasons, so waking just one
    // thread could miss the right one.
    finished_.notify_all();
}

bool PictureDecoder::done(const Job& job) const {
    std::lock_guard lock(m_);
    return job->stage == DecodeJob::Stage::Done;
}

void PictureDecoder::waitIdle() {
    std::unique_lock lock(m_);
    // A job leaves queue_ and enters running_ under one hold of the lock, so this never sees a gap
    // between them.
    finished_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
}

void PictureDecoder::clear() {
    {
        std::lock_guard lock(m_);
        for (const Job& j : queue_) j->stage = DecodeJob::Stage::Withdrawn;
        queue_.clear();
    }
    finished_.notify_all();
}

uint64_t PictureDecoder::decodedAhead() { return gDecodedAhead.load(); }

size_t PictureDecoder::threadCount() const {
    std::lock_guard lock(m_);
    return threads_.size();
}

void PictureDecoder::work() {
    std::unique_lock lock(m_);
    for (;;) {
        work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;   // stopping, and nothing left
        runFront(lock);
    }
}

}  // namespace engine
