#pragma once

#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace kinloom::exports {

// Where one export's lines go: a device to write into, and the moment the result is put in place.
// Dropped without commit (a failed or stopped export), it leaves any earlier file as it was.
class ExportOutput {
public:
    virtual ~ExportOutput() = default;
    virtual QIODevice& device() = 0;
    virtual void commit() = 0; // throws FileError
};

// Makes the output for a target path; throws FileError when it cannot be made. The programs use
// ExportFile; tests pass their own, for instance one that fails after so many bytes.
using OutputFactory = std::function<std::unique_ptr<ExportOutput>(const QString& path)>;

} // namespace kinloom::exports
