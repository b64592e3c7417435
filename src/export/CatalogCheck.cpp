// The check every catalogue passes before a program is made from it.
#include "export/Catalog.h"
#include "export/ExportCommand.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace kinloom::exports {

namespace {

// A null C string reads as empty, so a missing word, name or prefix is caught by the isEmpty tests
// rather than dereferenced.
QString text(const char* value) {
    return QString::fromUtf8(value ? value : "");
}

bool sameIgnoringCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The position of the service of this word (as the export's file names spell it), or -1.
qsizetype serviceIndex(const Catalog& catalog, const char* word) {
    // Words compare exactly here, letter case included, and the first service with the word wins.
    // faultsOf reports two words that differ only in case on its own.
    for (std::size_t i = 0; i < catalog.services.size(); ++i)
        if (text(catalog.services[i].word) == text(word)) return static_cast<qsizetype>(i);
    return -1;
}

} // namespace

QStringList faultsOf(const Catalog& catalog) {
    QStringList faults;
    const std::span<const Service> services = catalog.services;
    for (std::size_t i = 0; i < services.size(); ++i) {
        const Service& service = services[i];
        // A service missing any of the four is reported once and not compared with the others. If
        // it has a word, its exports are still counted below.
        if (text(service.word).isEmpty() || text(service.menuName).isEmpty() ||
            text(service.menuTitle).isEmpty() || text(service.itemPrefix).isEmpty()) {
            faults << QStringLiteral("a service lacks its word, menu name, menu title or prefix");
            continue;
        }
        // Each pair is compared once, from the later service back to the earlier ones. So three
        // services with one word give three lines, and menu names compare with letter case
        // included.
        for (std::size_t j = 0; j < i; ++j) {
            if (sameIgnoringCase(text(services[j].word), text(service.word)))
                faults << QStringLiteral("two services are called %1").arg(text(service.word));
            if (text(services[j].menuName) == text(service.menuName))
                faults
                    << QStringLiteral("two services have the menu %1").arg(text(service.menuName));
        }
    }

    std::vector<int> exportsOfService(services.size(), 0);
    // Holds the highest service position seen so far; an export whose service comes before it
    // breaks the grouping. Example: with services at 0 and 1 and exports of 0, 1, 0, the third has
    // s = 0 < 1 and is reported.
    qsizetype lastService = 0;
    for (std::size_t i = 0; i < catalog.commands.size(); ++i) {
        const ExportCommand& command = catalog.commands[i];
        const QString item = text(command.itemName);
        const qsizetype s = serviceIndex(catalog, command.service);
        // An export of an unknown service adds to no count and skips the name and order checks.
        if (s < 0) {
            faults << QStringLiteral("the export %1 is of the service %2, which the catalogue does "
                                     "not have")
                          .arg(item, text(command.service));
        } else {
            ++exportsOfService[static_cast<std::size_t>(s)];
            const QString prefix = text(services[static_cast<std::size_t>(s)].itemPrefix);
            if (item != prefix + text(command.kind))
                faults << QStringLiteral("the export %1 is not named %2 followed by its kind %3")
                              .arg(item, prefix, text(command.kind));
            if (s < lastService)
                faults << QStringLiteral("the export %1 is not with the other exports of %2, in "
                                         "the order of the services")
                              .arg(item, text(command.service));
            lastService = std::max(lastService, s);
        }
        // The else gives one line per pair: a clash of stems is reported only when the item names
        // differ.
        for (std::size_t j = 0; j < i; ++j) {
            const ExportCommand& earlier = catalog.commands[j];
            if (sameIgnoringCase(text(earlier.itemName), item))
                faults << QStringLiteral("two exports are called %1").arg(item);
            else if (sameIgnoringCase(earlier.stem(), command.stem()))
                faults << QStringLiteral("two exports write %1").arg(command.fileName());
        }
    }
    // A service without a word was already reported above, so it is not reported a second time as
    // having no exports.
    for (std::size_t i = 0; i < services.size(); ++i)
        if (exportsOfService[i] == 0 && !text(services[i].word).isEmpty())
            faults << QStringLiteral("the service %1 has no exports").arg(text(services[i].word));
    return faults;
}

// The catalogue is returned as given, not copied. The message joins every line after "Not a
// catalogue: ", separated by "; ".
const Catalog& checked(const Catalog& catalog) {
    const QStringList faults = faultsOf(catalog);
    if (!faults.isEmpty())
        throw std::invalid_argument("Not a catalogue: " +
                                    faults.join(QStringLiteral("; ")).toStdString());
    return catalog;
}

} // namespace kinloom::exports
