# SQLite: the system's library, or compiled in from an amalgamation (sqlite3.c and sqlite3.h)
# when KINLOOM_SQLITE_AMALGAMATION names its folder, as the Windows build does. The
# amalgamation is compiled with the options Debian builds its libsqlite3 with, so both builds
# behave alike (LIKE never matches a blob, the same limits on variables and schema retries).
set(KINLOOM_SQLITE_AMALGAMATION "" CACHE PATH "Folder with sqlite3.c and sqlite3.h to compile in")
if(KINLOOM_SQLITE_AMALGAMATION)
  enable_language(C)
  add_library(kinloom_sqlite3 STATIC ${KINLOOM_SQLITE_AMALGAMATION}/sqlite3.c)
  target_include_directories(kinloom_sqlite3 SYSTEM PUBLIC ${KINLOOM_SQLITE_AMALGAMATION})
  target_compile_options(kinloom_sqlite3 PRIVATE -fno-strict-aliasing)
  target_compile_definitions(kinloom_sqlite3 PRIVATE
    SQLITE_SECURE_DELETE SQLITE_ENABLE_COLUMN_METADATA
    SQLITE_ENABLE_FTS3 SQLITE_ENABLE_FTS3_PARENTHESIS
    SQLITE_ENABLE_RTREE=1 SQLITE_SOUNDEX=1
    SQLITE_ENABLE_UNLOCK_NOTIFY
    SQLITE_OMIT_LOOKASIDE=1 SQLITE_ENABLE_DBSTAT_VTAB
    SQLITE_ALLOW_ROWID_IN_VIEW
    SQLITE_ENABLE_UPDATE_DELETE_LIMIT=1
    SQLITE_ENABLE_LOAD_EXTENSION
    SQLITE_ENABLE_JSON1
    SQLITE_LIKE_DOESNT_MATCH_BLOBS
    SQLITE_THREADSAFE=1
    SQLITE_ENABLE_FTS3_TOKENIZER=1
    SQLITE_USE_URI=1
    SQLITE_MAX_SCHEMA_RETRY=25
    SQLITE_ENABLE_PREUPDATE_HOOK
    SQLITE_ENABLE_SESSION
    SQLITE_ENABLE_STMTVTAB
    SQLITE_MAX_VARIABLE_NUMBER=250000)
  add_library(SQLite::SQLite3 ALIAS kinloom_sqlite3)
else()
  find_package(SQLite3 REQUIRED)
endif()
