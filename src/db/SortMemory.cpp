/*
 * Lowers the connection's cache_size for the object's lifetime and puts back the value read
 * beforehand when it is destroyed; a DatabaseError either way is swallowed.
 */
#include "db/SortMemory.h"

#include "db/DatabaseError.h"

#include <string>

namespace kinloom {

SortMemoryLimit::SortMemoryLimit(Connection& db, bool active, int kibibytes) : db_(db) {
    if (!active || !db_.isOpen()) return;
    try {
        Statement current = db_.prepare("PRAGMA cache_size");
        if (!current.step()) return;
        const long long size = current.int64(0);
        db_.execute("PRAGMA cache_size = -" + std::to_string(kibibytes));
        // Stored only after the change succeeds, so the destructor restores nothing it did not
        // alter.
        previous_ = size;
    } catch (const DatabaseError&) {
    }
}

SortMemoryLimit::~SortMemoryLimit() {
    if (!previous_) return;
    try {
        db_.execute("PRAGMA cache_size = " + std::to_string(*previous_));
    } catch (const DatabaseError&) {
    }
}

} // namespace kinloom
