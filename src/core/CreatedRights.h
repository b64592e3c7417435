#pragma once

#include <QFileDevice>
#include <QString>

namespace kinloom {

// What the program has just created: a folder gets the right to be entered as well.
enum class CreatedKind { Folder, File };

namespace FileMethods {

// The rights of an item the program creates: readable by everyone and writable by its owner
// (files 0644); a folder can also be entered by everyone (0755).
QFileDevice::Permissions createdRights(CreatedKind kind);
// What the user is told when a created item cannot be given its rights.
QString permissionsFailedMessage();

} // namespace FileMethods

} // namespace kinloom
