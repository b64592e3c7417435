#include "export/PersonStore.h"

#include "db/Connection.h"
#include "db/Statement.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#elif defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace kinloom::exports {

namespace {

constexpr std::size_t kBlockSize = std::size_t{2} << 20; // one huge page
constexpr int kFieldCount = 9;                           // the id, then the eight fields

// What a row of the pass is read for.
constexpr unsigned char kPersonRow = 1;
constexpr unsigned char kMatchIdRow = 2;
constexpr unsigned char kMatchIdIsNumber = 4; // with kMatchIdRow: stored as a number

std::atomic<bool> oneThread{false};

void putBytes(std::string& out, std::string_view value) {
    const auto length = static_cast<std::uint32_t>(value.size());
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out.append(value);
}

std::string_view takeBytes(const char*& in) {
    std::uint32_t length = 0;
    std::memcpy(&length, in, sizeof length);
    in += sizeof length;
    const std::string_view value(in, length);
    in += length;
    return value;
}

} // namespace

// The rows of the pass, handed from the thread that reads them to the one that builds the store,
// in batches of copied bytes: each row a byte saying what it is read for, then for a matchid its
// rowid and the matchid, then for a person the id and the eight fields, each behind its length.
// Batches go back to the reader for re-use, and at most a few wait, so the memory stays small.
class PersonRows {
public:
    static constexpr std::size_t BatchBytes = std::size_t{1} << 18;

    // The batch the reader fills next.
    std::string& filling() { return filling_; }

    // Hands the filled batch over; false once the builder has given up.
    bool send() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return full_.size() < kWaiting || abandoned_; });
        if (abandoned_) return false;
        full_.push_back(std::move(filling_));
        filling_.clear();
        if (!spare_.empty()) {
            filling_ = std::move(spare_.back());
            spare_.pop_back();
            filling_.clear();
        }
        changed_.notify_all();
        return true;
    }

    // The reader is done: what is filled is sent, and the builder ends after it.
    void finish() {
        if (!filling_.empty()) send();
        const std::lock_guard lock(mutex_);
        finished_ = true;
        changed_.notify_all();
    }

    // Whether the builder still wants matchids: once it has them all, the reader stops copying
    // them.
    bool matchIdsWanted() const { return matchIdsWanted_.load(std::memory_order_relaxed); }
    void noMoreMatchIds() { matchIdsWanted_.store(false, std::memory_order_relaxed); }

    // Either side stopped on an error: the other stops too.
    void abandon() {
        const std::lock_guard lock(mutex_);
        abandoned_ = true;
        changed_.notify_all();
    }

    // The next batch for the builder; false when there is none left.
    bool receive(std::string& batch) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !full_.empty() || finished_ || abandoned_; });
        if (abandoned_ || full_.empty()) return false;
        spare_.push_back(std::move(batch));
        batch = std::move(full_.front());
        full_.pop_front();
        changed_.notify_all();
        return true;
    }

private:
    static constexpr std::size_t kWaiting = 4;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> full_;
    std::vector<std::string> spare_;
    std::string filling_;
    bool finished_ = false;
    bool abandoned_ = false;
    std::atomic<bool> matchIdsWanted_{true};
};

PersonStore::Memory::Memory(std::size_t size) : size_(size) {
    if (size == 0) return;
#ifdef __linux__
    void* memory =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    if (size >= kBlockSize) ::madvise(memory, size, MADV_HUGEPAGE); // a hint only
    data_ = static_cast<char*>(memory);
#elif defined(_WIN32)
    // As mmap above: zeroed pages that the system provides as they are first touched, where
    // new char[]() would write every byte of a block that is mostly never used.
    void* memory = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!memory) throw std::bad_alloc();
    data_ = static_cast<char*>(memory);
#else
    data_ = new char[size]();
#endif
}

PersonStore::Memory::Memory(Memory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PersonStore::Memory& PersonStore::Memory::operator=(Memory&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
}

PersonStore::Memory::~Memory() {
    if (!data_) return;
#ifdef __linux__
    ::munmap(data_, size_);
#elif defined(_WIN32)
    ::VirtualFree(data_, 0, MEM_RELEASE);
#else
    delete[] data_;
#endif
}

std::uint32_t PersonStore::hashOf(std::string_view id) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(id));
}

void PersonStore::buildOnReadingThread(bool yes) {
    oneThread.store(yes);
}

bool PersonStore::load(Connection& db, const std::string& table, const std::string& rowid,
                       bool numbersEqualTexts, const MatchIdReader& matchIds) {
    // The plain scan of a rowid table is in rowid order. Reading the rows costs SQLite more than
    // the store costs to build, so the types are tested here rather than in a WHERE clause.
    std::string sql = "select personId, given, surname, birthdate, deathdate, birthplace, "
                      "deathplace, fatherId, motherId";
    if (matchIds) sql += ", matchid, " + rowid;
    Statement rows = db.prepare(sql + " from " + table + " order by " + rowid);

    slots_ = Memory(1024 * sizeof(Slot));
    slotMask_ = 1023;
    PersonRows handed;
    Builder builder{matchIds, handed, {}};
    std::exception_ptr buildError;
    std::optional<std::thread> building;
    try {
        if (!oneThread.load())
            building.emplace([&] {
                try {
                    std::string batch;
                    while (handed.receive(batch))
                        build(batch, builder);
                } catch (...) {
                    buildError = std::current_exception();
                    handed.abandon();
                }
            });
    } catch (const std::system_error&) {
        // No second thread to be had: each batch is built here once it is full.
    }
    bool whole = true;
    try {
        whole = read(rows, handed, building ? nullptr : &builder, numbersEqualTexts);
    } catch (...) {
        handed.abandon();
        if (building) building->join();
        throw;
    }
    if (!whole) handed.abandon(); // the builder stops too
    if (building) building->join();
    if (buildError) std::rethrow_exception(buildError);
    return whole;
}

// Copies the rows into batches and hands them over, or builds each batch itself where builder is
// given.
bool PersonStore::read(Statement& rows, PersonRows& handed, Builder* builder,
                       bool numbersEqualTexts) {
    const bool withMatchIds = rows.columnCount() > kFieldCount;
    std::string* batch = &handed.filling();
    while (rows.step()) {
        const bool person = rows.isText(0);
        if (!person && numbersEqualTexts && rows.isNumber(0)) return false;
        bool matchId = false;
        bool matchIdIsNumber = false;
        if (withMatchIds && handed.matchIdsWanted()) {
            matchId = rows.isText(kFieldCount);
            matchIdIsNumber = !matchId && rows.isNumber(kFieldCount);
            matchId = matchId || matchIdIsNumber;
        }
        if (!person && !matchId) continue;
        batch->push_back(static_cast<char>((person ? kPersonRow : 0) | (matchId ? kMatchIdRow : 0) |
                                           (matchIdIsNumber ? kMatchIdIsNumber : 0)));
        if (matchId) {
            const std::int64_t rowid = rows.int64(kFieldCount + 1);
            batch->append(reinterpret_cast<const char*>(&rowid), sizeof rowid);
            putBytes(*batch, rows.bytesReadOnce(kFieldCount));
        }
        if (person)
            for (int i = 0; i < kFieldCount; ++i)
                putBytes(*batch, rows.bytesReadOnce(i));
        if (batch->size() < PersonRows::BatchBytes) continue;
        if (builder) {
            build(*batch, *builder);
            batch->clear();
        } else if (!handed.send()) {
            return true; // the builder gave up; its error is the one to report
        }
        batch = &handed.filling();
    }
    if (builder)
        build(*batch, *builder);
    else
        handed.finish();
    return true;
}

void PersonStore::build(const std::string& batch, Builder& builder) {
    // The slots are spread at random over a table far larger than the caches: each is asked for
    // a few persons ahead of its use.
    constexpr std::size_t kAhead = 8;
    std::vector<Builder::Person>& persons = builder.persons;
    persons.clear();
    const char* in = batch.data();
    const char* const end = in + batch.size();
    while (in < end) {
        const auto kind = static_cast<unsigned char>(*in++);
        if (kind & kMatchIdRow) {
            std::int64_t rowid = 0;
            std::memcpy(&rowid, in, sizeof rowid);
            in += sizeof rowid;
            const std::string_view matchId = takeBytes(in);
            // Matchids are read only where a reader was given for them.
            if (builder.handed.matchIdsWanted() &&
                !builder.matchIds(rowid, matchId, !(kind & kMatchIdIsNumber)))
                builder.handed.noMoreMatchIds();
        }
        if (!(kind & kPersonRow)) continue;
        Builder::Person& person = persons.emplace_back();
        person.id = takeBytes(in);
        person.fields.given = takeBytes(in);
        person.fields.surname = takeBytes(in);
        person.fields.birthdate = takeBytes(in);
        person.fields.deathdate = takeBytes(in);
        person.fields.birthplace = takeBytes(in);
        person.fields.deathplace = takeBytes(in);
        person.fields.fatherId = takeBytes(in);
        person.fields.motherId = takeBytes(in);
        person.hash = hashOf(person.id);
    }
    for (std::size_t i = 0; i < persons.size(); ++i) {
        if (i + kAhead < persons.size()) prefetch(persons[i + kAhead].hash);
        add(persons[i].id, persons[i].hash, persons[i].fields);
    }
}

void PersonStore::add(std::string_view id, std::uint32_t hash, const PersonFields& fields) {
    Slot* table = slotTable();
    std::size_t at = hash & slotMask_;
    for (; table[at].block != 0; at = (at + 1) & slotMask_)
        if (table[at].hash == hash && PersonRecord::idOf(recordAt(table[at])) == id)
            return; // a row of lower rowid has this id
    const std::size_t room = record_.prepare(id, fields);
    if (blocks_.empty() || blocks_.back().size() - blockUsed_ < room) {
        // A record larger than a block gets a block of its own.
        blocks_.emplace_back(std::max(kBlockSize, room));
        blockUsed_ = 0;
    }
    char* const start = blocks_.back().data() + blockUsed_;
    table[at] = Slot{hash, static_cast<std::uint32_t>(blocks_.size()),
                     static_cast<std::uint32_t>(blockUsed_)};
    blockUsed_ += static_cast<std::size_t>(record_.write(start) - start);
    if (2 * ++persons_ > slotMask_) grow();
}

void PersonStore::grow() {
    const std::size_t count = 2 * (slotMask_ + 1);
    Memory larger(count * sizeof(Slot));
    Slot* const table = reinterpret_cast<Slot*>(larger.data());
    const std::size_t mask = count - 1;
    const Slot* const old = slotTable();
    for (std::size_t i = 0; i <= slotMask_; ++i) {
        if (old[i].block == 0) continue;
        std::size_t at = old[i].hash & mask;
        while (table[at].block != 0)
            at = (at + 1) & mask;
        table[at] = old[i];
    }
    slots_ = std::move(larger);
    slotMask_ = mask;
}

void PersonStore::prefetch(std::uint32_t hash) const {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(&slotTable()[hash & slotMask_]);
#else
    (void)hash;
#endif
}

void PersonStore::prefetchRecord(std::uint32_t hash) const {
    if (persons_ == 0) return;
    const Slot* table = slotTable();
    for (std::size_t at = hash & slotMask_; table[at].block != 0; at = (at + 1) & slotMask_) {
        if (table[at].hash != hash) continue;
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(recordAt(table[at]));
#endif
        return;
    }
}

const char* PersonStore::find(std::string_view id, std::uint32_t hash) const {
    if (persons_ == 0) return nullptr;
    const Slot* table = slotTable();
    for (std::size_t at = hash & slotMask_;; at = (at + 1) & slotMask_) {
        const Slot& slot = table[at];
        if (slot.block == 0) return nullptr;
        if (slot.hash == hash && PersonRecord::idOf(recordAt(slot)) == id) return recordAt(slot);
    }
}

} // namespace kinloom::exports
