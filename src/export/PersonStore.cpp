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

void PersonStore::load(Connection& db, const std::string& table) {
    std::vector<std::int64_t> wanted = firstRowids(db, table);
    std::sort(wanted.begin(), wanted.end());
    std::size_t slotCount = 1024;
    while (slotCount < 2 * wanted.size())
        slotCount *= 2;
    slots_ = Memory(slotCount * sizeof(Slot));
    slotMask_ = slotCount - 1;
    readRows(db, table, wanted);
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

// One pass over the table in rowid order, alongside the wanted rowids in the same order.
void PersonStore::readRows(Connection& db, const std::string& table,
                           const std::vector<std::int64_t>& wanted) {
    if (wanted.empty()) return;
    Statement rows = db.prepare("select rowid, personId, given, surname, birthdate, deathdate, "
                                "birthplace, deathplace, fatherId, motherId from " +
                                table + " where typeof(personId) = 'text' order by rowid");
    auto next = wanted.begin();
    while (next != wanted.end() && rows.step()) {
        const std::int64_t rowid = rows.int64(0);
        while (next != wanted.end() && *next < rowid)
            ++next;
        if (next == wanted.end() || *next != rowid) continue;
        ++next;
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

    Slot* table = reinterpret_cast<Slot*>(slots_.data());
    std::size_t at = slot.hash & slotMask_;
    while (table[at].block != 0)
        at = (at + 1) & slotMask_;
    table[at] = slot;
    ++persons_;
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
