// The check every catalogue passes as it is made: what would give a menu, an item or a name twice,
// an export without its service's menu, or a menu order other than the run order is refused.
#include "ScriptedUserInterface.h" // prints QStrings in failures
#include "export/ExportCatalog.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace kinloom::testing {
namespace {

using namespace exports;

struct Lists {
    std::vector<Service> services;
    std::vector<ExportCommand> commands;
    Catalog catalog() const { return Catalog{services, commands, schema::steps()}; }
};

Lists own() {
    return {{catalog().services.begin(), catalog().services.end()},
            {catalog().begin(), catalog().end()}};
}

// The position of an export in the program's catalogue.
std::ptrdiff_t at(const char* itemName) {
    return catalog().find(QLatin1String(itemName)) - catalog().commands.data();
}

const ExportSource kSource = SegmentsSource{"Select * from X", "a", "b", "c", "d", "e", "f", "g"};

TEST(Catalogue, TheProgramsOwnHasNoFaultAndIsTheOneTheProgramsAreMadeFrom) {
    EXPECT_EQ(faultsOf(catalog()), QStringList());
    EXPECT_EQ(&checked(catalog()), &catalog());
    EXPECT_EQ(catalog().services.data(), services().data());
}

TEST(Catalogue, EachFaultIsNamedAndStopsTheCatalogue) {
    const Service kindred{"Kindred", "KindredMenu", "Kindred", "kin", "Kindred"};
    // Each case's first fault, and the ones it brings along.
    const struct {
        const char* fault;
        std::function<void(Lists&)> change;
        QStringList more = {};
    } cases[] = {
        {"two services are called gedmatch",
         [&](Lists& l) {
             l.services.push_back({"gedmatch", "GedMatch2Menu", "GedMatch", "gm", "GedMatch"});
             l.commands.push_back({"gmICWs", "gedmatch", "ICWs", kSource});
         },
         // Its file would be GedMatch's, on a system that ignores letter case.
         {"two exports write gedmatch_ICWs.csv"}},
        {"two services have the menu OtherMenu",
         [&](Lists& l) {
             l.services.push_back({"Kindred", "OtherMenu", "Kindred", "kin", "Kindred"});
             l.commands.push_back({"kinICWs", "Kindred", "ICWs", kSource});
         }},
        {"the service Kindred has no exports", [&](Lists& l) { l.services.push_back(kindred); }},
        {"the export kinICWs is of the service Kindred, which the catalogue does not have",
         [&](Lists& l) {
             l.commands.push_back({"kinICWs", "Kindred", "ICWs", kSource});
         }},
        {"the export GedMatchTriangles is not named GedMatch followed by its kind Triangulations",
         [&](Lists& l) {
             l.commands.insert(l.commands.begin() + at("GedMatchICWs") + 1,
                               {"GedMatchTriangles", "GedMatch", "Triangulations", kSource});
         }},
        {"two exports are called GedMatchICWs",
         [&](Lists& l) {
             l.commands.insert(l.commands.begin() + at("GedMatchICWs") + 1,
                               l.commands[static_cast<std::size_t>(at("GedMatchICWs"))]);
         }},
        {"the export FTDNATriangulations is not with the other exports of FTDNA, in the order of "
         "the services",
         [&](Lists& l) {
             l.commands.push_back({"FTDNATriangulations", "FTDNA", "Triangulations", kSource});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        Lists lists = own();
        c.change(lists);
        const QStringList faults = QStringList{QLatin1String(c.fault)} + c.more;
        EXPECT_EQ(faultsOf(lists.catalog()), faults);
        try {
            checked(lists.catalog());
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("Not a catalogue: ") + faults.join(QStringLiteral("; ")));
        }
    }
}

} // namespace
} // namespace kinloom::testing
