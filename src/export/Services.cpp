#include "export/Service.h"

namespace kinloom::exports {

namespace {
const Service kServices[] = {
    {"23andMe", "andMeMenu", "23andMe", "andMe", "23andMe"},
    {"FTDNA", "FTDNAMenu", "FTDNA", "FTDNA", "FTDNA"},
    {"GedMatch", "GedMatchMenu", "GedMatch", "GedMatch", "GedMatch"},
    {"MyHeritage", "MyHeritageMenu", "MyHeritage", "MyHeritage", "MyHeritage"},
    // The Ancestry data, under the name the menus and files have always had.
    {"Other", "OtherMenu", "Other", "Other", "Ancestry"},
};
} // namespace

std::span<const Service> services() {
    return kServices;
}

} // namespace kinloom::exports
