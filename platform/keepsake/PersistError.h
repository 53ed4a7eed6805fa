#pragma once
// Error ids of the persistence service's YVError results.

namespace persist {

enum EPersistError {
    PERSIST_ERROR_OPEN = 9101,       // location cannot be opened, created or written
    PERSIST_ERROR_CORRUPT = 9102,    // not a database, or a damaged one
    PERSIST_ERROR_STATE = 9103,      // not open, already open, or shut down
    PERSIST_ERROR_ARGUMENT = 9104,   // malformed call (e.g. key and document counts differ)
    PERSIST_ERROR_IO = 9105,         // a read or write of an open store failed
};

}  // namespace persist
