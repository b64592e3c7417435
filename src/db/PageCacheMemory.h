#pragma once

namespace kinloom {

// Gives SQLite one reserved block for its page cache, backed by huge pages where the system
// offers them. Must run before SQLite starts up (the first connection); later calls do nothing.
void reservePageCacheMemory();

} // namespace kinloom
