/*
 * Joins an export's service and kind words, read as Latin-1, with an underscore into its stem,
 * then adds ".csv".
 */
#include "export/ExportCommand.h"

namespace kinloom::exports {

QString ExportCommand::fileName() const {
    return stem() + QStringLiteral(".csv");
}

QString ExportCommand::stem() const {
    return QString::fromLatin1(service) + QLatin1Char('_') + QString::fromLatin1(kind);
}

} // namespace kinloom::exports
