#include "export/PersonStore.h"

#include "db/Connection.h"
#include "db/Statement.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace kinloom::exports {

namespace {

constexpr std::size_t kBlockSize = std::size_t{2} << 20; // one huge page
constexpr int kValueCount = 9;                           // the id, then the eight fields

std::uint32_t hashOf(std::string_view id) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(id));
}

std::size_t lengthSize(std::size_t length) {
    std::size_t size = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++size;
    }
    return size;
}

char* putValue(char* out, std::string_view value) {
    std::size_t length = value.size();
    while (length >= 0x80) {
        *out++ = static_cast<char>((length & 0x7f) | 0x80);
        length >>= 7;
    }
    *out++ = static_cast<char>(length);
    if (!value.empty()) std::memcpy(out, value.data(), value.size());
    return out + value.size();
}

std::string_view takeValue(const char*& in) {
    std::size_t length = 0;
    int shift = 0;
    unsigned char byte = 0;
    do {
        byte = static_cast<unsigned char>(*in++);
        length |= static_cast<std::size_t>(byte & 0x7f) << shift;
        shift += 7;
    } while (byte & 0x80);
    const std::string_view value(in, length);
    in += length;
    return value;
}

} // namespace

PersonStore::Memory::Memory(std::size_t size) : size_(size) {
    if (size == 0) return;
#ifdef __linux__
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    if (size >= kBlockSize) ::madvise(memory, size, MADV_HUGEPAGE); // a hint only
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
#else
    delete[] data_;
#endif
}

void PersonStore::load(Connection& db, const std::string& table, const MatchIdReader& matchIds) {
    const WantedRows wanted(firstRowids(db, table));
    std::size_t slotCount = 1024;
    while (slotCount < 2 * wanted.size())
        slotCount *= 2;
    slots_ = Memory(slotCount * sizeof(Slot));
    slotMask_ = slotCount - 1;
    readRows(db, table, wanted, matchIds);
    flushSlots();
}

PersonStore::WantedRows::WantedRows(std::vector<std::int64_t> rowids) : count_(rowids.size()) {
    if (rowids.empty()) return;
    const auto [low, high] = std::minmax_element(rowids.begin(), rowids.end());
    // Unsigned, so that no range of 64-bit rowids overflows.
    const std::uint64_t span =
        static_cast<std::uint64_t>(*high) - static_cast<std::uint64_t>(*low);
    // A bitmap costs no more than the rowids themselves where they are this dense.
    if (span / 64 > rowids.size() + 1024) {
        std::sort(rowids.begin(), rowids.end());
        sorted_ = std::move(rowids);
        return;
    }
    first_ = *low;
    bits_.assign(static_cast<std::size_t>(span / 64) + 1, 0);
    for (const std::int64_t rowid : rowids) {
        const std::uint64_t at = static_cast<std::uint64_t>(rowid) - static_cast<std::uint64_t>(first_);
        bits_[at / 64] |= std::uint64_t{1} << (at % 64);
    }
}

bool PersonStore::WantedRows::contains(std::int64_t rowid) const {
    if (bits_.empty()) return std::binary_search(sorted_.begin(), sorted_.end(), rowid);
    if (rowid < first_) return false;
    const std::uint64_t at = static_cast<std::uint64_t>(rowid) - static_cast<std::uint64_t>(first_);
    return at / 64 < bits_.size() && (bits_[at / 64] >> (at % 64)) & 1;
}

// The lowest rowid of every id. The lookup "personId = ?" finds its rows through the personId
// index, and this query reads that index whole, in the order of the ids and, for equal ids, of
// the rowids (SQLite sorts instead where there is no index); a damaged index then stops the
// export as a failed lookup would.
std::vector<std::int64_t> PersonStore::firstRowids(Connection& db, const std::string& table) const {
    Statement ids = db.prepare("select personId, rowid from " + table +
                               " where typeof(personId) = 'text' order by personId, rowid");
    std::vector<std::int64_t> rowids;
    std::string previous;
    bool first = true;
    while (ids.step()) {
        const std::string_view id = ids.bytes(0);
        if (!first && id == previous) continue;
        first = false;
        previous.assign(id);
        rowids.push_back(ids.int64(1));
    }
    return rowids;
}

// One pass over the table in rowid order, keeping the wanted rows.
void PersonStore::readRows(Connection& db, const std::string& table, const WantedRows& wanted,
                           const MatchIdReader& matchIds) {
    const bool withMatchIds = static_cast<bool>(matchIds);
    bool readingMatchIds = withMatchIds;
    std::size_t missing = wanted.size();
    if (missing == 0 && !readingMatchIds) return;
    const std::string columns = "select rowid, personId, given, surname, birthdate, deathdate, "
                                "birthplace, deathplace, fatherId, motherId";
    const std::string sql =
        withMatchIds
            ? columns + ", typeof(personId) = 'text', matchid, typeof(matchid) = 'text' from " +
                  table +
                  " where typeof(personId) = 'text' or typeof(matchid) = 'text' order by rowid"
            : columns + " from " + table + " where typeof(personId) = 'text' order by rowid";
    Statement rows = db.prepare(sql);
    while ((missing > 0 || readingMatchIds) && rows.step()) {
        const std::int64_t rowid = rows.int64(0);
        if (readingMatchIds && rows.int64(12) != 0)
            readingMatchIds = matchIds(rowid, rows.bytes(11));
        if (missing == 0 || !wanted.contains(rowid)) continue;
        if (withMatchIds && rows.int64(10) == 0) continue; // a row read for its matchid only
        --missing;
        std::string_view values[kValueCount];
        for (int i = 0; i < kValueCount; ++i)
            values[i] = rows.bytes(1 + i);
        add(values);
    }
}

void PersonStore::add(const std::string_view (&values)[kValueCount]) {
    std::size_t size = 0;
    for (const std::string_view value : values)
        size += lengthSize(value.size()) + value.size();
    if (blocks_.empty() || blocks_.back().size() - blockUsed_ < size) {
        // A record larger than a block gets a block of its own.
        blocks_.emplace_back(std::max(kBlockSize, size));
        blockUsed_ = 0;
    }
    char* out = blocks_.back().data() + blockUsed_;
    const Slot slot{hashOf(values[0]), static_cast<std::uint32_t>(blocks_.size()),
                    static_cast<std::uint32_t>(blockUsed_)};
    for (const std::string_view value : values)
        out = putValue(out, value);
    blockUsed_ += size;

    placeSlot(slot);
    ++persons_;
}

void PersonStore::placeSlot(const Slot& slot) {
    Slot* table = reinterpret_cast<Slot*>(slots_.data());
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(&table[slot.hash & slotMask_], 1);
#endif
    const std::size_t next = pendingCount_ % kPendingSlots;
    if (pendingCount_ >= kPendingSlots) {
        const Slot& due = pending_[next];
        std::size_t at = due.hash & slotMask_;
        while (table[at].block != 0)
            at = (at + 1) & slotMask_;
        table[at] = due;
    }
    pending_[next] = slot;
    ++pendingCount_;
}

void PersonStore::flushSlots() {
    Slot* table = reinterpret_cast<Slot*>(slots_.data());
    const std::size_t first = pendingCount_ > kPendingSlots ? pendingCount_ - kPendingSlots : 0;
    for (std::size_t i = first; i < pendingCount_; ++i) {
        const Slot& due = pending_[i % kPendingSlots];
        std::size_t at = due.hash & slotMask_;
        while (table[at].block != 0)
            at = (at + 1) & slotMask_;
        table[at] = due;
    }
    pendingCount_ = 0;
}

bool PersonStore::find(std::string_view id, PersonFields& fields) const {
    if (persons_ == 0) return false;
    const std::uint32_t hash = hashOf(id);
    const Slot* table = slotTable();
    for (std::size_t at = hash & slotMask_;; at = (at + 1) & slotMask_) {
        const Slot& slot = table[at];
        if (slot.block == 0) return false;
        if (slot.hash != hash) continue;
        const char* in = blocks_[slot.block - 1].data() + slot.offset;
        if (takeValue(in) != id) continue;
        fields.given = takeValue(in);
        fields.surname = takeValue(in);
        fields.birthdate = takeValue(in);
        fields.deathdate = takeValue(in);
        fields.birthplace = takeValue(in);
        fields.deathplace = takeValue(in);
        fields.fatherId = takeValue(in);
        fields.motherId = takeValue(in);
        return true;
    }
}

std::size_t PersonStore::bytesHeld() const {
    std::size_t bytes = slots_.size();
    for (const Memory& block : blocks_)
        bytes += block.size();
    return bytes;
}

} // namespace kinloom::exports
