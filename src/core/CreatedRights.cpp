/*
 * Gives the permission set the program applies to each file or folder it creates, and the text
 * shown when applying that set fails.
 */
#include "core/CreatedRights.h"

namespace kinloom::FileMethods {

QFileDevice::Permissions createdRights(CreatedKind kind) {
    using P = QFileDevice::Permission;
    QFileDevice::Permissions rights = P::ReadOwner | P::WriteOwner | P::ReadGroup | P::ReadOther;
    // The execute bits let a folder be entered, turning 0644 into 0755.
    if (kind == CreatedKind::Folder) rights |= P::ExeOwner | P::ExeGroup | P::ExeOther;
    return rights;
}

QString permissionsFailedMessage() {
    return QStringLiteral("Set file Permissions failed");
}

} // namespace kinloom::FileMethods
