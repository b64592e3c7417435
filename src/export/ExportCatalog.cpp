#include "export/ExportCatalog.h"

#include "export/Families.h"

#include <array>

namespace kinloom::exports {

namespace {
// Menu order: by service, then Relatives, Segments, ICWs, Trees.
const std::array<ExportCommand, 17> kCatalog{{
    {"andMeRelatives", "23andMe", "Relatives"},
    {"andMeSegments", "23andMe", "Segments"},
    {"andMeICWs", "23andMe", "ICWs"},
    {"FTDNARelatives", "FTDNA", "Relatives"},
    {"FTDNASegments", "FTDNA", "Segments"},
    {"FTDNAICWs", "FTDNA", "ICWs"},
    {"FTDNATrees", "FTDNA", "Trees"},
    {"GedMatchRelatives", "GedMatch", "Relatives"},
    {"GedMatchSegments", "GedMatch", "Segments"},
    {"GedMatchICWs", "GedMatch", "ICWs"},
    {"MyHeritageRelatives", "MyHeritage", "Relatives"},
    {"MyHeritageSegments", "MyHeritage", "Segments"},
    {"MyHeritageICWs", "MyHeritage", "ICWs"},
    {"MyHeritageTrees", "MyHeritage", "Trees"},
    {"OtherRelatives", "Other", "Relatives"},
    {"OtherICWs", "Other", "ICWs"},
    {"OtherTrees", "Other", "Trees"},
}};
} // namespace

QString ExportCommand::fileName() const {
    return QString::fromLatin1(service) + QLatin1Char('_') + QString::fromLatin1(kind) +
           QStringLiteral(".csv");
}

std::span<const ExportCommand> catalog() { return kCatalog; }

const ExportCommand* findExport(const QString& itemNameOrStem) {
    for (const ExportCommand& command : kCatalog) {
        const QString stem = QString::fromLatin1(command.service) + QLatin1Char('_') +
                             QString::fromLatin1(command.kind);
        if (itemNameOrStem.compare(QLatin1String(command.itemName), Qt::CaseInsensitive) == 0 ||
            itemNameOrStem.compare(stem, Qt::CaseInsensitive) == 0)
            return &command;
    }
    return nullptr;
}

void runExport(App& app, const ExportCommand& command) {
    const QString kind = QString::fromLatin1(command.kind);
    if (kind == QLatin1String("Relatives"))
        runRelatives(app, command);
    else if (kind == QLatin1String("Segments"))
        runSegments(app, command);
    else if (kind == QLatin1String("ICWs"))
        runIcws(app, command);
    else
        runTrees(app, command);
}

} // namespace kinloom::exports
