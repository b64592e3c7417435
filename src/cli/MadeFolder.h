#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kinloom::cli {

// A folder made with the parents it lacked, which can be taken back: a run that ends before
// writing anything leaves the file system as it found it.
class MadeFolder {
public:
    // Makes the folder and its missing parents. Answers nothing when it is a folder afterwards,
    // else the system's reason why it could not be made (a file in the way, no right, a
    // read-only disk).
    std::optional<QString> make(const QString& path);
    // Removes the folders make() created, deepest first, each only while it is empty.
    void takeBack();

private:
    QStringList made_; // deepest first
};

} // namespace kinloom::cli
